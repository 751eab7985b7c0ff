#pragma once
// Making thumbnails: MakeThumbnail (plain stretch, JPEG scale search), LoadFitted (filtered
// resampling) and the batch pre-builder TThumbnailBuilder, which decodes on a small pool of
// worker threads (ThumbPrefetcher.h). Failures throw EInvalidGraphic("Invalid image"), with the
// reader's own failure as its std::nested_exception when there is one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/scan/MemoryBudget.h"
#include "platform/graphics/Bitmap.h"

namespace pixolet {

class TThumbDataClient;

// What a decode on a worker thread passes before it allocates: it reserves its estimated bytes
// (from the file's header) in budget and holds them until its picture is freed; it gives up,
// failing, when cancelled() answers true while it waits (see TMemoryBudget::Reserve).
struct TDecodeGate {
  TMemoryBudget* budget = nullptr;
  std::function<bool()> cancelled;
};

void MakeThumbnail(TBitmap& bitmap, const std::string& fileName, int maxWidth, int maxHeight,
                   const TDecodeGate* gate = nullptr);
void LoadFitted(TBitmap& bitmap, const std::string& fileName, int filter, int maxHeight,
                int maxWidth);

// Builds the thumbnails of a whole folder tree into the store.
class TThumbnailBuilder {
 public:
  std::vector<std::string> Files;
  TThumbDataClient* Store = nullptr;
  int ThumbWidth = 100;
  int ThumbHeight = 100;
  int FileCount = 0;
  std::string RootFolder;
  // (sender, file name, cancel, bitmap)
  std::function<void(TThumbnailBuilder&, const std::string&, bool&, const TBitmap&)> OnThumbnail;

  void CollectFiles();
  void BuildAll();

  // Counts of the last BuildAll.
  int Made = 0, Reused = 0, Failed = 0;
};

}  // namespace pixolet
