#pragma once
// Decoding of the document view's text files into UTF-16: code page 437 for OEM text art
// (.nfo, .diz), and for plain text the detected encoding: UTF-8 with or without a byte-order
// mark, UTF-16 with a mark, else the locale's 8-bit character set (Windows-1252 when the locale
// has none). Pure functions over bytes; any input decodes, nothing throws but std::bad_alloc.
// Safe to call from any thread.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pixolet {

enum class TTextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, EightBit };

// The encoding of a plain text file, from its mark or its bytes (strict UTF-8, or else 8-bit).
TTextEncoding DetectTextEncoding(std::string_view bytes);

// Plain text in its detected encoding, without the mark. eightBitCharset names the 8-bit
// character set (an iconv name); empty or unknown means Windows-1252.
std::u16string DecodePlainText(std::string_view bytes, std::string_view eightBitCharset);

// OEM text: every byte through code page 437, its graphic characters included; tab, line feed
// and carriage return stay controls.
std::u16string DecodeOemText(std::string_view bytes);

// Plain or OEM text decoded a piece at a time, so that a big file can be shown while the rest
// is decoded. The encoding is detected once over all the bytes; a piece ends after a line feed
// near the size asked for (in a longer line, where no character and no "\r\n" is cut), so the
// pieces joined are exactly the whole text decoded at once with NormalizeLineBreaks applied.
// The bytes must outlive the object. Any thread.
class TTextPieces {
 public:
  TTextPieces(std::string_view bytes, bool oem, std::string_view eightBitCharset);
  // The start of a longer text whose rest is not read yet: its whole lines only (none when it
  // holds no line feed), the encoding detected from them. Reading the first screen of a big
  // file needs no more; the whole text's pieces then go on from Position(), when the whole
  // text has the same Encoding().
  static TTextPieces OfStart(std::string_view start, bool oem, std::string_view eightBitCharset);

  bool Done() const { return pos_ >= bytes_.size(); }
  // The next piece, from about maxBytes bytes (never fewer than four); empty when Done.
  std::u16string Next(size_t maxBytes);
  TTextEncoding Encoding() const { return encoding_; }
  // The bytes taken so far (a mark included); SkipTo goes on from such a place.
  size_t Position() const { return pos_; }
  void SkipTo(size_t position) { pos_ = std::max(pos_, position); }

 private:
  size_t CutAt(size_t end) const;
  size_t Unit(size_t at) const;  // the UTF-16 unit at a byte offset
  std::u16string Decode(std::string_view piece) const;

  std::string_view bytes_;
  bool oem_;
  TTextEncoding encoding_ = TTextEncoding::EightBit;
  std::string charset_;
  size_t pos_ = 0;
};

// The character set of the user's locale when it is an 8-bit one, else empty (UTF-8 locales).
std::string LocaleEightBitCharset();

// Windows code page numbers as RTF names them (1252, 437, 1251, 932 ...). Single-byte pages
// decode through a table; multi-byte pages through iconv; unknown pages as 1252.
class TCodePageDecoder {
 public:
  explicit TCodePageDecoder(int codePage);
  void Append(std::string_view bytes, std::u16string& out) const;

 private:
  std::string multiByte_;  // iconv name of a multi-byte page, else empty
  std::array<char16_t, 256> table_{};
};

// "\r\n" and a lone "\r" become "\n".
void NormalizeLineBreaks(std::u16string& text);

}  // namespace pixolet
