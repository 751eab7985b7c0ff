// TActionSlideshow: the tool action "Slideshow" shows its window over the main window's screen
// with the settings of the moment.

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include "settings/Config.h"
#include "tools/ToolActions.h"
#include "tools/slideshow/FormSlideshow.h"
#include "tools/slideshow/SlideShow.h"

namespace pixolet {

TActionSlideshow::TActionSlideshow()
    : TActionItem("Slideshow", 13, kImageKinds, "Slideshow selected files",
                  "media-playback-start") {}

TActionSlideshow::~TActionSlideshow() = default;

// An empty list gets only the error box. Otherwise the form is made on first use and kept, and it
// takes the current Config settings on every call, so changed settings apply to the next show.
void TActionSlideshow::Execute(const std::vector<std::string>& files) {
  QWidget* owner = QApplication::activeWindow();
  if (files.empty()) {
    QMessageBox::critical(owner, QApplication::applicationName(),
                          "Nothing to slideshow. Please specify one or more image files first.");
    return;
  }
  if (!form_) form_ = std::make_unique<TFormSlideshow>();
  TFormSlideshow& form = *form_;
  form.Files = files;
  form.SetInterval(Config.SlideInterval);
  form.Automatic = Config.SlideAutomatic;
  form.RandomOrder = Config.SlideRandom;
  form.EffectRandom = Config.SlideEffectRandom;
  form.EffectOpt = Config.SlideEffectOpt;
  form.EffectSel = Config.SlideEffectSel;
  // The surface's scaling and quality are set through the shown form before the modal loop starts.
  TSlideSurface& surface = form.Show()->Surface();
  surface.ShrinkIfLarger = Config.SlideShrink;
  surface.StretchIfSmaller = Config.SlideStretch;
  surface.SetQuality(Config.SlideQuality);
  // The slideshow uses the active window's screen, or the primary screen when no window is active.
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  form.ShowModal(screen);
  // This is checked after the modal loop returns, once the show has ended.
  if (form.NothingShown())
    QMessageBox::warning(owner, QApplication::applicationName(),
                         "None of these files can be shown.");
}

}  // namespace pixolet
