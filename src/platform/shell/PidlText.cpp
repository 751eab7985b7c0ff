/*
 * Writes every byte of a list, terminator included, as '#' and its decimal value. Reading checks
 * that the bytes form a whole list before any block is allocated.
 */
#include "platform/shell/PidlText.h"

#include <cstring>
#include <vector>

#include "platform/shell/PidlManager.h"

namespace pixolet {

namespace {

int StrictDecimal(std::string_view field) {
  auto fail = [&] {
    throw EConvertError("'" + std::string(field) + "' is not a valid integer value");
  };
  // At most nine digits keeps the value below 10^9, inside int. Signs, blanks and empty fields
  // fail.
  if (field.empty() || field.size() > 9) fail();
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') fail();
    value = value * 10 + (c - '0');
  }
  return value;
}

// The bytes form items that end exactly with the terminator.
bool WellFormed(const std::vector<uint8_t>& bytes) {
  size_t at = 0;
  while (at + 2 <= bytes.size()) {
    const size_t size = bytes[at] | (bytes[at + 1] << 8);
    // A zero count is valid only as the final two bytes.
    if (size == 0) return at + 2 == bytes.size();
    // A count below 2 cannot cover its own count bytes.
    if (size < 2) return false;
    at += size;
  }
  // Reached when the bytes run out before a terminator, or when a count jumps past the end.
  return false;
}

}  // namespace

std::string PidlToText(PCItemIDList pidl) {
  if (ILIsEmpty(pidl)) return {};
  std::string text;
  const uint32_t size = ILGetSize(pidl);
  // Each byte takes at most four characters: '#' and up to three digits.
  text.reserve(size * 4);
  for (uint32_t i = 0; i < size; ++i) {
    text += '#';
    text += std::to_string(pidl[i]);
  }
  return text;
}

Pidl TextToPidl(std::string_view text) {
  if (text.empty()) return MakeEmptyPidl();
  if (text.front() != '#') {
    // The text before the first '#' is parsed so that a non-number gets the integer message. For
    // example, "4#0" still fails with "Invalid PIDL text".
    StrictDecimal(text.substr(0, text.find('#')));
    throw EConvertError("Invalid PIDL text");
  }
  std::vector<uint8_t> bytes;
  size_t at = 1;
  while (true) {
    const size_t end = text.find('#', at);
    const int value =
        StrictDecimal(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (value > 255) throw EConvertError("Invalid PIDL text");
    bytes.push_back(static_cast<uint8_t>(value));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  if (!WellFormed(bytes)) throw EConvertError("Invalid PIDL text");
  // The bytes already end with the terminator, so they are copied as they are.
  uint8_t* block = PidlManager().Alloc(bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  return Pidl(block);
}

}  // namespace pixolet
