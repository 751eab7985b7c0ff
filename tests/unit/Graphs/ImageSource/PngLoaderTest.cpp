// The loader framework's PNG writer and reader: the writer's chunk and filter choices, its
// output checked by libpng and pngcheck, round trips, the reader's messages on damaged files,
// and the PNG corpus against its references.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Graphs/ImageSource/PNGLoader.h"
#include "Graphs/ImageSource/StandardLoaders.h"
#include "platform/graphics/Picture.h"
#include "support/ByteWriters.h"
#include "support/CorpusManifest.h"
#include "support/ErrorOf.h"
#include "support/PngGifBuilders.h"
#include "support/ReferenceDistance.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/TestPictures.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadBytes;
using test::SamePixels;

// Corpus root: the corpus test reads the files in its png directory and their reference pictures
// under ref/png.
const fs::path kCorpus = test::CorpusDir();

// ---- Pictures and files -----------------------------------------------------------------------

TLinearBitmap Make24(int w, int h, const std::function<uint32_t(int, int)>& rgb) {
  // The callback's value is read as 0xRRGGBB, and its low byte is stored first. So 0x123456
  // becomes the bytes 0x56, 0x34, 0x12, which is the blue-green-red order of a 24-bit scan line.
  TLinearBitmap b;
  b.New(w, h, TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = rgb(x, y);
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);  // blue, green, red
    }
  return b;
}

// An 8-bit picture with the given blue-green-red palette (the rest black).
TLinearBitmap Make8(int w, int h, const Bytes& bgr, const std::function<uint8_t(int, int)>& index) {
  TLinearBitmap b;
  b.New(w, h, TPixelFormat::pf8bit);
  // All 256 entries are zeroed before the given ones are copied, so a short palette such as {1}
  // leaves entries 1 to 255 black. The writer's palette-length rule depends on this.
  std::fill_n(b.Palette(), 768, 0);
  std::copy(bgr.begin(), bgr.end(), b.Palette());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.ScanLine(y)[x] = index(x, y);
  return b;
}

uint32_t Noise(int x, int y) {
  // This is a fixed hash of the position followed by three xorshift steps, so every run gets the
  // same pictures while neighbouring pixels still look unrelated.
  uint32_t s = static_cast<uint32_t>(x * 7919 + y * 104729 + 17);
  s ^= s << 13, s ^= s >> 17, s ^= s << 5;
  return s;
}

// A smooth picture with some noise, so that every filter wins on some lines.
uint32_t PhotoLike(int x, int y) {
  // Each channel is a ramp (in x, in y + x and in x*y/16) plus a noise value of 0 to 7. So lines
  // stay close to their neighbours but not equal to them.
  const uint32_t n = Noise(x, y) & 7;
  return ((x * 3 + n) & 0xFF) << 16 | ((y * 2 + x + n) & 0xFF) << 8 | ((x * y / 16 + n) & 0xFF);
}

Bytes Save(const TLinearBitmap& bitmap, std::string_view ext = "png") {
  TMemoryStream s;
  // The extension is passed through to the loader; the refusal test calls SaveToStream directly to
  // try other extensions.
  TPNGLoader().SaveToStream(s, ext, bitmap);
  return s.Data();
}

TLinearBitmap Load(const Bytes& file) {
  TMemoryStream s(file);
  TLinearBitmap b;
  // The upper-case "PNG" checks that the loader accepts the extension in any case.
  TPNGLoader().LoadFromStream(s, "PNG", b);
  return b;
}

std::string LoadError(const Bytes& file) {
  // ErrorOf gives the message of whatever Load throws. The good file in the damage test expects
  // "", so a load that succeeds gives an empty string.
  return test::ErrorOf([&] { Load(file); });
}

// ---- Chunks of a written file -----------------------------------------------------------------

struct ChunkInfo {
  std::string type;
  Bytes data;
  // Whether the CRC-32 over the type and data matches the four bytes stored after the data.
  bool crcOk;
};

// Walks the chunks after the 8-byte signature. Each chunk takes 12 + n bytes: a 4-byte big-endian
// length, a 4-byte type, n data bytes and a 4-byte CRC, so an empty IEND takes 12. A truncated
// last chunk ends the walk without an error.
std::vector<ChunkInfo> Chunks(const Bytes& f) {
  std::vector<ChunkInfo> out;
  size_t p = 8;
  while (p + 12 <= f.size()) {
    const uint32_t n = f[p] << 24 | f[p + 1] << 16 | f[p + 2] << 8 | f[p + 3];
    if (p + 12 + n > f.size()) break;
    const uint8_t* t = &f[p + 4];
    const uint32_t stored =
        f[p + 8 + n] << 24 | f[p + 9 + n] << 16 | f[p + 10 + n] << 8 | f[p + 11 + n];
    // The CRC covers the type and the data (n + 4 bytes from the type on) but not the length.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, t, n + 4));
    out.push_back({std::string(t, t + 4), Bytes(t + 4, t + 4 + n), crc == stored});
    p += 12 + n;
  }
  return out;
}

Bytes InflateIdat(const Bytes& zlibData, size_t size) {
  // One byte to spare: uncompress fails when the stream inflates to more than size + 1 bytes. The
  // resize then keeps only the bytes actually produced.
  Bytes raw(size + 1);
  uLongf got = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &got, zlibData.data(), zlibData.size()), Z_OK);
  raw.resize(got);
  return raw;
}

// ---- Writer: chunk choices --------------------------------------------------------------------

TEST(PngWriter, TrueColourPictureGivesColourType2AndOneIdat) {
  const Bytes f = Save(Make24(33, 17, PhotoLike));
  ASSERT_TRUE(std::equal(f.begin(), f.begin() + 8, test::kPngSignature));
  const auto chunks = Chunks(f);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  // Width 33 and height 17 as big-endian words, then bit depth 8, colour type 2 (true colour), and
  // compression, filter and interlace all 0.
  EXPECT_EQ(chunks[0].data, (Bytes{0, 0, 0, 33, 0, 0, 0, 17, 8, 2, 0, 0, 0}));
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  for (const auto& c : chunks) EXPECT_TRUE(c.crcOk) << c.type;
  // The whole file is made of the chunks.
  size_t total = 8;
  // The signature's 8 bytes plus 12 bytes of framing for each chunk must add up to the file, so
  // nothing sits between or after the chunks.
  for (const auto& c : chunks) total += 12 + c.data.size();
  EXPECT_EQ(total, f.size());
  // zlib header 0x78 0xDA, the Adler-32 last, most significant byte first.
  const Bytes& z = chunks[1].data;
  EXPECT_EQ(z[0], 0x78);
  EXPECT_EQ(z[1], 0xDA);
  // Each of the 17 lines inflates to one filter byte plus 33 * 3 sample bytes: 17 * 100 = 1700.
  const Bytes raw = InflateIdat(z, 17 * (1 + 33 * 3));
  // Adler-32 starts at 1 and runs over the inflated bytes; the stream's last four bytes must hold
  // it.
  const uint32_t adler = static_cast<uint32_t>(adler32(1, raw.data(), raw.size()));
  EXPECT_EQ((Bytes{z.end() - 4, z.end()}), (Bytes{uint8_t(adler >> 24), uint8_t(adler >> 16),
                                                  uint8_t(adler >> 8), uint8_t(adler)}));
}

TEST(PngWriter, GrayRampPictureGivesColourType0WithoutPalette) {
  // The palette is left empty here and then replaced by the gray ramp; the indices x * 40 + y run
  // from 0 to 163.
  TLinearBitmap b = Make8(5, 3, {}, [](int x, int y) { return uint8_t(x * 40 + y); });
  std::copy(GrayRampPalette().begin(), GrayRampPalette().end(), b.Palette());
  const auto chunks = Chunks(Save(b));
  ASSERT_EQ(chunks.size(), 3u);
  // Byte 9 of IHDR is the colour type. Colour type 0 and only three chunks mean no PLTE is written
  // for a gray-ramp palette.
  EXPECT_EQ(chunks[0].data[9], 0);
  EXPECT_EQ(chunks[1].type, "IDAT");
}

TEST(PngWriter, PaletteEndsAtTheLastNonBlackEntry) {
  // Entries 0..4 used (entry 2 black in the middle), black entries after them.
  const Bytes bgr = {10, 20, 30, 40, 50, 60, 0, 0, 0, 70, 80, 90, 1, 0, 0};
  const auto chunks = Chunks(Save(Make8(6, 4, bgr, [](int x, int y) { return (x + y) % 5; })));
  ASSERT_EQ(chunks.size(), 4u);
  // Colour type 3 (paletted). The PLTE below holds 5 entries because entry 4, {1, 0, 0}, is the
  // last entry that is not black.
  EXPECT_EQ(chunks[0].data[9], 3);
  EXPECT_EQ(chunks[1].type, "PLTE");
  EXPECT_EQ(chunks[1].data,
            (Bytes{30, 20, 10, 60, 50, 40, 0, 0, 0, 90, 80, 70, 0, 0, 1}));  // red, green, blue
  EXPECT_EQ(chunks[2].type, "IDAT");
}

TEST(PngWriter, AllBlackPaletteWritesOneEntry) {
  // Every entry is black while the pixels use index 3, yet the palette still gets one entry (3
  // bytes) rather than none.
  const auto chunks = Chunks(Save(Make8(2, 2, {}, [](int, int) { return 3; })));
  ASSERT_EQ(chunks[1].type, "PLTE");
  EXPECT_EQ(chunks[1].data, (Bytes{0, 0, 0}));
}

// ---- Writer: filter choice --------------------------------------------------------------------

// The filter type of each line of the written file.
Bytes FilterTypes(const TLinearBitmap& b) {
  const auto chunks = Chunks(Save(b));
  const size_t line = 1 + size_t(b.BytesPerLine());
  // The IDAT is taken as the chunk just before IEND, which assumes the writer makes a single IDAT.
  const Bytes raw = InflateIdat(chunks[chunks.size() - 2].data, line * b.Height());
  Bytes types;
  // Line y's filter byte sits at y * (1 + BytesPerLine) in the inflated data.
  for (int y = 0; y < b.Height(); ++y) types.push_back(raw[y * line]);
  return types;
}

TEST(PngWriter, FirstLineOfEqualBytesTiesSubAndPaethAndTakesPaeth) {
  // Sums: none 7n, sub 7bpp, up 7n, average 7bpp + 4(n - bpp), Paeth 7bpp.
  EXPECT_EQ(FilterTypes(Make24(9, 1, [](int, int) { return 0x070707; }))[0], 4);
  // The same in 8 bits, with bpp 1: sub and Paeth both sum 7, none and up sum 63.
  EXPECT_EQ(FilterTypes(Make8(9, 1, {1}, [](int, int) { return 7; }))[0], 4);
}

TEST(PngWriter, EachLineTakesTheSmallestSignedSum) {
  // Zeros: every sum is 0, Paeth wins the tie. 0/100 alternating over zeros: none and up tie
  // at 800, up wins. Each byte the mean of its left and upper neighbours: average sums 0.
  // 50 everywhere: sub sums 50. 0/1 alternating over 50s: none sums 8.
  Bytes zeros(16, 0), alternating(16), mean(16), fifty(16, 50), small(16);
  for (int i = 0; i < 16; ++i) {
    alternating[i] = i % 2 ? 100 : 0, small[i] = i % 2;
    mean[i] = uint8_t(((i ? mean[i - 1] : 0) + alternating[i]) / 2);
  }
  const std::vector<Bytes> rows = {zeros, alternating, mean, fifty, small};
  const TLinearBitmap b =
      Make8(16, 5, {1}, [&](int x, int y) { return rows[size_t(y)][size_t(x)]; });
  EXPECT_EQ(FilterTypes(b), (Bytes{4, 2, 3, 1, 0}));
}

// The filter types of each line recomputed with the test's own filters.
Bytes ExpectedFilterTypes(const TLinearBitmap& b) {
  const size_t n = size_t(b.BytesPerLine());
  // Only 24- and 8-bit pictures are handled: 3 bytes per pixel or 1.
  const size_t bpp = b.PixelFormat() == TPixelFormat::pf24bit ? 3 : 1;
  Bytes prev(n, 0), types;
  for (int y = 0; y < b.Height(); ++y) {
    Bytes cur(b.ScanLine(y), b.ScanLine(y) + n);
    if (bpp == 3)
      for (size_t i = 0; i < n; i += 3) std::swap(cur[i], cur[i + 2]);  // red, green, blue
    // The previous line goes first so that up, average and Paeth have their line above; on the
    // first line it is all zeros.
    Bytes rows = prev;
    rows.insert(rows.end(), cur.begin(), cur.end());
    int best = 0;
    long bestSum = -1;
    for (int type = 0; type <= 4; ++type) {
      const Bytes f = test::FilterRows(rows, n, bpp, uint8_t(type));
      long sum = 0;
      // Each filtered byte is read as signed, so 255 counts 1 and 128 counts 128. Only the bytes
      // from n + 2 on are summed.
      for (size_t i = n + 2; i < f.size(); ++i) sum += std::abs(int(int8_t(f[i])));
      if (bestSum < 0 || sum <= bestSum) bestSum = sum, best = type;  // later types win ties
    }
    types.push_back(uint8_t(best));
    // The next line is filtered against this line's unfiltered bytes, not its filtered ones.
    prev = cur;
  }
  return types;
}

TEST(PngWriter, FilterChoiceMatchesAnIndependentComputation) {
  // A smooth picture, a wide noisy strip and an 8-bit picture, so that ties, bpp 3 and bpp 1 all
  // occur.
  const TLinearBitmap pictures[] = {
      Make24(41, 30, PhotoLike),
      Make24(203, 9, Noise),
      Make8(37, 20, {1}, [](int x, int y) { return uint8_t(PhotoLike(x, y) >> 8); }),
  };
  for (const TLinearBitmap& b : pictures)
    EXPECT_EQ(FilterTypes(b), ExpectedFilterTypes(b)) << b.Width() << " x " << b.Height();
}

// ---- Writer: refusals -------------------------------------------------------------------------

TEST(PngWriter, RefusesOtherDepthsAndExtensions) {
  const TLinearBitmap paletted = Make8(3, 3, {1, 2, 3}, [](int, int) { return 0; });
  // Paletted output at 1, 2 and 4 bits is refused with this message; each depth gets a fresh
  // loader.
  for (int bits : {1, 2, 4}) {
    TPNGLoader loader;
    loader.PaletteBits = bits;
    TMemoryStream s;
    try {
      loader.SaveToStream(s, "png", paletted);
      ADD_FAILURE() << "saved at " << bits << " bits";
    } catch (const ELinearBitmap& e) {
      EXPECT_STREQ(e.what(), "Pixel format not supported yet");
    }
  }
  TMemoryStream s;
  // Any extension but png is refused with a separate exception type, and an empty bitmap is
  // refused as well.
  EXPECT_THROW(TPNGLoader().SaveToStream(s, "pcx", paletted), EUnsupportedFileFormat);
  EXPECT_THROW(TPNGLoader().SaveToStream(s, "png", TLinearBitmap()), ELinearBitmap);
}

// ---- Writer output in other decoders, and back ------------------------------------------------

struct WrittenCase {
  const char* name;
  TLinearBitmap bitmap;
};

std::vector<WrittenCase> WrittenCases() {
  Bytes bgr(768);
  // The values wrap at 256. No entry is black, since its three bytes would need 37 * 3k and 37 *
  // (3k + 1) both to be 0 mod 256, so the whole palette is written.
  for (size_t i = 0; i < 768; ++i) bgr[i] = uint8_t(i * 37);
  // The indices x * 6 + y run from 0 to 242, within the gray ramp.
  TLinearBitmap gray = Make8(40, 9, {}, [](int x, int y) { return uint8_t(x * 6 + y); });
  std::copy(GrayRampPalette().begin(), GrayRampPalette().end(), gray.Palette());
  return {
      {"truecolour", Make24(97, 31, PhotoLike)},
      {"noise", Make24(20, 20, Noise)},
      {"one pixel", Make24(1, 1, [](int, int) { return 0x123456; })},
      {"paletted", Make8(50, 13, bgr, [](int x, int y) { return uint8_t(Noise(x, y)); })},
      {"gray", gray},
  };
}

TEST(PngWriter, LibpngDecodesTheSamePixels) {
  for (const auto& c : WrittenCases()) {
    // libpng decodes the written bytes; an empty error and a distance of 0 mean exactly the same
    // pixels.
    const test::ReferencePicture libpng = test::DecodePngBytes(Save(c.bitmap));
    ASSERT_EQ(libpng.error, "") << c.name;
    ASSERT_EQ(libpng.width, uint32_t(c.bitmap.Width())) << c.name;
    ASSERT_EQ(libpng.height, uint32_t(c.bitmap.Height())) << c.name;
    EXPECT_EQ(test::ReferenceDistance(c.bitmap, libpng), 0) << c.name;
  }
}

fs::path SaveToHome(const TLinearBitmap& bitmap) {
  // Every case writes the same file name, so each call overwrites the previous case's file.
  const fs::path file = test::home() / "written.png";
  const Bytes f = Save(bitmap);
  test::WriteBytes(file, f);
  return file;
}

TEST(PngWriter, PassesPngcheck) {
  if (std::system("pngcheck -h > /dev/null 2>&1") == 127) GTEST_SKIP() << "pngcheck missing";
  for (const auto& c : WrittenCases()) {
    const std::string command =
        "pngcheck -q '" + SaveToHome(c.bitmap).string() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << c.name;
  }
}

TEST(PngWriter, ImageMagickDecodesTheSamePixels) {
  // A nonzero status from convert -version means ImageMagick cannot be run, so the test is skipped
  // rather than failed.
  if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  for (const auto& c : WrittenCases()) {
    const test::ReferencePicture magick = test::DecodeWithImageMagick(
        SaveToHome(c.bitmap), uint32_t(c.bitmap.Width()), uint32_t(c.bitmap.Height()));
    ASSERT_EQ(magick.error, "") << c.name;
    EXPECT_EQ(test::ReferenceDistance(c.bitmap, magick), 0) << c.name;
  }
}

TEST(PngWriter, RoundTripKeepsPixelsAndPalette) {
  for (const auto& c : WrittenCases()) {
    const TLinearBitmap back = Load(Save(c.bitmap));
    // (The paletted case has no black entry: its whole palette is written.)
    EXPECT_TRUE(SamePixels(back, c.bitmap)) << c.name;
  }
}

TEST(PngGraphic, RegisteredAsThePictureClassOfPng) {
  // FormatFor finds "png" only after the standard loaders are registered.
  RegisterStandardLoaders();
  const TPictureFormat* format = TPicture::FormatFor("png");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->description, "PNG image");
  auto graphic = format->create();
  ASSERT_NE(dynamic_cast<loaders::TPNGGraphic*>(graphic.get()), nullptr);

  const TLinearBitmap picture = Make24(12, 7, PhotoLike);
  TMemoryStream in(Save(picture));
  graphic->LoadFromStream(in);
  EXPECT_EQ(graphic->Width(), 12);
  // Loading must consume the whole file, so that data following a picture in a stream stays
  // unread.
  EXPECT_EQ(in.Position(), in.Size());
  TMemoryStream out;
  graphic->SaveToStream(out);
  // The graphic saves exactly the bytes the loader writes for the original picture.
  EXPECT_EQ(out.Data(), Save(picture));
  EXPECT_TRUE(SamePixels(dynamic_cast<loaders::TPNGGraphic&>(*graphic).Bitmap(), picture));
}

TEST(PngLoader, FilterAndExtensionRules) {
  TPNGLoader loader;
  EXPECT_TRUE(loader.CanLoad("png"));
  // The extension check ignores case but otherwise needs an exact match, as the rejected "pn",
  // "png2" and "" show.
  EXPECT_TRUE(loader.CanSave("PnG"));
  EXPECT_FALSE(loader.CanLoad("pn"));
  EXPECT_FALSE(loader.CanLoad("png2"));
  EXPECT_FALSE(loader.CanLoad(""));
  EXPECT_EQ(loader.LoadFilter(), "Portable network graphic (*.png)|*.png");
  EXPECT_EQ(loader.SaveFilter(), loader.LoadFilter());
  EXPECT_EQ(loader.Capabilities(), 3);
}

// ---- Reader: what it makes of each colour type ------------------------------------------------

TEST(PngReader, ReducesEachColourTypeToEightOrTwentyFourBits) {
  using test::PngSpec;
  struct Case {
    const char* name;
    PngSpec spec;
    TPixelFormat format;
    Bytes expected;  // the bitmap's bytes
  };
  const Bytes plte = test::Chunk("PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255});
  // Samples are scaled to 8 bits: 1 bit gives 0 or 255, 2 bits multiply by 85 and 4 bits by 17
  // (0x1 becomes 17). 16 bits reduce to 0x12 for 0x1280 and 255 for 0xFFFF. Alpha is dropped even
  // when it is 0, and colour comes out blue first.
  const std::vector<Case> cases = {
      {"gray 1", {4, 1, 1, 0, 0, 0, {0b10100000}, {}}, TPixelFormat::pf8bit, {255, 0, 255, 0}},
      {"gray 2", {4, 1, 2, 0, 0, 0, {0b00011011}, {}}, TPixelFormat::pf8bit, {0, 85, 170, 255}},
      {"gray 4", {2, 1, 4, 0, 0, 0, {0x1F}, {}}, TPixelFormat::pf8bit, {17, 255}},
      {"gray 16",
       {2, 1, 16, 0, 0, 0, {0x12, 0x80, 0xFF, 0xFF}, {}},
       TPixelFormat::pf8bit,
       {0x12, 255}},
      {"gray alpha", {2, 1, 8, 4, 0, 0, {9, 0, 200, 255}, {}}, TPixelFormat::pf8bit, {9, 200}},
      {"palette 2", {3, 1, 2, 3, 0, 0, {0b00011000}, {plte}}, TPixelFormat::pf8bit, {0, 1, 2}},
      {"rgb 16", {1, 1, 16, 2, 0, 0, {1, 0, 2, 0, 3, 0}, {}}, TPixelFormat::pf24bit, {3, 2, 1}},
      {"rgba", {1, 1, 8, 6, 0, 0, {10, 20, 30, 0}, {}}, TPixelFormat::pf24bit, {30, 20, 10}},
      {"rgba 16",
       {1, 1, 16, 6, 0, 0, {10, 0, 20, 0, 30, 0, 0, 0}, {}},
       TPixelFormat::pf24bit,
       {30, 20, 10}},
  };
  for (const auto& c : cases) {
    const TLinearBitmap b = Load(test::MakePng(c.spec));
    EXPECT_EQ(b.PixelFormat(), c.format) << c.name;
    EXPECT_EQ(Bytes(b.Map(), b.Map() + b.Size()), c.expected) << c.name;
  }
}

TEST(PngReader, PaletteAndGrayRampAreTaken) {
  test::PngSpec s{2, 1, 8, 3, 0, 0, {0, 1}, {test::Chunk("PLTE", {1, 2, 3, 4, 5, 6})}};
  const TLinearBitmap paletted = Load(test::MakePng(s));
  // PLTE's red-green-blue entries come back blue-green-red, and the entries after them are black.
  EXPECT_EQ(Bytes(paletted.Palette(), paletted.Palette() + 9), (Bytes{3, 2, 1, 6, 5, 4, 0, 0, 0}));
  // The same sample bytes as colour type 0 without a PLTE give the gray-ramp palette.
  s.colorType = 0;
  s.before.clear();
  const TLinearBitmap gray = Load(test::MakePng(s));
  EXPECT_TRUE(std::equal(gray.Palette(), gray.Palette() + 768, GrayRampPalette().begin()));
}

TEST(PngReader, Adam7MatchesTheSamePictureNotInterlaced) {
  // 13 x 11 pixels of RGB: 429 bytes of noise, an odd size that leaves some Adam7 passes partly
  // filled.
  Bytes rows(13 * 11 * 3);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(Noise(int(i), 3));
  test::PngSpec s{13, 11, 8, 2, 0, 4, rows, {}};
  const TLinearBitmap plain = Load(test::MakePng(s));
  s.interlace = 1;
  EXPECT_TRUE(SamePixels(Load(test::MakePng(s)), plain));
  // Packed depths scatter too.
  Bytes packed(3 * 9);
  for (size_t i = 0; i < packed.size(); ++i) packed[i] = uint8_t(Noise(int(i), 9));
  test::PngSpec p{9, 9, 2, 0, 0, 1, packed, {}};
  const TLinearBitmap plainGray = Load(test::MakePng(p));
  p.interlace = 1;
  EXPECT_TRUE(SamePixels(Load(test::MakePng(p)), plainGray));
}

// ---- Reader: messages on damaged files --------------------------------------------------------

Bytes Join(std::initializer_list<Bytes> parts) {
  // Starts every file with the PNG signature, so the damage cases only list chunks.
  Bytes out(test::kPngSignature, test::kPngSignature + 8);
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(PngReader, DamagedFilesGiveTheirMessages) {
  using test::Chunk;
  using test::Ihdr;
  const Bytes ihdr = Chunk("IHDR", Ihdr(2, 1, 8, 2));  // 2 x 1 RGB
  // The raw data is filter byte 0 followed by one 2 x 1 RGB line of 6 bytes.
  const Bytes z = test::Deflate(Bytes{0, 1, 2, 3, 4, 5, 6});
  const Bytes idat = Chunk("IDAT", z), iend = Chunk("IEND", {});
  const Bytes good = Join({ihdr, idat, iend});
  ASSERT_EQ(LoadError(good), "");

  Bytes badSignature = good;
  badSignature[1] = 'p';
  Bytes badAdler = z, noDeflate = z;
  badAdler.back() ^= 1;
  noDeflate[0] = 0x79;  // method 9
  // The zlib header check needs (CMF * 256 + FLG) % 31 == 0: 0x79 * 256 = 30976 leaves 7, so FLG =
  // 24 and 31000 = 31 * 1000.
  noDeflate[1] = uint8_t(31 - (0x79 * 256) % 31);
  // Valid filter types are 0 to 4.
  Bytes badFilter = Bytes{5, 1, 2, 3, 4, 5, 6};
  Bytes brokenDeflate = z;
  brokenDeflate[2] = 0xFF;  // reserved block type 3

  // Cutting 14 bytes removes the 12-byte IEND and 2 bytes of the IDAT. The damaged gAMA CRC must
  // be reported, while the tEXt CRC in the next test is not.
  const struct {
    const char* name;
    Bytes file;
    const char* message;
  } cases[] = {
      {"bad signature", badSignature, "Invalid PNG header"},
      {"short signature", Bytes(test::kPngSignature, test::kPngSignature + 5),
       "Invalid PNG header"},
      {"IHDR not first", Join({Chunk("gAMA", {0, 0, 0, 1}), ihdr, idat, iend}),
       "Invalid PNG data at line 1"},
      {"IHDR of 12 bytes", Join({Chunk("IHDR", Bytes(12, 1)), idat, iend}),
       "Invalid PNG data at line 1"},
      {"second IHDR", Join({ihdr, ihdr, idat, iend}), "Invalid PNG data at line 1"},
      {"RGB of 4 bits", Join({Chunk("IHDR", Ihdr(2, 1, 4, 2)), idat, iend}),
       "Invalid PNG data at line 2"},
      {"colour type 5", Join({Chunk("IHDR", Ihdr(2, 1, 8, 5)), idat, iend}),
       "Invalid PNG data at line 2"},
      {"zlib method 9", Join({ihdr, Chunk("IDAT", noDeflate), iend}), "Invalid PNG data at line 3"},
      {"filter type 5", Join({ihdr, Chunk("IDAT", test::Deflate(badFilter)), iend}),
       "Invalid PNG data at line 4"},
      {"cut in a chunk", Bytes(good.begin(), good.end() - 14), "Invalid PNG data at line 5"},
      {"no IEND", Join({ihdr, idat}), "Invalid PNG data at line 5"},
      {"bad IHDR CRC", Join({Chunk("IHDR", Ihdr(2, 1, 8, 2), 1), idat, iend}), "CRC error"},
      {"bad IDAT CRC", Join({ihdr, Chunk("IDAT", z, 1), iend}), "CRC error"},
      {"bad gAMA CRC", Join({ihdr, Chunk("gAMA", {0, 0, 0, 1}, 1), idat, iend}), "CRC error"},
      {"critical unknown chunk", Join({ihdr, Chunk("CUST", {1}), idat, iend}),
       "Unsupported PNG data"},
      {"compression method 1", Join({Chunk("IHDR", Ihdr(2, 1, 8, 2, 0, 1)), idat, iend}),
       "Unsupported PNG data"},
      {"interlace 2", Join({Chunk("IHDR", Ihdr(2, 1, 8, 2, 2)), idat, iend}),
       "Unsupported interlacing method"},
      {"bad Adler", Join({ihdr, Chunk("IDAT", badAdler), iend}), "Adler32 error"},
      {"no Adler", Join({ihdr, Chunk("IDAT", Bytes(z.begin(), z.end() - 4)), iend}),
       "Adler32 error"},
      {"damaged deflate", Join({ihdr, Chunk("IDAT", brokenDeflate), iend}),
       "Error in compressed data"},
      {"too little data", Join({ihdr, Chunk("IDAT", test::Deflate({0, 1, 2})), iend}),
       "Error in compressed data"},
      {"no IDAT", Join({ihdr, iend}), "Error in compressed data"},
      {"huge claim", Join({Chunk("IHDR", Ihdr(10000, 10000, 8, 2)), idat, iend}),
       "Error in compressed data"},
      {"too many pixels", Join({Chunk("IHDR", Ihdr(60000, 60000, 8, 2)), idat, iend}),
       "Invalid bitmap size"},
      {"width 0", Join({Chunk("IHDR", Ihdr(0, 1, 8, 2)), idat, iend}), "Invalid bitmap size"},
  };
  // A third argument to Chunk gives a wrong CRC, as the CRC cases show.
  for (const auto& c : cases) EXPECT_EQ(LoadError(c.file), c.message) << c.name;
}

TEST(PngReader, SkipsAncillaryChunksUnreadAndSplitsIdatAnywhere) {
  using test::Chunk;
  const Bytes z = test::Deflate(Bytes{0, 1, 2, 3, 4, 5, 6});
  std::vector<Bytes> parts = {Chunk("IHDR", test::Ihdr(2, 1, 8, 2)),
                              Chunk("tEXt", {'a', 0, 'b'}, 7)};  // its CRC is not looked at
  // Each byte of the zlib stream gets its own IDAT, so the reader must join the IDAT data across
  // chunk boundaries.
  for (uint8_t byte : z) parts.push_back(Chunk("IDAT", {byte}));
  parts.push_back(Chunk("IEND", {}));
  Bytes file(test::kPngSignature, test::kPngSignature + 8);
  for (const Bytes& p : parts) file.insert(file.end(), p.begin(), p.end());
  const TLinearBitmap b = Load(file);
  EXPECT_EQ(Bytes(b.Map(), b.Map() + 6), (Bytes{3, 2, 1, 6, 5, 4}));
}

// ---- Reader: the corpus -----------------------------------------------------------------------

// The PNG files the corpus manifest marks as corrupt.
std::set<std::string> CorruptCorpusFiles() {
  std::set<std::string> corrupt;
  for (const test::CorpusEntry& e : test::CorpusManifest())
    if (e.file.rfind("png/", 0) == 0 && e.expected == "corrupt") corrupt.insert(e.file.substr(4));
  return corrupt;
}

TEST(PngReader, CorpusMatchesTheReferences) {
  const std::set<std::string> corrupt = CorruptCorpusFiles();
  // At least five corrupt files, so that the message branch is actually exercised.
  EXPECT_GE(corrupt.size(), 5u);
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(kCorpus / "png")) {
    const fs::path file = entry.path();
    const std::string name = file.filename().string();
    // The reference of png/name is ref/png/name.png.
    const fs::path ref = kCorpus / "ref" / "png" / (name + ".png");
    const Bytes bytes = ReadBytes(file);
    if (corrupt.count(name)) {  // a message, never a crash
      EXPECT_NE(LoadError(bytes), "") << name;
      continue;
    }
    TLinearBitmap ours;
    try {
      ours = Load(bytes);
    } catch (const std::exception& e) {
      ADD_FAILURE() << name << ": " << e.what();
      continue;
    }
    const test::ReferencePicture reference = test::ReadReferencePng(ref);
    ASSERT_EQ(reference.error, "") << name;
    ASSERT_EQ(reference.width, uint32_t(ours.Width())) << name;
    ASSERT_EQ(reference.height, uint32_t(ours.Height())) << name;
    // We round 16-bit samples; some references took the high byte instead.
    const int tolerance = name.find("16") != std::string::npos ? 1 : 0;
    EXPECT_LE(test::ReferenceDistance(ours, reference), tolerance) << name;
    ++compared;
  }
  // More than 70 compared files shows that the corpus was found and read, not silently empty.
  EXPECT_GT(compared, 70);
}

}  // namespace
}  // namespace pixolet
