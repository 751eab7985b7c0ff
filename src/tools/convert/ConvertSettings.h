#pragma once
// The batch converter's options in the "Convert" section of the tool-options INI file
// ("Pixol.ini"): read each time the dialog is shown, written when it is confirmed. The key
// "Colission" is spelled as it has always been stored. User-interface thread. No Qt.

#include <string>

namespace pixolet {

struct TConvertSettings {
  int Format = 0;
  bool Resample = false;
  int MaxWidth = 500;
  int MaxHeight = 500;
  bool Stretch = false;
  int Quality = 90;
  int Filter = 0;
  bool OriginalPath = true;
  std::string LastDir;
  int FileNaming = 0;
  std::string Prefix;
  std::string Suffix;
  int Digit = 3;
  int Colission = 1;
  bool AutoRotate = true;  // "Rotate by EXIF orientation"

  bool operator==(const TConvertSettings&) const = default;
};

// Values outside their ranges (a hand-edited file) are brought into them.
TConvertSettings LoadConvertSettings();
void SaveConvertSettings(const TConvertSettings& settings);

}  // namespace pixolet
