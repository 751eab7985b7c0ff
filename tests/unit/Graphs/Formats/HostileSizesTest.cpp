// Headers of a few bytes claiming a picture at the pixel limit: each reader compares the bytes
// its claimed picture needs with what the data present can produce at its compression's largest
// expansion, and fails with its own message before it allocates the picture. The loads run
// with the address space the process may map limited to a little more than it maps already,
// so a reader that allocates first fails with std::bad_alloc instead of its message.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "Graphs/Decoders/ExpansionLimits.h"
#include "Graphs/Formats/FormatEPS.h"
#include "Graphs/Formats/FormatGIF.h"
#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/Formats/FormatPSD.h"
#include "Graphs/Formats/FormatPSP.h"
#include "Graphs/Formats/FormatTIF.h"
#include "Graphs/Formats/JPEGEncoder.h"
#include "support/ByteWriters.h"

#if defined(__SANITIZE_ADDRESS__)
#define PIXOLET_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXOLET_ADDRESS_SANITIZER 1
#endif
#endif

namespace pixolet {
namespace {

using test::Append;
using test::Bytes;
using test::PutU16BE;
using test::PutU16LE;
using test::PutU32BE;
using test::PutU32LE;

// While it lives, the process may map only what it maps now plus headroom. Not under
// AddressSanitizer, which needs terabytes of address space for its shadow memory.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(uint64_t headroom) {
#ifndef PIXOLET_ADDRESS_SANITIZER
    uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    if (pages == 0 || ::getrlimit(RLIMIT_AS, &old_) != 0) return;
    const rlimit limit{static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + headroom),
                       old_.rlim_max};
    set_ = ::setrlimit(RLIMIT_AS, &limit) == 0;
#else
    (void)headroom;
#endif
  }
  ~AddressSpaceLimit() {
    if (set_) ::setrlimit(RLIMIT_AS, &old_);
  }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

 private:
  rlimit old_{};
  bool set_ = false;
};

// 16384 x 16384 = 2^28 pixels, the largest picture any reader allows.
constexpr uint32_t kSide = 16384;

// GIF: the logical screen and the image 16384 x 16384, 5 bytes of LZW data (32 bytes in all).
Bytes HugeGif() {
  Bytes b = test::BytesOf("GIF89a");
  PutU16LE(b, kSide);
  PutU16LE(b, kSide);
  Append(b, Bytes{0, 0, 0});  // no global table
  b.push_back(0x2C);
  Append(b, Bytes(8, 0));  // at 0, 0 with the screen's size
  b.push_back(0);
  b.push_back(2);  // minimum code size
  Append(b, Bytes{5, 0x44, 0x01, 0x02, 0x03, 0x04, 0});
  b.push_back(0x3B);
  return b;
}

// TIFF: one 8-bit gray strip (1 bit for CCITT) of the given bytes, 16384 x 16384.
Bytes HugeTiff(uint16_t compression, const Bytes& strip) {
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  const uint32_t dataAt = 8 + 2 + 9 * 12 + 4;
  const Entry entries[] = {
      {256, 4, kSide},       {257, 4, kSide}, {258, 3, compression == 3 ? 1u : 8u},
      {259, 3, compression}, {262, 3, 1},     {273, 4, dataAt},
      {277, 3, 1},           {278, 4, kSide}, {279, 4, static_cast<uint32_t>(strip.size())}};
  Bytes b = {'I', 'I'};
  PutU16LE(b, 42);
  PutU32LE(b, 8);
  PutU16LE(b, 9);
  for (const Entry& e : entries) {
    PutU16LE(b, e.tag);
    PutU16LE(b, e.type);
    PutU32LE(b, 1);
    if (e.type == 3) {
      PutU16LE(b, e.value);
      PutU16LE(b, 0);
    } else {
      PutU32LE(b, e.value);
    }
  }
  PutU32LE(b, 0);
  Append(b, strip);
  return b;
}

// A DOS EPS file whose TIFF preview is the hostile TIFF.
Bytes HugeEps() {
  const Bytes tiff = HugeTiff(5, Bytes(20, 0x80));
  Bytes b = {0xC5, 0xD0, 0xD3, 0xC6};
  for (int i = 0; i < 4; ++i) PutU32LE(b, 0);  // no PostScript, no metafile
  PutU32LE(b, 30);
  PutU32LE(b, static_cast<uint32_t>(tiff.size()));
  PutU16LE(b, 0xFFFF);
  Append(b, tiff);
  return b;
}

// JPEG: a real 16 x 16 baseline picture whose frame header claims 16384 x 16384.
Bytes HugeJpeg() {
  TBitmap small;
  small.SetSize(16, 16);
  TMemoryStream stream;
  SaveJpeg(small, stream, 75);
  Bytes b(stream.Data().begin(), stream.Data().end());
  for (size_t i = 0; i + 8 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
      b[i + 5] = b[i + 7] = kSide >> 8;
      b[i + 6] = b[i + 8] = kSide & 0xFF;
      break;
    }
  return b;
}

// Photoshop: 262144 x 1024 gray (2^28 pixels) with ten bytes of image data.
Bytes HugePsd(uint16_t compression) {
  Bytes b = test::BytesOf("8BPS");
  PutU16BE(b, 1);
  Append(b, Bytes(6, 0));
  PutU16BE(b, 1);                              // channels
  PutU32BE(b, 1024);                           // height
  PutU32BE(b, 262144);                         // width
  PutU16BE(b, 8);                              // depth
  PutU16BE(b, 1);                              // grayscale
  for (int i = 0; i < 3; ++i) PutU32BE(b, 0);  // colour data, resources, layers
  PutU16BE(b, compression);
  if (compression == 1)
    for (int row = 0; row < 1024; ++row) PutU16BE(b, row == 0 ? 10 : 0);
  Append(b, Bytes{0x81, 7, 0x81, 7, 0x81, 7, 0x81, 7, 0x81, 7});
  return b;
}

// Paint Shop Pro (version 5): a 16384 x 16384 canvas whose one layer is 16 x 16, three
// run-length channels of four bytes.
Bytes PspBlock(uint16_t id, const Bytes& data) {
  Bytes b = {'~', 'B', 'K', 0};
  PutU16LE(b, id);
  PutU32LE(b, static_cast<uint32_t>(data.size()));
  Append(b, data);
  return b;
}

Bytes HugePsp() {
  Bytes b(32, 0);
  const std::string_view signature("Paint Shop Pro Image File\n\x1a", 27);
  std::copy(signature.begin(), signature.end(), b.begin());
  PutU16LE(b, 5);
  PutU16LE(b, 0);
  Bytes attributes;
  PutU32LE(attributes, 46);
  PutU32LE(attributes, kSide);
  PutU32LE(attributes, kSide);
  Append(attributes, Bytes(8 + 1, 0));  // resolution and its unit
  PutU16LE(attributes, 1);              // run-length
  PutU16LE(attributes, 24);
  attributes.resize(46, 0);
  Append(b, PspBlock(0, attributes));
  Bytes layer;
  PutU32LE(layer, 39);  // the layer's information chunk
  PutU16LE(layer, 0);   // no name
  layer.push_back(0);
  for (int rect = 0; rect < 2; ++rect)
    for (uint32_t v : {0u, 0u, 16u, 16u}) PutU32LE(layer, v);
  for (uint16_t channel = 1; channel <= 3; ++channel) {
    Bytes c;
    PutU32LE(c, 16);
    PutU32LE(c, 4);    // packed
    PutU32LE(c, 256);  // unpacked
    PutU16LE(c, 0);    // the image, not a mask
    PutU16LE(c, channel);
    Append(c, Bytes{0x80 | 127, 9, 0x80 | 127, 9});
    Append(layer, PspBlock(5, c));
  }
  Append(b, PspBlock(3, PspBlock(4, layer)));
  return b;
}

TEST(HostileSizes, ReadersRefuseDataThatCannotMakeTheClaimedPicture) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TCommonGraphic>()> reader;
    Bytes file;
    const char* message;
  } const cases[] = {
      {"GIF", [] { return std::make_unique<TGIFGraphic>(); }, HugeGif(), "Invalid GIF Image"},
      {"TIFF LZW", [] { return std::make_unique<TTIFFGraphic>(); }, HugeTiff(5, Bytes(20, 0x80)),
       "Invalid TIFF Image"},
      {"TIFF PackBits", [] { return std::make_unique<TTIFFGraphic>(); },
       HugeTiff(32773, Bytes{0x81, 7, 0x81, 7}), "Invalid TIFF Image"},
      {"TIFF deflate", [] { return std::make_unique<TTIFFGraphic>(); }, HugeTiff(8, Bytes(100, 0)),
       "Invalid TIFF Image"},
      {"TIFF uncompressed", [] { return std::make_unique<TTIFFGraphic>(); },
       HugeTiff(1, Bytes(64, 0)), "Invalid TIFF Image"},
      {"TIFF CCITT", [] { return std::make_unique<TTIFFGraphic>(); }, HugeTiff(3, Bytes(20, 0)),
       "Invalid TIFF Image"},
      {"EPS preview", [] { return std::make_unique<TEPSGraphic>(); }, HugeEps(),
       "Invalid TIFF Image"},
      {"JPEG", [] { return std::make_unique<TJPEGGraphic>(); }, HugeJpeg(), "Invalid JPEG Image"},
      {"PSD run-length", [] { return std::make_unique<TPSDGraphic>(); }, HugePsd(1),
       "Invalid PSD Image"},
      {"PSD raw", [] { return std::make_unique<TPSDGraphic>(); }, HugePsd(0), "Invalid PSD Image"},
      {"PSP", [] { return std::make_unique<TPSPGraphic>(); }, HugePsp(), "Invalid PSP Image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reader = c.reader();
    TMemoryStream stream(c.file);
    ASSERT_TRUE(reader->ReadProperties(stream, 0));  // the header itself is acceptable
    EXPECT_EQ(uint64_t{static_cast<uint32_t>(reader->Properties().Width)} *
                  static_cast<uint32_t>(reader->Properties().Height),
              uint64_t{1} << 28);
    stream.SetPosition(0);
    std::string message;
    {
      const AddressSpaceLimit limit(uint64_t{128} << 20);
      try {
        reader->LoadFromStream(stream);
      } catch (const std::exception& e) {
        message = e.what();
      }
    }
    EXPECT_EQ(message, c.message);
  }
}

// The bounds themselves: LZW's n codes give at most 1 + 2 + ... + n bytes, each string at most
// the table's 4096.
TEST(HostileSizes, LzwBoundGrowsWithTheSquareOfTheCodes) {
  EXPECT_EQ(MaxLzwOutput(0, 9), 0u);
  EXPECT_EQ(MaxLzwOutput(9, 9), 8u * 9 / 2);           // 8 codes
  EXPECT_EQ(MaxLzwOutput(3, 3), 8u * 9 / 2);           // 8 codes of 3 bits
  EXPECT_EQ(MaxLzwOutput(4608, 9), 4096u * 4097 / 2);  // 4096 codes
  EXPECT_EQ(MaxLzwOutput(4626, 9), 4096u * 4097 / 2 + 16 * 4096);
  EXPECT_EQ(MaxLzwOutput(~uint64_t{0}, 9), ~uint64_t{0});  // saturates
}

}  // namespace
}  // namespace pixolet
