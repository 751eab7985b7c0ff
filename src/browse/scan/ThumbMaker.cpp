#include "browse/scan/ThumbMaker.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/GraphicRegistry.h"
#include "Graphs/ImageOps/Resample.h"
#include "browse/scan/ThumbPrefetcher.h"
#include "browse/store/ThumbDataClient.h"
#include "platform/fs/FileAge.h"
#include "platform/graphics/GraphicErrors.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void InvalidImage() {
  throw EInvalidGraphic("Invalid image");
}

// "Invalid image" carrying the reader's own failure as its nested exception, for the callers
// that show why (pixolet-cli).
[[noreturn]] void InvalidImageBecause(const std::string& reason) {
  try {
    throw EInvalidGraphic(reason);
  } catch (const EInvalidGraphic&) {
    std::throw_with_nested(EInvalidGraphic("Invalid image"));
  }
}

std::unique_ptr<TCommonGraphic> LoadPicture(const std::string& fileName, int maxWidth,
                                            int maxHeight, bool scaleSearch) {
  auto reader = CreateReaderForFile(fileName);
  if (!reader) InvalidImage();
  try {
    TFileStream stream(fileName);
    auto* jpeg = dynamic_cast<TJPEGGraphic*>(reader.get());
    if (jpeg && scaleSearch)
      LoadJpegForBox(*jpeg, stream, maxWidth, maxHeight);
    else
      reader->LoadFromStream(stream);
  } catch (const std::exception&) {
    std::throw_with_nested(EInvalidGraphic("Invalid image"));
  }
  if (reader->Empty()) {
    const std::string reason = reader->EmptyPictureReason();
    if (reason.empty()) InvalidImage();
    InvalidImageBecause(reason);
  }
  return reader;
}

// Thumbnails are kept as 24-bit pictures, or 32-bit when they carry alpha.
void NormaliseFormat(TBitmap& bitmap) {
  if (bitmap.PixelFormat() != TPixelFormat::pf32bit) bitmap.SetPixelFormat(TPixelFormat::pf24bit);
}

}  // namespace

void MakeThumbnail(TBitmap& bitmap, const std::string& fileName, int maxWidth, int maxHeight) {
  auto picture = LoadPicture(fileName, maxWidth, maxHeight, true);
  NormaliseFormat(*picture);
  if (picture->Width() <= maxWidth && picture->Height() <= maxHeight) {
    bitmap.Assign(*picture);
    return;
  }
  const auto [w, h] = ThumbFitSize(picture->Width(), picture->Height(), maxWidth, maxHeight);
  // Area averaging rather than dropping pixels: thumbnails of line art and text stay legible.
  TBitmap fitted;
  fitted.SetPixelFormat(picture->PixelFormat());
  fitted.SetSize(w, h);
  picture->StretchDraw(fitted, {0, 0, w, h}, true);
  bitmap.Assign(fitted);
}

void LoadFitted(TBitmap& bitmap, const std::string& fileName, int filter, int maxHeight,
                int maxWidth) {
  auto picture = LoadPicture(fileName, maxWidth, maxHeight, false);
  if (picture->Width() <= maxWidth && picture->Height() <= maxHeight) {
    bitmap.Assign(*picture);
    return;
  }
  const auto [w, h] = ThumbFitSize(picture->Width(), picture->Height(), maxWidth, maxHeight);
  ResampleTo(w, h, filter, bitmap, *picture, 0);
}

// ---------------------------------------------------------------------------------------------

void TThumbnailBuilder::CollectFiles() {
  Files.clear();
  std::error_code ec;
  const auto options = fs::directory_options::skip_permission_denied;
  for (fs::recursive_directory_iterator it(RootFolder, options, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (IsImageFile(name) || IsIconContainerFile(name)) Files.push_back(it->path().string());
  }
  FileCount = static_cast<int>(Files.size());
}

void TThumbnailBuilder::BuildAll() {
  Made = Reused = Failed = 0;
  if (Files.empty() || !Store) return;
  std::sort(Files.begin(), Files.end());
  // First the store says which files need a thumbnail (a stored one that no longer decodes
  // counts as missing, so it is made again); those are decoded ahead on the pool while the
  // store takes the results in order on this thread.
  std::vector<int32_t> ages(Files.size());
  std::vector<char> missing(Files.size());
  std::vector<std::string> toMake;
  for (size_t i = 0; i < Files.size(); ++i) {
    const fs::path path(Files[i]);
    Store->OpenFolder(path.parent_path().string(), ThumbWidth, ThumbHeight);
    ages[i] = FileAgeOf(path);
    missing[i] = !Store->FindThumb(path.filename().string(), ages[i]);
    if (missing[i]) toMake.push_back(Files[i]);
  }
  TThumbPrefetcher pool;
  pool.Request(toMake, ThumbWidth, ThumbHeight);
  for (size_t i = 0; i < Files.size(); ++i) {
    const fs::path path(Files[i]);
    Store->OpenFolder(path.parent_path().string(), ThumbWidth, ThumbHeight);
    TBitmap bitmap;
    if (!missing[i]) {
      ++Reused;
    } else {
      pool.Wait(Files[i]);
      if (pool.Take(Files[i], bitmap) == TThumbPrefetcher::TResult::Made) {
        Store->AddThumb(path.filename().string(), bitmap, ages[i]);
        ++Made;
      } else {
        bitmap = TBitmap();
        ++Failed;
      }
    }
    bool cancel = false;
    if (OnThumbnail) OnThumbnail(*this, Files[i], cancel, bitmap);
    if (cancel) break;
  }
  pool.Cancel();
}

}  // namespace pixolet
