// The HTML album: the prefix rules, the file-name and link table, the filled placeholders, and
// whole albums (with the shipped templates) whose pages are valid and whose every link and
// picture reaches a file, whatever the names of the pictures.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Graphs/GraphicRegistry.h"
#include "support/MarkupCheck.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "tools/album/AlbumBuilder.h"
#include "tools/album/AlbumPages.h"
#include "tools/album/AlbumSettings.h"
#include "unit/tools/convert/ConvertTestPictures.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Each placeholder sits between visible separators, so an expected string shows which value filled
// which placeholder; three distinct cells make their cycling visible.
TAlbumTemplate Marked() {
  TAlbumTemplate t;
  t.IndexText = "\n[<#TITLE#>|<#DATE#>]<#THUMBS#>";
  t.PageText = "\n<#INDEX#>|<#IMAGE#>|<#TITLE#>|<#FILENAME#>|<#PREV#>|<#NEXT#>";
  t.Cells = {"A(<#PAGE#>,<#THUMB#>)", "B(<#FILENAME#>)", "C"};
  t.PrevOn = "P(<#PREVPAGE#>,<#PREVTHUMB#>,<#PREVFILENAME#>)";
  t.PrevOff = "p-";
  t.NextOn = "N(<#NEXTPAGE#>,<#NEXTTHUMB#>,<#NEXTFILENAME#>)";
  t.NextOff = "n-";
  return t;
}

// The sources are /src/f0.jpg, /src/f1.jpg and so on, which is why the file-name placeholders
// expand to f<i>.jpg.
std::vector<TAlbumEntry> Entries(int count) {
  std::vector<TAlbumEntry> e(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) e[size_t(i)].Source = "/src/f" + std::to_string(i) + ".jpg";
  return e;
}

// Cancelled turns true once the number of Step calls reaches cancelAfter; the default of -1 never
// cancels.
struct TCountingProgress : TToolProgress {
  int cancelAfter = -1, steps = 0, ends = 0;
  std::string title;
  void Begin(const std::string& t, int, bool) override { title = t; }
  void Step(const std::string&, int) override { ++steps; }
  void End() override { ++ends; }
  bool Cancelled() override { return cancelAfter >= 0 && steps >= cancelAfter; }
};

// A 1 x 1 GIF of frames copies of one frame: two frames animate.
std::vector<uint8_t> Gif(int frames) {
  std::vector<uint8_t> gif = {'G',  'I', 'F', '8', '9', 'a', 1,   0,   1,  0,
                              0x80, 0,   0,   0,   0,   0,   255, 255, 255};
  const uint8_t frame[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
  // Each extra copy of the frame block adds one frame, and the single closing byte is appended
  // after all of them.
  for (int i = 0; i < frames; ++i) gif.insert(gif.end(), std::begin(frame), std::end(frame));
  gif.push_back(0x3B);
  return gif;
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  // The parent folder is created first, because the stream alone would fail to open a file in a
  // folder that does not exist.
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// When no reader matches, the failure is recorded and an empty bitmap is returned, so a caller's
// size checks fail instead of dereferencing a null reader.
TBitmap Decode(const fs::path& file) {
  auto reader = CreateReaderForFile(file.string());
  EXPECT_TRUE(reader) << file;
  TBitmap b;
  if (!reader) return b;
  reader->LoadFromFile(file.string());
  b.Assign(*reader);
  return b;
}

}  // namespace

TEST(AlbumSettings, PrefixRules) {
  // Letters are lowercased, and the space and the apostrophe each become '_', which gives the
  // double underscore in "my_summer__07".
  EXPECT_EQ(AlbumPrefixOfTitle("My Summer '07"), "my_summer__07");
  EXPECT_EQ(AlbumPrefixOfTitle("  A/B\\C:D*E?F\"G<H>I|J  "), "a_b_c_d_e_f_g_h_i_j");
  EXPECT_EQ(AlbumPrefixOfTitle("two\nlines"), "two_lines");
  // CleanAlbumPrefix is milder: it keeps spaces, apostrophes and case, and replaces only the
  // characters that a path cannot hold.
  EXPECT_EQ(CleanAlbumPrefix("a b'c/d\\e:f*g?h\"i<j>k|l"), "a b'c_d_e_f_g_h_i_j_k_l");
  EXPECT_EQ(AlbumPageFile({AlbumPrefixOfTitle("My Summer '07")}, 0), "my_summer__07_page0.html");
}

TEST(AlbumSettings, DefaultsAndRoundTrip) {
  // Before anything is saved, loading yields a default-constructed TAlbumSettings; the round trip
  // then changes every field away from its default.
  EXPECT_EQ(LoadAlbumSettings(), TAlbumSettings{});
  TAlbumSettings s;
  s.LastDir = "/out";
  s.Resample = false;
  s.MaxWidth = 800;
  s.MaxHeight = 600;
  s.Stretch = true;
  s.FancyThumbnails = true;
  s.Quality = 70;
  s.Filter = 5;
  s.Structure = 2;
  SaveAlbumSettings(s);
  EXPECT_EQ(LoadAlbumSettings(), s);
}

TEST(AlbumPages, FileNamesAndLinksOfTheThreeStructures) {
  // The layout's fields are the prefix, an images-folder flag and a pages-folder flag, so the
  // three cases are flat, images in a folder, and both in folders.
  const struct {
    TAlbumLayout layout;
    const char* image;
    const char* thumb;
    const char* page;
    const char* pageText;
  } kCases[] = {
      {{"p", false, false},
       "p_image1.jpg",
       "p_thumb1.jpg",
       "p_page1.html",
       "\np_index.html|p_image1.jpg|T|f1.jpg|P(p_page0.html,p_thumb0.jpg,f0.jpg)|"
       "N(p_page2.html,p_thumb2.jpg,f2.jpg)\n"},
      {{"p", true, false},
       "images/p_image1.jpg",
       "images/p_thumb1.jpg",
       "p_page1.html",
       "\np_index.html|images/p_image1.jpg|T|f1.jpg|P(p_page0.html,images/p_thumb0.jpg,f0.jpg)|"
       "N(p_page2.html,images/p_thumb2.jpg,f2.jpg)\n"},
      {{"p", true, true},
       "images/p_image1.jpg",
       "images/p_thumb1.jpg",
       "pages/p_page1.html",
       "\n../p_index.html|../images/p_image1.jpg|T|f1.jpg|"
       "P(p_page0.html,../images/p_thumb0.jpg,f0.jpg)|"
       "N(p_page2.html,../images/p_thumb2.jpg,f2.jpg)\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(AlbumImageFile(c.layout, 1, ".jpg"), c.image);
    EXPECT_EQ(AlbumThumbFile(c.layout, 1), c.thumb);
    EXPECT_EQ(AlbumPageFile(c.layout, 1), c.page);
    EXPECT_EQ(AlbumIndexFile(c.layout), "p_index.html");
    // Entry 1 of three has both a previous and a next entry, so both On fragments are used; the
    // text always ends with a newline appended after the template.
    EXPECT_EQ(ImagePageText(Marked(), c.layout, Entries(3), 1, "T", "D"), c.pageText);
  }
}

TEST(AlbumPages, FirstAndLastPagesGetTheOffFragments) {
  const TAlbumLayout flat{"p"};
  EXPECT_TRUE(ImagePageText(Marked(), flat, Entries(3), 0, "T", "D")
                  .ends_with("|p-|N(p_page1.html,p_thumb1.jpg,f1.jpg)\n"));
  EXPECT_TRUE(ImagePageText(Marked(), flat, Entries(3), 2, "T", "D")
                  .ends_with("P(p_page1.html,p_thumb1.jpg,f1.jpg)|n-\n"));
  // A one-entry album has no neighbour on either side, so its page gets both Off fragments.
  EXPECT_TRUE(ImagePageText(Marked(), flat, Entries(1), 0, "T", "D").ends_with("|p-|n-\n"));
}

TEST(AlbumPages, CellFragmentsCycle) {
  const std::string index = IndexPageText(Marked(), {"p", true, true}, Entries(4), "T", "D");
  // Four entries cycle through the cells as A, B, C, A, each followed by a newline; from the
  // root-level index, links carry pages/ and images/ with no "../".
  EXPECT_EQ(index,
            "\n[T|D]\nA(pages/p_page0.html,images/p_thumb0.jpg)\nB(f1.jpg)\nC\n"
            "A(pages/p_page3.html,images/p_thumb3.jpg)\n");
  TAlbumTemplate none = Marked();
  none.Cells.clear();
  // With no cells, the thumbnails placeholder leaves only a single newline.
  EXPECT_EQ(IndexPageText(none, {"p"}, Entries(4), "T", "D"), "\n[T|D]\n");
}

TEST(AlbumPages, NamesAreEscapedAndLinksEncoded) {
  std::vector<TAlbumEntry> e = Entries(2);
  e[0].Source = "/src/<#TITLE#> & \"x\".jpg";
  const std::string index = IndexPageText(Marked(), {"a&b #1"}, e, "<script>", "D");
  EXPECT_EQ(
      index,
      "\n[&lt;script&gt;|D]\nA(a&amp;b%20%231_page0.html,a&amp;b%20%231_thumb0.jpg)\nB(f1.jpg)\n");
  const std::string page = ImagePageText(Marked(), {"p"}, e, 0, "T", "D");
  // A source name that contains a placeholder is escaped into &lt;#TITLE#&gt;, so it stays literal
  // and is not filled a second time.
  EXPECT_NE(page.find("|&lt;#TITLE#&gt; &amp; &quot;x&quot;.jpg|"), std::string::npos) << page;
}

TEST(AlbumPages, DateTexts) {
  // 2007-07-04 15:04:05 UTC, a Wednesday.
  EXPECT_EQ(AlbumFileDateText(1183561445), "Wednesday, July 04, 2007 03:04:05 PM");
  // TZ is set only before AlbumDateText, whose text follows the local zone; the change stays in
  // place for later tests in the same process.
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(AlbumDateText(1183561445), "July 4, 2007 03:04 pm");
}

class AlbumBuild : public ::testing::Test {
 protected:
  // Index 4, wide.jpg, is 300 x 90, and the others are (120 + 10i) x 90. The names carry markup,
  // quotes, non-ASCII text, a percent sign and a newline. Two GIFs follow, and last comes a path
  // that is never written, so index 7 is missing.
  std::vector<std::string> Sources() {
    std::vector<std::string> files;
    const char* const kNames[] = {"<script>alert(1)</script>.jpg", "a&b \"c\".jpg",
                                  "été 写真, 100%.jpg", "new\nline.jpg", "wide.jpg"};
    int i = 0;
    for (const char* name : kNames) {
      const fs::path file = test::home() / "src" / name;
      fs::create_directories(file.parent_path());
      test::SaveJpegFile(test::PhotoLike(i == 4 ? 300 : 120 + 10 * i, 90, i), file);
      files.push_back(file.string());
      ++i;
    }
    WriteBytes(test::home() / "src/moving.GIF", Gif(2));
    files.push_back((test::home() / "src/moving.GIF").string());
    WriteBytes(test::home() / "src/still.gif", Gif(1));
    files.push_back((test::home() / "src/still.gif").string());
    files.push_back((test::home() / "src/missing.jpg").string());
    return files;
  }

  // Structure 0, 1 or 2 selects flat, images folder, or both folders. The title carries markup and
  // quotes, and the target folder name holds a space.
  THTMLAlbumBuilder Builder(const std::string& templateName, int structure) {
    THTMLAlbumBuilder b;
    b.Files = Sources();
    b.Title = "Summer <b>&</b> \"friends\"";
    b.Prefix = AlbumPrefixOfTitle(b.Title);
    b.TargetDir = (test::home() / "album out").string();
    b.TemplateName = templateName;
    b.TemplatesDir = test::SourceDir() / "data" / "Templates";
    b.MaxWidth = b.MaxHeight = 80;
    b.ImagesFolder = structure >= 1;
    b.PagesFolder = structure == 2;
    b.Threads = 2;
    return b;
  }

  // Every page parses, and every link and picture of it is a file of the album.
  void CheckPage(const fs::path& page, int expectedLinks) {
    SCOPED_TRACE(page.string());
    ASSERT_TRUE(fs::exists(page));
    const test::ParsedHtml html = test::ParseHtml(test::readFile(page));
    EXPECT_TRUE(html.errors.empty()) << html.errors.front();
    EXPECT_GE(static_cast<int>(html.links.size()), expectedLinks);
    for (const std::string& link : html.links)
      EXPECT_TRUE(fs::exists(test::LinkTarget(link, page.parent_path()))) << link;
    for (const std::string& src : html.sources)
      if (src.find("image7") == std::string::npos && src.find("thumb7") == std::string::npos) {
        EXPECT_TRUE(fs::exists(test::LinkTarget(src, page.parent_path()))) << src;
      }
    for (const std::string& script : html.scripts)
      EXPECT_EQ(script.find("alert"), std::string::npos) << "a name became a script";
    // The parsed text holds the raw title only when the markup escaped it and the parser decoded
    // it back.
    EXPECT_NE(html.text.find("Summer <b>&</b> \"friends\""), std::string::npos);
  }
};

TEST_F(AlbumBuild, EveryTemplateAndStructureGivesWorkingPages) {
  for (const char* name : {"Light", "Dark", "Table"}) {
    for (int structure : {0, 1, 2}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(structure));
      // Clearing the output before each run keeps files from an earlier structure from satisfying
      // this run's existence checks.
      fs::remove_all(test::home() / "album out");
      THTMLAlbumBuilder b = Builder(name, structure);
      TCountingProgress progress;
      ASSERT_TRUE(b.Run(progress));
      EXPECT_EQ(progress.title, "HTML Album");
      // One step per source, the missing file included, so 8 steps and 1 failure.
      EXPECT_EQ(progress.steps, 8);
      EXPECT_EQ(progress.ends, 1);
      EXPECT_EQ(b.Failed, 1) << "the missing file";
      CheckPage(b.IndexFile(), 7);
      const fs::path out = b.TargetDir;
      const TAlbumLayout layout{b.Prefix, b.ImagesFolder, b.PagesFolder};
      for (int i = 0; i < 8; ++i) CheckPage(out / AlbumPageFile(layout, i), 1);
    }
  }
}

TEST_F(AlbumBuild, PicturesFitAndGifsKeepTheirAnimation) {
  THTMLAlbumBuilder b = Builder("Light", 1);
  TCountingProgress progress;
  ASSERT_TRUE(b.Run(progress));
  const fs::path images = fs::path(b.TargetDir) / "images";
  const std::string p = b.Prefix;
  const TBitmap wide = Decode(images / (p + "_image4.jpg"));
  // The wide 300 x 90 picture, fitted into the 80 x 80 box, is scaled by 300 / 80 = 3.75, which
  // gives 80 x 24.
  EXPECT_EQ(wide.Width(), 80);
  EXPECT_EQ(wide.Height(), 24);
  const TBitmap thumb = Decode(images / (p + "_thumb4.jpg"));
  EXPECT_EQ(thumb.Width(), 80) << "a picture inside the thumbnail box keeps its size";
  // The animated GIF is copied byte for byte; the single frame becomes a JPEG.
  EXPECT_EQ(test::readFile(images / (p + "_image5.gif")),
            test::readFile(test::home() / "src/moving.GIF"));
  EXPECT_FALSE(fs::exists(images / (p + "_image5.jpg")));
  EXPECT_TRUE(fs::exists(images / (p + "_thumb5.jpg")));
  EXPECT_TRUE(fs::exists(images / (p + "_image6.jpg")));
  EXPECT_FALSE(fs::exists(images / (p + "_image7.jpg")));
  const std::string page5 = test::readFile(fs::path(b.TargetDir) / (p + "_page5.html"));
  // The link's "&" is escaped in the attribute.
  EXPECT_NE(page5.find("src=\"images/summer__b_&amp;__b___friends__image5.gif\""),
            std::string::npos);
}

TEST_F(AlbumBuild, CancelStopsAfterTheCurrentFile) {
  THTMLAlbumBuilder b = Builder("Dark", 0);
  TCountingProgress progress;
  // Cancelled becomes true after the second Step, so Run stops after two files, returns false and
  // still calls End exactly once.
  progress.cancelAfter = 2;
  EXPECT_FALSE(b.Run(progress));
  EXPECT_EQ(progress.steps, 2);
  EXPECT_EQ(progress.ends, 1);
  EXPECT_TRUE(fs::exists(b.IndexFile())) << "the index comes first";
  EXPECT_FALSE(fs::exists(fs::path(b.TargetDir) / (b.Prefix + "_page2.html")));
}

TEST_F(AlbumBuild, AMissingTemplateEndsTheRun) {
  THTMLAlbumBuilder b = Builder("NoSuchTemplate", 0);
  TCountingProgress progress;
  // The exception leaves Run, yet End has still been called once.
  EXPECT_THROW(b.Run(progress), std::runtime_error);
  EXPECT_EQ(progress.ends, 1);
}

TEST(AlbumTemplates, TheShippedOnesAreListed) {
  EXPECT_EQ(ListAlbumTemplates(test::SourceDir() / "data" / "Templates"),
            (std::vector<std::string>{"Dark", "Light", "Table"}));
  EXPECT_TRUE(ListAlbumTemplates(test::home() / "none").empty());
  const TAlbumTemplate t = LoadAlbumTemplate(test::SourceDir() / "data" / "Templates", "Table");
  EXPECT_EQ(t.Cells.size(), 4u);
  EXPECT_TRUE(t.IndexText.starts_with("\n<!DOCTYPE html>"));
  // The loaded text starts with a newline and has its trailing newline removed.
  EXPECT_FALSE(t.IndexText.ends_with("\n"));
}
