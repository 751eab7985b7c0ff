#pragma once
// TDocView: the docked viewer the main window shows for text documents (".txt", ".rtf", ".nfo",
// ".diz"). It holds a client-aligned panel, hidden until the first document, with the
// TPlainView that shows the text. Other names (the empty name when the view is closed) are
// stored and change nothing on screen. User-interface thread only.

#include <string>

#include "widgets/WindowControl.h"

namespace pixolet {

class TPlainView;

class TDocView : public TWindowControl {
  Q_OBJECT
 public:
  explicit TDocView(QWidget* parent = nullptr);

  const std::string& FileName() const { return fileName_; }
  // Throws what TPlainView::SetFileName throws for an unreadable document.
  void SetFileName(const std::string& name);
  bool ShrinkIfLarger() const { return shrinkIfLarger_; }
  void SetShrinkIfLarger(bool on);
  bool StretchIfSmaller() const { return stretchIfSmaller_; }
  void SetStretchIfSmaller(bool on);

  QWidget* Panel() const { return panel_; }
  TPlainView* PlainView() const { return plain_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::string fileName_;
  bool shrinkIfLarger_ = true;
  bool stretchIfSmaller_ = false;
  QWidget* panel_;
  TPlainView* plain_;
};

}  // namespace pixolet
