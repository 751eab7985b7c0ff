/*
 * Builds the batch converter's dialog in code, with two tabs of controls plus Reset, OK and
 * Cancel, and translates between those controls and TConvertSettings. SetSettings fills every
 * control and ends with UpdateControls, which enables only the controls the current choices use;
 * Settings reads them back through radio-group ids that equal the stored indexes. accept checks
 * the target folder, may ask about overwriting sources, and then saves the settings and closes.
 * MakeJob turns the current controls and the file list into a TBatchConvert, and ShowPreview hands
 * the same resampling rule to the before/after preview through ConvertPreview.
 */
#include "tools/convert/FormConvert.h"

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
#include "tools/convert/ConvertNaming.h"

namespace pixolet {

namespace {

// Top of the width and height boxes; loading only raises the stored sizes to 1, so a larger stored
// value is capped when the spin box takes it.
constexpr int kMaxSide = 65535;

// Creates a named radio button and, given a group, registers it under id, so checkedId and
// button(id) translate between the button and the stored index.
QRadioButton* Radio(const char* text, const char* name, QButtonGroup* group, int id,
                    QWidget* parent) {
  auto* button = new QRadioButton(text, parent);
  button->setObjectName(name);
  if (group) group->addButton(button, id);
  return button;
}

// Creates a named spin box limited to low..high; values set later are held inside that range.
QSpinBox* Spin(const char* name, int low, int high, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(low, high);
  return spin;
}

QLineEdit* Edit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

}  // namespace

// Caption i belongs to Filter value i: the combo box lists them in this order, and the preview
// looks up its caption by s.Filter, which loading clamps to 0..6.
const std::vector<std::string>& ResampleFilterCaptions() {
  static const std::vector<std::string> captions = {
      "Box Filter",    "Triangle Filter", "Hermite Filter", "Bell Filter",
      "Spline Filter", "Lanczos3 Filter", "Mitchell Filter"};
  return captions;
}

TFormConvert::TFormConvert(QWidget* parent) : QDialog(parent) {
  setObjectName("FormConvert");
  setWindowTitle("Convert & Resample");
  pages_ = new QTabWidget(this);
  pages_->setObjectName("Pages");
  auto* options = new QWidget(pages_);
  options->setObjectName("OptionsPage");
  auto* filing = new QWidget(pages_);
  filing->setObjectName("FilingPage");
  pages_->addTab(options, "Options");
  pages_->addTab(filing, "Filing");
  BuildOptionsPage(options);
  BuildFilingPage(filing);

  auto* reset = new QPushButton("Reset to &Default", this);
  reset->setObjectName("Reset_btn");
  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("OK_btn");
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("Cancel_btn");
  connect(reset, &QPushButton::clicked, this, &TFormConvert::ResetToDefaults);
  // OK goes through the overridden accept, which can keep the dialog open.
  connect(ok, &QPushButton::clicked, this, &TFormConvert::accept);
  connect(cancel, &QPushButton::clicked, this, &TFormConvert::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(buttons);
  // Every radio group gets a checked button here, before any stored settings are loaded, so each
  // group has a checked button before Settings can read it.
  SetSettings(TConvertSettings());
  resize(410, 482);
}

TFormConvert::~TFormConvert() = default;

void TFormConvert::BuildOptionsPage(QWidget* page) {
  auto* formatGroup = new QGroupBox("Target Format ", page);
  format_ = new QComboBox(formatGroup);
  format_->setObjectName("Format_cb");
  // Item order is the TConvertFormat index, so currentIndex is stored as Format unchanged.
  format_->addItems({"Bitmap Image (*.bmp)", "JPEG Image (*.jpg)", "TIFF Image (*.tif)"});
  (new QVBoxLayout(formatGroup))->addWidget(format_);

  qualityGroup_ = new QGroupBox(" JPEG Quality ", page);
  qualityGroup_->setObjectName("Quality_gb");
  quality_ = new QSlider(Qt::Horizontal, qualityGroup_);
  quality_->setObjectName("Quality_tb");
  quality_->setRange(0, 100);
  quality_->setTickInterval(10);
  quality_->setTickPosition(QSlider::TicksBelow);
  auto* qualityLayout = new QGridLayout(qualityGroup_);
  qualityLayout->addWidget(quality_, 0, 0, 1, 2);
  qualityLayout->addWidget(new QLabel("Lowest Quality Smallest Size", qualityGroup_), 1, 0);
  auto* highest = new QLabel("Highest Quality Bigest Size", qualityGroup_);
  highest->setAlignment(Qt::AlignRight);
  qualityLayout->addWidget(highest, 1, 1);
  // The slider has no value label; the tooltip shows its current value.
  connect(quality_, &QSlider::valueChanged, this,
          [this](int value) { quality_->setToolTip(QString::number(value)); });

  auto* resampleGroup = new QGroupBox(" Resampling ", page);
  // Ids 0 and 1 stand for original size and resampling; Settings reads only resample_.
  auto* sizeChoice = new QButtonGroup(this);
  originalSize_ = Radio("Use original size", "OriginalSize_rb", sizeChoice, 0, resampleGroup);
  resample_ = Radio("Resample images to fit", "Resample_rb", sizeChoice, 1, resampleGroup);
  widthLabel_ = new QLabel("Width", resampleGroup);
  width_ = Spin("Width_ed", 1, kMaxSide, resampleGroup);
  heightLabel_ = new QLabel("Height", resampleGroup);
  height_ = Spin("Height_ed", 1, kMaxSide, resampleGroup);
  stretch_ = new QCheckBox("Stretch if smaller", resampleGroup);
  stretch_->setObjectName("Stretch_cb");
  filterLabel_ = new QLabel("Resampling Filter", resampleGroup);
  filter_ = new QComboBox(resampleGroup);
  filter_->setObjectName("Filter_cb");
  for (const std::string& caption : ResampleFilterCaptions())
    filter_->addItem(QString::fromStdString(caption));
  previewButton_ = new QPushButton("Preview", resampleGroup);
  previewButton_->setObjectName("Preview_btn");
  auto* grid = new QGridLayout(resampleGroup);
  grid->addWidget(originalSize_, 0, 0, 1, 4);
  grid->addWidget(resample_, 1, 0, 1, 4);
  grid->addWidget(widthLabel_, 2, 0);
  grid->addWidget(width_, 2, 1);
  grid->addWidget(heightLabel_, 2, 2);
  grid->addWidget(height_, 2, 3);
  grid->addWidget(stretch_, 3, 0, 1, 4);
  grid->addWidget(filterLabel_, 4, 0, 1, 2);
  grid->addWidget(filter_, 4, 2, 1, 2);
  grid->addWidget(previewButton_, 5, 3);

  autoRotate_ = new QCheckBox("Rotate by EXIF orientation", page);
  autoRotate_->setObjectName("AutoRotate_cb");
  autoRotate_->setToolTip("Turn photos upright by the orientation their camera recorded");

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(formatGroup);
  layout->addWidget(qualityGroup_);
  layout->addWidget(resampleGroup);
  layout->addWidget(autoRotate_);
  layout->addStretch();

  // toggled on resample_ fires both when it is checked and when the other choice takes the check,
  // so one connection covers both radios.
  connect(format_, &QComboBox::currentIndexChanged, this, &TFormConvert::UpdateControls);
  connect(resample_, &QRadioButton::toggled, this, &TFormConvert::UpdateControls);
  connect(previewButton_, &QPushButton::clicked, this, &TFormConvert::ShowPreview);
}

void TFormConvert::BuildFilingPage(QWidget* page) {
  auto* pathGroup = new QGroupBox(" Target Path ", page);
  auto* pathChoice = new QButtonGroup(this);
  sameFolder_ = Radio("Use same folder as source", "SameFolder_rb", pathChoice, 0, pathGroup);
  specificFolder_ = Radio("Use specific folder", "SpecificFolder_rb", pathChoice, 1, pathGroup);
  folder_ = Edit("Folder_ed", pathGroup);
  browse_ = new QPushButton("...", pathGroup);
  browse_->setObjectName("Browse_btn");
  browse_->setToolTip("Choose target directory");
  auto* pathGrid = new QGridLayout(pathGroup);
  pathGrid->addWidget(sameFolder_, 0, 0, 1, 2);
  pathGrid->addWidget(specificFolder_, 1, 0, 1, 2);
  pathGrid->addWidget(folder_, 2, 0);
  pathGrid->addWidget(browse_, 2, 1);

  auto* namingGroup = new QGroupBox(" File Naming ", page);
  // Kept as a member because Settings and SetSettings read and set the naming by ids 0..2, the
  // TConvertNaming values.
  naming_ = new QButtonGroup(this);
  auto* namingGrid = new QGridLayout(namingGroup);
  namingGrid->addWidget(Radio("Use same file name as source, replace file extension",
                              "ReplaceExt_rb", naming_, 0, namingGroup),
                        0, 0, 1, 6);
  namingGrid->addWidget(Radio("Use same file name as source, append file extension", "AppendExt_rb",
                              naming_, 1, namingGroup),
                        1, 0, 1, 6);
  namingGrid->addWidget(Radio("Auto numbered file name", "AutoNumber_rb", naming_, 2, namingGroup),
                        2, 0, 1, 6);
  prefixLabel_ = new QLabel("Prefix", namingGroup);
  prefix_ = Edit("Prefix_ed", namingGroup);
  suffixLabel_ = new QLabel("Suffix", namingGroup);
  suffix_ = Edit("Suffix_ed", namingGroup);
  digitLabel_ = new QLabel("Digit", namingGroup);
  digit_ = Spin("Digit_ed", 1, 20, namingGroup);
  namingGrid->addWidget(prefixLabel_, 3, 0);
  namingGrid->addWidget(prefix_, 3, 1);
  namingGrid->addWidget(suffixLabel_, 3, 2);
  namingGrid->addWidget(suffix_, 3, 3);
  namingGrid->addWidget(digitLabel_, 3, 4);
  namingGrid->addWidget(digit_, 3, 5);

  auto* collisionGroup = new QGroupBox(" File Name Colission ", page);
  // Ids 0..3 are the TConvertCollision values stored as Colission.
  collision_ = new QButtonGroup(this);
  auto* collisionLayout = new QVBoxLayout(collisionGroup);
  collisionLayout->addWidget(
      Radio("Always overwrite older files", "Overwrite_rb", collision_, 0, collisionGroup));
  collisionLayout->addWidget(Radio("Auto rename", "AutoRename_rb", collision_, 1, collisionGroup));
  collisionLayout->addWidget(Radio("Make backup", "Backup_rb", collision_, 2, collisionGroup));
  collisionLayout->addWidget(Radio("Don't process", "Skip_rb", collision_, 3, collisionGroup));

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(pathGroup);
  layout->addWidget(namingGroup);
  layout->addWidget(collisionGroup);
  layout->addStretch();

  connect(specificFolder_, &QRadioButton::toggled, this, &TFormConvert::UpdateControls);
  // idToggled fires for the button losing the check and for the one gaining it, so UpdateControls
  // runs twice per change and sets the same states both times.
  connect(naming_, &QButtonGroup::idToggled, this, &TFormConvert::UpdateControls);
  connect(browse_, &QPushButton::clicked, this, &TFormConvert::BrowseFolder);
}

void TFormConvert::UpdateControls() {
  // Quality matters only for JPEG targets, so the group and the slider are disabled for bitmap and
  // TIFF.
  const bool jpeg = format_->currentIndex() == cfJpeg;
  qualityGroup_->setEnabled(jpeg);
  quality_->setEnabled(jpeg);
  // The size boxes, the filter and Preview are usable only while resampling is chosen.
  const bool fit = resample_->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{widthLabel_, width_, heightLabel_, height_, stretch_,
                                       filterLabel_, filter_, previewButton_})
    w->setEnabled(fit);
  const bool specific = specificFolder_->isChecked();
  folder_->setEnabled(specific);
  browse_->setEnabled(specific);
  // A checkedId of -1, meaning nothing is checked, leaves the numbering fields disabled.
  const bool numbered = naming_->checkedId() == cnAutoNumbered;
  for (QWidget* w : std::initializer_list<QWidget*>{prefixLabel_, prefix_, suffixLabel_, suffix_,
                                                    digitLabel_, digit_})
    w->setEnabled(numbered);
}

void TFormConvert::SetFiles(std::vector<std::string> files) {
  files_ = std::move(files);
}

void TFormConvert::LoadSettings() {
  SetSettings(LoadConvertSettings());
}

// Reads the current controls into settings; the radio-group ids are the stored indexes, and the
// folder text is kept even while the same-folder choice is on.
TConvertSettings TFormConvert::Settings() const {
  TConvertSettings s;
  s.Format = format_->currentIndex();
  s.Resample = resample_->isChecked();
  s.MaxWidth = width_->value();
  s.MaxHeight = height_->value();
  s.Stretch = stretch_->isChecked();
  s.Quality = quality_->value();
  s.Filter = filter_->currentIndex();
  s.OriginalPath = sameFolder_->isChecked();
  s.LastDir = folder_->text().toStdString();
  s.FileNaming = naming_->checkedId();
  s.Prefix = prefix_->text().toStdString();
  s.Suffix = suffix_->text().toStdString();
  s.Digit = digit_->value();
  s.Colission = collision_->checkedId();
  s.AutoRotate = autoRotate_->isChecked();
  return s;
}

// Needs FileNaming in 0..2 and Colission in 0..3, as loading ensures, because button(id) gives no
// button for any other id.
void TFormConvert::SetSettings(const TConvertSettings& s) {
  format_->setCurrentIndex(s.Format);
  (s.Resample ? resample_ : originalSize_)->setChecked(true);
  width_->setValue(s.MaxWidth);
  height_->setValue(s.MaxHeight);
  stretch_->setChecked(s.Stretch);
  quality_->setValue(s.Quality);
  filter_->setCurrentIndex(s.Filter);
  (s.OriginalPath ? sameFolder_ : specificFolder_)->setChecked(true);
  folder_->setText(QString::fromStdString(s.LastDir));
  naming_->button(s.FileNaming)->setChecked(true);
  prefix_->setText(QString::fromStdString(s.Prefix));
  suffix_->setText(QString::fromStdString(s.Suffix));
  digit_->setValue(s.Digit);
  collision_->button(s.Colission)->setChecked(true);
  autoRotate_->setChecked(s.AutoRotate);
  // Runs last so the enabled states follow the final values; signals fired during the setters may
  // have run it while some controls were still half-set.
  UpdateControls();
}

void TFormConvert::ResetToDefaults() {
  TConvertSettings defaults;
  // Defaults would clear the folder; keeping the typed one means a reset does not lose the target
  // directory.
  defaults.LastDir = folder_->text().toStdString();
  SetSettings(defaults);
}

// Built from the controls as they are now, with files_ from SetFiles; the settings' Colission and
// Digit become the job's Collision and Digits.
TBatchConvert TFormConvert::MakeJob() const {
  const TConvertSettings s = Settings();
  TBatchConvert job;
  job.Files = files_;
  job.Format = s.Format;
  job.Resample = s.Resample;
  job.MaxWidth = s.MaxWidth;
  job.MaxHeight = s.MaxHeight;
  job.Stretch = s.Stretch;
  job.Quality = s.Quality;
  job.Filter = s.Filter;
  job.OriginalPath = s.OriginalPath;
  job.TargetDir = s.LastDir;
  job.Prefix = s.Prefix;
  job.Suffix = s.Suffix;
  job.Digits = s.Digit;
  job.FileNaming = s.FileNaming;
  job.Collision = s.Colission;
  job.AutoRotate = s.AutoRotate;
  return job;
}

void TFormConvert::accept() {
  // A specific folder that is blank or only spaces is refused, and the Filing tab with the folder
  // box is shown.
  if (specificFolder_->isChecked() && folder_->text().trimmed().isEmpty()) {
    QMessageBox::critical(this, windowTitle(), "Please specify target directory first.");
    pages_->setCurrentIndex(1);
    folder_->setFocus();
    return;
  }
  // In the source folder with the extension replaced and overwrite on, converting "a.jpg" to JPEG
  // targets "a.jpg" itself, so the user must answer Yes to go on; No and Cancel both keep the
  // dialog open.
  if (sameFolder_->isChecked() && naming_->checkedId() == cnReplaceExtension &&
      collision_->checkedId() == ccOverwrite) {
    const auto answer = QMessageBox::warning(
        this, windowTitle(),
        "You're about to convert images in the same directory as source files with \"always "
        "overwrite\" option. Some files may be overwritten during this operation. Continue "
        "anyway?",
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes) return;
  }
  // The settings are saved only when the dialog is confirmed.
  SaveConvertSettings(Settings());
  QDialog::accept();
}

void TFormConvert::ShowPreview() {
  // The preview window is made once and reused on later clicks.
  if (!preview_) preview_ = std::make_unique<TFormBeforeAfter>(this);
  const TConvertSettings s = Settings();
  // The rule always has Resample on; the Preview button is enabled only while resampling is chosen
  // in any case.
  const TResampleRule rule{true, s.MaxWidth, s.MaxHeight, s.Stretch, s.Filter};
  const bool autoRotate = s.AutoRotate;
  preview_->SetFiles(files_);
  preview_->SetProcess(
      ResampleFilterCaptions()[size_t(s.Filter)],
      [rule, autoRotate](const std::string& file, const TBitmap& source, TBitmap& result) {
        ConvertPreview(file, source, rule, autoRotate, result);
      });
  preview_->Execute();
}

void TFormConvert::BrowseFolder() {
  const QString folder =
      QFileDialog::getExistingDirectory(this, "Choose target directory", folder_->text());
  // An empty result means the chooser was cancelled, and the typed folder stays.
  if (!folder.isEmpty()) folder_->setText(folder);
}

}  // namespace pixolet
