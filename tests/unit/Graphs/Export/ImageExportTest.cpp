// Writing pictures for Save As and Extract All: the GIF writer (own palette, exact colours,
// a reduced palette, transparency), the 8-bit icon file with its mask, "Save As" from a file,
// and the extraction of every icon of a library with its names, progress and failures.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "Graphs/Export/GifWriter.h"
#include "Graphs/Export/IconExtract.h"
#include "Graphs/Export/IconFile.h"
#include "Graphs/Export/ImageExport.h"
#include "Graphs/Formats/FormatGIF.h"
#include "Graphs/Formats/FormatICO.h"
#include "Graphs/GraphicRegistry.h"
#include "support/ErrorOf.h"
#include "support/IconBuilders.h"
#include "support/TestPictures.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ErrorOf;
using test::makeIconDib;
using test::makeNeLibrary;

// Each test gets a unique folder from mkdtemp, which replaces the XXXXXX; the destructor deletes
// it with every file written into it.
class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/pixolet-export-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Packs a colour as 0xRRGGBB with alpha dropped; the brace order in these tests is blue, green,
// red, alpha, so {10, 20, 30, 255} packs to 0x1E140A.
uint32_t Rgb(TRGBQuad c) {
  return uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
}

// What giflib reads back: the global colour count, the transparent index and the pixels'
// colours (transparent pixels as 0xFF000000).
struct TGifRead {
  int colours = 0;
  int transparent = -1;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// Decodes a GIF from memory through giflib's custom-input hook; on a failed open, a failed slurp
// or any image count but one, the defaults come back: 0 colours, transparent -1, no pixels.
TGifRead ReadGif(const std::vector<uint8_t>& bytes) {
  struct Source {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
  } source{&bytes};
  // Near the end it returns only the bytes left, so a short file ends as a short read instead of
  // running past the vector.
  auto read = [](GifFileType* gif, GifByteType* out, int count) {
    auto* s = static_cast<Source*>(gif->UserData);
    const int n = std::min<int>(count, int(s->bytes->size() - s->at));
    std::copy_n(s->bytes->data() + s->at, n, out);
    s->at += size_t(n);
    return n;
  };
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read, &error);
  TGifRead r;
  if (!gif) return r;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
    r.colours = gif->SColorMap->ColorCount;
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) r.transparent = gcb.TransparentColor;
    r.width = gif->SWidth, r.height = gif->SHeight;
    for (int i = 0; i < r.width * r.height; ++i) {
      const int index = gif->SavedImages[0].RasterBits[i];
      const GifColorType c = gif->SColorMap->Colors[index];
      // Transparent pixels become 0xFF000000, which no map colour can equal since those fill only
      // the low 24 bits.
      r.pixels.push_back(index == r.transparent ? 0xFF000000u
                                                : uint32_t(c.Red) << 16 | c.Green << 8 | c.Blue);
    }
  }
  DGifCloseFile(gif, &error);
  return r;
}

std::vector<uint8_t> GifBytes(const TBitmap& picture) {
  TMemoryStream stream;
  SaveGif(picture, stream);
  return {stream.Bytes().begin(), stream.Bytes().end()};
}

// Blue runs 0 to 255 across, green 0 to 255 down, red stays 128; w and h must be at least 2 for
// the divisions, and 64 x 64 gives 4096 colours, far beyond a GIF palette.
TBitmap Gradient(int w, int h) {
  TBitmap b;
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixelColor(x, y, {uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), 128, 255});
  return b;
}

TEST(GifWriter, ColoursPaletteAndTransparency) {
  // Few colours: exact.
  TBitmap few = test::FlatPicture(5, 3, {10, 20, 30, 255});
  // Pixel (4, 2) on a 5-wide picture is row-major index 2 * 5 + 4 = 14, the last one read back.
  few.SetPixelColor(4, 2, {200, 100, 50, 255});
  TGifRead r = ReadGif(GifBytes(few));
  ASSERT_EQ(r.pixels.size(), 15u);
  EXPECT_EQ(r.colours, 2);
  EXPECT_EQ(r.transparent, -1);
  EXPECT_EQ(r.pixels[0], 0x1E140Au);
  EXPECT_EQ(r.pixels[14], 0x3264C8u);

  // An indexed picture keeps its palette, entry for entry.
  TBitmap indexed;
  indexed.SetPixelFormat(TPixelFormat::pf8bit);
  indexed.SetSize(4, 1);
  std::vector<TRGBQuad> palette(16);
  // The pixels hold indices 15 down to 12, so the first read-back pixel must be entry 15 if the
  // writer kept the indices as they are.
  for (int i = 0; i < 16; ++i) palette[i] = {uint8_t(i * 16), 0, uint8_t(255 - i), 0};
  indexed.SetPalette(palette);
  for (int x = 0; x < 4; ++x) indexed.ScanLine(0)[x] = uint8_t(15 - x);
  r = ReadGif(GifBytes(indexed));
  EXPECT_EQ(r.colours, 16);
  ASSERT_EQ(r.pixels.size(), 4u);
  EXPECT_EQ(r.pixels[0], Rgb(palette[15]));
  EXPECT_EQ(r.pixels[3], Rgb(palette[12]));

  // Thousands of colours: 256 at most, close to the picture.
  const TBitmap gradient = Gradient(64, 64);
  r = ReadGif(GifBytes(gradient));
  EXPECT_EQ(r.colours, 256);
  ASSERT_EQ(r.pixels.size(), 64u * 64u);
  // Absolute channel differences are summed over 4096 pixels, then averaged over 12288 channel
  // values with integer division.
  long long error = 0;
  for (int i = 0; i < 64 * 64; ++i) {
    const uint32_t want = Rgb(gradient.PixelColor(i % 64, i / 64));
    for (int shift : {0, 8, 16})
      error += std::abs(int(want >> shift & 255) - int(r.pixels[i] >> shift & 255));
  }
  EXPECT_LT(error / (64 * 64 * 3), 6);

  // Alpha under half becomes the transparent index; a 32-bit picture without alpha stays opaque.
  TBitmap alpha;
  alpha.SetPixelFormat(TPixelFormat::pf32bit);
  alpha.SetSize(2, 2);
  // Alpha 127 at (1,0) must turn transparent and 128 at (0,1) stay opaque; (1,1) is never written
  // and is expected transparent too.
  alpha.SetPixelColor(0, 0, {0, 0, 255, 255});
  alpha.SetPixelColor(1, 0, {0, 255, 0, 127});
  alpha.SetPixelColor(0, 1, {255, 0, 0, 128});
  r = ReadGif(GifBytes(alpha));
  EXPECT_GE(r.transparent, 0);
  EXPECT_EQ(r.pixels, (std::vector<uint32_t>{0xFF0000u, 0xFF000000u, 0x0000FFu, 0xFF000000u}));
  // Here no alpha is ever written, yet no transparent index may appear, unlike the one unwritten
  // pixel in the picture above.
  TBitmap opaque;
  opaque.SetPixelFormat(TPixelFormat::pf32bit);
  opaque.SetSize(2, 2);
  EXPECT_EQ(ReadGif(GifBytes(opaque)).transparent, -1);
}

TEST(GifWriter, ReadBackByOurReader) {
  const TBitmap gradient = Gradient(300, 20);
  TMemoryStream stream;
  SaveGif(gradient, stream);
  stream.SetPosition(0);
  TGIFGraphic gif;
  gif.LoadFromStream(stream);
  EXPECT_EQ(gif.Width(), 300);
  EXPECT_EQ(gif.Height(), 20);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(IconFile, LayoutColoursAndMask) {
  TBitmap icon;
  icon.SetPixelFormat(TPixelFormat::pf32bit);
  icon.SetSize(20, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      icon.SetPixelColor(x, y, {uint8_t(x * 12), uint8_t(y * 25), 7, 255});
  icon.SetPixelColor(3, 2, {50, 60, 70, 0});
  const std::vector<uint8_t> bytes = IconFileBytes(icon);
  // The 20-byte colour row is already a multiple of 4; the 20-bit mask row needs 3 bytes, padded
  // to 4.
  const size_t colourRow = 20, maskRow = 4;
  // A 6-byte header and one 16-byte entry make 22, then a 40-byte info header, 256 four-byte
  // palette entries and 24 bytes for each of 10 rows: 1326 bytes.
  ASSERT_EQ(bytes.size(), 22 + 40 + 1024 + (colourRow + maskRow) * 10);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(bytes[6], 20);  // width, height
  EXPECT_EQ(bytes[7], 10);
  EXPECT_EQ(bytes[8], 0);   // 256 colours
  EXPECT_EQ(bytes[10], 1);  // planes
  EXPECT_EQ(bytes[12], 8);  // bits
  EXPECT_EQ(U32(bytes, 14), bytes.size() - 22);
  EXPECT_EQ(U32(bytes, 18), 22u);
  // Offset 30 is 22 + 8, the info header's height field.
  EXPECT_EQ(U32(bytes, 22), 40u);
  EXPECT_EQ(U32(bytes, 30), 20u);  // height doubled

  // Our icon reader sees the same colours, the masked pixel transparent.
  const auto groups = ReadIconGroups(bytes);
  ASSERT_EQ(groups.size(), 1u);
  TBitmap back;
  ASSERT_TRUE(DecodeIconGroup(groups[0], back));
  ASSERT_EQ(back.Width(), 20);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const TRGBQuad c = back.PixelColor(x, y);
      if (x == 3 && y == 2) {
        EXPECT_EQ(c.rgbReserved, 0);
      } else {
        EXPECT_EQ(c.rgbReserved, 255);
        // 20 x values times 10 y values give 200 colours, which fit in 256 entries, so every
        // opaque pixel must come back exact, not merely close.
        EXPECT_EQ(Rgb(c), Rgb(icon.PixelColor(x, y))) << x << "," << y;
      }
    }

  EXPECT_EQ(ErrorOf([] { IconFileBytes(TBitmap()); }), "Bitmap image is not valid");
}

TEST(SaveFileAs, ByTheFilesReader) {
  TempFolder dir;
  const fs::path source = dir.path() / "a.bmp";
  test::FlatPicture(7, 5, {1, 2, 3, 255}).SaveToFile(source);
  for (TExportKind kind : {TExportKind::Bmp, TExportKind::Jpeg, TExportKind::Gif}) {
    const fs::path target = dir.path() / ("b" + std::string(ExportExtension(kind)));
    ASSERT_TRUE(SaveFileAs(source, kind, target));
    auto reader = CreateReaderForFile(target.string());
    reader->LoadFromFile(target);
    EXPECT_EQ(reader->Width(), 7);
    EXPECT_EQ(reader->Height(), 5);
    const TRGBQuad c = reader->PixelColor(3, 3);
    // The fill {1, 2, 3} is red 3 and blue 1; the tolerance of 2 covers JPEG loss.
    EXPECT_NEAR(c.rgbRed, 3, 2);
    EXPECT_NEAR(c.rgbBlue, 1, 2);
  }
  // No reader: nothing written, nothing said.
  test::FlatPicture(2, 2, {}).SaveToFile(dir.path() / "c.unknownext");
  EXPECT_FALSE(SaveFileAs(dir.path() / "c.unknownext", TExportKind::Bmp, dir.path() / "d.bmp"));
  EXPECT_FALSE(fs::exists(dir.path() / "d.bmp"));
}

void WriteBytes(const fs::path& file, const Bytes& bytes) {
  TMemoryStream stream(bytes);
  stream.SaveToFile(file);
}

TEST(ExtractAllIcons, NamesProgressAndEveryKind) {
  TempFolder dir;
  const fs::path library = dir.path() / "tools.icl";
  WriteBytes(library, makeNeLibrary(12));
  EXPECT_EQ(CountIcons(library), 12);
  // The stem keeps everything up to the last dot, then come " - ", the index padded to four digits
  // and the kind's extension.
  EXPECT_EQ(ExtractedIconName("/x/a.b.exe", "/out", 7, TExportKind::Gif), "/out/a.b - 0007.gif");
  for (TExportKind kind :
       {TExportKind::Bmp, TExportKind::Jpeg, TExportKind::Gif, TExportKind::Ico}) {
    std::vector<int> steps;
    int begun = -1;
    const int n =
        ExtractAllIcons(library, dir.path(), kind,
                        {[&](int count) { begun = count; }, [&](int i) { steps.push_back(i); }});
    EXPECT_EQ(n, 12);
    EXPECT_EQ(begun, 12);
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps.back(), 11);
    for (int i = 0; i < 12; ++i) {
      const fs::path file = ExtractedIconName(library, dir.path(), i, kind);
      ASSERT_TRUE(fs::exists(file)) << file;
      auto reader = CreateReaderForFile(file.string());
      reader->LoadFromFile(file);
      ASSERT_EQ(reader->Width(), 32) << file;
      // Icon i is filled with 0x010203 * (i + 1), so icon 11 is 0x0C1824; each channel may be off
      // by 3 to allow for JPEG.
      const uint32_t want = 0x010203u * (i + 1);
      const uint32_t got = Rgb(reader->PixelColor(10, 10));
      for (int shift : {0, 8, 16})
        EXPECT_NEAR(int(got >> shift & 255), int(want >> shift & 255), 3) << file;
    }
  }
  EXPECT_TRUE(fs::exists(dir.path() / "tools - 0011.ico"));
  EXPECT_FALSE(fs::exists(dir.path() / "tools - 0012.ico"));
}

TEST(ExtractAllIcons, DamagedIconStopsAndKeepsWhatWasWritten) {
  TempFolder dir;
  Bytes bytes = makeNeLibrary(3);
  // The third icon's image becomes a PNG whose header is sound and whose data is not.
  const Bytes dib = makeIconDib(32, 32, 0, false);
  auto at = bytes.begin();
  // The search key is the first 16 header bytes of a 32 x 32 builder image; each search resumes
  // one byte past the previous hit, so the third hit is image 2.
  for (int found = 0; found < 3; ++found) {
    if (found > 0) ++at;
    at = std::search(at, bytes.end(), dib.begin(), dib.begin() + 16);
    ASSERT_NE(at, bytes.end());
  }
  // A PNG signature and an IHDR for 32 x 32, 8 bits, colour type 6, without its CRC; the old image
  // bytes follow it.
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,  0, 0, 13, 'I', 'H', 'D',
                     'R',  0,   0,   0,   32,   0,    0,    0,    32, 8, 6, 0,  0,   0};
  // Overwritten in place, so the size and every offset stay and the library still counts 3 icons.
  std::copy(png.begin(), png.end(), at);
  const fs::path library = dir.path() / "bad.dll";
  WriteBytes(library, bytes);
  ASSERT_EQ(CountIcons(library), 3);
  EXPECT_EQ(ErrorOf([&] { ExtractAllIcons(library, dir.path(), TExportKind::Bmp); }),
            "Bitmap image is not valid");
  // Images written before the failure stay; none is made for the failing index.
  EXPECT_TRUE(fs::exists(dir.path() / "bad - 0000.bmp"));
  EXPECT_TRUE(fs::exists(dir.path() / "bad - 0001.bmp"));
  EXPECT_FALSE(fs::exists(dir.path() / "bad - 0002.bmp"));
}

}  // namespace
}  // namespace pixolet
