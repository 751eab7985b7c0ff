#pragma once
// TPlainView: the text box of the document view, read-only, with a pop-up menu of one item,
// "&Copy", that copies the selection. SetFileName loads ".txt" (plain text in the system's
// fixed-pitch font), ".rtf" (rich text with its own fonts), ".nfo" and ".diz" (code page 437
// text art in a fixed-pitch font with the box-drawing characters).
//
// The box is two boxes, one in front: plain text and text art go into a plain-text box, which
// lays out only the lines it shows, so that a 100 MB file scrolls at once; rich text goes into a
// rich-text box, which lays out all of it as it comes in. Both boxes take the font the document
// kinds set, as the one box of the original did.
//
// Large files: the file is opened at once (an unreadable file throws EStreamError from
// SetFileName), then read and decoded on a worker thread. Plain text is decoded a piece at a
// time and each piece is shown as it comes (the worker stays a few pieces ahead of the box);
// rich text is parsed whole. The text goes into the box from the event loop a few milliseconds
// per turn, so the window never freezes. A newer SetFileName makes an unfinished load obsolete:
// its worker stops and what it still posts is dropped. The worker never touches the widgets.
// User-interface thread only.

#include <QFont>
#include <cstdint>
#include <memory>
#include <string>

#include "widgets/WindowControl.h"

class QAbstractScrollArea;
class QAction;
class QPlainTextEdit;
class QTextDocument;
class QTextEdit;
class QTimer;

namespace pixolet {

class TPlainFeeder;
class TRichFeeder;
struct TRtfDocument;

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

  QPlainTextEdit* TextBox() const { return textBox_; }
  QTextEdit* RichBox() const { return richBox_; }
  // The box in front, its document and its text.
  QAbstractScrollArea* Shown() const;
  QTextDocument* Document() const;
  QString Text() const;
  QAction* CopyAction() const { return copyAction_; }
  // True from SetFileName until the whole text is in the box (or its reading failed).
  bool Loading() const { return loading_; }

 signals:
  void Loaded();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct TLink;
  struct TLoad;
  void SetBoxFont(const QFont& font);
  void BringToFront(QAbstractScrollArea* box);
  void StartLoad(int kind);
  // The worker of one load (any thread but this one's).
  static void Run(const std::shared_ptr<TLink>& link, const std::shared_ptr<TLoad>& load,
                  const std::string& path, int kind, const std::string& charset);
  // A piece of plain text; restart: the text shown so far goes (it starts over).
  void PieceReceived(uint64_t generation, std::shared_ptr<std::u16string> piece, bool last,
                     bool restart);
  void RichReceived(uint64_t generation, std::shared_ptr<const TRtfDocument> rtf);
  void FeedSome();
  void Finish();

  std::string fileName_;
  bool shrinkIfLarger_ = true;
  bool stretchIfSmaller_ = false;
  QPlainTextEdit* textBox_;
  QTextEdit* richBox_;
  QAbstractScrollArea* front_;
  QAction* copyAction_;
  QTimer* feedTimer_;
  std::shared_ptr<TLink> link_;
  std::shared_ptr<TLoad> load_;
  uint64_t generation_ = 0;
  bool loading_ = false;
  bool lastPieceIn_ = false;
  std::unique_ptr<TPlainFeeder> plainFeeder_;
  std::unique_ptr<TRichFeeder> richFeeder_;
};

}  // namespace pixolet
