/*
 * Adds a properties record to the platform's own bitmap loader. ReadProperties parses the BMP info
 * from the whole stream into properties and returns false for an invalid file. LoadFromStream
 * validates the stream, rewinds it, lets TBitmap decode it, then sets bits per pixel from the
 * pixel format the result has.
 */
#include "Graphs/Formats/FormatBMP.h"

#include "Graphs/Formats/FormatICO.h"
#include "platform/graphics/BmpCodec.h"

namespace pixolet {

namespace {

void FillProperties(TImageProperties& p, const TBmpInfo& info) {
  p.Width = info.Width;
  p.Height = info.Height;
  p.ColorScheme = csBGR;
  p.Compression = ctNone;
  p.BitsPerPixel = static_cast<uint8_t>(BitsPerPixelOf(info.Format));
  p.HasAlpha = info.HasAlpha;
  switch (info.Format) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit:
      p.SamplesPerPixel = 1;
      p.BitsPerSample = p.BitsPerPixel;
      break;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit:
      p.SamplesPerPixel = 3;
      // 15- and 16-bit formats are reported as three 5-bit samples.
      p.BitsPerSample = 5;
      break;
    default:
      // 32-bit pixels have four 8-bit samples; the remaining formats have three.
      p.SamplesPerPixel = info.Format == TPixelFormat::pf32bit ? 4 : 3;
      p.BitsPerSample = 8;
  }
}

}  // namespace

bool TBMPGraphic::ReadProperties(TStream& stream, int imageIndex) {
  TCommonGraphic::ReadProperties(stream, imageIndex);
  // The whole file is needed to check the pixel data's size against the header.
  std::vector<uint8_t> copy;
  try {
    FillProperties(properties_, ReadBmpInfo(StreamBytes(stream, copy)));
    return true;
  } catch (const EInvalidGraphic&) {
    return false;
  }
}

void TBMPGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  if (!ReadProperties(stream, 0)) ThrowInvalid("BMP");
  // ReadProperties read the stream, so it is rewound before the platform decoder reads it.
  stream.SetPosition(start);
  TBitmap::LoadFromStream(stream);
  // Bits per pixel is taken again from the pixel format the bitmap has after loading.
  properties_.BitsPerPixel = static_cast<uint8_t>(BitsPerPixelOf(PixelFormat()));
}

}  // namespace pixolet
