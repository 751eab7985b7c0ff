// The TIFF, EPS and JPEG readers and the TIFF decompressors: what the corpus does not cover
// (edge cases of the property codes, each decompressor's coding and corrupt-data errors,
// hostile headers), on small pictures built here.

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Graphs/Decoders/CCITTDecoder.h"
#include "Graphs/Decoders/PackbitsDecoder.h"
#include "Graphs/Decoders/TIFFLZWDecoder.h"
#include "Graphs/Decoders/ThunderDecoder.h"
#include "Graphs/Formats/FormatEPS.h"
#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/Formats/FormatTIF.h"
#include "Graphs/GraphicRegistry.h"
#include "support/ByteWriters.h"
#include "support/ErrorOf.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

using test::Bytes;
using test::PutU16;
using test::PutU32;

// ---- helpers -------------------------------------------------------------------------------

// "0111 10" -> bytes, most significant bit first, padded with zeros.
Bytes bits(std::string_view text) {
  // Characters other than 0 and 1 are skipped, so spaces can separate code words; "0111 10" is the
  // six bits 011110, padded to 0x78.
  Bytes out;
  int n = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    // A new zero byte starts at every eighth bit, leaving the unused low bits of the last byte as
    // zero padding.
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

// TIFF LZW with the early change, clearing before the table fills.
Bytes lzwEncode(const Bytes& data) {
  // Codes 256 and 257 are the clear and end codes and new entries start at 258; the table maps a
  // (prefix code, next byte) pair to its code, and w is the code of the string matched so far, -1
  // before the first byte.
  Bytes out;
  uint64_t buffer = 0;
  int count = 0;
  unsigned width = 9, next = 258;
  // Each code is appended below the bits already held and whole bytes leave from the top, most
  // significant bit first; only the low count bits of buffer are still pending.
  auto put = [&](unsigned code) {
    buffer = buffer << width | code;
    count += static_cast<int>(width);
    while (count >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>(buffer >> count));
    }
  };
  std::map<std::pair<int, int>, unsigned> table;
  put(256);
  int w = -1;
  for (uint8_t c : data) {
    if (w < 0) {
      w = c;
      continue;
    }
    // The current string extended by c is already known, so matching continues without emitting.
    if (auto it = table.find({w, c}); it != table.end()) {
      w = static_cast<int>(it->second);
      continue;
    }
    put(static_cast<unsigned>(w));
    table[{w, c}] = next++;
    // The width grows as soon as next reaches the limit, one code early: once entry 511 is
    // assigned next is 512, and the following code goes out in 10 bits.
    if (next >= (1u << width) && width < 12) ++width;
    // Clearing at 4094 keeps every code within 12 bits, and the decoder must follow the clear back
    // to 9-bit codes.
    if (next >= 4094) {
      put(256);
      table.clear();
      width = 9;
      next = 258;
    }
    w = c;
  }
  if (w >= 0) put(static_cast<unsigned>(w));
  put(257);
  // The leftover bits move to the top of a final byte with zeros below.
  if (count > 0) out.push_back(static_cast<uint8_t>(buffer << (8 - count)));
  return out;
}

// A small TIFF: strips first, then the directory and its out-of-line values.
struct TiffBuilder {
  // be sets the byte order of every value written; stripTags decides whether Build adds the strip
  // offset and count tags, 273 and 279, from the strips it lays out.
  bool be = false;
  struct Tag {
    uint16_t tag, type;
    std::vector<uint32_t> values;  // SHORT/LONG values, RATIONAL pairs, or bytes
  };
  std::vector<Tag> tags;
  std::vector<Bytes> strips;
  bool stripTags = true;

  // Tags are only appended, never merged, and type defaults to 3 (SHORT); returning *this lets
  // calls chain.
  TiffBuilder& Set(uint16_t tag, std::vector<uint32_t> values, uint16_t type = 3) {
    tags.push_back({tag, type, std::move(values)});
    return *this;
  }
  // Layout: the 8-byte header, the strips back to back from offset 8, a pad byte to an even
  // offset, the directory sorted by tag with a zero next-directory offset, then the values too
  // long for an entry.
  Bytes Build() const {
    Bytes o = be ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    PutU16(o, 42, be);
    PutU32(o, 0, be);  // patched below
    std::vector<Tag> all = tags;
    std::vector<uint32_t> offsets, counts;
    for (const Bytes& s : strips) {
      offsets.push_back(static_cast<uint32_t>(o.size()));
      counts.push_back(static_cast<uint32_t>(s.size()));
      o.insert(o.end(), s.begin(), s.end());
    }
    if (stripTags && !strips.empty()) {
      all.push_back({273, 4, offsets});
      all.push_back({279, 4, counts});
    }
    // TIFF requires ascending tags, so the directory is sorted whatever order Set was called in.
    std::sort(all.begin(), all.end(), [](const Tag& a, const Tag& b) { return a.tag < b.tag; });
    if (o.size() & 1) o.push_back(0);
    const uint32_t ifd = static_cast<uint32_t>(o.size());
    Bytes head = o;
    Bytes extra;
    // Out-of-line values follow 2 bytes of count, 12 per entry and 4 for the next-directory
    // offset: 8 entries at offset 20 put them at 20 + 2 + 96 + 4 = 122.
    const size_t extraStart = ifd + 2 + 12 * all.size() + 4;
    PutU16(o, static_cast<uint32_t>(all.size()), be);
    for (const Tag& t : all) {
      Bytes value;
      for (uint32_t v : t.values) {
        // SHORT takes 2 bytes, BYTE (1) and UNDEFINED (7) take one, and everything else, LONG and
        // each half of a RATIONAL, takes 4.
        if (t.type == 3)
          PutU16(value, v, be);
        else if (t.type == 1 || t.type == 7)
          value.push_back(static_cast<uint8_t>(v));
        else
          PutU32(value, v, be);
      }
      // A RATIONAL entry counts pairs, so its values list holds two numbers per counted value.
      const uint32_t count =
          static_cast<uint32_t>(t.type == 5 ? t.values.size() / 2 : t.values.size());
      PutU16(o, t.tag, be);
      PutU16(o, t.type, be);
      PutU32(o, count, be);
      // Values of four bytes or fewer sit in the entry itself, left-aligned and zero-padded;
      // larger ones are stored after the directory and the entry holds their offset.
      if (value.size() <= 4) {
        value.resize(4, 0);
        o.insert(o.end(), value.begin(), value.end());
      } else {
        PutU32(o, static_cast<uint32_t>(extraStart + extra.size()), be);
        extra.insert(extra.end(), value.begin(), value.end());
      }
    }
    PutU32(o, 0, be);
    o.insert(o.end(), extra.begin(), extra.end());
    // The directory offset is known only now, so it is written over bytes 4 to 7 in the file's
    // byte order.
    Bytes fix;
    PutU32(fix, ifd, be);
    std::copy(fix.begin(), fix.end(), o.begin() + 4);
    return o;
  }
};

// One strip of the given bytes, with width (256), height (257), one bits-per-sample value per
// sample (258), compression (259), photometric interpretation (262) and samples per pixel (277);
// no rows-per-strip tag is set.
TiffBuilder basicTiff(uint32_t w, uint32_t h, uint32_t bits, uint32_t samples, uint32_t photometric,
                      uint32_t compression, Bytes strip) {
  TiffBuilder b;
  b.Set(256, {w}).Set(257, {h}).Set(258, std::vector<uint32_t>(samples, bits));
  b.Set(259, {compression}).Set(262, {photometric}).Set(277, {samples});
  b.strips.push_back(std::move(strip));
  return b;
}

template <typename Reader>
void load(Reader& reader, const Bytes& bytes) {
  TMemoryStream stream(bytes);
  reader.LoadFromStream(stream);
}

template <typename Reader = TTIFFGraphic>
std::string loadError(const Bytes& bytes) {
  Reader reader;
  return test::ErrorOf([&] { load(reader, bytes); });
}

std::string rgb(const TBitmap& b, int x, int y) {
  const TRGBQuad c = b.PixelColor(x, y);
  char text[16];
  // Six lowercase hex digits in red, green, blue order; alpha is left out.
  std::snprintf(text, sizeof text, "%02x%02x%02x", c.rgbRed, c.rgbGreen, c.rgbBlue);
  return text;
}

// ---- decompressors -------------------------------------------------------------------------

TEST(PackBits, DecodesLiteralsRunsAndNoOps) {
  // 0x02 copies the next three bytes, 0xFE (-2) repeats 'x' three times, 0x80 is skipped and 0x00
  // copies one byte: 3 + 3 + 1 = 7 bytes, and Decode returns the source bytes consumed.
  const Bytes src = {0x02, 'a', 'b', 'c', 0xFE, 'x', 0x80, 0x00, 'z'};
  Bytes out(7);
  TPackbitsRLEDecoder d;
  EXPECT_EQ(d.Decode(src, out), src.size());
  EXPECT_EQ(std::string(out.begin(), out.end()), "abcxxxz");
  EXPECT_EQ(d.Produced(), 7u);
}

TEST(PackBits, RunPastTheRowThrowsAndShortDataStops) {
  Bytes out(3);
  TPackbitsRLEDecoder d;
  EXPECT_THROW(d.Decode(Bytes{0xFD, 'x'}, out), EGraphicCompression);  // 4 bytes into 3
  // The literal 0x03 asks for four bytes, one more than the target holds.
  EXPECT_THROW(d.Decode(Bytes{0x03, 'a', 'b', 'c', 'd'}, out), EGraphicCompression);
  d.Decode(Bytes{0x01, 'a'}, out);  // a literal cut short by the data
  // Produced counts only the byte written before the source ran out, and the cut literal does not
  // throw.
  EXPECT_EQ(d.Produced(), 1u);
}

TEST(TIFFLZW, RoundTripsThroughWidthChangesAndClears) {
  // The first 10000 bytes take only four values, so long repeats fill the table and force clears;
  // the rest take 200 values, giving short strings.
  Bytes data(20000);
  uint32_t seed = 1;
  for (size_t i = 0; i < data.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    data[i] = static_cast<uint8_t>((seed >> 16) % (i < 10000 ? 4 : 200));  // long and short strings
  }
  Bytes out(data.size());
  TTIFFLZWDecoder d;
  d.Decode(lzwEncode(data), out);
  EXPECT_EQ(d.Produced(), data.size());
  EXPECT_EQ(out, data);
}

TEST(TIFFLZW, CorruptCodesThrow) {
  Bytes out(16);
  TTIFFLZWDecoder d;
  // 256 (clear) then 300: not a literal after a clear.
  EXPECT_THROW(d.Decode(bits("100000000 100101100"), out), EGraphicCompression);
  // 'a', then 400: beyond the next free code (258).
  EXPECT_THROW(d.Decode(bits("001100001 110010000"), out), EGraphicCompression);
  // A string longer than the target.
  Bytes small(2);
  EXPECT_THROW(d.Decode(lzwEncode(Bytes(40, 'q')), small), EGraphicCompression);
}

// The Group 3 end-of-line code, eleven zeros and a one, precedes each row in the two-dimensional
// tests.
constexpr const char* kEOL = "000000000001";

TEST(CCITT, ModifiedHuffmanRowsAreByteAligned) {
  // Row 1: white 8; row 2: white 2, black 3, white 3 (each row starts on a byte).
  const Bytes src = bits("10011 000  0111 10 1000");
  Bytes out(2);
  // The first argument is the row width in pixels; the word-aligned and reversed-fill tests below
  // set the second and third.
  TCCITTMHDecoder d(8, false, false);
  d.Decode(src, out);
  EXPECT_EQ(d.Produced(), 2u);
  // A set bit is black: white 2, black 3, white 3 gives 00111000 = 0x38.
  EXPECT_EQ(out, (Bytes{0x00, 0x38}));
}

TEST(CCITT, WordAlignedRowsStartOn16Bits) {
  // The first row's 5 bits are padded with 11 zeros so the second row begins at bit 16.
  const Bytes src = bits("10011 000 00000000  0111 10 1000");
  Bytes out(2);
  TCCITTMHDecoder d(8, true, false);
  d.Decode(src, out);
  EXPECT_EQ(out, (Bytes{0x00, 0x38}));
}

TEST(CCITT, ReversedFillOrderReadsBitsLeastSignificantFirst) {
  // Mirrors each byte's bits to produce data in least-significant-first fill order.
  Bytes src = bits("0111 10 1000 0000");
  for (uint8_t& b : src) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
      if (b & (1 << i)) r |= static_cast<uint8_t>(0x80 >> i);
    b = r;
  }
  Bytes out(1);
  TCCITTMHDecoder d(8, false, true);
  d.Decode(src, out);
  EXPECT_EQ(out[0], 0x38);
}

TEST(CCITT, LongRunsUseMakeUpCodes) {
  // 1800 pixels: white 64 + 1 ("11011" "000111"), black 1728 + 7 ("0000001100101" "00011").
  Bytes out(225);
  TCCITTMHDecoder d(1800, false, false);
  d.Decode(bits("11011 000111 0000001100101 00011"), out);
  // Bytes 0 to 7 are pixels 0 to 63, all white; byte 8 holds white pixel 64 and black 65 to 71,
  // hence 0x7F.
  EXPECT_EQ(out[7], 0x00);
  EXPECT_EQ(out[8], 0x7F);  // pixel 65 is the first black one
  // The row ends in black, so its last byte is full.
  EXPECT_EQ(out[224], 0xFF);
}

TEST(CCITT, Group3TwoDimensionalModes) {
  std::string s;
  s += std::string(kEOL) + "1" + "0111 10 1000";          // 1-D: black 2..4
  s += std::string(kEOL) + "0" + "1 1 1";                 // V0 V0 V0: the same row
  s += std::string(kEOL) + "0" + "011 010 1";             // VR1 VL1 V0: black 3
  s += std::string(kEOL) + "0" + "0001 001 000111 11 1";  // pass, horizontal 1+2, V0
  Bytes out(4);
  // The second argument holds TIFF's T4Options bits: 1 allows two-dimensional rows, 2 uncompressed
  // mode, 4 fill bits before each EOL; after each EOL one bit picks a one-dimensional (1) or
  // two-dimensional (0) row.
  TCCITTFax3Decoder d(8, 1, false);
  d.Decode(bits(s), out);
  EXPECT_EQ(d.Produced(), 4u);
  // Row 3 against row 2 (black 2 to 4): VR1 starts black at 3, VL1 ends it at 4 and V0 runs white
  // to the end, giving 0x10; row 4 passes the black at 3, codes white 1 and black 2 horizontally,
  // then V0 ends white, so pixels 5 and 6 are black, 0x06.
  EXPECT_EQ(out, (Bytes{0x38, 0x38, 0x10, 0x06}));
}

TEST(CCITT, Group3OneDimensionalWithFillBitsAndReturnToControl) {
  std::string s = "0000" + std::string(kEOL) + "0111 10 1000";  // fill zeros before the EOL
  s += "0000000" + std::string(kEOL) + "10011";
  // Six EOLs in a row form the return-to-control sequence that ends the page before a third row.
  for (int i = 0; i < 6; ++i) s += kEOL;
  Bytes out(3, 0xAA);
  // Option 4 lets zero fill bits precede each EOL, as the seven zeros before the second row's EOL
  // do.
  TCCITTFax3Decoder d(8, 4, false);
  d.Decode(bits(s), out);
  EXPECT_EQ(d.Produced(), 2u);  // the page ended after two rows
  EXPECT_EQ(out[0], 0x38);
  EXPECT_EQ(out[1], 0x00);
}

TEST(CCITT, CorruptDataThrows) {
  Bytes out(1);
  // White 8 then black 2 in an 8-pixel row.
  TCCITTMHDecoder mh(4, false, false);
  EXPECT_THROW(mh.Decode(bits("10011"), out), EGraphicCompression);
  // A 13-bit pattern that is no code.
  TCCITTMHDecoder mh8(8, false, false);
  EXPECT_THROW(mh8.Decode(bits("0000000010000"), out), EGraphicCompression);
  // VR3 beyond the row end (b1 is the row end).
  TCCITTFax3Decoder fax(8, 1, false);
  EXPECT_THROW(fax.Decode(bits(std::string(kEOL) + "0" + "0000011"), out), EGraphicCompression);
  // Uncompressed mode.
  EXPECT_THROW(TCCITTFax3Decoder(8, 2, false), EGraphicCompression);
}

TEST(Thunder, DecodesRunsDeltasAndRawValues) {
  // Row 1: raw 5, run 2, deltas +1, skip, -1; row 2: +2, skip; -1, -3; raw 3; raw 0.
  const Bytes src = {0xC5, 0x02, 0x40 | 0x1B, 0x80 | (2 << 3) | 4, 0x80 | (7 << 3) | 5, 0xC3, 0xC0};
  Bytes out(6);
  // At 4 bits a pixel a width of 5 takes 3 bytes a row, the last nibble padding; each row's
  // running value starts at 0.
  TThunderDecoder d(5);
  EXPECT_EQ(d.Decode(src, out), src.size());
  // Row 1 is 5, 5, 5, 6, 5; row 2 is 2, 1, then 1 - 3 wrapped to 0xE in four bits, then raw 3 and
  // raw 0.
  EXPECT_EQ(out, (Bytes{0x55, 0x56, 0x50, 0x21, 0xE3, 0x00}));
}

TEST(Thunder, RowOverrunThrows) {
  Bytes out(2);
  TThunderDecoder d(3);
  // A width of 3 fits one two-byte row; raw 1 followed by a run of 5 asks for six pixels.
  EXPECT_THROW(d.Decode(Bytes{0xC1, 0x05}, out), EGraphicCompression);
}

// ---- TIFF ----------------------------------------------------------------------------------

TEST(TIFF, CompressionTagsMapToPropertyCodes) {
  // Each compression tag value with the property code ReadProperties reports; 8 and 32946 share a
  // code and the unknown 99 falls to 1.
  const std::pair<uint32_t, uint8_t> cases[] = {
      {1, 0},      {2, 6},      {3, 5},      {4, 7},      {5, 4},      {6, 11},
      {7, 10},     {8, 9},      {32946, 9},  {32766, 13}, {32771, 8},  {32773, 3},
      {32809, 12}, {32895, 15}, {32896, 16}, {32897, 17}, {32898, 18}, {32908, 19},
      {32909, 20}, {32947, 21}, {34661, 22}, {99, 1},
  };
  for (const auto& [tag, code] : cases) {
    TTIFFGraphic reader;
    // Only the compression changes, and ReadProperties reads the header without decompressing, so
    // undecodable schemes still report their code.
    TMemoryStream stream(basicTiff(4, 1, 8, 1, 1, tag, Bytes(4)).Build());
    ASSERT_TRUE(reader.ReadProperties(stream, 0)) << tag;
    EXPECT_EQ(reader.Properties().Compression, code) << tag;
  }
}

TEST(TIFF, UndecodedCompressionsAreUnsupported) {
  // These values pass ReadProperties above but a full load throws for them.
  for (uint32_t tag : {4u, 6u, 32766u, 34661u, 99u})
    EXPECT_EQ(loadError(basicTiff(4, 1, 8, 1, 1, tag, Bytes(4)).Build()), "Unsupported TIFF Image")
        << tag;
}

TEST(TIFF, PackBitsIsMacintoshPackedBitsAndDecodes) {
  TTIFFGraphic reader;
  // 0xFD repeats 0x80 four times, filling the row with gray 128.
  load(reader, basicTiff(4, 1, 8, 1, 1, 32773, {0xFD, 0x80}).Build());
  EXPECT_EQ(CompressionText(reader.Properties().Compression), "Macintosh Packed Bits");
  EXPECT_EQ(rgb(reader, 3, 0), "808080");
}

TEST(TIFF, RejectedHeadersAreInvalid) {
  // Refused: zero width, zero height, 2^15 x 2^14 pixels, 32 bits per sample, a directory offset
  // past the file, version 43 instead of 42 and a directory claiming 0xFFFF entries in a ten-byte
  // file.
  EXPECT_EQ(loadError(basicTiff(0, 1, 8, 1, 1, 1, Bytes(4)).Build()), "Invalid TIFF Image");
  EXPECT_EQ(loadError(basicTiff(4, 0, 8, 1, 1, 1, Bytes(4)).Build()), "Invalid TIFF Image");
  EXPECT_EQ(loadError(basicTiff(1 << 15, 1 << 14, 8, 1, 1, 1, Bytes(4)).Build()),
            "Invalid TIFF Image");  // more than 2^28 pixels
  EXPECT_EQ(loadError(basicTiff(4, 1, 32, 1, 1, 1, Bytes(16)).Build()), "Invalid TIFF Image");
  EXPECT_EQ(loadError(Bytes{'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}), "Invalid TIFF Image");
  EXPECT_EQ(loadError(Bytes{'I', 'I', 43, 0, 8, 0, 0, 0}), "Invalid TIFF Image");
  Bytes hugeCount = {'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF};
  EXPECT_EQ(loadError(hugeCount), "Invalid TIFF Image");
}

TEST(TIFF, OptionsAlphaAndByteOrder) {
  // Two big-endian RGBA pixels; tag 338 with value 2 marks the fourth sample as unassociated
  // alpha, which lands in the reserved byte.
  TiffBuilder b = basicTiff(2, 1, 8, 4, 2, 1, {10, 20, 30, 255, 40, 50, 60, 128});
  b.be = true;
  b.Set(338, {2});
  TTIFFGraphic reader;
  load(reader, b.Build());
  const TImageProperties& p = reader.Properties();
  EXPECT_TRUE(p.HasAlpha);
  EXPECT_EQ(p.ColorScheme, csRGBA);
  EXPECT_TRUE(p.Options & ioBigEndian);
  EXPECT_EQ(reader.PixelFormat(), TPixelFormat::pf32bit);
  // Pixel 1 is 40, 50, 60, i.e. 0x28, 0x32, 0x3c.
  EXPECT_EQ(rgb(reader, 1, 0), "28323c");
  EXPECT_EQ(reader.PixelColor(1, 0).rgbReserved, 128);
}

TEST(TIFF, TiledPicturesLoadNoPixels) {
  // Tile tags 322 to 325 (width, length, offsets, byte counts) replace the strip tags; the reader
  // sets ioTiled and loads no pixels.
  TiffBuilder b = basicTiff(16, 16, 8, 1, 1, 1, Bytes(256));
  b.stripTags = false;
  b.Set(322, {16}).Set(323, {16}).Set(324, {8}, 4).Set(325, {256}, 4);
  TTIFFGraphic reader;
  load(reader, b.Build());
  EXPECT_TRUE(reader.Properties().Options & ioTiled);
  EXPECT_TRUE(reader.Empty());
}

TEST(TIFF, MinIsWhiteGrayAndPalette) {
  TTIFFGraphic gray;
  // Photometric 0 is min-is-white, so sample 0 shows white and 255 black.
  load(gray, basicTiff(2, 1, 8, 1, 0, 1, {0, 255}).Build());
  EXPECT_TRUE(gray.Properties().Options & ioZeroIsWhite);
  EXPECT_EQ(rgb(gray, 0, 0), "ffffff");
  EXPECT_EQ(rgb(gray, 1, 0), "000000");

  // 0x1B packs the 2-bit indices 00 01 10 11. The colour map holds 3 x 2^bits = 12 16-bit values,
  // all reds, then greens, then blues, so index 4 + 2 is entry 2's green.
  TiffBuilder b = basicTiff(2, 1, 2, 1, 3, 1, {0x1B});  // indices 0, 1, 2, 3
  std::vector<uint32_t> map(12, 0);
  map[1] = 0xFFFF;      // red of entry 1
  map[4 + 2] = 0x8000;  // green of entry 2
  map[8 + 3] = 0x0101;  // blue of entry 3
  b.Set(320, map);
  b.be = true;
  TTIFFGraphic palette;
  load(palette, b.Build());
  EXPECT_EQ(palette.Properties().ColorScheme, csIndexed);
  EXPECT_EQ(rgb(palette, 0, 0), "000000");
  EXPECT_EQ(rgb(palette, 1, 0), "ff0000");
}

TEST(TIFF, PalettePixelsAndMissingMap) {
  // Width 4 shows every entry: 0x8000 scales to 0x7f and 0x0101 to 0x01 (times 255, over 65535,
  // truncated); the same picture without tag 320 is invalid.
  TiffBuilder b = basicTiff(4, 1, 2, 1, 3, 1, {0x1B});
  std::vector<uint32_t> map(12, 0);
  map[1] = 0xFFFF;
  map[4 + 2] = 0x8000;
  map[8 + 3] = 0x0101;
  b.Set(320, map);
  TTIFFGraphic palette;
  load(palette, b.Build());
  EXPECT_EQ(rgb(palette, 1, 0), "ff0000");
  EXPECT_EQ(rgb(palette, 2, 0), "007f00");
  EXPECT_EQ(rgb(palette, 3, 0), "000001");
  EXPECT_EQ(loadError(basicTiff(4, 1, 2, 1, 3, 1, {0x1B}).Build()), "Invalid TIFF Image");
}

TEST(TIFF, PlanarRGBInTwoStripsWithLZW) {
  // 2 x 2 pixels, one row per strip, planes R, G, B: strips R0 R1 G0 G1 B0 B1.
  TiffBuilder b;
  // Tag 278 sets one row per strip, 284 = 2 stores each sample in its own plane and 259 = 5 is
  // LZW, each strip encoded separately.
  b.Set(256, {2}).Set(257, {2}).Set(258, {8, 8, 8}).Set(259, {5}).Set(262, {2});
  b.Set(277, {3}).Set(278, {1}).Set(284, {2});
  const Bytes planes[6] = {{1, 2}, {3, 4}, {10, 20}, {30, 40}, {100, 200}, {150, 250}};
  for (const Bytes& p : planes) b.strips.push_back(lzwEncode(p));
  TTIFFGraphic reader;
  load(reader, b.Build());
  EXPECT_EQ(rgb(reader, 0, 0), "010a64");
  EXPECT_EQ(rgb(reader, 1, 0), "0214c8");
  // Pixel (1, 1) takes the second byte of strips R1, G1 and B1: 4, 40, 250.
  EXPECT_EQ(rgb(reader, 1, 1), "0428fa");
}

TEST(TIFF, PredictorForOneThreeAndFourSamplesAnd16Bits) {
  struct Case {
    uint32_t samples, photometric, bits;
    Bytes data;
    std::string last;
  };
  // With predictor 2 (tag 317) each sample adds the same channel of the pixel before it: 10, 5, 5
  // gives 20 = 0x14 at x = 2, and for RGB 10 + 1 + 2 = 13, 20 + 1 + 2 = 23, 30 + 1 + 2 = 33; the
  // 16-bit case reads 0x1000 three times in little-endian order.
  const Case cases[] = {
      {1, 1, 8, {10, 5, 5}, "141414"},
      {3, 2, 8, {10, 20, 30, 1, 1, 1, 2, 2, 2}, "0d1721"},
      {4, 2, 8, {10, 20, 30, 255, 1, 1, 1, 0, 2, 2, 2, 0}, "0d1721"},
      {1, 1, 16, {0x00, 0x10, 0x00, 0x10, 0x00, 0x10}, "2f2f2f"},  // 0x3000 -> 0x2f
  };
  for (const Case& c : cases) {
    TiffBuilder b = basicTiff(3, 1, c.bits, c.samples, c.photometric, 5, lzwEncode(c.data));
    b.Set(317, {2});
    if (c.samples == 4) b.Set(338, {2});
    TTIFFGraphic reader;
    load(reader, b.Build());
    EXPECT_EQ(rgb(reader, 2, 0), c.last) << c.samples << " samples";
  }
}

TEST(TIFF, SubsampledYCbCrDefaultsToTwoByTwo) {
  // 2 x 2 pixels in one unit: Y00 Y01 Y10 Y11 Cb Cr; neutral chroma gives gray.
  TTIFFGraphic reader;
  // Photometric 6 without a subsampling tag: the 2 x 2 default puts four lumas before one Cb, Cr
  // pair, and Cb = Cr = 128 leaves each pixel at its luma, 10 at (0, 0) and 40 at (1, 1).
  load(reader, basicTiff(2, 2, 8, 3, 6, 1, {10, 20, 30, 40, 128, 128}).Build());
  EXPECT_EQ(reader.Properties().YCbCrSubsampling[0], 2);
  EXPECT_EQ(rgb(reader, 0, 0), "0a0a0a");
  EXPECT_EQ(rgb(reader, 1, 1), "282828");
}

TEST(TIFF, CMYKIsConverted) {
  TTIFFGraphic reader;
  // Photometric 5: no ink reads white and full cyan alone reads 00ffff.
  load(reader, basicTiff(2, 1, 8, 4, 5, 1, {0, 0, 0, 0, 255, 0, 0, 0}).Build());
  EXPECT_EQ(reader.Properties().ColorScheme, csCMYK);
  EXPECT_EQ(rgb(reader, 0, 0), "ffffff");
  EXPECT_EQ(rgb(reader, 1, 0), "00ffff");
}

TEST(TIFF, HostileStripsLeaveBlankRowsAndNeverReadOutside) {
  TiffBuilder b = basicTiff(4, 4, 8, 1, 1, 1, {});
  b.stripTags = false;
  // With one row per strip, row 0 reads 4 bytes from offset 8, row 1's offset lies far past the
  // end, row 2's count is 0xFFFFFFFF and row 3 has 2 of its 4 bytes; the load must finish with all
  // four rows and row 1 black.
  b.Set(278, {1}).Set(273, {8, 0xFFFFFFF0, 8, 9}, 4).Set(279, {4, 4, 0xFFFFFFFF, 2}, 4);
  TTIFFGraphic reader;
  ASSERT_NO_THROW(load(reader, b.Build()));
  EXPECT_EQ(reader.Height(), 4);
  EXPECT_EQ(rgb(reader, 0, 1), "000000");
}

TEST(TIFF, MissingStripsAreInvalid) {
  TiffBuilder b = basicTiff(4, 4, 8, 1, 1, 1, {});
  // With no strips Build writes no offset or count tags.
  b.strips.clear();
  EXPECT_EQ(loadError(b.Build()), "Invalid TIFF Image");
}

TEST(TIFF, SamplesMustMatchThePhotometricInterpretation) {
  // RGB with one sample per pixel once read past the row (fuzzer finding).
  EXPECT_EQ(loadError(basicTiff(4, 1, 8, 1, 2, 1, Bytes(4)).Build()), "Unsupported TIFF Image");
  // CMYK with three samples and YCbCr with two are refused the same way.
  EXPECT_EQ(loadError(basicTiff(4, 1, 8, 3, 5, 1, Bytes(12)).Build()), "Unsupported TIFF Image");
  EXPECT_EQ(loadError(basicTiff(4, 1, 8, 2, 6, 1, Bytes(8)).Build()), "Unsupported TIFF Image");
}

TEST(TIFF, CCITTNeedsOneBit) {
  // Compression 2 is a bilevel coding, so 8 bits per sample is refused.
  EXPECT_EQ(loadError(basicTiff(4, 1, 8, 1, 0, 2, Bytes(4)).Build()), "Unsupported TIFF Image");
}

// ---- JPEG ----------------------------------------------------------------------------------

Bytes encodeJpeg(int w, int h, int components) {
  // Every pixel is (200, 100, 50), or gray 200, so decoded colours can be checked with near()
  // despite lossy coding. jpeg_mem_dest allocates the output, whose size is final after
  // jpeg_finish_compress; it is copied out and released with free.
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * components);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x)
      for (int i = 0; i < components; ++i)
        row[static_cast<size_t>(x) * components + i] = static_cast<uint8_t>(i == 0   ? 200
                                                                            : i == 1 ? 100
                                                                                     : 50);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  Bytes result(out, out + size);
  std::free(out);
  jpeg_destroy_compress(&c);
  return result;
}

// Allows 3 per channel for the lossy coding.
bool near(const TRGBQuad& c, int r, int g, int b) {
  return std::abs(c.rgbRed - r) <= 3 && std::abs(c.rgbGreen - g) <= 3 &&
         std::abs(c.rgbBlue - b) <= 3;
}

TEST(JPEG, PropertiesFromTheHeaderOnly) {
  const Bytes rgbJpeg = encodeJpeg(40, 24, 3), grayJpeg = encodeJpeg(40, 24, 1);
  TJPEGGraphic reader;
  // The header up to the start of scan and a little of the scan: no picture data to speak of.
  size_t sos = 2;
  while (sos + 1 < rgbJpeg.size() && !(rgbJpeg[sos] == 0xFF && rgbJpeg[sos + 1] == 0xDA)) ++sos;
  ASSERT_LT(sos + 20, rgbJpeg.size());
  TMemoryStream stream(Bytes(rgbJpeg.begin(), rgbJpeg.begin() + static_cast<long>(sos + 20)));
  ASSERT_TRUE(reader.ReadProperties(stream, 0));
  EXPECT_EQ(reader.Properties().Width, 40);
  EXPECT_EQ(reader.Properties().ColorScheme, csRGB);
  EXPECT_EQ(reader.Properties().Compression, ctJPEG);
  EXPECT_EQ(reader.Properties().BitsPerPixel, 24);
  TMemoryStream grayStream(grayJpeg);
  // The same reader is reused; the gray stream reports 8 bits per pixel.
  ASSERT_TRUE(reader.ReadProperties(grayStream, 0));
  EXPECT_EQ(reader.Properties().BitsPerPixel, 8);
  TMemoryStream junk(Bytes{1, 2, 3});
  // Three bytes with no JPEG marker make ReadProperties return false rather than throw.
  EXPECT_FALSE(reader.ReadProperties(junk, 0));
}

TEST(JPEG, ScalesAndFullSize) {
  const Bytes jpeg = encodeJpeg(64, 40, 3);
  // Each scale divides both sides: 64 x 40 becomes 32 x 20, 16 x 10 and 8 x 5, while FullWidth and
  // FullHeight keep the stored size.
  const std::pair<TJPEGGraphic::TScale, int> scales[] = {{TJPEGGraphic::TScale::jsFullSize, 64},
                                                         {TJPEGGraphic::TScale::jsHalf, 32},
                                                         {TJPEGGraphic::TScale::jsQuarter, 16},
                                                         {TJPEGGraphic::TScale::jsEighth, 8}};
  for (const auto& [scale, width] : scales) {
    TJPEGGraphic reader;
    reader.SetScale(scale);
    load(reader, jpeg);
    EXPECT_EQ(reader.Width(), width);
    EXPECT_EQ(reader.Height(), 40 * width / 64);
    EXPECT_EQ(reader.FullWidth(), 64);
    EXPECT_EQ(reader.FullHeight(), 40);
    EXPECT_EQ(reader.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_TRUE(near(reader.PixelColor(width - 1, 0), 200, 100, 50)) << rgb(reader, width - 1, 0);
  }
}

TEST(JPEG, GrayGivesAnEightBitGrayBitmap) {
  TJPEGGraphic reader;
  load(reader, encodeJpeg(16, 16, 1));
  EXPECT_EQ(reader.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_TRUE(near(reader.PixelColor(5, 5), 200, 200, 200));
}

TEST(JPEG, TruncatedAndGarbageDataFail) {
  Bytes jpeg = encodeJpeg(64, 64, 3);
  // Half a stream, a bare frame marker with a length and no body, and an empty stream all fail
  // with one message.
  jpeg.resize(jpeg.size() / 2);
  EXPECT_EQ(loadError<TJPEGGraphic>(jpeg), "Invalid JPEG Image");
  EXPECT_EQ(loadError<TJPEGGraphic>(Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0, 2}), "Invalid JPEG Image");
  EXPECT_EQ(loadError<TJPEGGraphic>(Bytes{}), "Invalid JPEG Image");
}

TEST(JPEG, TruncatedCorpusFileFails) {
  TJPEGGraphic reader;
  TFileStream stream(test::CorpusDir() / "jpeg" / "pillow_truncated_jpeg.jpg");
  // Only EInvalidGraphic is caught; a load that succeeds records a failure and any other exception
  // fails the test.
  try {
    reader.LoadFromStream(stream);
    ADD_FAILURE() << "a truncated progressive JPEG decoded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Invalid JPEG Image");
  }
}

TEST(JPEG, MissingEndMarkerStillDecodes) {
  Bytes jpeg = encodeJpeg(16, 16, 3);
  jpeg.resize(jpeg.size() - 2);  // FF D9
  // An empty message means the load threw nothing.
  EXPECT_EQ(loadError<TJPEGGraphic>(jpeg), "");
}

TEST(TIFF, NewStyleJPEGIsDecodedAndReported) {
  // Compression 7 with photometric 6; the whole JPEG stream is the single strip.
  TiffBuilder b = basicTiff(32, 16, 8, 3, 6, 7, encodeJpeg(32, 16, 3));
  TTIFFGraphic reader;
  load(reader, b.Build());
  EXPECT_EQ(CompressionText(reader.Properties().Compression), "JPEG Compression");
  EXPECT_TRUE(near(reader.PixelColor(31, 15), 200, 100, 50)) << rgb(reader, 31, 15);
}

TEST(TIFF, NewStyleJPEGWithSharedTables) {
  // Split a full JPEG stream into a tables-only stream (SOI, DQT, DHT, EOI) and an image stream
  // (everything without DQT and DHT), as TIFF writers do.
  const Bytes jpeg = encodeJpeg(16, 16, 1);
  Bytes tables = {0xFF, 0xD8}, image = {0xFF, 0xD8};
  size_t i = 2;
  // Each segment before the scan is FF, a type byte and a big-endian length counting its own two
  // bytes; quantisation (DB) and Huffman (C4) tables go to the tables stream, the rest, frame
  // header included, to the image stream.
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
    const size_t length = static_cast<size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
    Bytes& to = (jpeg[i + 1] == 0xDB || jpeg[i + 1] == 0xC4) ? tables : image;
    to.insert(to.end(), jpeg.begin() + i, jpeg.begin() + i + 2 + length);
    i += 2 + length;
  }
  // Everything from the scan marker on, end marker included, stays with the image.
  image.insert(image.end(), jpeg.begin() + i, jpeg.end());
  tables.insert(tables.end(), {0xFF, 0xD9});
  TiffBuilder b = basicTiff(16, 16, 8, 1, 1, 7, image);
  std::vector<uint32_t> raw(tables.begin(), tables.end());
  // Tag 347 carries the tables stream as UNDEFINED bytes, one value per byte; the image without it
  // has no tables and is invalid.
  b.Set(347, raw, 7);
  TTIFFGraphic reader;
  load(reader, b.Build());
  EXPECT_TRUE(near(reader.PixelColor(3, 3), 200, 200, 200)) << rgb(reader, 3, 3);
  EXPECT_EQ(loadError(basicTiff(16, 16, 8, 1, 1, 7, image).Build()), "Invalid TIFF Image");
}

// ---- EPS -----------------------------------------------------------------------------------

Bytes epsWith(const Bytes& tiff, uint32_t offset, uint32_t length) {
  // The binary EPS header is 30 bytes including its signature; the 32-bit little-endian values at
  // 20 and 24 give the TIFF preview's offset and length, and PostScript text follows the preview.
  Bytes eps = {0xC5, 0xD0, 0xD3, 0xC6};
  eps.resize(30, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) eps[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(20, offset);
  put32(24, length);
  eps.insert(eps.end(), tiff.begin(), tiff.end());
  eps.insert(eps.end(), {'%', '!', 'P', 'S'});
  return eps;
}

TEST(EPS, ReadsTheTIFFPreviewSection) {
  const Bytes tiff = basicTiff(2, 1, 8, 1, 1, 1, {0, 255}).Build();
  TEPSGraphic reader;
  // Offset 30 places the preview right after the header.
  load(reader, epsWith(tiff, 30, static_cast<uint32_t>(tiff.size())));
  EXPECT_EQ(reader.Width(), 2);
  EXPECT_EQ(rgb(reader, 1, 0), "ffffff");
}

TEST(EPS, BadSignatureOrSectionIsInvalid) {
  const Bytes tiff = basicTiff(2, 1, 8, 1, 1, 1, {0, 255}).Build();
  Bytes plain = epsWith(tiff, 30, static_cast<uint32_t>(tiff.size()));
  // Replacing the first signature byte leaves no binary header; then a 2^30 length past the file's
  // end, a zero offset and length, and a bare signature are refused too.
  plain[0] = '%';
  EXPECT_EQ(loadError<TEPSGraphic>(plain), "Invalid EPS Image");
  EXPECT_EQ(loadError<TEPSGraphic>(epsWith(tiff, 30, 1u << 30)), "Invalid EPS Image");
  EXPECT_EQ(loadError<TEPSGraphic>(epsWith(tiff, 0, 0)), "Invalid EPS Image");
  EXPECT_EQ(loadError<TEPSGraphic>(Bytes{0xC5, 0xD0, 0xD3, 0xC6}), "Invalid EPS Image");
  // The section is bounded: a TIFF whose strips lie outside it reads no pixels from beyond.
  EXPECT_EQ(loadError<TEPSGraphic>(epsWith(tiff, 30, 8)), "Invalid EPS Image");
}

// ---- registry ------------------------------------------------------------------------------

TEST(Registry, TiffJpegAndEpsExtensions) {
  // Extensions match in any case, and .jpe, .jfif and .fax select readers as well.
  EXPECT_NE(dynamic_cast<TJPEGGraphic*>(CreateReaderForFile("PHOTO.JPEG").get()), nullptr);
  for (const char* name : {"a.jpg", "a.jpe", "a.jfif"})
    EXPECT_NE(dynamic_cast<TJPEGGraphic*>(CreateReaderForFile(name).get()), nullptr) << name;
  for (const char* name : {"a.tif", "a.TIFF", "scan.fax"})
    EXPECT_NE(dynamic_cast<TTIFFGraphic*>(CreateReaderForFile(name).get()), nullptr) << name;
  EXPECT_NE(dynamic_cast<TEPSGraphic*>(CreateReaderForFile("x.eps").get()), nullptr);
}

}  // namespace
}  // namespace pixolet
