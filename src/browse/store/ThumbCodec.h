#pragma once
// The compressed form of a thumbnail in the store's "Bitmap" field.
//
// A blob is a 12-byte header ("PXT1", width and height as 16-bit little-endian words, the
// channel count 3 or 4, the method byte, the payload length as a 32-bit word) and the payload:
//   method 2, opaque thumbnails: a baseline JPEG of quality 90. Measured on 160 x 120
//     thumbnails of photos (bench/ThumbStoreBench.cpp) it is 6 times smaller than the lossless
//     code and decodes faster; a folder of 1,000 thumbnails is then about 5 MB to read, which
//     matters most when the store is not in the disk cache;
//   method 1, thumbnails with alpha (and on request): a lossless run/index/difference code,
//     one tag byte per op as in the QOI idea.
// A thumbnail is encoded once from its source picture, so JPEG's loss does not accumulate.
//
// DecodeThumb takes untrusted bytes: every size is checked against kMaxThumbSide and the bytes
// present, writing is bounded by the picture, a lossless payload must end exactly with the last
// pixel and a JPEG payload must have the announced size (the JPEG reader checks the rest). Failures
// throw EInvalidGraphic("Invalid thumbnail"). Any thread.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

inline constexpr int kMaxThumbSide = 4096;

// 32-bit bitmaps keep their alpha (lossless); every other format is stored as 24-bit colour,
// as JPEG unless lossless is asked for. Throws EInvalidGraphic for an empty bitmap or one larger
// than kMaxThumbSide.
std::vector<uint8_t> EncodeThumb(const TBitmap& bitmap, bool lossless = false);

// A 24-bit bitmap (32-bit when the blob has alpha).
TBitmap DecodeThumb(std::span<const uint8_t> blob);

}  // namespace pixolet
