#pragma once
// The 150 numbered transitions of the slideshow: their names (shown by the settings dialog's
// transition picker) and the few facts the show needs about them. Number 0 is no transition.

#include <string_view>

namespace pixolet {

inline constexpr int kTransitionCount = 150;

// The name of transition 1..kTransitionCount; empty for any other number.
std::string_view TransitionName(int number);

// Transitions that blend or rotate work on 32-bit surfaces; the others on 24-bit ones.
inline constexpr bool TransitionNeeds32Bits(int number) {
  return number >= 118 && number <= 122;
}

}  // namespace pixolet
