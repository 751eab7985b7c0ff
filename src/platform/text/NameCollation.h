#pragma once
// The order of file and folder names, as a desktop user of this system expects it: letters by
// the locale's collation (so "Écrins" comes before "Zermatt"), and numbers as numbers (so "img2"
// comes before "img10", and before "Img10"): the names in lower case are compared first, then
// as they are. Ties in the collation fall back to the bytes, so that two different names never
// compare equal.
//
// The collation is the C library's (LC_COLLATE of the environment: LC_ALL, LC_COLLATE, LANG).
// The C and POSIX locales (and C.UTF-8) collate nothing: there letters A-Z count as a-z, other
// bytes as they are. Numbers are runs of the digits 0-9; a run with more leading zeros comes
// first among equal values.
//
// A sort key turns the comparison into a byte comparison: Compare(a, b) has the sign of
// SortKey(a).compare(SortKey(b)), so a list is sorted with one key per name. Any thread; a
// collator is immutable once made.

#include <locale.h>

#include <string>
#include <string_view>

namespace pixolet {

class TNameCollator {
 public:
  // The collation of the locale named as setlocale names it ("de_DE.UTF-8"); an empty name is
  // the environment's. A locale the system does not have collates as the C locale.
  explicit TNameCollator(const std::string& localeName = "");
  ~TNameCollator();
  TNameCollator(const TNameCollator&) = delete;
  TNameCollator& operator=(const TNameCollator&) = delete;

  // Whether the locale's collation is used (false: the C locale's rule above).
  bool Collates() const { return locale_ != nullptr; }

  std::string SortKey(std::string_view name) const;
  int Compare(std::string_view a, std::string_view b) const;

 private:
  void AppendText(std::string& key, std::string_view text) const;
  void AppendRuns(std::string& key, std::string_view text) const;

  locale_t locale_ = nullptr;
};

// The process's collator, made from the environment at first use.
const TNameCollator& NameCollator();

// NameCollator().Compare / SortKey.
int CompareNames(std::string_view a, std::string_view b);
std::string NameSortKey(std::string_view name);

}  // namespace pixolet
