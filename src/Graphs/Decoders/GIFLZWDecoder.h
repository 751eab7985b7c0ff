#pragma once
// GIF's variable-length LZW: codes packed least significant bit first, starting one bit wider
// than the initial code size (2..8, from the file) and growing to 12 bits; a clear code resets
// the table, the end code stops the stream.
//
// A stream decoder: successive Decode calls continue the same code stream (the caller passes
// the bytes not yet consumed), so a reader can decode a picture row by row straight into its
// bitmap; a code's string that does not fit the target is finished by the next call.
// DecodeInit starts a new stream. A code that is neither in the table nor the next one to be
// made throws EGraphicCompression. Nothing is ever written past the target.

#include <array>

#include "Graphs/Decoders/Decoder.h"

namespace pixolet {

class TGIFLZWDecoder : public TDecoder {
 public:
  // initialCodeSize outside 2..8 throws EGraphicCompression.
  explicit TGIFLZWDecoder(uint8_t initialCodeSize);

  void DecodeInit() override;
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;

  // Whether the end code has been read.
  bool StreamEnded() const { return ended_; }

 private:
  static constexpr unsigned kMaxCodes = 4096;
  static constexpr uint16_t kNoCode = 0xFFFF;

  void ResetTable();
  // Puts the string of code into pending_ (last byte first).
  void Expand(unsigned code);

  unsigned initialCodeSize_;
  unsigned clearCode_, endCode_;
  unsigned codeSize_ = 0, nextCode_ = 0;
  uint16_t previous_ = kNoCode;
  uint32_t bitBuffer_ = 0;
  unsigned bitCount_ = 0;
  bool ended_ = false;

  std::array<uint16_t, kMaxCodes> prefix_{};
  std::array<uint8_t, kMaxCodes> suffix_{};
  std::array<uint8_t, kMaxCodes> first_{};
  // The not yet written tail of the current string, reversed (next byte at the back).
  std::array<uint8_t, kMaxCodes + 1> pending_{};
  unsigned pendingCount_ = 0;
};

}  // namespace pixolet
