/*
 * Maps each TConfig preference to a registry section and value name through one table, kFields,
 * which LoadConfig and SaveConfig both walk in the same order. Each row holds a pointer to member
 * whose type (string, int, bool or TIntArr) picks, through std::visit, the registry reader or
 * writer for it. TIntArr members travel as comma-separated text through ParseEffectSel and
 * FormatEffectSel. Loading falls back to Defaults(), and saving writes every row inside one batch
 * committed at the end.
 */
#include "settings/Config.h"

#include <string_view>
#include <variant>

#include "platform/log/Log.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/text/TextUtil.h"
#include "settings/RegStore.h"

namespace pixolet {

// Until LoadConfig runs this holds only the in-class initialisers, so AWImgDir is empty; the
// pictures folder comes only from Defaults().
TConfig Config;

namespace {

struct Field {
  std::string_view section;
  std::string_view name;
  std::variant<std::string TConfig::*, int TConfig::*, bool TConfig::*, TIntArr TConfig::*> member;
};

// Colours are plain integers here: they are stored like any integer.
const Field kFields[] = {
    {"Main", "LastDir", &TConfig::LastDir},
    {"Main", "LastWorkDir", &TConfig::LastWorkDir},
    {"Main", "LastAction", &TConfig::LastAction},
    {"Main", "HideOnClose", &TConfig::HideOnClose},
    {"Main", "ViewStyle", &TConfig::ViewStyle},
    {"Main", "Orientation", &TConfig::Orientation},
    {"Main", "ShrinkIfLarger", &TConfig::ShrinkIfLarger},
    {"Main", "StretchIfSmaller", &TConfig::StretchIfSmaller},
    {"Main", "ShowButtonsCaptions", &TConfig::ShowButtonsCaptions},
    {"Filing", "ShowHiddenFiles", &TConfig::ShowHiddenFiles},
    {"Filing", "ShowInvalidImages", &TConfig::ShowInvalidImages},
    {"Filing", "ShowDirectories", &TConfig::ShowDirectories},
    {"Filing", "ShowOtherFiles", &TConfig::ShowOtherFiles},
    {"Filing", "DeleteNoWarn", &TConfig::DeleteNoWarn},
    {"Filing", "DeletePermanently", &TConfig::DeletePermanently},
    {"Filing", "DuplicateAction", &TConfig::DuplicateAction},
    {"Main", "ThumbWidth", &TConfig::ThumbWidth},
    {"Main", "ThumbHeight", &TConfig::ThumbHeight},
    {"Main", "ThumbSpace", &TConfig::ThumbSpace},
    {"Main", "TreeViewColor", &TConfig::TreeViewColor},
    {"Main", "TreeViewTexture", &TConfig::TreeViewTexture},
    {"Main", "ThumbnailColor", &TConfig::ThumbnailColor},
    {"Main", "ThumbnailTexture", &TConfig::ThumbnailTexture},
    {"Main", "ViewerColor", &TConfig::ViewerColor},
    {"Main", "ViewerTexture", &TConfig::ViewerTexture},
    {"Editors", "Image", &TConfig::EditorImage},
    {"Editors", "Icon", &TConfig::EditorIcon},
    {"Editors", "Audio", &TConfig::EditorAudio},
    {"Editors", "Video", &TConfig::EditorVideo},
    {"Slideshow", "Interval", &TConfig::SlideInterval},
    {"Slideshow", "Automatic", &TConfig::SlideAutomatic},
    {"Slideshow", "Random", &TConfig::SlideRandom},
    {"Slideshow", "EffectOpt", &TConfig::SlideEffectOpt},
    {"Slideshow", "EffectRandom", &TConfig::SlideEffectRandom},
    {"Slideshow", "EffectSel", &TConfig::SlideEffectSel},
    {"Slideshow", "Shrink", &TConfig::SlideShrink},
    {"Slideshow", "Stretch", &TConfig::SlideStretch},
    {"Slideshow", "Quality", &TConfig::SlideQuality},
    {"Main", "LangCode", &TConfig::LangCode},
    {"Main", "WText", &TConfig::WText},
    {"Main", "WSaveAsSource", &TConfig::WSaveAsSource},
    {"Main", "WFSuffix", &TConfig::WFSuffix},
    {"Main", "WFontStyleBold", &TConfig::WFontStyleBold},
    {"Main", "WFontStyleItalic", &TConfig::WFontStyleItalic},
    {"Main", "WFontStyleUnderline", &TConfig::WFontStyleUnderline},
    {"Main", "WFontStyleStrikeout", &TConfig::WFontStyleStrikeout},
    {"Main", "WFontSize", &TConfig::WFontSize},
    {"Main", "WFont", &TConfig::WFont},
    {"Main", "WFontColor", &TConfig::WFontColor},
    {"Main", "WPos", &TConfig::WPos},
    {"Main", "WPosX", &TConfig::WPosX},
    {"Main", "WPosY", &TConfig::WPosY},
    {"Main", "WTransBack", &TConfig::WTransBack},
    {"Main", "AWEnable", &TConfig::AWEnable},
    {"Main", "AWImgDir", &TConfig::AWImgDir},
    {"Main", "AWImgStyle", &TConfig::AWImgStyle},
    {"Main", "AWInterval", &TConfig::AWInterval},
    {"Main", "AWSubDir", &TConfig::AWSubDir},
    {"Main", "AWRandomWS", &TConfig::AWRandomWS},
};

// Merges the lambdas into one visitor, so std::visit calls the one whose parameter matches the
// member-pointer type the row holds.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

TConfig TConfig::Defaults() {
  TConfig c;
  c.AWImgDir = paths::UserPicturesDir().string();
  return c;
}

// Empty pieces are skipped, and pieces ParseInt32 rejects become 0 rather than being dropped.
// Trace: "5," yields item "5", remove_prefix passes the comma, rest is empty and the result is
// {5}; ",," yields only empty pieces and falls through to {0}.
TIntArr ParseEffectSel(const std::string& text) {
  TIntArr list;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view item = Trim(rest.substr(0, comma));
    if (!item.empty()) list.push_back(ParseInt32(item).value_or(0));
    // Without this break npos + 1 wraps to 0, remove_prefix removes nothing and the loop never
    // ends.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // Matches TConfig's {0} default, so an absent or empty value reads like a fresh record.
  if (list.empty()) list.push_back(0);
  return list;
}

// Joins with bare commas: {3, 7, 0} gives "3,7,0", which ParseEffectSel reads back unchanged; an
// empty list gives empty text, which reads back as {0}.
std::string FormatEffectSel(const TIntArr& list) {
  std::string text;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) text += ',';
    text += std::to_string(list[i]);
  }
  return text;
}

void LoadConfig(TConfig& config) {
  // Built once before the loop, so Defaults() and its folder lookup run once per load, not once
  // per field.
  const TConfig defaults = TConfig::Defaults();
  for (const Field& f : kFields) {
    std::visit(
        Overloaded{
            [&](std::string TConfig::*m) {
              config.*m = RegReadStr(f.section, f.name, defaults.*m);
            },
            [&](int TConfig::*m) { config.*m = RegReadInt(f.section, f.name, defaults.*m); },
            [&](bool TConfig::*m) { config.*m = RegReadBool(f.section, f.name, defaults.*m); },
            [&](TIntArr TConfig::*m) {
              // No fallback is passed: an absent value yields empty text, which ParseEffectSel
              // turns into {0}.
              config.*m = ParseEffectSel(RegReadStr(f.section, f.name, ""));
            },
        },
        f.member);
  }
  // Only negatives are corrected; a value too large for the actions passes through unchanged.
  if (config.LastAction < 0) config.LastAction = 0;
}

void SaveConfig(const TConfig& config) {
  // One locked read-modify-write: a crash at any point leaves the old or the new hive whole.
  try {
    RegistryHive::Batch batch(RegistryRoot(HKey::CurrentUser));
    for (const Field& f : kFields) {
      std::visit(Overloaded{
                     [&](std::string TConfig::*m) { RegWriteStr(f.section, f.name, config.*m); },
                     [&](int TConfig::*m) { RegWriteInt(f.section, f.name, config.*m); },
                     [&](bool TConfig::*m) { RegWriteBool(f.section, f.name, config.*m); },
                     [&](TIntArr TConfig::*m) {
                       RegWriteStr(f.section, f.name, FormatEffectSel(config.*m));
                     },
                 },
                 f.member);
    }
    // Reached only when every write succeeded; an ERegistryWrite from any write skips it.
    batch.Commit();
  } catch (const ERegistryWrite& e) {
    // Saving is best-effort: the caller sees no ERegistryWrite, only this log line, while any
    // other exception still leaves SaveConfig.
    LogLine(std::string("preferences not saved: ") + e.what());
  }
}

}  // namespace pixolet
