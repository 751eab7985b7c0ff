/*
 * The Print dialog has a Printer page (the layout and a live preview of the first page), an
 * Options page (alignment and margins) and a page of file-info check boxes. Settings() reads every
 * control into a TPrintSettings and SetSettings writes one back. Each control's change signal
 * calls Changed, which refreshes the enabled fields, the count line, the alignment hint and the
 * preview. The preview box draws with the page size that ReadPrinter took from the current
 * printer, and with thumbnails that Thumbnail makes on demand and keeps until the files change or
 * the dialog closes. "&Print" may ask about the page orientation and then stores the settings.
 */
#include "tools/print/FormPrint.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "browse/scan/ThumbMaker.h"
#include "platform/text/LocaleNumber.h"
#include "tools/print/PrinterTarget.h"

namespace pixolet {

// The layout box: the preview of the first page.
class TPrintPreviewBox : public QWidget {
 public:
  // The box lives inside the dialog's own widget tree, so the form it refers to outlives it.
  explicit TPrintPreviewBox(TFormPrint& form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("Preview");
    setMinimumSize(180, 180);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Each repaint reads the current settings from the controls, so the drawing follows edits
    // without a stored copy; the callback makes a thumbnail the first time a cell needs it.
    DrawPrintPreview(painter, rect(), form_.Page(), form_.Settings(),
                     static_cast<int>(form_.Files().size()),
                     [this](int index) -> const TBitmap& { return form_.Thumbnail(index); });
  }

 private:
  TFormPrint& form_;
};

namespace {

// A margin field: shows "0.##", reads the locale's numbers (text that does not parse is
// ignored), steps by 0.1 inch and stops at 0.
class TMarginSpin : public QDoubleSpinBox {
 public:
  TMarginSpin(const char* name, QWidget* parent) : QDoubleSpinBox(parent) {
    setObjectName(name);
    // The range stops at 0 below; four decimals keep the stored value precise while the text shows
    // fewer.
    setRange(0, 100);
    setDecimals(4);
    setSingleStep(0.1);
  }
  QString textFromValue(double value) const override {
    return QString::fromStdString(MarginText(value));
  }
  double valueFromText(const QString& text) const override {
    // Text that does not parse keeps the current value: typing "abc" over 0.5 leaves 0.5.
    return ParseFloatLocale(text.trimmed().toStdString()).value_or(value());
  }
  // Any typing is accepted here; valueFromText then decides what it counts as.
  QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
  void stepBy(int steps) override {
    double v = value();
    // Each step goes through MarginUp or MarginDown, so three wheel steps apply MarginUp three
    // times rather than adding 0.3 at once.
    for (; steps > 0; --steps) v = MarginUp(v);
    for (; steps < 0; ++steps) v = MarginDown(v);
    setValue(v);
  }
};

QCheckBox* Check(const char* text, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  return box;
}

}  // namespace

TFormPrint::TFormPrint(QWidget* parent) : QDialog(parent) {
  setObjectName("FormPrint");
  setWindowTitle("Print");
  pages_ = new QTabWidget(this);
  pages_->setObjectName("Pages");
  auto* printer = new QWidget(pages_);
  auto* options = new QWidget(pages_);
  auto* info = new QWidget(pages_);
  pages_->addTab(printer, "Printer");
  pages_->addTab(options, "Options");
  pages_->addTab(info, "File Info Options");
  BuildPrinterPage(printer);
  BuildOptionsPage(options);
  BuildInfoPage(info);

  auto* print = new QPushButton("&Print", this);
  print->setObjectName("Print_btn");
  print->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("Cancel_btn");
  auto* reset = new QPushButton("Reset to &Default", this);
  reset->setObjectName("Reset_btn");
  connect(print, &QPushButton::clicked, this, &TFormPrint::accept);
  connect(cancel, &QPushButton::clicked, this, &TFormPrint::reject);
  connect(reset, &QPushButton::clicked, this, &TFormPrint::ResetToDefaults);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset);
  buttons->addStretch();
  buttons->addWidget(print);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(buttons);

  // The orientation question is a replaceable callback that returns the pressed QMessageBox button
  // as an int; accept goes on only for Yes.
  AskOrientation = [this](const QString& text) {
    return static_cast<int>(QMessageBox::question(
        this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
  };
  // This runs last because SetSettings and Changed touch every control built above; the dialog
  // holds the defaults until LoadSettings or SetSettings.
  SetSettings(TPrintSettings());
}

TFormPrint::~TFormPrint() = default;

void TFormPrint::BuildPrinterPage(QWidget* page) {
  auto* printerGroup = new QGroupBox(" Printer ", page);
  printer_ = new QLineEdit(printerGroup);
  printer_->setObjectName("Printer_ed");
  // The field is read-only because the name comes from ReadPrinter; only Preferences changes the
  // printer.
  printer_->setReadOnly(true);
  auto* preferences = new QPushButton("Preferences", printerGroup);
  preferences->setObjectName("Preferences_btn");
  connect(preferences, &QPushButton::clicked, this, &TFormPrint::ShowPreferences);
  auto* printerRow = new QHBoxLayout(printerGroup);
  printerRow->addWidget(printer_, 1);
  printerRow->addWidget(preferences);

  auto* layoutGroup = new QGroupBox(" Layout ", page);
  layout_ = new QComboBox(layoutGroup);
  layout_->setObjectName("Layout_cb");
  // The items follow kPrintLayouts, so a combo index is the Layout value stored in the settings.
  for (const TPrintLayoutInfo& info : kPrintLayouts) layout_->addItem(info.Caption);
  columns_ = new QSpinBox(layoutGroup);
  columns_->setObjectName("Column_ed");
  columns_->setRange(1, 100);
  rows_ = new QSpinBox(layoutGroup);
  rows_->setObjectName("Row_ed");
  rows_->setRange(1, 100);
  preview_ = new TPrintPreviewBox(*this, layoutGroup);
  count_ = new QLabel(layoutGroup);
  count_->setObjectName("Count_lbl");
  count_->setAlignment(Qt::AlignCenter);
  auto* grid = new QGridLayout(layoutGroup);
  grid->addWidget(layout_, 0, 0, 1, 4);
  grid->addWidget(new QLabel("Column", layoutGroup), 1, 0);
  grid->addWidget(columns_, 1, 1);
  grid->addWidget(new QLabel("Row", layoutGroup), 1, 2);
  grid->addWidget(rows_, 1, 3);
  grid->addWidget(preview_, 2, 0, 1, 4);
  grid->addWidget(count_, 3, 0, 1, 4);
  // Row 2 stretches, so spare height goes to the preview.
  grid->setRowStretch(2, 1);
  // Any layout change reruns Changed, which enables the column and row fields only for the custom
  // layout.
  connect(layout_, &QComboBox::currentIndexChanged, this, &TFormPrint::Changed);
  connect(columns_, &QSpinBox::valueChanged, this, &TFormPrint::Changed);
  connect(rows_, &QSpinBox::valueChanged, this, &TFormPrint::Changed);

  auto* column = new QVBoxLayout(page);
  column->addWidget(printerGroup);
  column->addWidget(layoutGroup, 1);
}

void TFormPrint::BuildOptionsPage(QWidget* page) {
  auto* alignGroup = new QGroupBox(" Alignment ", page);
  align_ = new QButtonGroup(this);
  align_->setExclusive(true);
  auto* grid = new QGridLayout;
  // Nine buttons with ids 0 to 8 in reading order, three per row.
  static const char* const kArrows[9] = {"↖", "↑", "↗", "←", "•", "→", "↙", "↓", "↘"};
  for (int value = 0; value < 9; ++value) {
    auto* button = new QToolButton(alignGroup);
    button->setObjectName(QString("Align%1_btn").arg(value));
    button->setCheckable(true);
    button->setText(QString::fromUtf8(kArrows[value]));
    button->setToolTip(kAlignHints[static_cast<size_t>(value)]);
    button->setMinimumSize(32, 32);
    align_->addButton(button, value);
    // Id 5, for instance, lands at row 1, column 2: the right arrow.
    grid->addWidget(button, value / 3, value % 3);
  }
  alignHint_ = new QLabel(alignGroup);
  alignHint_->setObjectName("AlignHint_lbl");
  alignHint_->setAlignment(Qt::AlignCenter);
  auto* alignColumn = new QVBoxLayout(alignGroup);
  alignColumn->addLayout(grid);
  alignColumn->addWidget(alignHint_);
  // A change fires idToggled twice, off for the old button and on for the new one, so only the on
  // half calls Changed.
  connect(align_, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) Changed();
  });

  auto* marginGroup = new QGroupBox(" Margins (inch) ", page);
  marginTop_ = new TMarginSpin("MarginTop_ed", marginGroup);
  marginLeft_ = new TMarginSpin("MarginLeft_ed", marginGroup);
  marginRight_ = new TMarginSpin("MarginRight_ed", marginGroup);
  marginBottom_ = new TMarginSpin("MarginBottom_ed", marginGroup);
  marginBetween_ = new TMarginSpin("MarginBetween_ed", marginGroup);
  auto* margins = new QGridLayout(marginGroup);
  const std::pair<const char*, QDoubleSpinBox*> fields[] = {{"Top", marginTop_},
                                                            {"Left", marginLeft_},
                                                            {"Right", marginRight_},
                                                            {"Bottom", marginBottom_},
                                                            {"Between Images", marginBetween_}};
  int row = 0;
  for (const auto& [label, spin] : fields) {
    margins->addWidget(new QLabel(label, marginGroup), row, 0);
    margins->addWidget(spin, row++, 1);
    // Every margin edit refreshes the preview through Changed.
    connect(spin, &QDoubleSpinBox::valueChanged, this, &TFormPrint::Changed);
  }

  auto* column = new QHBoxLayout(page);
  column->addWidget(alignGroup);
  column->addWidget(marginGroup);
}

void TFormPrint::BuildInfoPage(QWidget* page) {
  frame_ = Check("Show Frame", "ShowFrame_cb", page);
  fileName_ = Check("Show File Name", "ShowFileName_cb", page);
  hideExt_ = Check("Hide File Extension", "HideFileExt_cb", page);
  filePath_ = Check("Show File Path", "ShowFilePath_cb", page);
  fileSize_ = Check("Show File Size", "ShowFileSize_cb", page);
  fileDate_ = Check("Show File Date", "ShowFileDate_cb", page);
  fileTime_ = Check("Show File Time", "ShowFileTime_cb", page);
  imageSize_ = Check("Show Image Size", "ShowImageSize_cb", page);
  imageType_ = Check("Show Image Type", "ShowImageType_cb", page);
  auto* column = new QVBoxLayout(page);
  for (QCheckBox* box : {frame_, fileName_, hideExt_, filePath_, fileSize_, fileDate_, fileTime_,
                         imageSize_, imageType_}) {
    column->addWidget(box);
    // Every check box change reaches Changed, so the preview and count follow at once.
    connect(box, &QCheckBox::toggled, this, &TFormPrint::Changed);
  }
  column->addStretch();
}

void TFormPrint::SetFiles(std::vector<std::string> files) {
  files_ = std::move(files);
  // Cached thumbnails are keyed by index and belong to the old list, so they are dropped.
  thumbnails_.clear();
  Changed();
}

void TFormPrint::LoadSettings() {
  SetSettings(LoadPrintSettings());
}

TPrintSettings TFormPrint::Settings() const {
  TPrintSettings s;
  s.Layout = layout_->currentIndex();
  s.Column = columns_->value();
  s.Row = rows_->value();
  s.ShowFileName = fileName_->isChecked();
  s.HideFileExt = hideExt_->isChecked();
  s.ShowFilePath = filePath_->isChecked();
  s.ShowFileSize = fileSize_->isChecked();
  s.ShowFileDate = fileDate_->isChecked();
  s.ShowFileTime = fileTime_->isChecked();
  s.ShowImageSize = imageSize_->isChecked();
  s.ShowImageType = imageType_->isChecked();
  s.ShowFrame = frame_->isChecked();
  // checkedId is -1 when no button is checked, and that reads as alignment 0.
  s.Align = std::max(align_->checkedId(), 0);
  s.MarginTop = static_cast<float>(marginTop_->value());
  s.MarginLeft = static_cast<float>(marginLeft_->value());
  s.MarginRight = static_cast<float>(marginRight_->value());
  s.MarginBottom = static_cast<float>(marginBottom_->value());
  s.MarginBetween = static_cast<float>(marginBetween_->value());
  return s;
}

void TFormPrint::SetSettings(const TPrintSettings& s) {
  // loading_ makes each signal raised by the setters below skip Changed, which then runs once at
  // the end on the complete state.
  loading_ = true;
  layout_->setCurrentIndex(s.Layout);
  columns_->setValue(s.Column);
  rows_->setValue(s.Row);
  fileName_->setChecked(s.ShowFileName);
  hideExt_->setChecked(s.HideFileExt);
  filePath_->setChecked(s.ShowFilePath);
  fileSize_->setChecked(s.ShowFileSize);
  fileDate_->setChecked(s.ShowFileDate);
  fileTime_->setChecked(s.ShowFileTime);
  imageSize_->setChecked(s.ShowImageSize);
  imageType_->setChecked(s.ShowImageType);
  frame_->setChecked(s.ShowFrame);
  // An Align value with no button leaves the previous selection checked.
  if (QAbstractButton* b = align_->button(s.Align)) b->setChecked(true);
  marginTop_->setValue(s.MarginTop);
  marginLeft_->setValue(s.MarginLeft);
  marginRight_->setValue(s.MarginRight);
  marginBottom_->setValue(s.MarginBottom);
  marginBetween_->setValue(s.MarginBetween);
  loading_ = false;
  Changed();
}

void TFormPrint::ResetToDefaults() {
  SetSettings(TPrintSettings());
}

TImagePrint TFormPrint::MakeJob() const {
  // The job takes the controls as they are now and the files SetFiles gave.
  return TImagePrint::FromSettings(Settings(), files_);
}

void TFormPrint::ReadPrinter() {
  QPrinter& printer = CurrentPrinter();
  printer_->setText(PrinterDisplayName(printer));
  // The page is kept in device pixels, with the printer's logical DPI, for the preview and for the
  // orientation advice in accept.
  SetPage({printer.width(), printer.height(), printer.logicalDpiX(), printer.logicalDpiY()});
}

void TFormPrint::SetPage(const TPreviewPage& page) {
  page_ = page;
  Changed();
}

QString TFormPrint::CountText() const {
  // Reads back the count line as Changed last set it.
  return count_->text();
}

void TFormPrint::Changed() {
  if (loading_) return;
  const TPrintSettings s = Settings();
  const bool custom = s.Layout == kCustomLayout;
  columns_->setEnabled(custom);
  rows_->setEnabled(custom);
  // The grid gives the cells per page for the count; 2 columns by 3 rows makes 6, which is passed
  // along with the number of files.
  const TGrid grid = LayoutGrid(s.Layout, s.Column, s.Row);
  count_->setText(QString::fromStdString(
      PrintCountText(static_cast<int>(files_.size()), grid.Columns * grid.Rows)));
  // s.Align is 0..8 here, because Settings turns -1 into 0 and the group has only ids 0..8.
  alignHint_->setText(kAlignHints[static_cast<size_t>(s.Align)]);
  // update only schedules a repaint; the box then redraws from the new settings.
  preview_->update();
}

void TFormPrint::ShowPreferences() {
  QPageSetupDialog dialog(&CurrentPrinter(), this);
  // A confirmed page setup may change the paper or orientation, so the page is read again; a
  // cancel leaves it as it was.
  if (dialog.exec() == QDialog::Accepted) ReadPrinter();
}

const TBitmap& TFormPrint::Thumbnail(int index) {
  auto it = thumbnails_.find(index);
  if (it != thumbnails_.end()) return it->second;
  TBitmap thumb;
  if (index >= 0 && index < static_cast<int>(files_.size())) {
    try {
      // Each thumbnail is asked for at 100 by 100, enough for the preview cells.
      MakeThumbnail(thumb, files_[static_cast<size_t>(index)], 100, 100);
    } catch (const std::exception&) {
      thumb = TBitmap();  // an empty cell
    }
  }
  // A failed or out-of-range thumbnail is cached empty as well, so it is not retried on every
  // repaint.
  return thumbnails_.emplace(index, std::move(thumb)).first->second;
}

void TFormPrint::accept() {
  const TPrintSettings s = Settings();
  if (const auto advice = OrientationAdvice(page_.Width, page_.Height, s.Layout, s.Column, s.Row)) {
    const QString text = QString::fromStdString(OrientationQuestion(*advice));
    // No or Cancel keeps the dialog open with nothing saved.
    if (AskOrientation(text) != QMessageBox::Yes) return;
  }
  // Settings are saved only on a confirmed print, before the dialog closes.
  SavePrintSettings(s);
  QDialog::accept();
}

void TFormPrint::done(int result) {
  // Every close, accepted or not, frees the thumbnails, and the next showing makes them again.
  thumbnails_.clear();
  QDialog::done(result);
}

}  // namespace pixolet
