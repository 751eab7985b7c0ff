#pragma once
// zlib inflate as a TDecoder, for PNG image data, deflate-compressed TIFF strips and Paint Shop
// Pro channels.
//
// Without auto reset the decoder is a stream: successive Decode calls continue one zlib stream
// (the caller passes the source bytes not yet consumed, then the next chunk), until DecodeInit
// starts a new one. With auto reset every Decode call decodes a zlib stream of its own (one
// TIFF strip). The flush mode is handed to inflate (Z_NO_FLUSH, Z_SYNC_FLUSH or Z_FINISH).
//
// Corrupt data throws EGraphicCompression with the literal text "Invalid %s Image"; a reader
// that knows its format turns it into its own message. Data after the end of a stream is
// ignored.

#include <memory>

#include "Graphs/Decoders/Decoder.h"

namespace pixolet {

class TLZ77Decoder : public TDecoder {
 public:
  explicit TLZ77Decoder(int flushMode = 0 /* Z_NO_FLUSH */, bool autoReset = false);
  ~TLZ77Decoder() override;
  TLZ77Decoder(const TLZ77Decoder&) = delete;
  TLZ77Decoder& operator=(const TLZ77Decoder&) = delete;

  void DecodeInit() override;
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;
  void DecodeEnd() override;

  // Whether the current stream has reached its end marker.
  bool StreamEnded() const { return ended_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  int flushMode_;
  bool autoReset_;
  bool ended_ = false;
};

}  // namespace pixolet
