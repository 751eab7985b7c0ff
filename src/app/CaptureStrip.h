#pragma once
// The capture strip of the viewer panel: the capture button (hint "Capture Video"), the
// read-only name field "Save as : ", the "Browse..." button and the check box "Enable Filename
// Index". Frame capture belongs to the media view; the strip reaches the commands through
// TCaptureTarget and keeps its controls disabled while none is attached.
// User-interface thread only.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QToolButton;
class QPushButton;

namespace pixolet {

// The strip's commands. Not owned by the strip; the implementer detaches itself
// (SetTarget(nullptr)) before it goes away.
class TCaptureTarget {
 public:
  virtual ~TCaptureTarget() = default;
  virtual void Capture() = 0;
  virtual void Browse() = 0;
  // "Enable Filename Index" was clicked into the state on.
  virtual void FilenameIndexClicked(bool on) = 0;
};

class TCaptureStrip : public QWidget {
  Q_OBJECT
 public:
  explicit TCaptureStrip(QWidget* parent = nullptr);

  void SetTarget(TCaptureTarget* target);
  TCaptureTarget* Target() const { return target_; }

  // ShowFile's rule: the controls are enabled exactly when the shown file is a video (and a
  // target is attached).
  void FileShown(bool video);
  bool ControlsEnabled() const { return video_; }

  // The target file name in the field; it is also the field's hint.
  QString FileName() const;
  void SetFileName(const QString& name);

  QToolButton* CaptureButton() const { return capture_; }
  QLineEdit* NameEdit() const { return name_; }
  QPushButton* BrowseButton() const { return browse_; }
  QCheckBox* IndexCheck() const { return index_; }

 private:
  void ApplyEnabled();

  TCaptureTarget* target_ = nullptr;
  bool video_ = false;
  QToolButton* capture_;
  QLineEdit* name_;
  QPushButton* browse_;
  QCheckBox* index_;
};

}  // namespace pixolet
