/*
 * Turns an album's layout and entries into relative file names and filled-in page texts. The
 * file-name functions build each path from the prefix, a kind tag and the index, with "images/" or
 * "pages/" in front when the layout asks for it. IndexPageText and ImagePageText copy a template
 * text and replace its placeholders one by one through ReplaceAll, escaping each user or file text
 * and encoding each link before it goes in. Nothing is kept between calls.
 */
#include "tools/album/AlbumPages.h"

#include <cstdio>
#include <filesystem>

#include "platform/fileops/PercentEncoding.h"
#include "platform/text/Markup.h"
#include "platform/text/SizeText.h"

namespace pixolet {

namespace {

const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

// Example: prefix "trip", "_thumb", index 3 and ".jpg" give "trip_thumb3.jpg"; no folder is added
// here.
std::string Indexed(const TAlbumLayout& layout, const char* what, int index, const char* ext) {
  return layout.Prefix + what + std::to_string(index) + ext;
}

std::string ImagesDir(const TAlbumLayout& layout) {
  return layout.ImagesFolder ? "images/" : "";
}

// A link as written into an attribute: %-encoded, then escaped (a no-op after encoding, kept
// so that a change to the encoding cannot open the attribute).
std::string Href(const std::string& link) {
  return HtmlEscape(PercentEncodePath(link));
}

std::string FileName(const TAlbumEntry& e) {
  return std::filesystem::path(e.Source).filename().string();
}

// Maps 0 to 12, 13 to 1 and 12 to 12, for the am/pm texts.
int Hour12(int hour) {
  return hour % 12 == 0 ? 12 : hour % 12;
}

// The texts of one picture that pages show.
struct TEntryTexts {
  std::string Name, Size, Date;
};

TEntryTexts TextsOf(const TAlbumEntry& e) {
  return {HtmlEscape(FileName(e)), HtmlEscape(LongSizeText(e.Size)),
          HtmlEscape(AlbumFileDateText(e.Created))};
}

}  // namespace

std::string AlbumImageFile(const TAlbumLayout& layout, int index, const std::string& ext) {
  return ImagesDir(layout) + Indexed(layout, "_image", index, ext.c_str());
}

std::string AlbumThumbFile(const TAlbumLayout& layout, int index) {
  return ImagesDir(layout) + Indexed(layout, "_thumb", index, ".jpg");
}

std::string AlbumPageFile(const TAlbumLayout& layout, int index) {
  return (layout.PagesFolder ? "pages/" : "") + Indexed(layout, "_page", index, ".html");
}

std::string AlbumIndexFile(const TAlbumLayout& layout) {
  return layout.Prefix + "_index.html";
}

std::string AlbumDateText(std::time_t time) {
  std::tm t{};
  // A time that localtime_r cannot convert gives an empty text instead of a date.
  if (!localtime_r(&time, &t)) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %d, %04d %02d:%02d %s", kMonths[t.tm_mon], t.tm_mday,
                t.tm_year + 1900, Hour12(t.tm_hour), t.tm_min, t.tm_hour < 12 ? "am" : "pm");
  return buf;
}

std::string AlbumFileDateText(std::time_t time) {
  std::tm t{};
  if (!gmtime_r(&time, &t)) return {};
  char buf[80];
  std::snprintf(buf, sizeof buf, "%s, %s %02d, %04d %02d:%02d:%02d %s", kDays[t.tm_wday],
                kMonths[t.tm_mon], t.tm_mday, t.tm_year + 1900, Hour12(t.tm_hour), t.tm_min,
                t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
  return buf;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // An empty from would be found at every position, so the text comes back unchanged.
  if (from.empty()) return text;
  // The search resumes after the inserted text, so a to that contains from is not replaced again:
  // "aaa" with "a" to "aa" gives "aaaaaa" and stops.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string IndexPageText(const TAlbumTemplate& t, const TAlbumLayout& layout,
                          const std::vector<TAlbumEntry>& entries, const std::string& title,
                          const std::string& date) {
  std::string cells;
  // With no cell fragments, the thumbnail list stays empty.
  if (!t.Cells.empty()) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const int n = static_cast<int>(i);
      const TEntryTexts texts = TextsOf(entries[i]);
      // Fragments are used in turn: with 3 fragments and 5 pictures, pictures 3 and 4 take
      // fragments 0 and 1.
      std::string cell = t.Cells[i % t.Cells.size()];
      cell = ReplaceAll(cell, "<#PAGE#>", Href(AlbumPageFile(layout, n)));
      cell = ReplaceAll(cell, "<#THUMB#>", Href(AlbumThumbFile(layout, n)));
      cell = ReplaceAll(cell, "<#FILENAME#>", texts.Name);
      cell = ReplaceAll(cell, "<#FILESIZE#>", texts.Size);
      cell = ReplaceAll(cell, "<#FILEDATE#>", texts.Date);
      cells += "\n" + cell;
    }
  }
  std::string page = t.IndexText;
  page = ReplaceAll(page, "<#DATE#>", HtmlEscape(date));
  page = ReplaceAll(page, "<#TITLE#>", HtmlEscape(title));
  // The cells go in last, so the file names inside them are never scanned for "<#DATE#>" or
  // "<#TITLE#>".
  page = ReplaceAll(page, "<#THUMBS#>", cells);
  return page + "\n";
}

std::string ImagePageText(const TAlbumTemplate& t, const TAlbumLayout& layout,
                          const std::vector<TAlbumEntry>& entries, int index,
                          const std::string& title, const std::string& date) {
  // With a "pages" folder each image page sits one level down, so its links to the index, images
  // and thumbnails climb with "../".
  const std::string up = layout.PagesFolder ? "../" : "";
  const auto neighbour = [&](const std::string& on, const char* which, int n) {
    std::string part = on;
    const std::string w = which;
    // A neighbour page is in the same folder as this page, so its link is the bare page name
    // without "pages/" or "../": from page 2 with prefix "trip", the next link is
    // "trip_page3.html".
    part = ReplaceAll(part, "<#" + w + "PAGE#>", Href(Indexed(layout, "_page", n, ".html")));
    part = ReplaceAll(part, "<#" + w + "THUMB#>", Href(up + AlbumThumbFile(layout, n)));
    part = ReplaceAll(part, "<#" + w + "FILENAME#>",
                      HtmlEscape(FileName(entries[static_cast<size_t>(n)])));
    return part;
  };
  const int count = static_cast<int>(entries.size());
  // The first picture gets PrevOff and the last gets NextOff; a single picture gets both.
  const std::string prev = index == 0 ? t.PrevOff : neighbour(t.PrevOn, "PREV", index - 1);
  const std::string next = index + 1 >= count ? t.NextOff : neighbour(t.NextOn, "NEXT", index + 1);
  const TAlbumEntry& e = entries[static_cast<size_t>(index)];
  const TEntryTexts texts = TextsOf(e);
  std::string page = t.PageText;
  page = ReplaceAll(page, "<#INDEX#>", Href(up + AlbumIndexFile(layout)));
  page = ReplaceAll(page, "<#IMAGE#>", Href(up + AlbumImageFile(layout, index, e.ImageExt)));
  page = ReplaceAll(page, "<#DATE#>", HtmlEscape(date));
  page = ReplaceAll(page, "<#TITLE#>", HtmlEscape(title));
  page = ReplaceAll(page, "<#FILENAME#>", texts.Name);
  page = ReplaceAll(page, "<#FILESIZE#>", texts.Size);
  page = ReplaceAll(page, "<#FILEDATE#>", texts.Date);
  // The neighbour fragments go in after the picture's own placeholders are filled, so a
  // neighbour's file name is not read as one of them.
  page = ReplaceAll(page, "<#NEXT#>", next);
  page = ReplaceAll(page, "<#PREV#>", prev);
  return page + "\n";
}

}  // namespace pixolet
