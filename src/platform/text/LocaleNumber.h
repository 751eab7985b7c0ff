#pragma once
// Floating-point numbers as text in the user's locale (LC_NUMERIC of the environment), as the
// program stores them in the registry and "Pixol.ini": the shortest text that reads back to the
// same number, with the locale's decimal separator. Independent of the process's C locale.

#include <optional>
#include <string>
#include <string_view>

namespace pixolet {

std::string FormatFloatLocale(double value);
// Accepts the locale's separator (and '.' too, so that files written in another locale still
// read); nullopt when the text is not a whole number.
std::optional<double> ParseFloatLocale(std::string_view text);

std::string LocaleDecimalSeparator();

}  // namespace pixolet
