#pragma once
// MPEG audio decoding over libmpg123, for the MP3 library: 16-bit samples at the rate and
// channel count of the file's first frame (later frames are converted to it). Positions are
// milliseconds. One thread reads (the wave output's device thread); another may ask for a seek
// meanwhile (RequestSeek); Open, Close and LengthMs are made while nothing reads.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/audio/ReadStream.h"

struct mpg123_handle_struct;

namespace pixolet {

class TMp3Decoder {
 public:
  TMp3Decoder() = default;
  ~TMp3Decoder();
  TMp3Decoder(const TMp3Decoder&) = delete;
  TMp3Decoder& operator=(const TMp3Decoder&) = delete;

  // False when the file cannot be read or holds no MPEG audio frame.
  bool Open(const std::string& fileName);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  long Rate() const { return rate_; }
  int Channels() const { return channels_; }
  // The length the file's headers give (or its size suggests); 0 when unknown.
  int64_t LengthMs() const;
  // Asks the next Read to move to a time first, from where the samples end at endMs (-1: the
  // end of the file). A move into frames not yet read is a guess of their offset, quick but
  // still reading the file, which the user-interface thread does not wait for.
  void RequestSeek(int64_t ms, int64_t endMs);
  int64_t TellMs() const;
  // Decodes until the buffer is full or the audio ends; returns the bytes (0 at the end). A
  // damaged frame is skipped; a stream that cannot go on ends.
  uint32_t Read(uint8_t* data, uint32_t capacity);

 private:
  std::unique_ptr<TReadStream> stream_;
  mpg123_handle_struct* handle_ = nullptr;
  long rate_ = 0;
  int channels_ = 0;
  int64_t endSample_ = -1;
  std::mutex requestMutex_;
  bool requested_ = false;
  int64_t requestedSample_ = 0, requestedEnd_ = -1;
};

}  // namespace pixolet
