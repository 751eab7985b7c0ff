#pragma once
// X pixmap reader (.xpm, XPM 3): the C strings of the file, in order the values line (width,
// height, colour count, characters per pixel), one line per colour (its characters, then key and
// value pairs; the "c" value is taken, else "g", "g4" or "m") and one line per row. Colours:
// "#rgb", "#rrggbb" and the longer forms (the high two digits of each component), "Gray n" or
// "grey n" as the level round(n * 2.55), the X11 colour names (XPMColorNames.h), and "None" as
// white (the picture is 24-bit, so transparency becomes white). Unknown names stay black.
//
// Throws EInvalidGraphic "Invalid XPM Image" for a bad values line, fewer colour or pixel lines
// than it announces, short pixel lines and pixels of no listed colour; all of it is checked
// against the text before the bitmap is allocated.

#include <cstdint>
#include <optional>
#include <string_view>

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TXPMGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

// The colour an XPM colour value names, as red, green, blue; nullopt for a name it does not
// know. Case and blanks in names do not matter ("Light Gray" is "lightgray").
struct TXPMColor {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const TXPMColor&) const = default;
};
std::optional<TXPMColor> XPMColorValue(std::string_view value);

}  // namespace pixolet
