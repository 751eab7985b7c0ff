#pragma once
// Floating-point numbers as text in the user's locale (LC_NUMERIC of the environment), as the
// program stores them in the registry and "Pixol.ini": the shortest text that reads back to the
// same number, with the locale's decimal separator. Independent of the process's C locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pixolet {

std::string FormatFloatLocale(double value);
// Accepts the locale's separator (and '.' too, so that files written in another locale still
// read); nullopt when the text is not a whole number.
std::optional<double> ParseFloatLocale(std::string_view text);

std::string LocaleDecimalSeparator();

// A number with thousands separators and a fixed number of decimals, rounded half away from
// zero: the "%.Nn" format.
std::string FormatNumber(double value, int decimals, const std::string& decimalSeparator,
                         const std::string& thousandSeparator);
// The same with the separators of the user's locale.
std::string FormatNumber(double value, int decimals);
std::string LocaleThousandSeparator();

// "None", bytes, "KB", "MB" or "GB" by the thresholds 1024, 1048576 and 1073741824.
std::string SizeText(uint64_t bytes, const std::string& decimalSeparator,
                     const std::string& thousandSeparator);
std::string SizeText(uint64_t bytes);

}  // namespace pixolet
