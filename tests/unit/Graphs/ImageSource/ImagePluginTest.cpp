// The image plug-in loader over small test plug-ins: which libraries the scan keeps, the
// extensions it registers, the container rules of loading and saving, and the messages of the
// result codes.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Graphs/ImageSource/ImageDLL.h"
#include "Graphs/ImageSource/StandardLoaders.h"
#include "ImagePlugin.h"
#include "platform/graphics/Picture.h"
#include "support/ByteWriters.h"
#include "support/ErrorOf.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ErrorOf;

// Folder holding the small test plug-ins; ProgramFolder copies from it.
const fs::path kTestPlugins = test::TestPluginDir();

// A program folder holding copies of the named test plug-ins, in "plugins" when asked.
fs::path ProgramFolder(std::initializer_list<const char*> plugins, bool inPluginsFolder = false) {
  // Every call uses the same folder, and copies overwrite, so one test can build its folder once
  // or rebuild it.
  const fs::path folder = test::home() / "program";
  const fs::path target = inPluginsFolder ? folder / "plugins" : folder;
  fs::create_directories(target);
  for (const char* name : plugins)
    fs::copy_file(kTestPlugins / (std::string(name) + ".so"), target / (std::string(name) + ".so"),
                  fs::copy_options::overwrite_existing);
  // The program folder is returned even when the copies went into "plugins", so the scan must look
  // in that subfolder itself.
  return folder;
}

// Counts the registered picture formats whose extension is exactly this string; the comparison is
// case-sensitive, so callers pass the case the loader registers.
int Count(std::string_view extension) {
  int count = 0;
  for (const TPictureFormat& format : TPicture::Formats())
    if (format.extension == extension) ++count;
  return count;
}

// Unlike the shipped-plug-in fixture, SetUp scans nothing; each test scans its own program folder,
// and TearDown unloads whatever it found.
class ImagePluginTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterStandardLoaders(); }
  void TearDown() override { ImageDLLUnload(); }
};

TEST_F(ImagePluginTest, WithoutPluginsJpegTwoThousandIsUnsupported) {
  TLinearBitmap bitmap;
  // The file holds just "x"; with no plug-ins loaded no loader claims .jp2, so the failure is the
  // format message and not a decoding error.
  EXPECT_EQ(ErrorOf([&] { bitmap.LoadFromFile(test::writeFile("photo.jp2", "x")); }),
            "Unsupported file format");
}

TEST_F(ImagePluginTest, LibraryWithoutTheRequiredExportsIsUnloaded) {
  const fs::path folder = ProgramFolder({"test-plugin-only-load"});
  EXPECT_FALSE(ImageDLLScan(folder));
  EXPECT_TRUE(ImageDLLLoader().Libraries().empty());
  EXPECT_EQ(ImageDLLLoader().LoadFilter(), "");
  // RTLD_NOLOAD returns a handle only if the library is still mapped, so a null result shows the
  // scan closed it; when non-null, the handle's extra reference is released.
  void* still = dlopen((folder / "test-plugin-only-load.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr);
  if (still) dlclose(still);
}

TEST_F(ImagePluginTest, DecoratedNamesAreFoundAndEachExtensionRegisteredOnce) {
  ASSERT_TRUE(ImageDLLScan(ProgramFolder({"test-plugin-filters"})));
  ASSERT_EQ(ImageDLLLoader().Libraries().size(), 1u);
  // Counted in capitals because registration stores that form; each extension must appear once
  // even though the plug-in names it more than once.
  EXPECT_EQ(Count("JP2"), 1);
  EXPECT_EQ(Count("J2K"), 1);
  // The lookup is given lower case and still finds the capitalised registration.
  const TPictureFormat* format = TPicture::FormatFor("j2k");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->description, "J2K");
  EXPECT_NE(dynamic_cast<TImageDLLGraphic*>(format->create().get()), nullptr);

  // Unloading must also remove the picture formats the scan registered.
  ImageDLLUnload();
  EXPECT_EQ(Count("JP2"), 0);
  EXPECT_EQ(Count("J2K"), 0);
}

TEST_F(ImagePluginTest, PluginLoaderTakesPrefixesTheJpegLoaderRefuses) {
  // Before the scan no loader takes the prefix "JP".
  EXPECT_EQ(BitmapLoaders().FindLoader("JP"), nullptr);
  ASSERT_TRUE(ImageDLLScan(ProgramFolder({"test-plugin-filters"})));
  // The scan puts the plug-in loader at index 0, so it is asked before the standard loaders.
  EXPECT_EQ(BitmapLoaders().Loader(0), &ImageDLLLoader());
  EXPECT_TRUE(ImageDLLLoader().CanLoad("J"));
  EXPECT_EQ(BitmapLoaders().FindLoader("jp"), &ImageDLLLoader());
  // Every other loader still refuses "JP", so prefix matching comes only from the plug-in's
  // filter.
  for (int i = 1; i < BitmapLoaders().Count(); ++i)
    EXPECT_FALSE(BitmapLoaders().Loader(i)->CanLoad("JP")) << i;
  TBitmapLoader* jpeg = BitmapLoaders().FindLoader("JPG");
  ASSERT_NE(jpeg, nullptr);
  // "JPG" is not a prefix of any plug-in extension, so it still reaches the JPEG loader even
  // though the plug-in loader is asked first.
  EXPECT_NE(jpeg, &ImageDLLLoader());
}

TEST_F(ImagePluginTest, ScanReadsThePluginsFolderAndLoadsALibraryOnce) {
  const fs::path folder = ProgramFolder({"test-plugin-scripted"}, true);
  // The symlink makes the same library reachable both from the program folder and from "plugins".
  fs::create_symlink(folder / "plugins" / "test-plugin-scripted.so", folder / "again.so");
  EXPECT_TRUE(ImageDLLScan(folder));
  // A second scan finds nothing new and returns false.
  EXPECT_FALSE(ImageDLLScan(folder));
  EXPECT_EQ(ImageDLLLoader().Libraries().size(), 1u);
  // One library despite two paths, and its filter lists each extension once.
  EXPECT_EQ(ImageDLLLoader().LoadFilter(), "Scripted (*.scr)|*.scr;*.r1;*.r2;*.r3;*.r4;*.r5;*.r7");
}

// Drives the scripted plug-in through its extra exports.
class Scripted {
 public:
  // The five test exports are resolved once and not checked for null, so the scripted plug-in must
  // export all of them; the pointers are valid only while the library stays loaded.
  explicit Scripted(void* handle)
      : script_(reinterpret_cast<decltype(script_)>(dlsym(handle, "TestScript"))),
        frees_(reinterpret_cast<decltype(frees_)>(dlsym(handle, "TestFreeCount"))),
        optionsEmpty_(
            reinterpret_cast<decltype(optionsEmpty_)>(dlsym(handle, "TestOptionsWereEmpty"))),
        saved_(reinterpret_cast<decltype(saved_)>(dlsym(handle, "TestSaved"))),
        savedPixels_(reinterpret_cast<decltype(savedPixels_)>(dlsym(handle, "TestSavedPixels"))) {}

  // Sets what the plug-in returns on its next load: width, height, type code, pixel bytes and an
  // optional 768-byte palette.
  void Script(int w, int h, int type, const Bytes& pixels, const uint8_t* palette = nullptr) {
    script_(w, h, type, pixels.data(), pixels.size(), palette);
  }
  int Frees() const { return frees_(); }
  bool OptionsWereEmpty() const { return optionsEmpty_() != 0; }
  // The container of the last save; read it before the next save replaces it.
  const TImageContainer& Saved() const { return *saved_(); }
  const uint8_t* SavedPixels() const { return savedPixels_(); }

 private:
  void (*script_)(int, int, int, const uint8_t*, size_t, const uint8_t*);
  int (*frees_)();
  int (*optionsEmpty_)();
  const TImageContainer* (*saved_)();
  const uint8_t* (*savedPixels_)();
};

class ScriptedPluginTest : public ImagePluginTest {
 protected:
  void SetUp() override {
    ImagePluginTest::SetUp();
    ASSERT_TRUE(ImageDLLScan(ProgramFolder({"test-plugin-scripted"})));
    // Exactly one library is loaded by this scan, so index 0 is the scripted plug-in.
    plugin_ = std::make_unique<Scripted>(ImageDLLLoader().Libraries()[0].Handle);
  }
  // Loads "picture.<extension>" into bitmap_; the error message or "".
  std::string Load(const std::string& extension) {
    return ErrorOf([&] { bitmap_.LoadFromFile(test::home() / ("picture." + extension)); });
  }
  std::unique_ptr<Scripted> plugin_;
  TLinearBitmap bitmap_;
};

TEST_F(ScriptedPluginTest, FourPlanesKeepThreeThenReportTheRest) {
  // Four planes of two pixels: 1,2 | 10,20 | 30,40 | 50,60. The first three are interleaved into
  // 1,10,30 and 2,20,40, and the fourth is reported.
  plugin_->Script(2, 1, 0x14, {1, 2, 10, 20, 30, 40, 50, 60});
  EXPECT_EQ(Load("scr"), "The image contains 4 color planes, only 3 were loaded");
  // The picture is kept and freed once even though the load reports an error.
  EXPECT_EQ(plugin_->Frees(), 1);
  ASSERT_EQ(bitmap_.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(Bytes(bitmap_.Map(), bitmap_.Map() + 6), (Bytes{1, 10, 30, 2, 20, 40}));
}

// One scripted 2 x 1 load: the type code and pixels given to the plug-in, whether a palette is
// passed, the message expected, and the resulting format and leading bytes.
struct PlaneCase {
  int type;
  Bytes pixels;  // 2 x 1 picture
  bool palette;
  const char* error;
  TPixelFormat format;
  Bytes expected;  // the bitmap's bytes
};

TEST_F(ScriptedPluginTest, PlaneRules) {
  // Worked cases: type 0x13 gives planes {1,2}, {3,4}, {5,6}, interleaved into 1,3,5,2,4,6; type
  // 0x12 has two planes, so the third byte of each pixel is 0; type 2 is refused after a zeroed
  // 24-bit bitmap was made; type 0x10 leaves the bitmap cleared to pfCustom; no pixels is bad
  // data.
  const PlaneCase cases[] = {
      {1, {7, 9}, false, "", TPixelFormat::pf8bit, {7, 9}},
      {0x11, {7, 9}, true, "", TPixelFormat::pf8bit, {7, 9}},
      {3, {1, 2, 3, 4, 5, 6}, false, "", TPixelFormat::pf24bit, {1, 2, 3, 4, 5, 6}},
      {0x13, {1, 2, 3, 4, 5, 6}, false, "", TPixelFormat::pf24bit, {1, 3, 5, 2, 4, 6}},
      {0x12, {1, 2, 3, 4}, false, "", TPixelFormat::pf24bit, {1, 3, 0, 2, 4, 0}},
      {2,
       {1, 2, 3, 4},
       false,
       "Unsupported pixel format",
       TPixelFormat::pf24bit,
       {0, 0, 0, 0, 0, 0}},
      {4, {1, 2, 3, 4, 5, 6, 7, 8}, false, "Unsupported pixel format", TPixelFormat::pf24bit, {}},
      {0x10, {1, 2}, false, "Unsupported bitmap format", TPixelFormat::pfCustom, {}},
      {1, {}, false, "Error in bitmap data", TPixelFormat::pf8bit, {}},
  };
  uint8_t palette[768];
  // Entry k is 255 - k in all three bytes, a palette the check below can tell apart from the gray
  // ramp.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(255 - i / 3);
  // A baseline; each scripted load below, failed or not, must add exactly one free.
  int frees = plugin_->Frees();
  for (const PlaneCase& c : cases) {
    SCOPED_TRACE(c.type);
    plugin_->Script(2, 1, c.type, c.pixels, c.palette ? palette : nullptr);
    EXPECT_EQ(Load("scr"), c.error);
    EXPECT_EQ(plugin_->Frees(), ++frees);
    EXPECT_TRUE(plugin_->OptionsWereEmpty());
    EXPECT_EQ(bitmap_.PixelFormat(), c.format);
    if (!c.expected.empty()) {
      EXPECT_EQ(Bytes(bitmap_.Map(), bitmap_.Map() + c.expected.size()), c.expected);
    }
    // Successful 8-bit loads must carry the scripted palette, or the gray ramp when none was
    // given.
    if (c.format == TPixelFormat::pf8bit && c.expected.size()) {
      const uint8_t* expected = c.palette ? palette : GrayRampPalette().data();
      EXPECT_EQ(std::memcmp(bitmap_.Palette(), expected, 768), 0);
    }
  }
}

TEST_F(ScriptedPluginTest, ResultCodesBecomeMessages) {
  const std::pair<const char*, const char*> loads[] = {
      {"r2", "Unable to open file"},      {"r3", "Error in bitmap data"},
      {"r4", "Unsupported pixel format"}, {"r1", "Error in bitmap data: 1"},
      {"r7", "Error in bitmap data: 7"},
  };
  // Codes 2, 3 and 4 have fixed messages; other codes, such as 1 and 7, get the generic message
  // with the number appended.
  for (const auto& [extension, message] : loads) EXPECT_EQ(Load(extension), message);
  // None of these loads produced a picture, so the plug-in's free is never called.
  EXPECT_EQ(plugin_->Frees(), 0);  // only a successful load is freed

  TLinearBitmap bitmap;
  bitmap.New(2, 2, TPixelFormat::pf24bit);
  const std::pair<const char*, const char*> saves[] = {
      {"r2", "Unable to open file"},         {"r3", "Error encoding image"},
      {"r4", "Unsupported pixel format"},    {"r5", "Unable to close file"},
      {"r7", "Error writing image file: 7"}, {"r1", "Error writing image file: 1"},
  };
  for (const auto& [extension, message] : saves) {
    const std::string name = std::string("out.") + extension;
    EXPECT_EQ(ErrorOf([&] { bitmap.SaveToFile(test::home() / name); }), message);
  }
  // Called directly on the plug-in loader with an extension outside its filter, both operations
  // refuse the format.
  EXPECT_EQ(ErrorOf([&] { ImageDLLLoader().LoadFromFile("x.none", "none", bitmap); }),
            "Unsupported file format");
  EXPECT_EQ(ErrorOf([&] { ImageDLLLoader().SaveToFile("x.none", "none", bitmap); }),
            "Unsupported file format");
}

TEST_F(ScriptedPluginTest, SaveFillsTheContainer) {
  TLinearBitmap gray;
  gray.New(3, 2, TPixelFormat::pf8bit);
  for (int i = 0; i < 6; ++i) gray.Map()[i] = static_cast<uint8_t>(i + 1);
  std::memcpy(gray.Palette(), GrayRampPalette().data(), 768);
  gray.SaveToFile(test::home() / "gray.scr");
  const TImageContainer& saved = plugin_->Saved();
  EXPECT_EQ(saved.Width, 3);
  EXPECT_EQ(saved.Height, 2);
  // PixelsPerLine equals the width, so the 8-bit rows are passed unpadded and the six bytes below
  // are the whole picture.
  EXPECT_EQ(saved.PixelsPerLine, 3);
  EXPECT_EQ(saved.PixelType, 1);
  EXPECT_NE(saved.Palette, nullptr);
  EXPECT_TRUE(plugin_->OptionsWereEmpty());
  EXPECT_EQ(Bytes(plugin_->SavedPixels(), plugin_->SavedPixels() + 6), (Bytes{1, 2, 3, 4, 5, 6}));

  TLinearBitmap colour;
  colour.New(1, 1, TPixelFormat::pf24bit);
  colour.SaveToFile(test::home() / "colour.scr");
  // 24-bit saves as type 3 and passes no palette, where 8-bit saved as type 1 with one.
  EXPECT_EQ(plugin_->Saved().PixelType, 3);
  EXPECT_EQ(plugin_->Saved().Palette, nullptr);

  // A default bitmap has pfCustom, which the save refuses before calling the plug-in.
  const TLinearBitmap empty;
  EXPECT_EQ(ErrorOf([&] { ImageDLLLoader().SaveToFile("e.scr", "scr", empty); }),
            "Unsupported pixel format");
}

TEST_F(ScriptedPluginTest, PictureClassLoadsThroughThePlugin) {
  plugin_->Script(2, 1, 3, {1, 2, 3, 4, 5, 6});
  // An empty file with an upper-case extension: the scripted plug-in supplies the pixels, and the
  // picture class must still pick the plug-in's registered format.
  const fs::path file = test::writeFile("photo.SCR", "");
  TPicture picture;
  picture.LoadFromFile(file);
  ASSERT_NE(dynamic_cast<TImageDLLGraphic*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Graphic()->Width(), 2);
  EXPECT_EQ(picture.Graphic()->Height(), 1);
}

}  // namespace
}  // namespace pixolet
