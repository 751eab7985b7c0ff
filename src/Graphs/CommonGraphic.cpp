/*
 * Implements the reader base: header checks that reset the properties and record where the stream
 * started, a frame that turns a rejected header into false, and bitmap sizing checked against a
 * pixel limit.
 */
#include "Graphs/CommonGraphic.h"

#include <vector>

namespace pixolet {

bool TCommonGraphic::ReadProperties(TStream& stream, int /*imageIndex*/) {
  properties_ = TImageProperties();
  basePosition_ = stream.Position();
  return false;
}

bool TCommonGraphic::ParseProperties(TStream& stream, int imageIndex,
                                     const std::function<void(ByteReader&)>& parse) {
  // Calls the base version directly, not the override, so that only the reset and the recorded
  // start position happen here.
  TCommonGraphic::ReadProperties(stream, imageIndex);
  try {
    std::vector<uint8_t> holder;
    ByteReader r(StreamBytes(stream, holder), [] { throw EInvalidGraphic("header"); });
    parse(r);
    return true;
  } catch (const EInvalidGraphic&) {
    return false;
  }
}

void TCommonGraphic::RequireProperties(TStream& stream, std::string_view format) {
  const int64_t start = stream.Position();
  if (!ReadProperties(stream, 0)) ThrowInvalid(format);
  stream.SetPosition(start);
}

void TCommonGraphic::Assign(const TBitmap& source) {
  if (auto* graphic = dynamic_cast<const TCommonGraphic*>(&source))
    properties_ = graphic->properties_;
  TBitmap::Assign(source);
}

void TCommonGraphic::LoadFromFile(const std::filesystem::path& file) {
  TFileStream stream(file);
  LoadFromStream(stream);
}

void TCommonGraphic::PrepareBitmap(int width, int height) {
  // The product is taken in 64 bits because 70000 x 70000 is 4,900,000,000, which would overflow
  // int.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxBitmapPixels)
    throw EOutOfResources("Out of system resources");
  SetSize(0, 0);
  SetPixelFormat(colorManager_.TargetPixelFormat());
  SetSize(width, height);
}

}  // namespace pixolet
