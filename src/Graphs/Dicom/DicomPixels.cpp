// The pixel data a DICOM or Genesis header points to, as an 8-bit gray picture for the zooming
// view: samples unpacked, put in the data's byte order, mapped to 0..255, rows widened to a
// multiple of 8.

#include <algorithm>
#include <limits>

#include "Graphs/Dicom/DICOM.h"

namespace pixolet {
namespace {

constexpr char kNotEnoughData[] = "This file does not have enough data for the image size.";
constexpr char kNoImageSize[] = "This file gives its image no rows or no columns.";

// Samples as 16-bit values. 12 bits: every 3 bytes b0 b1 b2 hold two samples, (b0 << 4) |
// (b1 & 0x0F) and (b1 & 0xF0) | (b2 >> 4) | ((b2 & 0x0F) << 8).
std::vector<uint16_t> Samples(std::span<const uint8_t> data, size_t count, int bits,
                              bool littleEndian) {
  std::vector<uint16_t> s(count);
  if (bits == 8) {
    std::copy_n(data.begin(), count, s.begin());
  } else if (bits == 16) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t a = data[2 * i], b = data[2 * i + 1];
      s[i] = littleEndian ? static_cast<uint16_t>(b << 8 | a) : static_cast<uint16_t>(a << 8 | b);
    }
  } else {
    for (size_t i = 0; i < count; i += 2) {
      const size_t at = i / 2 * 3;
      const uint8_t b0 = data[at], b1 = data[at + 1];
      s[i] = static_cast<uint16_t>(b0 << 4 | (b1 & 0x0F));
      if (i + 1 < count) {
        const uint8_t b2 = data[at + 2];
        s[i + 1] = static_cast<uint16_t>((b1 & 0xF0) | b2 >> 4 | (b2 & 0x0F) << 8);
      }
    }
  }
  return s;
}

// Minimum to 0, maximum to 255; all equal samples give 0.
void MapToBytes(std::vector<uint16_t>& s) {
  if (s.empty()) return;
  const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
  const uint32_t min = *lo, range = *hi - *lo;
  for (uint16_t& v : s) v = range == 0 ? 0 : static_cast<uint16_t>((v - min) * 255u / range);
}

}  // namespace

TDicomPixels LoadDicomPixels(std::span<const uint8_t> file, const TDicomHeader& header) {
  TDicomPixels out;
  const int bits = header.BitsAllocated;
  if (!header.HeaderRead || !header.PixelDataPresent || (bits != 8 && bits != 12 && bits != 16))
    return out;
  const uint64_t columns = header.Columns, rows = header.Rows;
  if (columns == 0 || rows == 0) {
    out.Messages.push_back(kNoImageSize);
    return out;
  }
  // Data size = (columns × rows × bits + 7) div 8, checked against the bytes present.
  const uint64_t available =
      header.PixelDataOffset <= file.size() ? file.size() - header.PixelDataOffset : 0;
  const uint64_t maxSamples = (std::numeric_limits<uint64_t>::max() - 7) / 16;
  if (columns > maxSamples / rows || (columns * rows * bits + 7) / 8 > available) {
    out.Messages.push_back(kNotEnoughData);
    return out;
  }
  const uint64_t width = (columns + 7) / 8 * 8;  // black columns up to a multiple of 8
  if (width * rows > static_cast<uint64_t>(kMaxBitmapPixels))
    throw EOutOfResources("DICOM image too large");
  const size_t count = columns * rows;
  const size_t size = (count * bits + 7) / 8;
  std::vector<uint16_t> s =
      Samples(file.subspan(header.PixelDataOffset, size), count, bits, header.LittleEndian);
  if (header.BitsStored > 8)
    MapToBytes(s);
  else
    for (uint16_t& v : s) v = std::min<uint16_t>(v, 255);

  out.Bitmap.SetPixelFormat(TPixelFormat::pf8bit);
  std::vector<TRGBQuad> gray(256);
  for (int i = 0; i < 256; ++i) {
    const auto g = static_cast<uint8_t>(i);
    gray[i] = {g, g, g, 0};
  }
  out.Bitmap.SetPalette(std::move(gray));
  out.Bitmap.SetSize(static_cast<int>(width), static_cast<int>(rows));
  for (uint64_t y = 0; y < rows; ++y) {
    uint8_t* line = out.Bitmap.ScanLine(static_cast<int>(y));
    const uint16_t* src = s.data() + y * columns;
    for (uint64_t x = 0; x < columns; ++x) line[x] = static_cast<uint8_t>(src[x]);
  }
  out.Loaded = true;
  return out;
}

TDicomPixels LoadDicomPixels(const std::filesystem::path& file, const TDicomHeader& header) {
  TMemoryStream stream;
  stream.LoadFromFile(file);
  return LoadDicomPixels(stream.Bytes(), header);
}

TDicomPixels LoadDicomFile(std::span<const uint8_t> file) {
  const TDicomHeader header = ReadDicomHeader(file, false);
  TDicomPixels out;
  if (header.HeaderRead && header.PixelDataPresent) out = LoadDicomPixels(file, header);
  out.Messages.insert(out.Messages.begin(), header.Messages.begin(), header.Messages.end());
  if (!header.HeaderRead) out.Messages.push_back("Unable to load DICOM header segment.");
  return out;
}

TDicomPixels LoadDicomFile(const std::filesystem::path& file) {
  TMemoryStream stream;
  try {
    stream.LoadFromFile(file);
  } catch (const EStreamError&) {
    return {{}, {}, {"Unable to load DICOM header segment."}};
  }
  return LoadDicomFile(stream.Bytes());
}

}  // namespace pixolet
