#pragma once
// TFormContactPrint: the "Contact Print" dialog. Group " Options ": columns, thumbnail size and
// spacing (each a track bar and a spin field showing one value), the caption kind and the
// resampling filter; group " Target ": the file to save, its type and the JPEG quality. The
// target's extension and the type follow each other. Created on first use and kept; the target
// is emptied each time it is shown. User-interface thread only.

#include <QDialog>
#include <QString>
#include <functional>

#include "tools/contact/ContactSettings.h"

class QComboBox;
class QLineEdit;
class QSlider;
class QSpinBox;

namespace pixolet {

class TFormContactPrint : public QDialog {
  Q_OBJECT
 public:
  explicit TFormContactPrint(QWidget* parent = nullptr);

  void LoadSettings();
  TContactSettings Settings() const;
  void SetSettings(const TContactSettings& settings);
  // "Reset to &Default": the defaults into the controls, nothing written.
  void ResetToDefaults();

  QString Target() const;
  void SetTarget(const QString& file);
  // A chosen file's extension (.bmp, .jpg, .tif, any case) selects the file type.
  void TargetChosen(const QString& file);

  // The save dialog of the browse button; returns the chosen name or nothing (tests replace it).
  std::function<QString()> BrowseTarget;

  // "&Create": an empty target is refused with a message; otherwise the settings are written.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FileTypeChanged(int type);
  // A track bar and a spin field that show one value, in a row of the grid.
  QSpinBox* Paired(const char* name, int low, int high, QSlider*& slider);

  QSlider* columnBar_ = nullptr;
  QSpinBox* column_ = nullptr;
  QSlider* sizeBar_ = nullptr;
  QSpinBox* size_ = nullptr;
  QSlider* spacingBar_ = nullptr;
  QSpinBox* spacing_ = nullptr;
  QComboBox* caption_ = nullptr;
  QComboBox* filter_ = nullptr;
  QLineEdit* target_ = nullptr;
  QComboBox* fileType_ = nullptr;
  QSpinBox* quality_ = nullptr;
};

}  // namespace pixolet
