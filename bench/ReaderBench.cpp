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
#include <vector>

#include "Graphs/GraphicRegistry.h"
#include "platform/graphics/Stream.h"

namespace fs = std::filesystem;
using pixolet::CreateReaderForFile;
using pixolet::TMemoryStream;

namespace {

std::vector<uint8_t> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void ours(benchmark::State& state, const fs::path& file) {
  const std::vector<uint8_t> bytes = readFile(file);
  for (auto _ : state) {
    TMemoryStream stream(bytes);
    auto reader = CreateReaderForFile(file.string());
    reader->LoadFromStream(stream);
    benchmark::DoNotOptimize(reader->ScanLine(0));
  }
}

void libpng(benchmark::State& state, const fs::path& file) {
  const std::vector<uint8_t> bytes = readFile(file);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    image.format = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    out.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
}

void libspng(benchmark::State& state, const fs::path& file) {
  const std::vector<uint8_t> bytes = readFile(file);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    out.resize(size);
    spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, 0);
    spng_ctx_free(ctx);
    benchmark::DoNotOptimize(out.data());
  }
}

void libtiff(benchmark::State& state, const fs::path& file) {
  TIFFSetWarningHandler(nullptr);
  std::vector<uint8_t> strip;
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(file.c_str(), "rm");
    strip.resize(static_cast<size_t>(TIFFStripSize(tif)));
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
      TIFFReadEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFClose(tif);
    benchmark::DoNotOptimize(strip.data());
  }
}

void libjpeg(benchmark::State& state, const fs::path& file, unsigned denominator) {
  const std::vector<uint8_t> bytes = readFile(file);
  std::vector<uint8_t> row;
  for (auto _ : state) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_denom = denominator;
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    row.resize(static_cast<size_t>(cinfo.output_width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW r = row.data();
      jpeg_read_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(row.data());
  }
}

std::vector<fs::path> filesIn(const fs::path& dir, const char* ext, size_t most) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ext) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  if (files.size() > most) files.resize(most);
  return files;
}

void registerAll() {
  const char* env = std::getenv("PIXOLET_BENCH_DATA");
  const fs::path data = env ? env : "/tmp/pixbench";
  auto add = [](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond);
  };
  for (const auto& f : filesIn(data / "png", ".png", 20)) {
    const std::string n = f.filename().string();
    add("ours/" + n, [f](benchmark::State& s) { ours(s, f); });
    add("libpng/" + n, [f](benchmark::State& s) { libpng(s, f); });
    add("libspng/" + n, [f](benchmark::State& s) { libspng(s, f); });
  }
  for (const auto& f : filesIn(data / "tiff", ".tif", 20)) {
    const std::string n = f.filename().string();
    add("ours/" + n, [f](benchmark::State& s) { ours(s, f); });
    add("libtiff/" + n, [f](benchmark::State& s) { libtiff(s, f); });
  }
  for (const auto& f : filesIn(data / "jpg4000", ".jpg", 2)) {
    const std::string n = f.filename().string();
    add("ours/" + n, [f](benchmark::State& s) { ours(s, f); });
    add("libjpeg/" + n, [f](benchmark::State& s) { libjpeg(s, f, 1); });
    add("libjpeg-1_8/" + n, [f](benchmark::State& s) { libjpeg(s, f, 8); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
