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
#include "platform/graphics/DecodeLimits.h"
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

// The bytes decoding the file holds at most, by its header: 4 a pixel of the picture (at the
// JPEG scale the box asks for; a metafile's surface and picture, drawn within its cap) and the
// file's own bytes. A header the reader rejects costs the file only: the decode fails early.
uint64_t EstimateDecodeBytes(TCommonGraphic& reader, TStream& stream, bool jpegScaled, int boxWidth,
                             int boxHeight) {
  const int64_t start = stream.Position();
  uint64_t pixels = 0;
  try {
    if (reader.ReadProperties(stream, 0)) {
      const TImageProperties& p = reader.Properties();
      int64_t w = std::max(0, p.Width), h = std::max(0, p.Height);
      if (jpegScaled) {
        const int d = static_cast<int>(JpegScaleForBox(p.Width, p.Height, boxWidth, boxHeight));
        w = (w + d - 1) / d;
        h = (h + d - 1) / d;
      }
      pixels = static_cast<uint64_t>(std::min(w * h, kMaxBitmapPixels));
      if (p.BitsPerPixel == 250) pixels = 2 * std::min<uint64_t>(pixels, kMaxMetafilePixels);
    }
  } catch (const std::exception&) {
  }
  stream.SetPosition(start);
  return pixels * 4 + static_cast<uint64_t>(stream.Size());
}

// The picture of a file; with a gate, the decode's estimated bytes are reserved in its budget
// first and held in lease.
std::unique_ptr<TCommonGraphic> LoadPicture(const std::string& fileName, int maxWidth,
                                            int maxHeight, bool scaleSearch,
                                            const TDecodeGate* gate, TMemoryBudget::TLease& lease) {
  auto reader = CreateReaderForFile(fileName);
  if (!reader) InvalidImage();
  try {
    TFileStream stream(fileName);
    auto* jpeg = dynamic_cast<TJPEGGraphic*>(reader.get());
    if (gate && gate->budget) {
      const uint64_t bytes =
          EstimateDecodeBytes(*reader, stream, jpeg && scaleSearch, maxWidth, maxHeight);
      auto reserved = gate->budget->Reserve(bytes, gate->cancelled);
      if (!reserved) InvalidImage();  // cancelled while waiting
      lease = std::move(*reserved);
    }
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

void MakeThumbnail(TBitmap& bitmap, const std::string& fileName, int maxWidth, int maxHeight,
                   const TDecodeGate* gate) {
  TMemoryBudget::TLease lease;  // given back after the picture is freed
  auto picture = LoadPicture(fileName, maxWidth, maxHeight, true, gate, lease);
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
  TMemoryBudget::TLease lease;
  auto picture = LoadPicture(fileName, maxWidth, maxHeight, false, nullptr, lease);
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
