#pragma once
// TFormPrint: the "Print" dialog. Page "Printer" shows the current printer (with "Preferences",
// the system's page setup), the layout and a preview of the first page with the count of images
// and pages; page "Options" the alignment in the cell (nine buttons) and the margins in inches;
// page "File Info Options" the frame and the caption lines. "&Print" asks about the page's
// orientation when the layout suits the other one, then writes the settings. Created on first
// use and kept. User-interface thread only.

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "tools/print/ImagePrint.h"
#include "tools/print/PrintPreview.h"
#include "tools/print/PrintSettings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace pixolet {

class TPrintPreviewBox;

class TFormPrint : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPrint(QWidget* parent = nullptr);
  ~TFormPrint() override;

  void SetFiles(std::vector<std::string> files);
  const std::vector<std::string>& Files() const { return files_; }

  void LoadSettings();
  TPrintSettings Settings() const;
  void SetSettings(const TPrintSettings& settings);
  // "Reset to &Default": the defaults into the controls, nothing written.
  void ResetToDefaults();
  TImagePrint MakeJob() const;

  // Reads the current printer's page and resolution, shows its name and repaints the preview.
  void ReadPrinter();
  // The page the preview and the orientation check use (tests set one).
  void SetPage(const TPreviewPage& page);
  const TPreviewPage& Page() const { return page_; }

  QString CountText() const;
  QTabWidget* Pages() const { return pages_; }
  // Asks the orientation question with Yes, No and Cancel; answers a QMessageBox button (tests
  // answer it themselves).
  std::function<int(const QString& text)> AskOrientation;

  // "&Print": the orientation check, then the settings are written and the dialog confirmed.
  void accept() override;
  // Closing in any way frees the preview's thumbnails.
  void done(int result) override;

  // The preview's thumbnail of file index, made on first use.
  const TBitmap& Thumbnail(int index);
  int ThumbnailCount() const { return static_cast<int>(thumbnails_.size()); }

 private:
  void BuildPrinterPage(QWidget* page);
  void BuildOptionsPage(QWidget* page);
  void BuildInfoPage(QWidget* page);
  void Changed();
  void ShowPreferences();

  std::vector<std::string> files_;
  std::map<int, TBitmap> thumbnails_;
  TPreviewPage page_;
  bool loading_ = false;
  QTabWidget* pages_ = nullptr;
  QLineEdit* printer_ = nullptr;
  QComboBox* layout_ = nullptr;
  QSpinBox* columns_ = nullptr;
  QSpinBox* rows_ = nullptr;
  TPrintPreviewBox* preview_ = nullptr;
  QLabel* count_ = nullptr;
  QButtonGroup* align_ = nullptr;
  QLabel* alignHint_ = nullptr;
  QDoubleSpinBox* marginTop_ = nullptr;
  QDoubleSpinBox* marginLeft_ = nullptr;
  QDoubleSpinBox* marginRight_ = nullptr;
  QDoubleSpinBox* marginBottom_ = nullptr;
  QDoubleSpinBox* marginBetween_ = nullptr;
  QCheckBox* frame_ = nullptr;
  QCheckBox* fileName_ = nullptr;
  QCheckBox* hideExt_ = nullptr;
  QCheckBox* filePath_ = nullptr;
  QCheckBox* fileSize_ = nullptr;
  QCheckBox* fileDate_ = nullptr;
  QCheckBox* fileTime_ = nullptr;
  QCheckBox* imageSize_ = nullptr;
  QCheckBox* imageType_ = nullptr;
};

}  // namespace pixolet
