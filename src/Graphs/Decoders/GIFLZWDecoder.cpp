#include "Graphs/Decoders/GIFLZWDecoder.h"

namespace pixolet {

namespace {
[[noreturn]] void Corrupt(const char* what) {
  throw EGraphicCompression(std::string("GIF LZW: ") + what);
}
}  // namespace

TGIFLZWDecoder::TGIFLZWDecoder(uint8_t initialCodeSize) : initialCodeSize_(initialCodeSize) {
  if (initialCodeSize < 2 || initialCodeSize > 8) Corrupt("bad initial code size");
  clearCode_ = 1u << initialCodeSize_;
  endCode_ = clearCode_ + 1;
  for (unsigned i = 0; i < clearCode_; ++i) {
    prefix_[i] = kNoCode;
    suffix_[i] = first_[i] = static_cast<uint8_t>(i);
  }
  DecodeInit();
}

void TGIFLZWDecoder::ResetTable() {
  codeSize_ = initialCodeSize_ + 1;
  nextCode_ = clearCode_ + 2;
  previous_ = kNoCode;
}

void TGIFLZWDecoder::DecodeInit() {
  ResetTable();
  bitBuffer_ = 0;
  bitCount_ = 0;
  ended_ = false;
  pendingCount_ = 0;
  produced_ = 0;
}

void TGIFLZWDecoder::Expand(unsigned code) {
  // Walk the prefixes: the string comes out backwards, which is the order pending_ wants.
  unsigned n = 0;
  for (unsigned c = code; c != kNoCode; c = prefix_[c]) pending_[n++] = suffix_[c];
  pendingCount_ = n;
}

size_t TGIFLZWDecoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  produced_ = 0;
  size_t consumed = 0;
  uint8_t* out = target.data();
  const size_t size = target.size();
  for (;;) {
    // Finish the string of the previous code first.
    while (pendingCount_ != 0 && produced_ < size) out[produced_++] = pending_[--pendingCount_];
    if (produced_ == size || ended_) break;

    while (bitCount_ < codeSize_ && consumed < source.size()) {
      bitBuffer_ |= static_cast<uint32_t>(source[consumed++]) << bitCount_;
      bitCount_ += 8;
    }
    if (bitCount_ < codeSize_) break;  // the data ends early
    const unsigned code = bitBuffer_ & ((1u << codeSize_) - 1);
    bitBuffer_ >>= codeSize_;
    bitCount_ -= codeSize_;

    if (code == clearCode_) {
      ResetTable();
      continue;
    }
    if (code == endCode_) {
      ended_ = true;
      break;
    }
    if (previous_ == kNoCode) {
      if (code >= clearCode_) Corrupt("first code after a clear is not a literal");
      Expand(code);
    } else {
      if (code > nextCode_ || (code == nextCode_ && nextCode_ >= kMaxCodes))
        Corrupt("code not in the table");
      // code == nextCode_ is the string of the previous code plus its own first byte.
      const uint8_t firstByte = code < nextCode_ ? first_[code] : first_[previous_];
      if (nextCode_ < kMaxCodes) {
        prefix_[nextCode_] = previous_;
        suffix_[nextCode_] = firstByte;
        first_[nextCode_] = first_[previous_];
        ++nextCode_;
        if (nextCode_ == (1u << codeSize_) && codeSize_ < 12) ++codeSize_;
      }
      Expand(code);
    }
    previous_ = static_cast<uint16_t>(code);
    // Fast path: the whole string fits, copy without the pending loop's bounds test.
    if (pendingCount_ <= size - produced_) {
      uint8_t* p = out + produced_;
      for (unsigned i = pendingCount_; i-- > 0;) *p++ = pending_[i];
      produced_ += pendingCount_;
      pendingCount_ = 0;
    }
  }
  return consumed;
}

}  // namespace pixolet
