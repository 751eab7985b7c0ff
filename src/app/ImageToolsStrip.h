#pragma once
// The image-tools strip of the viewer panel: a page control with the pages "Zoom && Rotating",
// "Brightness && Contrast", "Hue && Saturation" and "Image Effects". The strip holds the
// controls and their enabled rules; the image operations belong to the zooming image view,
// which the strip reaches through TImageToolsTarget. While no target is attached every control
// stays disabled, so nothing offers an operation that cannot run.
// User-interface thread only.

#include <QTabWidget>
#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QSlider;

namespace pixolet {

// The operations the strip triggers; the zooming image view implements them. Not owned by the
// strip; the implementer detaches itself (SetTarget(nullptr)) before it goes away.
class TImageToolsTarget {
 public:
  virtual ~TImageToolsTarget() = default;
  // 0 rotate 90 degrees clockwise, 5 counter-clockwise, 3 mirror left-right, 4 top-bottom.
  virtual void RotateFlip(int code) = 0;
  virtual void Scale(int percent) = 0;
  virtual void Brightness(int value) = 0;  // -250..250
  virtual void Contrast(int value) = 0;    // -250..250 from the slider
  virtual void Hue(int degrees) = 0;       // -65..65 from the slider
  virtual void Saturation(int value) = 0;  // 1..255
  virtual void Effect(const std::string& name) = 0;
  // The view's area-zoom mode.
  virtual void SetZoomEnabled(bool on) = 0;
};

// The groups of controls whose enabled state the rules set one by one.
enum class TToolGroup {
  Scale,
  Rotate,
  AreaZoom,
  Flip,
  Brightness,
  Contrast,
  Hue,
  Saturation,
  Effect
};
inline constexpr int kToolGroupCount = 9;

// What the main window shows in the zooming view, as far as the image tools care.
enum class TShownPicture {
  Picture,    // a file with an extension that is not an animation
  Animation,  // a GIF of more than one frame: cannot be edited
  None,       // no file, or a name without extension
};

// Picture for a name with an extension other than ".gif" or a GIF of one frame (or one that
// cannot be read, which the view will report itself); Animation for a GIF of several frames.
TShownPicture ShownPictureOf(const std::string& path);

struct TScaleItem {
  const char* text;
  int percent;
};

// The scale list: eleven items, and "800 %" as the twelfth for a Windows family code of 5 or
// more (the NT line, which Linux reports).
std::vector<TScaleItem> ScaleItems(int windowsFamily);

// The names the effects list offers, in order.
const std::array<const char*, 43>& EffectNames();

class TImageToolsStrip : public QTabWidget {
  Q_OBJECT
 public:
  // windowsFamily decides the scale list (GetWindowsFamily at start).
  explicit TImageToolsStrip(int windowsFamily, QWidget* parent = nullptr);

  void SetTarget(TImageToolsTarget* target);
  TImageToolsTarget* Target() const { return target_; }

  // ShowFile's steps for the strip: every group enabled exactly when not mediaMode, the scale
  // list at "100 %", the sliders at 0 and no effect selected (nothing applied); then a Picture
  // enables the area-zoom check box, while an Animation or None switches area zoom off in the
  // view, unchecks the check box and disables it with every other group.
  void FileShown(bool mediaMode, TShownPicture picture);

  // The rule's state of a group; its controls are enabled when this holds and a target is
  // attached.
  bool GroupEnabled(TToolGroup group) const { return groups_[static_cast<int>(group)]; }

  // The scale keys: the next item of the scale list larger (direction 1) or smaller (-1) than
  // the picture is shown now (shownPercent of its own size), or "100 %" (direction 0), is
  // selected and applied as if chosen. False when the list is disabled or has no such item.
  bool StepScale(int direction, double shownPercent);

  // Wide enough for every page name (with scroll buttons the tab widget asks for a part of its
  // tab bar only); smaller, the tabs scroll.
  QSize sizeHint() const override;

 private:
  QWidget* ZoomPage();
  QWidget* SliderPage(QSlider* first, const char* firstName, QSlider* second,
                      const char* secondName);
  QWidget* EffectsPage();
  void SetGroup(TToolGroup group, bool enabled);
  void ApplyEnabled();
  void AreaZoomClicked(bool on);
  void SliderMoved(QSlider* moved);
  void ResetControls();

  TImageToolsTarget* target_ = nullptr;
  std::array<bool, kToolGroupCount> groups_{};
  std::array<std::vector<QWidget*>, kToolGroupCount> controls_;
  QCheckBox* zoomEnable_;
  QComboBox* scaleBox_;
  QComboBox* effects_;
  std::array<QSlider*, 4> sliders_;  // brightness, contrast, hue, saturation
};

}  // namespace pixolet
