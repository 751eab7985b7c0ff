#include <string_view>

#include "FuzzTarget.h"
#include "media/doc/DocumentText.h"
#include "media/doc/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // OEM text: one character per byte, whatever the bytes.
  if (DecodeOemText(bytes).size() != size) __builtin_trap();
  // Plain text never grows beyond one unit per byte, in any encoding or character set.
  for (const char* charset : {"", "KOI8-R", "ISO-8859-15"})
    if (DecodePlainText(bytes, charset).size() > size) __builtin_trap();
  for (TDocKind kind : {TDocKind::Plain, TDocKind::Oem}) {
    const TDocumentText doc = DecodeDocument(kind, bytes, "");
    for (char16_t c : doc.plain)
      if (c == u'\r') __builtin_trap();
    // Decoded a piece at a time, the text is the same.
    if (doc.rich) continue;
    TTextPieces pieces(bytes, kind == TDocKind::Oem, "");
    std::u16string joined;
    const size_t pieceBytes = size == 0 ? 4 : 4 + data[0] % 29;
    while (!pieces.Done()) joined += pieces.Next(pieceBytes);
    if (joined != doc.plain) __builtin_trap();
  }
  std::u16string out;
  for (int page : {1252, 1251, 437, 932, 65001}) TCodePageDecoder(page).Append(bytes, out);
  return 0;
}
