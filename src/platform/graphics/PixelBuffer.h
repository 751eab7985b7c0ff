#pragma once
// The pixel memory of a bitmap: zero-filled on creation through calloc, so that a large
// picture comes as untouched zero pages instead of being cleared byte by byte before a reader
// overwrites every row. Copies are deep.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace pixolet {

class PixelBuffer {
 public:
  PixelBuffer() = default;
  explicit PixelBuffer(size_t size) : data_(Allocate(size)), size_(size) {}
  PixelBuffer(const PixelBuffer& other) : PixelBuffer(other.size_) {
    if (size_) std::memcpy(data_.get(), other.data_.get(), size_);
  }
  PixelBuffer& operator=(const PixelBuffer& other) {
    if (this != &other) *this = PixelBuffer(other);
    return *this;
  }
  // A moved-from buffer is empty.
  PixelBuffer(PixelBuffer&& other) noexcept
      : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  PixelBuffer& operator=(PixelBuffer&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  static uint8_t* Allocate(size_t size) {
    if (size == 0) return nullptr;
    auto* p = static_cast<uint8_t*>(std::calloc(size, 1));
    if (!p) throw std::bad_alloc();
    return p;
  }

  std::unique_ptr<uint8_t, Free> data_;
  size_t size_ = 0;
};

}  // namespace pixolet
