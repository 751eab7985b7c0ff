#pragma once
// TFormSlideshow: the slideshow window. Borderless and black over the whole screen the main
// window is on, it shows Files one at a time in list or random order, advancing by its timer,
// the keys and clicks; the next picture is decoded ahead on a worker while one is shown, and the
// screen saver is kept off while the window is up. Pictures that cannot be shown are skipped;
// when none of the list can be, the window closes (NothingShown() tells). Made on first use by
// the Slideshow action and kept, like the transition order. User-interface thread.

#include <random>
#include <string>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "platform/desktop/ScreenSaverInhibit.h"
#include "tools/slideshow/SlideChoice.h"
#include "tools/slideshow/SlideLoader.h"

class QEventLoop;

namespace pixolet {

class TSlideShow;

class TFormSlideshow : public QWidget {
  Q_OBJECT

 public:
  explicit TFormSlideshow(QWidget* parent = nullptr);
  ~TFormSlideshow() override;

  std::vector<std::string> Files;
  bool Automatic = true;
  bool EffectRandom = true;
  bool RandomOrder = false;
  int EffectOpt = 2;
  std::vector<int> EffectSel;

  void SetInterval(int seconds);
  int Index() const { return order_.Index(); }
  TSlideShow* Show() const { return slide_; }
  QTimer& Timer() { return timer_; }
  bool NothingShown() const { return nothingShown_; }

  // Covers the screen and starts the show; ShowModal returns when the window closes.
  void Start(QScreen* screen);
  void ShowModal(QScreen* screen);

  void Next();
  void Previous();
  // Shows Files[Index()] with its transition; false (screen unchanged) when it cannot.
  bool ShowCurrent();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Begin();
  void Step(bool forward);
  void GoTo(int index);
  void StopAutomatic();
  void PrefetchNext();

  TSlideShow* slide_;
  QTimer timer_;
  TSlideOrder order_;
  TSlidePrefetcher prefetcher_;
  desktop::TScreenSaverInhibitor screenSaver_;
  std::mt19937 engine_;
  QEventLoop* loop_ = nullptr;
  bool stepping_ = false;
  bool shownAny_ = false;
  bool nothingShown_ = false;
};

}  // namespace pixolet
