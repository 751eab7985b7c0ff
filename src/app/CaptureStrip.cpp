#include "app/CaptureStrip.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace pixolet {

TCaptureStrip::TCaptureStrip(QWidget* parent) : QWidget(parent) {
  setObjectName("CaptureControls");
  capture_ = new QToolButton(this);
  capture_->setObjectName("Capture_btn");
  capture_->setToolTip("Capture Video");
  const QIcon icon = QIcon::fromTheme("camera-photo");
  // Desktops without the icon still get a labelled button.
  if (icon.isNull())
    capture_->setText("Capture Video");
  else
    capture_->setIcon(icon);
  auto* label = new QLabel("Save as : ", this);
  name_ = new QLineEdit(this);
  name_->setObjectName("CaptureName_ed");
  name_->setReadOnly(true);
  label->setBuddy(name_);
  browse_ = new QPushButton("Browse...", this);
  browse_->setObjectName("Browse_btn");
  browse_->setToolTip("Browse...");
  index_ = new QCheckBox("Enable Filename Index", this);
  index_->setObjectName("FilenameIndex_cb");

  // Two rows, so that the strip shows every control whole in a viewer of a third of a laptop
  // screen: the commands above, the target file below.
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(4, 2, 4, 2);
  rows->setSpacing(2);
  auto* commands = new QHBoxLayout;
  commands->addWidget(capture_);
  commands->addWidget(index_);
  commands->addStretch(1);
  auto* target = new QHBoxLayout;
  target->addWidget(label);
  target->addWidget(name_, 1);
  target->addWidget(browse_);
  rows->addLayout(commands);
  rows->addLayout(target);

  connect(capture_, &QToolButton::clicked, this, [this] {
    if (target_) target_->Capture();
  });
  connect(browse_, &QPushButton::clicked, this, [this] {
    if (target_) target_->Browse();
  });
  connect(index_, &QCheckBox::clicked, this, [this](bool on) {
    if (target_) target_->FilenameIndexClicked(on);
  });
  ApplyEnabled();
}

void TCaptureStrip::SetTarget(TCaptureTarget* target) {
  target_ = target;
  ApplyEnabled();
}

void TCaptureStrip::FileShown(bool video) {
  video_ = video;
  ApplyEnabled();
}

void TCaptureStrip::ApplyEnabled() {
  const bool on = video_ && target_ != nullptr;
  // The name field goes with the browse button that fills it.
  for (QWidget* control : {static_cast<QWidget*>(capture_), static_cast<QWidget*>(index_),
                           static_cast<QWidget*>(browse_), static_cast<QWidget*>(name_)})
    control->setEnabled(on);
}

QString TCaptureStrip::FileName() const {
  return name_->text();
}

void TCaptureStrip::SetFileName(const QString& name) {
  name_->setText(name);
  name_->setToolTip(name);
}

}  // namespace pixolet
