/*
 * Builds the before/after preview: two zoom panes, their labels, a zoom list and three buttons,
 * all placed by hand in Layout on every show and resize. showEvent starts at the first file.
 * ShowItem loads one file through the reader registry and runs the process into the right pane.
 * The panes' callbacks keep zoom and scroll in step, and the flag following_ is set while one pane
 * is moved on behalf of the other, so that move is not copied back. Closing through done empties
 * both panes and drops the process; the file list stays.
 */
#include "tools/FormBeforeAfter.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <exception>

#include "Graphs/GraphicRegistry.h"
#include "platform/log/Log.h"
#include "tools/ZoomPane.h"

namespace pixolet {

namespace {

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kZoomWidth = 80;

}  // namespace

const std::vector<int>& TFormBeforeAfter::ZoomSteps() {
  // A function-local static. Item k of the zoom list stands for step k, so the box's index goes
  // straight to SetZoomIndex.
  static const std::vector<int> steps = {TZoomPane::kFit, 25, 50, 100, 200, 400, 800};
  return steps;
}

TFormBeforeAfter::TFormBeforeAfter(QWidget* parent) : QDialog(parent) {
  setObjectName("FormBeforeAfter");
  setWindowTitle("Preview");
  setSizeGripEnabled(true);
  before_ = new TZoomPane(this);
  before_->setObjectName("Before_iv");
  after_ = new TZoomPane(this);
  after_->setObjectName("After_iv");
  beforeLabel_ = new QLabel("Before", this);
  afterLabel_ = new QLabel("After", this);
  fileLabel_ = new QLabel("Filename:", this);
  fileLabel_->setObjectName("Filename_lb");
  processLabel_ = new QLabel("Process:", this);
  processLabel_->setObjectName("Process_lb");
  zoomBox_ = new QComboBox(this);
  zoomBox_->setObjectName("Zoom_cb");
  for (int step : ZoomSteps())
    zoomBox_->addItem(step == TZoomPane::kFit ? QString("Fit") : QString("%1%").arg(step));
  zoomBox_->setToolTip("Zoom (Ctrl + mouse wheel)");
  prev_ = new QPushButton("<< Prev", this);
  prev_->setObjectName("Prev_btn");
  next_ = new QPushButton("Next >>", this);
  next_->setObjectName("Next_btn");
  close_ = new QPushButton("&Close", this);
  close_->setObjectName("Close_btn");

  connect(prev_, &QPushButton::clicked, this, [this] { ShowItem(index_ - 1); });
  connect(next_, &QPushButton::clicked, this, [this] { ShowItem(index_ + 1); });
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  connect(zoomBox_, &QComboBox::currentIndexChanged, this, &TFormBeforeAfter::SetZoomIndex);
  for (TZoomPane* pane : {before_, after_}) {
    pane->OnScroll = [this](TZoomPane& moved) { Follow(moved); };
    // Ctrl with the wheel moves the list by one item, clamped to its ends. The index change fires
    // currentIndexChanged, which zooms both panes; at either end the index stays the same and
    // nothing happens.
    pane->OnZoomStep = [this](TZoomPane&, int step) {
      zoomBox_->setCurrentIndex(
          std::clamp(zoomBox_->currentIndex() + step, 0, int(ZoomSteps().size()) - 1));
    };
  }
  setMinimumSize(420, 300);
  resize(640, 480);
}

void TFormBeforeAfter::SetFiles(std::vector<std::string> files) {
  files_ = std::move(files);
}

void TFormBeforeAfter::SetProcess(const std::string& name, TProcess process) {
  processLabel_->setText(QString::fromStdString("Process: " + name));
  process_ = std::move(process);
}

int TFormBeforeAfter::Execute() {
  return exec();
}

void TFormBeforeAfter::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Layout runs before an item loads, so the panes already have their size when a picture is
  // shown.
  Layout();
  if (!files_.empty()) {
    // Every show starts again at the first file.
    ShowItem(0);
    return;
  }
  index_ = -1;
  prev_->setEnabled(false);
  next_->setEnabled(false);
  fileLabel_->setText("Filename:");
  before_->Clear();
  after_->Clear();
}

void TFormBeforeAfter::ShowItem(int k) {
  // Out-of-range indices are ignored, so Prev on the first file and Next on the last do nothing
  // even if called.
  if (k < 0 || k >= int(files_.size())) return;
  index_ = k;
  const std::string& file = files_[size_t(k)];
  fileLabel_->setText(QString::fromStdString("Filename: " + file));
  prev_->setEnabled(k > 0);
  next_->setEnabled(k < int(files_.size()) - 1);
  TBitmap source, result;
  try {
    if (auto reader = CreateReaderForFile(file)) {
      reader->LoadFromFile(file);
      // The reader is itself a bitmap, and its picture is moved out into source.
      source = std::move(static_cast<TBitmap&>(*reader));
      // The process runs only on a loaded, non-empty picture; otherwise the right pane gets a copy
      // of the left. A file with no reader leaves both bitmaps empty, so both panes clear.
      if (process_ && !source.Empty())
        process_(file, source, result);
      else
        result = source;
    }
  } catch (const std::exception& e) {
    LogLine("Preview of " + file + ": " + e.what());
    // A reader or process that throws is logged, and both panes are cleared rather than showing a
    // partial result.
    source = TBitmap();
    result = TBitmap();
  }
  before_->ShowPicture(source);
  after_->ShowPicture(result);
}

void TFormBeforeAfter::done(int result) {
  before_->Clear();
  after_->Clear();
  process_ = nullptr;
  QDialog::done(result);
}

void TFormBeforeAfter::SetZoomIndex(int index) {
  if (index < 0 || index >= int(ZoomSteps().size())) return;
  // Both panes change zoom while following_ is set, so the scroll changes the zoom causes are not
  // copied across. Each pane keeps its own scroll share through SetZoom.
  following_ = true;
  before_->SetZoom(ZoomSteps()[size_t(index)]);
  after_->SetZoom(ZoomSteps()[size_t(index)]);
  following_ = false;
}

// The other pane shows the same part of its picture.
void TFormBeforeAfter::Follow(TZoomPane& moved) {
  if (following_) return;
  following_ = true;
  // The position is copied as a share of the range, so panes whose pictures differ in size still
  // show the same part.
  TZoomPane* other = &moved == before_ ? after_ : before_;
  other->ScrollToShare(moved.ScrollShareX(), moved.ScrollShareY());
  following_ = false;
}

void TFormBeforeAfter::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Layout();
}

void TFormBeforeAfter::Layout() {
  const int w = width(), h = height();
  // Three 8-pixel gaps around two equal panes, with 61 pixels below them for the file line and
  // buttons. At 640 x 480 each pane is 308 x 395, and the right pane starts at x 324.
  const int pw = (w - 24) / 2, ph = h - 85;
  before_->setGeometry(8, 24, pw, ph);
  after_->setGeometry(pw + 16, 24, pw, ph);
  beforeLabel_->setGeometry(8, 4, pw, 18);
  afterLabel_->setGeometry(pw + 16, 4, pw, 18);
  fileLabel_->setGeometry(8, 24 + ph + 6, w - 16, 18);
  const int y = h - 8 - kButtonHeight;
  // Buttons are placed right to left from the corner, with 6-pixel gaps and 12 before the zoom
  // box. At width 640: Close at 557, Next at 476, Prev at 395, zoom box at 303, and the process
  // label takes the remaining 287 pixels.
  int x = w - 8 - kButtonWidth;
  close_->setGeometry(x, y, kButtonWidth, kButtonHeight);
  next_->setGeometry(x -= kButtonWidth + 6, y, kButtonWidth, kButtonHeight);
  prev_->setGeometry(x -= kButtonWidth + 6, y, kButtonWidth, kButtonHeight);
  zoomBox_->setGeometry(x -= kZoomWidth + 12, y, kZoomWidth, kButtonHeight);
  processLabel_->setGeometry(8, y + 4, std::max(0, x - 16), 18);
}

}  // namespace pixolet
