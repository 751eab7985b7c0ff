// The TIFF reader's pass for interleaved RGB and RGBA (8 and 16 bits, either byte order, with and
// without horizontal differencing, uncompressed strips read in place) against pixels worked out
// here the way the general colour conversion does: a 16-bit sample v becomes v * 255 / 65535.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Graphs/ColorManager.h"
#include "Graphs/Formats/FormatTIF.h"
#include "platform/graphics/Stream.h"
#include "support/ByteWriters.h"

namespace pixolet {
namespace {

using test::Bytes;

TEST(Scale16To8, EqualsTheDivisionForEveryValue) {
  for (uint32_t v = 0; v <= 0xFFFF; ++v)
    ASSERT_EQ(Scale16To8(v), static_cast<uint8_t>(v * 255 / 65535)) << v;
}

// Integers in the file's byte order.
struct Writer {
  bool be;
  Bytes out;
  void u16(uint32_t v) { test::PutU16(out, v, be); }
  void u32(uint32_t v) { test::PutU32(out, v, be); }
};

// An uncompressed RGB TIFF of w x h pixels with the given samples (already differenced when
// predictor is 2), rowsPerStrip rows a strip; the last strip is cut by `shortBy` bytes.
Bytes rgbTiff(bool be, unsigned bits, unsigned n, uint32_t w, uint32_t h, uint32_t rowsPerStrip,
              unsigned predictor, const std::vector<uint32_t>& samples, size_t shortBy = 0) {
  Writer o{be, be ? Bytes{'M', 'M'} : Bytes{'I', 'I'}};
  o.u16(42);
  o.u32(8);
  const size_t rowBytes = size_t{w} * n * bits / 8;
  const uint32_t strips = (h + rowsPerStrip - 1) / rowsPerStrip;
  // Directory of 12 entries, then the bits-per-sample values, offsets and counts, then data.
  const uint32_t entries = n == 4 ? 13 : 12;
  const uint32_t extra = 8 + 2 + 12 * entries + 4;
  const uint32_t offsetsAt = extra + 2 * n, countsAt = offsetsAt + 4 * strips;
  const uint32_t dataAt = countsAt + 4 * strips;
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    o.u16(tag);
    o.u16(type);
    o.u32(count);
    if (type == 3 && count == 1) {
      o.u16(value);
      o.u16(0);
    } else {
      o.u32(value);
    }
  };
  o.u16(entries);
  entry(256, 4, 1, w);
  entry(257, 4, 1, h);
  entry(258, 3, n, extra);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 2);
  entry(273, 4, strips, strips == 1 ? dataAt : offsetsAt);
  entry(277, 3, 1, n);
  entry(278, 4, 1, rowsPerStrip);
  const size_t lastRows = h - size_t{rowsPerStrip} * (strips - 1);
  const size_t lastBytes = lastRows * rowBytes - shortBy;
  entry(279, 4, strips, strips == 1 ? static_cast<uint32_t>(lastBytes) : countsAt);
  entry(284, 3, 1, 1);
  entry(317, 3, 1, predictor);
  if (n == 4) entry(338, 3, 1, 2);  // straight alpha
  entry(339, 3, 1, 1);
  o.u32(0);
  for (unsigned i = 0; i < n; ++i) o.u16(bits);
  if (strips > 1) {
    for (uint32_t s = 0; s < strips; ++s)
      o.u32(static_cast<uint32_t>(dataAt + s * rowsPerStrip * rowBytes));
    for (uint32_t s = 0; s < strips; ++s)
      o.u32(static_cast<uint32_t>(s + 1 < strips ? rowsPerStrip * rowBytes : lastBytes));
  }
  EXPECT_EQ(o.out.size(), dataAt);
  for (uint32_t v : samples) {
    if (bits == 8)
      o.out.push_back(static_cast<uint8_t>(v));
    else
      o.u16(v);
  }
  o.out.resize(o.out.size() - shortBy);
  return o.out;
}

void check(bool be, unsigned bits, unsigned n, unsigned predictor, size_t shortBy) {
  const uint32_t w = 7, h = 5, rowsPerStrip = 2;
  const uint32_t top = bits == 8 ? 0xFF : 0xFFFF;
  std::vector<uint32_t> truth(size_t{w} * h * n), stored(truth.size());
  uint32_t seed = 12345 + bits + predictor * 7 + (be ? 1 : 0);
  for (auto& v : truth) {
    seed = seed * 1103515245 + 12345;
    v = (seed >> 8) & top;
  }
  for (size_t i = 0; i < truth.size(); ++i) {
    const bool first = (i / n) % w == 0;
    stored[i] = predictor == 2 && !first ? (truth[i] - truth[i - n]) & top : truth[i];
  }
  const Bytes file = rgbTiff(be, bits, n, w, h, rowsPerStrip, predictor, stored, shortBy);
  TTIFFGraphic reader;
  TMemoryStream stream(file);
  reader.LoadFromStream(stream);
  ASSERT_EQ(reader.Width(), static_cast<int>(w));
  ASSERT_EQ(reader.PixelFormat(), n == 4 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
  // Samples cut off at the end read as zero (before the differencing is undone).
  const size_t sampleBytes = bits / 8, total = truth.size() * sampleBytes;
  const size_t firstMissing = (total - shortBy) / sampleBytes;
  for (uint32_t y = 0; y < h; ++y) {
    uint32_t acc[4] = {0, 0, 0, 0};
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t expect[4] = {0, 0, 0, 255};
      for (unsigned c = 0; c < n; ++c) {
        const size_t i = (size_t{y} * w + x) * n + c;
        const uint32_t s = i < firstMissing ? stored[i] : 0;
        acc[c] = predictor == 2 ? (acc[c] + s) & top : s;
        expect[c] =
            bits == 8 ? static_cast<uint8_t>(acc[c]) : static_cast<uint8_t>(acc[c] * 255 / 65535);
      }
      const TRGBQuad got = reader.PixelColor(static_cast<int>(x), static_cast<int>(y));
      ASSERT_EQ(got.rgbRed, expect[0]) << x << "," << y;
      ASSERT_EQ(got.rgbGreen, expect[1]) << x << "," << y;
      ASSERT_EQ(got.rgbBlue, expect[2]) << x << "," << y;
      if (n == 4) {
        ASSERT_EQ(got.rgbReserved, expect[3]) << x << "," << y;
      }
    }
  }
}

TEST(TIFFRGBPass, MatchesTheGeneralConversionForRGBAndRGBA) {
  for (unsigned n : {3u, 4u})
    for (bool be : {false, true})
      for (unsigned bits : {8u, 16u})
        for (unsigned predictor : {1u, 2u})
          for (size_t shortBy : {size_t{0}, size_t{6}}) {
            SCOPED_TRACE(testing::Message() << "samples " << n << " be " << be << " bits " << bits
                                            << " predictor " << predictor << " short " << shortBy);
            check(be, bits, n, predictor, shortBy);
          }
}

}  // namespace
}  // namespace pixolet
