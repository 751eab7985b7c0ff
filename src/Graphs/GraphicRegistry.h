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

// Readers that live above the codec layer (they need a drawing engine) join the table at start-up.
// Extensions (a literal) are blank-separated with their dots; a later registration wins.
// Not thread-safe: call before any reader is created.
using ReaderFactory = std::unique_ptr<TCommonGraphic> (*)();
void RegisterReader(std::string_view extensions, ReaderFactory create);

}  // namespace pixolet
