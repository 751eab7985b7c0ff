#pragma once
// The album's file names, links and page texts: the file-name and link table, and the
// placeholders of the index page and the image pages filled in. Every text that comes from the
// user or a file name is HTML-escaped, and every link is %-encoded, so any name gives working,
// harmless pages (and a name that looks like a placeholder stays text). Pure functions. No Qt.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "tools/album/AlbumTemplate.h"

namespace pixolet {

struct TAlbumLayout {
  std::string Prefix;
  bool ImagesFolder = false;  // images and thumbnails in "images"
  bool PagesFolder = false;   // image pages in "pages"
};

// One picture of the album, in list order.
struct TAlbumEntry {
  std::string Source;             // full source path
  std::string ImageExt = ".jpg";  // ".gif" for an animated GIF copied unchanged
  uint64_t Size = 0;              // the source's size in bytes
  std::time_t Created = 0;        // the source's creation time
};

// Files relative to the target folder, "/" separated.
std::string AlbumImageFile(const TAlbumLayout& layout, int index, const std::string& ext);
std::string AlbumThumbFile(const TAlbumLayout& layout, int index);
std::string AlbumPageFile(const TAlbumLayout& layout, int index);
std::string AlbumIndexFile(const TAlbumLayout& layout);

// "December 5, 2026 09:07 pm" in local time (the placeholder "<#DATE#>").
std::string AlbumDateText(std::time_t time);
// "Saturday, December 05, 2026 09:07:03 PM" in universal time ("<#FILEDATE#>").
std::string AlbumFileDateText(std::time_t time);

// Every occurrence of from in text replaced by to, left to right, never inside what was put in.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// The index page (ends with a line break). date is the "<#DATE#>" text.
std::string IndexPageText(const TAlbumTemplate& t, const TAlbumLayout& layout,
                          const std::vector<TAlbumEntry>& entries, const std::string& title,
                          const std::string& date);
// The page of picture index (ends with a line break).
std::string ImagePageText(const TAlbumTemplate& t, const TAlbumLayout& layout,
                          const std::vector<TAlbumEntry>& entries, int index,
                          const std::string& title, const std::string& date);

}  // namespace pixolet
