#pragma once
// File sizes as the tools write them: the short text of the file lists ("None", "1,234",
// "12 KB", "1.50 MB", "2.00 GB") and the long text of the album pages and the image properties
// ("1,234 Bytes (1 KB)"). The numbers are grouped in thousands and rounded half away from zero
// (the "%.Nn" format, FormatNumber). No Qt.

#include <cstdint>
#include <string>

namespace pixolet {

// "None"; up to 1024 bytes the number; then "KB" up to 1 MiB, "MB" up to 1 GiB, "GB" above.
std::string ShortSizeText(uint64_t bytes);
// "None"; up to 1024 "N Bytes"; above, "N Bytes (x KB)", "(x.xx MB)" or "(x.xx GB)".
std::string LongSizeText(uint64_t bytes, const std::string& decimalSeparator = ".",
                         const std::string& thousandSeparator = ",");

}  // namespace pixolet
