/*
 * Reads DOS EPS files through their TIFF preview. TIFFSection checks the signature and uses the
 * header's offset and length words to return the preview's bytes, or an empty span. ReadProperties
 * and LoadFromStream both hand that section to the inherited TIFF routines, and LoadFromStream
 * throws when it is missing or rejected.
 */
#include "Graphs/Formats/FormatEPS.h"

#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {
constexpr const char* kEPS = "EPS";
constexpr uint8_t kSignature[4] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr size_t kHeaderSize = 30;
}  // namespace

std::span<const uint8_t> TEPSGraphic::TIFFSection(std::span<const uint8_t> file) {
  if (file.size() < kHeaderSize || !std::equal(kSignature, kSignature + 4, file.begin())) return {};
  ByteReader r(file, [] { ThrowInvalid(kEPS); });
  // The 20 bytes are the 4-byte signature plus the offset and length words of the PostScript and
  // metafile sections; the TIFF offset follows at 20 and its length at 24.
  r.Skip(20);  // signature, PostScript and metafile sections
  const uint32_t offset = r.U32LE(), length = r.U32LE();
  // Length is checked against size minus offset so that offset plus length cannot overflow.
  if (offset == 0 || length == 0 || offset > file.size() || length > file.size() - offset)
    return {};
  return file.subspan(offset, length);
}

bool TEPSGraphic::ReadProperties(TStream& stream, int imageIndex) {
  TCommonGraphic::ReadProperties(stream, imageIndex);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> tiff = TIFFSection(StreamBytes(stream, holder));
  return !tiff.empty() && ReadTIFFProperties(tiff);
}

void TEPSGraphic::LoadFromStream(TStream& stream) {
  TCommonGraphic::ReadProperties(stream, 0);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> tiff = TIFFSection(StreamBytes(stream, holder));
  if (tiff.empty() || !ReadTIFFProperties(tiff)) ThrowInvalid(kEPS);
  DecodeTIFF(tiff);
}

}  // namespace pixolet
