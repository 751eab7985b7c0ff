#pragma once
// The file basket's glyphs, drawn in code: the four buttons ("BASKETUP", "BASKETDOWN",
// "BASKETDELETE", "BASKETCLEAR") and the two marks of the lines (a file the chosen tool takes,
// and one it does not). User-interface thread.

#include <QIcon>
#include <QPixmap>

namespace pixolet {

// A 16 x 16 glyph by its resource name; an empty icon for another name.
QIcon BasketGlyph(const char* name);
// The line marks: index 1 for a file the tool handles, 0 for one it does not (9 x 9 pixels).
QPixmap BasketMark(int index);

}  // namespace pixolet
