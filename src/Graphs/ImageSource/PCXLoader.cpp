/*
 * Converts between PCX data and the linear bitmap. Saving builds the whole file in memory (header,
 * run-length lines and, for 8-bit pictures, the palette trailer) and writes it in one call.
 * Loading takes the stream's bytes and checks the header. It then bounds the picture size by the
 * data present and decodes the lines through a run reader that keeps its state across lines. For
 * 8-bit pictures, the palette is read last from the end of the data.
 */
#include "Graphs/ImageSource/PCXLoader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kTrailerSize = 769;  // the byte 12 and 256 entries red, green, blue
constexpr uint8_t kPaletteMarker = 12;
// The largest count that fits in one count byte: 0xC0 + 63 = 0xFF.
constexpr int kMaxRun = 63;

[[noreturn]] void DataError() {
  throw ELinearBitmap("Error in bitmap data");
}

void PutU16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> HeaderBytes(int width, int height, int planes) {
  std::vector<uint8_t> h = {10, 5, 1, 8};  // manufacturer, version, run-length, bits
  PutU16(h, 0);
  PutU16(h, 0);
  // The window runs from (0, 0) to (width - 1, height - 1); the reader adds 1 back.
  PutU16(h, static_cast<unsigned>(width - 1));
  PutU16(h, static_cast<unsigned>(height - 1));
  PutU16(h, 96);
  PutU16(h, 96);
  h.resize(h.size() + 48 + 1, 0);  // header palette, reserved
  h.push_back(static_cast<uint8_t>(planes));
  PutU16(h, static_cast<unsigned>(width));  // bytes per line, not rounded to even
  h.resize(kHeaderSize, 0);
  return h;
}

// Runs of equal bytes within one line; a single byte that looks like a run count is escaped.
void EncodeLine(const uint8_t* line, size_t count, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < count) {
    const uint8_t value = line[i];
    size_t run = 1;
    while (i + run < count && run < kMaxRun && line[i + run] == value) ++run;
    // Example: 7, 7, 7 becomes C3 07; a lone 0x20 is written as it is; a lone 0xC5 becomes C1 C5;
    // 100 equal bytes become FF v E5 v.
    if (run >= 2 || value >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 + run));
    out.push_back(value);
    i += run;
  }
}

struct Header {
  int width = 0, height = 0, planes = 0, bytesPerLine = 0;
};

Header ReadHeader(ByteReader& r) {
  // All fields are read before any check, and the Seek to 128 then skips whatever the header holds
  // past the bytes-per-line field.
  const uint8_t manufacturer = r.U8();
  r.U8();  // version
  const uint8_t encoding = r.U8();
  const uint8_t bits = r.U8();
  const uint16_t xMin = r.U16LE(), yMin = r.U16LE(), xMax = r.U16LE(), yMax = r.U16LE();
  r.Skip(4 + 48 + 1);  // resolution, header palette, reserved
  Header h;
  h.planes = r.U8();
  h.bytesPerLine = r.U16LE();
  r.Seek(kHeaderSize);
  if (manufacturer != 10 || encoding != 1 || xMax < xMin || yMax < yMin) DataError();
  if (bits != 8 || (h.planes != 1 && h.planes != 3))
    throw ELinearBitmap("Unsupported pixel format");
  // Inclusive bounds: xMin 0 and xMax 639 give a width of 640.
  h.width = xMax - xMin + 1;
  h.height = yMax - yMin + 1;
  // Extra bytes per plane line are decoded and then dropped by the loader.
  if (h.bytesPerLine < h.width) DataError();
  return h;
}

// Run-length decoding over the whole picture; a run may carry over into the next line.
class RunReader {
 public:
  explicit RunReader(ByteReader& r) : r_(r) {}
  void Line(uint8_t* out, size_t count) {
    for (size_t i = 0; i < count;) {
      // pending_ survives between calls, so a run that ends the previous line is finished first.
      if (pending_ == 0) Next();
      const size_t n = std::min<size_t>(pending_, count - i);
      std::memset(out + i, value_, n);
      i += n;
      pending_ -= n;
    }
  }

 private:
  void Next() {
    const uint8_t b = r_.U8();
    pending_ = 1;
    value_ = b;
    if (b >= 0xC0) {
      // A count byte of 0xC0 yields no bytes; Line then reads the next pair.
      pending_ = b - 0xC0u;
      value_ = r_.U8();
    }
  }
  ByteReader& r_;
  size_t pending_ = 0;
  uint8_t value_ = 0;
};

void ReadPalette(std::span<const uint8_t> data, TLinearBitmap& bitmap) {
  uint8_t* pal = bitmap.Palette();
  // The trailer is looked for in the last 769 bytes of all the data, not right after the decoded
  // lines.
  if (data.size() < kHeaderSize + kTrailerSize ||
      data[data.size() - kTrailerSize] != kPaletteMarker) {
    // Without the palette the indices are taken as gray levels.
    std::memcpy(pal, GrayRampPalette().data(), 768);
    return;
  }
  const uint8_t* rgb = data.data() + data.size() - kTrailerSize + 1;
  for (int i = 0; i < 256; ++i) {
    // The file stores red, green, blue; the bitmap's palette is blue, green, red.
    pal[3 * i] = rgb[3 * i + 2];
    pal[3 * i + 1] = rgb[3 * i + 1];
    pal[3 * i + 2] = rgb[3 * i];
  }
}

}  // namespace

bool TPCXLoader::CanLoad(std::string_view extension) const {
  return UpperExtension(extension) == "PCX";
}

void TPCXLoader::LoadFromStream(TStream& stream, std::string_view, TLinearBitmap& bitmap) {
  std::vector<uint8_t> holder;
  const auto data = StreamBytes(stream, holder);
  // The callback given to the reader raises "Error in bitmap data".
  ByteReader r(data, [] { DataError(); });
  const Header h = ReadHeader(r);
  const size_t lineBytes = size_t(h.bytesPerLine) * h.planes;
  // A run of 63 bytes takes two bytes of data: bound the picture by the data present.
  if (lineBytes * h.height > r.Remaining() * (kMaxRun / 2 + 1)) DataError();
  bitmap.New(h.width, h.height, h.planes == 1 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
  std::vector<uint8_t> line(lineBytes);
  RunReader runs(r);
  for (int y = 0; y < h.height; ++y) {
    runs.Line(line.data(), line.size());
    uint8_t* out = bitmap.ScanLine(y);
    if (h.planes == 1) {
      std::memcpy(out, line.data(), h.width);
      continue;
    }
    // A 24-bit line holds the red, then green, then blue plane, each bytesPerLine long; they are
    // interleaved into blue-green-red pixels.
    const uint8_t* red = line.data();
    const uint8_t* green = red + h.bytesPerLine;
    const uint8_t* blue = green + h.bytesPerLine;
    for (int x = 0; x < h.width; ++x) {
      out[3 * x] = blue[x];
      out[3 * x + 1] = green[x];
      out[3 * x + 2] = red[x];
    }
  }
  if (h.planes == 1) ReadPalette(data, bitmap);
  // The stream is moved past every byte handed to the decoder, trailer included.
  stream.SetPosition(stream.Position() + static_cast<int64_t>(data.size()));
}

void TPCXLoader::SaveToStream(TStream& stream, std::string_view extension,
                              const TLinearBitmap& bitmap) {
  if (!CanSave(extension)) throw EUnsupportedFileFormat("Unsupported file format");
  const bool gray8 = bitmap.PixelFormat() == TPixelFormat::pf8bit;
  // An absent picture is refused here too, before any bytes are built.
  if (!bitmap.Present() || (!gray8 && bitmap.PixelFormat() != TPixelFormat::pf24bit))
    throw ELinearBitmap("Unsupported pixel format");
  const int w = bitmap.Width();
  std::vector<uint8_t> out = HeaderBytes(w, bitmap.Height(), gray8 ? 1 : 3);
  std::vector<uint8_t> plane(w);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* line = bitmap.ScanLine(y);
    if (gray8) {
      EncodeLine(line, w, out);
      continue;
    }
    for (int channel = 2; channel >= 0; --channel) {  // red, green, blue from B, G, R
      for (int x = 0; x < w; ++x) plane[x] = line[3 * x + channel];
      EncodeLine(plane.data(), w, out);
    }
  }
  if (gray8) {
    out.push_back(kPaletteMarker);
    const uint8_t* pal = bitmap.Palette();
    for (int i = 0; i < 256; ++i) {
      out.push_back(pal[3 * i + 2]);
      out.push_back(pal[3 * i + 1]);
      out.push_back(pal[3 * i]);
    }
  }
  // Nothing reaches the stream until the whole file is built, so a throw above writes nothing.
  stream.Write(out.data(), out.size());
}

namespace loaders {

void TPCXGraphic::LoadFromStream(TStream& stream) {
  // The loader has no fields, so a temporary one serves; "PCX" passes the CanSave check.
  TPCXLoader().LoadFromStream(stream, "PCX", bitmap_);
}

void TPCXGraphic::SaveToStream(TStream& stream) const {
  TPCXLoader().SaveToStream(stream, "PCX", bitmap_);
}

}  // namespace loaders

}  // namespace pixolet
