/*
 * Keeps a process-wide list of picture formats and supplies TGraphic's file-level defaults.
 * Registering appends to the list, and lookup scans it from the back, so a later registration of
 * an extension shadows an earlier one. TPicture::LoadFromFile picks the factory by the file's
 * extension and loads a fresh graphic.
 */
#include "platform/graphics/Picture.h"

#include <algorithm>

#include "platform/graphics/GraphicErrors.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

std::vector<TPictureFormat>& FormatList() {
  // A function-local static, so the list exists on first use, even when registrations run from
  // other files' static initialisers.
  static std::vector<TPictureFormat> list;
  return list;
}

}  // namespace

void TGraphic::LoadFromFile(const std::filesystem::path& file) {
  TFileStream stream(file);
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::filesystem::path& file) const {
  TMemoryStream stream;
  SaveToStream(stream);
  stream.SaveToFile(file);
}

void TGraphic::Draw(TBitmap& target, const TRect& rect) const {
  TBitmap picture;
  AssignTo(picture);
  picture.StretchDraw(target, rect, true);
}

void TPicture::RegisterFileFormat(std::string_view extension, std::string_view description,
                                  GraphicFactory create, const void* owner) {
  FormatList().push_back(
      {AsciiUpper(extension), std::string(description), std::move(create), owner});
}

void TPicture::UnregisterGraphicClass(const void* owner) {
  std::erase_if(FormatList(), [&](const TPictureFormat& f) { return f.owner == owner; });
}

const TPictureFormat* TPicture::FormatFor(std::string_view extension) {
  const std::string ext = AsciiUpper(extension);
  auto& list = FormatList();
  // A reverse search: with "PNG" registered twice, the second entry is the one found.
  auto it = std::find_if(list.rbegin(), list.rend(),
                         [&](const TPictureFormat& f) { return f.extension == ext; });
  return it == list.rend() ? nullptr : &*it;
}

std::vector<TPictureFormat> TPicture::Formats() {
  return FormatList();
}

void TPicture::LoadFromFile(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  const TPictureFormat* format = FormatFor(ext);
  if (!format) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
  auto graphic = format->create();
  graphic->LoadFromFile(file);
  // The held graphic is replaced only after loading has succeeded, so a throwing load leaves the
  // previous picture in place.
  graphic_ = std::move(graphic);
}

}  // namespace pixolet
