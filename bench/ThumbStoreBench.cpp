// The thumbnail store: reopening an unchanged folder of 1,000 thumbnails (FindThumb and
// LoadThumb for every file: the store's share of showing the folder again), AddThumb throughput,
// and the thumbnail codec (the store's blobs, JPEG quality 90; its lossless mode) against the
// alternatives (JPEG quality 90 without the blob frame, PNG-style Paeth filter with
// libdeflate at levels 1 and 6) on real 160 x 120 thumbnails made from the corpus photos and,
// when present, the benchmark photos of make-bench-data.sh in /tmp/pixbench.
// Counters: "bytes" per thumbnail, "ratio" of the raw 24-bit size.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/Formats/JPEGEncoder.h"
#include "browse/store/ThumbCodec.h"
#include "browse/store/ThumbDataClient.h"

namespace fs = std::filesystem;
using namespace pixolet;

namespace {

// Thumbnails fit in a 160 x 120 box; the store benchmarks use 1,000 file names.
constexpr int kBoxW = 160, kBoxH = 120, kFolderFiles = 1000;

// A JPEG at the smallest decoder scale that still exceeds the box, fitted into it (smooth).
TBitmap MakeThumb(const fs::path& file) {
  TBitmap picture;
  // Scales are tried from the smallest up, and the loop stops at the first decode larger than the
  // box in either direction. A 4000 x 3000 photo stops at an eighth (500 x 375). A 1000 x 750 one
  // gives 125 x 94 at an eighth, so it stops at a quarter (250 x 188).
  for (auto scale : {TJPEGGraphic::TScale::jsEighth, TJPEGGraphic::TScale::jsQuarter,
                     TJPEGGraphic::TScale::jsHalf, TJPEGGraphic::TScale::jsFullSize}) {
    TJPEGGraphic jpeg;
    jpeg.SetScale(scale);
    jpeg.LoadFromFile(file);
    picture.Assign(jpeg);
    if (scale == TJPEGGraphic::TScale::jsFullSize || jpeg.Width() > kBoxW || jpeg.Height() > kBoxH)
      break;
  }
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  const double a = double(picture.Width()) / picture.Height();
  // Pictures wider than 4:3 fill the width. A 600 x 400 photo (a = 1.5) gives 160 x lround(106.7)
  // = 160 x 107, and a 4:3 one gives exactly 160 x 120.
  const int w = a > double(kBoxW) / kBoxH ? kBoxW : int(std::lround(a * kBoxH));
  const int h = a > double(kBoxW) / kBoxH ? int(std::lround(kBoxW / a)) : kBoxH;
  TBitmap thumb;
  // Guards against a zero side for extreme shapes: a 10000 x 10 picture would give a height of
  // lround(0.16) = 0.
  thumb.SetSize(std::max(w, 1), std::max(h, 1));
  picture.StretchDraw(thumb, {0, 0, thumb.Width(), thumb.Height()}, true);
  return thumb;
}

const std::vector<TBitmap>& Thumbs() {
  // Built once on first use and shared by all the codec and store benchmarks.
  static const std::vector<TBitmap> thumbs = [] {
    std::vector<TBitmap> out;
    std::vector<fs::path> files;
    for (const fs::path& dir :
         {fs::path(PIXOLET_CORPUS_DIR) / "jpeg", fs::path("/tmp/pixbench/jpg4000"),
          fs::path("/tmp/pixbench/jpg1080")}) {
      // The error code lets a missing directory, such as an absent /tmp/pixbench, simply add no
      // files.
      std::error_code ec;
      for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".jpg") files.push_back(it->path());
    }
    // Sorted so the thumbnail order does not depend on the directory listing order.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      try {
        out.push_back(MakeThumb(f));
      } catch (const std::exception&) {  // the corpus holds broken files on purpose
      }
    }
    return out;
  }();
  return thumbs;
}

int64_t RawBytes() {
  int64_t n = 0;
  // The raw 24-bit size, the denominator of the "ratio" counter: 57,600 bytes for a full 160 x 120
  // thumbnail.
  for (const auto& t : Thumbs()) n += int64_t{t.Width()} * t.Height() * 3;
  return n;
}

// ---- Codecs ----

struct Codec {
  virtual ~Codec() = default;
  virtual std::vector<uint8_t> Encode(const TBitmap& b) = 0;
  // like supplies the width and height to codecs whose blob does not record them.
  virtual void Decode(const std::vector<uint8_t>& blob, const TBitmap& like) = 0;
};

struct OwnCodec : Codec {
  explicit OwnCodec(bool lossless) : lossless(lossless) {}
  std::vector<uint8_t> Encode(const TBitmap& b) override { return EncodeThumb(b, lossless); }
  bool lossless;
  void Decode(const std::vector<uint8_t>& blob, const TBitmap&) override {
    benchmark::DoNotOptimize(DecodeThumb(blob));
  }
};

struct JpegCodec : Codec {
  std::vector<uint8_t> Encode(const TBitmap& b) override {
    TMemoryStream s;
    SaveJpeg(b, s, 90);
    return s.Data();
  }
  void Decode(const std::vector<uint8_t>& blob, const TBitmap&) override {
    TMemoryStream s(blob);
    TJPEGGraphic jpeg;
    jpeg.LoadFromStream(s);
    benchmark::DoNotOptimize(jpeg.ScanLine(0));
  }
};

// The Paeth predictor picks the neighbour nearest a + b - c, with ties going to left, then above.
// For a = 10, b = 20, c = 15: p = 15, so the distances are 5, 5 and 0, and c wins.
inline uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

struct DeflateCodec : Codec {
  explicit DeflateCodec(int level)
      : c(libdeflate_alloc_compressor(level)), d(libdeflate_alloc_decompressor()) {}
  ~DeflateCodec() override {
    libdeflate_free_compressor(c);
    libdeflate_free_decompressor(d);
  }
  std::vector<uint8_t> Encode(const TBitmap& b) override {
    // Assumes 3 bytes per pixel, the pf24bit format that MakeThumb sets.
    const size_t row = size_t(b.Width()) * 3;
    std::vector<uint8_t> filtered(row * b.Height());
    for (int y = 0; y < b.Height(); ++y) {
      const uint8_t* s = b.ScanLine(y);
      const uint8_t* up = y ? b.ScanLine(y - 1) : nullptr;
      for (size_t i = 0; i < row; ++i) {
        // Neighbours outside the picture count as 0; i - 3 is the same channel one pixel to the
        // left.
        const int left = i >= 3 ? s[i - 3] : 0, above = up ? up[i] : 0,
                  corner = up && i >= 3 ? up[i - 3] : 0;
        // The difference wraps modulo 256, and Decode adds the same prediction back.
        filtered[y * row + i] = static_cast<uint8_t>(s[i] - Paeth(left, above, corner));
      }
    }
    // Sized to the compressor's bound, then cut to the length it reports.
    std::vector<uint8_t> out(libdeflate_deflate_compress_bound(c, filtered.size()));
    out.resize(
        libdeflate_deflate_compress(c, filtered.data(), filtered.size(), out.data(), out.size()));
    return out;
  }
  void Decode(const std::vector<uint8_t>& blob, const TBitmap& like) override {
    TBitmap b;
    b.SetSize(like.Width(), like.Height());
    const size_t row = size_t(b.Width()) * 3;
    std::vector<uint8_t> filtered(row * b.Height());
    size_t got = 0;
    libdeflate_deflate_decompress(d, blob.data(), blob.size(), filtered.data(), filtered.size(),
                                  &got);
    for (int y = 0; y < b.Height(); ++y) {
      uint8_t* s = b.ScanLine(y);
      // Predictions read pixels already rebuilt, in the same order the encoder read the originals,
      // so both sides compute identical predictions.
      const uint8_t* up = y ? b.ScanLine(y - 1) : nullptr;
      for (size_t i = 0; i < row; ++i) {
        const int left = i >= 3 ? s[i - 3] : 0, above = up ? up[i] : 0,
                  corner = up && i >= 3 ? up[i - 3] : 0;
        s[i] = static_cast<uint8_t>(filtered[y * row + i] + Paeth(left, above, corner));
      }
    }
    benchmark::DoNotOptimize(b.ScanLine(0));
  }
  libdeflate_compressor* c;
  libdeflate_decompressor* d;
};

// Indices 0 to 4 match kCodecNames; any larger value means level 6.
std::unique_ptr<Codec> MakeCodec(int which) {
  switch (which) {
    case 0:
      return std::make_unique<OwnCodec>(false);
    case 1:
      return std::make_unique<OwnCodec>(true);
    case 2:
      return std::make_unique<JpegCodec>();
    case 3:
      return std::make_unique<DeflateCodec>(1);
    default:
      return std::make_unique<DeflateCodec>(6);
  }
}
const char* kCodecNames[] = {"store-blob (jpeg-q90)", "store-blob lossless run-index-diff",
                             "plain TJPEGGraphic q90", "paeth-deflate-1", "paeth-deflate-6"};

void BmCodecDecode(benchmark::State& state) {
  auto codec = MakeCodec(int(state.range(0)));
  state.SetLabel(kCodecNames[state.range(0)]);
  std::vector<std::vector<uint8_t>> blobs;
  int64_t bytes = 0;
  // Encoding happens outside the timed loop; blobs[i] pairs with Thumbs()[i], whose size Decode
  // may need.
  for (const auto& t : Thumbs()) bytes += int64_t((blobs.emplace_back(codec->Encode(t))).size());
  for (auto _ : state)
    for (size_t i = 0; i < blobs.size(); ++i) codec->Decode(blobs[i], Thumbs()[i]);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Thumbs().size()));
  state.counters["bytes"] = double(bytes) / Thumbs().size();
  // For example, 0.1 means a tenth of the raw 24-bit size.
  state.counters["ratio"] = double(bytes) / RawBytes();
  state.counters["thumbs"] = double(Thumbs().size());
}
BENCHMARK(BmCodecDecode)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BmCodecEncode(benchmark::State& state) {
  auto codec = MakeCodec(int(state.range(0)));
  state.SetLabel(kCodecNames[state.range(0)]);
  for (auto _ : state)
    for (const auto& t : Thumbs()) benchmark::DoNotOptimize(codec->Encode(t));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Thumbs().size()));
}
BENCHMARK(BmCodecEncode)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// ---- Store ----

fs::path TempStore() {
  std::string tmpl = (fs::temp_directory_path() / "pixolet-store-bench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, hence the writable string buffer.
  return ::mkdtemp(tmpl.data());
}

std::string Name(int i) {
  return "IMG_" + std::to_string(10000 + i) + ".JPG";
}

void FillFolder(const fs::path& store, int count) {
  TThumbDataClient client(store);
  // The same folder path and box size are used in BmReopenFolder, so the reopened folder finds
  // these entries.
  client.OpenFolder("/home/me/Pictures/Holiday", kBoxW, kBoxH);
  for (int i = 0; i < count; ++i)
    client.AddThumb(Name(i), Thumbs()[size_t(i) % Thumbs().size()], 1000 + i);
}

// What reopening an unchanged folder costs the store: open the store and the folder, find and
// load every thumbnail.
void BmReopenFolder(benchmark::State& state) {
  const fs::path store = TempStore();
  // Filling happens once, outside the timed loop.
  FillFolder(store, kFolderFiles);
  for (auto _ : state) {
    // Constructed inside the loop, so opening the store counts.
    TThumbDataClient client(store);
    client.OpenFolder("/home/me/Pictures/Holiday", kBoxW, kBoxH);
    TBitmap bitmap;
    int found = 0;
    for (int i = 0; i < kFolderFiles; ++i)
      if (client.FindThumb(Name(i), 1000 + i)) {
        client.LoadThumb(bitmap);
        ++found;
      }
    if (found != kFolderFiles) state.SkipWithError("thumbnails missing");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kFolderFiles);
  fs::remove_all(store);
}
BENCHMARK(BmReopenFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

// Adding a folder of 1,000 thumbnails, commits and the final close included.
void BmAddThumbs(benchmark::State& state) {
  for (auto _ : state) {
    // Only the filling is timed, including the client's close when FillFolder returns; making and
    // removing the directory are not.
    state.PauseTiming();
    const fs::path store = TempStore();
    state.ResumeTiming();
    FillFolder(store, kFolderFiles);
    state.PauseTiming();
    fs::remove_all(store);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kFolderFiles);
}
BENCHMARK(BmAddThumbs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
