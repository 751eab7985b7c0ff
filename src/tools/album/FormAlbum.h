#pragma once
// TFormAlbum: the "Album Options" dialog. Page "General": title, target folder, template,
// file-name prefix and folder structure; page "Resampling": original size or fitted (width,
// height, stretch, filter with its before/after preview, filter for thumbnails too) and the
// JPEG quality. Typing the title sets the prefix; the settings are read each time it is shown
// (Prepare) and written when "&Build" confirms. Created on first use and kept. User-interface
// thread only.

#include <QDialog>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/album/AlbumBuilder.h"
#include "tools/album/AlbumSettings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace pixolet {

class TFormBeforeAfter;

class TFormAlbum : public QDialog {
  Q_OBJECT
 public:
  explicit TFormAlbum(QWidget* parent = nullptr,
                      std::filesystem::path templatesDir = AlbumTemplatesDir());
  ~TFormAlbum() override;

  // The files (the preview shows them), then the settings into the controls.
  void Prepare(std::vector<std::string> files);
  TAlbumSettings Settings() const;
  void SetSettings(const TAlbumSettings& settings);
  // "Reset to &Default": quality 90, fitted 500 x 500, no stretch, no thumbnail filter, "Box
  // Filter", flat structure; nothing is written.
  void ResetToDefaults();
  // The builder the controls describe, for the files.
  THTMLAlbumBuilder MakeBuilder() const;

  QTabWidget* Pages() const { return pages_; }
  QLineEdit* TitleEdit() const { return title_; }
  QLineEdit* FolderEdit() const { return folder_; }
  QComboBox* Templates() const { return template_; }
  QLineEdit* PrefixEdit() const { return prefix_; }
  QButtonGroup* Structure() const { return structure_; }
  QRadioButton* OriginalSize() const { return original_; }
  QRadioButton* Resample() const { return resample_; }
  QSpinBox* WidthBox() const { return width_; }
  QSpinBox* HeightBox() const { return height_; }
  QCheckBox* Stretch() const { return stretch_; }
  QComboBox* Filter() const { return filter_; }
  QCheckBox* FancyThumbnails() const { return fancy_; }
  QPushButton* PreviewButton() const { return previewButton_; }
  QSlider* Quality() const { return quality_; }
  TFormBeforeAfter* Preview() const { return preview_.get(); }

  // "&Build": refuses an empty folder or title, else writes the settings and closes.
  void accept() override;

 private:
  QWidget* BuildGeneralPage();
  QWidget* BuildResamplingPage();
  void UpdateControls();
  void ShowPreview();
  void BrowseFolder();

  std::filesystem::path templatesDir_;
  std::vector<std::string> files_;
  std::unique_ptr<TFormBeforeAfter> preview_;
  QTabWidget* pages_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QComboBox* template_ = nullptr;
  QLineEdit* prefix_ = nullptr;
  QButtonGroup* structure_ = nullptr;
  QRadioButton* original_ = nullptr;
  QRadioButton* resample_ = nullptr;
  QSpinBox* width_ = nullptr;
  QSpinBox* height_ = nullptr;
  QCheckBox* stretch_ = nullptr;
  QComboBox* filter_ = nullptr;
  QCheckBox* fancy_ = nullptr;
  QPushButton* previewButton_ = nullptr;
  QSlider* quality_ = nullptr;
  QLabel* qualityText_ = nullptr;
};

}  // namespace pixolet
