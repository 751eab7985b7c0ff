/*
 * Builds the properties preview and texts from one file: the registry picks a reader, the picture
 * is decoded (a JPEG at a scale fitted to the preview box), copied into a 24-bit bitmap and
 * stretched into this one, and the texts come from the reader's properties. Icon container files
 * then overwrite three of the texts.
 */
#include "tools/properties/BitmapProp.h"

#include <algorithm>
#include <cmath>

#include "Graphs/Export/IconExtract.h"
#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/GraphicRegistry.h"
#include "platform/text/TextUtil.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

// Serves as the compression text of icon containers; any other extension gives an empty text.
std::string ContainerKind(const std::string& ext) {
  if (ext == ".exe") return "Executable Program";
  if (ext == ".dll") return "Dynamic Linking Library";
  if (ext == ".icl") return "Icon Library";
  return {};
}

}  // namespace

// Example: 400 x 300 in 120 gives 120 x 90 (lround(120 / 400 * 300)); 1000 x 2 gives 120 x 1, held
// at 1 by the max. A square takes the width branch.
void PreviewSize(int width, int height, int box, int& w, int& h) {
  w = width, h = height;
  if (width <= box && height <= box) return;
  if (width >= height) {
    w = box;
    h = std::max(1, static_cast<int>(std::lround(double(box) / width * height)));
  } else {
    h = box;
    w = std::max(1, static_cast<int>(std::lround(double(box) / height * width)));
  }
}

TBitmapProp::TBitmapProp(const std::filesystem::path& file) {
  // Set before any return, so a file that fails leaves an empty 24-bit bitmap.
  SetPixelFormat(TPixelFormat::pf24bit);
  auto reader = CreateReaderForFile(file.string());
  if (!reader) return;
  int width = 0, height = 0;
  try {
    if (auto* jpeg = dynamic_cast<TJPEGGraphic*>(reader.get())) {
      TFileStream stream(file);
      LoadJpegForBox(*jpeg, stream, kPropPreviewSize, kPropPreviewSize);
      // The JPEG's full size, not the reduced size it was decoded at.
      width = jpeg->FullWidth(), height = jpeg->FullHeight();
    } else {
      reader->LoadFromFile(file);
      width = reader->Width(), height = reader->Height();
    }
  } catch (const std::exception&) {
    return;
  }
  if (reader->Empty()) return;
  TBitmap picture;
  picture.Assign(*reader);
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  int w = 0, h = 0;
  PreviewSize(picture.Width(), picture.Height(), kPropPreviewSize, w, h);
  SetSize(w, h);
  picture.StretchDraw(*this, {0, 0, w, h}, true);

  const TImageProperties& p = reader->Properties();
  // Built from the decoded file's size, not the preview's.
  Dimension = std::to_string(width) + " x " + std::to_string(height) + " Pixels";
  ColorSchemeText = pixolet::ColorSchemeText(p.ColorScheme);
  CompressionText = pixolet::CompressionText(p.Compression);
  BitsPerPixelText = pixolet::BitsPerPixelText(p.BitsPerPixel);
  MaxColorText = ColorCountText(p.BitsPerPixel);
  OtherInfo = OptionsText(p.Options);
  // Icon containers show a fixed size text, their icon count and their container kind.
  if (IsIconContainerFile(file.string())) {
    OtherInfo = std::to_string(CountIcons(file)) + " icons in file";
    Dimension = "16 x 16, 32 x 32 pixels";
    CompressionText = ContainerKind(LowerExt(file.string()));
  }
}

}  // namespace pixolet
