#include "Graphs/Formats/FormatPPM.h"

#include <vector>

#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr std::string_view kHeaderName = "PBM, PGM or PPM";
constexpr std::string_view kDataName = "PPM";

[[noreturn]] void InvalidHeader() {
  ThrowInvalid(kHeaderName);
}
[[noreturn]] void InvalidData() {
  ThrowInvalid(kDataName);
}

bool IsBlank(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips blanks and "#" comments (a comment runs to the end of its line).
void SkipBlanks(ByteReader& r) {
  while (!r.AtEnd()) {
    const uint8_t c = r.Peek(1)[0];
    if (c == '#') {
      while (!r.AtEnd() && r.Peek(1)[0] != '\n' && r.Peek(1)[0] != '\r') r.Skip(1);
    } else if (IsBlank(c)) {
      r.Skip(1);
    } else {
      return;
    }
  }
}

// A decimal number after blanks; the owner's failure for anything else or above limit.
uint32_t Number(ByteReader& r, uint32_t limit) {
  SkipBlanks(r);
  uint64_t value = 0;
  size_t digits = 0;
  while (!r.AtEnd() && r.Peek(1)[0] >= '0' && r.Peek(1)[0] <= '9') {
    value = value * 10 + (r.U8() - '0');
    if (value > limit) r.Fail();
    ++digits;
  }
  if (digits == 0) r.Fail();
  return static_cast<uint32_t>(value);
}

struct PnmHeader {
  int kind = 0;  // 1..6
  uint32_t width = 0, height = 0, maxval = 1;
  size_t dataStart = 0;

  bool Raw() const { return kind >= 4; }
  bool Bilevel() const { return kind == 1 || kind == 4; }
  unsigned Channels() const { return kind == 3 || kind == 6 ? 3 : 1; }
  uint64_t Samples() const { return uint64_t{width} * height * Channels(); }
};

// Magic, width, height and (but for bitmaps) maxval; throws the header error.
PnmHeader ParseHeader(std::span<const uint8_t> bytes) {
  ByteReader r(bytes, [] { InvalidHeader(); });
  PnmHeader h;
  if (r.U8() != 'P') InvalidHeader();
  const uint8_t kind = r.U8();
  if (kind < '1' || kind > '6') InvalidHeader();
  h.kind = kind - '0';
  constexpr uint32_t kMaxSide = 0x7FFFFFFF;
  h.width = Number(r, kMaxSide);
  h.height = Number(r, kMaxSide);
  if (!h.Bilevel()) h.maxval = Number(r, 65535);
  if (h.width == 0 || h.height == 0 || h.maxval == 0) InvalidHeader();
  if (h.Raw()) {
    // One blank ends the header; a comment there ends with its line break.
    if (!r.AtEnd() && r.Peek(1)[0] == '#') {
      while (!r.AtEnd() && r.Peek(1)[0] != '\n' && r.Peek(1)[0] != '\r') r.Skip(1);
    }
    if (!IsBlank(r.U8())) InvalidHeader();
  }
  h.dataStart = r.Position();
  return h;
}

// Brings samples of 0..maxval to 0..255, rounding.
class SampleScale {
 public:
  explicit SampleScale(uint32_t maxval) : maxval_(maxval) {}
  uint8_t operator()(uint32_t v) const {
    if (v >= maxval_) return 255;
    if (maxval_ == 255) return static_cast<uint8_t>(v);
    return static_cast<uint8_t>((v * 255u + maxval_ / 2) / maxval_);
  }

 private:
  uint32_t maxval_;
};

// Whether the data can hold the picture, checked before any allocation (products of the
// header's sides cannot overflow 64 bits, but twice them can, so sizes are divided instead).
bool DataFits(const PnmHeader& h, size_t remaining) {
  switch (h.kind) {
    case 1:  // one digit per pixel
      return h.Samples() <= remaining;
    case 2:
    case 3:  // a number and a blank per sample
      return h.Samples() <= (uint64_t{remaining} + 1) / 2;
    case 4:
      return uint64_t{(h.width + 7) / 8} * h.height <= remaining;
    default:
      return h.Samples() <= remaining / (h.maxval > 255 ? 2 : 1);
  }
}

// Reads one row of samples (8-bit, scaled) into row.
void ReadRow(ByteReader& r, const PnmHeader& h, const SampleScale& scale,
             std::vector<uint8_t>& row) {
  const size_t n = row.size();
  if (h.kind == 1) {
    for (size_t i = 0; i < n; ++i) {
      SkipBlanks(r);
      const uint8_t c = r.U8();
      if (c != '0' && c != '1') InvalidData();
      row[i] = c == '1';
    }
  } else if (!h.Raw()) {
    for (size_t i = 0; i < n; ++i) row[i] = scale(Number(r, UINT32_MAX / 256));
  } else if (h.maxval > 255) {
    for (size_t i = 0; i < n; ++i) row[i] = scale(r.U16BE());
  } else {
    const auto bytes = r.Bytes(n);
    for (size_t i = 0; i < n; ++i) row[i] = scale(bytes[i]);
  }
}

}  // namespace

bool TPPMGraphic::ReadProperties(TStream& stream, int imageIndex) {
  return ParseProperties(stream, imageIndex, [&](ByteReader& r) {
    const PnmHeader h = ParseHeader(r.Bytes(r.Remaining()));
    TImageProperties& p = properties_;
    p.Version = h.kind;
    p.Width = static_cast<int32_t>(h.width);
    p.Height = static_cast<int32_t>(h.height);
    p.SamplesPerPixel = static_cast<uint8_t>(h.Channels());
    p.BitsPerSample = h.Bilevel() ? 1 : h.maxval > 255 ? 16 : 8;
    p.BitsPerPixel = static_cast<uint8_t>(h.Bilevel() ? 1 : 8 * h.Channels());
    p.ColorScheme = h.Channels() == 3 ? csRGB : csG;
    if (h.Bilevel()) p.Options = ioZeroIsWhite;
    p.Compression = ctNone;
  });
}

void TPPMGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  if (!ReadProperties(stream, 0)) InvalidHeader();
  stream.SetPosition(start);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> bytes = StreamBytes(stream, holder);
  const PnmHeader h = ParseHeader(bytes);
  ByteReader r(bytes, [] { InvalidData(); });
  r.Seek(h.dataStart);
  if (!DataFits(h, r.Remaining())) InvalidData();

  TColorManager& cm = colorManager_;
  cm.SetSource(h.Bilevel() ? 1 : 8, static_cast<uint8_t>(h.Channels()),
               h.Channels() == 3 ? csRGB : csG, 0);
  cm.SetTargetFromSource();
  const int width = static_cast<int>(h.width), height = static_cast<int>(h.height);
  PrepareBitmap(width, height);
  if (h.Channels() == 1) SetPalette(cm.CreateGrayscalePalette(h.Bilevel()));

  const SampleScale scale(h.maxval);
  std::vector<uint8_t> row(h.kind == 4 ? 0 : size_t{h.width} * h.Channels());
  for (int y = 0; y < height; ++y) {
    uint8_t* line = ScanLine(y);
    if (h.kind == 4) {  // packed like the bitmap's own rows, 1 is black as in the palette
      const auto packed = r.Bytes((h.width + 7) / 8);
      std::copy(packed.begin(), packed.end(), line);
      continue;
    }
    ReadRow(r, h, scale, row);
    if (h.kind == 1) {
      for (size_t x = 0; x < row.size(); ++x)
        if (row[x]) line[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    } else if (h.Channels() == 1) {
      std::copy(row.begin(), row.end(), line);
    } else {
      const uint8_t* planes[] = {row.data()};
      cm.ConvertRow(planes, line, h.width);
    }
  }
  stream.SetPosition(start + static_cast<int64_t>(r.Position()));
}

}  // namespace pixolet
