#pragma once
// The print tool's options in the "Print" section of the tool-options INI file ("Pixol.ini"),
// read when the dialog is made and written when the user prints, and the rules of the dialog
// that need no window: the layout table, the count label, the orientation advice and the
// margin fields' steps. User-interface thread (the INI file). No Qt.

#include <array>
#include <optional>
#include <string>

namespace pixolet {

struct TPrintSettings {
  int Layout = 0;  // index into kPrintLayouts
  int Column = 1;  // custom layout, 1..100
  int Row = 1;
  bool ShowFileName = true;
  bool HideFileExt = true;
  bool ShowFilePath = true;
  bool ShowFileSize = true;
  bool ShowFileDate = true;
  bool ShowFileTime = true;
  bool ShowImageSize = true;
  bool ShowImageType = true;
  bool ShowFrame = false;
  int Align = 4;  // 0..8: horizontal part Align % 3, vertical part Align / 3
  // Inches.
  float MarginTop = 1.0f;
  float MarginLeft = 1.0f;
  float MarginRight = 1.0f;
  float MarginBottom = 1.0f;
  float MarginBetween = 0.2f;

  bool operator==(const TPrintSettings&) const = default;
};

// Values outside their ranges (a hand-edited file) are brought into them.
TPrintSettings LoadPrintSettings();
void SavePrintSettings(const TPrintSettings& settings);

struct TPrintLayoutInfo {
  const char* Caption;
  int Columns;  // 0 for "Custom ...": the settings' Column and Row
  int Rows;
};
inline constexpr int kCustomLayout = 7;
inline constexpr std::array<TPrintLayoutInfo, 8> kPrintLayouts = {{
    {"One Image Per Page", 1, 1},
    {"Two Images Per Page", 2, 1},
    {"Three Images Per Page", 3, 1},
    {"Four Images Per Page", 2, 2},
    {"Six Images Per Page", 3, 2},
    {"Eight Images Per Page", 4, 2},
    {"Contact Print (35 Images Per Page)", 7, 5},
    {"Custom ...", 0, 0},
}};

// The hints of the nine alignment buttons, by value.
inline constexpr std::array<const char*, 9> kAlignHints = {
    "Top Left",     "Top Center",  "Top Right",     "Center Left", "Center",
    "Center Right", "Bottom Left", "Bottom Center", "Bottom Right"};

struct TGrid {
  int Columns = 1;
  int Rows = 1;
};
// The grid of a layout index; the custom layout takes columns and rows (at least 1 each).
TGrid LayoutGrid(int layout, int customColumns, int customRows);

// "1 Image in 1 Page", "10 Images in 3 Pages".
std::string PrintCountText(int files, int perPage);

// The orientation the layout recommends when the page has the other one: "landscape",
// "portrait", or nothing when the page suits it.
std::optional<std::string> OrientationAdvice(int pageWidth, int pageHeight, int layout, int columns,
                                             int rows);
// The confirmation text for the advice.
std::string OrientationQuestion(const std::string& orientation);

// A margin's text with the pattern "0.##" (at most two decimals, no trailing zeros).
std::string MarginText(double inches);
// The spin buttons: up adds 0.1 inch, down takes 0.1 and stops at 0.
double MarginUp(double inches);
double MarginDown(double inches);

}  // namespace pixolet
