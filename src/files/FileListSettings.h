#pragma once
// The file-list dialog's options in the "FileList" section of the tool-options INI file
// ("Pixol.ini"): read when the dialog is shown, written when it builds. User-interface thread.
// No Qt.

#include <string>

namespace pixolet {

struct TFileListSettings {
  int Format = 0;
  int LinkType = 0;
  bool Details = true;
  bool Titled = false;
  std::string Title;

  bool operator==(const TFileListSettings&) const = default;
};

// Values outside their ranges (a hand-edited file) are brought into them.
TFileListSettings LoadFileListSettings();
void SaveFileListSettings(const TFileListSettings& settings);

}  // namespace pixolet
