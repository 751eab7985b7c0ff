#pragma once
// The names the batch converter writes: the target extension of a format, the three naming
// rules and the auto-rename candidates. Pure functions. No Qt.

#include <string>
#include <string_view>

namespace pixolet {

// Target formats and naming rules by the index the settings store.
enum TConvertFormat { cfBitmap = 0, cfJpeg = 1, cfTiff = 2 };
enum TConvertNaming { cnReplaceExtension = 0, cnAppendExtension = 1, cnAutoNumbered = 2 };
// What happens when the target exists.
enum TConvertCollision { ccOverwrite = 0, ccAutoRename = 1, ccBackup = 2, ccSkip = 3 };

// ".bmp", ".jpg" or ".tif"; a format outside 0..2 counts as the bitmap.
std::string_view ConvertExtension(int format);

struct TNamingRule {
  int Naming = cnReplaceExtension;
  std::string Prefix;
  std::string Suffix;
  int Digits = 3;  // 1..20
  int Format = cfBitmap;
};

// The target name (without folder) of the source file with list index `index`:
// replace-extension "a.png" -> "a.jpg"; append-extension "a.png" -> "a.png.jpg"; auto-numbered
// Prefix + (index + 1, zero-padded to Digits) + Suffix + extension.
std::string ConvertTargetName(std::string_view sourceFileName, int index, const TNamingRule& rule);

// The n-th auto-rename candidate (n >= 2) for a target name: "photo.jpg" -> "photo (2).jpg".
std::string AutoRenameCandidate(std::string_view name, std::string_view extension, int n);

}  // namespace pixolet
