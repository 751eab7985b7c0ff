/*
 * Keeps one progress dialog in file-scope state that free functions share. The owner is set once,
 * ProgressBegin creates the window on first use and reuses it afterwards, and cancelRequested is
 * the flag set by the Cancel button, Escape and the close box and read by ProgressCancelled. The
 * QPointers turn null if their widget is destroyed, so a destroyed window is created again on the
 * next ProgressBegin.
 */
#include "widgets/FormProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace pixolet {

namespace {

QPointer<QWidget> owner;
QPointer<TFormProgress> window;
// Cleared only by ProgressBegin, so a cancel stays reported after ProgressEnd until the next
// operation begins.
bool cancelRequested = false;

void CentreOnOwner(QWidget* w) {
  // With no visible owner it centres on the primary screen's usable area; if neither gives a valid
  // rectangle, the window is not moved.
  const QRect frame = owner && owner->isVisible()
                          ? owner->frameGeometry()
                          : (QGuiApplication::primaryScreen()
                                 ? QGuiApplication::primaryScreen()->availableGeometry()
                                 : QRect());
  if (frame.isValid()) w->move(frame.center() - QPoint(w->width() / 2, w->height() / 2));
}

}  // namespace

TFormProgress::TFormProgress(QWidget* ownerWidget)
    // A tool window owned by the main window stays above the program's windows, not others'.
    : QDialog(ownerWidget, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("FormProgress");
  setModal(false);
  text_ = new QLabel("Wait ...", this);
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  cancel_ = new QPushButton("&Cancel", this);
  cancel_->setObjectName("CancelButton");
  connect(cancel_, &QPushButton::clicked, this, [] { cancelRequested = true; });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  setFixedSize(320, 110);
}

void TFormProgress::reject() {
  // A hidden Cancel button means the operation cannot be cancelled, so the request is dropped and
  // the window stays open.
  if (!cancel_->isHidden()) cancelRequested = true;
}

void TFormProgress::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window shown; reject alone decides whether this counts as a
  // cancel.
  event->ignore();
  reject();
}

void SetProgressOwner(QWidget* w) {
  owner = w;
}

void ProgressBegin(const QString& title, int maximum, bool showCancel) {
  if (!window) window = new TFormProgress(owner);
  window->setWindowTitle(title);
  window->CancelButton()->setVisible(showCancel);
  window->TextLine()->setText("Wait ...");
  window->Bar()->setRange(0, maximum);
  window->Bar()->setValue(0);
  CentreOnOwner(window);
  window->show();
  window->raise();
  window->repaint();
  // Reset on each begin, so a cancel left over from an earlier operation does not stop this one.
  cancelRequested = false;
}

void ProgressStep(const QString& text, int position) {
  if (!window) return;
  window->TextLine()->setText(text);
  window->Bar()->setValue(position);
  window->repaint();
  // Lets a click on Cancel or the close box reach reject before the caller's next
  // ProgressCancelled check; other queued user-interface work runs here too.
  QCoreApplication::processEvents();
}

void ProgressEnd() {
  if (!window) return;
  window->Bar()->setValue(window->Bar()->maximum());
  window->hide();
}

bool ProgressCancelled() {
  return cancelRequested;
}

TFormProgress* ProgressWindow() {
  return window;
}

}  // namespace pixolet
