#include "media/audio/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <filesystem>

namespace pixolet {

namespace {

// Counting the frames of a file this size takes a few milliseconds.
constexpr uintmax_t kScanLimit = 1 << 20;

// libmpg123 reads through our stream, which reads ahead: its own reader asks the system for
// each frame's few hundred bytes.
mpg123_ssize_t ReadCallback(void* stream, void* buffer, size_t count) {
  try {
    return static_cast<mpg123_ssize_t>(static_cast<TReadStream*>(stream)->Read(buffer, count));
  } catch (const std::exception&) {
    return -1;
  }
}

off_t SeekCallback(void* stream, off_t offset, int whence) {
  try {
    return static_cast<off_t>(static_cast<TReadStream*>(stream)->Seek(offset, whence));
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace

TMp3Decoder::~TMp3Decoder() {
  Close();
}

bool TMp3Decoder::Open(const std::string& fileName) {
  Close();
  int error = MPG123_OK;
  handle_ = mpg123_new(nullptr, &error);
  if (!handle_) return false;
  // A seek beyond the frames read so far guesses the byte offset (from the Xing table of
  // contents or the bitrate) instead of reading its way there, which takes long in a big file.
  mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FUZZY, 0.0);
  // Signed 16-bit output at any rate; the first frame decides the rest.
  mpg123_format_none(handle_);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i)
    mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  try {
    stream_ = std::make_unique<TFileReadStream>(fileName);
  } catch (const EReadStream&) {
    Close();
    return false;
  }
  int encoding = 0;
  if (mpg123_replace_reader_handle(handle_, ReadCallback, SeekCallback, nullptr) != MPG123_OK ||
      mpg123_open_handle(handle_, stream_.get()) != MPG123_OK ||
      mpg123_getformat(handle_, &rate_, &channels_, &encoding) != MPG123_OK || rate_ <= 0 ||
      channels_ < 1 || channels_ > 2) {
    Close();
    return false;
  }
  mpg123_format_none(handle_);
  mpg123_format(handle_, rate_, channels_, MPG123_ENC_SIGNED_16);
  endSample_ = -1;
  requested_ = false;
  // Without a header that counts the frames the length is a guess from the file's size, far
  // off for short files with large tags; a short file is counted frame by frame (a large one
  // would hold the user-interface thread too long, and its guess is close).
  std::error_code ec;
  const auto size = std::filesystem::file_size(fileName, ec);
  if (!ec && size <= kScanLimit) mpg123_scan(handle_);
  return true;
}

void TMp3Decoder::Close() {
  if (handle_) {
    mpg123_close(handle_);
    mpg123_delete(handle_);
    handle_ = nullptr;
  }
  stream_.reset();
  rate_ = 0;
  channels_ = 0;
}

int64_t TMp3Decoder::LengthMs() const {
  if (!handle_) return 0;
  const off_t samples = mpg123_length(handle_);
  return samples > 0 ? static_cast<int64_t>(samples) * 1000 / rate_ : 0;
}

void TMp3Decoder::RequestSeek(int64_t ms, int64_t endMs) {
  if (!handle_) return;
  std::lock_guard lock(requestMutex_);
  requested_ = true;
  requestedSample_ = std::max<int64_t>(ms, 0) * rate_ / 1000;
  requestedEnd_ = endMs < 0 ? -1 : endMs * rate_ / 1000;
}

int64_t TMp3Decoder::TellMs() const {
  if (!handle_) return 0;
  const off_t sample = mpg123_tell(handle_);
  return sample > 0 ? static_cast<int64_t>(sample) * 1000 / rate_ : 0;
}

uint32_t TMp3Decoder::Read(uint8_t* data, uint32_t capacity) {
  if (!handle_) return 0;
  bool seek = false;
  int64_t sample = 0;
  {
    std::lock_guard lock(requestMutex_);
    std::swap(seek, requested_);
    sample = requestedSample_;
    if (seek) endSample_ = requestedEnd_;
  }
  if (seek) mpg123_seek(handle_, static_cast<off_t>(sample), SEEK_SET);
  const uint32_t frameBytes = 2 * static_cast<uint32_t>(channels_);
  if (endSample_ >= 0) {
    const int64_t left = endSample_ - mpg123_tell(handle_);
    if (left <= 0) return 0;
    capacity = static_cast<uint32_t>(std::min<int64_t>(capacity, left * frameBytes));
  }
  uint32_t filled = 0;
  int idle = 0;
  while (filled < capacity) {
    size_t done = 0;
    const int result = mpg123_read(handle_, data + filled, capacity - filled, &done);
    filled += static_cast<uint32_t>(std::min<size_t>(done, capacity - filled));
    if (result == MPG123_NEW_FORMAT) continue;
    if (result != MPG123_OK) break;  // the end, or a stream that cannot go on
    if (done == 0 && ++idle > 8) break;
  }
  return filled - filled % frameBytes;
}

}  // namespace pixolet
