/*
 * Classifies documents by lower-cased extension and decodes their bytes. RTF content in any kind
 * but OEM is parsed into a rich document. Everything else is decoded as OEM text, or as plain text
 * with the given 8-bit charset, and its line breaks are normalized.
 */
#include "media/doc/DocumentText.h"

#include "media/doc/TextCodec.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

TDocKind DocKindOf(std::string_view fileName) {
  const std::string ext = LowerExt(fileName);
  if (ext == ".txt") return TDocKind::Plain;
  if (ext == ".rtf") return TDocKind::Rich;
  if (ext == ".nfo" || ext == ".diz") return TDocKind::Oem;
  return TDocKind::None;
}

bool IsRichDocument(TDocKind kind, std::string_view bytes) {
  return kind != TDocKind::Oem && LooksLikeRtf(bytes);
}

TDocumentText DecodeDocument(TDocKind kind, std::string_view bytes,
                             std::string_view eightBitCharset) {
  TDocumentText doc;
  if (IsRichDocument(kind, bytes)) {
    doc.rich = true;
    doc.rtf = ReadRtf(bytes);
    return doc;
  }
  // OEM kinds ignore eightBitCharset.
  doc.plain =
      kind == TDocKind::Oem ? DecodeOemText(bytes) : DecodePlainText(bytes, eightBitCharset);
  NormalizeLineBreaks(doc.plain);
  return doc;
}

}  // namespace pixolet
