/*
 * Tests the extension tables behind file kinds, descriptions, icon files and the install and
 * uninstall lists. Only the extension of the last path part counts, compared without case, and it
 * must match a table entry exactly.
 */
#include <gtest/gtest.h>

#include "platform/text/TextUtil.h"
#include "settings/FileKinds.h"

namespace pixolet {
namespace {

TEST(FileKinds, KindByExtension) {
  const struct {
    const char* name;
    int kind;
  } cases[] = {
      {"photo.JPG", fkImage},
      {"photo.jpg", fkImage},
      {"photo.jpeg.txt", fkText},
      {"noext", fkUnknown},
      {"file.", fkUnknown},
      {"C:\\pics.d\\file", fkUnknown},
      {"/home/a.b/file", fkUnknown},
      {"a.tif", fkImage},
      {"a.tiff", fkImage},
      {"a.jp", fkUnknown},
      {"a.peg", fkUnknown},
      {"a.tiffx", fkUnknown},
      {"song.mp1", fkUnknown},
      {"setup.exe", fkIconContainer},
      {"icons.icl", fkIconContainer},
      {"cursor.cur", fkImage},
      {"track.XM", fkAudio},
      {"clip.3gp", fkVideo},
      {"info.NFO", fkText},
      {"x.aiff", fkAudio},
      {".bmp", fkImage},
      {"a.b c", fkUnknown},
  };
  // The cases cover case folding, dots in folder names, a trailing dot, prefixes and longer
  // spellings of known extensions, and a name that is only an extension.
  for (const auto& c : cases) EXPECT_EQ(GetFileKind(c.name), c.kind) << c.name;
}

TEST(FileKinds, LowerExtOnlyLowersAsciiLetters) {
  EXPECT_EQ(LowerExt("/x/Y.JPEG"), ".jpeg");
  // Only ASCII letters are lowered: the UTF-8 bytes stay as they are, while X becomes x.
  EXPECT_EQ(LowerExt("name.\xC3\x89X"), ".\xC3\x89x");
  EXPECT_EQ(LowerExt("dir.d/file"), "");
  EXPECT_EQ(LowerExt("file."), ".");
}

TEST(FileKinds, Descriptions) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"song.mp1", "MP1 Audio Format"},
      {"readme", "Unknown File"},
      {"a.JPE", "JPEG Image"},
      {"a.tif", "Tagged Image File Format Image"},
      {"a.rgba", "SGI True Color Image with Alpha"},
      {"a.rgb", "SGI True Color Image"},
      {"a.pdf", "Portable Document Format"},
      {"a.mpv2", "MPEG Video"},
      {"a.diz", "Plain DOS-Text Format"},
      {"a.xyz", "Unknown File"},
      {"a.jp", "Unknown File"},
      {"a.dcom", "DICOM (Digital Imaging and Communications in Medicine) Image"},
  };
  // rgba and rgb get different texts, though one is a prefix of the other.
  for (const auto& c : cases) EXPECT_EQ(GetFileTypeDescription(c.name), c.text) << c.name;
}

TEST(FileKinds, IconFilesAndDerivedLists) {
  for (const char* n : {"a.ico", "a.icl", "a.exe", "a.dll", "a.ani", "a.cur"})
    EXPECT_TRUE(IsIconFile(n)) << n;
  EXPECT_FALSE(IsIconFile("a.bmp"));

  // .aiff appears twice and .txt never, so the list is neither unique nor every known extension.
  const auto all = UninstallExtensions();
  EXPECT_EQ(all.front(), ".bmp");
  EXPECT_EQ(all.back(), ".dll");
  EXPECT_EQ(std::count(all.begin(), all.end(), ".aiff"), 2);
  EXPECT_EQ(std::count(all.begin(), all.end(), ".txt"), 0);
  for (const auto& a : InstallAssociations()) EXPECT_NE(GetFileKind(a.ext), fkUnknown) << a.ext;
  EXPECT_EQ(InstallAssociations().size(), 15u);
}

}  // namespace
}  // namespace pixolet
