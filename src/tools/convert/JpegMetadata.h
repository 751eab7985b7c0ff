#pragma once
// The metadata of a JPEG source that conversion uses: its EXIF orientation (to turn the photo
// upright) and its EXIF and ICC data, which a JPEG target carries over. Read and written with
// exiv2. Any thread; each object is used by one thread at a time. No Qt.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace pixolet {

class TJpegMetadata {
 public:
  TJpegMetadata();
  ~TJpegMetadata();
  TJpegMetadata(TJpegMetadata&&) noexcept;
  TJpegMetadata& operator=(TJpegMetadata&&) noexcept;

  // Reads from a JPEG file's bytes, which need not outlive the call. Damaged or missing
  // metadata reads as none; never throws.
  static TJpegMetadata Read(std::span<const uint8_t> jpeg);

  // The EXIF orientation, 1..8; 1 when there is none or it is out of range.
  int Orientation() const { return orientation_; }
  bool HasExif() const;
  bool HasIcc() const;

  // Writes the EXIF data (orientation 1, the new pixel size, the embedded preview dropped, as
  // it shows the old picture) and the ICC profile into an encoded JPEG. The profile goes only
  // into a colour JPEG and only when it describes RGB data (a CMYK or gray source's profile
  // would make viewers misread our RGB). False, leaving the bytes as they were, when there is
  // nothing to carry or exiv2 cannot write them.
  bool CarryInto(std::vector<uint8_t>& jpeg, int width, int height, bool colourTarget = true) const;

 private:
  struct TData;
  std::unique_ptr<TData> data_;
  int orientation_ = 1;
};

// The RotateFlip codes (Graphs/ImageOps/ImageRotate.h) that turn a picture of the EXIF
// orientation upright, in order; none for 1 or an unknown value.
std::vector<int> UprightRotations(int orientation);
// Whether the orientation exchanges width and height (5..8).
bool OrientationSwapsSides(int orientation);

}  // namespace pixolet
