#pragma once
// CCITT fax decoding for TIFF: T.4 (Group 3) one- and two-dimensional coding, and the modified
// Huffman run lengths of TIFF compression 2 with their word-aligned variant (32771).
//
// Each call decodes whole rows of `width` pixels into 1-bit rows of (width + 7) / 8 bytes until
// the target is full or the data ends. White is 0 and black is 1 (the reader maps the bits
// through the photometric interpretation). With reversedBitOrder (fill order 2) the bits of each
// source byte are read least significant first. A run past the row end, an unknown code, a
// vertical mode outside the row or uncompressed mode throws EGraphicCompression.

#include <vector>

#include "Graphs/Decoders/Decoder.h"

namespace pixolet {

// Shared bit reading and row coding; not used directly.
class TCCITTDecoder : public TDecoder {
 protected:
  TCCITTDecoder(unsigned width, bool reversedBitOrder);

  static constexpr int kEOL = -2;      // an end-of-line code lies ahead (not consumed)
  static constexpr int kDataEnd = -3;  // the source ended

  void Begin(std::span<const uint8_t> source);
  int Bit();  // next bit, -1 at the end
  size_t RowBytes() const { return (width_ + 7) / 8; }
  // Skips end-of-line codes (with any fill zeros before them); returns how many were skipped.
  // In two-dimensional mode the bit after each one is the next row's coding tag.
  int SkipEOLs(bool withTag, int& tag);
  bool AtEOL() const;
  int ReadRun(bool black);  // a complete run (make-up codes summed), kEOL or kDataEnd
  // Decode one row into row (already cleared); false when the data ended or an EOL cut it short.
  bool DecodeRow1D(uint8_t* row);
  bool DecodeRow2D(uint8_t* row);
  void FinishRow();  // the row just decoded becomes the reference row

  unsigned width_;
  bool reversed_;
  std::span<const uint8_t> source_;
  size_t bitPos_ = 0;
  std::vector<int> reference_;  // changing elements of the previous row, then sentinels
  std::vector<int> current_;

 private:
  void FillBlack(uint8_t* row, int from, int to) const;
};

class TCCITTFax3Decoder : public TCCITTDecoder {
 public:
  // t4Options is TIFF tag 292: bit 0 two-dimensional coding, bit 1 uncompressed mode, bit 2
  // fill bits before each EOL.
  TCCITTFax3Decoder(unsigned width, uint32_t t4Options, bool reversedBitOrder);
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;

 private:
  bool twoD_;
};

class TCCITTMHDecoder : public TCCITTDecoder {
 public:
  // Rows begin on a byte boundary, or on a 16-bit word boundary when wordAligned.
  TCCITTMHDecoder(unsigned width, bool wordAligned, bool reversedBitOrder);
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;

 private:
  bool wordAligned_;
};

}  // namespace pixolet
