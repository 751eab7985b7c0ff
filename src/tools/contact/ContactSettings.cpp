/*
 * Keeps the contact sheet options between runs. A table pairs each INI key with a member, so
 * loading and saving walk the same seven fields. Loading falls back to the struct defaults and
 * clamps the result, and the sheet geometry is computed from the cell grid.
 */
#include "tools/contact/ContactSettings.h"

#include <algorithm>

#include "settings/IniStore.h"

namespace pixolet {

namespace {

constexpr char kSection[] = "ContactPrint";

struct TField {
  const char* key;
  int TContactSettings::*member;
};

const TField kFields[] = {
    {"Column", &TContactSettings::Column},   {"ThumbSize", &TContactSettings::ThumbSize},
    {"Spacing", &TContactSettings::Spacing}, {"Caption", &TContactSettings::Caption},
    {"Filter", &TContactSettings::Filter},   {"FileType", &TContactSettings::FileType},
    {"Quality", &TContactSettings::Quality},
};

}  // namespace

TContactSettings ClampContactSettings(TContactSettings s) {
  s.Column = std::clamp(s.Column, 1, 20);
  s.ThumbSize = std::clamp(s.ThumbSize, 10, 500);
  s.Spacing = std::clamp(s.Spacing, 0, 50);
  s.Caption = std::clamp(s.Caption, 0, 7);
  s.Filter = std::clamp(s.Filter, 0, 6);
  s.FileType = std::clamp(s.FileType, 0, 2);
  s.Quality = std::clamp(s.Quality, 0, 100);
  return s;
}

TContactSettings LoadContactSettings() {
  const TContactSettings defaults;
  TContactSettings s;
  // A key missing from the INI file yields the default member's value, and out-of-range stored
  // values are clamped afterwards.
  for (const TField& f : kFields) s.*f.member = IniReadInt(kSection, f.key, defaults.*f.member);
  return ClampContactSettings(s);
}

void SaveContactSettings(const TContactSettings& s) {
  for (const TField& f : kFields) IniWriteInt(kSection, f.key, s.*f.member);
}

TSheetGeometry ContactSheetGeometry(int files, int columns, int thumbSize, int spacing) {
  TSheetGeometry g;
  columns = std::max(columns, 1);
  // Rows round up: 13 files in 6 columns give 2 + 1 = 3 rows. Zero files give zero rows and a
  // height of one spacing.
  g.Rows = files / columns + (files % columns > 0 ? 1 : 0);
  g.Width = thumbSize * columns + (columns + 1) * spacing;
  g.Height = (g.Rows + 1) * spacing + g.Rows * thumbSize;
  return g;
}

}  // namespace pixolet
