#include <string_view>

#include "FuzzTarget.h"
#include "media/doc/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  const TRtfDocument doc = ReadRtf(rtf);
  // What the view relies on: spans ascending within the text, formats and fonts that exist,
  // alignments of existing paragraphs in order, and no more text than bytes.
  if (doc.text.size() > size) __builtin_trap();
  size_t paragraphs = 0;
  for (char16_t c : doc.text) paragraphs += c == u'\n';
  for (size_t i = 0; i < doc.spans.size(); ++i) {
    const TRtfSpan& span = doc.spans[i];
    if (span.start >= doc.text.size() || span.format < 0 ||
        static_cast<size_t>(span.format) >= doc.formats.size())
      __builtin_trap();
    if (i > 0 && span.start <= doc.spans[i - 1].start) __builtin_trap();
  }
  if (!doc.text.empty() && (doc.spans.empty() || doc.spans[0].start != 0)) __builtin_trap();
  for (const TRtfCharFormat& f : doc.formats)
    if (f.font >= static_cast<int>(doc.fonts.size())) __builtin_trap();
  for (size_t i = 0; i < doc.aligns.size(); ++i)
    if (doc.aligns[i].paragraph > paragraphs ||
        (i > 0 && doc.aligns[i].paragraph <= doc.aligns[i - 1].paragraph))
      __builtin_trap();
  return 0;
}
