#pragma once
// TPlainView: the text box of the document view. A read-only rich-text box fills it, with a
// pop-up menu of one item, "&Copy", that copies the box's selection. SetFileName loads ".txt"
// (plain text in the system's fixed-pitch font), ".rtf" (rich text with its own fonts), ".nfo"
// and ".diz" (code page 437 text art in a fixed-pitch font with the box-drawing characters).
//
// Large files: the file is opened at once (an unreadable file throws EStreamError from
// SetFileName), then read and decoded on a worker thread; the text goes into the box a piece at
// a time from the event loop, so a 100 MB file never freezes the window. A newer SetFileName
// makes an unfinished load obsolete; the worker never touches the widget.
// User-interface thread only.

#include <QFont>
#include <memory>
#include <string>

#include "widgets/WindowControl.h"

class QAction;
class QTextEdit;
class QTimer;

namespace pixolet {

class TDocumentFeeder;
struct TDocumentText;

// The fixed-pitch fonts the original took from the system's stock fonts: ANSI for plain text,
// OEM for text art (a monospace family that has the box-drawing characters).
QFont AnsiFixedFont();
QFont OemFixedFont();

class TPlainView : public TWindowControl {
  Q_OBJECT
 public:
  explicit TPlainView(QWidget* parent = nullptr);
  ~TPlainView() override;

  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& name);
  bool ShrinkIfLarger() const { return shrinkIfLarger_; }
  void SetShrinkIfLarger(bool on);
  bool StretchIfSmaller() const { return stretchIfSmaller_; }
  void SetStretchIfSmaller(bool on);

  QTextEdit* Box() const { return box_; }
  QAction* CopyAction() const { return copyAction_; }
  // True from SetFileName until the whole text is in the box (or its reading failed).
  bool Loading() const { return loading_; }

 signals:
  void Loaded();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct TLink;
  void StartLoad(int kind);
  void Received(uint64_t generation, std::shared_ptr<const TDocumentText> text);
  void FeedSome();

  std::string fileName_;
  bool shrinkIfLarger_ = true;
  bool stretchIfSmaller_ = false;
  QTextEdit* box_;
  QAction* copyAction_;
  QTimer* feedTimer_;
  std::shared_ptr<TLink> link_;
  uint64_t generation_ = 0;
  bool loading_ = false;
  std::unique_ptr<TDocumentFeeder> feeder_;
};

}  // namespace pixolet
