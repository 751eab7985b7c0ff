/*
 * Makes thumbnails and box-fitted pictures from image files, and decodes thumbnails ahead of use
 * on a pool of worker threads. MakeThumbnail and LoadFitted both load through loadPicture and only
 * shrink pictures larger than the box. The prefetcher's workers take queued paths from shared
 * State, decode outside the lock and file each result under its path; the consumer calls Request,
 * then Wait and Take per path. A generation counter, raised by Cancel or a change of box, makes
 * workers drop results started before it. TThumbnailBuilder walks a folder tree, asks the store
 * which files lack a thumbnail, and takes those from the pool in sorted order.
 */
#include "browse/ThumbMaker.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "Graphs/FormatJPG.h"
#include "Graphs/GraphicRegistry.h"
#include "browse/Resample.h"
#include "browse/ThumbDataClient.h"
#include "platform/fs/FileAge.h"
#include "platform/graphics/GraphicErrors.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void invalidImage() {
  throw EInvalidGraphic("Invalid image");
}

// Every read failure and an empty picture become EInvalidGraphic, so callers catch one kind. Only
// a JPEG reader with scaleSearch is given the box at decode time; other formats decode at full
// size.
std::unique_ptr<TCommonGraphic> loadPicture(const std::string& fileName, int maxWidth,
                                            int maxHeight, bool scaleSearch) {
  auto reader = CreateReaderForFile(fileName);
  if (!reader) invalidImage();
  try {
    TFileStream stream(fileName);
    auto* jpeg = dynamic_cast<TJPEGGraphic*>(reader.get());
    if (jpeg && scaleSearch)
      LoadJpegForBox(*jpeg, stream, maxWidth, maxHeight);
    else
      reader->LoadFromStream(stream);
  } catch (const std::exception&) {
    invalidImage();
  }
  if (reader->Empty()) invalidImage();
  return reader;
}

// Thumbnails are kept as 24-bit pictures, or 32-bit when they carry alpha.
void normaliseFormat(TBitmap& bitmap) {
  if (bitmap.PixelFormat() != TPixelFormat::pf32bit) bitmap.SetPixelFormat(TPixelFormat::pf24bit);
}

}  // namespace

void MakeThumbnail(TBitmap& bitmap, const std::string& fileName, int maxWidth, int maxHeight) {
  auto picture = loadPicture(fileName, maxWidth, maxHeight, true);
  normaliseFormat(*picture);
  // A picture already inside the box is copied as it is, never enlarged.
  if (picture->Width() <= maxWidth && picture->Height() <= maxHeight) {
    bitmap.Assign(*picture);
    return;
  }
  const auto [w, h] = ThumbFitSize(picture->Width(), picture->Height(), maxWidth, maxHeight);
  // Area averaging rather than dropping pixels: thumbnails of line art and text stay legible.
  TBitmap fitted;
  fitted.SetPixelFormat(picture->PixelFormat());
  fitted.SetSize(w, h);
  picture->StretchDraw(fitted, {0, 0, w, h}, true);
  bitmap.Assign(fitted);
}

// maxHeight comes before maxWidth here, the reverse of MakeThumbnail; there is no format
// normalising and no box-sized JPEG decode.
void LoadFitted(TBitmap& bitmap, const std::string& fileName, int filter, int maxHeight,
                int maxWidth) {
  auto picture = loadPicture(fileName, maxWidth, maxHeight, false);
  if (picture->Width() <= maxWidth && picture->Height() <= maxHeight) {
    bitmap.Assign(*picture);
    return;
  }
  const auto [w, h] = ThumbFitSize(picture->Width(), picture->Height(), maxWidth, maxHeight);
  ResampleTo(w, h, filter, bitmap, *picture, 0);
}

// ---------------------------------------------------------------------------------------------

struct TThumbPrefetcher::State {
  struct Result {
    TBitmap bitmap;
    bool done = false, failed = false;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> queue;
  std::map<std::string, Result> results;  // requested files, done or not
  int maxWidth = 100, maxHeight = 100;
  // Work raises it and Take lowers it; once it reaches kMaxReady the workers wait, even with paths
  // queued.
  int ready = 0;  // results made and not taken
  bool stopping = false;
  unsigned generation = 0;
  static constexpr int kMaxReady = 64;  // bounds memory when the consumer falls behind

  // The path, generation and box are read under the lock and the decode runs unlocked, so other
  // workers and the consumer go on meanwhile. A failed decode is stored as a result too and counts
  // in ready.
  void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || (!queue.empty() && ready < kMaxReady); });
      if (stopping) return;
      const std::string path = queue.front();
      queue.pop_front();
      const unsigned gen = generation;
      const int w = maxWidth, h = maxHeight;
      lock.unlock();
      TBitmap bitmap;
      bool failed = false;
      try {
        MakeThumbnail(bitmap, path, w, h);
      } catch (const std::exception&) {
        failed = true;
      }
      lock.lock();
      auto it = results.find(path);
      if (gen != generation || it == results.end()) continue;  // cancelled meanwhile
      it->second.bitmap = std::move(bitmap);
      it->second.failed = failed;
      it->second.done = true;
      ++ready;
      changed.notify_all();
    }
  }
};

TThumbPrefetcher::TThumbPrefetcher(int threads) : state_(std::make_shared<State>()) {
  // Zero or less means one worker per hardware thread, at least one, since hardware_concurrency
  // may report 0.
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Each worker holds its own reference to State.
  for (int i = 0; i < threads; ++i) workers_.emplace_back([s = state_] { s->Work(); });
}

// A decode under way finishes first; that is the longest the owner waits.
TThumbPrefetcher::~TThumbPrefetcher() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->changed.notify_all();
  }
  // Queued paths are abandoned; only decodes already under way finish.
  for (std::thread& t : workers_) t.join();
}

void TThumbPrefetcher::Cancel() {
  std::lock_guard lock(state_->mutex);
  // A decode in progress finds a new generation and is discarded; a Wait in progress returns false
  // when woken.
  ++state_->generation;
  state_->queue.clear();
  state_->results.clear();
  state_->ready = 0;
  state_->changed.notify_all();
}

void TThumbPrefetcher::Request(const std::vector<std::string>& paths, int maxWidth, int maxHeight) {
  std::lock_guard lock(state_->mutex);
  if (maxWidth != state_->maxWidth || maxHeight != state_->maxHeight) {
    ++state_->generation;  // results for another box are of no use
    state_->queue.clear();
    state_->results.clear();
    state_->ready = 0;
  }
  state_->maxWidth = maxWidth;
  state_->maxHeight = maxHeight;
  for (const std::string& p : paths)
    if (state_->results.emplace(p, State::Result{}).second) state_->queue.push_back(p);
  state_->changed.notify_all();
}

void TThumbPrefetcher::Prioritise(const std::string& path) {
  std::lock_guard lock(state_->mutex);
  auto& q = state_->queue;
  auto it = std::find(q.begin(), q.end(), path);
  // A path not queued (being decoded, done or never requested) or already first is left as it is.
  if (it == q.end() || it == q.begin()) return;
  q.erase(it);
  q.push_front(path);
  state_->changed.notify_all();
}

// True once the result is done, successful or failed. False when the path was never requested,
// after a Cancel, or when 64 untaken results block the workers while this path is still queued: it
// is then taken off the queue and its entry stays undone, so Take returns false.
bool TThumbPrefetcher::Wait(const std::string& path) {
  std::unique_lock lock(state_->mutex);
  const unsigned gen = state_->generation;
  for (;;) {
    auto it = state_->results.find(path);
    if (it == state_->results.end() || gen != state_->generation) return false;
    if (it->second.done) return true;
    // The queue may be held back by results nobody takes: make room for this one.
    if (state_->ready >= State::kMaxReady) {
      auto& q = state_->queue;
      auto pos = std::find(q.begin(), q.end(), path);
      if (pos != q.end()) {
        q.erase(pos);
        lock.unlock();
        return false;  // the caller makes it itself
      }
    }
    state_->changed.wait(lock);
  }
}

// Either outcome erases the entry and frees a slot below kMaxReady; failed tells a failed decode
// from a result not there or not done.
bool TThumbPrefetcher::Take(const std::string& path, TBitmap& bitmap, bool& failed) {
  std::lock_guard lock(state_->mutex);
  failed = false;
  auto it = state_->results.find(path);
  if (it == state_->results.end() || !it->second.done) return false;
  failed = it->second.failed;
  if (!failed) bitmap = std::move(it->second.bitmap);
  state_->results.erase(it);
  --state_->ready;
  state_->changed.notify_all();
  return !failed;
}

// ---------------------------------------------------------------------------------------------

void TThumbnailBuilder::CollectFiles() {
  Files.clear();
  std::error_code ec;
  const auto options = fs::directory_options::skip_permission_denied;
  // An error ends the walk; folders that cannot be read are skipped.
  for (fs::recursive_directory_iterator it(RootFolder, options, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (IsImageFile(name) || IsIconContainerFile(name)) Files.push_back(it->path().string());
  }
  FileCount = static_cast<int>(Files.size());
}

void TThumbnailBuilder::BuildAll() {
  Made = Reused = Failed = 0;
  if (Files.empty() || !Store) return;
  // Sorting keeps each folder's files together in both passes, since the store is opened for each
  // file's folder.
  std::sort(Files.begin(), Files.end());
  // First the store says which files need a thumbnail; those are decoded ahead on the pool
  // while the store takes the results in order on this thread.
  std::vector<char> missing(Files.size());
  std::vector<std::string> toMake;
  for (size_t i = 0; i < Files.size(); ++i) {
    const fs::path path(Files[i]);
    Store->OpenFolder(path.parent_path().string(), ThumbWidth, ThumbHeight);
    missing[i] = !Store->FindThumb(path.filename().string(), FileAgeOf(path));
    if (missing[i]) toMake.push_back(Files[i]);
  }
  TThumbPrefetcher pool;
  pool.Request(toMake, ThumbWidth, ThumbHeight);
  for (size_t i = 0; i < Files.size(); ++i) {
    const fs::path path(Files[i]);
    Store->OpenFolder(path.parent_path().string(), ThumbWidth, ThumbHeight);
    TBitmap bitmap;
    if (!missing[i]) {
      ++Reused;
    } else {
      bool failed = false;
      // Neither made nor failed means the pool gave up on the file or never had it: it is decoded
      // here, on this thread. A decode that failed on the pool is not tried again.
      bool made = pool.Wait(Files[i]) && pool.Take(Files[i], bitmap, failed);
      if (!made && !failed) {
        try {
          MakeThumbnail(bitmap, Files[i], ThumbWidth, ThumbHeight);
          made = true;
        } catch (const std::exception&) {
        }
      }
      if (made) {
        Store->AddThumb(path.filename().string(), bitmap, FileAgeOf(path));
        ++Made;
      } else {
        // A failed file's callback gets an empty bitmap, as a reused file's does.
        bitmap = TBitmap();
        ++Failed;
      }
    }
    bool cancel = false;
    // The callback runs for every file in order; setting cancel stops the walk after this one.
    if (OnThumbnail) OnThumbnail(*this, Files[i], cancel, bitmap);
    if (cancel) break;
  }
  // Results not taken are dropped before the pool's destructor joins its workers.
  pool.Cancel();
}

}  // namespace pixolet
