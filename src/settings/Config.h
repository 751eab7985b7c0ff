#pragma once
// The preferences record: one process-wide instance, Config, read once when the main window is
// built (LoadConfig) and written once when the program ends (SaveConfig). In between every part
// of the program reads and changes it in memory. User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace pixolet {

using TIntArr = std::vector<int>;

// The platform's reference to the system's window-background colour (not an RGB value).
inline constexpr int32_t kSystemWindowColor = static_cast<int32_t>(0xFF000005u);

struct TConfig {
  std::string LastDir;
  std::string LastWorkDir;
  int LastAction = 0;
  bool HideOnClose = false;
  int ViewStyle = 0;
  int Orientation = 0;
  bool ShrinkIfLarger = true;
  bool StretchIfSmaller = false;
  bool ShowButtonsCaptions = false;
  // Off on Linux: a home folder's many dot-folders would fill the tree and the view.
  bool ShowHiddenFiles = false;
  bool ShowInvalidImages = false;
  bool ShowDirectories = true;
  bool ShowOtherFiles = false;
  bool DeleteNoWarn = false;
  bool DeletePermanently = false;
  int DuplicateAction = 1;
  int ThumbWidth = 100;
  int ThumbHeight = 100;
  int ThumbSpace = 5;
  int TreeViewColor = kSystemWindowColor;
  bool TreeViewTexture = false;
  int ThumbnailColor = kSystemWindowColor;
  bool ThumbnailTexture = true;
  int ViewerColor = kSystemWindowColor;
  bool ViewerTexture = true;
  std::string EditorImage;
  std::string EditorIcon;
  std::string EditorAudio;
  std::string EditorVideo;
  int SlideInterval = 3;
  bool SlideAutomatic = true;
  bool SlideRandom = false;
  int SlideEffectOpt = 2;
  bool SlideEffectRandom = true;
  TIntArr SlideEffectSel{0};
  bool SlideShrink = true;
  bool SlideStretch = false;
  int SlideQuality = 2;
  std::string LangCode = "en";
  std::string WText = "Pixolet";
  bool WSaveAsSource = false;
  std::string WFSuffix = "w_";
  bool WFontStyleBold = false;
  bool WFontStyleItalic = false;
  bool WFontStyleUnderline = false;
  bool WFontStyleStrikeout = false;
  int WFontSize = 12;
  std::string WFont = "Arial";
  int WFontColor = 0;
  std::string WPos = "BR";
  int WPosX = 10;
  int WPosY = 10;
  bool WTransBack = false;
  bool AWEnable = false;
  std::string AWImgDir;  // default: the user's pictures folder, see Defaults()
  int AWImgStyle = 2;
  int AWInterval = 5;
  bool AWSubDir = false;
  bool AWRandomWS = false;

  // Every default of the table, the pictures folder included.
  static TConfig Defaults();
};

extern TConfig Config;

// Fills the record from the registry; a missing or malformed value gives the default.
void LoadConfig(TConfig& config = Config);
// Writes every field back, as one durable replacement of the settings hive.
void SaveConfig(const TConfig& config = Config);

// "EffectSel" text <-> list: "3, ,7,x" reads as {3, 7, 0}; an empty text as {0}.
TIntArr ParseEffectSel(const std::string& text);
std::string FormatEffectSel(const TIntArr& list);

}  // namespace pixolet
