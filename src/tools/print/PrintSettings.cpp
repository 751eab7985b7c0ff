/*
 * Loads and saves TPrintSettings through one table of INI keys and member pointers, visited by
 * member type, so loading and saving cover the same fields. Loading starts from the struct's
 * defaults and then brings the layout, grid, alignment and margins into range. The other functions
 * are window-free rules the dialog calls: the layout grid, the count label, the orientation advice
 * and its question, and the margin field's text and spin steps.
 */
#include "tools/print/PrintSettings.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "platform/text/LocaleNumber.h"
#include "settings/IniStore.h"

namespace pixolet {

namespace {

constexpr char kSection[] = "Print";

// One INI key and the member it maps to; the variant's alternative chooses the read and write
// functions.
struct TField {
  const char* key;
  std::variant<int TPrintSettings::*, bool TPrintSettings::*, float TPrintSettings::*> member;
};

// A member listed here is both loaded and saved; its key is the INI name.
const TField kFields[] = {
    {"Layout", &TPrintSettings::Layout},
    {"Column", &TPrintSettings::Column},
    {"Row", &TPrintSettings::Row},
    {"ShowFileName", &TPrintSettings::ShowFileName},
    {"HideFileExt", &TPrintSettings::HideFileExt},
    {"ShowFilePath", &TPrintSettings::ShowFilePath},
    {"ShowFileSize", &TPrintSettings::ShowFileSize},
    {"ShowFileDate", &TPrintSettings::ShowFileDate},
    {"ShowFileTime", &TPrintSettings::ShowFileTime},
    {"ShowImageSize", &TPrintSettings::ShowImageSize},
    {"ShowImageType", &TPrintSettings::ShowImageType},
    {"ShowFrame", &TPrintSettings::ShowFrame},
    {"Align", &TPrintSettings::Align},
    {"MarginTop", &TPrintSettings::MarginTop},
    {"MarginLeft", &TPrintSettings::MarginLeft},
    {"MarginRight", &TPrintSettings::MarginRight},
    {"MarginBottom", &TPrintSettings::MarginBottom},
    {"MarginBetween", &TPrintSettings::MarginBetween},
};

// Merges lambdas into one visitor with one call operator per member type.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets Overloaded{...} take its bases from the lambdas given.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A margin no page can hold is a hand-edited mistake; a negative one would push cells off it.
float MarginInRange(float inches) {
  // NaN or infinity becomes 1 inch; finite values are clamped: -2 gives 0, 250 gives 100.
  return std::isfinite(inches) ? std::clamp(inches, 0.0f, 100.0f) : 1.0f;
}

}  // namespace

TPrintSettings LoadPrintSettings() {
  // The fallback for each key absent from the file.
  const TPrintSettings defaults;
  TPrintSettings s;
  for (const TField& f : kFields)
    std::visit(
        Overloaded{
            [&](int TPrintSettings::*m) { s.*m = IniReadInt(kSection, f.key, defaults.*m); },
            [&](bool TPrintSettings::*m) { s.*m = IniReadBool(kSection, f.key, defaults.*m); },
            [&](float TPrintSettings::*m) {
              s.*m = static_cast<float>(IniReadFloat(kSection, f.key, defaults.*m));
            },
        },
        f.member);
  // A layout index past the table becomes the last one (custom); Column, Row and Align clamp
  // likewise.
  s.Layout = std::clamp(s.Layout, 0, static_cast<int>(kPrintLayouts.size()) - 1);
  s.Column = std::clamp(s.Column, 1, 100);
  s.Row = std::clamp(s.Row, 1, 100);
  s.Align = std::clamp(s.Align, 0, 8);
  for (float TPrintSettings::*m :
       {&TPrintSettings::MarginTop, &TPrintSettings::MarginLeft, &TPrintSettings::MarginRight,
        &TPrintSettings::MarginBottom, &TPrintSettings::MarginBetween})
    s.*m = MarginInRange(s.*m);
  return s;
}

void SavePrintSettings(const TPrintSettings& s) {
  for (const TField& f : kFields)
    std::visit(
        Overloaded{
            [&](int TPrintSettings::*m) { IniWriteInt(kSection, f.key, s.*m); },
            [&](bool TPrintSettings::*m) { IniWriteBool(kSection, f.key, s.*m); },
            [&](float TPrintSettings::*m) { IniWriteStr(kSection, f.key, IniFloatText(s.*m)); },
        },
        f.member);
}

TGrid LayoutGrid(int layout, int customColumns, int customRows) {
  // An index outside the table falls back to layout 0, one image per page.
  if (layout < 0 || layout >= static_cast<int>(kPrintLayouts.size())) layout = 0;
  const TPrintLayoutInfo& info = kPrintLayouts[static_cast<size_t>(layout)];
  // The custom entry's table size is 0 x 0, so its size comes from the arguments, at least 1 each.
  if (layout == kCustomLayout) return {std::max(customColumns, 1), std::max(customRows, 1)};
  return {info.Columns, info.Rows};
}

std::string PrintCountText(int files, int perPage) {
  // A perPage below 1 counts as 1, so the division below cannot be by zero.
  perPage = std::max(perPage, 1);
  std::string text = files == 1 ? "1 Image" : std::to_string(files) + " Images";
  // Ceiling division: 10 files at 4 per page give 3 pages; 0 files give 0 pages and the text "0
  // Images in 1 Page".
  const int pages = (files + perPage - 1) / perPage;
  if (pages <= 1) return text + " in 1 Page";
  return text + " in " + std::to_string(pages) + " Pages";
}

std::optional<std::string> OrientationAdvice(int pageWidth, int pageHeight, int layout, int columns,
                                             int rows) {
  const bool portrait = pageHeight > pageWidth, landscape = pageWidth > pageHeight;
  // Every fixed layout from two per page to the contact print advises landscape on a portrait
  // page; layout 0 and square pages get no advice.
  if (layout >= 1 && layout <= 6) {
    if (portrait) return "landscape";
    return std::nullopt;
  }
  // The custom layout is judged by its own shape; a square grid or a square page gives no advice.
  if (layout != kCustomLayout) return std::nullopt;
  if (portrait && columns > rows) return "landscape";
  if (landscape && rows > columns) return "portrait";
  return std::nullopt;
}

std::string OrientationQuestion(const std::string& orientation) {
  return "It's recommended that you use \"" + orientation +
         "\" oriented page to print using this layout. You can change page orientation setting "
         "by clicking on Preferences button. Do you wish to continue anyway?";
}

std::string MarginText(double inches) {
  // Two decimals first, then trailing zeros are cut: 1.50 gives "1.5", 2.00 gives "2".
  std::string text = FormatNumber(inches, 2, LocaleDecimalSeparator(), "");
  const std::string separator = LocaleDecimalSeparator();
  // Zeros are trimmed only after a separator, so "10" keeps its zero.
  if (const size_t at = text.rfind(separator); at != std::string::npos) {
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with(separator)) text.resize(text.size() - separator.size());
  }
  return text;
}

double MarginUp(double inches) {
  // No upper limit here; a loaded margin is clamped at 100.
  return inches + 0.1;
}

double MarginDown(double inches) {
  // Within a rounding error of 0 is 0: 0.3 - 0.1 - 0.1 - 0.1 must not show "-0".
  const double lower = inches - 0.1;
  return lower < 1e-6 ? 0.0 : lower;
}

}  // namespace pixolet
