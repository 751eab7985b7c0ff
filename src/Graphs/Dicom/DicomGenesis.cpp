// GE Genesis Signa images. A disk file begins with the image (pixel) header, label "IMGF". The
// tape (DAT) format puts the suite header (114 bytes), the exam header (1024; its exam type,
// "MR" or "CT", at 305, so at 419 in the file), the series header (1020) and the MR/CT image
// header (1022) before it, so that its image header starts at 3180.
//
// The image header is big-endian: label (0), header length, which is also the offset of the
// pixel data from the header's start (4), width (8), height (12), bits per pixel (16).

#include <string>

#include "Graphs/Dicom/DICOM.h"
#include "platform/graphics/ByteReader.h"
#include "platform/graphics/GraphicErrors.h"

namespace pixolet {
namespace {

constexpr size_t kTapeModalityOffset = 419;
constexpr size_t kTapeImageHeaderOffset = 3180;
constexpr size_t kImageHeaderFields = 20;  // label, header length, width, height, depth

bool Label(std::span<const uint8_t> file, size_t at, std::string_view label) {
  return file.size() >= at + label.size() &&
         std::string_view(reinterpret_cast<const char*>(file.data()) + at, label.size()) == label;
}

}  // namespace

TDicomHeader ReadGenesisHeader(std::span<const uint8_t> file) {
  TDicomHeader h;
  size_t base = 0;
  if (!Label(file, 0, "IMGF")) {
    base = kTapeImageHeaderOffset;
    if (file.size() < base + kImageHeaderFields) {
      h.Messages.push_back("This file is to small to be a Genesis DAT format image.");
      return h;
    }
    const std::string modality(reinterpret_cast<const char*>(file.data()) + kTapeModalityOffset, 2);
    if (modality != "MR" && modality != "CT") {
      h.Messages.push_back("Is this a Genesis DAT image? The modality is " + modality +
                           ". Expected 'MR' or 'CT'.");
      return h;
    }
    if (!Label(file, base, "IMGF")) {
      h.Messages.push_back(
          "This image does not have the required label 'IMGF'. This is not a Genesis DAT "
          "image.");
      return h;
    }
  } else if (file.size() < kImageHeaderFields) {
    h.Messages.push_back("This file is to small to be a Genesis DAT format image.");
    return h;
  }

  ByteReader r(file, [] { ThrowInvalid("Genesis"); });
  r.Seek(base + 4);
  const uint32_t headerLength = r.U32BE();
  h.Columns = r.U32BE();
  h.Rows = r.U32BE();
  const uint32_t depth = r.U32BE();
  h.BitsAllocated = h.BitsStored = depth > 64 ? 0 : static_cast<int>(depth);
  h.HeaderRead = true;
  h.LittleEndian = false;
  h.PixelDataOffset = uint64_t{base} + headerLength;
  h.PixelDataLength = h.PixelDataOffset <= file.size() ? file.size() - h.PixelDataOffset : 0;
  h.HeaderText = "Genesis image header at " + std::to_string(base) +
                 "\nWidth: " + std::to_string(h.Columns) + "\nHeight: " + std::to_string(h.Rows) +
                 "\nBits per pixel: " + std::to_string(depth) +
                 "\nPixel data offset: " + std::to_string(h.PixelDataOffset) + "\n";
  if (depth != 8 && depth != 12 && depth != 16) {
    const std::string bits = std::to_string(depth);
    h.Messages.push_back(
        "This software can only read 8, 12 and 16 bit DICOM files. This file "
        "allocates " +
        bits + " bits per voxel.");
    return h;
  }
  h.PixelDataPresent = true;
  return h;
}

}  // namespace pixolet
