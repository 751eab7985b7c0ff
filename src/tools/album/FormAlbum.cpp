/*
 * Builds the album options dialog and moves values between its controls, TAlbumSettings and a
 * THTMLAlbumBuilder. Prepare fills the template list and loads the stored settings through
 * SetSettings; Settings reads the controls back, and MakeBuilder adds the title, prefix, template
 * and files to them. Typing a title rewrites the prefix, the Resample radio enables the fitting
 * controls, and Preview runs the chosen filter on the files in a before/after window. Build goes
 * through accept, which checks the inputs and saves the settings before closing.
 */
#include "tools/album/FormAlbum.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "tools/FormBeforeAfter.h"
#include "tools/convert/ConvertImage.h"
#include "tools/convert/FormConvert.h"

namespace pixolet {

namespace {

constexpr int kMaxSide = 65535;

// Sets the object name and hands the widget back, so a control can be created, named and stored in
// one expression.
template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

TFormAlbum::TFormAlbum(QWidget* parent, std::filesystem::path templatesDir)
    : QDialog(parent), templatesDir_(std::move(templatesDir)) {
  setObjectName("FormAlbum");
  setWindowTitle("Album Options");
  pages_ = Named(new QTabWidget(this), "Pages");
  pages_->addTab(BuildGeneralPage(), "General");
  pages_->addTab(BuildResamplingPage(), "Resampling");

  auto* reset = Named(new QPushButton("Reset to &Default", this), "Reset_btn");
  auto* build = Named(new QPushButton("&Build", this), "Build_btn");
  build->setDefault(true);
  auto* cancel = Named(new QPushButton("&Cancel", this), "Cancel_btn");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset);
  buttons->addStretch();
  buttons->addWidget(build);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(buttons);
  // The fixed-size constraint makes the dialog take its layout's size hint and keep it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(reset, &QPushButton::clicked, this, &TFormAlbum::ResetToDefaults);
  // Build goes through the overridden accept, which may refuse and keep the dialog open.
  connect(build, &QPushButton::clicked, this, &TFormAlbum::accept);
  connect(cancel, &QPushButton::clicked, this, &TFormAlbum::reject);
}

TFormAlbum::~TFormAlbum() = default;

QWidget* TFormAlbum::BuildGeneralPage() {
  auto* page = Named(new QWidget(this), "GeneralPage");
  auto* target = new QGroupBox(" Target ", page);
  title_ = Named(new QLineEdit(target), "Title_ed");
  folder_ = Named(new QLineEdit(target), "Folder_ed");
  auto* browse = Named(new QPushButton("...", target), "Browse_btn");
  browse->setToolTip("Choose target directory");
  browse->setFixedWidth(30);
  template_ = Named(new QComboBox(target), "Template_cb");
  prefix_ = Named(new QLineEdit(target), "Prefix_ed");
  auto* grid = new QGridLayout(target);
  grid->addWidget(new QLabel("Album Title", target), 0, 0);
  grid->addWidget(title_, 0, 1, 1, 2);
  grid->addWidget(new QLabel("Target Directory", target), 1, 0);
  grid->addWidget(folder_, 1, 1);
  grid->addWidget(browse, 1, 2);
  grid->addWidget(new QLabel("Template", target), 2, 0);
  grid->addWidget(template_, 2, 1, 1, 2);
  grid->addWidget(new QLabel("Filename prefix (for images and pages)", target), 3, 0);
  grid->addWidget(prefix_, 3, 1, 1, 2);

  auto* structureBox = new QGroupBox(" Directory Structure ", page);
  structure_ = new QButtonGroup(this);
  auto* structureLayout = new QVBoxLayout(structureBox);
  const char* const captions[] = {"Flat (no \"images\" or \"pages\" directories)",
                                  "Create \"images\" directory only",
                                  "Create \"images\" and  \"pages\" directories"};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(captions[i], structureBox);
    radio->setObjectName(QString("Structure%1_rb").arg(i));
    // The button ids 0, 1 and 2 are the values of TAlbumSettings::Structure, which Settings and
    // SetSettings use directly.
    structure_->addButton(radio, i);
    structureLayout->addWidget(radio);
  }
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(target);
  layout->addWidget(structureBox);

  connect(browse, &QPushButton::clicked, this, &TFormAlbum::BrowseFolder);
  // textEdited fires only on the user's typing, so the prefix's setText here does not trigger the
  // prefix handler, and each title edit replaces any prefix typed by hand.
  connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
    prefix_->setText(QString::fromStdString(AlbumPrefixOfTitle(text.toStdString())));
  });
  connect(prefix_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString clean = QString::fromStdString(CleanAlbumPrefix(text.toStdString()));
    // Text that needs no change is left alone, so typing does not go through setText, which would
    // move the cursor to the end.
    if (clean == text) return;
    const int cursor = prefix_->cursorPosition();
    prefix_->setText(clean);
    // Each replaced character is a single ASCII one turned into "_", so the length is unchanged
    // and the old cursor position still points at the same place.
    prefix_->setCursorPosition(cursor);
  });
  return page;
}

QWidget* TFormAlbum::BuildResamplingPage() {
  auto* page = Named(new QWidget(this), "ResamplingPage");
  auto* box = new QGroupBox(" Resampling ", page);
  auto* choice = new QButtonGroup(this);
  original_ = Named(new QRadioButton("Use original size", box), "Original_rb");
  resample_ = Named(new QRadioButton("Resample images to fit", box), "Resample_rb");
  choice->addButton(original_, 0);
  choice->addButton(resample_, 1);
  width_ = Named(new QSpinBox(box), "Width_se");
  width_->setRange(1, kMaxSide);
  height_ = Named(new QSpinBox(box), "Height_se");
  height_->setRange(1, kMaxSide);
  stretch_ = Named(new QCheckBox("Stretch if smaller", box), "Stretch_cb");
  filter_ = Named(new QComboBox(box), "Filter_cb");
  for (const std::string& caption : ResampleFilterCaptions())
    filter_->addItem(QString::fromStdString(caption));
  previewButton_ = Named(new QPushButton("Preview", box), "Preview_btn");
  fancy_ = Named(new QCheckBox("Also apply filter to thumbnails", box), "Fancy_cb");
  auto* grid = new QGridLayout(box);
  grid->addWidget(original_, 0, 0, 1, 4);
  grid->addWidget(resample_, 1, 0, 1, 4);
  grid->addWidget(new QLabel("Width", box), 2, 0);
  grid->addWidget(width_, 2, 1);
  grid->addWidget(new QLabel("Height", box), 2, 2);
  grid->addWidget(height_, 2, 3);
  grid->addWidget(stretch_, 3, 0, 1, 4);
  grid->addWidget(new QLabel("Resampling Filter", box), 4, 0);
  grid->addWidget(filter_, 4, 1, 1, 2);
  grid->addWidget(previewButton_, 4, 3);
  grid->addWidget(fancy_, 5, 0, 1, 4);

  auto* qualityBox = new QGroupBox(" JPEG Quality ", page);
  quality_ = Named(new QSlider(Qt::Horizontal, qualityBox), "Quality_tb");
  quality_->setRange(0, 100);
  qualityText_ = new QLabel(qualityBox);
  auto* qualityLayout = new QHBoxLayout(qualityBox);
  qualityLayout->addWidget(quality_);
  qualityLayout->addWidget(qualityText_);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(box);
  layout->addWidget(qualityBox);

  // idClicked comes from clicks only; SetSettings calls UpdateControls itself after checking a
  // radio in code.
  connect(choice, &QButtonGroup::idClicked, this, [this] { UpdateControls(); });
  connect(previewButton_, &QPushButton::clicked, this, &TFormAlbum::ShowPreview);
  connect(quality_, &QSlider::valueChanged, this,
          [this](int v) { qualityText_->setText(QString::number(v)); });
  return page;
}

void TFormAlbum::UpdateControls() {
  const bool on = resample_->isChecked();
  // The quality slider stays enabled, since pictures and thumbnails are written as JPEG either
  // way.
  for (QWidget* w :
       std::initializer_list<QWidget*>{width_, height_, stretch_, filter_, previewButton_, fancy_})
    w->setEnabled(on);
}

void TFormAlbum::Prepare(std::vector<std::string> files) {
  files_ = std::move(files);
  const QString chosen = template_->currentText();
  template_->clear();
  for (const std::string& name : ListAlbumTemplates(templatesDir_))
    template_->addItem(QString::fromStdString(name));
  // The previous choice is kept by name if the folder still has it. Otherwise the first template
  // is taken, or none (-1) when the list is empty, which accept then refuses.
  const int kept = template_->findText(chosen);
  template_->setCurrentIndex(kept >= 0 ? kept : (template_->count() > 0 ? 0 : -1));
  SetSettings(LoadAlbumSettings());
}

TAlbumSettings TFormAlbum::Settings() const {
  TAlbumSettings s;
  s.LastDir = folder_->text().toStdString();
  s.Resample = resample_->isChecked();
  s.MaxWidth = width_->value();
  s.MaxHeight = height_->value();
  s.Stretch = stretch_->isChecked();
  s.FancyThumbnails = fancy_->isChecked();
  s.Quality = quality_->value();
  // currentIndex and checkedId return -1 when nothing is selected; that reads as 0, the first
  // filter and the flat structure.
  s.Filter = std::max(0, filter_->currentIndex());
  s.Structure = std::max(0, structure_->checkedId());
  return s;
}

void TFormAlbum::SetSettings(const TAlbumSettings& s) {
  folder_->setText(QString::fromStdString(s.LastDir));
  (s.Resample ? resample_ : original_)->setChecked(true);
  width_->setValue(s.MaxWidth);
  height_->setValue(s.MaxHeight);
  stretch_->setChecked(s.Stretch);
  fancy_->setChecked(s.FancyThumbnails);
  quality_->setValue(s.Quality);
  // The label is set directly because valueChanged is not emitted when the slider already holds
  // the value, for example a stored quality of 0 on a fresh slider.
  qualityText_->setText(QString::number(s.Quality));
  filter_->setCurrentIndex(s.Filter);
  // s.Structure must be 0, 1 or 2, the ids given to the radios; LoadAlbumSettings clamps it into
  // that range.
  structure_->button(s.Structure)->setChecked(true);
  UpdateControls();
}

void TFormAlbum::ResetToDefaults() {
  TAlbumSettings defaults;
  // The target folder is not an option to reset, so the one shown is carried over.
  defaults.LastDir = folder_->text().toStdString();
  SetSettings(defaults);
}

THTMLAlbumBuilder TFormAlbum::MakeBuilder() const {
  const TAlbumSettings s = Settings();
  THTMLAlbumBuilder b;
  b.Files = files_;
  b.Title = title_->text().toStdString();
  b.TargetDir = s.LastDir;
  b.Prefix = prefix_->text().toStdString();
  b.TemplateName = template_->currentText().toStdString();
  b.TemplatesDir = templatesDir_;
  b.Resample = s.Resample;
  b.MaxWidth = s.MaxWidth;
  b.MaxHeight = s.MaxHeight;
  b.Stretch = s.Stretch;
  b.Quality = s.Quality;
  b.Filter = s.Filter;
  b.FancyThumbnails = s.FancyThumbnails;
  // Structure 0 gives neither folder, 1 gives "images" only and 2 gives both; Threads stays 0.
  b.ImagesFolder = s.Structure >= 1;
  b.PagesFolder = s.Structure == 2;
  return b;
}

void TFormAlbum::ShowPreview() {
  // Made on first use and kept with the dialog, so later previews reuse the same window.
  if (!preview_) preview_ = std::make_unique<TFormBeforeAfter>(this);
  const TAlbumSettings s = Settings();
  // The rule is captured by value, so the preview uses the values from the moment Preview was
  // clicked even if the controls change afterwards.
  const TResampleRule rule{true, s.MaxWidth, s.MaxHeight, s.Stretch, s.Filter};
  preview_->SetFiles(files_);
  preview_->SetProcess(ResampleFilterCaptions()[size_t(s.Filter)],
                       [rule](const std::string& file, const TBitmap& source, TBitmap& result) {
                         ConvertPreview(file, source, rule, true, result);
                       });
  preview_->Execute();
}

void TFormAlbum::BrowseFolder() {
  const QString dir =
      QFileDialog::getExistingDirectory(this, "Choose target directory", folder_->text());
  // A cancelled dialog returns an empty string and leaves the folder as it was.
  if (!dir.isEmpty()) folder_->setText(dir);
}

void TFormAlbum::accept() {
  // The text is trimmed, so a folder or title of blanks only is refused too. The checks run in
  // this order, and each shows one message and keeps the dialog open.
  if (folder_->text().trimmed().isEmpty()) {
    QMessageBox::critical(this, windowTitle(), "You don't specify target directory yet.");
    return;
  }
  if (title_->text().trimmed().isEmpty()) {
    QMessageBox::critical(this, windowTitle(), "You don't specify a title yet.");
    return;
  }
  if (template_->currentIndex() < 0) {
    // No template: nothing could be built (the program's folder has none installed).
    QMessageBox::critical(this, windowTitle(), "No album template was found.");
    return;
  }
  // Settings are written only once every check has passed, so a refused Build stores nothing.
  SaveAlbumSettings(Settings());
  QDialog::accept();
}

}  // namespace pixolet
