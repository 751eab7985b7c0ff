#pragma once
// From a file name to a new, empty reader for its extension (the last one, compared in lower
// case), or nullptr when the extension has none. The caller owns the reader. Never throws.

#include <memory>
#include <string_view>
#include <vector>

#include "Graphs/CommonGraphic.h"

namespace pixolet {

std::unique_ptr<TCommonGraphic> CreateReaderForFile(std::string_view fileName);

// The extensions that have a reader now, for listings and tests.
std::vector<std::string_view> RegisteredReaderExtensions();

}  // namespace pixolet
