/*
 * Reads and writes the converter's settings through one table that pairs each INI key with a
 * member pointer, so a field is named once for both directions. A std::visit over the member
 * pointer's type picks the int, bool or string reader or writer. Loading takes each fallback from
 * a default-built TConvertSettings and then clamps the numeric choices into their ranges.
 */
#include "tools/convert/ConvertSettings.h"

#include <algorithm>
#include <variant>

#include "settings/IniStore.h"

namespace pixolet {

namespace {

constexpr char kSection[] = "Convert";

struct TField {
  const char* key;
  std::variant<int TConvertSettings::*, bool TConvertSettings::*, std::string TConvertSettings::*>
      member;
};

const TField kFields[] = {
    {"Format", &TConvertSettings::Format},
    {"Resample", &TConvertSettings::Resample},
    {"MaxWidth", &TConvertSettings::MaxWidth},
    {"MaxHeight", &TConvertSettings::MaxHeight},
    {"Stretch", &TConvertSettings::Stretch},
    {"Quality", &TConvertSettings::Quality},
    {"Filter", &TConvertSettings::Filter},
    {"OriginalPath", &TConvertSettings::OriginalPath},
    {"LastDir", &TConvertSettings::LastDir},
    {"FileNaming", &TConvertSettings::FileNaming},
    {"Prefix", &TConvertSettings::Prefix},
    {"Suffix", &TConvertSettings::Suffix},
    {"Digit", &TConvertSettings::Digit},
    {"Colission", &TConvertSettings::Colission},
    {"AutoRotate", &TConvertSettings::AutoRotate},
};

// Merges the lambdas into one visitor that has all their call operators.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

TConvertSettings LoadConvertSettings() {
  const TConvertSettings defaults;
  TConvertSettings s;
  // A missing key yields the struct's default, e.g. MaxWidth 500.
  for (const TField& f : kFields)
    std::visit(
        Overloaded{
            [&](int TConvertSettings::*m) { s.*m = IniReadInt(kSection, f.key, defaults.*m); },
            [&](bool TConvertSettings::*m) { s.*m = IniReadBool(kSection, f.key, defaults.*m); },
            [&](std::string TConvertSettings::*m) {
              s.*m = IniReadStr(kSection, f.key, defaults.*m);
            },
        },
        f.member);
  // These ranges are the dialog's ids: three formats, seven filters, three namings and four
  // collision choices, so a stored Format of 9 becomes 2. Width and height get only a lower bound.
  s.Format = std::clamp(s.Format, 0, 2);
  s.MaxWidth = std::max(s.MaxWidth, 1);
  s.MaxHeight = std::max(s.MaxHeight, 1);
  s.Quality = std::clamp(s.Quality, 0, 100);
  s.Filter = std::clamp(s.Filter, 0, 6);
  s.FileNaming = std::clamp(s.FileNaming, 0, 2);
  s.Digit = std::clamp(s.Digit, 1, 20);
  s.Colission = std::clamp(s.Colission, 0, 3);
  return s;
}

void SaveConvertSettings(const TConvertSettings& s) {
  for (const TField& f : kFields)
    std::visit(Overloaded{
                   [&](int TConvertSettings::*m) { IniWriteInt(kSection, f.key, s.*m); },
                   [&](bool TConvertSettings::*m) { IniWriteBool(kSection, f.key, s.*m); },
                   [&](std::string TConvertSettings::*m) { IniWriteStr(kSection, f.key, s.*m); },
               },
               f.member);
}

}  // namespace pixolet
