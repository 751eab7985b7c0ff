#pragma once
// The values of the commands' options: whole text or nothing, within the option's range.

#include <string>

namespace pixolet::cli {

// A decimal integer from low to high; value untouched when the text is anything else.
bool ParseInt(const std::string& text, int low, int high, int& value);
// "WxH" with both sides positive.
bool ParseFit(const std::string& text, int& width, int& height);

}  // namespace pixolet::cli
