/*
 * Checks the conversion between a list of file paths with a cut or copy flag and clipboard data
 * keyed by MIME type. Encoding must give, byte for byte, what common desktop file managers write.
 * Decoding must read each of their forms and must not find a list where there is none.
 * Percent-encoding is checked on its own and must let any path survive the round trip, even one
 * holding line breaks or bytes that are not UTF-8.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/clipboard/ClipboardFiles.h"
#include "platform/fileops/PercentEncoding.h"

namespace pixolet {
namespace {

using TFormats = std::map<std::string, std::string>;

const std::vector<std::string> kPhotos = {"/home/ann/Pictures/a b.jpg",
                                          "/home/ann/Pictures/\xC3\xA9t\xC3\xA9 (1).png"};

// What GNOME Files (Nautilus) puts on the clipboard when these two photos are cut.
const TFormats kNautilusCut = {
    {"x-special/gnome-copied-files",
     "cut\nfile:///home/ann/Pictures/a%20b.jpg\nfile:///home/ann/Pictures/%C3%A9t%C3%A9%20(1).png"},
    {"text/uri-list",
     "file:///home/ann/Pictures/a%20b.jpg\r\nfile:///home/ann/Pictures/"
     "%C3%A9t%C3%A9%20(1).png\r\n"},
};

// What Dolphin puts there for a cut (its copy has "0" as the marker).
const TFormats kDolphinCut = {
    {"text/uri-list",
     "file:///home/ann/Pictures/a%20b.jpg\r\nfile:///home/ann/Pictures/"
     "%C3%A9t%C3%A9%20(1).png\r\n"},
    {"application/x-kde-cutselection", "1"},
};

TEST(ClipboardFiles, CutWritesTheBytesTheFileManagersWrite) {
  // A cut gives exactly three formats: the GNOME list led by "cut", the URI list with CRLF after
  // each entry, and the KDE marker "1".
  const auto formats = EncodeClipboardFiles({kPhotos, true});
  EXPECT_EQ(formats.at(kGnomeCopiedFilesMime), kNautilusCut.at(kGnomeCopiedFilesMime));
  EXPECT_EQ(formats.at(kUriListMime), kNautilusCut.at(kUriListMime));
  EXPECT_EQ(formats.at(kKdeCutSelectionMime), "1");
  EXPECT_EQ(formats.size(), 3u);

  const auto copy = EncodeClipboardFiles({kPhotos, false});
  // A copy differs only in its first line, "copy", and the marker "0".
  EXPECT_EQ(copy.at(kGnomeCopiedFilesMime).substr(0, 5), "copy\n");
  EXPECT_EQ(copy.at(kKdeCutSelectionMime), "0");
}

TEST(ClipboardFiles, ReadsWhatTheFileManagersWrite) {
  TFormats dolphinCopy = kDolphinCut;
  dolphinCopy[kKdeCutSelectionMime] = "0";
  TFormats uriListOnly = {{kUriListMime, kDolphinCut.at(kUriListMime)}};
  TFormats nautilusCopy = kNautilusCut;
  // Replaces the three bytes "cut" with "copy" to make the copy form from the cut sample.
  nautilusCopy[kGnomeCopiedFilesMime].replace(0, 3, "copy");
  const struct {
    const char* name;
    TFormats formats;
    bool cut;
  } cases[] = {{"Nautilus cut", kNautilusCut, true},
               {"Nautilus copy", nautilusCopy, false},
               {"Dolphin cut", kDolphinCut, true},
               {"Dolphin copy", dolphinCopy, false},
               {"a plain URI list is a copy", uriListOnly, false}};
  // Without a KDE marker or a GNOME list, a plain URI list is read as a copy.
  for (const auto& c : cases) {
    const auto files = DecodeClipboardFiles(c.formats);
    ASSERT_TRUE(files) << c.name;
    EXPECT_EQ(files->Paths, kPhotos) << c.name;
    EXPECT_EQ(files->IsCut, c.cut) << c.name;
  }
}

TEST(ClipboardFiles, NoFileListIsNoList) {
  // No known format, only non-file URIs, a first line other than cut or copy, and empty data each
  // give no list.
  EXPECT_FALSE(DecodeClipboardFiles({}));
  EXPECT_FALSE(DecodeClipboardFiles({{"text/plain", "file:///a"}}));
  EXPECT_FALSE(DecodeClipboardFiles({{kUriListMime, "https://example.org/a.jpg\r\n"}}));
  EXPECT_FALSE(DecodeGnomeCopiedFiles("move\nfile:///a"));
  EXPECT_FALSE(DecodeGnomeCopiedFiles(""));
}

TEST(ClipboardFiles, UriListKeepsOnlyLocalFiles) {
  const std::string list =
      "# a comment\r\n"
      "file:///a/one.jpg\r\n"
      "\r\n"
      "https://example.org/two.jpg\r\n"
      "file://localhost/a/three.jpg\n"
      "file://elsewhere/a/four.jpg\r\n"
      "file:///a/bad%G1.jpg\r\n"
      "file:///a/nul%00.jpg\r\n"
      "file:///a/five.jpg";
  // Comments, blank lines and non-file URIs are skipped, and only an empty host or localhost is
  // kept. An entry with a bad escape or an escaped NUL is dropped alone, and the last entry needs
  // no line break.
  EXPECT_EQ(DecodeUriList(list),
            (std::vector<std::string>{"/a/one.jpg", "/a/three.jpg", "/a/five.jpg"}));
  // An older GNOME list ended with a line break.
  const auto gnome = DecodeGnomeCopiedFiles("cut\nfile:///a/one.jpg\n");
  ASSERT_TRUE(gnome);
  EXPECT_EQ(gnome->Paths, std::vector<std::string>{"/a/one.jpg"});
  EXPECT_TRUE(gnome->IsCut);
}

TEST(ClipboardFiles, AnyNameSurvivesTheRoundTrip) {
  const std::vector<std::string> names = {
      "/t/100%.jpg", "/t/#1?.png",          "/t/line\nbreak.jpg",
      "/t/cr\r.jpg", "/t/\xFF\xFE raw.bmp", "/t/semi;colon,comma&amp=eq+plus!@:'$*~.gif"};
  const auto formats = EncodeClipboardFiles({names, true});
  for (const auto& [mime, bytes] : formats) {
    if (mime == kKdeCutSelectionMime) continue;
    // No byte of a name may end a line early.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 6) << mime;
  }
  const auto back = DecodeClipboardFiles(formats);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Paths, names);
  EXPECT_TRUE(back->IsCut);
  EXPECT_EQ(DecodeUriList(formats.at(kUriListMime)), names);
}

// Unreserved characters, the sub-delimiters, ':' and '@' stay as they are. Space, '%', '#', '?',
// brackets, other ASCII punctuation and the bytes of é are escaped in uppercase hex.
TEST(PercentEncoding, EscapesAsTheDesktopDoes) {
  const struct {
    const char* path;
    const char* encoded;
  } cases[] = {
      {"/a b/c", "/a%20b/c"},   {"/100%", "/100%25"},
      {"/x#y?z", "/x%23y%3Fz"}, {"/keep-._~!$&'()*+,;=:@", "/keep-._~!$&'()*+,;=:@"},
      {"/\xC3\xA9", "/%C3%A9"}, {"/[x]\"<>\\^`{|}", "/%5Bx%5D%22%3C%3E%5C%5E%60%7B%7C%7D"}};
  for (const auto& c : cases) {
    EXPECT_EQ(PercentEncodePath(c.path), c.encoded) << c.path;
    EXPECT_EQ(PercentDecode(c.encoded), std::optional<std::string>(c.path)) << c.path;
  }
  // Lowercase hex is accepted, and the result may hold bytes that are not valid UTF-8.
  EXPECT_EQ(PercentDecode("%e9%C3"), std::optional<std::string>("\xE9\xC3"));
  // A '%' not followed by two hex digits makes the whole decode fail.
  for (const char* bad : {"%", "%4", "a%zz", "%%"}) EXPECT_FALSE(PercentDecode(bad)) << bad;
  EXPECT_EQ(PathOfFileUri("file:///"), std::optional<std::string>("/"));
  EXPECT_FALSE(PathOfFileUri("file:/a"));
}

}  // namespace
}  // namespace pixolet
