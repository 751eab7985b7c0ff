#pragma once
// TContactPrint: a contact sheet, the thumbnails of a list of pictures in a grid on one white
// image with a caption under each, saved as a bitmap, JPEG or TIFF file. Thumbnails are made by
// the thumbnail view's fitted rule with the chosen filter, decoded on the cores a few ahead of
// the cell being drawn (a JPEG at a reduced scale), so memory holds the sheet and a few pictures.
// The object lives for one run. User-interface thread; needs a QGuiApplication (text).

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ToolProgress.h"
#include "tools/contact/ContactSettings.h"

namespace pixolet {

class TContactPrint {
 public:
  int32_t ThumbSize = 120;
  int32_t Quality = 90;
  int32_t Columns = 6;
  int32_t Spacing = 10;
  uint8_t Caption = 2;   // TContactCaption
  std::string FileName;  // the target
  uint8_t FileType = 0;  // 0 bitmap, 1 JPEG, 2 TIFF
  uint8_t Filter = 0;    // TResampleFilter
  std::vector<std::string> Files;

  // Decoding threads; 0: one per core.
  int Threads = 0;

  static TContactPrint FromSettings(const TContactSettings& settings, std::string fileName,
                                    std::vector<std::string> files);

  // Draws and saves the sheet: progress Begin("Contact Print", files, Cancel shown), a step
  // "Processing: name" per file, then "Saving to name". True when saved; nothing happens without
  // files, and a cancelled run writes no file. Pictures that fail leave an empty outlined cell.
  // A failure to write throws (std::system_error, ...), leaving no partial file.
  bool Run(TToolProgress& progress);
};

}  // namespace pixolet
