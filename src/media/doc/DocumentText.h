#pragma once
// What the document view shows for a file: its kind by extension and its decoded text, plain
// or rich. Qt-free; DecodeDocument runs on a worker thread.

#include <string>
#include <string_view>

#include "media/doc/RtfReader.h"

namespace pixolet {

// ".txt" plain text, ".rtf" rich text, ".nfo" and ".diz" OEM text art; None for other names.
enum class TDocKind { None, Plain, Rich, Oem };

TDocKind DocKindOf(std::string_view fileName);

struct TDocumentText {
  bool rich = false;
  std::u16string plain;  // when !rich: the text, "\n" between lines
  TRtfDocument rtf;      // when rich
};

// Rich text when the bytes are RTF (a ".txt" that holds RTF is shown as rich text too, as the
// rich-text box did; an ".nfo" or ".diz" never is).
bool IsRichDocument(TDocKind kind, std::string_view bytes);

// Rich text as IsRichDocument says, otherwise plain text decoded for the kind (TTextPieces
// gives the same text a piece at a time). eightBitCharset as for DecodePlainText.
TDocumentText DecodeDocument(TDocKind kind, std::string_view bytes,
                             std::string_view eightBitCharset);

}  // namespace pixolet
