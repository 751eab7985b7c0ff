/*
 * One reused Image Properties dialog with five tabs: General, EXIF, IPTC, Comment and Histogram.
 * ShowImageProperties makes it on the first call; Fill builds one report for the file and passes
 * it to FillGeneral, FillMetadata and FillHistogram, which also hide tabs with nothing to show,
 * before the dialog runs modally. On the Histogram page, choosing a color space rebuilds the plane
 * buttons and selects the first plane, and choosing a plane recomputes and redraws the histogram
 * of the stored source bitmap.
 */
#include "tools/properties/FormImageProp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/graphics/QImageView.h"
#include "tools/properties/Histogram.h"

namespace pixolet {

namespace {

// The order matches edits_ and the texts in FillGeneral; each edit's object name is its caption
// without spaces, such as "FileName".
const char* const kCaptions[] = {"File Name",     "Image Type",       "Dimension",
                                 "Color Scheme",  "Compression Type", "Bits Per Pixel",
                                 "Maximum Color", "Other Info"};

// One color space radio button and its planes.
struct TSpace {
  const char* name;
  std::vector<std::pair<const char*, int>> planes;  // caption, plane code
};

// The position in this array is the color space button's id; a plane's button id is its position
// in planes, while its code goes to ComputeHistogram and DrawHistogram.
const TSpace kSpaces[] = {
    {"RGB", {{"RGB Composite", 0}, {"Red", 1}, {"Green", 2}, {"Blue", 3}}},
    {"HSV", {{"Hue", 4}, {"Saturation", 5}, {"Value", 6}}},
    {"HLS", {{"Hue", 7}, {"Lightness", 8}, {"Saturation", 9}}},
    {"CMYK", {{"Cyan", 10}, {"Magenta", 11}, {"Yellow", 12}, {"blacK", 13}}},
};

QLabel* PreviewPanel(QWidget* parent, const char* name) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(name);
  panel->setFixedSize(129, 137);
  panel->setAlignment(Qt::AlignCenter);
  panel->setFrameShape(QFrame::Box);
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, Qt::white);
  panel->setPalette(palette);
  return panel;
}

QPixmap Pixmap(const TBitmap& picture) {
  // copy() gives the pixmap pixels of its own; an empty bitmap gives a null pixmap, which shows
  // nothing.
  return picture.Empty() ? QPixmap() : QPixmap::fromImage(QImageView(picture).copy());
}

void AddGroup(QTreeWidget* list, const char* group, const std::vector<TMetaEntry>& entries) {
  // A group without entries adds no heading row; entries go under it, indented three spaces.
  if (entries.empty()) return;
  list->addTopLevelItem(new QTreeWidgetItem(QStringList{group}));
  for (const TMetaEntry& e : entries)
    list->addTopLevelItem(new QTreeWidgetItem(
        QStringList{"   " + QString::fromStdString(e.Label), QString::fromStdString(e.Value)}));
}

// A QPointer becomes null when the dialog is deleted, so the next call makes a new one.
QPointer<TFormImageProp> gDialog;

}  // namespace

// The tab order fixes the indexes setTabVisible uses: 0 General, 1 EXIF, 2 IPTC, 3 Comment, 4
// Histogram.
TFormImageProp::TFormImageProp(QWidget* parent) : QDialog(parent), pages_(new QTabWidget(this)) {
  setObjectName("FormImageProp");
  setWindowTitle("Image Properties");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(408, 468);
  pages_->setObjectName("PageControl");
  pages_->addTab(MakeGeneralPage(), "General");
  exif_ = MakeList("ExifList");
  pages_->addTab(exif_, "EXIF Metadata");
  iptc_ = MakeList("IptcList");
  pages_->addTab(iptc_, "IPTC Metadata");
  comment_ = new QPlainTextEdit(this);
  comment_->setObjectName("CommentMemo");
  comment_->setReadOnly(true);
  comment_->setLineWrapMode(QPlainTextEdit::NoWrap);
  comment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  comment_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pages_->addTab(comment_, "Comment Metadata");
  pages_->addTab(MakeHistogramPage(), "Histogram");
  auto* close = new QPushButton("&Close", this);
  close->setObjectName("Close_btn");
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
}

QWidget* TFormImageProp::MakeGeneralPage() {
  auto* page = new QWidget(this);
  auto* layout = new QHBoxLayout(page);
  preview_ = PreviewPanel(page, "Preview");
  auto* left = new QVBoxLayout;
  left->addWidget(preview_);
  auto* size = new QLabel("File Size", page);
  size->setAlignment(Qt::AlignCenter);
  fileSize_ = new QLabel(page);
  fileSize_->setObjectName("FileSize");
  fileSize_->setAlignment(Qt::AlignCenter);
  auto* created = new QLabel("Created on", page);
  created->setAlignment(Qt::AlignCenter);
  createdDate_ = new QLabel(page);
  createdDate_->setObjectName("CreatedDate");
  createdDate_->setAlignment(Qt::AlignCenter);
  createdTime_ = new QLabel(page);
  createdTime_->setObjectName("CreatedTime");
  createdTime_->setAlignment(Qt::AlignCenter);
  for (QLabel* label : {size, fileSize_, created, createdDate_, createdTime_})
    left->addWidget(label);
  left->addStretch();
  auto* right = new QVBoxLayout;
  // Eight read-only lines, kept in edits_ by caption index.
  for (int i = 0; i < 8; ++i) {
    right->addWidget(new QLabel(kCaptions[i], page));
    edits_[i] = new QLineEdit(page);
    edits_[i]->setObjectName(QString(kCaptions[i]).remove(' '));
    edits_[i]->setReadOnly(true);
    right->addWidget(edits_[i]);
  }
  right->addStretch();
  layout->addLayout(left);
  layout->addLayout(right, 1);
  return page;
}

QTreeWidget* TFormImageProp::MakeList(const char* name) {
  auto* list = new QTreeWidget(this);
  list->setObjectName(name);
  list->setColumnCount(2);
  list->setHeaderLabels({"Entry", "Value"});
  list->setRootIsDecorated(false);
  list->header()->resizeSection(0, 150);
  list->header()->resizeSection(1, 190);
  return list;
}

QWidget* TFormImageProp::MakeHistogramPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  histogramPreview_ = PreviewPanel(page, "HistogramPreview");
  top->addWidget(histogramPreview_);
  auto* texts = new QVBoxLayout;
  attributes_ = new QLabel(page);
  attributes_->setObjectName("LabelAttributes");
  attributes_->setWordWrap(true);
  uniqueColors_ = new QLabel(page);
  uniqueColors_->setObjectName("LabelUniqueColors");
  texts->addWidget(attributes_);
  texts->addWidget(uniqueColors_);
  texts->addStretch();
  // The radio groups lie in rows, so that the page holds the 256 x 140 histogram too.
  spaceBox_ = new QGroupBox("Color Space", page);
  spaceBox_->setObjectName("ColorSpace_rg");
  auto* spaceLayout = new QHBoxLayout(spaceBox_);
  // Button ids 0 to 3 are the kSpaces positions.
  spaces_ = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(kSpaces[i].name, spaceBox_);
    spaces_->addButton(button, i);
    spaceLayout->addWidget(button);
  }
  // idClicked passes the clicked button's id, here the color space index.
  connect(spaces_, &QButtonGroup::idClicked, this, &TFormImageProp::ChooseColorSpace);
  texts->addWidget(spaceBox_);
  top->addLayout(texts, 1);
  layout->addLayout(top);

  planeBox_ = new QGroupBox("Plane", page);
  planeBox_->setObjectName("Plane_rg");
  planeLayout_ = new QHBoxLayout(planeBox_);
  planes_ = new QButtonGroup(this);
  // The plane group starts empty; ChooseColorSpace fills it.
  connect(planes_, &QButtonGroup::idClicked, this, &TFormImageProp::ChoosePlane);
  layout->addWidget(planeBox_);

  histogram_ = new QLabel(page);
  histogram_->setObjectName("HistogramImage");
  histogram_->setFixedSize(kHistogramWidth, kHistogramHeight);
  layout->addWidget(histogram_, 0, Qt::AlignHCenter);
  layout->addStretch();
  return page;
}

void TFormImageProp::ChooseColorSpace(int space) {
  if (space < 0 || space >= 4) return;
  space_ = space;
  // Checked here too, for calls from FillHistogram rather than a click.
  spaces_->button(space)->setChecked(true);
  // buttons() returns a copy of the list, so removing while looping is sound; the old buttons are
  // deleted before the new space's are added.
  for (QAbstractButton* button : planes_->buttons()) {
    planes_->removeButton(button);
    delete button;
  }
  const auto& planes = kSpaces[space].planes;
  for (int i = 0; i < static_cast<int>(planes.size()); ++i) {
    auto* button = new QRadioButton(planes[size_t(i)].first, planeBox_);
    planes_->addButton(button, i);
    planeLayout_->addWidget(button);
  }
  // Selects the first plane, which draws its histogram.
  ChoosePlane(0);
}

void TFormImageProp::ChoosePlane(int index) {
  // Relies on space_ set by ChooseColorSpace; index is a position in the current plane list.
  const auto& planes = kSpaces[space_].planes;
  if (index < 0 || index >= static_cast<int>(planes.size())) return;
  planes_->button(index)->setChecked(true);
  planeCode_ = planes[size_t(index)].second;
  // Each override pushed here is popped below, leaving the cursor as it was.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TBitmap drawn = DrawHistogram(ComputeHistogram(source_, planeCode_), planeCode_);
  histogram_->setPixmap(Pixmap(drawn));
  QApplication::restoreOverrideCursor();
}

void TFormImageProp::FillGeneral(const TImagePropReport& r) {
  const std::string* texts[] = {&r.FileName,    &r.ImageType,    &r.Dimension, &r.ColorScheme,
                                &r.Compression, &r.BitsPerPixel, &r.MaxColor,  &r.OtherInfo};
  for (int i = 0; i < 8; ++i) edits_[i]->setText(QString::fromStdString(*texts[i]));
  fileSize_->setText(QString::fromStdString(r.FileSize));
  createdDate_->setText(QString::fromStdString(r.CreatedDate));
  createdTime_->setText(QString::fromStdString(r.CreatedTime));
  preview_->setPixmap(Pixmap(r.Preview));
  // The same preview shows on the General and Histogram pages.
  histogramPreview_->setPixmap(Pixmap(r.Preview));
}

void TFormImageProp::FillMetadata(const TImagePropReport& r) {
  const TImageMetadata& m = r.Metadata;
  exif_->clear();
  AddGroup(exif_, "Generic EXIF", m.GenericExif);
  AddGroup(exif_, "Vendor Specific", m.VendorExif);
  AddGroup(exif_, "XMP", m.Xmp);
  iptc_->clear();
  AddGroup(iptc_, "IPTC Info", m.Iptc);
  comment_->setPlainText(QString::fromStdString(m.Comment));
  // A metadata tab shows only when the report allows metadata pages and that group has content.
  pages_->setTabVisible(1, r.MetadataPages && m.HasExif());
  pages_->setTabVisible(2, r.MetadataPages && m.HasIptc());
  pages_->setTabVisible(3, r.MetadataPages && m.HasComment());
}

void TFormImageProp::FillHistogram(const TImagePropReport& r) {
  source_ = r.HistogramSource;
  // A file the readers cannot decode whole has no histogram to show.
  pages_->setTabVisible(4, !source_.Empty());
  attributes_->setText(QString::fromStdString(r.Attributes));
  uniqueColors_->setText("Unique Colors = " + QString::number(r.UniqueColors));
  // Reset so that with no source no plane stays chosen from an earlier file; with a source, space
  // 0 picks the RGB composite, code 0.
  planeCode_ = kNoPlane;
  if (!source_.Empty()) ChooseColorSpace(0);
}

void TFormImageProp::Fill(const std::filesystem::path& file) {
  const TImagePropReport report = BuildImagePropReport(file);
  FillGeneral(report);
  FillMetadata(report);
  FillHistogram(report);
  // Each file opens on the General page.
  pages_->setCurrentIndex(0);
}

void ShowImageProperties(const std::filesystem::path& file, QWidget* parent) {
  // parent is used only when the dialog is made; later calls keep that first parent.
  if (!gDialog) gDialog = new TFormImageProp(parent);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  gDialog->Fill(file);
  QApplication::restoreOverrideCursor();
  // Centred on the main window.
  if (parent) gDialog->move(parent->geometry().center() - gDialog->rect().center());
  // Modal; the dialog is kept after it closes, for the next call.
  gDialog->exec();
}

TFormImageProp* ImagePropertiesDialog() {
  // Null before the first call or after the dialog is deleted.
  return gDialog;
}

}  // namespace pixolet
