/*
 * Decodes one icon entry into a 32-bit BGRA bitmap and composites it over white. DecodeIconGroup
 * walks IconPreferenceOrder and keeps the first entry that DecodeEntry manages. PNG entries go
 * through the registry's PNG reader and the others through DecodeIconImage. ChosenEntry predicts
 * that pick from the directory alone, so ReadProperties can report a size without decoding.
 * LoadFromStream rereads the stream from its start, decodes the first group and replaces the
 * properties with the drawn bitmap's size.
 */
#include "Graphs/Formats/FormatICO.h"

#include <algorithm>
#include <cstring>

#include "Graphs/GraphicRegistry.h"

namespace pixolet {

namespace {

// Vista icons hold PNG files; the PNG reader lives beside us in the registry, so icons decode
// them once it is there and pass them over until then.
std::unique_ptr<TCommonGraphic> PngReader() {
  return CreateReaderForFile("icon.png");
}

void Prepare32(TBitmap& icon, int width, int height) {
  icon.SetSize(0, 0);
  icon.SetPixelFormat(TPixelFormat::pf32bit);
  icon.SetSize(width, height);
}

bool DecodePng(std::span<const uint8_t> data, TBitmap& icon) {
  auto reader = PngReader();
  if (!reader) return false;
  // Only these four errors count as an undecodable entry and return false, letting the caller try
  // the next size; any other exception passes on.
  try {
    TMemoryStream stream(std::vector<uint8_t>(data.begin(), data.end()));
    reader->LoadFromStream(stream);
  } catch (const EInvalidGraphic&) {
    return false;
  } catch (const EColorConversionError&) {
    return false;
  } catch (const EGraphicCompression&) {
    return false;
  } catch (const EStreamError&) {
    return false;
  }
  if (reader->Empty()) return false;
  Prepare32(icon, reader->Width(), reader->Height());
  for (int y = 0; y < icon.Height(); ++y)
    for (int x = 0; x < icon.Width(); ++x) icon.SetPixelColor(x, y, reader->PixelColor(x, y));
  return true;
}

bool DecodeEntry(const TIconEntry& entry, TBitmap& icon) {
  if (entry.Png) return DecodePng(entry.Data, icon);
  TIconImage image;
  if (!DecodeIconImage(entry, image)) return false;
  Prepare32(icon, image.Width, image.Height);
  // The decoded pixels are taken as rows of exactly Width * 4 bytes, e.g. 128 bytes for a 32-pixel
  // icon.
  const size_t row = static_cast<size_t>(image.Width) * 4;
  for (int y = 0; y < image.Height; ++y)
    std::memcpy(icon.ScanLine(y), image.Pixels.data() + row * y, row);
  return true;
}

// The entry DecodeIconGroup will take, judged from the directory alone.
const TIconEntry* ChosenEntry(const TIconGroup& group) {
  const bool png = PngReader() != nullptr;
  for (size_t i : IconPreferenceOrder(group))
    if (!group.Entries[i].Png || png) return &group.Entries[i];
  return nullptr;
}

}  // namespace

bool DecodeIconGroup(const TIconGroup& group, TBitmap& icon) {
  for (size_t i : IconPreferenceOrder(group))
    if (DecodeEntry(group.Entries[i], icon)) return true;
  return false;
}

void DrawIcon(const TBitmap& icon, TBitmap& target, int x, int y) {
  // Clipping example: an icon 32 wide at x = -5 on a 20-wide target gives u from 5 to 24, landing
  // on target columns 0 to 19.
  const int x0 = std::max(0, -x), x1 = std::min(icon.Width(), target.Width() - x);
  const int y0 = std::max(0, -y), y1 = std::min(icon.Height(), target.Height() - y);
  for (int v = y0; v < y1; ++v) {
    for (int u = x0; u < x1; ++u) {
      const TRGBQuad c = icon.PixelColor(u, v);
      const TRGBQuad t = target.PixelColor(x + u, y + v);
      const unsigned a = c.rgbReserved;
      auto mix = [a](uint8_t fg, uint8_t bg) {
        // Rounded blend: alpha 255 keeps the icon, 0 keeps the target, and alpha 128 over 0 with
        // foreground 255 gives (32640 + 127) / 255 = 128; the written pixel is opaque.
        return static_cast<uint8_t>((fg * a + bg * (255 - a) + 127) / 255);
      };
      target.SetPixelColor(
          x + u, y + v,
          {mix(c.rgbBlue, t.rgbBlue), mix(c.rgbGreen, t.rgbGreen), mix(c.rgbRed, t.rgbRed), 255});
    }
  }
}

bool TICOGraphic::ReadProperties(TStream& stream, int imageIndex) {
  TCommonGraphic::ReadProperties(stream, imageIndex);
  std::vector<uint8_t> copy;
  const auto groups = ReadIconGroups(StreamBytes(stream, copy));
  if (groups.empty()) return false;
  const TIconEntry* entry = ChosenEntry(groups.front());
  if (!entry) return false;
  SetIndexed8Properties(properties_, entry->Width, entry->Height);
  return true;
}

void TICOGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  if (!ReadProperties(stream, 0)) ThrowInvalid("ICO");
  stream.SetPosition(start);
  std::vector<uint8_t> copy;
  const auto groups = ReadIconGroups(StreamBytes(stream, copy));
  TBitmap icon;
  if (groups.empty() || !DecodeIconGroup(groups.front(), icon)) ThrowInvalid("ICO");
  // The original drew onto the window colour; white is the usual one.
  SetSize(0, 0);
  SetPixelFormat(TPixelFormat::pf24bit);
  SetSize(icon.Width(), icon.Height());
  for (int y = 0; y < Height(); ++y)
    std::memset(ScanLine(y), 255, static_cast<size_t>(BytesPerLine()));
  DrawIcon(icon, *this, 0, 0);
  // Reported from the decoded bitmap, so it follows the entry actually drawn rather than the
  // directory size ReadProperties gave.
  SetIndexed8Properties(properties_, Width(), Height());
  stream.SetPosition(stream.Size());
}

}  // namespace pixolet
