#pragma once
// The album dialog's options in the "Album" section of the tool-options INI file
// ("Pixol.ini"): read when the dialog is shown, written when the user builds. The title, the
// prefix and the template are not stored. User-interface thread. No Qt.

#include <string>

namespace pixolet {

struct TAlbumSettings {
  std::string LastDir;
  bool Resample = true;
  int MaxWidth = 500;
  int MaxHeight = 500;
  bool Stretch = false;
  bool FancyThumbnails = false;
  int Quality = 90;
  int Filter = 0;
  int Structure = 0;  // 0 flat, 1 "images", 2 "images" and "pages"

  bool operator==(const TAlbumSettings&) const = default;
};

// Values outside their ranges (a hand-edited file) are brought into them.
TAlbumSettings LoadAlbumSettings();
void SaveAlbumSettings(const TAlbumSettings& settings);

// The prefix a typed title gives: lower case, trimmed, with blanks, "'", "/", "\", ":", "*",
// "?", '"', "<", ">" and "|" as "_".
std::string AlbumPrefixOfTitle(const std::string& title);
// A typed prefix with "\", "/", ":", "*", "?", '"', "<", ">" and "|" as "_".
std::string CleanAlbumPrefix(const std::string& prefix);

}  // namespace pixolet
