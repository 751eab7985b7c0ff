/*
 * Implements the framed rename editor: a frameless line edit inset in a one-pixel box, with this
 * frame filtering the line edit's events. StartEdit places and focuses it, and Escape, Enter's
 * release and focus loss all end in Close, which the editing_ flag lets report at most once per
 * edit.
 */
#include "browse/thumbs/InplaceEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace pixolet {

TInplaceEdit::TInplaceEdit(QWidget* parent) : QFrame(parent), edit_(new QLineEdit(this)) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  edit_->setFrame(false);
  edit_->installEventFilter(this);
  // A pasted "/" would move the file into another folder on rename: strip what cannot be typed.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    QString clean;
    for (QChar c : text)
      if (!IsForbidden(c)) clean += c;
    // textEdited is emitted only for user changes and not for setText, so this assignment does not
    // run the lambda again.
    if (clean != text) edit_->setText(clean);
  });
  hide();
}

bool TInplaceEdit::IsForbidden(QChar c) {
  static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
  return kForbidden.contains(c);
}

void TInplaceEdit::StartEdit(int x, int y, const std::string& text, int height, int width) {
  setGeometry(x, y, width, height);
  edit_->setText(QString::fromStdString(text));
  editing_ = true;
  show();
  raise();
  edit_->selectAll();
  edit_->setFocus(Qt::OtherFocusReason);
}

void TInplaceEdit::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Two pixels in on each side: the one-pixel box line plus one pixel of margin.
  edit_->setGeometry(rect().adjusted(2, 2, -2, -2));
}

void TInplaceEdit::Finish() {
  Close(true);
}

void TInplaceEdit::Cancel() {
  Close(false);
}

void TInplaceEdit::Close(bool report) {
  if (!editing_) return;
  // Cleared before hide(), because hiding takes the focus away and the FocusOut that follows calls
  // Finish again, which then returns at once instead of reporting twice.
  editing_ = false;
  hide();
  if (report && OnDone) OnDone(this, edit_->text().toStdString());
}

bool TInplaceEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return QFrame::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape) {
        Cancel();
        return true;
      }
      // Enter finishes on release; its press must not reach the view (it would open the item).
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
      const QString typed = key->text();
      // Only single-character key texts are checked here; longer input such as a paste is stripped
      // by the textEdited filter.
      if (typed.size() == 1 && IsForbidden(typed[0])) return true;
      break;
    }
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        Finish();
        return true;
      }
      break;
    }
    case QEvent::FocusOut:
      Finish();
      break;
    default:
      break;
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace pixolet
