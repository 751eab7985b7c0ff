// pixolet-cli info and decode over every extension of the reader table, and what they do with a
// file the reader cannot read.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "Graphs/GraphicRegistry.h"
#include "Graphs/Metafile/FormatWMF.h"
#include "support/ByteWriters.h"
#include "support/RunProgram.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::PutU16LE;

const fs::path kCorpus = test::CorpusDir();

// Autodesk Animator cel: the 32-byte header, a palette of 6-bit components, 2 x 2 pixels.
std::string AutodeskCel() {
  std::string s;
  PutU16LE(s, 0x9119);
  PutU16LE(s, 2);
  PutU16LE(s, 2);
  s.resize(32);
  for (int i = 0; i < 768; ++i) s += static_cast<char>(i / 3 % 64);
  return s + std::string("\x01\x02\x03\x04", 4);
}

// Dr. Halo CUT: 2 x 2, each line a run of two pixels and the end mark.
std::string HaloCut() {
  std::string s;
  PutU16LE(s, 2);
  PutU16LE(s, 2);
  PutU16LE(s, 0);
  for (int line = 0; line < 2; ++line) {
    PutU16LE(s, 3);
    s += std::string("\x82\x07\x00", 3);
  }
  return s;
}

const std::string kSynthetic = "synthetic";

// A sample for every extension: a corpus file (copied under the extension when the corpus
// has none with it) or, for the formats the corpus lacks, a file written here. An icon
// library's reader also takes the one icon of an .ico file.
const std::map<std::string, std::string> kSamples = {
    {".bmp", "bmp/pillow_rgb24.bmp"},
    {".rle", "bmp/pillow_pal8rle.bmp"},
    {".dib", "bmp/pillow_clipboard.dib"},
    {".ico", "ico/pillow_hopper.ico"},
    {".cur", "cur/pillow_deerstalker.cur"},
    {".ani", "ani/kimg_test.ani"},
    {".icl", "ico/pillow_hopper.ico"},
    {".exe", "ico/pillow_hopper.ico"},
    {".dll", "ico/pillow_hopper.ico"},
    {".jpg", "jpeg/pillow_hopper.jpg"},
    {".jpe", "jpeg/pillow_hopper_gray.jpg"},
    {".jpeg", "jpeg/pillow_hopper.jpg"},
    {".jfif", "jpeg/pillow_hopper.jpg"},
    {".tif", "tiff/pillow_compression.tif"},
    {".tiff", "tiff/goimg_bw-packbits.tiff"},
    {".fax", "tiff/oiio_fax2d.tif"},
    {".eps", "eps/pillow_illu10_preview.eps"},
    {".gif", "gif/pillow_hopper.gif"},
    {".png", "png/spng_basi3p04.png"},
    {".tga", "tga/pillow_200x32_rgb_tl_rle.tga"},
    {".win", "tga/pillow_200x32_p_bl_raw.tga"},
    {".vst", "tga/pillow_200x32_rgb_bl_raw.tga"},
    {".vda", "tga/pillow_200x32_p_tl_rle.tga"},
    {".icb", "tga/pillow_200x32_rgb_tl_rle.tga"},
    {".pcx", "pcx/kimg_16color.pcx"},
    {".pcc", "pcx/kimg_bw.pcx"},
    {".scr", "pcx/kimg_CGA_FSD.pcx"},
    {".sgi", "sgi/pillow_hopper.sgi"},
    {".rgb", "sgi/pillow_hopper.rgb"},
    {".rgba", "sgi/pillow_transparent.sgi"},
    {".bw", "sgi/pillow_hopper.bw"},
    {".rla", "rla/oiio_ginsu_rgb_nc8.rla"},
    {".rpf", "rla/oiio_ginsu_rgba_nc8.rla"},
    {".psd", "psd/psdt_4x4_8bit_rgb.psd"},
    {".pdd", "psd/psdt_4x4_8bit_index_color.psd"},
    {".cel", kSynthetic},
    {".pic", kSynthetic},
    {".cut", kSynthetic},
    {".pcd", "pcd/pillow_hopper.pcd"},
    {".psp", "psp/exif_PSP.psp"},
    {".ppm", "netpbm/pillow_hopper.ppm"},
    {".pgm", "netpbm/pillow_hopper_8bit.pgm"},
    {".pbm", "netpbm/pillow_hopper_1bit_plain.pbm"},
    {".xbm", "xbm/pillow_hopper.xbm"},
    {".xpm", "xpm/pillow_hopper.xpm"},
    {".wmf", "wmf/im_clock.wmf"},
    {".emf", "emf/emf_test-010.emf"},
};

fs::path SampleFile(const std::string& ext, const std::string& source) {
  const fs::path name = "samples/sample" + ext;
  if (source != kSynthetic) {
    const fs::path file = test::writeFile(name, "");
    fs::copy_file(kCorpus / source, file, fs::copy_options::overwrite_existing);
    return file;
  }
  return test::writeFile(name, ext == ".cut" ? HaloCut() : AutodeskCel());
}

// The value of a "Name<TAB>value" line of info's output.
std::string Field(const std::string& out, const std::string& name) {
  const size_t at = out.find(name + "\t");
  if (at == std::string::npos) return {};
  const size_t begin = at + name.size() + 1;
  return out.substr(begin, out.find('\n', begin) - begin);
}

TEST(Program, CliReadsEveryRegisteredExtension) {
  RegisterMetafileReader();
  for (std::string_view e : RegisteredReaderExtensions()) {
    const std::string ext(e);
    SCOPED_TRACE(ext);
    const auto sample = kSamples.find(ext);
    if (sample == kSamples.end()) {
      ADD_FAILURE() << "no sample for this extension";
      continue;
    }
    const fs::path file = SampleFile(ext, sample->second);
    const auto info = test::run("pixolet-cli", {"info", file.string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const std::string size = Field(info.out, "Image");  // "width x height"
    const size_t x = size.find(" x ");
    ASSERT_NE(x, std::string::npos) << info.out;
    const int width = std::stoi(size.substr(0, x)), height = std::stoi(size.substr(x + 3));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);

    const fs::path out = file.parent_path() / ("decoded" + ext + ".ppm");
    const auto decode = test::run("pixolet-cli", {"decode", file.string(), out.string()});
    ASSERT_EQ(decode.exitCode, 0) << decode.err;
    const std::string ppmHeader =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    EXPECT_EQ(test::readFile(out).substr(0, ppmHeader.size()), ppmHeader);
  }
}

// A file the reader cannot read prints the reader's message and nothing else, exits with 1
// and writes no picture; also a metafile, whose reader leaves an empty picture instead of
// raising.
TEST(Program, CliReportsAPictureItCannotRead) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } const cases[] = {
      {"broken.png", "\x89PNG\r\n\x1a\nnot a PNG", "Invalid PNG Image"},
      {"broken.emf", std::string(100, '\xFF'), "Invalid EMF Image"},
      {"broken.wmf", "WMF?", "Invalid WMF Image"},
      {"negative.ppm", test::readFile(kCorpus / "netpbm/pillow_negative_size.ppm"),
       "Invalid PBM, PGM or PPM Image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = test::writeFile(fs::path("broken") / c.name, c.bytes);
    const std::string expected = "pixolet-cli: " + file.string() + ": " + c.message + "\n";
    const auto info = test::run("pixolet-cli", {"info", file.string()});
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_EQ(info.err, expected);
    EXPECT_EQ(info.out, "");
    const fs::path out = file.parent_path() / "out.ppm";
    const auto decode = test::run("pixolet-cli", {"decode", file.string(), out.string()});
    EXPECT_EQ(decode.exitCode, 1);
    EXPECT_EQ(decode.err, expected);
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
}  // namespace pixolet
