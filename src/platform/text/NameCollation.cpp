#include "platform/text/NameCollation.h"

#include "platform/text/Utf8.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pixolet {

namespace {

// Key layout: per run, a marker (numbers before text, as digits come before letters in the
// collations), then the run; after the runs a zero byte. With a collation the runs of the name in
// lower case come first, then those of the name; last, the name's own bytes as tie-break.
constexpr char kNumberRun = 1;
constexpr char kTextRun = 2;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The locale that decides LC_COLLATE when the name is empty, as the C library resolves it.
std::string EffectiveName(const std::string& name) {
  if (!name.empty()) return name;
  for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) return value;
  }
  return "C";
}

bool CollatesNothing(const std::string& name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// A number run: its significant digits' count (4 bytes, high first), then those digits; the
// count of leading zeros is left to the tie-break on the bytes.
void AppendNumber(std::string& key, std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  key += kNumberRun;
  const auto n = static_cast<uint32_t>(digits.size());
  for (int shift = 24; shift >= 0; shift -= 8) key += static_cast<char>(n >> shift & 0xFF);
  key.append(digits);
}

}  // namespace

TNameCollator::TNameCollator(const std::string& localeName) {
  const std::string name = EffectiveName(localeName);
  if (CollatesNothing(name)) return;
  locale_ = ::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, localeName.c_str(), nullptr);
}

TNameCollator::~TNameCollator() {
  if (locale_) ::freelocale(locale_);
}

// A text run ends with a zero byte, which no transformed text holds: a run that is a prefix of
// another sorts first, as in the collation.
void TNameCollator::AppendText(std::string& key, std::string_view text) const {
  key += kTextRun;
  if (!locale_) {
    for (char c : text) key += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  } else {
    const std::string source(text);  // strxfrm wants a terminated string
    const size_t at = key.size();
    size_t room = source.size() * 4 + 16;
    for (;;) {
      key.resize(at + room);
      const size_t n = ::strxfrm_l(key.data() + at, source.c_str(), room, locale_);
      if (n < room) {
        key.resize(at + n);
        break;
      }
      room = n + 1;
    }
  }
  key += '\0';
}

void TNameCollator::AppendRuns(std::string& key, std::string_view rest) const {
  while (!rest.empty()) {
    size_t n = 0;
    const bool digits = IsDigit(rest[0]);
    while (n < rest.size() && IsDigit(rest[n]) == digits) ++n;
    if (digits)
      AppendNumber(key, rest.substr(0, n));
    else
      AppendText(key, rest.substr(0, n));
    rest.remove_prefix(n);
  }
  key += '\0';
}

std::string TNameCollator::SortKey(std::string_view name) const {
  std::string key;
  key.reserve(name.size() * 9 + 8);
  // A name holding a zero byte is not a file name; the part before it is what a file has.
  const std::string_view text = name.substr(0, std::min(name.size(), name.find('\0')));
  // Case decides only between names equal in all else: "Img2" before "img10".
  if (locale_) AppendRuns(key, LowerUtf8(text, locale_));
  AppendRuns(key, text);
  key.append(name);
  return key;
}

int TNameCollator::Compare(std::string_view a, std::string_view b) const {
  const int c = SortKey(a).compare(SortKey(b));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

const TNameCollator& NameCollator() {
  static const TNameCollator collator;
  return collator;
}

int CompareNames(std::string_view a, std::string_view b) {
  return NameCollator().Compare(a, b);
}

std::string NameSortKey(std::string_view name) {
  return NameCollator().SortKey(name);
}

}  // namespace pixolet
