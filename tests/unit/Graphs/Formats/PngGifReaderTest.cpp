// The PNG and GIF readers and their decompressors: the format rules, corrupt data, hostile
// sizes, and every corpus file against its reference with PNG gamma modelled.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "Graphs/Decoders/GIFLZWDecoder.h"
#include "Graphs/Decoders/LZ77Decoder.h"
#include "Graphs/Formats/FormatGIF.h"
#include "Graphs/Formats/FormatPNG.h"
#include "support/ByteWriters.h"
#include "support/CorpusManifest.h"
#include "support/ErrorOf.h"
#include "support/PngGifBuilders.h"
#include "support/ReferenceDistance.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Each call builds a fresh reader and loads it from an in-memory stream over the given bytes. Any
// exception from LoadFromStream reaches the caller, which is what LoadError relies on.
template <typename Reader>
std::unique_ptr<Reader> Load(const Bytes& file) {
  auto reader = std::make_unique<Reader>();
  TMemoryStream stream(file);
  reader->LoadFromStream(stream);
  return reader;
}

// The message of the exception a load throws ("" when it loads).
template <typename Reader>
std::string LoadError(const Bytes& file) {
  return ErrorOf([&] { Load<Reader>(file); });
}

// Each byte is i * mul + i / 7, cut to 8 bits. The i / 7 term breaks the plain period of the ramp,
// so rows of equal length still differ. For example, mul 3 and i 7 gives 21 + 1 = 22, and i 100
// gives 300 + 14 = 314, stored as 58.
Bytes Ramp(size_t n, unsigned mul = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * mul + i / 7);
  return b;
}

// ---- TLZ77Decoder -------------------------------------------------------------------------------

TEST(LZ77Decoder, StreamsAcrossSplitInputAndOutput) {
  const Bytes raw = Ramp(10000, 3);
  const Bytes z = Deflate(raw);
  TLZ77Decoder d;
  d.DecodeInit();
  Bytes out(raw.size());
  size_t in = 0, got = 0;
  // Feed 7 bytes at a time into 100-byte targets.
  while (got < out.size()) {
    // Near the end, n can be 0 while output is still owed. The decoder must then drain what it
    // already holds without new input.
    const size_t n = std::min<size_t>(7, z.size() - in);
    const size_t want = std::min<size_t>(100, out.size() - got);
    // Decode returns the input bytes it consumed. Produced() reports what this call wrote, so both
    // cursors advance separately.
    const size_t used = d.Decode({z.data() + in, n}, {out.data() + got, want});
    in += used;
    got += d.Produced();
    // Each round must consume or produce something. Otherwise the loop would never end, and the
    // assert stops it instead.
    ASSERT_TRUE(used != 0 || d.Produced() != 0);
  }
  EXPECT_EQ(out, raw);
}

TEST(LZ77Decoder, AutoResetDecodesEachCallAsAStreamOfItsOwn) {
  const Bytes a = Ramp(500, 1), b = Ramp(300, 5);
  // The test expects each Decode call on this decoder to start a fresh zlib stream, so b decodes
  // without reinitialising.
  TLZ77Decoder d(Z_SYNC_FLUSH, true);
  Bytes outA(a.size()), outB(b.size());
  d.Decode(Deflate(a), outA);
  // Either the end of the stream was seen, or the whole 500-byte target was filled.
  EXPECT_TRUE(d.StreamEnded() || d.Produced() == a.size());
  d.Decode(Deflate(b), outB);
  EXPECT_EQ(outA, a);
  EXPECT_EQ(outB, b);
}

TEST(LZ77Decoder, CorruptDataThrowsTheLiteralMessage) {
  Bytes z = Deflate(Ramp(1000));
  // In a zlib header the low nibble of the first byte names the method. 0x00 names none that
  // inflate accepts, so the error comes from the header alone.
  z[0] = 0x00;  // not a zlib header
  TLZ77Decoder d;
  Bytes out(1000);
  try {
    d.Decode(z, out);
    FAIL() << "no error";
  } catch (const EGraphicCompression& e) {
    // The text is compared exactly as thrown, placeholder included.
    EXPECT_STREQ(e.what(), "Invalid %s Image");
  }
}

TEST(LZ77Decoder, ShortDataProducesWhatIsThere) {
  const Bytes raw = Ramp(4000);
  Bytes z = Deflate(raw);
  // Half of the compressed stream is dropped. Truncation is not an error here: all input is
  // consumed, less than the full output appears, and the stream is not ended.
  z.resize(z.size() / 2);
  TLZ77Decoder d;
  Bytes out(raw.size());
  EXPECT_EQ(d.Decode(z, out), z.size());
  EXPECT_LT(d.Produced(), raw.size());
  EXPECT_FALSE(d.StreamEnded());
}

// ---- TGIFLZWDecoder -----------------------------------------------------------------------------

struct LzwCase {
  const char* name;
  Bytes pixels;
  // The LZW minimum code size given to both the encoder and the decoder. The clear code is 1 <<
  // codeSize.
  unsigned codeSize;
  // Passed on to LzwEncode. The case with false is the one the list names the deferred clear.
  bool clearWhenFull;
};

std::vector<LzwCase> LzwCases() {
  // 70000 random bytes are far more than a 4096-entry GIF table holds, so the table fills again
  // and again.
  Bytes noise(70000);
  uint32_t s = 12345;
  // A fixed-seed linear congruential step keeps the noise the same on every run. Only the top byte
  // of each state is kept.
  for (auto& b : noise) b = static_cast<uint8_t>((s = s * 1103515245 + 12345) >> 24);
  Bytes twoBit(5000);
  // The mask keeps every value in 0..3, which fits the 2-bit code size that this case uses.
  for (size_t i = 0; i < twoBit.size(); ++i) twoBit[i] = static_cast<uint8_t>((i * i / 3) & 3);
  return {
      {"single pixel", {1}, 2, true},
      {"kwkwk runs", Bytes(3000, 7), 8, true},
      {"noise fills the table and clears", noise, 8, true},
      {"noise with a deferred clear", noise, 8, false},
      {"two-bit pattern", twoBit, 2, true},
  };
}

TEST(GIFLZWDecoder, DecodesWhatTheEncoderMade) {
  for (const LzwCase& c : LzwCases()) {
    SCOPED_TRACE(c.name);
    const Bytes data = LzwEncode(c.pixels, c.codeSize, c.clearWhenFull);
    TGIFLZWDecoder d(static_cast<uint8_t>(c.codeSize));
    Bytes out(c.pixels.size());
    d.Decode(data, out);
    EXPECT_EQ(d.Produced(), out.size());
    EXPECT_EQ(out, c.pixels);
    // Row by row (13 pixels at a time) gives the same.
    TGIFLZWDecoder rows(static_cast<uint8_t>(c.codeSize));
    Bytes out2(c.pixels.size());
    size_t used = 0;
    // Decoding 13 pixels per call makes the decoder carry a half-read code and an unfinished
    // string across calls. used accumulates so that each call resumes where the input stopped.
    for (size_t at = 0; at < out2.size(); at += 13) {
      const size_t n = std::min<size_t>(13, out2.size() - at);
      used += rows.Decode(std::span(data).subspan(used), {out2.data() + at, n});
      // Every call must fill its whole target, even where a string runs past the end of it.
      ASSERT_EQ(rows.Produced(), n);
    }
    EXPECT_EQ(out2, c.pixels);
  }
}

TEST(GIFLZWDecoder, NeverWritesPastTheTarget) {
  const Bytes pixels(1000, 5);
  const Bytes data = LzwEncode(pixels, 8);
  // The buffer is 10 bytes longer than the target and filled with 0xEE. Any byte past 100 that
  // changes shows an overrun.
  Bytes out(110, 0xEE);
  TGIFLZWDecoder d(8);
  d.Decode(data, {out.data(), 100});
  EXPECT_EQ(d.Produced(), 100u);
  EXPECT_EQ(out[100], 0xEE);
}

TEST(GIFLZWDecoder, CorruptCodesThrow) {
  // After clear (4) and a literal, code 7 is beyond the next free code (6).
  // Codes are 3 bits wide for code size 2: 4, 1, 7.
  const Bytes data = {static_cast<uint8_t>(4 | 1 << 3 | (7 & 3) << 6),
                      static_cast<uint8_t>(7 >> 2)};
  // The codes are packed from the least significant bit. The third code straddles the byte
  // boundary: two bits sit in byte 0 and one in byte 1.
  TGIFLZWDecoder d(2);
  Bytes out(10);
  EXPECT_THROW(d.Decode(data, out), EGraphicCompression);
  // A first code that is not a literal.
  const Bytes first = {static_cast<uint8_t>(4 | 6 << 3)};
  TGIFLZWDecoder d2(2);
  EXPECT_THROW(d2.Decode(first, out), EGraphicCompression);
  // The constructor rejects code sizes 1 and 9, while 2 and 8 are used above.
  EXPECT_THROW(TGIFLZWDecoder(1), EGraphicCompression);
  EXPECT_THROW(TGIFLZWDecoder(9), EGraphicCompression);
}

// ---- PNG
// ------------------------------------------------------------------------------------------

PngSpec Gray8(uint32_t w, uint32_t h) {
  // Depth and colour type keep the PngSpec defaults. The next test expects that to load as 8-bit
  // gray.
  PngSpec s;
  s.width = w;
  s.height = h;
  s.rows = Ramp(static_cast<size_t>(w) * h, 37);
  return s;
}

TEST(PNGReader, FiltersAndInterlaceRestoreThePixels) {
  struct Layout {
    uint8_t depth, colorType;
  };
  // Pairs of depth and PNG colour type: 0 gray, 2 RGB, 3 palette, 4 gray with alpha, 6 RGBA. This
  // covers sub-byte, 8-bit and 16-bit samples.
  const Layout layouts[] = {{1, 0},  {2, 0}, {4, 3}, {8, 0},  {8, 2},
                            {16, 0}, {8, 4}, {8, 6}, {16, 2}, {16, 6}};
  // The widths 3, 9 and 17 leave padding bits in sub-byte rows. 9 and 17 are also wide enough to
  // give every Adam7 pass pixels in some rows.
  const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {3, 5}, {9, 9}, {17, 3}, {2, 10}};
  for (const Layout& l : layouts)
    for (auto [w, h] : sizes) {
      PngSpec s;
      s.width = w;
      s.height = h;
      s.depth = l.depth;
      s.colorType = l.colorType;
      const unsigned bits = l.depth * SamplesOf(l.colorType);
      // Bytes per row are the bits rounded up to whole bytes. For example, depth 2 gray at width 3
      // is 6 bits, which is 1 byte, so 5 rows need 5 bytes.
      s.rows = Ramp((static_cast<size_t>(w) * bits + 7) / 8 * h, 53);
      if (l.colorType == 3) {
        // A 16-entry palette makes every value of a 4-bit index valid.
        Bytes plte;
        for (int i = 0; i < 16; ++i)
          plte.insert(plte.end(), {uint8_t(i * 16), uint8_t(255 - i), uint8_t(i * 3)});
        s.before = {Chunk("PLTE", plte)};
      }
      // The reference: unfiltered, not interlaced.
      const auto expected = Load<TPNGGraphic>(MakePng(s));
      for (uint8_t interlace : {0, 1})
        for (uint8_t filter = 0; filter <= 4; ++filter) {
          SCOPED_TRACE(testing::Message()
                       << "depth " << int(l.depth) << " type " << int(l.colorType) << " " << w
                       << "x" << h << " interlace " << int(interlace) << " filter " << int(filter));
          // s is changed only after the reference was loaded, so the reference keeps filter 0 and
          // no interlace.
          s.interlace = interlace;
          s.filter = filter;
          const auto got = Load<TPNGGraphic>(MakePng(s));
          ASSERT_EQ(got->PixelFormat(), expected->PixelFormat());
          for (uint32_t y = 0; y < h; ++y)
            ASSERT_EQ(0, std::memcmp(got->ScanLine(int(y)), expected->ScanLine(int(y)),
                                     size_t(got->BytesPerLine())))
                << "row " << y;
        }
    }
}

TEST(PNGReader, EightBitGrayIsTheSamples) {
  const PngSpec s = Gray8(5, 4);
  const auto g = Load<TPNGGraphic>(MakePng(s));
  EXPECT_EQ(g->PixelFormat(), TPixelFormat::pf8bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(g->PixelColor(x, y).rgbRed, s.rows[size_t(y) * 5 + x]);
}

TEST(PNGReader, SixteenBitSamplesAreSwappedAndReduced) {
  PngSpec s;
  s.width = 2;
  s.depth = 16;
  s.colorType = 2;
  // Two RGB pixels with big-endian 16-bit samples. The pairs 0x12, 0x34 read as 0x1234.
  s.rows = {0x12, 0x34, 0xFF, 0xFF, 0x00, 0x80, 0x80, 0x00, 0x01, 0x01, 0xFE, 0xFF};
  const auto g = Load<TPNGGraphic>(MakePng(s));
  EXPECT_EQ(g->PixelFormat(), TPixelFormat::pf24bit);
  // The reduction truncates. For example, 0x1234 is 4660, and 4660 * 255 / 65535 = 18.13 becomes
  // 18, while 0xFFFF gives exactly 255.
  auto scaled = [](unsigned v) { return uint8_t(v * 255 / 65535); };
  const TRGBQuad a = g->PixelColor(0, 0), b = g->PixelColor(1, 0);
  EXPECT_EQ(a.rgbRed, scaled(0x1234));
  EXPECT_EQ(a.rgbGreen, 255);
  EXPECT_EQ(a.rgbBlue, scaled(0x0080));
  EXPECT_EQ(b.rgbRed, scaled(0x8000));
  EXPECT_EQ(b.rgbGreen, scaled(0x0101));
  EXPECT_EQ(b.rgbBlue, scaled(0xFEFF));
}

TEST(PNGReader, ChunkNamesIgnoreCase) {
  Bytes f(kPngSignature, kPngSignature + 8);
  // gAMA stores gamma times 100000. The bytes 0, 0, 0xB1, 0x8F are 45455, so FileGamma is 0.45455.
  // The IDAT holds filter 0 and then the two pixels.
  const Bytes parts[] = {Chunk("IHDR", Ihdr(2, 1, 8, 0)), Chunk("gama", {0, 0, 0xB1, 0x8F}),
                         Chunk("idat", Deflate({0, 10, 20})), Chunk("iend", {})};
  for (const Bytes& p : parts) f.insert(f.end(), p.begin(), p.end());
  const auto g = Load<TPNGGraphic>(f);
  EXPECT_EQ(g->Width(), 2);
  EXPECT_TRUE(g->Properties().Options & ioUseGamma);
  EXPECT_FLOAT_EQ(g->Properties().FileGamma, 0.45455f);
}

TEST(PNGReader, HeaderAndChunkErrors) {
  // Each file is the signature, IHDR, the extra chunks, one IDAT and IEND. By default it is 2x2
  // 8-bit gray, and each row is filter 0 plus 2 samples.
  auto with = [](std::vector<Bytes> before, Bytes ihdr = Ihdr(2, 2, 8, 0),
                 Bytes idat = Deflate({0, 1, 2, 0, 3, 4})) {
    Bytes f(kPngSignature, kPngSignature + 8);
    auto add = [&f](const Bytes& b) { f.insert(f.end(), b.begin(), b.end()); };
    add(Chunk("IHDR", ihdr));
    for (const Bytes& b : before) add(b);
    add(Chunk("IDAT", idat));
    add(Chunk("IEND", {}));
    return f;
  };
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  Bytes badSignature = with({});
  badSignature[4] = 0x0A;
  Bytes badCrc = with({});
  // 8 signature bytes, then 25 for IHDR (length, type, 13 data, CRC), then 8 for the IDAT length
  // and type. Offset +6 therefore lands inside the compressed data, and the stored CRC no longer
  // matches.
  badCrc[8 + 25 + 8 + 6] ^= 0xFF;  // inside the IDAT data
  Bytes badStream = Deflate({0, 1, 2, 0, 3, 4});
  // Byte 2 is the first deflate block header after the 2-byte zlib header. 0xFF sets BTYPE to
  // binary 11, which deflate reserves.
  badStream[2] = 0xFF;  // block type 3 does not exist
  const Bytes corruptZlib = with({}, Ihdr(2, 2, 8, 0), badStream);
  // The case of a chunk name's first letter marks it critical or ancillary. A bad CRC or an
  // unknown name fails only critical chunks. Both size limits are shown: 2^15 x 2^14 is 2^29
  // pixels and exceeds the limit, while 16000 x 16000 is about 2.56e8, under it, and fails only
  // for want of data.
  const Case cases[] = {
      {"good", with({}), ""},
      {"compression method 1", with({}, Ihdr(2, 2, 8, 0, 0, 1)), "Unsupported PNG Image"},
      {"PLTE of 7 bytes", with({Chunk("PLTE", Bytes(7))}), "Invalid PNG Image"},
      {"unknown critical chunk", with({Chunk("ABCD", {1})}), "Invalid PNG Image"},
      {"unknown ancillary chunk", with({Chunk("abCD", {1})}), ""},
      {"bad CRC of an ancillary chunk", with({Chunk("tEXt", {'a', 0, 'b'}, 1)}), ""},
      {"bad CRC of a critical chunk", with({Chunk("PLTE", Bytes(6), 1)}), "Invalid PNG Image"},
      {"bad CRC of the image data", badCrc, "Invalid PNG Image"},
      {"inflate error", corruptZlib, "Invalid PNG Image"},
      {"bad signature", badSignature, "Invalid PNG Image"},
      {"zero width", with({}, Ihdr(0, 2, 8, 0)), "Invalid PNG Image"},
      {"bit depth 3", with({}, Ihdr(2, 2, 3, 0)), "Invalid PNG Image"},
      {"colour type 5", with({}, Ihdr(2, 2, 8, 5)), "Invalid PNG Image"},
      {"interlace method 2", with({}, Ihdr(2, 2, 8, 0, 2)), "Invalid PNG Image"},
      {"palette picture without PLTE", with({}, Ihdr(2, 2, 8, 3)), "Invalid PNG Image"},
      {"more pixels than the limit", with({}, Ihdr(1u << 15, 1u << 14, 8, 0)), "Invalid PNG Image"},
      {"a header the data cannot fill", with({}, Ihdr(16000, 16000, 8, 0)), "Invalid PNG Image"},
      {"too little image data", with({}, Ihdr(2, 3, 8, 0)), "Invalid PNG Image"},
  };
  // An empty message means the file loaded. Anything else is the text of the exception thrown.
  for (const Case& c : cases) EXPECT_EQ(LoadError<TPNGGraphic>(c.file), c.message) << c.name;
}

TEST(PNGReader, FilterTypeFiveIsInvalid) {
  Bytes f(kPngSignature, kPngSignature + 8);
  // PNG defines filter types 0 to 4 only. The row here is filter 5 followed by a single sample.
  const Bytes parts[] = {Chunk("IHDR", Ihdr(1, 1, 8, 0)), Chunk("IDAT", Deflate({5, 9})),
                         Chunk("IEND", {})};
  for (const Bytes& p : parts) f.insert(f.end(), p.begin(), p.end());
  EXPECT_EQ(LoadError<TPNGGraphic>(f), "Invalid PNG Image");
}

TEST(PNGReader, PropertiesOfTheHeader) {
  PngSpec s;
  s.width = 3;
  s.height = 2;
  s.depth = 16;
  s.colorType = 6;
  s.interlace = 1;
  // 3 x 2 pixels at 8 bytes each (four 16-bit samples) is 48 bytes.
  s.rows = Ramp(3 * 2 * 8);
  s.before = {Chunk("bKGD", {0, 1, 0, 2, 0, 3})};
  TPNGGraphic g;
  TMemoryStream stream(MakePng(s));
  // Only the header chunks are parsed. With no gAMA chunk, FileGamma stays 1.0 and ioUseGamma
  // stays off.
  ASSERT_TRUE(g.ReadProperties(stream, 0));
  const TImageProperties& p = g.Properties();
  EXPECT_EQ(p.Width, 3);
  EXPECT_EQ(p.Height, 2);
  EXPECT_EQ(p.ColorScheme, csRGBA);
  EXPECT_EQ(p.BitsPerSample, 16);
  EXPECT_EQ(p.SamplesPerPixel, 4);
  // 16 bits times 4 samples.
  EXPECT_EQ(p.BitsPerPixel, 64);
  EXPECT_EQ(p.Compression, ctLZ77);
  EXPECT_TRUE(p.Interlaced);
  EXPECT_TRUE(p.HasAlpha);
  EXPECT_FLOAT_EQ(p.FileGamma, 1.0f);
  EXPECT_FALSE(p.Options & ioUseGamma);
  ASSERT_TRUE(g.Background().has_value());
  // bKGD for RGB holds three 16-bit values: 1, 2 and 3. Index 2 is the last of them.
  EXPECT_EQ((*g.Background())[2], 3);
}

TEST(PNGReader, TransparencyGivesBGRA) {
  struct Case {
    const char* name;
    uint8_t depth, colorType;
    Bytes rows, plte, trns;
    TRGBQuad first, second;  // expected pixels 0 and 1
  };
  // TRGBQuad lists blue, green, red and alpha. For two-bit gray, 0x40 gives pixels 1 and 0. Pixel
  // 1 matches the key and scales to 1 * 85. In the rgb16 case the key matches the full 16 bits, so
  // blue 0x0301 stays opaque even though 0x0300 and 0x0301 both reduce to 2.
  const Case cases[] = {
      {"palette alpha",
       8,
       3,
       {0, 1},
       {10, 20, 30, 40, 50, 60},
       {128},
       {30, 20, 10, 128},
       {60, 50, 40, 255}},
      {"gray key", 8, 0, {7, 8}, {}, {0, 7}, {7, 7, 7, 0}, {8, 8, 8, 255}},
      {"two-bit gray key", 2, 0, {0x40}, {}, {0, 1}, {85, 85, 85, 0}, {0, 0, 0, 255}},
      {"rgb key", 8, 2, {1, 2, 3, 1, 2, 4}, {}, {0, 1, 0, 2, 0, 3}, {3, 2, 1, 0}, {4, 2, 1, 255}},
      {"rgb16 key",
       16,
       2,
       {1, 0, 2, 0, 3, 0, 1, 0, 2, 0, 3, 1},
       {},
       {1, 0, 2, 0, 3, 0},
       {2, 1, 0, 0},
       {2, 1, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PngSpec s;
    s.width = 2;
    s.depth = c.depth;
    s.colorType = c.colorType;
    s.rows = c.rows;
    if (!c.plte.empty()) s.before.push_back(Chunk("PLTE", c.plte));
    // A tRNS chunk is added in every case, so every case must come out as 32-bit BGRA.
    s.before.push_back(Chunk("tRNS", c.trns));
    const auto g = Load<TPNGGraphic>(MakePng(s));
    EXPECT_TRUE(g->Properties().HasAlpha);
    ASSERT_EQ(g->PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(g->PixelColor(0, 0), c.first);
    EXPECT_EQ(g->PixelColor(1, 0), c.second);
  }
}

TEST(PNGReader, GrayWithAlphaGivesBGRA) {
  PngSpec s;
  s.width = 2;
  s.colorType = 4;
  s.rows = {10, 200, 20, 0};
  const auto g = Load<TPNGGraphic>(MakePng(s));
  ASSERT_EQ(g->PixelFormat(), TPixelFormat::pf32bit);
  // Gray is copied into all three colour channels, and the second sample becomes alpha.
  EXPECT_EQ(g->PixelColor(0, 0), (TRGBQuad{10, 10, 10, 200}));
  EXPECT_EQ(g->PixelColor(1, 0), (TRGBQuad{20, 20, 20, 0}));
}

// Our own 8-bit RGB and RGBA rows must equal the colour manager's, gamma included.
TEST(PNGReader, FastPathsMatchTheColorManager) {
  for (uint8_t colorType : {2, 6})
    for (uint32_t gamma : {0u, 45455u, 100000u, 35000u}) {
      SCOPED_TRACE(testing::Message() << "type " << int(colorType) << " gamma " << gamma);
      PngSpec s;
      s.width = 256;
      s.height = 2;
      s.colorType = colorType;
      // A width of 256 with a ramp sends a wide spread of sample values through the gamma table.
      s.rows = Ramp(size_t(256) * 2 * SamplesOf(colorType), 7);
      if (gamma) {
        Bytes g;
        PutU32BE(g, gamma);
        s.before = {Chunk("gAMA", g)};
      }
      const auto got = Load<TPNGGraphic>(MakePng(s));
      TColorManager cm;
      cm.SetSourceSamplesPerPixel(uint8_t(SamplesOf(colorType)));
      cm.SetSourceColorScheme(colorType == 2 ? csRGB : csRGBA);
      cm.SetSourceOptions(gamma ? uint32_t{coApplyGamma} : 0u);
      // The gAMA value is divided by 100000 for the file gamma and paired with 2.2.
      if (gamma) cm.SetGamma(float(gamma / 100000.0), 2.2f);
      cm.SetTargetFromSource();
      ASSERT_EQ(got->PixelFormat(), cm.TargetPixelFormat());
      Bytes expected(size_t(got->BytesPerLine()));
      for (int y = 0; y < 2; ++y) {
        // The source is one interleaved plane per row, taken straight from the unfiltered rows.
        const uint8_t* planes[1] = {&s.rows[size_t(y) * 256 * SamplesOf(colorType)]};
        cm.ConvertRow(planes, expected.data(), 256);
        // Only the pixel bytes are compared, 3 or 4 per pixel, not any padding at the line end.
        EXPECT_EQ(0,
                  std::memcmp(expected.data(), got->ScanLine(y), 256 * (colorType == 2 ? 3 : 4)));
      }
    }
}

TEST(PNGReader, StopsAtIENDAndLeavesTheStreamBehindIt) {
  PngSpec s = Gray8(3, 3);
  Bytes f = MakePng(s);
  const size_t size = f.size();
  // Junk after IEND must be left unread. The stream has to stop exactly at the end of the PNG.
  f.insert(f.end(), {1, 2, 3, 4, 5});
  TMemoryStream stream(f);
  TPNGGraphic g;
  g.LoadFromStream(stream);
  // The position must be exactly the size of the PNG data.
  EXPECT_EQ(stream.Position(), int64_t(size));
}

// ---- GIF
// ------------------------------------------------------------------------------------------

TEST(GIFReader, InterlacedRowsGoToTheirPasses) {
  GifSpec s;
  s.screenWidth = 1;
  s.screenHeight = 10;
  s.width = 1;
  s.height = 10;
  s.globalBits = 4;
  s.minCodeSize = 4;
  s.interlaced = true;
  // With interlacing, file row n lands at the n-th entry of the pass order 0, 8, 4, 2, 6, 1, 3, 5,
  // 7, 9.
  for (uint8_t n = 0; n < 10; ++n) s.pixels.push_back(n);  // file row n holds value n
  const auto g = Load<TGIFGraphic>(MakeGif(s));
  const int fileRowOf[10] = {0, 5, 3, 6, 2, 7, 4, 8, 1, 9};  // rows 0,8 | 4 | 2,6 | 1,3,5,7,9
  // For example, image row 6 is the fifth row in the file, so it holds 4.
  for (int y = 0; y < 10; ++y) EXPECT_EQ(g->ScanLine(y)[0], fileRowOf[y]) << "row " << y;
  EXPECT_TRUE(g->Properties().Interlaced);
}

TEST(GIFReader, PropertiesPaletteAndPixels) {
  GifSpec s;
  s.version = "87a";
  s.screenWidth = 4;
  s.screenHeight = 2;
  s.width = 4;
  s.height = 2;
  s.globalBits = 3;
  s.minCodeSize = 3;
  s.pixels = {0, 1, 2, 3, 7, 6, 5, 4};
  // A graphic control and a comment extension come first.
  s.extensions = {0x21, 0xF9, 4, 1, 0, 0, 2, 0, 0x21, 0xFE, 3, 'a', 'b', 'c', 0};
  const auto g = Load<TGIFGraphic>(MakeGif(s));
  const TImageProperties& p = g->Properties();
  EXPECT_EQ(p.Version, 87);
  EXPECT_EQ(p.ColorScheme, csIndexed);
  EXPECT_EQ(p.SamplesPerPixel, 1);
  EXPECT_EQ(p.BitsPerSample, 3);
  // Indices are stored one per byte, even though the colour table has 3 bits per entry.
  EXPECT_EQ(p.BitsPerPixel, 8);
  EXPECT_EQ(p.Compression, ctLZW);
  EXPECT_FALSE(p.Interlaced);
  EXPECT_EQ(g->PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(g->PixelColor(1, 0), (TRGBQuad{32, 21, 10, 255}));  // transparency not applied
  EXPECT_EQ(g->PixelColor(0, 1), (TRGBQuad{212, 141, 70, 255}));
}

TEST(GIFReader, LocalTableWinsAndZeroSizeTakesTheScreen) {
  GifSpec s;
  s.screenWidth = 2;
  s.screenHeight = 1;
  s.localBits = 1;
  s.localTable = {1, 2, 3, 4, 5, 6};
  // The local table has two entries, so pixel 1 is (4, 5, 6). Read back as blue, green, red, that
  // is {6, 5, 4}.
  s.pixels = {1, 0};
  const auto g = Load<TGIFGraphic>(MakeGif(s));
  EXPECT_EQ(g->Width(), 2);
  EXPECT_EQ(g->Height(), 1);
  EXPECT_EQ(g->PixelColor(0, 0), (TRGBQuad{6, 5, 4, 255}));
  EXPECT_EQ(g->Properties().Version, 89);
}

TEST(GIFReader, ShortDataLeavesTheRestAtIndexZero) {
  GifSpec s;
  s.screenWidth = s.width = 8;
  s.screenHeight = s.height = 8;
  s.globalBits = 8;
  s.minCodeSize = 8;
  s.pixels = Bytes(64, 9);
  // Every pixel is at least 1, so a 0 can only be a pixel the truncated data never reached.
  for (size_t i = 0; i < 64; ++i) s.pixels[i] = uint8_t(i + 1);
  Bytes data = LzwEncode(s.pixels, 8);
  data.resize(data.size() / 2);
  s.lzw = data;
  const auto g = Load<TGIFGraphic>(MakeGif(s));
  EXPECT_EQ(g->ScanLine(0)[0], 1);
  EXPECT_EQ(g->ScanLine(7)[7], 0);
}

TEST(GIFReader, Errors) {
  GifSpec good;
  good.screenWidth = good.screenHeight = 2;
  good.pixels = {0, 1, 2, 3};
  Bytes badSignature = MakeGif(good);
  badSignature[1] = 'X';
  GifSpec zero = good;
  zero.screenWidth = 0;
  GifSpec huge = good;
  huge.width = huge.height = 65535;
  GifSpec badCode = good;
  // With 3-bit codes, 0xCC splits into 4, then 1, then two bits of the third code, which gets its
  // top bit from 0x01 to make 7.
  badCode.lzw = {0xCC, 0x01};  // clear, literal 1, then 7 while the next free code is 6
  Bytes noImage = MakeGif(good);
  // 6 bytes of header, 7 of screen descriptor and a 12-byte global table (4 colours) are kept. The
  // trailer 0x3B follows straight after.
  noImage.resize(6 + 7 + 12);
  noImage.push_back(0x3B);
  Bytes cut = MakeGif(good);
  // The 10-byte image descriptor starts right after the global table, so +5 cuts it in half.
  cut.resize(6 + 7 + 12 + 5);  // inside the image descriptor
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  const Case cases[] = {
      {"good", MakeGif(good), ""},
      {"bad signature", badSignature, "Invalid GIF Image"},
      {"zero width", MakeGif(zero), "Invalid GIF Image"},
      {"more pixels than the limit", MakeGif(huge), "Invalid GIF Image"},
      {"no image", noImage, "Invalid GIF Image"},
      {"cut in the descriptor", cut, "Invalid GIF Image"},
      {"bad code", MakeGif(badCode), "GIF LZW: code not in the table"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError<TGIFGraphic>(c.file), c.message) << c.name;
}

// ---- Corpus
// -----------------------------------------------------------------------------------------

const fs::path kCorpus = test::CorpusDir();

// What our reader makes of a reference sample: the gamma the file asks for (the reference is
// raw), within one step of the 16-to-8-bit reduction for 16-bit files.
std::pair<int, int> ExpectedRange(int ref, float fileGamma, bool useGamma, bool sixteen) {
  // The value is clamped to 0..255. Gamma uses the exponent 1 / (fileGamma * 2.2). For example,
  // fileGamma 1 and 128 give (128/255)^(1/2.2) * 255, about 186, while fileGamma 0.45455 is close
  // to identity.
  auto g = [&](int v) {
    v = std::clamp(v, 0, 255);
    if (!useGamma) return v;
    return int(std::lround(std::pow(v / 255.0, 1.0 / (double(fileGamma) * 2.2f)) * 255));
  };
  // For 16-bit files, ref - 1 and ref + 1 pass through the same mapping, which allows for the
  // truncating reduction. The clamp covers refs of 0 and 255.
  return sixteen ? std::pair{g(ref - 1), g(ref + 1)} : std::pair{g(ref), g(ref)};
}

TEST(PNGReader, CorpusMatchesTheReferences) {
  int checked = 0;
  for (const CorpusEntry& e : CorpusManifest("png")) {
    SCOPED_TRACE(e.file);
    TMemoryStream stream;
    stream.LoadFromFile(kCorpus / e.file);
    TPNGGraphic g;
    // Any manifest entry not marked "ok" must fail with the PNG message.
    if (e.expected != "ok") {
      try {
        g.LoadFromStream(stream);
        ADD_FAILURE() << "loaded a corrupt file";
      } catch (const EInvalidGraphic& x) {
        EXPECT_STREQ(x.what(), "Invalid PNG Image");
      }
      continue;
    }
    ASSERT_NO_THROW(g.LoadFromStream(stream));
    const ReferencePicture ref = ReadReferencePng(kCorpus / e.reference);
    ASSERT_EQ(uint32_t(g.Width()), ref.width);
    ASSERT_EQ(uint32_t(g.Height()), ref.height);
    const TImageProperties& p = g.Properties();
    // The expected range follows whatever the reader recorded about gamma and depth.
    const bool useGamma = p.Options & ioUseGamma, sixteen = p.BitsPerSample == 16;
    const bool alpha = g.PixelFormat() == TPixelFormat::pf32bit;
    EXPECT_EQ(alpha, p.HasAlpha);
    int bad = 0;
    for (uint32_t y = 0; y < ref.height; ++y)
      for (uint32_t x = 0; x < ref.width; ++x) {
        const uint8_t* r = ref.At(x, y);
        const TRGBQuad c = g.PixelColor(int(x), int(y));
        const int ours[4] = {c.rgbRed, c.rgbGreen, c.rgbBlue, c.rgbReserved};
        for (int k = 0; k < 4; ++k) {
          // Colour is compared only where the reference pixel is fully opaque.
          if (k < 3 && r[3] != 255) continue;
          if (k == 3 && !alpha) continue;
          // Alpha is never gamma-corrected, so it is checked with gamma 1 and no correction.
          const auto [lo, hi] = k == 3 ? ExpectedRange(r[k], 1, false, sixteen)
                                       : ExpectedRange(r[k], p.FileGamma, useGamma, sixteen);
          if (ours[k] < lo || ours[k] > hi) ++bad;
        }
      }
    EXPECT_EQ(bad, 0);
    ++checked;
  }
  // The minimum count makes an empty or missing corpus fail rather than pass with nothing checked.
  EXPECT_GT(checked, 80);
}

TEST(GIFReader, CorpusMatchesTheReferences) {
  int checked = 0;
  for (const CorpusEntry& e : CorpusManifest("gif")) {
    SCOPED_TRACE(e.file);
    TMemoryStream stream;
    stream.LoadFromFile(kCorpus / e.file);
    TGIFGraphic g;
    if (e.expected != "ok") {
      // Only the exception type is checked for GIF, not its message.
      EXPECT_THROW(g.LoadFromStream(stream), EInvalidGraphic);
      continue;
    }
    ASSERT_NO_THROW(g.LoadFromStream(stream));
    const ReferencePicture ref = ReadReferencePng(kCorpus / e.reference);
    ASSERT_EQ(uint32_t(g.Width()), ref.width);
    ASSERT_EQ(uint32_t(g.Height()), ref.height);
    // The reference applies transparency, we do not.
    EXPECT_EQ(ReferenceDistance(g, ref, {.ignoreAlpha = true}), 0);
    ++checked;
  }
  // As with PNG, the count keeps a missing corpus from passing.
  EXPECT_GE(checked, 9);
}

}  // namespace
}  // namespace pixolet
