#pragma once
// TFormProgress: the one progress window that long operations on the user-interface thread
// share. The operation opens it with ProgressBegin, reports with ProgressStep (which lets
// pending events run, so "&Cancel" can be clicked) and closes it with ProgressEnd; it polls
// ProgressCancelled between steps. The window is created on first use, stays on top of the
// program's windows, is centred on the main window and is hidden, never destroyed, afterwards.
// User-interface thread only.

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pixolet {

class TFormProgress : public QDialog {
  Q_OBJECT
 public:
  explicit TFormProgress(QWidget* owner);

  QLabel* TextLine() const { return text_; }
  QProgressBar* Bar() const { return bar_; }
  QPushButton* CancelButton() const { return cancel_; }

  // The close box and Escape cancel like the button, and do nothing while the operation cannot
  // be cancelled: a hidden window would leave it running unseen.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* text_;
  QProgressBar* bar_;
  QPushButton* cancel_;
};

// The window's owner, which it is centred on and kept above (the main window sets itself).
void SetProgressOwner(QWidget* owner);

void ProgressBegin(const QString& title, int maximum, bool showCancel);
void ProgressStep(const QString& text, int position);
void ProgressEnd();
bool ProgressCancelled();

// The shared instance, or nullptr before the first ProgressBegin (for tests).
TFormProgress* ProgressWindow();

}  // namespace pixolet
