/*
 * Builds the basket widget: a preview frame, four tool buttons, a list view, a tool combo and an
 * Execute button, all placed by hand in PlaceControls. TBasketModel and TBasketDelegate read the
 * basket's entries and kind mask by reference, so every change to those must go through the
 * model's insert or reset brackets, or through UpdateState. A dropped or added file is appended at
 * once. A folder is queued and walked on one worker thread at a time. The worker posts its batches
 * and its end back to the widget's thread through queued invocations, where AppendFiles and
 * ScanDone run.
 */
#include "files/FileBasket.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <unordered_set>

#include "files/BasketGlyphs.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/QImageView.h"
#include "platform/log/Log.h"
#include "widgets/FileDrag.h"

namespace pixolet {

namespace {

constexpr char kDropCaption[] = "Drag && Drop Files Here ...";
constexpr char kNoImage[] = "- No Image -";
// The list starts at 136 when the preview shows: this 120 plus the 16-pixel row of buttons.
constexpr int kPreviewHeight = 120;
// The preview picture is made to fit a 100 x 100 box.
constexpr int kPreviewBox = 100;

}  // namespace

// The list's rows over the basket's entries.
class TBasketModel : public QAbstractListModel {
 public:
  // Keeps no copy of the entries, only a reference, so the view learns of changes solely through
  // Inserting and Inserted, Reset or Changed.
  TBasketModel(const TBasketEntries& entries, QObject* parent)
      : QAbstractListModel(parent), entries_(entries) {}
  // A flat list: a valid parent has no child rows.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : entries_.Count();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= entries_.Count()) return {};
    const TFileEntry& e = entries_.Entry(index.row());
    if (role == Qt::DisplayRole) return QString::fromStdString(e.Shown);
    if (role == Qt::ToolTipRole) return QString::fromStdString(e.FileName);
    // UserRole hands the entry's kind bits to the delegate, which compares them with the chosen
    // tool's mask.
    if (role == Qt::UserRole) return e.Kinds;
    return {};
  }
  // first and last are inclusive row numbers and must be the rows appended between the two calls.
  void Inserting(int first, int last) { beginInsertRows({}, first, last); }
  void Inserted() { endInsertRows(); }
  // The reset brackets the change so the view drops all its indexes. It is used wherever rows move
  // or vanish.
  void Reset(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
  }
  void Changed() {
    // An empty list gets no signal, since index(Count() - 1) would then be row -1.
    if (entries_.Count() > 0) emit dataChanged(index(0), index(entries_.Count() - 1));
  }

 private:
  const TBasketEntries& entries_;
};

namespace {

// A file line: the handled or not-handled mark 1 pixel from the left while a tool is chosen,
// the text 12 pixels from the left.
class TBasketDelegate : public QStyledItemDelegate {
 public:
  // The mask is a reference to the basket's kindMask_, so each repaint sees the current tool
  // without being told.
  TBasketDelegate(const uint32_t& kindMask, QObject* parent)
      : QStyledItemDelegate(parent), kindMask_(kindMask) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    // A mask of 0 (no tool, or an empty basket) draws no mark in any line.
    if (kindMask_ != 0) {
      // A line counts as handled when its kind bits share any bit with the mask.
      const bool handled = static_cast<uint32_t>(index.data(Qt::UserRole).toInt()) & kindMask_;
      const QPixmap mark = BasketMark(handled ? 1 : 0);
      painter->drawPixmap(option.rect.left() + 1,
                          option.rect.top() + (option.rect.height() - mark.height()) / 2, mark);
    }
    QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) text = " ";
    text.replace('\n', QChar(0x21B5));  // a line break in a name shows as a mark
    painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
    // The 9-pixel mark drawn at x + 1 ends at x + 10, leaving 2 pixels before the text at x + 12.
    const QRect r = option.rect.adjusted(12, 0, 0, 0);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(text, Qt::ElideMiddle, r.width()));
  }
  // A line tall enough for the descenders (the underscores of file names) and the mark.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // With a font 14 pixels high, needed is max(14, 9) + 2 = 16.
    const int needed = std::max(option.fontMetrics.height(), BasketMark(0).height()) + 2;
    size.setHeight(std::max(size.height(), needed));
    return size;
  }

 private:
  const uint32_t& kindMask_;
};

}  // namespace

TFileBasket::TFileBasket(QWidget* parent) : QWidget(parent) {
  setObjectName("FileBasket");
  setAcceptDrops(true);
  // Controls must exist before ResetPreview and UpdateState touch the labels, combo and list.
  BuildControls();
  ResetPreview(kDropCaption);
  UpdateState();
}

TFileBasket::~TFileBasket() {
  // The flag makes a running walk end at its next item. The join waits for it, because the
  // worker's code uses this object.
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void TFileBasket::BuildControls() {
  preview_ = new QFrame(this);
  preview_->setObjectName("Preview");
  preview_->setFrameStyle(QFrame::Box | QFrame::Plain);
  preview_->setAutoFillBackground(true);
  preview_->setBackgroundRole(QPalette::Base);
  auto* previewLayout = new QVBoxLayout(preview_);
  previewLayout->setContentsMargins(1, 1, 1, 1);
  previewCaption_ = new QLabel(preview_);
  previewCaption_->setObjectName("PreviewCaption");
  previewCaption_->setAlignment(Qt::AlignCenter);
  QFont small("Arial");
  small.setPointSize(7);
  previewCaption_->setFont(small);
  previewImage_ = new QLabel(preview_);
  previewImage_->setObjectName("PreviewImage");
  previewImage_->setAlignment(Qt::AlignCenter);
  previewLayout->addWidget(previewCaption_);
  previewLayout->addWidget(previewImage_);

  // Each glyph name doubles as the button's object name, and the order fixes the buttons' places
  // from left to right.
  const struct {
    const char* glyph;
    const char* hint;
    void (TFileBasket::*run)();
  } kButtons[] = {{"BASKETUP", "Move Up", &TFileBasket::MoveUp},
                  {"BASKETDOWN", "Move Down", &TFileBasket::MoveDown},
                  {"BASKETDELETE", "Remove", &TFileBasket::RemoveSelected},
                  {"BASKETCLEAR", "Clear", &TFileBasket::Clear}};
  for (int i = 0; i < 4; ++i) {
    auto* button = new QToolButton(this);
    button->setObjectName(kButtons[i].glyph);
    button->setAutoRaise(true);
    button->setIcon(BasketGlyph(kButtons[i].glyph));
    button->setIconSize(QSize(14, 12));
    button->setToolTip(kButtons[i].hint);
    button->setFixedSize(20, 16);
    connect(button, &QToolButton::clicked, this, kButtons[i].run);
    buttons_[i] = button;
  }

  // The delegate gets a reference to kindMask_, so UpdateState's changes reach the marks with only
  // a repaint.
  model_ = new TBasketModel(entries_, this);
  list_ = new QListView(this);
  list_->setObjectName("FileList");
  list_->setModel(model_);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setUniformItemSizes(true);  // many thousands of lines lay out at once
  list_->setItemDelegate(new TBasketDelegate(kindMask_, list_));
  // Changing the current row shows that file's preview.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    UpdateState();
    ShowPreview();
  });

  tools_ = new QComboBox(this);
  tools_->setObjectName("ToolCombo");
  tools_->setIconSize(QSize(16, 16));
  connect(tools_, &QComboBox::currentIndexChanged, this, [this] { UpdateState(); });

  execute_ = new QPushButton("Execute", this);
  execute_->setObjectName("Execute");
  execute_->setEnabled(false);
  connect(execute_, &QPushButton::clicked, this, [this] {
    // Only the tool's index goes out; the receiver can ask FilesForAction for the files the marks
    // show.
    if (OnBasketExecute) OnBasketExecute(this, ActionIndex());
  });
}

void TFileBasket::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceControls();
}

void TFileBasket::PlaceControls() {
  const int w = width(), h = height();
  // Example: at height 300 the preview shows, the buttons sit at y 120 and the list runs from 136
  // with height 300 - 136 - 27 = 137. At height 200 the buttons sit at y 0 and the list starts at
  // 16. The combo and Execute sit 24 pixels above the bottom.
  const bool previewShown = h > 250;
  preview_->setVisible(previewShown);
  preview_->setGeometry(0, 0, w, kPreviewHeight);
  const int buttonTop = previewShown ? kPreviewHeight : 0;
  // Buttons start at x w - 90, w - 68, w - 46 and w - 24; each is 20 wide, so the last ends 4
  // pixels from the right edge.
  for (int i = 0; i < 4; ++i) buttons_[i]->move(w - 90 + 22 * i, buttonTop);
  const int listTop = previewShown ? 136 : 16;
  list_->setGeometry(0, listTop, w, std::max(0, h - listTop - 27));
  tools_->setGeometry(0, h - 24, std::max(0, w - 58), 21);
  execute_->setGeometry(w - 55, h - 24, 55, 21);
}

void TFileBasket::UpdateState() {
  const int tool = ActionIndex();
  // A tool index without a toolEnabled_ entry, such as -1 for no choice, counts as not built.
  const bool built = tool >= 0 && tool < static_cast<int>(toolEnabled_.size()) &&
                     toolEnabled_[static_cast<size_t>(tool)];
  execute_->setEnabled(entries_.Count() > 0 && built);
  // The marks show the chosen tool's choice at once, and "Execute" hands over what they show,
  // whether or not a line has been clicked.
  const uint32_t mask =
      tool >= 0 && tool < static_cast<int>(toolKinds_.size()) && entries_.Count() > 0
          ? toolKinds_[static_cast<size_t>(tool)]
          : 0;
  // The viewport repaints only when the mask really changes.
  if (mask != kindMask_) {
    kindMask_ = mask;
    list_->viewport()->update();
  }
}

QString TFileBasket::PreviewCaption() const {
  return previewCaption_->text();
}

void TFileBasket::ResetPreview(const char* caption) {
  previewImage_->clear();
  previewImage_->hide();
  previewCaption_->setText(caption);
  previewCaption_->show();
}

// With no current row the drop caption comes back. Any failure to make or show a picture, a
// missing MakePreview included, shows "- No Image -" instead.
void TFileBasket::ShowPreview() {
  const QModelIndex current = list_->currentIndex();
  if (!current.isValid()) return ResetPreview(kDropCaption);
  const std::string& file = entries_.Entry(current.row()).FileName;
  try {
    if (!MakePreview) throw std::runtime_error("no preview maker");
    TBitmap picture;
    MakePreview(picture, file, kPreviewBox, kPreviewBox);
    // copy() gives the image its own pixels, since picture ends with this try block.
    const QImage image = QImageView(picture).copy();
    if (image.isNull()) throw std::runtime_error("empty picture");
    previewImage_->setPixmap(QPixmap::fromImage(image));
    previewImage_->show();
    previewCaption_->clear();
    previewCaption_->hide();
  } catch (const std::exception&) {
    ResetPreview(kNoImage);
  }
}

// ---- Adding ----

void TFileBasket::AddPath(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  // A failed directory check counts as not a folder, so such a path is added as a file. While a
  // walk runs or paths wait, even a plain file is queued, so it lands after the files of the
  // folders added before it.
  if (pending_.empty() && !worker_.joinable() && !std::filesystem::is_directory(path, ec)) {
    // A file while nothing is being walked: at once, in order.
    std::vector<TBasketFile> one;
    const std::filesystem::path p(path);
    // A lone file is shown by its file name only.
    one.push_back({path, p.filename().string()});
    AppendFiles(std::move(one));
    return;
  }
  pending_.push_back(path);
  StartNextScan();
}

void TFileBasket::AddPaths(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) AddPath(p);
}

void TFileBasket::StartNextScan() {
  // Only one worker at a time; the rest wait in pending_ in the order they were added.
  if (worker_.joinable() || pending_.empty()) return;
  const std::string path = pending_.front();
  pending_.pop_front();
  // The path is copied into the thread, because the queue entry is gone once popped.
  worker_ = std::thread([this, path] {
    ScanBasketPath(
        path,
        [this](std::vector<TBasketFile>&& files) {
          // The batch is moved into a queued call, so AppendFiles and the model change run on the
          // widget's thread, not on the worker's.
          QMetaObject::invokeMethod(
              this, [this, batch = std::move(files)]() mutable { AppendFiles(std::move(batch)); },
              Qt::QueuedConnection);
        },
        stop_);
    // Posted last, after every batch, so ScanDone runs once all of this walk's files are appended.
    // It then joins the thread and starts the next queued path.
    QMetaObject::invokeMethod(
        this, [this] { ScanDone(); }, Qt::QueuedConnection);
  });
}

void TFileBasket::ScanDone() {
  if (worker_.joinable()) worker_.join();
  StartNextScan();
}

void TFileBasket::AppendFiles(std::vector<TBasketFile>&& files) {
  // The duplicate rule first, so that the list learns of the new rows only, as one block.
  std::unordered_set<std::string> seen;
  std::vector<TBasketFile> fresh;
  fresh.reserve(files.size());
  for (TBasketFile& f : files)
    if (!entries_.Contains(f.FileName) && seen.insert(f.FileName).second)
      fresh.push_back(std::move(f));
  if (!fresh.empty()) {
    const int first = entries_.Count();
    // Example: with 5 entries and 3 fresh files, rows 5 to 7 are announced.
    model_->Inserting(first, first + static_cast<int>(fresh.size()) - 1);
    for (const TBasketFile& f : fresh) entries_.Add(f.FileName, f.Shown);
    model_->Inserted();
  }
  // Execute can become enabled once the first files arrive.
  UpdateState();
}

// ---- Buttons ----

std::vector<int> TFileBasket::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedIndexes())
    rows.push_back(index.row());
  // Sorted so the result can be compared with what MoveUp and MoveDown return.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TFileBasket::SelectRows(const std::vector<int>& rows) {
  QItemSelection selection;
  for (int row : rows) selection.select(model_->index(row), model_->index(row));
  // ClearAndSelect replaces the old selection with exactly the moved rows.
  list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TFileBasket::MoveUp() {
  const std::vector<int> selected = SelectedRows();
  if (entries_.Count() == 0 || selected.empty()) return;
  // The current row is read before the reset, which drops the view's indexes.
  const int current = list_->currentIndex().row();
  std::vector<int> moved;
  model_->Reset([&] { moved = entries_.MoveUp(selected); });
  SelectRows(moved);
  // When anything moved, the current row follows one place up. Example: selected {2, 3} with
  // current 3 moves to {1, 2}, and current becomes 2.
  if (current >= 0 && moved != selected)
    list_->selectionModel()->setCurrentIndex(model_->index(std::max(0, current - 1)),
                                             QItemSelectionModel::NoUpdate);
}

void TFileBasket::MoveDown() {
  const std::vector<int> selected = SelectedRows();
  if (entries_.Count() == 0 || selected.empty()) return;
  const int current = list_->currentIndex().row();
  std::vector<int> moved;
  model_->Reset([&] { moved = entries_.MoveDown(selected); });
  SelectRows(moved);
  if (current >= 0 && moved != selected)
    list_->selectionModel()->setCurrentIndex(
        model_->index(std::min(entries_.Count() - 1, current + 1)), QItemSelectionModel::NoUpdate);
}

void TFileBasket::RemoveSelected() {
  const std::vector<int> selected = SelectedRows();
  if (selected.empty()) return;
  model_->Reset([&] { entries_.Remove(selected); });
  // The removed rows may include the previewed one, so the preview goes back to the drop caption.
  ResetPreview(kDropCaption);
  UpdateState();
}

void TFileBasket::Clear() {
  model_->Reset([&] { entries_.Clear(); });
  ResetPreview(kDropCaption);
  UpdateState();
}

// ---- Tools ----

void TFileBasket::AddAction(const std::string& caption, const QIcon& icon, uint32_t kinds,
                            bool enabled) {
  // toolKinds_, toolEnabled_ and the combo's rows share one index, so actions must be added only
  // through this method.
  toolKinds_.push_back(kinds);
  toolEnabled_.push_back(enabled);
  tools_->addItem(icon, QString::fromStdString(caption));
  // The combo's default model is a QStandardItemModel, so the item can be greyed. It still counts
  // as a row, and UpdateState keeps Execute off for it.
  if (!enabled)
    if (auto* model = qobject_cast<QStandardItemModel*>(tools_->model()))
      model->item(tools_->count() - 1)->setEnabled(false);
}

void TFileBasket::SetActionIndex(int index) {
  // An index out of range gives -1, meaning no tool: a mask of 0 and Execute off.
  tools_->setCurrentIndex(index >= 0 && index < tools_->count() ? index : -1);
  UpdateState();
}

int TFileBasket::ActionIndex() const {
  return tools_->currentIndex();
}

std::vector<std::string> TFileBasket::FilesForAction() const {
  // Uses the mask UpdateState set last, so no tool or an empty basket yields no files.
  return entries_.FilesForAction(kindMask_);
}

// ---- Drops ----

void TFileBasket::dragEnterEvent(QDragEnterEvent* event) {
  // Enter and move run the same check, so the cursor answers the same way in both.
  dragMoveEvent(event);
}

void TFileBasket::dragMoveEvent(QDragMoveEvent* event) {
  TakeDrop(event);
}

// Accepts the drag as a copy when it brings files the basket takes.
bool TFileBasket::TakeDrop(QDropEvent* event) {
  bool accept = false;
  // A set OnBasketDragOver decides alone; otherwise any dragged file is taken.
  if (OnBasketDragOver)
    OnBasketDragOver(this, event, accept);
  else
    accept = !DraggedFiles(event->mimeData()).empty();
  if (!accept) {
    event->ignore();
    return false;
  }
  // The files stay where they are: the basket only notes them.
  if (event->possibleActions() & Qt::CopyAction) event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

void TFileBasket::dropEvent(QDropEvent* event) {
  // The drop is checked again, since a hook may refuse it even though it accepted the move.
  if (!TakeDrop(event)) return;
  if (OnBasketDragDrop)
    OnBasketDragDrop(this, event);
  else
    AddPaths(DraggedFiles(event->mimeData()));
}

}  // namespace pixolet
