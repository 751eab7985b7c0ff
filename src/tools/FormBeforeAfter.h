#pragma once
// TFormBeforeAfter: the preview window of the tools that change pictures ("Preview"). Two panes
// show a file of the caller's list before and after the caller's process, side by side, zoomed
// and scrolled together; "<< Prev" and "Next >>" move through the list. Created on first use
// and kept; the caller gives it a list, a process name and an optional process, then shows it
// modally. On close both panes are emptied and the process is forgotten. User-interface thread
// only.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace pixolet {

class TZoomPane;

class TFormBeforeAfter : public QDialog {
  Q_OBJECT
 public:
  // The process: the file's name and its picture as loaded in, the result out.
  using TProcess =
      std::function<void(const std::string& file, const TBitmap& source, TBitmap& result)>;

  explicit TFormBeforeAfter(QWidget* parent = nullptr);

  void SetFiles(std::vector<std::string> files);
  // "Process: " + name; without a process the right pane shows the picture unchanged.
  void SetProcess(const std::string& name, TProcess process);
  // Shows the window modally.
  int Execute();

  // Loads item k through the reader registry into both panes; a file without a reader, or one
  // that fails to load, clears them.
  void ShowItem(int k);
  int ItemIndex() const { return index_; }

  TZoomPane* Before() const { return before_; }
  TZoomPane* After() const { return after_; }
  QLabel* FileLabel() const { return fileLabel_; }
  QLabel* ProcessLabel() const { return processLabel_; }
  QPushButton* PrevButton() const { return prev_; }
  QPushButton* NextButton() const { return next_; }
  QComboBox* ZoomBox() const { return zoomBox_; }

  // The zoom steps of the list: 0 (fit), then percentages.
  static const std::vector<int>& ZoomSteps();

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  void SetZoomIndex(int index);
  void Follow(TZoomPane& moved);

  TZoomPane* before_;
  TZoomPane* after_;
  QLabel* beforeLabel_;
  QLabel* afterLabel_;
  QLabel* fileLabel_;
  QLabel* processLabel_;
  QComboBox* zoomBox_;
  QPushButton* prev_;
  QPushButton* next_;
  QPushButton* close_;
  std::vector<std::string> files_;
  TProcess process_;
  int index_ = -1;
  bool following_ = false;
};

}  // namespace pixolet
