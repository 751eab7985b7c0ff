#pragma once
// Extract All: every icon of a container (.exe, .dll, .icl; icon and cursor files work too)
// written into a folder as "<name> - 0000.<ext>", "<name> - 0001.<ext>" ... in the order the
// shell numbers the icons. Each is the icon's large image (32 x 32, else the nearest size,
// a larger one reduced to 32 x 32): BMP and JPEG drawn over white in 24 bits, GIF with its
// transparency, ICO with its own colours and mask. Any thread.

#include <filesystem>
#include <functional>
#include <string>

#include "Graphs/Export/ImageExport.h"

namespace pixolet {

struct TIconExtractProgress {
  // Once, with the number of icons, before the first is written ("Preparing ...").
  std::function<void(int count)> Begin;
  // Before icon i is written ("Extracting Icon i ...").
  std::function<void(int index)> Step;
};

// The output name of icon i: folder / "<file name without extension> - <i, 4 digits>.<ext>".
std::filesystem::path ExtractedIconName(const std::filesystem::path& file,
                                        const std::filesystem::path& folder, int index,
                                        TExportKind kind);

// The number of icons the file holds (0 for a file that cannot be read or holds none).
int CountIcons(const std::filesystem::path& file);

// Writes every icon and returns how many. An icon that cannot be decoded stops the loop with
// EInvalidGraphic("Bitmap image is not valid"), leaving the files written before it; a write
// that fails throws EStreamError.
int ExtractAllIcons(const std::filesystem::path& file, const std::filesystem::path& folder,
                    TExportKind kind, const TIconExtractProgress& progress = {});

}  // namespace pixolet
