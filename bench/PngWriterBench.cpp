// The loader framework's PNG writer against libpng at its default settings, on the same 24-bit
// pictures: a photo (a corpus JPEG scaled up to 2000 x 1500) and a synthetic gradient with
// noise of the same size. Both start from the same blue-green-red lines (libpng swaps them with
// png_set_bgr) and write into memory. The counter "bytes" is the size of the file written.

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "Graphs/ImageSource/PNGLoader.h"
#include "Graphs/ImageSource/StandardLoaders.h"

namespace fs = std::filesystem;
using namespace pixolet;

namespace {

constexpr int kWidth = 2000, kHeight = 1500;

TLinearBitmap Gradient() {
  TLinearBitmap b;
  b.New(kWidth, kHeight, TPixelFormat::pf24bit);
  uint32_t s = 1;
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < kWidth; ++x, p += 3) {
      s = s * 1664525 + 1013904223;
      const int n = static_cast<int>(s >> 29);  // noise 0..7
      p[0] = static_cast<uint8_t>(x * 255 / kWidth + n);
      p[1] = static_cast<uint8_t>(y * 255 / kHeight + n);
      p[2] = static_cast<uint8_t>((x + y) * 255 / (kWidth + kHeight) + n);
    }
  }
  return b;
}

// The corpus photo scaled up bilinearly, so the picture keeps photographic content.
TLinearBitmap Photo() {
  RegisterStandardLoaders();
  TLinearBitmap small;
  small.LoadFromFile(fs::path(PIXOLET_CORPUS_DIR) / "jpeg" / "pillow_flower.jpg");
  TLinearBitmap b;
  b.New(kWidth, kHeight, TPixelFormat::pf24bit);
  const int sw = small.Width(), sh = small.Height();
  for (int y = 0; y < kHeight; ++y) {
    const double fy = (y + 0.5) * sh / kHeight - 0.5;
    const int y0 = std::clamp(static_cast<int>(fy), 0, sh - 1), y1 = std::min(y0 + 1, sh - 1);
    const double wy = std::clamp(fy - y0, 0.0, 1.0);
    for (int x = 0; x < kWidth; ++x) {
      const double fx = (x + 0.5) * sw / kWidth - 0.5;
      const int x0 = std::clamp(static_cast<int>(fx), 0, sw - 1), x1 = std::min(x0 + 1, sw - 1);
      const double wx = std::clamp(fx - x0, 0.0, 1.0);
      for (int c = 0; c < 3; ++c) {
        const double top =
            small.ScanLine(y0)[3 * x0 + c] * (1 - wx) + small.ScanLine(y0)[3 * x1 + c] * wx;
        const double bottom =
            small.ScanLine(y1)[3 * x0 + c] * (1 - wx) + small.ScanLine(y1)[3 * x1 + c] * wx;
        b.ScanLine(y)[3 * x + c] = static_cast<uint8_t>(top * (1 - wy) + bottom * wy + 0.5);
      }
    }
  }
  return b;
}

const TLinearBitmap& Picture(int which) {
  static const TLinearBitmap photo = Photo(), gradient = Gradient();
  return which == 0 ? photo : gradient;
}

void Ours(benchmark::State& state) {
  const TLinearBitmap& b = Picture(static_cast<int>(state.range(0)));
  size_t size = 0;
  for (auto _ : state) {
    TMemoryStream out;
    TPNGLoader().SaveToStream(out, "png", b);
    size = out.Data().size();
    benchmark::DoNotOptimize(out.Data().data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void Libpng(benchmark::State& state) {
  const TLinearBitmap& b = Picture(static_cast<int>(state.range(0)));
  size_t size = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      state.SkipWithError("libpng failed");
      return;
    }
    png_set_write_fn(png, &out, WriteToVector, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < kHeight; ++y) png_write_row(png, b.ScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}

}  // namespace

// 0 = photo, 1 = gradient with noise.
BENCHMARK(Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Libpng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
