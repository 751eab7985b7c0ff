/*
 * Reads a JPEG's orientation, EXIF block and ICC profile through exiv2 once per source and keeps
 * them behind the private TData, so callers need no exiv2 header; CarryInto later writes them into
 * a freshly encoded JPEG. Read and CarryInto both start exiv2 first, and they turn every exiv2
 * exception into "no metadata" or false. UprightRotations and OrientationSwapsSides map the
 * orientation Read found to the turns and the size change that make the pixels upright, which is
 * why CarryInto can reset the tag to 1.
 */
#include "tools/convert/JpegMetadata.h"

#include <exiv2/exiv2.hpp>

#include <cstring>
#include <mutex>

namespace pixolet {

namespace {

// The XMP toolkit, which exiv2 starts on first use, must be started once before threads use
// it; exiv2's own warnings about odd files are not ours to print.
void StartExiv2() {
  // call_once keeps two threads that reach their first read at the same time from starting the XMP
  // parser twice.
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
}

const char kOrientationKey[] = "Exif.Image.Orientation";

}  // namespace

struct TJpegMetadata::TData {
  Exiv2::ExifData exif;
  Exiv2::DataBuf icc;
};

TJpegMetadata::TJpegMetadata() = default;
TJpegMetadata::~TJpegMetadata() = default;
TJpegMetadata::TJpegMetadata(TJpegMetadata&&) noexcept = default;
TJpegMetadata& TJpegMetadata::operator=(TJpegMetadata&&) noexcept = default;

TJpegMetadata TJpegMetadata::Read(std::span<const uint8_t> jpeg) {
  TJpegMetadata meta;
  // An empty buffer gives the default object: no EXIF, no ICC, orientation 1.
  if (jpeg.empty()) return meta;
  StartExiv2();
  try {
    auto image = Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
    // Only a real JPEG is read; any other format the factory recognises yields no metadata.
    if (!image.get() || image->imageType() != Exiv2::ImageType::jpeg) return meta;
    image->readMetadata();
    auto data = std::make_unique<TData>();
    data->exif = image->exifData();
    if (image->iccProfileDefined()) {
      const Exiv2::DataBuf* icc = image->iccProfile();
      // The profile bytes are copied into the object's own buffer so that they outlive the image,
      // which is dropped on return.
      data->icc = Exiv2::DataBuf(icc->pData_, icc->size_);
    }
    const auto it = data->exif.findKey(Exiv2::ExifKey(kOrientationKey));
    if (it != data->exif.end() && it->count() > 0) {
      const long value = it->toLong();
      // A value outside 1..8, such as 0 or 9, leaves the orientation at 1.
      if (value >= 1 && value <= 8) meta.orientation_ = static_cast<int>(value);
    }
    meta.data_ = std::move(data);
  } catch (...) {
    // Damaged metadata is no metadata: the picture still converts.
    meta = TJpegMetadata();
  }
  return meta;
}

bool TJpegMetadata::HasExif() const {
  return data_ && !data_->exif.empty();
}

bool TJpegMetadata::HasIcc() const {
  return data_ && data_->icc.size_ > 0;
}

namespace {

// The data colour space of an ICC profile's header (bytes 16 to 19) is RGB.
bool DescribesRgb(const Exiv2::DataBuf& icc) {
  return icc.size_ >= 20 && std::memcmp(icc.pData_ + 16, "RGB ", 4) == 0;
}

}  // namespace

bool TJpegMetadata::CarryInto(std::vector<uint8_t>& jpeg, int width, int height,
                              bool colourTarget) const {
  // The profile is carried only when there is one, the target is colour and the profile's header
  // says RGB; a CMYK source's profile is dropped even for a colour target.
  const bool icc = HasIcc() && colourTarget && DescribesRgb(data_->icc);
  if (!HasExif() && !icc) return false;
  StartExiv2();
  try {
    auto image = Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
    if (!image.get()) return false;
    if (HasExif()) {
      // The copy is edited, so the stored EXIF stays untouched and can be carried into further
      // targets.
      Exiv2::ExifData exif = data_->exif;
      // The pixels are upright and of a new size now.
      const auto orientation = exif.findKey(Exiv2::ExifKey(kOrientationKey));
      if (orientation != exif.end()) *orientation = static_cast<uint16_t>(1);
      for (const auto& [key, side] : {std::pair{"Exif.Photo.PixelXDimension", width},
                                      std::pair{"Exif.Photo.PixelYDimension", height}}) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        // Only tags the source already has are updated, and none are added; a 4000x3000 source
        // resampled to 800x600 gets 800 and 600.
        if (it != exif.end()) *it = static_cast<uint32_t>(side);
      }
      Exiv2::ExifThumb(exif).erase();
      image->setExifData(exif);
    }
    if (icc) {
      Exiv2::DataBuf profile(data_->icc.pData_, data_->icc.size_);
      image->setIccProfile(profile, false);
    }
    // writeMetadata rewrites the file inside exiv2's own io, and the new bytes are then read back
    // from there.
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    if (io.open() != 0) return false;
    const long size = io.size();
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    io.seek(0, Exiv2::BasicIo::beg);
    const long got = io.read(bytes.data(), size);
    io.close();
    // The caller's buffer is replaced only after the whole rewritten file was read, so every
    // failure leaves it as it was.
    if (got != size) return false;
    jpeg = std::move(bytes);
    return true;
  } catch (...) {
    return false;
  }
}

std::vector<int> UprightRotations(int orientation) {
  // RotateFlip: 0 clockwise, 1 half turn, 2 counter-clockwise, 3 left-right, 4 top-bottom.
  switch (orientation) {
    case 2:
      return {3};
    case 3:
      return {1};
    case 4:
      return {4};
    case 5:
      // Orientation 5 needs a quarter turn clockwise and then a left-right mirror, applied in that
      // order.
      return {0, 3};  // transposed
    case 6:
      return {0};
    case 7:
      return {0, 4};  // transversed
    case 8:
      return {2};
    default:
      return {};
  }
}

bool OrientationSwapsSides(int orientation) {
  // Orientations 5 to 8 are exactly those whose turns include a quarter turn, so width and height
  // trade places.
  return orientation >= 5 && orientation <= 8;
}

}  // namespace pixolet
