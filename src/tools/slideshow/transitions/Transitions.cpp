/*
 * Holds the pixel copies and the hash that the transition families share, and the two entry points
 * the show calls. RenderTransition checks the number and the pictures, matches out to them, and
 * draws both ends as plain copies. Each frame in between goes to one family: 118 to the fade, 119
 * to 122 to the pivot, then the rect and line tables, and any other number to the rank masks.
 * StretchFrame scales a drawn frame onto the screen bitmap by nearest pixel, writing four bytes
 * per screen pixel.
 */
#include "tools/slideshow/transitions/Transitions.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "tools/slideshow/transitions/TransitionKit.h"
#include "tools/slideshow/transitions/TransitionNames.h"

namespace pixolet {

namespace transitions {

void CopyShifted(const TFrame& f, const TBitmap& src, const TRect& clip, int dx, int dy) {
  // Clamping against 0 and f.W, and against dx and f.W + dx, keeps both the destination x and the
  // source x - dx inside the frame: with dx 10 on a frame 100 wide, columns 10..99 take source
  // columns 0..89.
  const int left = std::max({clip.Left, 0, dx});
  const int right = std::min({clip.Right, f.W, f.W + dx});
  const int top = std::max({clip.Top, 0, dy});
  const int bottom = std::min({clip.Bottom, f.H, f.H + dy});
  if (left >= right) return;
  const size_t bytes = static_cast<size_t>(right - left) * f.Bpp;
  // Each row is one memcpy of the whole clipped span, which relies on src and out sharing one
  // format.
  for (int y = top; y < bottom; ++y)
    std::memcpy(f.Out.ScanLine(y) + left * f.Bpp, src.ScanLine(y - dy) + (left - dx) * f.Bpp,
                bytes);
}

void StretchRect(const TFrame& f, const TBitmap& src, const TRect& source, const TRect& dest) {
  // An empty rectangle on either side draws nothing, which also keeps the divisions below from
  // dividing by zero.
  if (dest.Width() <= 0 || dest.Height() <= 0 || source.Width() <= 0 || source.Height() <= 0)
    return;
  // With equal sizes this becomes a shifted copy, and the shift dest - source puts source.Left
  // onto dest.Left.
  if (dest.Width() == source.Width() && dest.Height() == source.Height())
    return CopyShifted(f, src, dest, dest.Left - source.Left, dest.Top - source.Top);
  // Only the destination is clipped to the frame; the source rectangle must lie inside src,
  // because its rows and columns are not clipped.
  const int left = std::max(dest.Left, 0), right = std::min(dest.Right, f.W);
  const int top = std::max(dest.Top, 0), bottom = std::min(dest.Bottom, f.H);
  std::vector<int> columns;
  columns.reserve(static_cast<size_t>(std::max(0, right - left)));
  // Source byte offsets are worked out once per destination column and reused for every row, with
  // a 64-bit product against overflow. A source 50 wide stretched to 100 maps destination columns
  // 0 and 1 to source column 0, and 2 and 3 to column 1.
  for (int x = left; x < right; ++x)
    columns.push_back(
        (source.Left + static_cast<int>(int64_t{x - dest.Left} * source.Width() / dest.Width())) *
        f.Bpp);
  for (int y = top; y < bottom; ++y) {
    const int sy =
        source.Top + static_cast<int>(int64_t{y - dest.Top} * source.Height() / dest.Height());
    const uint8_t* in = src.ScanLine(sy);
    uint8_t* out = f.Out.ScanLine(y) + left * f.Bpp;
    // Branching on Bpp outside the inner loop gives memcpy a constant size.
    if (f.Bpp == 4) {
      for (int column : columns) std::memcpy(out, in + column, 4), out += 4;
    } else {
      for (int column : columns) std::memcpy(out, in + column, 3), out += 3;
    }
  }
}

// Mixes the three inputs with multiplications and xor-shifts. The top 24 bits divided by 2^24 give
// a float in [0, 1), and floats hold every such value exactly.
float Hash01(uint32_t a, uint32_t b, uint32_t seed) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<float>(h >> 8) / 16777216.0f;
}

}  // namespace transitions

void RenderTransition(int number, const TBitmap& from, const TBitmap& to, TBitmap& out,
                      int percent) {
  using namespace transitions;
  // Number 0, no transition, is rejected here as well.
  if (number < 1 || number > kTransitionCount)
    throw std::invalid_argument("no transition " + std::to_string(number));
  // All three bitmaps must share one format, 24 or 32 bits, because the copies move whole pixels
  // with memcpy and never convert them.
  const TPixelFormat format = from.PixelFormat();
  if (to.Width() != from.Width() || to.Height() != from.Height() || to.PixelFormat() != format ||
      (format != TPixelFormat::pf24bit && format != TPixelFormat::pf32bit))
    throw std::invalid_argument("transition pictures differ in size or format");
  // out is changed only when it differs, so reusing one out bitmap across frames skips the resize.
  if (out.Width() != from.Width() || out.Height() != from.Height() || out.PixelFormat() != format) {
    out.SetPixelFormat(format);
    out.SetSize(from.Width(), from.Height());
  }
  if (from.Empty()) return;
  const TFrame frame{from,
                     to,
                     out,
                     from.Width(),
                     from.Height(),
                     format == TPixelFormat::pf32bit ? 4 : 3,
                     std::clamp(percent, 0, 100)};
  // The ends are the pictures themselves, whatever a family's rounding would give.
  if (frame.Percent == 0 || frame.Percent == 100) {
    CopyRect(frame, frame.Percent == 0 ? from : to, {0, 0, frame.W, frame.H});
    return;
  }
  // Order matters: 118 to 122 are tested first, then the rect and line tables, and any other
  // number falls through to the rank masks.
  if (number == 118) return DrawFade(frame);
  if (number >= 119 && number <= 122) return DrawPivot(number, frame);
  if (IsRectTransition(number)) return DrawRectTransition(number, frame);
  if (IsLineTransition(number)) return DrawLineTransition(number, frame);
  DrawRankTransition(number, frame);
}

void StretchFrame(const TBitmap& frame, TBitmap& screen) {
  const int W = screen.Width(), H = screen.Height();
  if (frame.Empty() || screen.Empty()) return;
  const int bpp = frame.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3;
  // Nearest-pixel mapping, worked out once per screen column as a byte offset into a frame row.
  std::vector<int> columns(static_cast<size_t>(W));
  for (int x = 0; x < W; ++x)
    columns[static_cast<size_t>(x)] = static_cast<int>(int64_t{x} * frame.Width() / W) * bpp;
  int lastSource = -1;
  for (int y = 0; y < H; ++y) {
    const int sy = static_cast<int>(int64_t{y} * frame.Height() / H);
    uint8_t* out = screen.ScanLine(y);
    // Rows that come from the same source row are copies of the row above.
    if (sy == lastSource) {
      // The screen row is W * 4 bytes, the same four bytes per pixel that the loop below writes.
      std::memcpy(out, screen.ScanLine(y - 1), static_cast<size_t>(W) * 4);
      continue;
    }
    lastSource = sy;
    const uint8_t* in = frame.ScanLine(sy);
    for (int column : columns) {
      const uint8_t* p = in + column;
      // The first three bytes of the frame pixel are copied as they are and the fourth screen byte
      // is set to 255, so a 32-bit frame's own fourth byte is dropped.
      out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
      out += 4;
    }
  }
}

}  // namespace pixolet
