/*
 * Builds the list and long size texts from SizeText and FormatNumber; the short text always uses
 * "." and "," as separators.
 */
#include "platform/text/SizeText.h"

#include "platform/text/LocaleNumber.h"

namespace pixolet {

std::string ShortSizeText(uint64_t bytes) {
  return SizeText(bytes, ".", ",");
}

std::string LongSizeText(uint64_t bytes, const std::string& decimalSeparator,
                         const std::string& thousandSeparator) {
  if (bytes == 0) return "None";
  const std::string plain =
      FormatNumber(static_cast<double>(bytes), 0, decimalSeparator, thousandSeparator) + " Bytes";
  // Up to 1024 bytes the unit part is left out, so 512 gives only the "512 Bytes" text.
  if (bytes <= 1024) return plain;
  return plain + " (" + SizeText(bytes, decimalSeparator, thousandSeparator) + ")";
}

}  // namespace pixolet
