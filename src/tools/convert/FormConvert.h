#pragma once
// TFormConvert: the "Convert & Resample" dialog. Page "Options" chooses the target format, the
// JPEG quality and the resampling (with the before/after preview); page "Filing" the target
// folder, the naming rule and what happens to names in use. The controls follow the choices
// they depend on; the settings are read each time it is shown (LoadSettings) and written when
// "&OK" confirms. Created on first use and kept. User-interface thread only.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "tools/convert/BatchConvert.h"
#include "tools/convert/ConvertSettings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace pixolet {

class TFormBeforeAfter;

class TFormConvert : public QDialog {
  Q_OBJECT
 public:
  explicit TFormConvert(QWidget* parent = nullptr);
  ~TFormConvert() override;

  // The files to convert (the preview shows them).
  void SetFiles(std::vector<std::string> files);
  const std::vector<std::string>& Files() const { return files_; }

  // The settings from the INI file into the controls.
  void LoadSettings();
  TConvertSettings Settings() const;
  void SetSettings(const TConvertSettings& settings);
  // "Reset to &Default": every control to its default, the folder text excepted; nothing is
  // written.
  void ResetToDefaults();
  // The job the controls describe, for the files.
  TBatchConvert MakeJob() const;

  // The preview window, once the Preview button has made it.
  TFormBeforeAfter* Preview() const { return preview_.get(); }
  QTabWidget* Pages() const { return pages_; }

  // "&OK": checks the target folder and the overwrite warning, then writes the settings.
  void accept() override;

 private:
  void BuildOptionsPage(QWidget* page);
  void BuildFilingPage(QWidget* page);
  // The enabled rules of the controls.
  void UpdateControls();
  void ShowPreview();
  void BrowseFolder();

  std::vector<std::string> files_;
  std::unique_ptr<TFormBeforeAfter> preview_;
  QTabWidget* pages_ = nullptr;
  // Options
  QComboBox* format_ = nullptr;
  QGroupBox* qualityGroup_ = nullptr;
  QSlider* quality_ = nullptr;
  QRadioButton* originalSize_ = nullptr;
  QRadioButton* resample_ = nullptr;
  QLabel* widthLabel_ = nullptr;
  QSpinBox* width_ = nullptr;
  QLabel* heightLabel_ = nullptr;
  QSpinBox* height_ = nullptr;
  QCheckBox* stretch_ = nullptr;
  QLabel* filterLabel_ = nullptr;
  QComboBox* filter_ = nullptr;
  QPushButton* previewButton_ = nullptr;
  QCheckBox* autoRotate_ = nullptr;
  // Filing
  QRadioButton* sameFolder_ = nullptr;
  QRadioButton* specificFolder_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QPushButton* browse_ = nullptr;
  QButtonGroup* naming_ = nullptr;
  QLabel* prefixLabel_ = nullptr;
  QLineEdit* prefix_ = nullptr;
  QLabel* suffixLabel_ = nullptr;
  QLineEdit* suffix_ = nullptr;
  QLabel* digitLabel_ = nullptr;
  QSpinBox* digit_ = nullptr;
  QButtonGroup* collision_ = nullptr;
};

// The filters' captions, by index (the order of the dialog's list).
const std::vector<std::string>& ResampleFilterCaptions();

}  // namespace pixolet
