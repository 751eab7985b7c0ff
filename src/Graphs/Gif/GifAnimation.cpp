#include "Graphs/Gif/GifAnimation.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include "Graphs/Decoders/GIFLZWDecoder.h"
#include "Graphs/Gif/GifBlocks.h"

namespace pixolet {

namespace {

constexpr std::string_view kGIF = "GIF";

[[noreturn]] void Invalid() {
  ThrowInvalid(kGIF);
}

// Thrown by the byte reader when the data ends inside a block.
struct TCut {};

uint64_t NextSerial() {
  static std::atomic<uint64_t> serial{0};
  return ++serial;
}

struct TGraphicControl {
  bool Present = false;
  int Delay = 0, Disposal = 0, Transparent = -1;
};

// The graphic control extension after its label; one whose first sub-block is shorter than
// the 4 bytes it needs is ignored.
TGraphicControl ReadGraphicControl(ByteReader& r) {
  TGraphicControl gc;
  const uint8_t size = r.U8();
  if (size == 0) return gc;
  const auto b = r.Bytes(size);
  SkipGifSubBlocks(r);
  if (size < 4) return gc;
  gc.Present = true;
  const int disposal = (b[0] >> 2) & 7;
  gc.Disposal = disposal <= 3 ? disposal : 0;
  gc.Delay = b[1] | b[2] << 8;
  if (b[0] & 1) gc.Transparent = b[3];
  return gc;
}

// Decodes the frame's LZW data; rows are decoded whole (the stored width) and clipped to the
// frame's rectangle. Data that ends early leaves the rest at index 0.
void DecodeFrame(TGifFrame& f, const TGifDescriptor& d, uint32_t width, uint32_t height,
                 uint8_t codeSize, std::span<const uint8_t> data) {
  TGIFLZWDecoder decoder(codeSize);
  std::vector<uint8_t> row(width);
  const size_t frameWidth = static_cast<size_t>(f.Rect.Width());
  size_t consumed = 0;
  for (uint32_t n = 0; n < height; ++n) {
    const uint32_t y = d.Interlaced ? GifInterlacedRow(n, height) : n;
    const int64_t frameRow = int64_t{d.Top} + y - f.Rect.Top;
    if (!d.Interlaced && frameRow >= f.Rect.Height()) break;  // the rest is off the screen
    consumed += decoder.Decode(data.subspan(consumed), row);
    const size_t produced = decoder.Produced();
    if (frameRow >= 0 && frameRow < f.Rect.Height())
      std::memcpy(f.Indices.data() + static_cast<size_t>(frameRow) * frameWidth, row.data(),
                  std::min(produced, frameWidth));
    if (produced < width) break;  // the data ends early
  }
}

// Reads the blocks after the logical screen descriptor into frames. Stops at the trailer, at
// bytes that are no block, before a frame with damaged image data or beyond the budget, and
// (by TCut) where the data ends inside a block.
class TFrameReader {
 public:
  TFrameReader(ByteReader& r, const TGifScreen& screen, int64_t budget)
      : r_(r), screen_(screen), budget_(budget) {
    cm_.SetSource(8, 1, csIndexed, 0);
  }

  void ReadAll() {
    try {
      for (;;) {
        const uint8_t block = r_.U8();
        if (block == 0x21)
          ReadExtension();
        else if (block != 0x2C || !ReadFrame())
          break;
      }
    } catch (const TCut&) {
      // Keep the frames read so far.
    }
    if (Frames.empty()) Invalid();
  }

  std::vector<TGifFrame> Frames;
  int Width = 0, Height = 0;

 private:
  void ReadExtension() {
    if (r_.U8() == 0xF9)
      control_ = ReadGraphicControl(r_);
    else
      SkipGifSubBlocks(r_);
  }

  // The logical screen, whose 0 sides take the first frame's.
  void SetScreen(const TGifDescriptor& d) {
    Width = screen_.Width != 0 ? screen_.Width : d.Width;
    Height = screen_.Height != 0 ? screen_.Height : d.Height;
    const int64_t pixels = int64_t{Width} * Height;
    if (pixels == 0 || pixels > kMaxBitmapPixels) Invalid();
  }

  // After the image separator; false when the animation ends before this frame.
  bool ReadFrame() {
    const TGifDescriptor d = ReadGifDescriptor(r_);
    if (Frames.empty()) SetScreen(d);
    const uint32_t w = d.Width != 0 ? d.Width : static_cast<uint32_t>(Width);
    const uint32_t h = d.Height != 0 ? d.Height : static_cast<uint32_t>(Height);
    TGifFrame f;
    f.Rect.Left = std::min<int>(d.Left, Width);
    f.Rect.Top = std::min<int>(d.Top, Height);
    f.Rect.Right = static_cast<int>(std::min<int64_t>(int64_t{d.Left} + w, Width));
    f.Rect.Bottom = static_cast<int>(std::min<int64_t>(int64_t{d.Top} + h, Height));
    f.Delay = control_.Delay;
    f.HasGraphicControl = control_.Present;
    f.Disposal = control_.Disposal;
    f.TransparentIndex = control_.Transparent;
    control_ = {};  // it applies to one image
    const uint8_t codeSize = r_.U8();
    const std::vector<uint8_t> data = GatherGifSubBlocks(r_);

    const int64_t pixels = int64_t{f.Rect.Width()} * f.Rect.Height();
    const int64_t cost = pixels + 256 * int64_t{sizeof(TRGBQuad)};
    // The first frame must decode and fit, as the still reader's image must.
    if (used_ + cost > budget_ || codeSize < 2 || codeSize > 8) {
      if (Frames.empty()) Invalid();
      return false;
    }
    f.Palette = GifPalette(cm_, !d.LocalTable.empty() ? d.LocalTable : screen_.GlobalTable);
    f.Indices.assign(static_cast<size_t>(pixels), 0);
    try {
      if (pixels != 0) DecodeFrame(f, d, w, h, codeSize, data);
    } catch (const EGraphicCompression&) {
      if (Frames.empty()) throw;
      return false;
    }
    used_ += cost;
    Frames.push_back(std::move(f));
    return true;
  }

  ByteReader& r_;
  const TGifScreen& screen_;
  const int64_t budget_;
  int64_t used_ = 0;
  TColorManager cm_;
  TGraphicControl control_;
};

}  // namespace

void TGifImage::Clear() {
  width_ = height_ = 0;
  frames_.clear();
  serial_ = NextSerial();
}

void TGifImage::LoadFromFile(const std::filesystem::path& file) {
  TFileStream stream(file);
  LoadFromStream(stream);
}

bool IsGifAnimation(const std::filesystem::path& file) {
  try {
    TFileStream stream(file);
    ByteReader r(stream.Bytes(), [] { throw TCut{}; });
    ReadGifScreen(r);
    int images = 0;
    for (;;) {
      const uint8_t block = r.U8();
      if (block == 0x21) {
        r.Skip(1);  // the label
      } else if (block == 0x2C) {
        if (++images > 1) return true;
        ReadGifDescriptor(r);
        r.Skip(1);  // the LZW code size
      } else {
        return false;
      }
      SkipGifSubBlocks(r);
    }
  } catch (const std::exception&) {
    return false;
  } catch (const TCut&) {
    return false;
  }
}

void TGifImage::LoadFromStream(TStream& stream) {
  Clear();
  const int64_t start = stream.Position();
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> bytes = StreamBytes(stream, holder);
  ByteReader r(bytes, [] { throw TCut{}; });
  TGifScreen screen;
  try {
    screen = ReadGifScreen(r);
  } catch (const TCut&) {
    Invalid();
  }
  TFrameReader frames(r, screen, maxFrameBytes_);
  frames.ReadAll();
  width_ = frames.Width;
  height_ = frames.Height;
  frames_ = std::move(frames.Frames);
  stream.SetPosition(start + static_cast<int64_t>(r.Position()));
}

// ---- TGifCanvas ----

void TGifCanvas::Clear() {
  bitmap_ = TBitmap();
  serial_ = 0;
  next_ = -1;
  savedRect_ = {};
  saved_.clear();
}

const TBitmap& TGifCanvas::Show(const TGifImage& gif, int index) {
  if (index < 0 || index >= gif.FrameCount()) throw std::out_of_range("GIF frame index");
  if (index != 0 && index == next_ && serial_ == gif.Serial()) {
    Compose(gif, index);
    return bitmap_;
  }
  StartOver(gif);
  for (int k = 0; k <= index; ++k) Compose(gif, k);
  return bitmap_;
}

void TGifCanvas::StartOver(const TGifImage& gif) {
  Clear();
  bitmap_.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap_.SetSize(gif.Width(), gif.Height());
  FillWhite({0, 0, gif.Width(), gif.Height()});
  serial_ = gif.Serial();
  next_ = 0;
}

void TGifCanvas::Compose(const TGifImage& gif, int index) {
  if (index > 0) Dispose(gif.Frame(index - 1));
  const TGifFrame& frame = gif.Frame(index);
  if (frame.Disposal == 3) Save(frame.Rect);
  Draw(frame);
  next_ = index + 1;
}

void TGifCanvas::Dispose(const TGifFrame& frame) {
  if (frame.Disposal == 2) {
    FillWhite(frame.Rect);
  } else if (frame.Disposal == 3) {
    const size_t rowBytes = static_cast<size_t>(savedRect_.Width()) * 3;
    if (rowBytes == 0) return;  // nothing saved: an empty area has no buffer to copy from
    for (int y = 0; y < savedRect_.Height(); ++y)
      std::memcpy(bitmap_.ScanLine(savedRect_.Top + y) + savedRect_.Left * 3,
                  saved_.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
  }
}

void TGifCanvas::Save(const TRect& rect) {
  savedRect_ = rect;
  const size_t rowBytes = static_cast<size_t>(rect.Width()) * 3;
  saved_.resize(rowBytes * static_cast<size_t>(rect.Height()));
  if (saved_.empty()) return;
  for (int y = 0; y < rect.Height(); ++y)
    std::memcpy(saved_.data() + static_cast<size_t>(y) * rowBytes,
                bitmap_.ScanLine(rect.Top + y) + rect.Left * 3, rowBytes);
}

void TGifCanvas::Draw(const TGifFrame& frame) {
  const TRect& r = frame.Rect;
  const size_t width = static_cast<size_t>(r.Width());
  for (int y = 0; y < r.Height(); ++y) {
    const uint8_t* src = frame.Indices.data() + static_cast<size_t>(y) * width;
    uint8_t* dst = bitmap_.ScanLine(r.Top + y) + r.Left * 3;
    for (size_t x = 0; x < width; ++x, dst += 3) {
      const uint8_t index = src[x];
      if (index == frame.TransparentIndex) continue;
      const TRGBQuad c = index < frame.Palette.size() ? frame.Palette[index] : TRGBQuad{};
      dst[0] = c.rgbBlue;
      dst[1] = c.rgbGreen;
      dst[2] = c.rgbRed;
    }
  }
}

void TGifCanvas::FillWhite(const TRect& rect) {
  for (int y = rect.Top; y < rect.Bottom; ++y)
    std::memset(bitmap_.ScanLine(y) + rect.Left * 3, 0xFF, static_cast<size_t>(rect.Width()) * 3);
}

}  // namespace pixolet
