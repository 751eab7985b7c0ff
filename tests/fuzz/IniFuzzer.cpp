#include <string_view>

#include "FuzzTarget.h"
#include "platform/ini/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Formatting what was parsed and parsing again is stable.
  const std::string once = IniFile::Format(IniFile::Parse(text));
  if (IniFile::Format(IniFile::Parse(once)) != once) __builtin_trap();
  return 0;
}
