/*
 * Builds the Create File List dialog and keeps its controls consistent with the chosen format.
 * FormatRule runs after every format change, after SetSettings and after ChooseTarget. It enables
 * the title and link controls for that format and rewrites the typed target's extension, then
 * calls TitleRule. Settings reads the controls back, MakeList turns them into a TFileList for the
 * given files, and accept refuses an empty target before saving the settings.
 */
#include "files/FormFileList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

namespace pixolet {

namespace {

// Each caption's position is its radio button's id, which the code compares with the flf format
// values. kFormatFilters keeps the same order because Browse preselects filters[format].
const char* const kFormatCaptions[] = {"Plain Text File (*.txt)", "WinAmp Play List (*.m3u)",
                                       "HTML File List (*.html)", "XML File List (*.xml)",
                                       "CSV File List (*.csv)"};
const char* const kFormatFilters[] = {"Plain Text (*.txt)", "WinAmp Play List (*.m3u)",
                                      "HTML Files (*.html)", "XML Files (*.xml)",
                                      "CSV Files (*.csv)"};
const char* const kLinkCaptions[] = {
    "No Link", "Absolute Local Path (i.e.: file:///home/me/Pictures/Picture.jpg)",
    "Calculate Relative Path (i.e.: ../../Picture.jpg)"};

// Each radio's id in the group is its index, and its object name is the prefix plus that index,
// for example "Format_rb2".
QGroupBox* RadioGroup(const char* title, const char* const* captions, int count,
                      QButtonGroup* group, const char* namePrefix, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  for (int i = 0; i < count; ++i) {
    auto* radio = new QRadioButton(captions[i], box);
    radio->setObjectName(QString("%1%2").arg(namePrefix).arg(i));
    group->addButton(radio, i);
    layout->addWidget(radio);
  }
  return box;
}

}  // namespace

TFormFileList::TFormFileList(QWidget* parent) : QDialog(parent) {
  setObjectName("FormFileList");
  setWindowTitle("Create File List");
  auto* pages = new QTabWidget(this);
  auto* page = new QWidget(pages);
  pages->addTab(page, "File List");

  target_ = new QLineEdit(page);
  target_->setObjectName("Target_ed");
  browse_ = new QPushButton("...", page);
  browse_->setObjectName("Browse_btn");
  browse_->setFixedWidth(30);
  auto* targetRow = new QHBoxLayout;
  targetRow->addWidget(target_);
  targetRow->addWidget(browse_);

  formats_ = new QButtonGroup(this);
  // The count passed must match the caption array: five formats here, three link types below.
  QGroupBox* formatBox = RadioGroup(" Format ", kFormatCaptions, 5, formats_, "Format_rb", page);

  auto* options = new QGroupBox(" Options ", page);
  details_ = new QCheckBox("Include File Details", options);
  details_->setObjectName("Details_cb");
  titled_ = new QCheckBox("Give Title", options);
  titled_->setObjectName("Titled_cb");
  title_ = new QLineEdit(options);
  title_->setObjectName("Title_ed");
  auto* optionsLayout = new QVBoxLayout(options);
  optionsLayout->addWidget(details_);
  optionsLayout->addWidget(titled_);
  optionsLayout->addWidget(title_);

  links_ = new QButtonGroup(this);
  QGroupBox* linkBox = RadioGroup(" Links (HTML Only) ", kLinkCaptions, 3, links_, "Link_rb", page);

  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel("Save As", page), 0, 0, 1, 2);
  grid->addLayout(targetRow, 1, 0, 1, 2);
  grid->addWidget(formatBox, 2, 0);
  grid->addWidget(options, 2, 1);
  grid->addWidget(linkBox, 3, 0, 1, 2);

  auto* build = new QPushButton("&Build", this);
  build->setObjectName("Build_btn");
  build->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("Cancel_btn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(build);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addLayout(buttons);
  // The dialog is fixed to its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(build, &QPushButton::clicked, this, &TFormFileList::accept);
  connect(cancel, &QPushButton::clicked, this, &TFormFileList::reject);
  connect(browse_, &QPushButton::clicked, this, &TFormFileList::Browse);
  // idClicked fires only on a user's click; code that checks a button itself (SetSettings,
  // ChooseTarget) calls FormatRule directly.
  connect(formats_, &QButtonGroup::idClicked, this, [this] { FormatRule(); });
  connect(details_, &QCheckBox::toggled, this, [this] { TitleRule(); });
  connect(titled_, &QCheckBox::toggled, this, [this] { TitleRule(); });
}

void TFormFileList::Prepare() {
  // The target is not part of the saved settings, so each showing starts with an empty target.
  target_->clear();
  SetSettings(LoadFileListSettings());
}

TFileListSettings TFormFileList::Settings() const {
  TFileListSettings s;
  // checkedId is -1 when no button is checked; max turns that into the first format and the first
  // link type.
  s.Format = std::max(0, formats_->checkedId());
  s.LinkType = std::max(0, links_->checkedId());
  s.Details = details_->isChecked();
  s.Titled = titled_->isChecked();
  s.Title = title_->text().toStdString();
  return s;
}

void TFormFileList::SetSettings(const TFileListSettings& s) {
  // setChecked emits no idClicked, so the rules are applied explicitly at the end.
  formats_->button(s.Format)->setChecked(true);
  links_->button(s.LinkType)->setChecked(true);
  details_->setChecked(s.Details);
  titled_->setChecked(s.Titled);
  title_->setText(QString::fromStdString(s.Title));
  FormatRule();
}

// The play list takes no title; details there are the "#EXTINF" lines. Links are HTML's. A
// typed target follows the format's extension.
void TFormFileList::FormatRule() {
  const int format = std::max(0, formats_->checkedId());
  // A play list takes no title, so Give Title is disabled for it.
  titled_->setEnabled(format != flfM3u);
  for (QAbstractButton* b : links_->buttons()) b->setEnabled(format == flfHtml);
  // An empty target is left alone. Otherwise "/tmp/list.txt" becomes "/tmp/list" plus the new
  // format's extension.
  if (!target_->text().isEmpty()) {
    std::filesystem::path p(target_->text().toStdString());
    p.replace_extension(FileListExtension(format));
    target_->setText(QString::fromStdString(p.string()));
  }
  TitleRule();
}

void TFormFileList::TitleRule() {
  // The title box is usable only while Give Title is both enabled (not a play list) and checked.
  title_->setEnabled(titled_->isEnabled() && titled_->isChecked());
}

void TFormFileList::ChooseTarget(const std::string& path) {
  target_->setText(QString::fromStdString(path));
  // The format is taken from the path's extension, and FormatRule then rewrites the extension to
  // that format's own.
  formats_->button(FileListFormatOf(path))->setChecked(true);
  FormatRule();
}

void TFormFileList::Browse() {
  const int format = std::max(0, formats_->checkedId());
  QStringList filters;
  for (const char* f : kFormatFilters) filters << f;
  filters << "All Files (*)";
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  // The filters are built in format order, so the index matches. "All Files" comes last and is
  // never preselected.
  dialog.selectNameFilter(filters[format]);
  // The dialog wants the suffix without its dot and appends it when the user types a name without
  // one.
  dialog.setDefaultSuffix(QString(FileListExtension(format)).mid(1));
  if (!target_->text().isEmpty()) dialog.selectFile(target_->text());
  // Cancelling, or closing with nothing chosen, leaves the target as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  ChooseTarget(dialog.selectedFiles().first().toStdString());
}

TFileList TFormFileList::MakeList(const std::vector<std::string>& files) const {
  const TFileListSettings s = Settings();
  TFileList list;
  list.Files = files;
  list.Format = s.Format;
  // Non-HTML lists always get fllNone, even if a link radio is still checked.
  list.LinkType = s.Format == flfHtml ? s.LinkType : fllNone;
  list.Target = target_->text().toStdString();
  list.Details = s.Details;
  // A checked but disabled Give Title (play list format) yields no title.
  list.Titled = s.Titled && titled_->isEnabled();
  list.Title = s.Title;
  return list;
}

void TFormFileList::accept() {
  // A whitespace-only target counts as empty, and the dialog stays open.
  if (target_->text().trimmed().isEmpty()) {
    QMessageBox::critical(this, windowTitle(), "Please specify target file first.");
    return;
  }
  // Settings are saved only on a confirmed Build; Cancel saves nothing.
  SaveFileListSettings(Settings());
  QDialog::accept();
}

}  // namespace pixolet
