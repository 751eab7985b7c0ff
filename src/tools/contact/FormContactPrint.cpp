/*
 * The contact print dialog. The constructor builds two groups of controls and the buttons, then
 * fills them with the struct defaults; LoadSettings replaces those with the INI values. Settings
 * reads the controls back into a TContactSettings, and SetSettings clamps one into the controls.
 * The target name and the file type combo follow each other through TargetChosen and
 * FileTypeChanged. accept refuses an empty target and otherwise writes the settings before
 * closing; each show empties the target.
 */
#include "tools/contact/FormContactPrint.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <tuple>

#include "tools/convert/FormConvert.h"

namespace pixolet {

namespace {

// Indexed by file type, in the same order as the file type combo's items and the save dialog's
// name filters.
const char* const kExtensions[3] = {".bmp", ".jpg", ".tif"};

}  // namespace

// The slider and spin box share one range and set each other. setValue on the side that already
// holds the value emits nothing, so the pair does not loop. The slider is returned through the
// reference argument and the spin box as the result.
QSpinBox* TFormContactPrint::Paired(const char* name, int low, int high, QSlider*& slider) {
  slider = new QSlider(Qt::Horizontal, this);
  slider->setObjectName(QString(name) + "_tb");
  slider->setRange(low, high);
  auto* spin = new QSpinBox(this);
  spin->setObjectName(QString(name) + "_ed");
  spin->setRange(low, high);
  connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
  connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
  return spin;
}

TFormContactPrint::TFormContactPrint(QWidget* parent) : QDialog(parent) {
  setObjectName("FormContactPrint");
  setWindowTitle("Contact Print");

  auto* options = new QGroupBox(" Options ", this);
  // These ranges match the ones ClampContactSettings enforces.
  column_ = Paired("Column", 1, 20, columnBar_);
  size_ = Paired("ThumbSize", 10, 500, sizeBar_);
  spacing_ = Paired("Spacing", 0, 50, spacingBar_);
  caption_ = new QComboBox(this);
  caption_->setObjectName("Caption_cb");
  for (const char* text : kContactCaptions) caption_->addItem(text);
  filter_ = new QComboBox(this);
  filter_->setObjectName("Filter_cb");
  for (const std::string& text : ResampleFilterCaptions())
    filter_->addItem(QString::fromStdString(text));
  auto* grid = new QGridLayout(options);
  int row = 0;
  // Each paired value gets one row of label, slider and spin box; the two combos below span the
  // last two columns.
  for (const auto& [label, bar, spin] :
       {std::tuple{"Column", columnBar_, column_}, std::tuple{"Thumbnail Size", sizeBar_, size_},
        std::tuple{"Spacing", spacingBar_, spacing_}}) {
    grid->addWidget(new QLabel(label, options), row, 0);
    grid->addWidget(bar, row, 1);
    grid->addWidget(spin, row++, 2);
  }
  grid->addWidget(new QLabel("Caption", options), row, 0);
  grid->addWidget(caption_, row++, 1, 1, 2);
  grid->addWidget(new QLabel("Resampling Filter", options), row, 0);
  grid->addWidget(filter_, row++, 1, 1, 2);

  auto* target = new QGroupBox(" Target ", this);
  target_ = new QLineEdit(target);
  target_->setObjectName("SaveAs_ed");
  auto* browse = new QPushButton("...", target);
  browse->setObjectName("Browse_btn");
  fileType_ = new QComboBox(target);
  fileType_->setObjectName("FileType_cb");
  fileType_->addItems({"Bitmap Image (*.bmp)", "JPEG Image (*.jpg)", "TIFF Image (*.tif)"});
  quality_ = new QSpinBox(target);
  quality_->setObjectName("Quality_ed");
  quality_->setRange(0, 100);
  auto* targetGrid = new QGridLayout(target);
  targetGrid->addWidget(new QLabel("Save As", target), 0, 0);
  targetGrid->addWidget(target_, 0, 1);
  targetGrid->addWidget(browse, 0, 2);
  targetGrid->addWidget(new QLabel("File Type", target), 1, 0);
  targetGrid->addWidget(fileType_, 1, 1, 1, 2);
  targetGrid->addWidget(new QLabel("Quality", target), 2, 0);
  targetGrid->addWidget(quality_, 2, 1, 1, 2);
  // A type change rewrites the target's extension and enables the quality field only for JPEG.
  connect(fileType_, &QComboBox::currentIndexChanged, this, &TFormContactPrint::FileTypeChanged);

  BrowseTarget = [this] {
    QFileDialog dialog(this, "Save As", target_->text(),
                       "Bitmap Files (*.bmp);;JPEG Files (*.jpg);;TIFF Files (*.tif)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("bmp");
    // The save dialog opens on the name filter of the current type. Its result goes through
    // TargetChosen, so the chosen extension can change the type.
    dialog.selectNameFilter(dialog.nameFilters().value(fileType_->currentIndex()));
    // Cancelling returns an empty string, which the browse handler ignores.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString file = BrowseTarget();
    if (!file.isEmpty()) TargetChosen(file);
  });

  auto* reset = new QPushButton("Reset to &Default", this);
  reset->setObjectName("Reset_btn");
  auto* create = new QPushButton("&Create", this);
  create->setObjectName("Create_btn");
  create->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("Cancel_btn");
  connect(reset, &QPushButton::clicked, this, &TFormContactPrint::ResetToDefaults);
  connect(create, &QPushButton::clicked, this, &TFormContactPrint::accept);
  connect(cancel, &QPushButton::clicked, this, &TFormContactPrint::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset);
  buttons->addStretch();
  buttons->addWidget(create);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(options);
  layout->addWidget(target);
  layout->addLayout(buttons);
  // Filling the controls here makes the dialog usable before LoadSettings is called.
  SetSettings(TContactSettings());
}

void TFormContactPrint::LoadSettings() {
  SetSettings(LoadContactSettings());
}

TContactSettings TFormContactPrint::Settings() const {
  TContactSettings s;
  s.Column = column_->value();
  s.ThumbSize = size_->value();
  s.Spacing = spacing_->value();
  // The combos' current indexes are stored directly as the caption, filter and file type values,
  // so each combo's item order defines those values.
  s.Caption = caption_->currentIndex();
  s.Filter = filter_->currentIndex();
  s.FileType = fileType_->currentIndex();
  s.Quality = quality_->value();
  return s;
}

void TFormContactPrint::SetSettings(const TContactSettings& settings) {
  const TContactSettings s = ClampContactSettings(settings);
  column_->setValue(s.Column);
  size_->setValue(s.ThumbSize);
  spacing_->setValue(s.Spacing);
  caption_->setCurrentIndex(s.Caption);
  filter_->setCurrentIndex(s.Filter);
  // The type is set after the other values, and FileTypeChanged is called directly.
  // setCurrentIndex emits nothing when the index is unchanged, but the quality field's enabled
  // state must still follow the type.
  quality_->setValue(s.Quality);
  fileType_->setCurrentIndex(s.FileType);
  FileTypeChanged(s.FileType);
}

void TFormContactPrint::ResetToDefaults() {
  SetSettings(TContactSettings());
}

QString TFormContactPrint::Target() const {
  return target_->text().trimmed();
}

void TFormContactPrint::SetTarget(const QString& file) {
  target_->setText(file);
}

void TFormContactPrint::TargetChosen(const QString& file) {
  // The type first, so that the name keeps the extension as chosen.
  const QString suffix = "." + QFileInfo(file).suffix().toLower();
  // Setting the type fires FileTypeChanged, which rewrites the old target's extension. The name
  // set afterwards replaces that text, so a file ending in .JPG keeps its own case. A suffix that
  // matches none of the three leaves the type as it was.
  for (int type = 0; type < 3; ++type)
    if (suffix == kExtensions[type]) fileType_->setCurrentIndex(type);
  target_->setText(file);
}

void TFormContactPrint::FileTypeChanged(int type) {
  quality_->setEnabled(type == 1);
  const QString name = target_->text();
  // An index outside 0..2 (such as -1) or an empty name leaves the text alone.
  if (name.isEmpty() || type < 0 || type > 2) return;
  const QFileInfo info(name);
  QString base = name;
  // Only the last suffix is replaced: "a.tar.bmp" with JPEG becomes "a.tar.jpg", and a name
  // without a dot simply gains the extension.
  if (!info.suffix().isEmpty()) base.chop(info.suffix().size() + 1);
  target_->setText(base + kExtensions[type]);
}

void TFormContactPrint::accept() {
  if (Target().isEmpty()) {
    QMessageBox::critical(this, windowTitle(), "Please specify target file first.");
    target_->setFocus();
    return;
  }
  // Settings reach the INI file only when the dialog is accepted, just before it closes.
  SaveContactSettings(Settings());
  QDialog::accept();
}

void TFormContactPrint::showEvent(QShowEvent* event) {
  // Clearing before the base class shows the dialog means every opening starts with an empty
  // target, while the other options keep their values.
  target_->clear();
  QDialog::showEvent(event);
}

}  // namespace pixolet
