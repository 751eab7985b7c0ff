/*
 * Reads the first frame of a HIPS sequence from a stream into a TLinearBitmap. LoadFromStream
 * collects the stream's bytes, and ReadHeader walks the text header one line at a time through
 * Lines and checks its counts. FirstFrame then finds the frame bytes from the data start that
 * ReadHeader records. A gray frame is copied as it is under a gray-ramp palette, while FillColour
 * rearranges the colour formats into blue-green-red lines. THIPSGraphic loads the picture class's
 * HIPS files through a temporary THIPSLoader.
 */
#include "Graphs/ImageSource/HIPSLoader.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/graphics/DecodeLimits.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

[[noreturn]] void DataError() {
  throw ELinearBitmap("Error in bitmap data");
}
[[noreturn]] void Unsupported() {
  throw ELinearBitmap("Unsupported bitmap format");
}

// Header lines, each without its line break; a header that ends before "." is damaged.
class Lines {
 public:
  explicit Lines(std::span<const uint8_t> data) : data_(data) {}
  // The search is limited to the bytes that remain, and pos_ moves past the '\n'. The returned
  // view points into data_, so it is valid only while the data lives. Running out of data, or a
  // last line without '\n', throws DataError.
  std::string_view Next() {
    if (pos_ >= data_.size()) DataError();
    const auto* begin = reinterpret_cast<const char*>(data_.data()) + pos_;
    const void* end = std::memchr(begin, '\n', data_.size() - pos_);
    if (!end) DataError();
    const size_t length = static_cast<const char*>(end) - begin;
    pos_ += length + 1;
    return {begin, length};
  }
  int Number() {
    // Spaces are trimmed first. Anything ParseInt32 rejects is a data error rather than a zero.
    const std::optional<int32_t> n = ParseInt32(Trim(Next()));
    if (!n) DataError();
    return *n;
  }
  size_t Position() const { return pos_; }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

struct Header {
  int frames = 0, rows = 0, cols = 0, format = 0;
  size_t dataStart = 0;
  // Format 0 gives 1 byte, format 37 gives 4 bytes, and formats 3 and 35 give 3 bytes. Format 3 is
  // planar, but it still takes 3 bytes per pixel in total.
  int BytesPerPixel() const { return format == 0 ? 1 : format == 37 ? 4 : 3; }
};

Header ReadHeader(std::span<const uint8_t> data) {
  Lines lines(data);
  if (Trim(lines.Next()) != "HIPS") DataError();
  lines.Next();  // original name
  lines.Next();  // sequence name
  Header h;
  h.frames = lines.Number();
  lines.Next();  // original date
  h.rows = lines.Number();
  h.cols = lines.Number();
  if (Trim(lines.Next()) != "8") Unsupported();  // bits per pixel
  lines.Next();                                  // bit packing
  h.format = lines.Number();
  if (h.format != 0 && h.format != 3 && h.format != 35 && h.format != 37) Unsupported();
  if (h.frames < 1 || h.frames > kMaxHipsFrames) Unsupported();
  if (h.rows <= 0 || h.cols <= 0) DataError();
  // Skips the history and description lines. If no "." line arrives, Next throws DataError at the
  // end of the data.
  while (Trim(lines.Next()) != ".") {
  }
  h.dataStart = lines.Position();
  return h;
}

// The first frame's bytes: at the start of the data, or, when more than the frames follow
// (a parameter section in between), where the frames end at the end of the data.
std::span<const uint8_t> FirstFrame(std::span<const uint8_t> data, const Header& h) {
  const auto rest = data.subspan(h.dataStart);
  // Worked example: 100 rows and 200 columns make 20000 pixels; format 35 makes frameBytes 60000;
  // 2 frames make 120000. If rest holds 120500 bytes, start is 500 and the parameter section is
  // skipped. If rest holds between 60000 and 120000 bytes, start is 0. Because pixels and
  // frameBytes are first bounded by rest.size() and frames by kMaxHipsFrames, none of the products
  // can overflow 64 bits.
  const uint64_t pixels = uint64_t(h.rows) * uint64_t(h.cols);
  if (pixels > rest.size()) DataError();  // checked before it is multiplied again
  const uint64_t frameBytes = pixels * h.BytesPerPixel();
  if (frameBytes > rest.size()) DataError();
  const uint64_t allFrames = frameBytes * h.frames;
  // Since allFrames is at least frameBytes, start + frameBytes never passes the end of rest.
  const size_t start = allFrames < rest.size() ? rest.size() - allFrames : 0;
  return rest.subspan(start, frameBytes);
}

// Format 3 takes a pixel's red, green and blue bytes from three planes of rows × columns bytes
// each. Formats 35 and 37 read the bytes in order, and 37 skips each pixel's leading byte. Every
// output pixel is written as blue, green, red.
void FillColour(const Header& h, std::span<const uint8_t> frame, TLinearBitmap& bitmap) {
  const size_t plane = size_t(h.rows) * h.cols;
  for (int y = 0; y < h.rows; ++y) {
    uint8_t* out = bitmap.ScanLine(y);
    for (int x = 0; x < h.cols; ++x) {
      const size_t i = size_t(y) * h.cols + x;
      uint8_t red, green, blue;
      if (h.format == 3) {
        red = frame[i], green = frame[plane + i], blue = frame[2 * plane + i];
      } else {
        const uint8_t* p = &frame[i * h.BytesPerPixel() + (h.format == 37 ? 1 : 0)];
        red = p[0], green = p[1], blue = p[2];
      }
      out[3 * x] = blue;
      out[3 * x + 1] = green;
      out[3 * x + 2] = red;
    }
  }
}

}  // namespace

bool THIPSLoader::CanLoad(std::string_view extension) const {
  const std::string ext = UpperExtension(extension);
  return ext == "HIP" || ext == "HIPS";
}

void THIPSLoader::LoadFromStream(TStream& stream, std::string_view, TLinearBitmap& bitmap) {
  std::vector<uint8_t> holder;
  const auto data = StreamBytes(stream, holder);
  const Header h = ReadHeader(data);
  const auto frame = FirstFrame(data, h);
  if (h.format == 0) {
    bitmap.New(h.cols, h.rows, TPixelFormat::pf8bit);
    // 768 bytes is 256 palette entries of 3 bytes each. The frame, rows × columns bytes, is then
    // copied in one block.
    std::memcpy(bitmap.Palette(), GrayRampPalette().data(), 768);
    std::memcpy(bitmap.Map(), frame.data(), frame.size());
  } else {
    bitmap.New(h.cols, h.rows, TPixelFormat::pf24bit);
    FillColour(h, frame, bitmap);
  }
  // The stream is marked as fully read, even though parameter bytes or later frames were never
  // read.
  stream.SetPosition(stream.Size());
}

namespace loaders {

void THIPSGraphic::LoadFromStream(TStream& stream) {
  // LoadFromStream ignores its extension argument, so "HIPS" here has no effect.
  THIPSLoader().LoadFromStream(stream, "HIPS", bitmap_);
}

}  // namespace loaders

}  // namespace pixolet
