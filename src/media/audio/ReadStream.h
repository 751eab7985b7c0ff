#pragma once
// Byte sources the audio decoders read through: a file read as it plays (64-bit offsets, so
// files over 2 GB work) or bytes in memory. Errors are EReadStream.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pixolet {

class EReadStream : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TReadStream {
 public:
  virtual ~TReadStream() = default;
  // Up to count bytes; fewer only at the end.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // origin 0: from the start, 1: from the current position, 2: from the end. Returns the new
  // position; a position before the start fails.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() const = 0;
};

// Reads ahead in blocks of 64 KiB: decoders read a few hundred bytes at a time.
class TFileReadStream : public TReadStream {
 public:
  // Throws EReadStream "Cannot open file "<name>". <reason>".
  explicit TFileReadStream(const std::string& fileName);
  ~TFileReadStream() override;
  TFileReadStream(const TFileReadStream&) = delete;
  TFileReadStream& operator=(const TFileReadStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() const override { return position_; }

 private:
  // Reads at most count bytes at an offset, retrying interrupted calls.
  size_t ReadAt(int64_t offset, void* buffer, size_t count);

  int fd_ = -1;
  int64_t position_ = 0;
  std::vector<uint8_t> block_;
  int64_t blockStart_ = 0;  // the file offset of block_[0]
};

class TMemoryReadStream : public TReadStream {
 public:
  explicit TMemoryReadStream(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Read(void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() const override { return position_; }

 private:
  std::span<const uint8_t> bytes_;
  int64_t position_ = 0;
};

}  // namespace pixolet
