/*
 * A scroll-area control whose viewport hosts a panel holding a TPlainView. SetFileName passes
 * document names on to the view and reveals the panel. resizeEvent keeps the panel covering the
 * viewport.
 */
#include "media/doc/DocView.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "media/doc/DocumentText.h"
#include "media/doc/PlainView.h"

namespace pixolet {

TDocView::TDocView(QWidget* parent) : TWindowControl(parent) {
  setObjectName("DocumentView");
  panel_ = new QWidget(viewport());
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(0, 0, 0, 0);
  plain_ = new TPlainView(panel_);
  plain_->SetShowScrollBars(true);
  layout->addWidget(plain_);
  plain_->hide();
  panel_->hide();
}

void TDocView::resizeEvent(QResizeEvent* event) {
  TWindowControl::resizeEvent(event);
  panel_->setGeometry(viewport()->rect());
}

void TDocView::SetFileName(const std::string& name) {
  if (name == fileName_) return;
  fileName_ = name;
  if (DocKindOf(name) == TDocKind::None) return;
  panel_->setGeometry(viewport()->rect());
  panel_->show();
  // Hiding, showing and raising the view redraws it above the panel. The view's SetFileName runs
  // last and may throw after fileName_ is already updated.
  plain_->hide();
  plain_->show();
  plain_->raise();
  plain_->SetFileName(name);
}

void TDocView::SetShrinkIfLarger(bool on) {
  if (on == shrinkIfLarger_) return;
  shrinkIfLarger_ = on;
  // A repaint is requested only on a real change.
  viewport()->update();
}

void TDocView::SetStretchIfSmaller(bool on) {
  if (on == stretchIfSmaller_) return;
  stretchIfSmaller_ = on;
  viewport()->update();
}

}  // namespace pixolet
