// Decode speed of the program's readers against the reference libraries on the same files.
// Files come from PIXOLET_BENCH_DATA (default /tmp/pixbench, made by make-bench-data.sh):
// png/*.png, tiff/*.tif, jpg4000/*.jpg. Every file is read into memory once; the timings are
// decode only. bench/readers.sh runs this and prints our time as a ratio of the peer's.

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <spng.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/GraphicRegistry.h"
#include "platform/graphics/Stream.h"

namespace fs = std::filesystem;
using pixolet::CreateReaderForFile;
using pixolet::TMemoryStream;

namespace {

// Reads the whole file into a byte vector. If the file cannot be opened, the vector is simply
// empty.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every decoder writes a whole picture into fresh memory each time, as a viewer does.
std::unique_ptr<uint8_t[]> FreshImage(size_t size) {
  // Plain new[] leaves the bytes uninitialised, so each decoder pays for fresh pages but not for
  // zeroing them.
  return std::unique_ptr<uint8_t[]>(new uint8_t[size]);
}

// The file is held in memory once and rewound every iteration. The reader is chosen from the file
// name inside the timing, so the registry lookup is counted. jpegScale only matters when the
// reader is a TJPEGGraphic; 8 is paired with libjpeg's denominator 8.
void Ours(benchmark::State& state, const fs::path& file, int jpegScale = 1) {
  TMemoryStream stream(ReadFile(file));
  for (auto _ : state) {
    stream.SetPosition(0);
    auto reader = CreateReaderForFile(file.string());
    if (auto* jpeg = dynamic_cast<pixolet::TJPEGGraphic*>(reader.get()))
      jpeg->SetScale(static_cast<pixolet::TJPEGGraphic::TScale>(jpegScale));
    reader->LoadFromStream(stream);
    // Using the first scan line keeps the decode from being optimised away.
    benchmark::DoNotOptimize(reader->ScanLine(0));
  }
}

// libpng's simplified API. begin_read fills in the header format, which is then replaced by BGR,
// or BGRA when the file has alpha, to match our readers. PNG_IMAGE_SIZE with the default row
// stride gives the tightly packed buffer size.
void Libpng(benchmark::State& state, const fs::path& file) {
  const std::vector<uint8_t> bytes = ReadFile(file);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    image.format = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    auto out = FreshImage(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, out.get(), 0, nullptr);
    benchmark::DoNotOptimize(out.get());
  }
}

// Always decodes to RGBA8, four bytes per pixel whatever the source holds. A 2000 x 1500 picture,
// for example, needs 12,000,000 bytes.
void Libspng(benchmark::State& state, const fs::path& file) {
  const std::vector<uint8_t> bytes = ReadFile(file);
  for (auto _ : state) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    auto out = FreshImage(size);
    spng_decode_image(ctx, out.get(), size, SPNG_FMT_RGBA8, 0);
    spng_ctx_free(ctx);
    benchmark::DoNotOptimize(out.get());
  }
}

// Unlike the other peers, this one opens the file from disk every iteration. The "m" in the mode
// turns off libtiff's memory mapping, and clearing the warning handler silences warnings. Strips
// are decoded back to back at multiples of the strip size, into a buffer of strips times strip
// size.
void Libtiff(benchmark::State& state, const fs::path& file) {
  TIFFSetWarningHandler(nullptr);
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(file.c_str(), "rm");
    const auto stripSize = static_cast<size_t>(TIFFStripSize(tif));
    const tstrip_t strips = TIFFNumberOfStrips(tif);
    auto out = FreshImage(stripSize * strips);
    for (tstrip_t s = 0; s < strips; ++s)
      TIFFReadEncodedStrip(tif, s, out.get() + s * stripSize, static_cast<tmsize_t>(stripSize));
    TIFFClose(tif);
    benchmark::DoNotOptimize(out.get());
  }
}

void Libjpeg(benchmark::State& state, const fs::path& file, unsigned denominator) {
  const std::vector<uint8_t> bytes = ReadFile(file);
  for (auto _ : state) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    // scale_denom must be set after the header is read and before start_decompress, which then
    // computes the scaled output size.
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_denom = denominator;
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    // Rows are rounded up to a multiple of four bytes. A width of 501, for example, gives 1503
    // bytes, which rounds to 1504.
    const size_t stride = (static_cast<size_t>(cinfo.output_width) * 3 + 3) & ~size_t{3};
    auto out = FreshImage(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW r = out.get() + cinfo.output_scanline * stride;
      jpeg_read_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(out.get());
  }
}

// A missing folder sets ec and yields no entries, so nothing is registered for it. Sorting fixes
// the order before the list is cut to most files.
std::vector<fs::path> FilesIn(const fs::path& dir, const char* ext, size_t most) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ext) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  if (files.size() > most) files.resize(most);
  return files;
}

void RegisterAll() {
  const char* env = std::getenv("PIXOLET_BENCH_DATA");
  const fs::path data = env ? env : "/tmp/pixbench";
  auto add = [](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond);
  };
  for (const auto& f : FilesIn(data / "png", ".png", 20)) {
    const std::string n = f.filename().string();
    add("ours/" + n, [f](benchmark::State& s) { Ours(s, f); });
    add("libpng/" + n, [f](benchmark::State& s) { Libpng(s, f); });
    add("libspng/" + n, [f](benchmark::State& s) { Libspng(s, f); });
  }
  for (const auto& f : FilesIn(data / "tiff", ".tif", 20)) {
    const std::string n = f.filename().string();
    add("ours/" + n, [f](benchmark::State& s) { Ours(s, f); });
    add("libtiff/" + n, [f](benchmark::State& s) { Libtiff(s, f); });
  }
  for (const auto& f : FilesIn(data / "jpg4000", ".jpg", 2)) {
    const std::string n = f.filename().string();
    add("ours/" + n, [f](benchmark::State& s) { Ours(s, f); });
    add("libjpeg/" + n, [f](benchmark::State& s) { Libjpeg(s, f, 1); });
    add("ours/1_8-" + n, [f](benchmark::State& s) { Ours(s, f, 8); });
    add("libjpeg/1_8-" + n, [f](benchmark::State& s) { Libjpeg(s, f, 8); });
  }
}

}  // namespace

// Benchmarks must be registered before RunSpecifiedBenchmarks, which picks from the registered
// names with --benchmark_filter.
int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
