/*
 * Reads an X bitmap in two passes over the same text. ReadProperties parses only the header into
 * the properties record. LoadFromStream rewinds, parses the header again, and collects every
 * hexadecimal token up to "}" before it sizes the picture. Tokens feeds both parsers, and Side and
 * Hex check the numbers. Each row is then expanded to RGB triples of 0 or 255 and converted into
 * the bitmap's scan lines.
 */
#include "Graphs/Formats/FormatXBM.h"

#include <string_view>
#include <vector>

namespace pixolet {

namespace {

constexpr std::string_view kXBM = "XBM";

[[noreturn]] void Invalid() {
  ThrowInvalid(kXBM);
}

// Commas and semicolons count as blanks, so "0x3c,0x00};" splits into "0x3c", "0x00" and "}", and
// the trailing ";" yields nothing.
bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == ',' ||
         c == ';';
}

// Splits C text into blank- or comma-separated tokens; "{" and "}" are tokens of their own.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}

  // The next token, empty at the end.
  std::string_view Next() {
    while (pos_ < text_.size() && IsSeparator(text_[pos_])) ++pos_;
    const size_t begin = pos_;
    if (pos_ < text_.size() && (text_[pos_] == '{' || text_[pos_] == '}'))
      return text_.substr(pos_++, 1);
    while (pos_ < text_.size() && !IsSeparator(text_[pos_]) && text_[pos_] != '{' &&
           text_[pos_] != '}')
      ++pos_;
    return text_.substr(begin, pos_ - begin);
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A decimal side of 1..2^31-1; 0 for anything else.
int32_t Side(std::string_view token) {
  // At most 10 digits keeps the int64 sum far from overflow. A value above INT32_MAX, such as
  // 4294967296, gives 0, just like a non-digit.
  if (token.empty() || token.size() > 10) return 0;
  int64_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value > 0 && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

// "0x3c" up to limit; -1 for anything else.
int32_t Hex(std::string_view token, uint32_t limit) {
  if (token.size() < 3 || token[0] != '0' || (token[1] != 'x' && token[1] != 'X')) return -1;
  uint32_t value = 0;
  for (char c : token.substr(2)) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return -1;
    value = value * 16 + static_cast<uint32_t>(d);
    // Checking after each digit keeps value at most limit * 16 + 15, so it never wraps. With limit
    // 255, "0x1ff" fails at its third digit (511).
    if (value > limit) return -1;
  }
  return static_cast<int32_t>(value);
}

struct XbmHeader {
  int32_t width = 0, height = 0;
  bool shorts = false;  // X10: 16 pixels per token
};

// Reads up to and including "{"; false without both sides or without "{".
bool ParseHeader(Tokens& tokens, XbmHeader& h) {
  // Any token containing "width" or "height" takes the next token as its side, so "#define
  // foo_width 16" sets 16. Other tokens, such as the type names and "=", are passed over.
  for (std::string_view t = tokens.Next(); !t.empty(); t = tokens.Next()) {
    if (t == "{") return h.width > 0 && h.height > 0;
    if (t == "short") h.shorts = true;
    if (t.find("width") != std::string_view::npos) {
      h.width = Side(tokens.Next());
      if (h.width == 0) return false;
    } else if (t.find("height") != std::string_view::npos) {
      h.height = Side(tokens.Next());
      if (h.height == 0) return false;
    }
  }
  return false;
}

std::string_view TextOf(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

bool TXBMGraphic::ReadProperties(TStream& stream, int imageIndex) {
  TCommonGraphic::ReadProperties(stream, imageIndex);
  std::vector<uint8_t> holder;
  Tokens tokens(TextOf(StreamBytes(stream, holder)));
  XbmHeader h;
  if (!ParseHeader(tokens, h)) return false;
  TImageProperties& p = properties_;
  p.Width = h.width;
  p.Height = h.height;
  p.ColorScheme = csBW;
  p.BitsPerSample = 1;
  p.SamplesPerPixel = 1;
  p.BitsPerPixel = 1;
  p.Compression = ctNone;
  return true;
}

void TXBMGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  if (!ReadProperties(stream, 0)) Invalid();
  // The stream is rewound so the second parse sees the text ReadProperties accepted. The header
  // parse below repeats a check that already passed, so its result is not tested.
  stream.SetPosition(start);
  std::vector<uint8_t> holder;
  Tokens tokens(TextOf(StreamBytes(stream, holder)));
  XbmHeader h;
  ParseHeader(tokens, h);

  // The data first: its length bounds the picture before the bitmap is allocated.
  const unsigned bitsPerToken = h.shorts ? 16 : 8;
  std::vector<uint16_t> data;
  for (std::string_view t = tokens.Next(); t != "}"; t = tokens.Next()) {
    if (t.empty()) Invalid();  // no "}"
    // A token must fit its unit: at most 0xFF for bytes and 0xFFFF for X10 shorts.
    const int32_t v = Hex(t, (1u << bitsPerToken) - 1);
    if (v < 0) Invalid();
    data.push_back(static_cast<uint16_t>(v));
  }
  // Rows are padded to whole tokens: a width of 10 with bytes needs (10 + 7) / 8 = 2 tokens per
  // row. Tokens past the last row are ignored, and the product is taken in 64 bits so it cannot
  // overflow.
  const uint64_t tokensPerRow =
      (uint64_t{static_cast<uint32_t>(h.width)} + bitsPerToken - 1) / bitsPerToken;
  if (tokensPerRow * static_cast<uint32_t>(h.height) > data.size()) Invalid();

  TColorManager& cm = colorManager_;
  cm.SetSource(8, 3, csRGB, 0);
  cm.SetTargetFromSource();
  PrepareBitmap(h.width, h.height);
  std::vector<uint8_t> row(size_t{3} * static_cast<uint32_t>(h.width));
  for (int y = 0; y < h.height; ++y) {
    const uint16_t* bits = data.data() + tokensPerRow * static_cast<uint32_t>(y);
    for (int x = 0; x < h.width; ++x) {
      // The least significant bit is leftmost: pixel 10 of a byte row is bit 2 of the row's second
      // token.
      const bool set = (bits[x / bitsPerToken] >> (x % bitsPerToken)) & 1;
      const uint8_t v = set ? 0 : 255;
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
    }
    const uint8_t* planes[] = {row.data()};
    cm.ConvertRow(planes, ScanLine(y), static_cast<unsigned>(h.width));
  }
}

}  // namespace pixolet
