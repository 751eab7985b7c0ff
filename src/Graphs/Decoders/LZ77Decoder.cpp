/*
 * Wraps zlib's inflate as a TDecoder. DecodeInit opens the z_stream once and afterwards only
 * resets it; DecodeEnd closes it, and the destructor calls DecodeEnd. Decode starts a fresh stream
 * when none is open or autoReset is set, and otherwise continues the last one. It inflates with
 * the stored flush mode until the target fills, the stream ends or the input runs out.
 */
#include "Graphs/Decoders/LZ77Decoder.h"

#include <zlib.h>

#include <climits>

namespace pixolet {

namespace {
[[noreturn]] void Corrupt() {
  throw EGraphicCompression("Invalid %s Image");
}
}  // namespace

struct TLZ77Decoder::State {
  z_stream z{};
  bool open = false;
};

TLZ77Decoder::TLZ77Decoder(int flushMode, bool autoReset)
    : state_(std::make_unique<State>()), flushMode_(flushMode), autoReset_(autoReset) {}

TLZ77Decoder::~TLZ77Decoder() {
  DecodeEnd();
}

void TLZ77Decoder::DecodeInit() {
  ended_ = false;
  produced_ = 0;
  if (state_->open) {
    if (inflateReset(&state_->z) != Z_OK) Corrupt();
    return;
  }
  state_->z = z_stream{};
  if (inflateInit(&state_->z) != Z_OK) throw EOutOfResources("Out of memory (inflate)");
  state_->open = true;
}

void TLZ77Decoder::DecodeEnd() {
  if (state_ && state_->open) {
    inflateEnd(&state_->z);
    state_->open = false;
  }
}

size_t TLZ77Decoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  if (!state_->open || autoReset_) DecodeInit();
  produced_ = 0;
  z_stream& z = state_->z;
  size_t consumed = 0;
  // inflate counts in uInt; feed larger spans piecewise.
  while (!ended_ && produced_ < target.size()) {
    const size_t inLeft = source.size() - consumed;
    const size_t outLeft = target.size() - produced_;
    z.next_in = const_cast<Bytef*>(source.data() + consumed);
    z.avail_in = static_cast<uInt>(std::min<size_t>(inLeft, UINT_MAX));
    z.next_out = target.data() + produced_;
    z.avail_out = static_cast<uInt>(std::min<size_t>(outLeft, UINT_MAX));
    const uInt inBefore = z.avail_in, outBefore = z.avail_out;
    const int rc = inflate(&z, flushMode_);
    // Progress is measured from the avail counters, which inflate lowers as it reads and writes.
    consumed += inBefore - z.avail_in;
    produced_ += outBefore - z.avail_out;
    if (rc == Z_STREAM_END) {
      ended_ = true;
    } else if (rc == Z_BUF_ERROR ||
               (rc == Z_OK && inBefore == z.avail_in && outBefore == z.avail_out)) {
      break;  // needs more input than there is
    } else if (rc != Z_OK) {
      Corrupt();
    }
    // All input is used and there is room left, so nothing more can come from this call.
    if (consumed == source.size() && z.avail_out != 0) break;
  }
  // Whatever follows the end of the stream belongs to nobody.
  if (ended_) consumed = source.size();
  return consumed;
}

}  // namespace pixolet
