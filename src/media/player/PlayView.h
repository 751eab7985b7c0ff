#pragma once
// TPlayView: the docked viewer the main window shows for audio and video files. It holds a
// black display panel for video (hidden until a video opens) and the transport bar along its
// bottom. Selecting a file only prepares it: playback starts with the bar's button. A file no
// back-end of this build can play shows the bar with a note and does nothing.
// User-interface thread only.

#include <QWidget>
#include <string>

#include "media/player/PlayManager.h"
#include "widgets/WindowControl.h"

namespace pixolet {

class TInplacePlayer;

// The video display: black, without a frame. With SuppressErase set it paints nothing itself,
// so that the picture drawn on it does not flicker.
class TBlackPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TBlackPanel(QWidget* parent = nullptr);
  bool SuppressErase() const { return suppressErase_; }
  void SetSuppressErase(bool on);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool suppressErase_ = false;
};

class TPlayView : public TWindowControl {
  Q_OBJECT
 public:
  explicit TPlayView(QWidget* parent = nullptr);
  // With the back-ends a test gives.
  TPlayView(QWidget* parent, TBackendFactory factory);
  ~TPlayView() override;

  const std::string& FileName() const { return fileName_; }
  // The empty name closes.
  void SetFileName(const std::string& name);
  bool ShrinkIfLarger() const { return shrinkIfLarger_; }
  void SetShrinkIfLarger(bool on);
  bool StretchIfSmaller() const { return stretchIfSmaller_; }
  void SetStretchIfSmaller(bool on);
  // Saves the display panel's picture as a Windows bitmap file; throws when it cannot.
  void SaveFrame(const std::string& fileName);

  TBlackPanel* Panel() const { return panel_; }
  TInplacePlayer* Bar() const { return bar_; }
  // The note shown for a file that cannot be played here, empty otherwise.
  QString Note() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void PaintContents(QPainter& painter) override;

 private:
  void LayoutVideo();
  void PlaceBar();

  TBlackPanel* panel_;
  TInplacePlayer* bar_;
  std::string fileName_;
  bool shrinkIfLarger_ = true;
  bool stretchIfSmaller_ = false;
};

}  // namespace pixolet
