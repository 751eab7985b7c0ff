// pixolet-cli album and filelist as a script runs them: an album of photos with awkward names
// in the "images" and "pages" layout whose pages validate and whose links all resolve, a CSV
// list that reads back, an XML list that xmllint accepts, and the usages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/MarkupCheck.h"
#include "support/RunProgram.h"
#include "support/TestHome.h"
#include "unit/tools/convert/ConvertTestPictures.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

// Makes three 300x200 JPEGs under in/ whose names contain an ampersand, quotes, angle brackets, a
// comma, spaces and non-ASCII letters, all of which need escaping in HTML, XML, URLs or CSV; 0, 1
// and 2 are passed as the third argument.
std::vector<std::string> Photos() {
  std::vector<std::string> files;
  int i = 0;
  for (const char* name : {"a&b \"c\".jpg", "<i>x</i>.jpg", "été, 写真.jpg"}) {
    const fs::path file = test::home() / "in" / name;
    fs::create_directories(file.parent_path());
    test::SaveJpegFile(test::PhotoLike(300, 200, i++), file, 90);
    files.push_back(file.string());
  }
  return files;
}

TEST(CliLists, AlbumPagesValidateAndLinksResolve) {
  const fs::path out = test::home() / "my album";
  std::vector<std::string> args = {"album", "--title",   "Fun & \"Games\"", "--template",
                                   "Dark",  "--fit",     "120x120",         "--structure",
                                   "2",     out.string()};
  for (const std::string& f : Photos()) args.push_back(f);
  const test::Finished r = test::run("pixolet-cli", args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The file prefix comes from the title: "Fun & \"Games\"" becomes "fun_&__games_" (lower case,
  // spaces and quotes turned to underscores, ampersand kept), followed by "_index.html".
  const fs::path index = out / "fun_&__games__index.html";
  EXPECT_EQ(r.out, "index\t" + index.string() + "\nfailed\t0\n");
  std::vector<fs::path> pages = {index};
  // With structure 2 there is one page per photo in the pages subfolder, page0 to page2, each with
  // the same title prefix.
  for (int i = 0; i < 3; ++i)
    pages.push_back(out / "pages" / ("fun_&__games__page" + std::to_string(i) + ".html"));
  for (const fs::path& page : pages) {
    SCOPED_TRACE(page.string());
    const test::ParsedHtml html = test::ParseHtml(test::readFile(page));
    // errors.front() is streamed only when the expectation fails, which happens only when errors
    // is not empty.
    EXPECT_TRUE(html.errors.empty()) << html.errors.front();
    EXPECT_FALSE(html.links.empty());
    // Each href and src is resolved against the page's own folder, so the links from pages/ back
    // to the index and to the images must be relative paths that exist.
    for (const std::string& link : html.links)
      EXPECT_TRUE(fs::exists(test::LinkTarget(link, page.parent_path()))) << link;
    for (const std::string& src : html.sources)
      EXPECT_TRUE(fs::exists(test::LinkTarget(src, page.parent_path()))) << src;
  }
}

TEST(CliLists, FileListsOfEveryFormat) {
  const std::vector<std::string> photos = Photos();
  const fs::path csv = test::home() / "list.csv";
  std::vector<std::string> args = {"filelist", "--format", "csv", "--details", csv.string()};
  args.insert(args.end(), photos.begin(), photos.end());
  test::Finished r = test::run("pixolet-cli", args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = test::ReadCsv(test::readFile(csv));
  // One header row plus one row per photo: 1 + 3 = 4.
  ASSERT_EQ(rows.size(), 4u);
  // Column 5 must give back each full path exactly, which shows that the commas, quotes and
  // non-ASCII names survive CSV quoting.
  for (size_t i = 0; i < photos.size(); ++i) EXPECT_EQ(rows[i + 1][5], photos[i]);

  const fs::path xml = test::home() / "list.xml";
  args = {"filelist", "--format", "xml", "--title", "<T>", xml.string()};
  args.insert(args.end(), photos.begin(), photos.end());
  r = test::run("pixolet-cli", args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(test::XmlErrors(test::readFile(xml)).empty());
  // xmllint runs only where the shell finds it; the single quotes keep a path with spaces as one
  // argument.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + xml.string() + "'").c_str()), 0);
  }

  // Exit code 2 marks a usage failure: here an unknown list format, and an album given an output
  // folder but no photos.
  EXPECT_EQ(test::run("pixolet-cli", {"filelist", "--format", "pdf", "x", "y"}).exitCode, 2);
  EXPECT_EQ(test::run("pixolet-cli", {"album", "--title", "T", "out"}).exitCode, 2);
}

}  // namespace
}  // namespace pixolet
