/*
 * Builds an HTML album in a target folder. The index page comes first, then for each file a
 * resized JPEG (or a copy of an animated GIF), a JPEG thumbnail and its own page. A pool of worker
 * threads makes pictures and thumbnails in list order. Meanwhile Run, on the calling thread, waits
 * for each file in turn, writes its page, marks it committed and reports progress; workers stay at
 * most a fixed number of files ahead of the last committed page. A failed file only adds to
 * Failed. A cancel stops the pool, and its destructor joins the workers before the progress report
 * is ended.
 */
#include "tools/album/AlbumBuilder.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "Graphs/Formats/JPEGEncoder.h"
#include "Graphs/Gif/GifAnimation.h"
#include "Graphs/ImageOps/Resample.h"
#include "browse/scan/ThumbMaker.h"
#include "files/FileProperties.h"
#include "platform/fs/AtomicFile.h"
#include "platform/graphics/Stream.h"
#include "platform/text/TextUtil.h"
#include "tools/album/AlbumPages.h"
#include "tools/convert/ConvertImage.h"
#include "tools/convert/ConvertPipeline.h"

namespace pixolet {

namespace fs = std::filesystem;

namespace {

constexpr int kThumbBox = 100;
constexpr int kThumbQuality = 90;  // the JPEG writer's default
constexpr std::chrono::milliseconds kIdleInterval{20};
// With n workers, files up to 2n past the last committed page may be taken.
constexpr int kAheadPerWorker = 2;

// Plain writes: every album file is the album's own, and a cancel waits for the workers.
void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  // A file that cannot be opened leaves the stream failed, so the flush check throws for it too.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::system_error(errno, std::generic_category(), file.string());
}

void WriteJpeg(const TBitmap& picture, int quality, const fs::path& file) {
  TMemoryStream stream;
  SaveJpeg(picture, stream, quality);
  WriteBytes(file, stream.Data());
}

// The thumbnail from the picture already decoded: area averaging (plain), or the chosen
// filter (fancy).
void FitThumbnail(const TBitmap& picture, bool fancy, int filter, TBitmap& thumb) {
  const TFittedSize fit = ThumbFitSize(picture.Width(), picture.Height(), kThumbBox, kThumbBox);
  // A picture that already fits in 100 x 100 is copied unchanged and never enlarged.
  if (picture.Width() <= kThumbBox && picture.Height() <= kThumbBox) {
    thumb.Assign(picture);
  } else if (fancy) {
    ResampleTo(fit.Width, fit.Height, filter, thumb, picture, 0);
  } else {
    TBitmap source;
    const TBitmap* from = &picture;
    // The plain path draws from a 24-bit copy of any picture that is neither 24- nor 32-bit. The
    // thumbnail takes the pixel format it is drawn from.
    if (picture.PixelFormat() != TPixelFormat::pf24bit &&
        picture.PixelFormat() != TPixelFormat::pf32bit) {
      source.Assign(picture);
      source.SetPixelFormat(TPixelFormat::pf24bit);
      from = &source;
    }
    thumb.SetPixelFormat(from->PixelFormat());
    thumb.SetSize(fit.Width, fit.Height);
    from->StretchDraw(thumb, {0, 0, fit.Width, fit.Height}, true);
  }
}

bool HasGifExtension(const std::string& file) {
  return AsciiLower(fs::path(file).extension().string()) == ".gif";
}

}  // namespace

fs::path THTMLAlbumBuilder::IndexFile() const {
  // The same index name that Run writes, built from the layout fields.
  return fs::path(TargetDir) / AlbumIndexFile({Prefix, ImagesFolder, PagesFolder});
}

namespace {

// One file's outputs, made on a worker.
struct TAlbumJob {
  const THTMLAlbumBuilder& b;
  const TAlbumLayout& layout;
  const fs::path& target;

  // The image's extension; throws when the picture cannot be made.
  std::string Make(int index, const std::string& source, const std::atomic<bool>& stop) const {
    TBitmap thumb;
    // The extension is checked first, so only .gif files are opened to test for animation. An
    // animated GIF is copied byte for byte, and its thumbnail is loaded from the file instead of
    // from a converted picture.
    if (HasGifExtension(source) && IsGifAnimation(source)) {
      fs::copy_file(source, target / AlbumImageFile(layout, index, ".gif"),
                    fs::copy_options::overwrite_existing);
      if (b.FancyThumbnails)
        LoadFitted(thumb, source, b.Filter, kThumbBox, kThumbBox);
      else
        MakeThumbnail(thumb, source, kThumbBox, kThumbBox);
      WriteJpeg(thumb, kThumbQuality, target / AlbumThumbFile(layout, index));
      return ".gif";
    }
    TConvertPictureOptions options;
    options.Rule = {b.Resample, b.MaxWidth, b.MaxHeight, b.Stretch, b.Filter};
    // Each conversion runs on one thread; the pool runs files in parallel.
    options.Threads = 1;
    TBitmap picture;
    // The stop flag is the conversion's cancel test. A cancelled or failed conversion throws,
    // which the worker turns into an empty extension.
    if (!ConvertPicture(source, options, picture, nullptr, [&] { return stop.load(); }))
      throw std::runtime_error("no picture");
    WriteJpeg(picture, b.Quality, target / AlbumImageFile(layout, index, ".jpg"));
    FitThumbnail(picture, b.FancyThumbnails, b.Filter, thumb);
    WriteJpeg(thumb, kThumbQuality, target / AlbumThumbFile(layout, index));
    return ".jpg";
  }
};

// The workers: files taken in list order, at most a few ahead of the page last written.
class TAlbumPool {
 public:
  TAlbumPool(const std::vector<std::string>& files, const TAlbumJob& job, int threads)
      : files_(files), job_(job), results_(files.size()) {
    // The worker count is the requested count, or the pipeline's default when that is 0 or less,
    // clamped to 1..number of files. For example, 8 requested for 3 files gives 3 workers and a
    // window of 6. No worker starts for an empty list.
    const int count = std::clamp(threads > 0 ? threads : TConvertPipeline::DefaultThreads(), 1,
                                 std::max(1, int(files.size())));
    window_ = kAheadPerWorker * count;
    for (int i = 0; i < count && !files.empty(); ++i) workers_.emplace_back([this] { Work(); });
  }
  ~TAlbumPool() {
    // Stop comes before join: workers blocked on the window wake, see stop_ and return. A worker
    // inside Make first finishes or cancels its current file.
    Stop();
    for (std::thread& t : workers_) t.join();
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
  }
  // Waits up to timeout for file index; its extension ("" when it failed) once done.
  bool Wait(int index, std::string& ext) {
    std::unique_lock lock(mutex_);
    // Waits at most kIdleInterval (20 ms) and returns false if the file is not done yet, so the
    // caller can run events and check for a cancel between waits.
    const bool done = changed_.wait_for(lock, kIdleInterval,
                                        [&] { return results_[static_cast<size_t>(index)].done; });
    if (done) ext = results_[static_cast<size_t>(index)].ext;
    return done;
  }
  void Committed(int index) {
    {
      std::lock_guard lock(mutex_);
      // Committing index i lets workers take files below i + 1 + window.
      committed_ = index + 1;
    }
    changed_.notify_all();
  }

 private:
  struct TResult {
    bool done = false;
    std::string ext;
  };
  void Work() {
    for (;;) {
      int index;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
          // A worker wakes for a stop, the end of the list, or room in the window. With window 8
          // and nothing committed it takes files 0 to 7, then waits until page 0 is committed.
          return stop_ || next_ >= int(files_.size()) || next_ < committed_ + window_;
        });
        if (stop_ || next_ >= int(files_.size())) return;
        index = next_++;
      }
      std::string ext;
      try {
        // Make runs outside the lock, so workers convert in parallel; stop_ is passed for the
        // conversion to poll.
        ext = job_.Make(index, files_[static_cast<size_t>(index)], stop_);
      } catch (...) {
        ext.clear();  // one file's failure leaves its outputs missing; the album goes on
      }
      {
        std::lock_guard lock(mutex_);
        // done with an empty ext marks a failed file, which Run counts.
        results_[static_cast<size_t>(index)] = {true, ext};
      }
      changed_.notify_all();
    }
  }

  const std::vector<std::string>& files_;
  const TAlbumJob& job_;
  std::vector<TResult> results_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stop_{false};
  int next_ = 0, committed_ = 0, window_ = 1;
  std::vector<std::thread> workers_;
};

struct TProgressEnd {
  TToolProgress& progress;
  // Ends the report on every way out of Run after Begin, including exceptions and cancels.
  ~TProgressEnd() { progress.End(); }
};

}  // namespace

bool THTMLAlbumBuilder::Run(TToolProgress& progress) {
  Failed = 0;
  const fs::path target = fs::path(TargetDir);
  // The folders are made before Begin, so a failure there throws before the report is opened.
  fs::create_directories(target);
  if (ImagesFolder) fs::create_directories(target / "images");
  if (PagesFolder) fs::create_directories(target / "pages");
  const int count = static_cast<int>(Files.size());
  progress.Begin("HTML Album", count, true);
  TProgressEnd end{progress};

  const TAlbumTemplate tmpl = LoadAlbumTemplate(TemplatesDir, TemplateName);
  const TAlbumLayout layout{Prefix, ImagesFolder, PagesFolder};
  std::vector<TAlbumEntry> entries;
  entries.reserve(Files.size());
  for (const std::string& file : Files) {
    TAlbumEntry e;
    e.Source = file;
    struct stat st {};
    // A file that stat cannot read keeps the entry's default size.
    if (::stat(file.c_str(), &st) == 0) e.Size = static_cast<uint64_t>(st.st_size);
    e.Created = FileCreationTime(file);
    // The page needs the image's extension before the picture is made.
    if (HasGifExtension(file) && IsGifAnimation(file)) e.ImageExt = ".gif";
    entries.push_back(std::move(e));
  }
  const std::string date = AlbumDateText(std::time(nullptr));
  // The index page is written before any picture is made, from the entries' sources, sizes, dates
  // and the extensions known so far.
  WriteFileAtomically(target / AlbumIndexFile(layout),
                      IndexPageText(tmpl, layout, entries, Title, date));

  const TAlbumJob job{*this, layout, target};
  // The pool is declared after end, so on any return it is destroyed first, stopping and joining
  // the workers, and only then is the report ended.
  TAlbumPool pool(Files, job, Threads);
  for (int i = 0; i < count; ++i) {
    std::string ext;
    // Pages are written strictly in list order, each only after its file is done.
    while (!pool.Wait(i, ext)) {
      progress.Idle();
      if (progress.Cancelled()) return false;
    }
    // The page is still written for a failed file; only Failed records the failure.
    if (ext.empty()) ++Failed;
    try {
      const std::string page = ImagePageText(tmpl, layout, entries, i, Title, date);
      WriteBytes(target / AlbumPageFile(layout, i), std::vector<uint8_t>(page.begin(), page.end()));
    } catch (const std::exception&) {
      // As with its picture: a page that cannot be written is left out.
    }
    // Committing after the page is written moves the pool's window on by one.
    pool.Committed(i);
    progress.Step("Processing " + Files[static_cast<size_t>(i)], i);
    progress.Idle();
    // A cancel returns false with pages 0 to i written; the pool's destructor waits for any
    // workers still making files.
    if (progress.Cancelled()) return false;
  }
  return true;
}

}  // namespace pixolet
