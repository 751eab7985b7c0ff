// The file lists: each format's lines, the details, titles and links, and lists of files with
// hostile names that stay valid documents whose links reach their files.

#include "files/FileList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "files/FileListSettings.h"
#include "support/MarkupCheck.h"
#include "support/TestHome.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Files with every kind of awkward name, in two folders.
std::vector<std::string> HostileFiles() {
  // Each name carries characters that HTML, XML, CSV, URLs or play lists treat specially: markup
  // brackets, ampersands, quotes, a comma, an apostrophe, non-ASCII letters, a line break, and
  // percent, hash and question marks.
  const char* const kNames[] = {"plain.jpg",      "<script>.jpg",     "a&b \"c\".jpg",
                                "it's, here.jpg", "été ünï 写真.jpg", "new\nline.jpg",
                                "100% #1?.jpg"};
  std::vector<std::string> files;
  for (const char* name : kNames)
    files.push_back(test::writeFile(fs::path("pics") / name, "data").string());
  // The second folder is nested deeper and its name has a space, so relative links must climb out
  // of one folder and into another.
  files.push_back(test::writeFile("other/deep/x y.png", "png").string());
  return files;
}

// The target always lies inside the test home, so each test writes to a fresh place.
TFileList ListOf(std::vector<std::string> files, int format, const std::string& target) {
  TFileList list;
  list.Files = std::move(files);
  list.Format = format;
  list.Target = (test::home() / target).string();
  return list;
}

std::vector<std::string> LinesOf(const TFileList& list) {
  std::vector<std::string> lines;
  // Lines returning false fails the test, but the lines gathered so far are still returned.
  EXPECT_TRUE(list.Lines(lines));
  return lines;
}

}  // namespace

TEST(FileList, PlainTextWithDetailsHasAHeaderAndALinePerFile) {
  // The sizes are 5, 0 and 2048 bytes: one small, one empty, and one that shows as "2 KB".
  const std::vector<std::string> files = {
      test::writeFile("a.jpg", "12345").string(), test::writeFile("bb.txt", "").string(),
      test::writeFile("ccc.png", std::string(2048, 'x')).string()};
  TFileList list = ListOf(files, flfText, "list.txt");
  list.Details = true;
  list.Titled = true;
  list.Title = "My Files";
  const std::vector<std::string> lines = LinesOf(list);
  // Six lines: the title, a blank line, the column header, and one line per file.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "My Files");
  EXPECT_EQ(lines[1], "");
  EXPECT_TRUE(lines[2].starts_with("FILE NAME  FILE TYPE  FILE SIZE  CREATED")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with("a.jpg      JPG File   ")) << lines[2] << "\n" << lines[3];
  // The size column is right-aligned under its header.
  const size_t sizeEnd = lines[2].find("FILE SIZE") + 9;
  EXPECT_EQ(lines[3].substr(sizeEnd - 1, 1), "5");
  EXPECT_EQ(lines[5].substr(sizeEnd - 4, 4), "2 KB");
  // The empty file's line is expected to contain "None".
  EXPECT_TRUE(lines[4].find("None") != std::string::npos);
  EXPECT_TRUE(lines[5].ends_with(files[2]));
}

TEST(FileList, PlainPathsWithoutDetailsAndPlayLists) {
  const std::vector<std::string> files = {"/x/a.mp3", "/y/b.ogg"};
  TFileList list = ListOf(files, flfText, "l.txt");
  // Without details, a text list is just one full path per line.
  EXPECT_EQ(LinesOf(list), files);
  list.Format = flfM3u;
  list.Titled = true;  // a play list has no title
  list.Title = "T";
  EXPECT_EQ(LinesOf(list), files);
  list.Details = true;
  // With details, an M3U list gains the "#EXTM3U" header and an "#EXTINF" line before each path,
  // carrying duration -1 and the file name.
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"#EXTM3U", "#EXTINF:-1,a.mp3", "/x/a.mp3",
                                                     "#EXTINF:-1,b.ogg", "/y/b.ogg"}));
  // A line break in a name would split the entry: the path goes as its URL.
  list.Files = {"/x/new\nline.mp3"};
  // In the name line the break becomes a space, and the path is percent-encoded with the break as
  // %0A.
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"#EXTM3U", "#EXTINF:-1,new line.mp3",
                                                     "file:///x/new%0Aline.mp3"}));
}

TEST(FileList, HtmlLinkTypes) {
  const std::string file = test::writeFile("pics/a b.jpg", "x").string();
  // The list sits in out/ and the file in pics/, so a relative link must climb with "../".
  TFileList list = ListOf({file}, flfHtml, "out/list.html");
  const struct {
    int link;
    std::string cell;
  } kCases[] = {
      {fllNone, "    <td>a b.jpg</td>"},
      {fllAbsolute, "    <td><a href=\"file://" + (test::home() / "pics/a%20b.jpg").string() +
                        "\">a b.jpg</a></td>"},
      {fllRelative, "    <td><a href=\"../pics/a%20b.jpg\">a b.jpg</a></td>"},
  };
  for (const auto& c : kCases) {
    list.LinkType = c.link;
    const std::vector<std::string> lines = LinesOf(list);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.cell), lines.end()) << c.cell;
  }
}

TEST(FileList, HostileNamesGiveValidHtmlWhoseLinksReachTheFiles) {
  const std::vector<std::string> files = HostileFiles();
  // Both link types are crossed with both detail settings: four lists, each checked the same way.
  for (int link : {fllAbsolute, fllRelative}) {
    for (bool details : {false, true}) {
      TFileList list = ListOf(files, flfHtml, "out/sub/list.html");
      list.LinkType = link;
      list.Details = details;
      list.Titled = true;
      list.Title = "<b>Mine</b> & \"yours\"";
      // The target's folders are created before Build, two levels below the home, so relative
      // links climb twice.
      fs::create_directories(test::home() / "out/sub");
      ASSERT_TRUE(list.Build());
      const test::ParsedHtml html = test::ParseHtml(test::readFile(list.Target));
      // No parse errors and no script element mean "<script>.jpg" and the title were escaped
      // rather than written as markup.
      EXPECT_TRUE(html.errors.empty()) << html.errors.front();
      EXPECT_TRUE(html.scripts.empty());
      // The parsed text equals the raw title, so it was escaped exactly once.
      EXPECT_NE(html.text.find("<b>Mine</b> & \"yours\""), std::string::npos);
      ASSERT_EQ(html.links.size(), files.size());
      // Each link, resolved from the list's folder, must reach its own file in list order, despite
      // the hostile characters in the names.
      for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(test::LinkTarget(html.links[i], test::home() / "out/sub"), fs::path(files[i]))
            << html.links[i];
    }
  }
}

TEST(FileList, HostileNamesGiveWellFormedXml) {
  TFileList list = ListOf(HostileFiles(), flfXml, "list.xml");
  list.Details = true;
  list.Titled = true;
  list.Title = "a < b & c";
  ASSERT_TRUE(list.Build());
  const std::string xml = test::readFile(list.Target);
  // The file must begin with a fixed declaration followed by the <xml> root element.
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml>\n"));
  const std::vector<std::string> errors = test::XmlErrors(xml);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_NE(xml.find("  <name>&lt;script&gt;.jpg</name>"), std::string::npos);
  // The xmllint check runs only on a machine where it is installed.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    const std::string command = "xmllint --noout '" + list.Target + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
}

TEST(FileList, HostileNamesReadBackFromCsv) {
  const std::vector<std::string> files = HostileFiles();
  for (bool details : {false, true}) {
    TFileList list = ListOf(files, flfCsv, "list.csv");
    list.Details = details;
    ASSERT_TRUE(list.Build());
    const auto rows = test::ReadCsv(test::readFile(list.Target));
    // With details there is one extra row: the header.
    ASSERT_EQ(rows.size(), files.size() + (details ? 1 : 0));
    for (size_t i = 0; i < files.size(); ++i) {
      const auto& row = rows[i + (details ? 1 : 0)];
      // With details there are six columns ending in the path; without them, the path is the only
      // column.
      ASSERT_EQ(row.size(), details ? 6u : 1u);
      EXPECT_EQ(row.back(), files[i]);
      if (details) {
        EXPECT_EQ(row[0], fs::path(files[i]).filename().string());
      }
    }
    if (details) {
      EXPECT_EQ(rows[0], (std::vector<std::string>{"FILE NAME", "FILE TYPE", "FILE SIZE", "CREATED",
                                                   "MODIFIED", "PATH"}));
    }
  }
}

TEST(FileList, CancelWritesNothing) {
  TFileList list = ListOf({"/a", "/b", "/c"}, flfText, "list.txt");
  int steps = 0;
  // The progress callback returns false on its second call, which cancels Build. Build then
  // returns false and no file is left at the target.
  EXPECT_FALSE(list.Build([&](const std::string&, int) { return ++steps < 2; }));
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(fs::exists(list.Target));
  // An empty list is reported as a success, yet no file is written.
  TFileList none = ListOf({}, flfText, "none.txt");
  EXPECT_TRUE(none.Build());
  EXPECT_FALSE(fs::exists(none.Target));
}

TEST(FileList, FormatsByExtension) {
  // Extensions match regardless of case, and an unknown extension falls back to plain text.
  EXPECT_EQ(FileListFormatOf("/a/LIST.CSV"), flfCsv);
  EXPECT_EQ(FileListFormatOf("x.Html"), flfHtml);
  EXPECT_EQ(FileListFormatOf("x.m3u"), flfM3u);
  EXPECT_EQ(FileListFormatOf("x.xml"), flfXml);
  EXPECT_EQ(FileListFormatOf("x.doc"), flfText);
}

TEST(FileList, SettingsDefaultsAndRoundTrip) {
  // Loading before any save gives these defaults; a saved set of settings loads back equal.
  EXPECT_EQ(LoadFileListSettings(), (TFileListSettings{0, 0, true, false, ""}));
  const TFileListSettings s{4, 2, false, true, "T"};
  SaveFileListSettings(s);
  EXPECT_EQ(LoadFileListSettings(), s);
}
