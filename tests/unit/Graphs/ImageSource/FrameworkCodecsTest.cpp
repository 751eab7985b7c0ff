// The loader framework's own codecs: the PCX writer and reader, icons and cursors (TIconList,
// TICOLoader), the HIPS reader and wireless bitmaps (TWBMPImage). Exact bytes on small
// pictures, round trips, ImageMagick reading what we write, the corpus against its references
// and the messages for damaged files.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Graphs/ImageSource/HIPSLoader.h"
#include "Graphs/ImageSource/ICOLoader.h"
#include "Graphs/ImageSource/PCXLoader.h"
#include "Graphs/ImageSource/StandardLoaders.h"
#include "Graphs/ImageSource/WBMPImage.h"
#include "platform/graphics/Picture.h"
#include "support/ByteWriters.h"
#include "support/ErrorOf.h"
#include "support/ReferenceDistance.h"
#include "support/TestPaths.h"
#include "support/TestPictures.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::DecodeWithImageMagick;
using test::ErrorOf;
using test::PutU16LE;
using test::PutU32LE;
using test::ReadBytes;
using test::ReadReferencePng;
using test::ReferencePicture;
using test::SamePixels;

// Root of the test corpus; each Corpus test asserts its file exists here and finds the reference
// picture under "ref" at the same relative path with ".png" appended.
const fs::path kCorpus = test::CorpusDir();

// ---- helpers -------------------------------------------------------------------------------

unsigned U16(const Bytes& b, size_t at) {
  // Little-endian: the byte at `at` is the low half and the byte at at + 1 the high half, so
  // {0x03, 0x00} reads as 3; the caller keeps at + 1 inside the bytes.
  return b[at] | b[at + 1] << 8;
}
uint32_t U32(const Bytes& b, size_t at) {
  // Two little-endian halves: the low 16 bits from at and the high 16 bits from at + 2.
  return U16(b, at) | uint32_t(U16(b, at + 2)) << 16;
}

// A picture of random pixels (and palette for 8-bit).
TLinearBitmap Random(int w, int h, TPixelFormat pf, unsigned seed, int maxIndex = 255) {
  // A fixed seed gives the same picture on every run, so a failure reproduces.
  std::mt19937 rng(seed);
  TLinearBitmap b;
  b.New(w, h, pf);
  // For 8-bit pictures the modulo keeps every index in 0..maxIndex (maxIndex 3 gives only 0 to 3,
  // so long runs). For 24-bit pictures each byte takes the full random value and maxIndex has no
  // effect.
  for (int64_t i = 0; i < b.Size(); ++i)
    b.Map()[i] = uint8_t(pf == TPixelFormat::pf8bit ? rng() % (maxIndex + 1) : rng());
  // All 256 palette entries of 3 bytes are filled, including those above maxIndex that no pixel
  // uses.
  if (pf == TPixelFormat::pf8bit)
    for (int i = 0; i < 768; ++i) b.Palette()[i] = uint8_t(rng());
  return b;
}

// The extension is passed through to the loader, which selects the variant written: "CUR" and
// "ICO" give different files from one TICOLoader.
Bytes Save(TBitmapLoader& loader, const TLinearBitmap& b, std::string_view ext) {
  TMemoryStream s;
  loader.SaveToStream(s, ext, b);
  return s.Data();
}

// The bytes are taken by value and moved into the stream, so callers may pass temporaries or
// copies.
TLinearBitmap Load(TBitmapLoader& loader, Bytes bytes, std::string_view ext) {
  TMemoryStream s(std::move(bytes));
  TLinearBitmap b;
  loader.LoadFromStream(s, ext, b);
  return b;
}

std::string LoadError(TBitmapLoader& loader, Bytes bytes, std::string_view ext) {
  // ErrorOf yields the exception's message, and the cases that expect "" rely on it giving an
  // empty string when loading succeeds.
  return ErrorOf([&] { Load(loader, std::move(bytes), ext); });
}

// B, G, R of pixel (x, y) of a linear bitmap, whatever its format.
uint32_t Bgr(const TLinearBitmap& b, int x, int y) {
  // For 8-bit pictures the pixel's index picks a 3-byte palette entry; otherwise the pixel's own 3
  // bytes are used. Byte 0 goes to bits 0-7, byte 1 to 8-15 and byte 2 to 16-23, so pixel bytes
  // {1, 2, 3} give 0x030201.
  const uint8_t* p = b.PixelFormat() == TPixelFormat::pf8bit ? b.Palette() + 3 * b.ScanLine(y)[x]
                                                             : b.ScanLine(y) + 3 * x;
  return p[0] | p[1] << 8 | p[2] << 16;
}

fs::path TempFile(const std::string& name, const Bytes& bytes) {
  // Each caller passes its own name and removes the file when done.
  const fs::path file = fs::temp_directory_path() / ("pixolet-codecs-" + name);
  test::WriteBytes(file, bytes);
  return file;
}

// ---- registration --------------------------------------------------------------------------

TEST(FrameworkCodecs, LoadersAndPictureFormatsAreRegistered) {
  // Registration must come before the lookups; several tests call it again, so a repeated call has
  // to be harmless.
  RegisterStandardLoaders();
  TBitmapLoaders& list = BitmapLoaders();
  // The lookups ignore case: "ico", "CUR" and "Pcx" all resolve.
  EXPECT_NE(dynamic_cast<TICOLoader*>(list.FindLoader("ico")), nullptr);
  EXPECT_NE(dynamic_cast<TICOLoader*>(list.FindSaver("CUR")), nullptr);
  EXPECT_NE(dynamic_cast<TPCXLoader*>(list.FindSaver("Pcx")), nullptr);
  EXPECT_NE(dynamic_cast<THIPSLoader*>(list.FindLoader("hip")), nullptr);
  EXPECT_NE(dynamic_cast<THIPSLoader*>(list.FindLoader("HIPS")), nullptr);
  // HIPS is read-only, so no saver is found for its extension.
  EXPECT_EQ(list.FindSaver("hip"), nullptr);
  // The descriptions are compared exactly, including the casing of "WBmp image".
  for (auto [ext, description] : {std::pair{"PCX", "PCX image"},
                                  {"HIP", "HIPS image"},
                                  {"HIPS", "HIPS image"},
                                  {"WBMP", "WBmp image"}}) {
    const TPictureFormat* f = TPicture::FormatFor(ext);
    ASSERT_NE(f, nullptr) << ext;
    EXPECT_EQ(f->description, description);
  }
  // create() builds a fresh graphic of the registered type; only its dynamic type is checked here.
  EXPECT_NE(dynamic_cast<loaders::TPCXGraphic*>(TPicture::FormatFor("pcx")->create().get()),
            nullptr);
  EXPECT_NE(dynamic_cast<loaders::THIPSGraphic*>(TPicture::FormatFor("hip")->create().get()),
            nullptr);
  EXPECT_NE(dynamic_cast<TWBMPImage*>(TPicture::FormatFor("wbmp")->create().get()), nullptr);
}

TEST(FrameworkCodecs, FiltersFlagsAndExactExtensions) {
  TICOLoader ico;
  TPCXLoader pcx;
  THIPSLoader hips;
  // Filters are description|pattern pairs joined by '|'; the HIPS filter lists two patterns
  // separated by ';'.
  EXPECT_EQ(ico.LoadFilter(), "Windows icon (*.ico)|*.ico|Windows cursor (*.cur)|*.cur");
  EXPECT_EQ(ico.SaveFilter(), ico.LoadFilter());
  EXPECT_EQ(pcx.LoadFilter(), "PCX image (*.pcx)|*.pcx");
  EXPECT_EQ(pcx.SaveFilter(), pcx.LoadFilter());
  EXPECT_EQ(hips.LoadFilter(), "DTU HIPS image (*.hips)|*.hips;*.hip");
  EXPECT_EQ(hips.SaveFilter(), "");
  // The values line up with the cases below: 3 for loaders that load and save, 1 for HIPS, which
  // only loads.
  EXPECT_EQ(ico.Capabilities(), 3);
  EXPECT_EQ(pcx.Capabilities(), 3);
  EXPECT_EQ(hips.Capabilities(), 1);
  const struct {
    TBitmapLoader* loader;
    const char* ext;
    bool load, save;
  } cases[] = {
      {&ico, "ico", true, true},   {&ico, "CUR", true, true},    {&ico, "IC", false, false},
      {&ico, "", false, false},    {&pcx, "pcx", true, true},    {&pcx, "PC", false, false},
      {&hips, "HIP", true, false}, {&hips, "hips", true, false}, {&hips, "HI", false, false},
  };
  // Extensions must match a whole extension, regardless of case; prefixes such as "IC" or "HI" and
  // the empty string are refused.
  for (const auto& c : cases) {
    EXPECT_EQ(c.loader->CanLoad(c.ext), c.load) << c.ext;
    EXPECT_EQ(c.loader->CanSave(c.ext), c.save) << c.ext;
  }
}

// ---- PCX -----------------------------------------------------------------------------------

TEST(PCXLoader, HeaderOfAThreeByTwoPicture) {
  TPCXLoader pcx;
  // Byte 0 is the manufacturer (10), 1 the version (5), 2 the encoding (1, run-length) and 3 the
  // bits per pixel. Bytes 4-11 hold the window xMin, yMin, xMax, yMax, so a width of 3 gives xMax
  // 2. Then come the 96 resolutions, the plane count at 65 and the bytes per line at 66. An 8-bit
  // file ends with a 769-byte palette block: marker 12, then 768 colour bytes.
  const Bytes out = Save(pcx, Random(3, 2, TPixelFormat::pf8bit, 1), "PCX");
  ASSERT_GT(out.size(), 128u + 769u);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(out[3], 8);
  EXPECT_EQ(U16(out, 4), 0u);
  EXPECT_EQ(U16(out, 6), 0u);
  EXPECT_EQ(U16(out, 8), 2u);
  EXPECT_EQ(U16(out, 10), 1u);
  EXPECT_EQ(U16(out, 12), 96u);
  EXPECT_EQ(U16(out, 14), 96u);
  EXPECT_EQ(out[65], 1);
  EXPECT_EQ(U16(out, 66), 3u);  // odd, not rounded
  // The remaining sampled header bytes are zero.
  for (size_t i : {16, 40, 63, 64, 68, 100, 127}) EXPECT_EQ(out[i], 0) << i;
  EXPECT_EQ(out[out.size() - 769], 12);
  // A 24-bit picture is written as 3 planes, and bytes per line counts one plane, so it stays 3.
  const Bytes out24 = Save(pcx, Random(3, 2, TPixelFormat::pf24bit, 1), "pcx");
  EXPECT_EQ(out24[65], 3);
  EXPECT_EQ(U16(out24, 66), 3u);
}

// The run-length bytes of a one-line 8-bit picture.
Bytes Encoded(const Bytes& line, int height = 1) {
  // Every line copies `line`. The 128-byte header and the 769-byte palette block at the end are
  // cut off, leaving only the run-length data, so this helper suits 8-bit pictures only.
  TLinearBitmap b;
  b.New(int(line.size()), height, TPixelFormat::pf8bit);
  for (int y = 0; y < height; ++y) std::copy(line.begin(), line.end(), b.ScanLine(y));
  TPCXLoader pcx;
  const Bytes out = Save(pcx, b, "PCX");
  return Bytes(out.begin() + 128, out.end() - 769);
}

TEST(PCXLoader, RunLengthEncoding) {
  const struct {
    Bytes line;
    Bytes encoded;
  } cases[] = {
      {Bytes(100, 7), {0xFF, 7, 0xE5, 7}},          // 63 + 37
      {Bytes(64, 0xC0), {0xFF, 0xC0, 0xC1, 0xC0}},  // a single byte >= 0xC0 is escaped
      {Bytes(64, 0xBF), {0xFF, 0xBF, 0xBF}},        // below 0xC0 it is written alone
      {{1, 2, 2, 0xC5, 0}, {1, 0xC2, 2, 0xC1, 0xC5, 0}},
  };
  // A run byte is 0xC0 plus a count of at most 63: 100 sevens become 0xFF (63) and 0xE5 (37). A
  // lone byte below 0xC0 is written bare, while a lone byte of 0xC0 or more needs a count of one
  // (0xC1). In the last case 1 is bare, the pair of 2s is 0xC2 2, 0xC5 becomes 0xC1 0xC5 and 0 is
  // bare.
  for (const auto& c : cases) EXPECT_EQ(Encoded(c.line), c.encoded);
  // A run never continues into the next line.
  EXPECT_EQ(Encoded({5, 5}, 2), (Bytes{0xC2, 5, 0xC2, 5}));
}

TEST(PCXLoader, TwentyFourBitLinesAreRedGreenBluePlanes) {
  TLinearBitmap b;
  b.New(2, 1, TPixelFormat::pf24bit);
  // Two pixels stored blue, green, red: (blue 1, green 2, red 3) and (blue 1, green 2, red 9).
  const uint8_t pixels[] = {1, 2, 3, 1, 2, 9};  // blue, green, red
  std::copy(std::begin(pixels), std::end(pixels), b.Map());
  TPCXLoader pcx;
  const Bytes out = Save(pcx, b, "PCX");
  // Each line is written as a red plane (3, 9), then green (2, 2 as the run 0xC2 2), then blue
  // (0xC2 1). The comparison runs to the end of the file because a 24-bit file has no palette
  // block.
  EXPECT_EQ(Bytes(out.begin() + 128, out.end()), (Bytes{3, 9, 0xC2, 2, 0xC2, 1}));
}

TEST(PCXLoader, RoundTrips) {
  TPCXLoader pcx;
  for (auto pf : {TPixelFormat::pf8bit, TPixelFormat::pf24bit}) {
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {67, 5}, {200, 3}}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      // Widths 1, 67 and 200 cover single pixels, odd widths and lines longer than one 63-byte
      // run; the seed is w * h, so each size gets its own picture.
      const TLinearBitmap b = Random(w, h, pf, unsigned(w * h), 3);  // few values: many runs
      EXPECT_TRUE(SamePixels(Load(pcx, Save(pcx, b, "PCX"), "PCX"), b));
    }
  }
}

TEST(PCXLoader, ThroughTheLinearBitmapAndThePictureClass) {
  // The .pcx extension on the file selects the PCX codec through the registered loaders, for both
  // TLinearBitmap and TPicture.
  RegisterStandardLoaders();
  const fs::path file = fs::temp_directory_path() / "pixolet-codecs-roundtrip.pcx";
  const TLinearBitmap b = Random(13, 7, TPixelFormat::pf24bit, 3);
  b.SaveToFile(file);
  TLinearBitmap back;
  back.LoadFromFile(file);
  EXPECT_TRUE(SamePixels(back, b));
  TPicture picture;
  picture.LoadFromFile(file);
  auto* graphic = dynamic_cast<loaders::TPCXGraphic*>(picture.Graphic());
  ASSERT_NE(graphic, nullptr);
  EXPECT_TRUE(SamePixels(graphic->Bitmap(), b));
  TMemoryStream again;
  graphic->SaveToStream(again);
  // Saving the loaded graphic must reproduce the file byte for byte.
  EXPECT_EQ(again.Data(), ReadBytes(file));
  // ImageMagick reads what we write.
  const ReferencePicture im = DecodeWithImageMagick(file, 13, 7);
  ASSERT_EQ(im.width, 13u);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      const uint8_t* p = im.At(x, y);
      // ImageMagick's pixels start with red, so bytes 2, 1, 0 are packed to match the blue-low
      // order of Bgr.
      EXPECT_EQ(uint32_t(p[2] | p[1] << 8 | p[0] << 16), Bgr(b, x, y));
    }
  fs::remove(file);
}

Bytes PcxFile(int w, int h, int planes, int bits, int bytesPerLine, Bytes data) {
  // Only a header: manufacturer 10, version 5 and encoding 1, then the window (0, 0, w - 1, h - 1)
  // and the two resolutions, zeros up to the plane count at 65 and the bytes per line at 66, and
  // zeros up to 128. The data follows unchanged, with no palette block.
  Bytes f = {10, 5, 1, uint8_t(bits)};
  for (unsigned v : {0u, 0u, unsigned(w - 1), unsigned(h - 1), 96u, 96u}) PutU16LE(f, v);
  f.resize(65, 0);
  f.push_back(uint8_t(planes));
  PutU16LE(f, unsigned(bytesPerLine));
  f.resize(128, 0);
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

TEST(PCXLoader, ReadsRunsAcrossLinesAndPaddedLines) {
  TPCXLoader pcx;
  // 3 x 2, 4 bytes per line, one run over both lines; no palette at the end: gray levels.
  const TLinearBitmap b = Load(pcx, PcxFile(3, 2, 1, 8, 4, {0xC8, 9}), "PCX");
  // 0xC8 is eight 9s, exactly two lines of 4 bytes, so the run spans the line break; the fourth
  // byte of each line is padding and is dropped from the 3-pixel width.
  ASSERT_EQ(b.Width(), 3);
  // Without a palette block the indices read as gray levels, so index 9 is 0x090909.
  EXPECT_EQ(Bgr(b, 2, 1), 0x090909u);
}

TEST(PCXLoader, DamagedFiles) {
  TPCXLoader pcx;
  Bytes badMaker = PcxFile(2, 2, 1, 8, 2, {0xC4, 1});
  badMaker[0] = 11;
  Bytes badEncoding = PcxFile(2, 2, 1, 8, 2, {0xC4, 1});
  badEncoding[2] = 0;
  Bytes inverted = PcxFile(2, 2, 1, 8, 2, {0xC4, 1});
  // Window bytes 8-9 (xMax) become 0 while byte 4 (xMin) becomes 5, so the window is inverted.
  inverted[8] = 0, inverted[9] = 0, inverted[4] = 5;  // xMax < xMin
  const struct {
    const char* name;
    Bytes file;
    const char* message;
  } cases[] = {
      {"short header", Bytes(60, 10), "Error in bitmap data"},
      {"manufacturer", badMaker, "Error in bitmap data"},
      {"encoding", badEncoding, "Error in bitmap data"},
      {"window", inverted, "Error in bitmap data"},
      {"bytes per line below width", PcxFile(4, 1, 1, 8, 3, {0xC4, 1}), "Error in bitmap data"},
      {"data ends early", PcxFile(4, 4, 1, 8, 4, {0xC4, 1, 0xC4}), "Error in bitmap data"},
      {"huge with little data", PcxFile(65535, 65535, 3, 8, 65535, {0xFF, 0}),
       "Error in bitmap data"},
      {"4 bits", PcxFile(4, 1, 1, 4, 2, {0xC2, 1}), "Unsupported pixel format"},
      {"4 planes", PcxFile(8, 1, 4, 1, 1, {0xC4, 1}), "Unsupported pixel format"},
  };
  // The cases fail for different reasons: a 60-byte header is shorter than 128; 3 bytes per line
  // cannot hold 4 pixels; 16 bytes are needed but 0xC4 1 supplies 4 before a run byte with no
  // value; and the huge 65535-square, 3-plane header carries only 63 bytes. Only 8 bits in 1 or 3
  // planes is accepted, so 4 bits or 4 planes is an unsupported format.
  for (const auto& c : cases) EXPECT_EQ(LoadError(pcx, c.file, "PCX"), c.message) << c.name;
  TLinearBitmap empty;
  // A bitmap that was never given a size counts as an unsupported pixel format; an extension the
  // codec does not write counts as an unsupported file format.
  EXPECT_EQ(ErrorOf([&] { Save(pcx, empty, "PCX"); }), "Unsupported pixel format");
  EXPECT_EQ(ErrorOf([&] { Save(pcx, Random(2, 2, TPixelFormat::pf8bit, 1), "BMP"); }),
            "Unsupported file format");
}

TEST(PCXLoader, Corpus) {
  TPCXLoader pcx;
  const struct {
    const char* file;
    // Files that load must have the reference size and a distance of 0, meaning no pixel differs.
    const char* message;  // nullptr: loads and matches the reference
  } cases[] = {
      {"pcx/kimg_indexed8.pcx", nullptr},
      {"pcx/kimg_rgb.pcx", nullptr},
      {"pcx/kimg_bw.pcx", nullptr},  // 8 bits in 3 planes
      {"pcx/kimg_16color.pcx", "Unsupported pixel format"},
      {"pcx/kimg_CGA_FSD.pcx", "Unsupported pixel format"},
      {"pcx/pillow_pil184.pcx", "Unsupported pixel format"},
      {"pcx/pillow_p_4_planes.pcx", "Unsupported pixel format"},
      {"pcx/gfx_ver3_0_palette_2bpp_10x10_white.pcx", "Unsupported pixel format"},
      {"pcx/pillow_hopper.dcx", "Error in bitmap data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(fs::exists(kCorpus / c.file));
    if (c.message) {
      EXPECT_EQ(LoadError(pcx, ReadBytes(kCorpus / c.file), "PCX"), c.message);
      continue;
    }
    // The reference PNG sits under "ref" at the corpus file's own relative path.
    const TLinearBitmap b = Load(pcx, ReadBytes(kCorpus / c.file), "PCX");
    const ReferencePicture ref = ReadReferencePng(kCorpus / "ref" / (std::string(c.file) + ".png"));
    ASSERT_EQ(uint32_t(b.Width()), ref.width);
    ASSERT_EQ(uint32_t(b.Height()), ref.height);
    EXPECT_EQ(test::ReferenceDistance(b, ref), 0);
  }
}

// ---- ICO and CUR ---------------------------------------------------------------------------

constexpr uint32_t kMagentaBgr = 0xFF00FF;

TEST(ICOLoader, SizeLimit) {
  TICOLoader ico;
  // Each side must stay below 256: 300 x 200 and 10 x 256 are both refused, while 255 x 255 is
  // written with 255 in the directory's width byte (6).
  EXPECT_EQ(ErrorOf([&] { Save(ico, Random(300, 200, TPixelFormat::pf24bit, 1), "ICO"); }),
            "Image is too large for icon");
  EXPECT_EQ(ErrorOf([&] { Save(ico, Random(10, 256, TPixelFormat::pf8bit, 1), "ICO"); }),
            "Image is too large for icon");
  const TLinearBitmap big = Random(255, 255, TPixelFormat::pf24bit, 2);
  const Bytes out = Save(ico, big, "ICO");
  EXPECT_EQ(out[6], 255);
  EXPECT_TRUE(SamePixels(Load(ico, out, "ICO"), big));  // no magenta in it: nothing masked
}

TEST(ICOLoader, LayoutOfATwentyFourBitIcon) {
  TLinearBitmap b;
  b.New(2, 2, TPixelFormat::pf24bit);
  // Top line: (1, 2, 3) and magenta (0xFF, 0, 0xFF); bottom line: (4, 5, 6) and (7, 8, 9).
  const uint8_t pixels[] = {1, 2, 3, 0xFF, 0, 0xFF, 4, 5, 6, 7, 8, 9};  // top line first
  std::copy(std::begin(pixels), std::end(pixels), b.Map());
  TICOLoader ico;
  const Bytes out = Save(ico, b, "ico");
  const Bytes expected_start = {0, 0, 1, 0, 1, 0,         // directory header
                                2, 2, 0, 0, 0, 0, 0, 0};  // entry up to byte size
  // The header holds 0, type 1 and a count of 1. The entry gives width 2 and height 2, with the
  // colour count, reserved, plane and bit fields all 0.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 14), expected_start);
  EXPECT_EQ(U32(out, 14), 40u + 16 + 8);  // header, 2 lines of 8 bytes, 2 mask lines of 4
  // The image data starts at 22, right after the 6-byte header and one 16-byte entry.
  EXPECT_EQ(U32(out, 18), 22u);
  EXPECT_EQ(U32(out, 22), 40u);
  EXPECT_EQ(U32(out, 26), 2u);
  // The bitmap header height is 4, twice the picture's 2, because it covers the colour lines and
  // the mask lines.
  EXPECT_EQ(U32(out, 30), 4u);
  EXPECT_EQ(U16(out, 34), 1u);
  EXPECT_EQ(U16(out, 36), 24u);
  EXPECT_EQ(U32(out, 38), 0u);
  // The image size is 24 bytes: 2 colour lines of 8 (6 pixel bytes padded to 4-byte alignment)
  // plus 2 mask lines of 4.
  EXPECT_EQ(U32(out, 42), 24u);
  for (size_t i = 46; i < 62; ++i) EXPECT_EQ(out[i], 0) << i;
  ASSERT_EQ(out.size(), 22u + 64);
  // Bottom-up: the bottom line first; the magenta pixel is black with its mask bit set.
  EXPECT_EQ(Bytes(out.begin() + 62, out.begin() + 78),
            (Bytes{4, 5, 6, 7, 8, 9, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0}));
  // The mask is stored bottom-up too. The bottom line is clear; the top line has 0x40, the second
  // bit from the top, for the magenta pixel at x = 1.
  EXPECT_EQ(Bytes(out.begin() + 78, out.end()), (Bytes{0, 0, 0, 0, 0x40, 0, 0, 0}));
  // Loading shows the masked pixel in the transparent colour.
  const TLinearBitmap back = Load(ico, out, "ICO");
  EXPECT_TRUE(SamePixels(back, b));
}

TEST(ICOLoader, DepthOfPalettedIcons) {
  TICOLoader ico;
  const struct {
    // Pixel (0, 0) is forced to this index so that the highest index really occurs.
    int highestIndex;  // of the pixels that are not transparent
    int magentaIndex;  // -1: none
    int bits;
  } cases[] = {{12, -1, 4}, {15, -1, 4},  {16, -1, 8}, {12, 200, 4},
               {12, 5, 4},  {200, 17, 8}, {0, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.highestIndex);
    // The random indices lie in 0..highestIndex, so the depth chosen depends on the indices used.
    // With {12, 200, 4} the transparent index 200 does not raise the depth, and with {0, 0, 4}
    // every pixel is transparent.
    TLinearBitmap b = Random(9, 5, TPixelFormat::pf8bit, 7, c.highestIndex);
    if (c.magentaIndex >= 0) {
      uint8_t* e = b.Palette() + 3 * c.magentaIndex;
      e[0] = 0xFF, e[1] = 0, e[2] = 0xFF;
      b.ScanLine(4)[8] = uint8_t(c.magentaIndex);
    }
    b.ScanLine(0)[0] = uint8_t(c.highestIndex);
    const Bytes out = Save(ico, b, "ICO");
    EXPECT_EQ(U16(out, 36), unsigned(c.bits));
    // Byte 8 is the colour count: 16 for 4 bits and 0 for 8 bits, since 256 does not fit in the
    // byte.
    EXPECT_EQ(out[8], c.bits == 4 ? 16 : 0);  // colour count
    // The palette follows the 22 bytes of directory and the 40-byte bitmap header, at 4 bytes per
    // entry.
    const size_t palette = 62;
    if (c.magentaIndex >= 0 && c.magentaIndex < (1 << c.bits)) {
      // Checked only when the magenta entry lies inside the written palette; index 200 is beyond
      // the 16 entries of a 4-bit icon.
      EXPECT_EQ(U32(out, palette + 4 * c.magentaIndex), 0u);  // written as 0
    }
    const TLinearBitmap back = Load(ico, out, "ICO");
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        const bool clear = c.magentaIndex >= 0 && b.ScanLine(y)[x] == c.magentaIndex;
        // Pixels with the magenta index come back as magenta from the mask; all others keep their
        // palette colour.
        EXPECT_EQ(Bgr(back, x, y), clear ? kMagentaBgr : Bgr(b, x, y)) << x << "," << y;
      }
  }
}

TEST(ICOLoader, CursorsCarryTheHotSpot) {
  TICOLoader ico;
  // The hot spot is written only for cursors; the same loader then saves an icon with zeros in its
  // place.
  ico.hotSpotX = 3;
  ico.hotSpotY = 4;
  const TLinearBitmap b = Random(8, 8, TPixelFormat::pf24bit, 5);
  const Bytes cur = Save(ico, b, "CUR");
  // Type 2 marks a cursor. Entry bytes 10-13, which hold planes and bits in an icon, carry the hot
  // spot x and y.
  EXPECT_EQ(U16(cur, 2), 2u);
  EXPECT_EQ(U16(cur, 10), 3u);
  EXPECT_EQ(U16(cur, 12), 4u);
  const Bytes icon = Save(ico, b, "ICO");
  EXPECT_EQ(U16(icon, 2), 1u);
  EXPECT_EQ(U32(icon, 10), 0u);
  TIconList list;
  TMemoryStream s(cur);
  list.LoadFromStream(s);
  // TIconList keeps the file type and each image's hot spot.
  EXPECT_EQ(list.type, TIconList::kCursors);
  ASSERT_EQ(list.images.size(), 1u);
  EXPECT_EQ(list.images[0].hotSpotX, 3);
  EXPECT_EQ(list.images[0].hotSpotY, 4);
  EXPECT_TRUE(SamePixels(Load(ico, cur, "CUR"), b));
}

TEST(ICOLoader, ImageMagickReadsTheSamePixelsAndMask) {
  TICOLoader ico;
  for (auto [pf, maxIndex] : {std::pair{TPixelFormat::pf24bit, 255},
                              {TPixelFormat::pf8bit, 12},
                              {TPixelFormat::pf8bit, 255}}) {
    for (const char* ext : {"ico", "cur"}) {
      // The cases are a 24-bit picture and paletted pictures with up to 13 or 256 colours, each
      // saved as an icon and as a cursor.
      TLinearBitmap b = Random(21, 11, pf, 9, maxIndex);
      // A few transparent pixels.
      for (int x = 0; x < 21; x += 4) {
        // Pixel x of line x % 11, for x = 0, 4, ..., 20. In paletted pictures the palette entry is
        // made magenta, so every pixel sharing that index turns transparent as well.
        uint8_t* p = pf == TPixelFormat::pf24bit ? b.ScanLine(x % 11) + 3 * x
                                                 : b.Palette() + 3 * b.ScanLine(x % 11)[x];
        p[0] = 0xFF, p[1] = 0, p[2] = 0xFF;
      }
      const fs::path file = TempFile(std::string("im.") + ext, Save(ico, b, ext));
      const ReferencePicture im = DecodeWithImageMagick(file, 21, 11);
      fs::remove(file);
      ASSERT_EQ(im.width, 21u) << ext;
      int wrong = 0;
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 21; ++x) {
          const uint8_t* p = im.At(x, y);
          // Any pixel that is magenta must come out fully transparent; every other pixel must be
          // opaque with the same colour.
          if (Bgr(b, x, y) == kMagentaBgr) {
            wrong += p[3] != 0;
          } else {
            wrong += p[3] != 255 || uint32_t(p[2] | p[1] << 8 | p[0] << 16) != Bgr(b, x, y);
          }
        }
      EXPECT_EQ(wrong, 0) << ext << " " << maxIndex;
    }
  }
}

// An icon file of 1-bit images, each w x h, with the header sizes given.
Bytes IconFile(int type, std::vector<std::array<int, 4>> images) {  // w, h, header w, header h
  // Each image is 1 bit with a black-and-white palette and zeroed colour and mask data. The header
  // width and height are given separately from the entry's, so mismatches can be built; a valid
  // header height is twice h.
  Bytes f;
  PutU16LE(f, 0);
  PutU16LE(f, unsigned(type));
  PutU16LE(f, unsigned(images.size()));
  // The first image starts after the 6-byte header and one 16-byte entry per image.
  size_t offset = 6 + 16 * images.size();
  Bytes data;
  for (auto [w, h, hw, hh] : images) {
    // A 1-bit line is rounded up to whole 32-bit words: w = 16 gives (16 + 31) / 32 * 4 = 4 bytes,
    // and w = 0 counts as 256, giving 32.
    const size_t line = ((w ? w : 256) + 31) / 32 * 4;
    const size_t size = 40 + 8 + size_t(h) * line * 2;
    // Width and height are truncated to a byte (256 becomes 0); the colour count is 2 and the
    // planes and bits fields stay 0.
    f.insert(f.end(), {uint8_t(w), uint8_t(h), 2, 0, 0, 0, 0, 0});
    PutU32LE(f, uint32_t(size));
    PutU32LE(f, uint32_t(offset + data.size()));
    // The 40-byte header starts with its size and the header width and height, then 1 plane and 1
    // bit, followed by 24 zero bytes.
    for (uint32_t v : {40u, uint32_t(hw), uint32_t(hh)}) PutU32LE(data, v);
    PutU16LE(data, 1);
    PutU16LE(data, 1);
    data.resize(data.size() + 24, 0);
    data.insert(data.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    data.resize(data.size() + size_t(h) * line * 2, 0);
  }
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

// The list is read directly, without the loader picking one image.
std::string ListError(Bytes bytes) {
  return ErrorOf([&] {
    TIconList list;
    TMemoryStream s(std::move(bytes));
    list.LoadFromStream(s);
  });
}

TEST(IconList, ReadsEveryImageAndChecksSizes) {
  TIconList list;
  TMemoryStream s(IconFile(1, {{16, 16, 16, 32}, {32, 8, 32, 16}}));
  list.LoadFromStream(s);
  ASSERT_EQ(list.images.size(), 2u);
  EXPECT_EQ(list.images[1].width, 32);
  EXPECT_EQ(list.images[1].height, 8);
  EXPECT_EQ(list.images[1].bits, 1);

  // Byte 22 + 14 is the bit count in the first image's header.
  Bytes deep = IconFile(1, {{4, 4, 4, 8}});
  deep[22 + 14] = 32;
  Bytes wide = IconFile(1, {{0, 1, 256, 2}});  // entry width 0 is 256
  Bytes countBeyond = IconFile(1, {{4, 4, 4, 8}});
  // Bytes 4-5 hold the image count, here far more entries than the file's bytes can hold.
  countBeyond[4] = 0xFF, countBeyond[5] = 0xFF;  // 65535 entries in a short file
  Bytes farOffset = IconFile(1, {{4, 4, 4, 8}});
  // Byte 18 is the low byte of the first entry's data offset, which becomes 255, past the end of
  // the 102-byte file.
  farOffset[18] = 0xFF;
  Bytes shortMask = IconFile(1, {{4, 4, 4, 8}});
  shortMask.resize(shortMask.size() - 2);
  Bytes badType = IconFile(1, {{4, 4, 4, 8}});
  badType[2] = 3;
  const struct {
    const char* name;
    Bytes file;
    const char* message;
  } cases[] = {
      {"second height", IconFile(1, {{16, 16, 16, 32}, {16, 16, 16, 16}}),
       "Size mismatch in icon 2"},
      {"first width", IconFile(2, {{16, 16, 15, 32}}), "Size mismatch in icon 1"},
      {"256 wide", wide, ""},
      {"32 bits", deep, "Invalid pixel format"},
      {"count beyond the directory", countBeyond, "Error in bitmap data"},
      {"offset beyond the data", farOffset, "Error in bitmap data"},
      {"mask cut short", shortMask, "Error in bitmap data"},
      {"type 3", badType, "Error in bitmap data"},
      {"empty", {}, "Error in bitmap data"},
  };
  // Icons are numbered from 1 in the messages. In the cursor case the header width 15 disagrees
  // with the entry's 16; in "second height" the header says 16 where twice 16 is expected.
  for (const auto& c : cases) EXPECT_EQ(ListError(c.file), c.message) << c.name;
  TICOLoader ico;
  // The loader needs at least one image in the list.
  EXPECT_EQ(LoadError(ico, IconFile(1, {}), "ICO"), "Error in bitmap data");  // no image
}

TEST(IconList, ImagesSharingTheirDataAreBoundedByTheData) {
  // 2000 entries all naming one image: more decoded bytes than the file holds.
  Bytes f = IconFile(1, {{32, 32, 32, 64}});
  // The 16-byte entry of the single image and the image's 304 bytes (40 + 8 + 32 lines of 4 bytes
  // times 2).
  const Bytes entry(f.begin() + 6, f.begin() + 22);
  const Bytes image(f.begin() + 22, f.end());
  Bytes many;
  PutU16LE(many, 0);
  PutU16LE(many, 1);
  PutU16LE(many, 2000);
  for (int i = 0; i < 2000; ++i) {
    many.insert(many.end(), entry.begin(), entry.end());
    // Each copied entry's last four bytes, its data offset, are pointed at the one image, which
    // follows the 2000-entry directory at 6 + 32000 = 32006.
    const uint32_t offset = 6 + 16 * 2000;
    for (int k = 0; k < 4; ++k) many[many.size() - 4 + k] = uint8_t(offset >> (8 * k));
  }
  many.insert(many.end(), image.begin(), image.end());
  // 2000 images of 304 bytes would be far more than the roughly 32 KB file holds, so the list is
  // refused.
  EXPECT_EQ(ListError(many), "Error in bitmap data");
}

TEST(IconList, DrawingSkipsMaskedPixelsAndChecksTheDepth) {
  TIconList list;
  TMemoryStream s(IconFile(1, {{8, 2, 8, 4}}));
  list.LoadFromStream(s);
  TIconImage image = list.images[0];
  // Top line: colour index 1 (white) everywhere, the first pixel masked.
  image.colour[4] = 0xFF;
  // Lines are bottom-up with 4 bytes each, so index 4 starts the top line of this 8 x 2 picture:
  // 0xFF makes all eight pixels index 1 (white), and mask bit 0x80 covers its first pixel.
  image.mask[4] = 0x80;
  TBitmap target;
  target.SetPixelFormat(TPixelFormat::pf24bit);
  target.SetSize(10, 3);
  image.Draw(target, 1, 1);
  // Drawn at (1, 1), the masked first pixel leaves the black target as it was; (2, 1) through (8,
  // 1) turn white, and (9, 1) lies past the 8-pixel width.
  EXPECT_EQ(target.PixelColor(1, 1), (TRGBQuad{0, 0, 0, 255}));  // masked: untouched
  EXPECT_EQ(target.PixelColor(2, 1), (TRGBQuad{255, 255, 255, 255}));
  EXPECT_EQ(target.PixelColor(8, 1), (TRGBQuad{255, 255, 255, 255}));
  EXPECT_EQ(target.PixelColor(9, 1), (TRGBQuad{0, 0, 0, 255}));
  // Offsets past the left and top edges must be clipped rather than fail.
  image.Draw(target, -4, -1);  // clipped at the edges
  image.bits = 16;
  EXPECT_EQ(ErrorOf([&] { image.Draw(target, 0, 0); }), "Pixel format not supported: 16 bits");
  // Only the icon and cursor types can be saved.
  list.type = 3;
  TMemoryStream out;
  EXPECT_EQ(ErrorOf([&] { list.SaveToStream(out); }), "Saving of this type not supported");
}

TEST(IconList, SavesSeveralImages) {
  TIconList list;
  TMemoryStream s(IconFile(1, {{16, 16, 16, 32}, {32, 8, 32, 16}}));
  list.LoadFromStream(s);
  TMemoryStream out;
  list.SaveToStream(out);
  TIconList back;
  out.SetPosition(0);
  back.LoadFromStream(out);
  ASSERT_EQ(back.images.size(), 2u);
  EXPECT_EQ(back.images[1].colour, list.images[1].colour);
  // Bytes 6 + 16 + 12 hold the second entry's offset. It must be 214: the header and two entries
  // (6 + 32), then the first image's header, palette and 16 lines of 4 bytes in both colour and
  // mask (40 + 8 + 128).
  EXPECT_EQ(U32(out.Data(), 6 + 16 + 12), 6u + 32 + 40 + 8 + 16 * 8);  // second offset
}

TEST(ICOLoader, Corpus) {
  TICOLoader ico;
  const struct {
    const char* file;
    // Only the first image of each file is compared.
    const char* message;  // nullptr: the first image matches the reference
  } cases[] = {
      {"ico/pillow_black_and_white.ico", nullptr},
      {"ico/pillow_hopper.ico", nullptr},
      {"ico/pillow_hopper_256x256.ico", nullptr},
      {"ico/pillow_pillow.ico", "Size mismatch in icon 1"},    // a PNG image first
      {"cur/pillow_deerstalker.cur", "Invalid pixel format"},  // 32 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(fs::exists(kCorpus / c.file));
    if (c.message) {
      EXPECT_EQ(LoadError(ico, ReadBytes(kCorpus / c.file), "ICO"), c.message);
      continue;
    }
    const TLinearBitmap b = Load(ico, ReadBytes(kCorpus / c.file), "ICO");
    const ReferencePicture ref = ReadReferencePng(kCorpus / "ref" / (std::string(c.file) + ".png"));
    ASSERT_EQ(uint32_t(b.Width()), ref.width);
    ASSERT_EQ(uint32_t(b.Height()), ref.height);
    int wrong = 0;
    for (uint32_t y = 0; y < ref.height; ++y)
      for (uint32_t x = 0; x < ref.width; ++x) {
        const uint8_t* p = ref.At(x, y);
        // Pixels that are transparent in the reference must come back as magenta, the loader's
        // transparent colour.
        const uint32_t want = p[3] == 0 ? kMagentaBgr : uint32_t(p[2] | p[1] << 8 | p[0] << 16);
        wrong += Bgr(b, int(x), int(y)) != want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// ---- HIPS ----------------------------------------------------------------------------------

Bytes HipsFile(int frames, int rows, int cols, const char* bits, int format, const Bytes& data,
               const std::string& extra = "") {
  const std::string header = "HIPS\nscan\nseq\n" + std::to_string(frames) + "\ntoday\n" +
                             std::to_string(rows) + "\n" + std::to_string(cols) + "\n" + bits +
                             "\n0\n" + std::to_string(format) +
                             "\nhistory line |\\\nmore history\ndescription\n.\n" + extra;
  Bytes f(header.begin(), header.end());
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

Bytes Sequence(size_t n) {
  // The bytes are i * 7 + 1 modulo 256, i.e. 1, 8, 15, and so on; since 7 is odd, the first 256
  // are all distinct, so each offset can be identified.
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 1);
  return b;
}

TEST(HIPSLoader, PixelFormats) {
  THIPSLoader hips;
  const Bytes d = Sequence(24);
  // Format 0: gray bytes, second frame ignored.
  TLinearBitmap gray =
      Load(hips, HipsFile(2, 2, 3, "8", 0, Bytes(d.begin(), d.begin() + 12)), "HIPS");
  // Two frames of 2 x 3 take 12 bytes, of which only the first 6 are used; pixel (2, 1) is byte 1
  // * 3 + 2 = 5.
  ASSERT_EQ(gray.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(gray.Width(), 3);
  EXPECT_EQ(gray.Height(), 2);
  EXPECT_TRUE(gray.IsGrayScale());
  EXPECT_EQ(gray.ScanLine(1)[2], d[5]);
  // Format 3: planes red, green, blue of 6 bytes each.
  TLinearBitmap planar =
      Load(hips, HipsFile(1, 2, 3, " 8 ", 3, Bytes(d.begin(), d.begin() + 18)), "HIP");
  // The bits string " 8 " with spaces is accepted. Pixel (1, 1) is index 4, so it takes red d[4],
  // green d[4 + 6] and blue d[4 + 12] from the three 6-byte planes.
  ASSERT_EQ(planar.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(Bgr(planar, 1, 1), uint32_t(d[4 + 12] | d[4 + 6] << 8 | d[4] << 16));
  // Format 35: red, green, blue per pixel; 37: zero, red, green, blue.
  TLinearBitmap rgb =
      Load(hips, HipsFile(1, 2, 3, "8", 35, Bytes(d.begin(), d.begin() + 18)), "HIPS");
  // In format 35, index 4 starts at byte 12: red d[12], green d[13], blue d[14].
  EXPECT_EQ(Bgr(rgb, 1, 1), uint32_t(d[14] | d[13] << 8 | d[12] << 16));
  // In format 37 each pixel takes 4 bytes, and all 24 bytes are used: index 4 starts at 16 with a
  // zero byte d[16], followed by red d[17], green d[18] and blue d[19].
  TLinearBitmap zrgb = Load(hips, HipsFile(1, 2, 3, "8", 37, d), "HIPS");
  EXPECT_EQ(Bgr(zrgb, 1, 1), uint32_t(d[19] | d[18] << 8 | d[17] << 16));
}

TEST(HIPSLoader, AParameterSectionBeforeTheFrames) {
  THIPSLoader hips;
  const Bytes d = Sequence(12);  // two frames of 2 x 3
  // After the "." line comes a section with the line "1", a parameter line, and the line "4"
  // followed by the four bytes "ABCD". The frames must start only after those bytes, so pixel (0,
  // 0) is d[0].
  const TLinearBitmap b =
      Load(hips, HipsFile(2, 2, 3, "8", 0, d, "1\nparam i 1 5\n4\nABCD"), "HIPS");
  EXPECT_EQ(b.ScanLine(0)[0], d[0]);
  EXPECT_EQ(b.ScanLine(1)[2], d[5]);
}

TEST(HIPSLoader, DamagedFiles) {
  THIPSLoader hips;
  const Bytes d = Sequence(64);
  Bytes notNumber = HipsFile(1, 2, 2, "8", 0, d);
  // The first "\n2\n" in the header is the rows line, right after the date, and its digit becomes
  // 'x'.
  notNumber[std::string_view(reinterpret_cast<const char*>(notNumber.data()), 40).find("\n2\n") +
            1] = 'x';
  const struct {
    const char* name;
    Bytes file;
    const char* message;
  } cases[] = {
      {"16 bits", HipsFile(1, 2, 2, "16", 0, d), "Unsupported bitmap format"},
      {"format 1", HipsFile(1, 2, 2, "8", 1, d), "Unsupported bitmap format"},
      {"format 36", HipsFile(1, 2, 2, "8", 36, d), "Unsupported bitmap format"},
      {"501 frames", HipsFile(501, 2, 2, "8", 0, d), "Unsupported bitmap format"},
      {"0 frames", HipsFile(0, 2, 2, "8", 0, d), "Unsupported bitmap format"},
      {"500 frames, one present", HipsFile(500, 2, 2, "8", 0, Bytes(4, 9)), ""},
      {"frame cut short", HipsFile(1, 4, 4, "8", 35, Bytes(47, 1)), "Error in bitmap data"},
      {"huge", HipsFile(1, 2000000000, 2000000000, "8", 37, d), "Error in bitmap data"},
      {"size product past 64 bits", HipsFile(1, 2147483647, 2147483647, "8", 37, d),
       "Error in bitmap data"},
      {"negative rows", HipsFile(1, -2, 2, "8", 0, d), "Error in bitmap data"},
      {"rows not a number", notNumber, "Error in bitmap data"},
      {"no magic", Bytes{'H', 'I', 'P', '\n'}, "Error in bitmap data"},
      {"no end of header", Bytes{'H', 'I', 'P', 'S', '\n', 'a', '\n'}, "Error in bitmap data"},
  };
  // Only 8 bits and formats 0, 3, 35 and 37 are read, with 1 to 500 frames; 500 frames with only
  // the first present still loads. A 4 x 4 frame of format 35 needs 48 bytes, one more than given.
  // With 2147483647 rows and columns, rows x cols x 4 is 2^64 - 2^35 + 4, beyond the signed 64-bit
  // range.
  for (const auto& c : cases) EXPECT_EQ(LoadError(hips, c.file, "HIPS"), c.message) << c.name;
}

TEST(HIPSLoader, SavingFailsAndThePictureClassLoads) {
  RegisterStandardLoaders();
  const fs::path file = TempFile("seq.hips", HipsFile(1, 2, 3, "8", 0, Sequence(6)));
  TPicture picture;
  // The .hips extension chooses the HIPS graphic for TPicture, and the HIPS loader for
  // TLinearBitmap.
  picture.LoadFromFile(file);
  auto* graphic = dynamic_cast<loaders::THIPSGraphic*>(picture.Graphic());
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->Width(), 3);
  TLinearBitmap b;
  b.LoadFromFile(file);
  EXPECT_EQ(b.Height(), 2);
  const fs::path out = fs::temp_directory_path() / "pixolet-codecs-out.hip";
  try {
    // Saving to .hip must throw EUnsupportedFileFormat and leave no file behind, which the check
    // below confirms.
    b.SaveToFile(out);
    ADD_FAILURE() << "saved a HIPS file";
  } catch (const EUnsupportedFileFormat& e) {
    EXPECT_STREQ(e.what(), "Unsupported file format");
  }
  EXPECT_FALSE(fs::exists(out));
  fs::remove(file);
}

// ---- WBMP ----------------------------------------------------------------------------------

Bytes Wbmp(Bytes header, size_t dataBytes) {
  // The data bytes are i * 37 modulo 256, so the first is 0.
  for (size_t i = 0; i < dataBytes; ++i) header.push_back(uint8_t(i * 37));
  return header;
}

std::string WbmpError(Bytes bytes) {
  return ErrorOf([&] {
    TWBMPImage image;
    TMemoryStream s(std::move(bytes));
    image.LoadFromStream(s);
  });
}

TEST(WBMPImage, RowsAreCopiedByteForByte) {
  // Width 130 in two bytes (0x81 0x02), height 3: rows of 17 bytes.
  const Bytes file = Wbmp({0, 0, 0x81, 0x02, 3}, 3 * 17);
  // Type 0 and fixed header 0 come first. The width bytes 0x81 0x02 give 1 * 128 + 2 = 130, and
  // the height is 3. A row is (130 + 7) / 8 = 17 bytes.
  TWBMPImage image;
  TMemoryStream s(file);
  image.LoadFromStream(s);
  EXPECT_EQ(image.Width(), 130);
  EXPECT_EQ(image.Height(), 3);
  EXPECT_EQ(image.Bitmap().PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(image.Bitmap().ScanLine(2)[16], file[5 + 2 * 17 + 16]);
  // Loading consumes exactly the header and the rows, leaving nothing unread.
  EXPECT_EQ(s.Position(), int64_t(file.size()));
  TMemoryStream out;
  image.SaveToStream(out);
  EXPECT_EQ(out.Data(), file);
  TBitmap shown;
  image.AssignTo(shown);
  // Pixel (0, 0) comes from the top bit of the first data byte, and a clear bit shows as black.
  EXPECT_EQ(shown.PixelColor(0, 0), (TRGBQuad{0, 0, 0, 255}));  // the first byte is 0
}

TEST(WBMPImage, HeaderIntegers) {
  TBitmap wide;
  wide.SetPixelFormat(TPixelFormat::pf1bit);
  // Each header integer is written in 7-bit groups, high group first, with 0x80 set on all but the
  // last: 1, 0x1C and 0x20 give 0x81, 0x9C and 0x20, followed by the height 1.
  wide.SetSize(20000, 1);  // 20000 = 1 0011100 0100000
  TWBMPImage image;
  image.Assign(wide);
  TMemoryStream out;
  image.SaveToStream(out);
  EXPECT_EQ(Bytes(out.Data().begin(), out.Data().begin() + 6), (Bytes{0, 0, 0x81, 0x9C, 0x20, 1}));
}

TEST(WBMPImage, SizeCannotChange) {
  TWBMPImage image;
  // The size follows only from the bitmap that is loaded or assigned; setting it directly throws
  // EInvalidGraphicOperation.
  EXPECT_EQ(ErrorOf([&] { image.SetWidth(3); }), "Invalid operation: Change size.");
  EXPECT_THROW(image.SetHeight(3), EInvalidGraphicOperation);
}

TEST(WBMPImage, AssignReducesToBlackAndWhite) {
  TBitmap colour;
  colour.SetPixelFormat(TPixelFormat::pf24bit);
  colour.SetSize(3, 1);
  colour.SetPixelColor(1, 0, {250, 250, 250, 0});
  TWBMPImage image;
  image.Assign(colour);
  // Only the middle pixel is near white, so only bit 0x40 (pixel 1, counting from the top bit) is
  // set, and a set bit means white; the alpha of 0 does not stop it.
  EXPECT_EQ(image.Bitmap().ScanLine(0)[0], 0x40);
}

TEST(WBMPImage, DamagedFiles) {
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"type 1", Wbmp({1, 0, 8, 1}, 1)},
      {"extension headers", Wbmp({0, 0x80, 8, 1}, 1)},
      {"zero width", Wbmp({0, 0, 0, 1}, 1)},
      {"six-byte integer", Wbmp({0, 0, 0x81, 0x80, 0x80, 0x80, 0x80, 0x01, 1}, 8)},
      {"beyond 31 bits", Wbmp({0, 0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 1}, 8)},
      {"more rows than data", Wbmp({0, 0, 0x90, 0, 0x8F, 0xFF, 0xFF, 0x7F}, 300)},
      {"row cut short", Wbmp({0, 0, 16, 2}, 3)},
      {"empty", {}},
  };
  // "Extension headers" sets the top bit of the fixed header byte. The six-byte integer has five
  // continuation bytes. The 0x8F 0xFF 0xFF 0xFF 0x7F width needs 32 bits. The next case claims
  // 2048-pixel rows of 256 bytes and 2^25 - 1 rows, against only 300 data bytes. Width 16 with 2
  // rows needs 4 bytes, one more than given. Every case gives the same message.
  for (const auto& c : cases) EXPECT_EQ(WbmpError(c.file), "Invalid WBMP Image") << c.name;
}

TEST(WBMPImage, CorpusAndImageMagick) {
  const fs::path file = kCorpus / "wbmp/im_input.wbmp";
  ASSERT_TRUE(fs::exists(file));
  TWBMPImage image;
  image.LoadFromFile(file);
  const ReferencePicture ref = ReadReferencePng(kCorpus / "ref/wbmp/im_input.wbmp.png");
  ASSERT_EQ(uint32_t(image.Width()), ref.width);
  ASSERT_EQ(uint32_t(image.Height()), ref.height);
  EXPECT_EQ(test::ReferenceDistance(image.Bitmap(), ref), 0);
  // What we write, ImageMagick reads back the same.
  TMemoryStream out;
  // Saving the loaded image must give back the corpus file exactly, and ImageMagick's decoding of
  // the written copy must equal the reference pixels.
  image.SaveToStream(out);
  EXPECT_EQ(out.Data(), ReadBytes(file));
  const fs::path written = TempFile("out.wbmp", out.Data());
  const ReferencePicture im = DecodeWithImageMagick(written, ref.width, ref.height);
  fs::remove(written);
  EXPECT_EQ(im.pixels, ref.pixels);
}

}  // namespace
}  // namespace pixolet
