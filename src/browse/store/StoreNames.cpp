/*
 * Builds the store's case-folded name keys and its data-file names from a local time.
 */
#include "browse/store/StoreNames.h"

#include "platform/text/Utf8.h"

#include <locale.h>

#include <cstdio>

namespace pixolet {

namespace {

// Made once, on first use, and kept for the whole process; the fixed C.UTF-8 locale keeps keys the
// same whatever the user's locale.
locale_t FoldLocale() {
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return locale;
}

}  // namespace

std::string FoldName(std::string_view name) {
  return LowerUtf8(name, FoldLocale());
}

// tm_year counts from 1900 and tm_mon from 0, hence the additions.
std::string DataFileName(const std::tm& t) {
  char text[80];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d.px", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

}  // namespace pixolet
