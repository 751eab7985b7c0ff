/*
 * Parses option values with sscanf; a trailing %c that converts means leftover text, so "12px"
 * fails ParseInt and "640x480!" fails ParseFit.
 */
#include "cli/OptionValues.h"

#include <cstdio>

namespace pixolet::cli {

bool ParseInt(const std::string& text, int low, int high, int& value) {
  int v = 0;
  char rest = 0;
  if (std::sscanf(text.c_str(), "%d%c", &v, &rest) != 1 || v < low || v > high) return false;
  value = v;
  return true;
}

bool ParseFit(const std::string& text, int& width, int& height) {
  int w = 0, h = 0;
  char rest = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w <= 0 || h <= 0) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace pixolet::cli
