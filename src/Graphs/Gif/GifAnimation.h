#pragma once
// Every frame of a GIF file (TGifImage) and the composition of frames onto one picture
// (TGifCanvas), for playing animations. The still reader TGIFGraphic serves everything else.
//
// Loading keeps what damaged data allows: a file cut short keeps the frames read so far (a
// frame cut inside its image data keeps the rows decoded, the rest at index 0); a frame whose
// LZW data is corrupt ends the animation before it; bytes after the last frame that are no
// GIF block are ignored. A file without a single usable frame throws.
//
// Bounded: the logical screen holds at most kMaxBitmapPixels; the frames' indices and
// palettes together take at most MaxFrameBytes() (a file needing more keeps the frames that
// fit, or is invalid when the first does not); a frame costs its pixels plus 1 KiB, and needs
// at least 11 bytes of the file.
// Neither class is thread-safe; a loaded TGifImage may be read from any one thread at a time.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/Stream.h"

namespace pixolet {

struct TGifFrame {
  TRect Rect;     // on the logical screen, clipped to it (may be empty)
  int Delay = 0;  // graphic-control delay in hundredths of a second (0 without one)
  bool HasGraphicControl = false;
  int Disposal = 0;               // 1 keep, 2 background, 3 previous; 0 when unknown or absent
  int TransparentIndex = -1;      // -1 without transparency
  std::vector<TRGBQuad> Palette;  // local table, else global, else a gray ramp; 256 entries
  std::vector<uint8_t> Indices;   // Rect.Width() x Rect.Height(), rows top-down, de-interlaced
};

// Whether the file holds more than one image, from its blocks alone (no image data is decoded):
// what the image tools need to know before the view has loaded the file. False for a file that
// cannot be read or is no GIF.
bool IsGifAnimation(const std::filesystem::path& file);

class TGifImage {
 public:
  // Throws EStreamError when the file cannot be read, else as LoadFromStream.
  void LoadFromFile(const std::filesystem::path& file);
  // Reads from the stream's position. Replaces the frames (none are left after a throw).
  // Throws EInvalidGraphic "Invalid GIF Image" (bad signature or screen, no usable frame, too
  // large), EGraphicCompression (the first frame's LZW data is corrupt).
  void LoadFromStream(TStream& stream);

  int Width() const { return width_; }  // logical screen (a 0 side: the first frame's)
  int Height() const { return height_; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  // Throws std::out_of_range for an index outside 0..FrameCount()-1.
  const TGifFrame& Frame(int index) const { return frames_.at(static_cast<size_t>(index)); }
  void Clear();

  // Differs after every load or Clear, so a composed canvas can tell it is out of date.
  uint64_t Serial() const { return serial_; }

  // A tighter budget for fuzzing and thumbnails.
  int64_t MaxFrameBytes() const { return maxFrameBytes_; }
  void SetMaxFrameBytes(int64_t bytes) { maxFrameBytes_ = bytes; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<TGifFrame> frames_;
  uint64_t serial_ = 0;
  int64_t maxFrameBytes_ = kMaxAnimationBytes;
};

// Composes frames in order onto a 24-bit canvas of the screen size, as a GIF player shows them:
// before frame i, frame i-1's disposal is applied (2: its rectangle becomes white, the
// background; 3: the canvas goes back to what it was before frame i-1); transparent pixels of a
// frame leave the canvas as it is.
class TGifCanvas {
 public:
  // Draws frame `index` of gif after applying the previous frame's disposal; index 0 starts
  // over from a white canvas. Any other index than the one after the last shown (or another
  // gif, or the same one loaded again) composes frames 0..index afresh. Returns the canvas.
  // Throws std::out_of_range for an index outside the frames, EOutOfResources for a screen
  // beyond the pixel limit.
  const TBitmap& Show(const TGifImage& gif, int index);
  const TBitmap& Bitmap() const { return bitmap_; }
  void Clear();

 private:
  void StartOver(const TGifImage& gif);
  void Compose(const TGifImage& gif, int index);
  void Dispose(const TGifFrame& frame);
  void Save(const TRect& rect);
  void Draw(const TGifFrame& frame);
  void FillWhite(const TRect& rect);

  TBitmap bitmap_;
  uint64_t serial_ = 0;
  int next_ = -1;  // the index Show continues with; -1: start over
  TRect savedRect_;
  std::vector<uint8_t> saved_;  // the canvas under savedRect_ before a disposal-3 frame
};

}  // namespace pixolet
