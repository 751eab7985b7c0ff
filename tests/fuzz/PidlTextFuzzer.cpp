#include <string_view>

#include "FuzzTarget.h"
#include "platform/shell/ItemIdList.h"
#include "platform/shell/PidlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    // Whatever reads back is a well-formed list that writes as the same list.
    Pidl p = TextToPidl(text);
    Pidl again = TextToPidl(PidlToText(p.get()));
    if (!ILIsEqual(p.get(), again.get())) __builtin_trap();
  } catch (const EConvertError&) {
  }
  return 0;
}
