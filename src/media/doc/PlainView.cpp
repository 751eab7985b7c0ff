#include "media/doc/PlainView.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextEdit>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "media/doc/DocumentFeeder.h"
#include "media/doc/DocumentText.h"
#include "media/doc/TextCodec.h"
#include "platform/fs/AtomicFile.h"
#include "platform/graphics/Stream.h"
#include "platform/log/Log.h"

namespace pixolet {

namespace {

// Characters put into the box per turn of the event loop: a few milliseconds of layout.
constexpr size_t kFeedUnits = 32 * 1024;

// The loader's error for a file it cannot open, checked before the worker starts so that it
// reaches the caller.
void CheckReadable(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
      error = errno;
    else if (S_ISDIR(st.st_mode))
      error = EISDIR;
    ::close(fd);
  }
  if (error != 0) throw EStreamError("Cannot open file \"" + name + "\". " + std::strerror(error));
}

}  // namespace

QFont AnsiFixedFont() {
  return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QFont OemFixedFont() {
  QFont font = AnsiFixedFont();
  if (QFontMetrics(font).inFont(QChar(0x2554))) return font;
  // The system's monospace font lacks the double-line box drawing: take one that has it.
  for (const char* family :
       {"DejaVu Sans Mono", "Noto Sans Mono", "Liberation Mono", "Ubuntu Mono", "FreeMono"}) {
    QFont candidate(family, font.pointSize());
    candidate.setStyleHint(QFont::TypeWriter);
    if (QFontMetrics(candidate).inFont(QChar(0x2554))) return candidate;
  }
  return font;
}

// What the worker shares with the view: the view is cleared when it goes, under the lock, so
// that a worker never posts to a destroyed view.
struct TPlainView::TLink {
  std::mutex mutex;
  TPlainView* view = nullptr;
  std::atomic<uint64_t> latest{0};
};

TPlainView::TPlainView(QWidget* parent) : TWindowControl(parent), link_(std::make_shared<TLink>()) {
  link_->view = this;
  box_ = new QTextEdit(viewport());
  box_->setReadOnly(true);
  box_->setUndoRedoEnabled(false);
  box_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box_->setContextMenuPolicy(Qt::ActionsContextMenu);
  copyAction_ = new QAction(tr("&Copy"), box_);
  connect(copyAction_, &QAction::triggered, box_, &QTextEdit::copy);
  box_->addAction(copyAction_);
  feedTimer_ = new QTimer(this);
  feedTimer_->setInterval(0);
  connect(feedTimer_, &QTimer::timeout, this, &TPlainView::FeedSome);
}

TPlainView::~TPlainView() {
  const std::lock_guard lock(link_->mutex);
  link_->view = nullptr;
}

void TPlainView::SetShrinkIfLarger(bool on) {
  if (on == shrinkIfLarger_) return;
  shrinkIfLarger_ = on;
  viewport()->update();
}

void TPlainView::SetStretchIfSmaller(bool on) {
  if (on == stretchIfSmaller_) return;
  stretchIfSmaller_ = on;
  viewport()->update();
}

void TPlainView::resizeEvent(QResizeEvent* event) {
  TWindowControl::resizeEvent(event);
  box_->setGeometry(viewport()->rect());
}

void TPlainView::SetFileName(const std::string& name) {
  if (name == fileName_) return;
  fileName_ = name;
  const TDocKind kind = DocKindOf(name);
  if (kind == TDocKind::None) return;
  if (kind == TDocKind::Oem) box_->setFont(AnsiFixedFont());
  // Hidden and shown, so that it is drawn again from scratch; vertical scroll bar only.
  box_->hide();
  box_->show();
  box_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StartLoad(static_cast<int>(kind));
  if (kind == TDocKind::Plain) box_->setFont(AnsiFixedFont());
  if (kind == TDocKind::Oem) box_->setFont(OemFixedFont());
}

void TPlainView::StartLoad(int kind) {
  feedTimer_->stop();
  feeder_.reset();
  box_->clear();
  const uint64_t generation = ++generation_;
  link_->latest = generation;
  loading_ = true;
  try {
    CheckReadable(fileName_);
  } catch (...) {
    loading_ = false;
    throw;
  }
  std::thread([link = link_, generation, path = fileName_, kind = static_cast<TDocKind>(kind),
               charset = LocaleEightBitCharset()] {
    std::shared_ptr<const TDocumentText> text;
    try {
      const std::string bytes = ReadWholeFile(path);
      // A newer file was asked for while this one was read: decoding it is wasted.
      if (link->latest != generation) return;
      text = std::make_shared<const TDocumentText>(DecodeDocument(kind, bytes, charset));
    } catch (const std::exception& e) {
      LogLine("Cannot read " + path + ": " + e.what());
    }
    const std::lock_guard lock(link->mutex);
    if (TPlainView* view = link->view)
      QMetaObject::invokeMethod(
          view, [view, generation, text] { view->Received(generation, text); },
          Qt::QueuedConnection);
  }).detach();
}

void TPlainView::Received(uint64_t generation, std::shared_ptr<const TDocumentText> text) {
  if (generation != generation_) return;
  if (!text) {
    loading_ = false;
    emit Loaded();
    return;
  }
  feeder_ = std::make_unique<TDocumentFeeder>(std::move(text), box_->document());
  FeedSome();
  if (feeder_) feedTimer_->start();
}

void TPlainView::FeedSome() {
  if (!feeder_ || !feeder_->Feed(kFeedUnits)) return;
  feeder_.reset();
  feedTimer_->stop();
  loading_ = false;
  emit Loaded();
}

}  // namespace pixolet
