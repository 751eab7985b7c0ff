/*
 * Reads and writes the album options in the INI section "Album", and turns typed titles and
 * prefixes into prefixes that are usable as file names by replacing unwanted characters with "_".
 * Loading clamps each number into the range its control accepts, so the dialog can show whatever
 * the file holds.
 */
#include "tools/album/AlbumSettings.h"

#include <algorithm>

#include "platform/text/TextUtil.h"
#include "platform/text/Utf8.h"
#include "settings/IniStore.h"

namespace pixolet {

namespace {

constexpr char kSection[] = "Album";

// Control characters too: a line break in a file name serves nobody.
std::string Replaced(std::string text, std::string_view characters) {
  for (char& c : text)
    if (characters.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20)
      c = '_';
  return text;
}

// The environment's character classes, so that "Été" becomes "été".
locale_t UserLocale() {
  // Made once on first use from the environment's LC_CTYPE and kept for the rest of the process.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

TAlbumSettings LoadAlbumSettings() {
  const TAlbumSettings d;
  TAlbumSettings s;
  s.LastDir = IniReadStr(kSection, "LastDir", d.LastDir);
  s.Resample = IniReadBool(kSection, "Resample", d.Resample);
  // Example: a hand-edited MaxWidth of 0 loads as 1, and a Quality of 150 loads as 100.
  s.MaxWidth = std::clamp(IniReadInt(kSection, "MaxWidth", d.MaxWidth), 1, 65535);
  s.MaxHeight = std::clamp(IniReadInt(kSection, "MaxHeight", d.MaxHeight), 1, 65535);
  s.Stretch = IniReadBool(kSection, "Stretch", d.Stretch);
  s.FancyThumbnails = IniReadBool(kSection, "FancyThumbnails", d.FancyThumbnails);
  s.Quality = std::clamp(IniReadInt(kSection, "Quality", d.Quality), 0, 100);
  s.Filter = std::clamp(IniReadInt(kSection, "Filter", d.Filter), 0, 6);
  s.Structure = std::clamp(IniReadInt(kSection, "Structure", d.Structure), 0, 2);
  return s;
}

void SaveAlbumSettings(const TAlbumSettings& s) {
  IniWriteStr(kSection, "LastDir", s.LastDir);
  IniWriteBool(kSection, "Resample", s.Resample);
  IniWriteInt(kSection, "MaxWidth", s.MaxWidth);
  IniWriteInt(kSection, "MaxHeight", s.MaxHeight);
  IniWriteBool(kSection, "Stretch", s.Stretch);
  IniWriteBool(kSection, "FancyThumbnails", s.FancyThumbnails);
  IniWriteInt(kSection, "Quality", s.Quality);
  IniWriteInt(kSection, "Filter", s.Filter);
  IniWriteInt(kSection, "Structure", s.Structure);
}

std::string AlbumPrefixOfTitle(const std::string& title) {
  // The title is lowered and trimmed before the replacing, so outer blanks vanish and inner ones
  // become "_": " My Trip " gives "my_trip".
  return Replaced(std::string(Trim(LowerUtf8(title, UserLocale()))), " '/\\:*?\"<>|");
}

std::string CleanAlbumPrefix(const std::string& prefix) {
  return Replaced(prefix, "\\/:*?\"<>|");
}

}  // namespace pixolet
