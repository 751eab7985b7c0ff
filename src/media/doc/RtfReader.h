#pragma once
// Our reader of Rich Text Format for the document view. It keeps what a read-only viewer shows:
// text (code-page bytes through \ansicpg and the fonts' character sets, \'hh and \uN escapes),
// fonts, sizes, bold, italic, underline, strike-out, colours, paragraphs and their alignment;
// table cells become tab-separated plain rows. Pictures, objects, headers and footers, field
// instructions, unknown \* destinations and groups nested deeper than kMaxRtfDepth are skipped.
// Any input reads: malformed RTF gives whatever text it holds, never an error. The result's
// size is bounded by a small multiple of the input's. Pure; safe on any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixolet {

constexpr int kMaxRtfDepth = 200;

enum class TRtfAlign : uint8_t { Left, Center, Right, Justify };

struct TRtfCharFormat {
  int font = -1;        // index into TRtfDocument::fonts, -1 for the viewer's font
  int halfPoints = 24;  // size in half points (\fs)
  bool bold = false, italic = false, underline = false, strike = false;
  bool hasColor = false;
  uint32_t rgb = 0;  // 0xRRGGBB when hasColor

  bool operator==(const TRtfCharFormat&) const = default;
};

// A change of character format at text offset `start` (UTF-16 units).
struct TRtfSpan {
  size_t start;
  int format;  // index into TRtfDocument::formats
};

// A paragraph's alignment, listed only for paragraphs that are not left-aligned.
struct TRtfParagraphAlign {
  size_t paragraph;  // 0-based, counted by the "\n" of text
  TRtfAlign align;
};

struct TRtfDocument {
  std::u16string text;          // "\n" ends a paragraph, U+2028 breaks a line, "\t" a tab or cell
  std::vector<TRtfSpan> spans;  // ascending starts; the first at 0 when text is not empty
  std::vector<TRtfCharFormat> formats;
  std::vector<std::string> fonts;          // font family names (UTF-8)
  std::vector<TRtfParagraphAlign> aligns;  // ascending paragraphs
};

// True when the data starts as RTF does ("{\rtf"); other data is shown as plain text.
bool LooksLikeRtf(std::string_view data);

TRtfDocument ReadRtf(std::string_view data);

}  // namespace pixolet
