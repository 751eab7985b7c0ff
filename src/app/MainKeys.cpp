/*
 * Installs event filters that see key presses before the folder tree, the thumbnail view and the
 * image viewer handle them. A filter returns true to consume a key and false to let the watched
 * widget have it. TTreeKeys toggles the selected tree node on Enter. TViewerKeys owns the panel's
 * full-screen window and maps F11, Escape, paging and scale keys onto it, onto the thumbnail view
 * and onto the image-tools strip. Both filters are parented to the widget they serve, so they are
 * destroyed with it.
 */
#include "app/MainKeys.h"

#include <QEvent>
#include <QKeyEvent>

#include "Graphs/Viewers/ZImageView.h"
#include "app/FullScreenViewer.h"
#include "app/ImageToolsStrip.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeView.h"

namespace pixolet {

namespace {

class TTreeKeys : public QObject {
 public:
  // Parented to the tree, so it is deleted with the tree.
  explicit TTreeKeys(TShellTreeView* tree) : QObject(tree), tree_(tree) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only Return and Enter pressed on the tree itself are taken; with no selected node the key
    // passes on.
    if (watched != tree_ || event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    TShellTreeNode* node = tree_->Selected();
    if (!node) return false;
    node->setExpanded(!node->isExpanded());
    return true;
  }

 private:
  TShellTreeView* tree_;
};

// The viewer keys, on the thumbnail view and on the image viewer.
class TViewerKeys : public QObject {
 public:
  TViewerKeys(TThumbView* thumbs, TViewerPanel* panel)
      : QObject(panel), thumbs_(thumbs), panel_(panel), fullScreen_(new TFullScreenViewer(panel)) {
    thumbs->installEventFilter(this);
    // The filter stays on the zoom view while the view sits in the full-screen window, so F11 and
    // Escape still reach it there.
    panel->ZoomView()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    return Key(watched == panel_->ZoomView(), *static_cast<QKeyEvent*>(event));
  }

 private:
  bool Key(bool inViewer, const QKeyEvent& event) {
    // The keypad flag is dropped, so the keypad's digits, plus and minus act like the main keys.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    // Ctrl+Plus is Ctrl+Shift+= on many keyboards.
    const bool ctrl = (mods & ~Qt::ShiftModifier) == Qt::ControlModifier;
    switch (event.key()) {
      case Qt::Key_F11:
        fullScreen_->Active() ? fullScreen_->Leave() : fullScreen_->Enter();
        return true;
      case Qt::Key_Escape:
        // Outside full screen, Escape goes on to the widget.
        if (!fullScreen_->Active()) return false;
        fullScreen_->Leave();
        return true;
      case Qt::Key_Space:
      case Qt::Key_PageDown:
      case Qt::Key_Backspace:
      case Qt::Key_PageUp:
        // The thumbnail view steps with Space and Backspace itself.
        if (!inViewer || mods != Qt::NoModifier) return false;
        // Space and Page Down go forward, Backspace and Page Up go back.
        thumbs_->StepFile(event.key() == Qt::Key_Space || event.key() == Qt::Key_PageDown ? 1 : -1);
        return true;
      case Qt::Key_1:
        return mods == Qt::NoModifier && StepScale(0);
      case Qt::Key_0:
        // Only Ctrl alone counts here; Ctrl+Shift+0 passes on.
        return mods == Qt::ControlModifier && StepScale(0);
      case Qt::Key_Plus:
      case Qt::Key_Equal:
        return ctrl && StepScale(1);
      case Qt::Key_Minus:
        return ctrl && StepScale(-1);
      default:
        return false;
    }
  }

  bool StepScale(int direction) {
    // False when the strip has no target, its scale list is disabled or no item lies further on,
    // so the key then reaches the widget.
    return panel_->ImageToolsPages()->StepScale(direction, panel_->ZoomView()->ShownPercent());
  }

  TThumbView* thumbs_;
  TViewerPanel* panel_;
  TFullScreenViewer* fullScreen_;
};

}  // namespace

void InstallMainKeys(TShellTreeView* tree) {
  tree->installEventFilter(new TTreeKeys(tree));
}

void InstallViewerKeys(TThumbView* thumbs, TViewerPanel* panel) {
  new TViewerKeys(thumbs, panel);
}

}  // namespace pixolet
