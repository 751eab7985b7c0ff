#pragma once
// Byte streams the readers load from. A TMemoryStream holds all of its bytes, so a reader can
// look at what lies ahead without copying (Bytes()); TFileStream reads a whole file into one.
// Streams are not shared between threads.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pixolet {

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes; returns how many were read (fewer only at the end).
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual void Write(const void* buffer, size_t count) = 0;
  virtual int64_t Position() const = 0;
  // Moves to an absolute position within 0..Size(); throws EStreamError outside.
  virtual void SetPosition(int64_t position) = 0;
  virtual int64_t Size() const = 0;
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  int64_t Position() const override { return static_cast<int64_t>(pos_); }
  void SetPosition(int64_t position) override;
  int64_t Size() const override { return static_cast<int64_t>(data_.size()); }

  // Everything from the start, and from the current position on.
  std::span<const uint8_t> Bytes() const { return data_; }
  std::span<const uint8_t> Remaining() const { return std::span(data_).subspan(pos_); }
  const std::vector<uint8_t>& Data() const { return data_; }

  void LoadFromFile(const std::filesystem::path& file);
  void SaveToFile(const std::filesystem::path& file) const;

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

// The bytes from a stream's position to its end, for readers that parse a span: a view of a
// TMemoryStream's own bytes, or a copy read into holder for other streams. The stream's
// position is left where it was.
std::span<const uint8_t> StreamBytes(TStream& stream, std::vector<uint8_t>& holder);

// The whole content of a file, read at once (no file handle stays open). Throws EStreamError
// with the file name when it cannot be read.
class TFileStream : public TMemoryStream {
 public:
  explicit TFileStream(const std::filesystem::path& file) { LoadFromFile(file); }
};

}  // namespace pixolet
