#include "app/MainKeys.h"

#include <QEvent>
#include <QKeyEvent>

#include "browse/tree/ShellTreeView.h"

namespace pixolet {

namespace {

class TTreeKeys : public QObject {
 public:
  explicit TTreeKeys(TShellTreeView* tree) : QObject(tree), tree_(tree) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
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

}  // namespace

void InstallMainKeys(TShellTreeView* tree) {
  tree->installEventFilter(new TTreeKeys(tree));
}

}  // namespace pixolet
