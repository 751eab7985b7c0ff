// Every corpus file that has a reader decodes like its reference, or fails with the reader's
// message when the corpus marks it corrupt or unsupported.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "Graphs/GraphicRegistry.h"
#include "platform/graphics/GraphicErrors.h"
#include "support/CorpusManifest.h"
#include "support/ErrorOf.h"
#include "support/GuiEnvironment.h"
#include "support/ReferenceDistance.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = test::CorpusDir();

// Metafiles draw text, text needs fonts, fonts need a QGuiApplication.
const auto* const kGui = ::testing::AddGlobalTestEnvironment(new test::GuiEnvironment);

using Row = test::CorpusEntry;

// Where the program decides otherwise than the reference decoder, and why.
struct Override {
  const char* file;
  enum { Empty, Fails, Tolerance, SizeOnly } kind;
  int tolerance;
  const char* why;
  const char* message = nullptr;  // Fails: the reader's message
};
const Override kOverrides[] = {
    {"tiff/oiio_quad-tile.tif", Override::Empty, 0, "tiled pictures load no pixels"},
    {"tiff/goimg_video-001-tile-64x64.tiff", Override::Empty, 0, "tiled pictures load no pixels"},
    {"tiff/pillow_hopper_g4.tif", Override::Fails, 0, "CCITT T.6 is not among the decoded codes",
     "Unsupported TIFF Image"},
    {"tiff/oiio_text.tif", Override::SizeOnly, 0,
     "the reference ignores min-is-white and stops at row 320; ours checked by eye"},
    {"tiff/pillow_16bit.MM.cropped.tif", Override::Tolerance, 1,
     "16-bit samples are reduced by v * 255 / 65535, the reference rounds"},
    {"tga/pillow_p_16.tga", Override::Tolerance, 7,
     "16-bit colour-map entries are shifted left by 3, the reference scales them"},
    {"tga/oiio_CCM8.TGA", Override::Tolerance, 7,
     "16-bit colour-map entries are shifted left by 3, the reference scales them"},
    {"pcx/pillow_p_4_planes.pcx", Override::SizeOnly, 0,
     "planes 0 and 1 set make index 3, red in the header palette; the reference shows black"},
    {"rla/oiio_ginsu_rgba_nc8.rla", Override::SizeOnly, 0,
     "the reference drops the matte (all opaque); colours checked in RleReadersTest"},
    {"rla/oiio_ginsu_a_nc8.rla", Override::SizeOnly, 0,
     "the reference drops the matte (all opaque); colours checked in RleReadersTest"},
    {"sgi/pillow_hopper16.rgb", Override::Tolerance, 1,
     "16-bit samples are reduced by v * 255 / 65535, the reference rounds"},
    {"psd/psdt_4x4_8bit_lab.psd", Override::Tolerance, 8,
     "Lab goes through the colour manager's D65 sRGB conversion; the reference converts otherwise"},
    {"psd/kimg_laba_8bit.psd", Override::Tolerance, 8,
     "Lab goes through the colour manager's D65 sRGB conversion; the reference converts otherwise"},
    {"pcd/pillow_hopper.pcd", Override::Tolerance, 60,
     "Photo YCC goes through the colour manager's tables (no luma scaling); same picture by eye"},
};

// The corrupt and unsupported corpus files that have a reader, and the message each must fail
// with. Every such row is listed here, so that a new one is looked at.
struct ExpectedFailure {
  const char* file;
  const char* message;
  const char* why;
};
const ExpectedFailure kFailures[] = {
    {"bmp/pillow_rgb24jpeg.bmp", "Invalid BMP Image", "BI_JPEG compression"},
    {"bmp/pillow_rgb24png.bmp", "Invalid BMP Image", "BI_PNG compression"},
    {"bmp/pillow_badrle.bmp", "Invalid BMP Image", "corrupt RLE8 data"},
    {"bmp/pillow_shortfile.bmp", "Invalid BMP Image", "truncated"},
    {"jpeg/pillow_truncated_jpeg.jpg", "Invalid JPEG Image", "truncated progressive scan"},
    {"gif/pillow_zero_width.gif", "Invalid GIF Image", "zero-width logical screen"},
    {"tiff/pillow_crash-0c7e0e8e11ce787078f00b5b0ca409a167f070e0.tif", "Invalid TIFF Image",
     "damage found by a fuzzer"},
    {"eps/pillow_zero_bb.eps", "Invalid EPS Image", "PostScript without a TIFF preview"},
    {"netpbm/pillow_negative_size.ppm", "Invalid PBM, PGM or PPM Image",
     "a width beyond 32 bits, negative to others"},
    {"tga/pillow_cross_scan_line_truncated.tga", "Invalid TGA Image", "run-length data ends early"},
    {"png/spng_xc9n2c08.png", "Invalid PNG Image", "colour type 9"},
    {"png/spng_xcsn0g01.png", "Invalid PNG Image", "bad IDAT checksum"},
    {"png/spng_xd3n2c08.png", "Invalid PNG Image", "bit depth 3"},
    {"png/spng_xdtn0g01.png", "Invalid PNG Image", "no IDAT chunk"},
    {"png/spng_xlfn0g04.png", "Invalid PNG Image", "signature with line feeds added"},
    {"png/spng_xs2n0g01.png", "Invalid PNG Image", "signature byte 2 changed"},
    {"png/spng_xs7n0g01.png", "Invalid PNG Image", "signature byte 7 changed"},
};

const ExpectedFailure* failureOf(const Row& row) {
  for (const ExpectedFailure& f : kFailures)
    if (row.file == f.file) return &f;
  return nullptr;
}

// The message of a load that must fail; "" when it loads.
std::string failureMessage(TCommonGraphic& reader, const fs::path& file) {
  return test::ErrorOf([&] { reader.LoadFromFile(file); });
}

const Override* overrideOf(const Row& row) {
  for (const Override& o : kOverrides)
    if (row.file == o.file) return &o;
  return nullptr;
}

// How closely a format must match its reference (largest difference of a channel).
int toleranceOf(const Row& row) {
  if (const Override* o = overrideOf(row); o && o->kind == Override::Tolerance) return o->tolerance;
  if (row.format == "jpeg") return 2;  // another build of the same decoder made the reference
  return 0;
}

// The display curve the program applies to a file with a gamma chunk.
std::vector<int> gammaCurve(float fileGamma) {
  const double exponent = 1.0 / (static_cast<double>(fileGamma) * 2.2);
  std::vector<int> curve(256);
  for (int i = 0; i < 256; ++i)
    curve[i] = static_cast<int>(std::lround(std::pow(i / 255.0, exponent) * 255));
  return curve;
}

// How far a channel is from the reference. Through a gamma curve, the reference value may be
// one step off before the curve (16-bit samples round differently), which the steep dark end
// of the curve magnifies.
int channelDistance(int ours, int ref, const std::vector<int>& curve) {
  if (curve.empty()) return std::abs(ours - ref);
  int best = 255;
  for (int r = std::max(ref - 1, 0); r <= std::min(ref + 1, 255); ++r)
    best = std::min(best, std::abs(ours - curve[r]));
  return best;
}

// Formats whose reference may show another entry than the program takes (the icon of the
// size the desktop uses): loading is checked, the reader's own tests check the pixels.
// Metafiles are drawn at the screen's 96 dpi, the references at 72 dpi and framed on the
// drawing; MetafileCorpusTest compares the pictures.
bool loadOnly(const Row& row) {
  return row.format == "ico" || row.format == "cur" || row.format == "ani" || row.format == "wmf" ||
         row.format == "emf";
}

// Transparency the reader does not apply (no alpha channel) leaves colour unchecked there.
std::string compare(const TCommonGraphic& g, const test::ReferencePicture& ref, int tolerance,
                    const std::vector<int>& curve, bool onlySize) {
  if (static_cast<uint32_t>(g.Width()) != ref.width ||
      static_cast<uint32_t>(g.Height()) != ref.height)
    return "size " + std::to_string(g.Width()) + "x" + std::to_string(g.Height()) + ", reference " +
           std::to_string(ref.width) + "x" + std::to_string(ref.height);
  if (onlySize) return {};
  const test::Difference worst = test::LargestDifference(
      g, ref, {}, [&curve](int ours, int r) { return channelDistance(ours, r, curve); });
  if (worst.distance <= tolerance) return {};
  return "differs by " + std::to_string(worst.distance) + " at " + std::to_string(worst.x) + "," +
         std::to_string(worst.y);
}

TEST(Corpus, ReadersMatchTheReferences) {
  std::map<std::string, int> checked;
  const std::vector<Row> rows = test::CorpusManifest();
  ASSERT_FALSE(rows.empty()) << "no corpus at " << kCorpus;
  for (const Row& row : rows) {
    auto reader = CreateReaderForFile(row.file);
    if (!reader) continue;
    SCOPED_TRACE(row.file);
    ++checked[row.format];
    const fs::path file = kCorpus / row.file;
    const Override* o = overrideOf(row);
    if (o && (o->kind == Override::Empty || o->kind == Override::Fails)) {
      SCOPED_TRACE(o->why);
      if (o->kind == Override::Empty) {
        EXPECT_NO_THROW(reader->LoadFromFile(file));
        EXPECT_TRUE(reader->Empty());
      } else {
        EXPECT_EQ(failureMessage(*reader, file), o->message);
      }
      continue;
    }
    if (row.expected != "ok") {
      const ExpectedFailure* f = failureOf(row);
      if (!f) {
        ADD_FAILURE() << row.expected
                      << " file not in kFailures: " << failureMessage(*reader, file);
        continue;
      }
      SCOPED_TRACE(f->why);
      EXPECT_EQ(failureMessage(*reader, file), f->message);
      continue;
    }
    try {
      reader->LoadFromFile(file);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "failed: " << e.what();
      continue;
    }
    // Some readers leave an empty picture instead of raising (metafiles).
    EXPECT_FALSE(reader->Empty()) << reader->EmptyPictureReason();
    if (row.reference == "-" || row.reference.empty() || loadOnly(row)) continue;
    const test::ReferencePicture ref = test::ReadReferencePng(kCorpus / row.reference);
    ASSERT_GT(ref.width, 0u) << row.reference << ": " << ref.error;
    const bool gamma = reader->Properties().Options & ioUseGamma;
    const std::string diff =
        compare(*reader, ref, gamma ? std::max(toleranceOf(row), 1) : toleranceOf(row),
                gamma ? gammaCurve(reader->Properties().FileGamma) : std::vector<int>{},
                o && o->kind == Override::SizeOnly);
    EXPECT_TRUE(diff.empty()) << diff;
  }
  for (const auto& [format, n] : checked) std::cout << format << ": " << n << " files\n";
}

}  // namespace
}  // namespace pixolet
