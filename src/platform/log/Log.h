#pragma once
// The program's log: one line per event, to stderr and appended to StateDir()/"pixolet.log".
// Used for what the program deliberately does not show (errors discarded by the application-wide
// handler, settings writes that are lost). Thread-safe.

#include <string_view>

namespace pixolet {

void LogLine(std::string_view line);

}  // namespace pixolet
