#pragma once
// The contact sheet's options in the "ContactPrint" section of the tool-options INI file
// ("Pixol.ini"), read when the dialog is made and written when a sheet is created; and the
// sheet's geometry. User-interface thread (the INI file). No Qt.

#include <array>

namespace pixolet {

struct TContactSettings {
  int Column = 6;       // 1..20
  int ThumbSize = 120;  // 10..500, cell width and height in pixels
  int Spacing = 10;     // 0..50
  int Caption = 2;      // TContactCaption
  int Filter = 0;       // TResampleFilter
  int FileType = 0;     // 0 bitmap, 1 JPEG, 2 TIFF
  int Quality = 90;     // 0..100

  bool operator==(const TContactSettings&) const = default;
};

// Values outside their ranges (a hand-edited file, a command line) are brought into them.
TContactSettings ClampContactSettings(TContactSettings settings);
TContactSettings LoadContactSettings();
void SaveContactSettings(const TContactSettings& settings);

// The captions of the dialog's list, by kind.
inline constexpr std::array<const char*, 8> kContactCaptions = {
    "< None >",  "Filename", "Filename w/o Extension", "File Date", "File Time", "File Date & Time",
    "File Size", "Number"};

struct TSheetGeometry {
  int Rows = 0;
  int Width = 0;
  int Height = 0;
};
// The sheet of files pictures: rows of columns cells of thumbSize with spacing between and
// around them.
TSheetGeometry ContactSheetGeometry(int files, int columns, int thumbSize, int spacing);

}  // namespace pixolet
