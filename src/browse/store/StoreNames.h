#pragma once
// Names in the thumbnail store: the case-folded key of a folder, file or data-file name, and the
// data-file names made from a local time.
//
// The key columns of the store's tables hold FoldName of the name and carry its indexes (stores
// made when lookups ignored case are keyed so); a lookup matches the key and then the exact
// name. FoldName lowers every well-formed UTF-8 character by the C.UTF-8 locale's simple case
// mapping (the same for every user locale) and leaves any other byte as it is. Any thread.

#include <ctime>
#include <string>
#include <string_view>

namespace pixolet {

std::string FoldName(std::string_view name);

// "yyyymmddhhnnss.px" of a local time.
std::string DataFileName(const std::tm& local);

}  // namespace pixolet
