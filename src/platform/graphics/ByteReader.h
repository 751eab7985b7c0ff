#pragma once
// Bounds-checked reading of untrusted bytes with explicit byte order. The first read past the
// end throws the error the owner chose (a reader's "Invalid <format> Image"), so parsers never
// index a buffer directly.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pixolet {

class ByteReader {
 public:
  using FailHandler = std::function<void()>;  // must throw

  ByteReader(std::span<const uint8_t> data, FailHandler fail)
      : data_(data), fail_(std::move(fail)) {}

  size_t Position() const { return pos_; }
  size_t Size() const { return data_.size(); }
  size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ >= data_.size(); }

  void Seek(size_t position) {
    if (position > data_.size()) Fail();
    pos_ = position;
  }
  void Skip(size_t count) {
    if (count > Remaining()) Fail();
    pos_ += count;
  }
  std::span<const uint8_t> Bytes(size_t count) {
    if (count > Remaining()) Fail();
    auto s = data_.subspan(pos_, count);
    pos_ += count;
    return s;
  }
  std::string_view Text(size_t count) {
    auto b = Bytes(count);
    return {reinterpret_cast<const char*>(b.data()), b.size()};
  }
  // Looks at the next bytes without moving; fewer when fewer are left.
  std::span<const uint8_t> Peek(size_t count) const {
    return data_.subspan(pos_, std::min(count, Remaining()));
  }

  uint8_t U8() { return Bytes(1)[0]; }
  uint16_t U16LE() {
    auto b = Bytes(2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  uint16_t U16BE() {
    auto b = Bytes(2);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
  }
  uint32_t U32LE() {
    auto b = Bytes(4);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
  uint32_t U32BE() {
    auto b = Bytes(4);
    return static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
  }
  uint16_t U16(bool bigEndian) { return bigEndian ? U16BE() : U16LE(); }
  uint32_t U32(bool bigEndian) { return bigEndian ? U32BE() : U32LE(); }
  int32_t I32LE() { return static_cast<int32_t>(U32LE()); }
  int16_t I16LE() { return static_cast<int16_t>(U16LE()); }

  [[noreturn]] void Fail() const {
    fail_();
    throw std::logic_error("ByteReader: the failure handler returned");
  }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  FailHandler fail_;
};

}  // namespace pixolet
