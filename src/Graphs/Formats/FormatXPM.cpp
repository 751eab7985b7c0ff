/*
 * Reads an XPM 3 pixmap from the C string literals of its text. Strings extracts them, and
 * ParseHeader reads the values line and checks that enough strings follow it. LoadFromStream
 * rewinds and reads the text again, maps each colour line's leading characters to an RGB triple,
 * and then expands the pixel rows through that table. ReadProperties runs the same header parse
 * through ParseProperties. Colour values go through XPMColorValue, which sends hexadecimal forms
 * and names to separate parsers; values it cannot resolve become black.
 */
#include "Graphs/Formats/FormatXPM.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "Graphs/Formats/XPMColorNames.h"

namespace pixolet {

namespace {

constexpr std::string_view kXPM = "XPM";

[[noreturn]] void Invalid() {
  ThrowInvalid(kXPM);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The contents of the C string literals of the text, in order, outside comments. Escapes are
// left as they are (XPM text does not use them); an unterminated string throws.
std::vector<std::string_view> Strings(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    // An unclosed comment ends the scan and keeps the strings found before it.
    if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) break;
      i = end + 2;
    } else if (text[i] == '"') {
      size_t end = i + 1;
      // A backslash skips the next character, so an escaped quote does not end the string. A line
      // break before the closing quote throws.
      while (end < text.size() && text[end] != '"' && text[end] != '\n')
        end += text[end] == '\\' ? 2 : 1;
      if (end >= text.size() || text[end] != '"') Invalid();
      out.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const size_t begin = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > begin) out.push_back(s.substr(begin, i - begin));
  }
  return out;
}

// A decimal number of at most limit; -1 otherwise.
int64_t Number(std::string_view word, int64_t limit) {
  // Ten digits at most keep the int64 sum from overflowing before the limit is applied.
  if (word.empty() || word.size() > 10) return -1;
  int64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= limit ? value : -1;
}

struct XpmHeader {
  uint32_t width = 0, height = 0, colors = 0, charsPerPixel = 0;
};

// The values line, bounded by the strings present: every colour and every row needs its own.
bool ParseHeader(const std::vector<std::string_view>& strings, XpmHeader& h) {
  if (strings.empty()) return false;
  const auto w = Words(strings[0]);
  if (w.size() < 4) return false;
  const int64_t width = Number(w[0], INT32_MAX), height = Number(w[1], INT32_MAX);
  const int64_t colors = Number(w[2], INT32_MAX), cpp = Number(w[3], INT32_MAX);
  if (width < 1 || height < 1 || colors < 1 || cpp < 1) return false;
  // Each colour and each row needs its own string after the values line, so 2 colours and 3 rows
  // need at least 6 strings. The sum is unsigned 64-bit, and strings is non-empty here, so size()
  // - 1 does not wrap.
  if (static_cast<uint64_t>(colors) + static_cast<uint64_t>(height) > strings.size() - 1)
    return false;
  h = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<uint32_t>(colors),
       static_cast<uint32_t>(cpp)};
  return true;
}

bool IsKey(std::string_view w) {
  return w == "c" || w == "m" || w == "g" || w == "g4" || w == "s";
}

// The value of a colour line for the preferred key that is present (names may hold blanks).
std::string ColorOfLine(std::string_view rest) {
  const auto words = Words(rest);
  // Keys are tried in the order c, g, g4, m. A value runs from its key to the next key word and is
  // rejoined with single blanks, so "c Light Gray m white" gives "Light Gray". A key with nothing
  // after it is passed over, and "s" only ends a value.
  for (std::string_view key : {"c", "g", "g4", "m"}) {
    for (size_t i = 0; i < words.size(); ++i) {
      if (words[i] != key) continue;
      std::string value;
      for (size_t j = i + 1; j < words.size() && !IsKey(words[j]); ++j) {
        if (!value.empty()) value += ' ';
        value += words[j];
      }
      if (!value.empty()) return value;
    }
  }
  return {};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rgb", "#rrggbb", "#rrrgggbbb", "#rrrrggggbbbb": the high two digits of each component.
std::optional<TXPMColor> HexColor(std::string_view digits) {
  const size_t n = digits.size() / 3;
  // Each component takes a third of the digits. "#fff" has n = 1, and 0xf * 17 gives 255;
  // "#123456789abc" has n = 4 and keeps 0x12, 0x56 and 0x9a.
  if (n == 0 || n > 4 || digits.size() % 3 != 0) return std::nullopt;
  for (char c : digits)
    if (HexDigit(c) < 0) return std::nullopt;
  uint8_t c[3];
  for (size_t i = 0; i < 3; ++i) {
    const std::string_view d = digits.substr(i * n, n);
    c[i] =
        static_cast<uint8_t>(n == 1 ? HexDigit(d[0]) * 17 : HexDigit(d[0]) * 16 + HexDigit(d[1]));
  }
  return TXPMColor{c[0], c[1], c[2]};
}

std::optional<TXPMColor> NamedColorValue(std::string_view value) {
  std::string name;
  for (char c : value)
    if (!IsBlank(c)) name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // Setting the third letter to 'a' turns each "grey" into "gray", so both spellings reach the
  // same lookup.
  for (size_t at = name.find("grey"); at != std::string::npos; at = name.find("grey", at))
    name[at + 2] = 'a';
  // "Gray n": n percent of white (X's gray0 to gray100 are the same values).
  if (name.size() > 4 && name.rfind("gray", 0) == 0) {
    const int64_t n = Number(std::string_view(name).substr(4), 100);
    if (n < 0) return std::nullopt;
    const auto v = static_cast<uint8_t>(std::lround(static_cast<double>(n) * 2.55));
    return TXPMColor{v, v, v};
  }
  if (name == "none") return TXPMColor{255, 255, 255};
  return X11ColorByName(name);
}

std::string_view TextOf(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::optional<TXPMColor> XPMColorValue(std::string_view value) {
  if (!value.empty() && value[0] == '#') return HexColor(value.substr(1));
  return NamedColorValue(value);
}

bool TXPMGraphic::ReadProperties(TStream& stream, int imageIndex) {
  return ParseProperties(stream, imageIndex, [&](ByteReader& r) {
    XpmHeader h;
    if (!ParseHeader(Strings(TextOf(r.Bytes(r.Remaining()))), h)) throw EInvalidGraphic("header");
    TImageProperties& p = properties_;
    p.Width = static_cast<int32_t>(h.width);
    p.Height = static_cast<int32_t>(h.height);
    p.ColorScheme = csIndexed;
    p.BitsPerSample = 8;
    p.SamplesPerPixel = 3;
    p.BitsPerPixel = 24;
    p.Compression = ctNone;
  });
}

void TXPMGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  if (!ReadProperties(stream, 0)) Invalid();
  // The stream is rewound to where ReadProperties started, so the header parse below repeats one
  // that already succeeded.
  stream.SetPosition(start);
  std::vector<uint8_t> holder;
  const auto strings = Strings(TextOf(StreamBytes(stream, holder)));
  XpmHeader h;
  ParseHeader(strings, h);
  const size_t cpp = h.charsPerPixel;

  // Colour table: the pixel characters to their RGB triple.
  std::unordered_map<std::string_view, TXPMColor> colors;
  for (uint32_t i = 0; i < h.colors; ++i) {
    const std::string_view line = strings[1 + i];
    if (line.size() < cpp) Invalid();
    // Keys are views of the first cpp characters of each colour line. A repeated key keeps the
    // later line's colour, and an unknown value stays black.
    colors[line.substr(0, cpp)] =
        XPMColorValue(ColorOfLine(line.substr(cpp))).value_or(TXPMColor{});
  }
  // Every row must hold its pixels before the bitmap is allocated.
  const size_t firstRow = 1 + h.colors;
  // Pixel lines may be longer than width * cpp, and their extra characters are ignored. The
  // product is 64-bit so it cannot overflow.
  const uint64_t rowChars = uint64_t{h.width} * cpp;
  for (uint32_t y = 0; y < h.height; ++y)
    if (strings[firstRow + y].size() < rowChars) Invalid();

  TColorManager& cm = colorManager_;
  cm.SetSource(8, 3, csRGB, 0);
  cm.SetTargetFromSource();
  PrepareBitmap(static_cast<int>(h.width), static_cast<int>(h.height));
  std::vector<uint8_t> row(size_t{3} * h.width);
  for (uint32_t y = 0; y < h.height; ++y) {
    const std::string_view line = strings[firstRow + y];
    for (size_t x = 0; x < h.width; ++x) {
      const auto it = colors.find(line.substr(x * cpp, cpp));
      if (it == colors.end()) Invalid();
      row[3 * x] = it->second.red;
      row[3 * x + 1] = it->second.green;
      row[3 * x + 2] = it->second.blue;
    }
    const uint8_t* planes[] = {row.data()};
    cm.ConvertRow(planes, ScanLine(static_cast<int>(y)), h.width);
  }
}

}  // namespace pixolet
