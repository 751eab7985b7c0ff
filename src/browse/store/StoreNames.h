#pragma once
// Names in the thumbnail store: the case-folded lookup key of a folder, file or data-file name,
// and the data-file names made from a local time.
//
// Lookups ignore case, Unicode included: FoldName lowers every well-formed UTF-8 character by
// the C.UTF-8 locale's simple case mapping (the same for every user locale), and leaves any
// other byte as it is, so names that are not UTF-8 still compare exactly. Any thread.

#include <ctime>
#include <string>
#include <string_view>

namespace pixolet {

std::string FoldName(std::string_view name);

// "yyyymmddhhnnss.px" of a local time.
std::string DataFileName(const std::tm& local);

}  // namespace pixolet
