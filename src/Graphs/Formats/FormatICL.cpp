/*
 * Lays every icon group of a library out on one white 24-bit sheet. ReadProperties counts the
 * groups and sizes the sheet through SheetSize. LoadFromStream rereads the bytes from the saved
 * start and decodes each group with DecodeIconGroup. It reduces any icon over 32 pixels on a side
 * to 32 x 32 and composites it with DrawIcon into its cell.
 */
#include "Graphs/Formats/FormatICL.h"

#include <cstring>

#include "Graphs/Formats/FormatICO.h"

namespace pixolet {

namespace {

constexpr int kCell = 40, kPerRow = 10, kMargin = 4, kLargeIcon = 32;

// For 23 icons the sheet is 400 wide and 40 * ((23 + 9) / 10) = 120 high; for 7 icons it is 280 by
// 40. A count of zero never reaches here.
void SheetSize(size_t count, int& width, int& height) {
  const int n = static_cast<int>(count);
  width = n > kPerRow ? kPerRow * kCell : kCell * n;
  height = n > kPerRow ? kCell * ((n + kPerRow - 1) / kPerRow) : kCell;
}

}  // namespace

bool TICLGraphic::ReadProperties(TStream& stream, int imageIndex) {
  TCommonGraphic::ReadProperties(stream, imageIndex);
  std::vector<uint8_t> copy;
  const size_t count = ReadIconGroups(StreamBytes(stream, copy)).size();
  if (count == 0) return false;
  int width = 0, height = 0;
  SheetSize(count, width, height);
  SetIndexed8Properties(properties_, width, height);
  return true;
}

void TICLGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  if (!ReadProperties(stream, 0)) throw EInvalidGraphic("no icons found.");
  // ReadProperties consumes the stream, so the groups are read again from the start.
  stream.SetPosition(start);
  std::vector<uint8_t> copy;
  const auto groups = ReadIconGroups(StreamBytes(stream, copy));
  SetSize(0, 0);
  SetPixelFormat(TPixelFormat::pf24bit);
  SetSize(properties_.Width, properties_.Height);
  for (int y = 0; y < Height(); ++y)
    std::memset(ScanLine(y), 255, static_cast<size_t>(BytesPerLine()));
  for (size_t i = 0; i < groups.size(); ++i) {
    TBitmap icon;
    if (!DecodeIconGroup(groups[i], icon)) continue;  // only PNG images and no PNG reader
    if (icon.Width() > kLargeIcon || icon.Height() > kLargeIcon) {
      // The cell holds a large icon; the shell would hand a bigger image over reduced.
      TBitmap reduced;
      reduced.SetPixelFormat(TPixelFormat::pf32bit);
      reduced.SetSize(kLargeIcon, kLargeIcon);
      icon.StretchDraw(reduced, {0, 0, kLargeIcon, kLargeIcon}, true);
      icon = std::move(reduced);
    }
    const int x = static_cast<int>(i % kPerRow) * kCell + kMargin;
    const int y = static_cast<int>(i / kPerRow) * kCell + kMargin;
    DrawIcon(icon, *this, x, y);
  }
  stream.SetPosition(stream.Size());
}

}  // namespace pixolet
