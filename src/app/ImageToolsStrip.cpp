/*
 * Builds the four-page image-tools strip and turns control events into calls on the attached
 * TImageToolsTarget. Each control is registered in controls_ under its TToolGroup. The rules only
 * flip flags in groups_ through SetGroup, and ApplyEnabled then enables each control when its
 * group flag is set and a target is attached, so every rule path ends with ApplyEnabled. FileShown
 * resets the controls and sets the groups for a new file, AreaZoomClicked locks the geometry
 * groups while area zoom is on, and StepScale moves the scale list for the keys. The free
 * functions supply the scale list, the effect names and the picture kind of a path.
 */
#include "app/ImageToolsStrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "Graphs/Gif/GifAnimation.h"
#include "Graphs/ImageOps/ImageEffects.h"
#include "platform/text/TextUtil.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

// Ascending by percent, which StepScale relies on when it takes the first larger and the last
// smaller item; ScaleItems may leave out the last entry.
constexpr TScaleItem kScaleItems[] = {
    {"10 %", 10},   {"20 %", 20},   {"40 %", 40},   {"50 %", 50},   {"60 %", 60},   {"80 %", 80},
    {"100 %", 100}, {"150 %", 150}, {"200 %", 200}, {"300 %", 300}, {"400 %", 400}, {"800 %", 800},
};

// The item selected at start and by every ShowFile: "100 %".
constexpr int kScaleDefault = 6;

QToolButton* ToolButton(const char* name, const char* hint, const char* iconName,
                        const char* fallback, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  const QIcon icon = QIcon::fromTheme(iconName);
  // Desktops without the icon still get a recognisable button.
  if (icon.isNull())
    button->setText(fallback);
  else
    button->setIcon(icon);
  return button;
}

// The page step equals the tick interval, so Page Up and Page Down move one tick (25 for
// brightness). The start value is 0, or the minimum when that is positive: 1 for saturation, whose
// range excludes 0.
QSlider* Slider(const char* name, int minimum, int maximum, int tick, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(name);
  slider->setRange(minimum, maximum);
  slider->setTickInterval(tick);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setPageStep(tick);
  slider->setValue(minimum > 0 ? minimum : 0);
  return slider;
}

}  // namespace

// Only a ".gif" name makes IsGifAnimation look at the file; any other extension is a Picture
// without opening it, and an empty path, no extension or a bare "." gives None.
TShownPicture ShownPictureOf(const std::string& path) {
  const std::string ext = LowerExt(path);
  if (path.empty() || ext.empty() || ext == ".") return TShownPicture::None;
  if (ext != ".gif") return TShownPicture::Picture;
  return IsGifAnimation(path) ? TShownPicture::Animation : TShownPicture::Picture;
}

std::vector<TScaleItem> ScaleItems(int windowsFamily) {
  // Family 5 or more takes all twelve items up to "800 %"; below that the first eleven, ending at
  // "400 %".
  const size_t count = windowsFamily >= 5 ? 12 : 11;
  return {std::begin(kScaleItems), std::begin(kScaleItems) + count};
}

const std::array<const char*, 43>& EffectNames() {
  // The first 43 of the view's effects, in its order.
  static const auto names = [] {
    std::array<const char*, 43> list{};
    for (size_t i = 0; i < list.size(); ++i) list[i] = EffectName(static_cast<int>(i));
    return list;
  }();
  return names;
}

TImageToolsStrip::TImageToolsStrip(int windowsFamily, QWidget* parent) : QTabWidget(parent) {
  setObjectName("ImageToolsPages");
  setDocumentMode(true);
  // Page names are never cut short; a strip narrower than all four scrolls its tabs.
  setElideMode(Qt::ElideNone);
  setUsesScrollButtons(true);
  // Created before the pages because SliderPage moves them onto its pages, and SliderMoved tells
  // them apart by these positions.
  sliders_ = {Slider("Brightness_tb", -250, 250, 25, this),
              Slider("Contrast_tb", -250, 250, 25, this), Slider("Hue_tb", -65, 65, 5, this),
              Slider("Saturation_tb", 1, 255, 5, this)};
  // Must exist before ZoomPage, which moves it onto its page and lays it out.
  scaleBox_ = new QComboBox(this);
  scaleBox_->setObjectName("ScaleBox_cb");
  scaleBox_->setToolTip("Scale");
  for (const TScaleItem& item : ScaleItems(windowsFamily))
    scaleBox_->addItem(item.text, item.percent);
  // The pages create zoomEnable_ and effects_ and fill the Rotate, Flip and Effect entries of
  // controls_, so they run before those are used below.
  addTab(ZoomPage(), "Zoom && Rotating");
  addTab(SliderPage(sliders_[0], "Brightness", sliders_[1], "Contrast"), "Brightness && Contrast");
  addTab(SliderPage(sliders_[2], "Hue", sliders_[3], "Saturation"), "Hue && Saturation");
  addTab(EffectsPage(), "Image Effects");
  setCurrentIndex(0);
  // Assigned after ZoomPage, so these one-control groups do not overwrite the button lists it
  // pushed into Rotate and Flip.
  controls_[int(TToolGroup::Scale)] = {scaleBox_};
  controls_[int(TToolGroup::AreaZoom)] = {zoomEnable_};
  // Brightness, Contrast, Hue and Saturation are consecutive in TToolGroup, so group Brightness +
  // i matches sliders_[i].
  for (int i = 0; i < 4; ++i)
    controls_[int(TToolGroup::Brightness) + i] = {sliders_[static_cast<size_t>(i)]};
  for (QSlider* slider : sliders_)
    connect(slider, &QSlider::valueChanged, this, [this, slider] { SliderMoved(slider); });
  // activated is emitted on user choice only, so the setCurrentIndex calls in ResetControls and
  // StepScale do not reach this handler.
  connect(scaleBox_, &QComboBox::activated, this, [this](int index) {
    if (target_) target_->Scale(scaleBox_->itemData(index).toInt());
  });
  connect(effects_, &QComboBox::activated, this, [this](int index) {
    // The effect is passed by its displayed name, not by its index.
    if (target_) target_->Effect(effects_->itemText(index).toStdString());
  });
  // Nothing is shown yet.
  FileShown(false, TShownPicture::None);
}

QSize TImageToolsStrip::sizeHint() const {
  // With scroll buttons the base hint covers only part of the tab bar; the width is raised to the
  // bar's full hint while the height is kept.
  QSize size = QTabWidget::sizeHint();
  size.setWidth(std::max(size.width(), tabBar()->sizeHint().width()));
  return size;
}

QWidget* TImageToolsStrip::ZoomPage() {
  auto* page = new QWidget(this);
  page->setObjectName("ZoomPage");
  zoomEnable_ = new QCheckBox("Enable Area Zoom", page);
  zoomEnable_->setObjectName("ZoomEnable_cb");
  connect(zoomEnable_, &QCheckBox::clicked, this, &TImageToolsStrip::AreaZoomClicked);
  // The combo box was created with the strip as parent; from here it belongs to this page.
  scaleBox_->setParent(page);
  struct ButtonSpec {
    const char* name;
    const char* hint;
    const char* icon;
    const char* fallback;
    int code;
    TToolGroup group;
  };
  // The button names and hints pair as the zooming view's codes expect them.
  const ButtonSpec buttons[] = {
      {"RotateLeft_btn", "Rotate Clockwise", "object-rotate-right", "\u21bb", 0,
       TToolGroup::Rotate},
      {"RotateRight_btn", "Rotate Counterclockwise", "object-rotate-left", "\u21ba", 5,
       TToolGroup::Rotate},
      {"FlipHorz_btn", "Flip Horizontally", "object-flip-horizontal", "\u21c6", 3,
       TToolGroup::Flip},
      {"FlipVert_btn", "Flip Vertically", "object-flip-vertical", "\u21c5", 4, TToolGroup::Flip},
  };
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(4, 2, 4, 2);
  row->addWidget(zoomEnable_);
  row->addWidget(scaleBox_);
  for (const ButtonSpec& b : buttons) {
    QToolButton* button = ToolButton(b.name, b.hint, b.icon, b.fallback, page);
    const int code = b.code;
    // code is copied into each lambda, so every button sends its own value; nothing happens while
    // no target is attached.
    connect(button, &QToolButton::clicked, this, [this, code] {
      if (target_) target_->RotateFlip(code);
    });
    // Rotate and Flip each gather two buttons here.
    controls_[static_cast<int>(b.group)].push_back(button);
    row->addWidget(button);
  }
  row->addStretch(1);
  return page;
}

QWidget* TImageToolsStrip::SliderPage(QSlider* first, const char* firstName, QSlider* second,
                                      const char* secondName) {
  auto* page = new QWidget(this);
  page->setObjectName(QString(firstName) + "Page");
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(4, 2, 4, 2);
  // Each slider moves onto this page and gets a label with the slider as its buddy, so the label's
  // shortcut focuses it; the slider takes the spare width.
  for (auto [slider, name] : {std::pair{first, firstName}, std::pair{second, secondName}}) {
    slider->setParent(page);
    auto* label = new QLabel(name, page);
    label->setBuddy(slider);
    row->addWidget(label);
    row->addWidget(slider, 1);
  }
  return page;
}

QWidget* TImageToolsStrip::EffectsPage() {
  auto* page = new QWidget(this);
  page->setObjectName("EffectsPage");
  auto* label = new QLabel("Select Effect: ", page);
  effects_ = new QComboBox(page);
  effects_->setObjectName("Effects_cb");
  for (const char* name : EffectNames()) effects_->addItem(name);
  // No effect is selected, so nothing looks applied until the user picks one.
  effects_->setCurrentIndex(-1);
  label->setBuddy(effects_);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(4, 2, 4, 2);
  row->addWidget(label);
  row->addWidget(effects_, 1);
  // The label is disabled with the combo box, so the whole group greys out together.
  controls_[int(TToolGroup::Effect)] = {label, effects_};
  return page;
}

void TImageToolsStrip::SetTarget(TImageToolsTarget* target) {
  target_ = target;
  ApplyEnabled();
}

void TImageToolsStrip::SetGroup(TToolGroup group, bool enabled) {
  // Only records the flag; the controls change at the next ApplyEnabled.
  groups_[static_cast<int>(group)] = enabled;
}

void TImageToolsStrip::ApplyEnabled() {
  // A control is enabled only when its group flag is set and a target is attached, so with no
  // target everything is disabled whatever groups_ holds.
  for (int g = 0; g < kToolGroupCount; ++g)
    for (QWidget* control : controls_[static_cast<size_t>(g)])
      control->setEnabled(groups_[static_cast<size_t>(g)] && target_ != nullptr);
}

void TImageToolsStrip::ResetControls() {
  scaleBox_->setCurrentIndex(kScaleDefault);
  for (QSlider* slider : sliders_) {
    // Signals are blocked so the reset does not reach SliderMoved and send adjustments to the
    // target.
    const QSignalBlocker quiet(slider);
    slider->setValue(0);  // the saturation slider stops at its minimum, 1
  }
  effects_->setCurrentIndex(-1);
}

void TImageToolsStrip::FileShown(bool mediaMode, TShownPicture picture) {
  // Every group starts from !mediaMode; a Picture then turns AreaZoom on even in media mode, while
  // any other kind clears every group.
  for (int g = 0; g < kToolGroupCount; ++g) SetGroup(static_cast<TToolGroup>(g), !mediaMode);
  ResetControls();
  if (picture == TShownPicture::Picture) {
    SetGroup(TToolGroup::AreaZoom, true);
  } else {
    // An animation cannot be edited; without a picture there is nothing to edit.
    if (target_) target_->SetZoomEnabled(false);
    // setChecked does not emit clicked, so AreaZoomClicked does not run; the view was told
    // directly just above.
    zoomEnable_->setChecked(false);
    for (int g = 0; g < kToolGroupCount; ++g) SetGroup(static_cast<TToolGroup>(g), false);
  }
  ApplyEnabled();
}

bool TImageToolsStrip::StepScale(int direction, double shownPercent) {
  if (!target_ || !scaleBox_->isEnabled()) return false;
  // Direction 0 looks up the "100 %" item by its data; for 1 and -1 the loop below picks the item.
  int index = direction == 0 ? scaleBox_->findData(100) : -1;
  // A scale within half a percent of the shown one is where the picture is already.
  for (int i = 0; direction != 0 && i < scaleBox_->count(); ++i) {
    // Example with shownPercent 100: upward the first item above 100.5 is 150 (index 7); downward
    // the loop keeps overwriting index and ends at the last item below 99.5, which is 80 (index
    // 5). At 800 going upward no item qualifies and false is returned.
    const double percent = scaleBox_->itemData(i).toInt();
    if (direction > 0 && percent > shownPercent + 0.5) {
      index = i;
      break;
    }
    if (direction < 0 && percent < shownPercent - 0.5) index = i;
  }
  if (index < 0) return false;
  // The scale is applied here directly, since selecting the item from code does not emit
  // activated.
  scaleBox_->setCurrentIndex(index);
  target_->Scale(scaleBox_->itemData(index).toInt());
  return true;
}

void TImageToolsStrip::AreaZoomClicked(bool on) {
  // Turning area zoom on disables Scale, Rotate, Flip and Brightness; turning it off enables those
  // four again, whatever they held before.
  if (target_) target_->SetZoomEnabled(on);
  // The contrast, hue, saturation and effect groups keep their state.
  for (TToolGroup g :
       {TToolGroup::Scale, TToolGroup::Rotate, TToolGroup::Flip, TToolGroup::Brightness})
    SetGroup(g, !on);
  ApplyEnabled();
}

void TImageToolsStrip::SliderMoved(QSlider* moved) {
  // Read before the other sliders are reset.
  const int value = moved->value();
  // The other three return to 0 without an adjustment of their own.
  for (QSlider* slider : sliders_) {
    if (slider == moved) continue;
    const QSignalBlocker quiet(slider);
    // With signals blocked, the reset does not come back into SliderMoved for the other slider.
    slider->setValue(0);
  }
  if (!target_) return;
  // The slider's identity picks the operation; the last branch covers sliders_[3], saturation.
  if (moved == sliders_[0])
    target_->Brightness(value);
  else if (moved == sliders_[1])
    target_->Contrast(value);
  else if (moved == sliders_[2])
    target_->Hue(value);
  else
    target_->Saturation(value);
}

}  // namespace pixolet
