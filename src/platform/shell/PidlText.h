#pragma once
// PIDL text: every byte of a list, terminator included, as "#" and its decimal value
// ("#4#0#72#0#0"). The folder tree keeps its selection in this form.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/shell/ItemIdList.h"

namespace pixolet {

// A field that is not a decimal number. Message: "'<field>' is not a valid integer value".
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Nil or empty lists write as the empty text.
std::string PidlToText(PCItemIDList pidl);

// The empty text reads as the Desktop. Fields are strict decimal numbers (EConvertError
// otherwise). Bytes that do not form a list (a value above 255, an item count running past the
// end, no terminator) raise EConvertError "Invalid PIDL text" rather than give a list that
// would be read past its end.
Pidl TextToPidl(std::string_view text);

}  // namespace pixolet
