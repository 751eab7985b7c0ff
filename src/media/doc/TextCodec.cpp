/*
 * Turns text bytes into UTF-16 by one of three routes: 256-entry tables for code page 437 and
 * Windows-1252, tables built per single-byte code page by asking iconv about each high byte, and
 * whole-buffer iconv conversion for multi-byte pages and named 8-bit character sets.
 * DetectTextEncoding picks the route for plain text from a byte-order mark or a strict UTF-8
 * check, and DecodeAs applies it once any mark has been dropped. TTextPieces keeps a byte position
 * into the caller's buffer and decodes up to cut points chosen by CutAt, so consecutive pieces
 * never split a character or a "\r\n". TCodePageDecoder fixes its route at construction, and
 * Append reuses it for each run of bytes.
 */
#include "media/doc/TextCodec.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace pixolet {

namespace {

// Code page 437 above 0x7F: accented letters, box drawing, blocks, Greek and mathematics.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Code page 437's pictures for the control bytes 0x00..0x1F (0x00 is a blank cell).
constexpr char16_t kCp437Low[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Windows-1252 at 0x80..0x9F; its five unassigned bytes map to the C1 controls, as Windows does.
constexpr char16_t kCp1252C1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

using Table = std::array<char16_t, 256>;

// Starts as the identity for every byte, then overwrites the 32 slots 0x80..0x9F from kCp1252C1;
// for example byte 0x85 takes kCp1252C1[5].
Table Cp1252Table() {
  Table t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<char16_t>(i);
  for (int i = 0; i < 32; ++i) t[0x80 + i] = kCp1252C1[i];
  return t;
}

// Built on first use and shared afterwards; a function-local static is initialised once even when
// several threads reach it together.
const Table& Windows1252() {
  static const Table table = Cp1252Table();
  return table;
}

// Grows out once to its final size and writes one unit per byte, so the output gains exactly as
// many units as there are bytes; the uint8_t cast makes bytes above 0x7F index 128..255 rather
// than a negative slot.
void AppendByTable(std::string_view bytes, const Table& table, std::u16string& out) {
  const size_t start = out.size();
  out.resize(start + bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) out[start + i] = table[static_cast<uint8_t>(bytes[i])];
}

// Converts with iconv into UTF-16; a byte it cannot convert becomes U+FFFD. Nothing when the
// character set is unknown to iconv.
std::optional<std::u16string> Iconv(std::string_view bytes, const std::string& charset) {
  // UTF-16LE is requested explicitly so the byte pairs can be joined below without depending on
  // the host's byte order.
  iconv_t cd = iconv_open("UTF-16LE", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::u16string out;
  // A fixed 64 KiB output window: each iconv call fills at most this much, flush copies it out,
  // and the loop goes round again while input remains.
  std::string buffer(64 * 1024, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  // Joins the bytes produced so far two at a time, low byte first, to match UTF-16LE.
  auto flush = [&](size_t produced) {
    for (size_t i = 0; i + 1 < produced; i += 2)
      out.push_back(static_cast<char16_t>(static_cast<uint8_t>(buffer[i]) |
                                          static_cast<uint8_t>(buffer[i + 1]) << 8));
  };
  while (inLeft > 0) {
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    const size_t done = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    flush(buffer.size() - dstLeft);
    // E2BIG only means the window is full, so the loop flushes and carries on from where iconv
    // stopped; any other failure, such as an invalid sequence or one cut by the end of the input,
    // costs exactly one input byte.
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      // An invalid or cut sequence: one replacement character, then the next byte.
      out.push_back(0xFFFD);
      ++in;
      --inLeft;
      // Resets the conversion state so that a half-read multi-byte sequence does not carry over to
      // the byte after the skipped one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

// Pages whose characters can span several bytes, so they cannot go through a 256-entry table;
// TCodePageDecoder sends these to iconv.
bool IsMultiBytePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
         codePage == 1361 || codePage == 65001;
}

// Any number not listed becomes "CP" followed by its digits; for example 1251 gives "CP1251".
std::string IconvName(int codePage) {
  switch (codePage) {
    case 65001:
      return "UTF-8";
    case 10000:
      return "MACINTOSH";
    case 1361:
      return "JOHAB";
    case 950:
      return "BIG5";
    case 437:
      return "IBM437";
    case 850:
      return "IBM850";
    default:
      return "CP" + std::to_string(codePage);
  }
}

// A table for a single-byte page from iconv, or 1252's when iconv does not know the page.
Table SingleByteTable(int codePage) {
  // 437 is built from the constant table rather than by iconv, with the low half left as ASCII;
  // OemTable later swaps the control bytes for pictures.
  if (codePage == 437) {
    Table t{};
    for (int i = 0; i < 128; ++i) t[i] = static_cast<char16_t>(i);
    for (int i = 0; i < 128; ++i) t[128 + i] = kCp437High[i];
    return t;
  }
  Table t = Windows1252();
  // 1252 is already the base, and zero or negative numbers name no page, so both return the 1252
  // table unchanged.
  if (codePage == 1252 || codePage <= 0) return t;
  std::string all(128, '\0');
  for (int i = 0; i < 128; ++i) all[i] = static_cast<char>(128 + i);
  // Byte by byte, so that a byte the page leaves unassigned keeps its place.
  iconv_t cd = iconv_open("UTF-16LE", IconvName(codePage).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return t;
  for (int i = 0; i < 128; ++i) {
    char in = all[i];
    char* src = &in;
    size_t srcLeft = 1;
    char outBytes[4];
    char* dst = outBytes;
    size_t dstLeft = sizeof outBytes;
    // Starting with a 4-byte window, 2 bytes left means exactly one UTF-16 unit came out; a
    // failure, no output or a surrogate pair leaves the 1252 entry in that slot.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && dstLeft == 2)
      t[128 + i] = static_cast<char16_t>(static_cast<uint8_t>(outBytes[0]) |
                                         static_cast<uint8_t>(outBytes[1]) << 8);
    // Resets the state after every byte, so a byte that fails or leaves a shift state cannot
    // affect the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return t;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no sequence cut by
// the end (a short 8-bit text such as "caf\xE9" must not pass for UTF-8).
bool IsUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    // lo and hi narrow only the second byte: after E0 it must be A0..BF, after ED 80..9F, after F0
    // 90..BF and after F4 80..8F. C0, C1 and F5..FF reach the final else and never start a
    // sequence.
    uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    for (int k = 1; k < len; ++k) {
      // A lone "\xC3" at the end gives len 2, and i + 1 reaches n, so the whole text fails.
      if (i + k >= n) return false;
      const uint8_t t = static_cast<uint8_t>(s[i + k]);
      if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF)) return false;
    }
    i += len;
  }
  return true;
}

// UTF-8 to UTF-16; what is not UTF-8 becomes U+FFFD, one per byte.
std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    // The length is taken from the lead byte before validation, and IsUtf8 then checks just those
    // bytes. A rejection advances only one byte, so "\xC3(" gives U+FFFD followed by a normal "(".
    const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (i + len > s.size() || !IsUtf8(s.substr(i, len))) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Masks off the lead byte's length marker and shifts in six bits per continuation byte: E2 82
    // AC gives 0x2, then 0x82, then 0x20AC.
    char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int k = 1; k < len; ++k) cp = cp << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    // Code points past the BMP become a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving a
    // high unit of 0xD800+0x3D = 0xD83D and a low unit of 0xDC00+0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::u16string FromUtf16(std::string_view s, bool bigEndian) {
  // Integer division drops an odd final byte; each pair is read in the order bigEndian selects.
  std::u16string out(s.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    const auto a = static_cast<uint8_t>(s[2 * i]), b = static_cast<uint8_t>(s[2 * i + 1]);
    out[i] = static_cast<char16_t>(bigEndian ? a << 8 | b : b << 8 | a);
  }
  return out;
}

// Upper-cases ASCII only, so charset names compare the same way whatever the case and whatever the
// locale.
std::string Upper(std::string_view s) {
  std::string u(s);
  std::transform(u.begin(), u.end(), u.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return u;
}

}  // namespace

TTextEncoding DetectTextEncoding(std::string_view bytes) {
  // A mark decides before any content check, so data starting FF FE is UTF-16LE whatever follows;
  // without a mark, pure ASCII passes IsUtf8 and counts as Utf8.
  if (bytes.starts_with("\xEF\xBB\xBF")) return TTextEncoding::Utf8Bom;
  if (bytes.starts_with("\xFF\xFE")) return TTextEncoding::Utf16LE;
  if (bytes.starts_with("\xFE\xFF")) return TTextEncoding::Utf16BE;
  return IsUtf8(bytes) ? TTextEncoding::Utf8 : TTextEncoding::EightBit;
}

namespace {

// Text in a known encoding, its mark already left out.
std::u16string DecodeAs(TTextEncoding encoding, std::string_view bytes,
                        const std::string& upperCharset) {
  switch (encoding) {
    case TTextEncoding::Utf8:
    case TTextEncoding::Utf8Bom:
      return FromUtf8(bytes);
    case TTextEncoding::Utf16LE:
      return FromUtf16(bytes, false);
    case TTextEncoding::Utf16BE:
      return FromUtf16(bytes, true);
    case TTextEncoding::EightBit:
      break;
  }
  // The two 1252 names go straight to the table without opening a converter; an empty name, or one
  // iconv does not know, also falls through to the table.
  if (!upperCharset.empty() && upperCharset != "CP1252" && upperCharset != "WINDOWS-1252") {
    if (auto text = Iconv(bytes, upperCharset)) return std::move(*text);
  }
  std::u16string out;
  AppendByTable(bytes, Windows1252(), out);
  return out;
}

// The bytes to skip for the mark DetectTextEncoding found, matching the prefixes it tests.
size_t MarkSize(TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Utf8Bom:
      return 3;
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE:
      return 2;
    default:
      return 0;
  }
}

bool IsUtf16(TTextEncoding encoding) {
  return encoding == TTextEncoding::Utf16LE || encoding == TTextEncoding::Utf16BE;
}

}  // namespace

// The charset is upper-cased so that "cp1252" or "windows-1252" also takes the table path in
// DecodeAs.
std::u16string DecodePlainText(std::string_view bytes, std::string_view eightBitCharset) {
  const TTextEncoding encoding = DetectTextEncoding(bytes);
  return DecodeAs(encoding, bytes.substr(MarkSize(encoding)), Upper(eightBitCharset));
}

namespace {

const Table& OemTable() {
  // Built once: the 437 table with the 32 control bytes and 0x7F shown as pictures, except tab,
  // line feed and carriage return, which stay controls so lines still break.
  static const Table table = [] {
    Table t = SingleByteTable(437);
    for (int i = 0; i < 32; ++i) t[i] = kCp437Low[i];
    t['\t'] = u'\t';
    t['\n'] = u'\n';
    t['\r'] = u'\r';
    t[0x7F] = 0x2302;
    return t;
  }();
  return table;
}

}  // namespace

std::u16string DecodeOemText(std::string_view bytes) {
  std::u16string out;
  AppendByTable(bytes, OemTable(), out);
  return out;
}

TTextPieces::TTextPieces(std::string_view bytes, bool oem, std::string_view eightBitCharset)
    : bytes_(bytes), oem_(oem), charset_(Upper(eightBitCharset)) {
  // For OEM text encoding_ stays EightBit, so MarkSize gives 0 and CutAt treats every byte as one
  // character.
  if (!oem_) encoding_ = DetectTextEncoding(bytes);
  pos_ = MarkSize(encoding_);
}

TTextPieces TTextPieces::OfStart(std::string_view start, bool oem,
                                 std::string_view eightBitCharset) {
  TTextPieces pieces(start, oem, eightBitCharset);
  // The encoding of the whole lines only: a character cut by the end is no sign of 8-bit text.
  size_t end = 0;
  // UTF-16 is scanned unit by unit from after the mark, because a 0x0A byte can be half of some
  // other unit; other encodings can search for the last 0x0A byte.
  if (IsUtf16(pieces.encoding_)) {
    for (size_t at = pieces.pos_; at + 1 < start.size(); at += 2)
      if (pieces.Unit(at) == u'\n') end = at + 2;
  } else {
    const size_t nl = start.rfind('\n');
    end = nl == std::string_view::npos ? 0 : nl + 1;
  }
  // Always keeps at least the mark, so a start with no line feed ends with pos_ == bytes_.size()
  // and is Done at once.
  pieces.bytes_ = start.substr(0, std::max(end, pieces.pos_));
  // Only non-UTF-16 text is re-detected, because cutting can change the result of the UTF-8 check,
  // while a UTF-16 mark is unaffected.
  if (!oem && !IsUtf16(pieces.encoding_)) {
    pieces.encoding_ = DetectTextEncoding(pieces.bytes_);
    pieces.pos_ = MarkSize(pieces.encoding_);
  }
  return pieces;
}

size_t TTextPieces::Unit(size_t at) const {
  const auto a = static_cast<uint8_t>(bytes_[at]), b = static_cast<uint8_t>(bytes_[at + 1]);
  // Joins the bytes at at and at + 1 in the detected order; the caller keeps at + 1 inside bytes_.
  return encoding_ == TTextEncoding::Utf16BE ? a << 8 | b : b << 8 | a;
}

// Where a piece wanting to end at `end` ends: after the last line feed before it, else at `end`
// moved off a character's inside and off a "\r\n".
size_t TTextPieces::CutAt(size_t end) const {
  // A wanted end at or past the last byte takes everything that is left.
  if (end >= bytes_.size()) return bytes_.size();
  if (IsUtf16(encoding_)) {
    // Pulls end back to a whole unit counted from pos_; with pos_ 2, an end of 7 becomes 6.
    end -= (end - pos_) % 2;
    // Walks back one unit at a time and returns just after the last line feed found.
    for (size_t at = end; at >= pos_ + 2; at -= 2)
      if (Unit(at - 2) == u'\n') return at;
    if (end + 1 >= bytes_.size()) return bytes_.size();
    // With no line feed, the cut moves one unit forward when the unit before it is a high
    // surrogate or when the cut would separate "\r" from "\n".
    if ((Unit(end - 2) & 0xFC00) == 0xD800 || (Unit(end - 2) == u'\r' && Unit(end) == u'\n'))
      end += 2;
    return end;
  }
  // Searches only between pos_ and end; a line feed found there ends the piece right after it.
  const size_t nl = bytes_.substr(pos_, end - pos_).rfind('\n');
  if (nl != std::string_view::npos) return pos_ + nl + 1;
  // A UTF-8 sequence is four bytes at most: a lead byte further back ends before the cut.
  if (!oem_ && encoding_ != TTextEncoding::EightBit)
    for (int back = 0; back < 3 && end - 1 > pos_ && (bytes_[end] & 0xC0) == 0x80; ++back) --end;
  // Keeps "\r\n" together, since a "\r" ending one piece and a "\n" starting the next would each
  // become a line break after normalisation.
  if (bytes_[end - 1] == '\r' && bytes_[end] == '\n') ++end;
  return end;
}

std::u16string TTextPieces::Decode(std::string_view piece) const {
  std::u16string text;
  if (oem_)
    AppendByTable(piece, OemTable(), text);
  else
    text = DecodeAs(encoding_, piece, charset_);
  // Line breaks are normalised per piece; this matches decoding the whole text at once only
  // because CutAt never splits a "\r\n".
  NormalizeLineBreaks(text);
  return text;
}

std::u16string TTextPieces::Next(size_t maxBytes) {
  if (Done()) return {};
  // At least four bytes, so a piece can hold a whole UTF-8 sequence or surrogate pair; pos_ moves
  // before decoding, so the next call starts where this piece ended.
  const size_t end = CutAt(pos_ + std::max<size_t>(maxBytes, 4));
  const std::string_view piece = bytes_.substr(pos_, end - pos_);
  pos_ = end;
  return Decode(piece);
}

std::string LocaleEightBitCharset() {
  // nl_langinfo reports the codeset of the locale the process has set through setlocale; without
  // that call it is the C locale's.
  const std::string set = Upper(nl_langinfo(CODESET));
  // The C locale's ASCII says nothing about the bytes above 0x7F.
  if (set == "UTF-8" || set == "UTF8" || set == "ANSI_X3.4-1968" || set == "ASCII") return {};
  return set;
}

TCodePageDecoder::TCodePageDecoder(int codePage) {
  // Multi-byte pages keep only the iconv name and convert on each call; single-byte pages build
  // their table once, here.
  if (IsMultiBytePage(codePage))
    multiByte_ = IconvName(codePage);
  else
    table_ = SingleByteTable(codePage);
}

void TCodePageDecoder::Append(std::string_view bytes, std::u16string& out) const {
  // When iconv does not know the multi-byte name, the bytes are read as 1252 so some text still
  // shows.
  if (!multiByte_.empty()) {
    if (auto text = Iconv(bytes, multiByte_)) {
      out += *text;
      return;
    }
    AppendByTable(bytes, Windows1252(), out);
    return;
  }
  AppendByTable(bytes, table_, out);
}

// Compacts in place with the write index w trailing the read index r: each "\r" writes "\n" and
// swallows a following "\n", so "a\r\nb\rc" becomes "a\nb\nc", one unit shorter.
void NormalizeLineBreaks(std::u16string& text) {
  size_t w = 0;
  for (size_t r = 0; r < text.size(); ++r) {
    if (text[r] == u'\r') {
      text[w++] = u'\n';
      if (r + 1 < text.size() && text[r + 1] == u'\n') ++r;
    } else {
      text[w++] = text[r];
    }
  }
  text.resize(w);
}

}  // namespace pixolet
