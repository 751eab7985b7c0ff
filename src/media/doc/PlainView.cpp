#include "media/doc/PlainView.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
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

namespace {

// The first screen comes from the file's first kFirstPieceBytes, read and shown before the
// rest; the worker keeps at most kMaxQueued decoded units ahead of the box.
constexpr size_t kFirstPieceBytes = 64 * 1024;
constexpr size_t kPieceBytes = 1024 * 1024;
constexpr size_t kMaxQueued = 8 * 1024 * 1024;
// Each turn of the event loop inserts slices of text for about kTurnMs: large ones into the
// plain-text box, which lays nothing out yet, small ones into the rich-text box, which lays out
// all it gets (a few microseconds per character).
constexpr size_t kPlainSliceUnits = 16 * 1024;
constexpr size_t kRichSliceUnits = 1024;
constexpr qint64 kTurnMs = 8;

}  // namespace

// What the workers share with the view. The view is cleared when it goes and `latest` moves on
// with every load, under the lock, so that a worker never posts to a destroyed view and a
// stale worker stops.
struct TPlainView::TLink {
  std::mutex mutex;
  std::condition_variable room;
  TPlainView* view = nullptr;
  uint64_t latest = 0;

  bool Current(uint64_t generation) {
    const std::lock_guard lock(mutex);
    return latest == generation;
  }
  // Runs f(view) on the view's thread, unless the view is gone by then.
  template <class F>
  void Post(F f) {
    const std::lock_guard lock(mutex);
    if (TPlainView* v = view)
      QMetaObject::invokeMethod(
          v, [v, f] { f(v); }, Qt::QueuedConnection);
  }
};

// One load: the decoded units posted and not yet in the box.
struct TPlainView::TLoad {
  explicit TLoad(uint64_t g) : generation(g) {}
  const uint64_t generation;
  size_t queued = 0;  // under the link's lock
};

namespace {

// The first bytes of a file (all of it when it is shorter).
std::string ReadStart(const std::string& path, size_t size) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (in.bad()) throw EStreamError("Cannot read file \"" + path + "\"");
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

}  // namespace

// Reads the file, parses rich text whole, and decodes plain text a piece at a time, waiting
// while the box is far behind. The first screen needs only the file's start: it is shown before
// the rest is read, and shown again in the rare file whose rest changes its encoding (UTF-8 at
// the start, 8-bit further on).
void TPlainView::Run(const std::shared_ptr<TLink>& link, const std::shared_ptr<TLoad>& load,
                     const std::string& path, int docKind, const std::string& charset) {
  const uint64_t generation = load->generation;
  const auto kind = static_cast<TDocKind>(docKind);
  const bool oem = kind == TDocKind::Oem;
  // Waits for room in the box, then posts; false when a newer load made this one stale.
  const auto send = [&](std::u16string text, bool last, bool restart) {
    {
      std::unique_lock lock(link->mutex);
      link->room.wait(lock,
                      [&] { return link->latest != generation || load->queued < kMaxQueued; });
      if (link->latest != generation) return false;
      load->queued += text.size();
    }
    auto shared = std::make_shared<std::u16string>(std::move(text));
    link->Post([=](TPlainView* v) { v->PieceReceived(generation, shared, last, restart); });
    return true;
  };
  try {
    std::string bytes = ReadStart(path, kFirstPieceBytes);
    bool posted = false;  // the start is in the box already
    size_t shown = 0;
    TTextEncoding shownEncoding = TTextEncoding::EightBit;
    if (bytes.size() == kFirstPieceBytes) {  // more to read
      if (!IsRichDocument(kind, bytes)) {
        TTextPieces start = TTextPieces::OfStart(bytes, oem, charset);
        if (!start.Done()) {
          if (!send(start.Next(kFirstPieceBytes), false, false)) return;
          posted = true;
        }
        shown = start.Position();
        shownEncoding = start.Encoding();
      }
      const std::string head = bytes.substr(0, shown);
      bytes = ReadWholeFile(path);
      if (bytes.compare(0, shown, head) != 0) shown = 0;  // changed meanwhile
    }
    if (!link->Current(generation)) return;
    if (IsRichDocument(kind, bytes)) {
      auto rtf = std::make_shared<const TRtfDocument>(ReadRtf(bytes));
      link->Post([=](TPlainView* v) { v->RichReceived(generation, rtf); });
      return;
    }
    TTextPieces pieces(bytes, oem, charset);
    const bool goOn = posted && shown > 0 && pieces.Encoding() == shownEncoding;
    if (goOn) pieces.SkipTo(shown);
    bool restart = posted && !goOn;
    do {
      std::u16string text = pieces.Next(kPieceBytes);
      if (!send(std::move(text), pieces.Done(), restart)) return;
      restart = false;
    } while (!pieces.Done());
  } catch (const std::exception& e) {
    LogLine("Cannot read " + path + ": " + e.what());
    send({}, true, false);
  }
}

TPlainView::TPlainView(QWidget* parent) : TWindowControl(parent), link_(std::make_shared<TLink>()) {
  link_->view = this;
  textBox_ = new QPlainTextEdit(viewport());
  richBox_ = new QTextEdit(viewport());
  richBox_->hide();
  front_ = textBox_;
  copyAction_ = new QAction(tr("&Copy"), this);
  connect(copyAction_, &QAction::triggered, this, [this] {
    if (front_ == textBox_)
      textBox_->copy();
    else
      richBox_->copy();
  });
  for (QAbstractScrollArea* box :
       {static_cast<QAbstractScrollArea*>(textBox_), static_cast<QAbstractScrollArea*>(richBox_)}) {
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setContextMenuPolicy(Qt::ActionsContextMenu);
    box->addAction(copyAction_);
  }
  textBox_->setReadOnly(true);
  textBox_->setUndoRedoEnabled(false);
  textBox_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  richBox_->setReadOnly(true);
  richBox_->setUndoRedoEnabled(false);
  richBox_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  feedTimer_ = new QTimer(this);
  feedTimer_->setInterval(0);
  connect(feedTimer_, &QTimer::timeout, this, &TPlainView::FeedSome);
}

TPlainView::~TPlainView() {
  {
    const std::lock_guard lock(link_->mutex);
    link_->view = nullptr;
    ++link_->latest;
  }
  link_->room.notify_all();
}

QAbstractScrollArea* TPlainView::Shown() const {
  return front_;
}

QTextDocument* TPlainView::Document() const {
  return front_ == textBox_ ? textBox_->document() : richBox_->document();
}

QString TPlainView::Text() const {
  return front_ == textBox_ ? textBox_->toPlainText() : richBox_->toPlainText();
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
  textBox_->setGeometry(viewport()->rect());
  richBox_->setGeometry(viewport()->rect());
}

void TPlainView::SetBoxFont(const QFont& font) {
  textBox_->setFont(font);
  richBox_->setFont(font);
}

// The box is hidden and shown, so that it is drawn again from scratch.
void TPlainView::BringToFront(QAbstractScrollArea* box) {
  (box == textBox_ ? static_cast<QAbstractScrollArea*>(richBox_) : textBox_)->hide();
  front_ = box;
  box->hide();
  box->show();
}

void TPlainView::SetFileName(const std::string& name) {
  if (name == fileName_) return;
  fileName_ = name;
  const TDocKind kind = DocKindOf(name);
  if (kind == TDocKind::None) return;
  if (kind == TDocKind::Oem) SetBoxFont(AnsiFixedFont());
  // Rich text may also come in a ".txt": the box in front changes when it does.
  BringToFront(kind == TDocKind::Rich ? static_cast<QAbstractScrollArea*>(richBox_) : textBox_);
  StartLoad(static_cast<int>(kind));
  if (kind == TDocKind::Plain) SetBoxFont(AnsiFixedFont());
  if (kind == TDocKind::Oem) SetBoxFont(OemFixedFont());
}

void TPlainView::StartLoad(int kind) {
  feedTimer_->stop();
  plainFeeder_.reset();
  richFeeder_.reset();
  lastPieceIn_ = false;
  textBox_->clear();
  richBox_->clear();
  const uint64_t generation = ++generation_;
  load_ = std::make_shared<TLoad>(generation);
  {
    const std::lock_guard lock(link_->mutex);
    link_->latest = generation;
  }
  link_->room.notify_all();
  loading_ = true;
  try {
    CheckReadable(fileName_);
  } catch (...) {
    loading_ = false;
    throw;
  }
  std::thread(Run, link_, load_, fileName_, kind, LocaleEightBitCharset()).detach();
}

void TPlainView::PieceReceived(uint64_t generation, std::shared_ptr<std::u16string> piece,
                               bool last, bool restart) {
  if (generation != generation_) return;
  if (restart && plainFeeder_) {
    // The start shown was decoded as another encoding: the text starts over.
    plainFeeder_.reset();
    textBox_->clear();
    const std::lock_guard lock(link_->mutex);
    load_->queued = piece->size();
  }
  // A file that could not be read ends its load with nothing.
  if (!plainFeeder_ && last && piece->empty()) return Finish();
  if (!plainFeeder_) {
    BringToFront(textBox_);
    plainFeeder_ = std::make_unique<TPlainFeeder>(textBox_->document());
  }
  plainFeeder_->Add(std::move(*piece));
  lastPieceIn_ = last;
  if (!feedTimer_->isActive()) FeedSome();
}

void TPlainView::RichReceived(uint64_t generation, std::shared_ptr<const TRtfDocument> rtf) {
  if (generation != generation_) return;
  BringToFront(richBox_);
  richFeeder_ = std::make_unique<TRichFeeder>(std::move(rtf), richBox_->document());
  FeedSome();
}

void TPlainView::FeedSome() {
  QElapsedTimer clock;
  clock.start();
  do {
    if (richFeeder_) {
      if (richFeeder_->Feed(kRichSliceUnits)) return Finish();
    } else if (plainFeeder_) {
      if (const size_t finished = plainFeeder_->Feed(kPlainSliceUnits)) {
        {
          const std::lock_guard lock(link_->mutex);
          load_->queued -= std::min(load_->queued, finished);
        }
        link_->room.notify_all();
      }
      if (plainFeeder_->Empty()) {
        if (lastPieceIn_) return Finish();
        // The next piece starts the feeding again.
        feedTimer_->stop();
        return;
      }
    } else {
      feedTimer_->stop();
      return;
    }
  } while (clock.elapsed() < kTurnMs);
  if (!feedTimer_->isActive()) feedTimer_->start();
}

void TPlainView::Finish() {
  feedTimer_->stop();
  plainFeeder_.reset();
  richFeeder_.reset();
  loading_ = false;
  emit Loaded();
}

}  // namespace pixolet
