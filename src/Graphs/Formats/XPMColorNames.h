#pragma once
// The X11 colour names that XPM colour values use ("firebrick", "red3", "LightSteelBlue").

#include <optional>
#include <string_view>

#include "Graphs/Formats/FormatXPM.h"

namespace pixolet {

// name: lower case, without blanks, "grey" written "gray". The numbered grays ("gray50") are
// not here: they are n percent of white, which the caller computes.
std::optional<TXPMColor> X11ColorByName(std::string_view name);

}  // namespace pixolet
