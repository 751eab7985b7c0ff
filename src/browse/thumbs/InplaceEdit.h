#pragma once
// TInplaceEdit: the small framed editor the thumbnail view opens over a label to rename an
// entry. Characters that cannot be part of a file name are discarded as they are typed (and
// from pasted text). Enter (on its release) or losing the focus finishes and reports OnDone
// with the text; Esc cancels without a report. User-interface thread only.

#include <QFrame>
#include <functional>
#include <string>

class QLineEdit;

namespace pixolet {

class TInplaceEdit : public QFrame {
  Q_OBJECT
 public:
  using DoneEvent = std::function<void(TInplaceEdit* sender, const std::string& text)>;

  explicit TInplaceEdit(QWidget* parent = nullptr);

  DoneEvent OnDone;
  bool Editing() const { return editing_; }

  // Places and shows the editor, fills in the text, selects it all and takes the focus.
  void StartEdit(int x, int y, const std::string& text, int height, int width);
  // Hides the editor and reports the text (the same as losing the focus).
  void Finish();
  // Hides the editor without a report.
  void Cancel();

  QLineEdit* Edit() const { return edit_; }
  static bool IsForbidden(QChar c);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Close(bool report);

  QLineEdit* edit_;
  bool editing_ = false;
};

}  // namespace pixolet
