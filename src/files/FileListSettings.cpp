/*
 * Loads and saves the file-list options through the INI helpers, one key per field in the FileList
 * section.
 */
#include "files/FileListSettings.h"

#include <algorithm>

#include "settings/IniStore.h"

namespace pixolet {

namespace {
constexpr char kSection[] = "FileList";
}

TFileListSettings LoadFileListSettings() {
  // A default-constructed struct supplies the value for each missing key. Out-of-range values are
  // clamped, so a Format of 9 in the file is read as 4.
  const TFileListSettings d;
  TFileListSettings s;
  s.Format = std::clamp(IniReadInt(kSection, "Format", d.Format), 0, 4);
  s.LinkType = std::clamp(IniReadInt(kSection, "LinkType", d.LinkType), 0, 2);
  s.Details = IniReadBool(kSection, "Details", d.Details);
  s.Titled = IniReadBool(kSection, "Titled", d.Titled);
  s.Title = IniReadStr(kSection, "Title", d.Title);
  return s;
}

void SaveFileListSettings(const TFileListSettings& s) {
  IniWriteInt(kSection, "Format", s.Format);
  IniWriteInt(kSection, "LinkType", s.LinkType);
  IniWriteBool(kSection, "Details", s.Details);
  IniWriteBool(kSection, "Titled", s.Titled);
  IniWriteStr(kSection, "Title", s.Title);
}

}  // namespace pixolet
