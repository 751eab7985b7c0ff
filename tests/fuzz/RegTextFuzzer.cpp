/*
 * Parses untrusted text as registry text under HKEY_CURRENT_USER, then checks that formatting the
 * tree and parsing it again gives an equal tree.
 */
#include <string_view>

#include "FuzzTarget.h"
#include "platform/registry/RegText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Only ERegistryFormat is caught; any other exception escapes the target.
  try {
    const RegKey tree = ParseRegText(text, "HKEY_CURRENT_USER");
    // What we write we must read back the same.
    if (!(ParseRegText(FormatRegText(tree, "HKEY_CURRENT_USER"), "HKEY_CURRENT_USER") == tree))
      __builtin_trap();
  } catch (const ERegistryFormat&) {
  }
  return 0;
}
