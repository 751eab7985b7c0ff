/*
 * Implements two byte sources: a file read with positional reads behind a 64 KiB read-ahead block,
 * and a view over bytes in memory. Both keep their own position and share SeekTarget. Reads at or
 * past the end return fewer bytes, or none, rather than failing.
 */
#include "media/audio/ReadStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pixolet {

namespace {

// Origins are 0, 1 and 2, as in C stdio. A sum that overflows int64 or lands before 0 throws:
// offset -10 from current 4 fails. A target past the end is accepted and then reads nothing.
int64_t SeekTarget(int64_t offset, int origin, int64_t current, int64_t size) {
  int64_t base = 0;
  if (origin == 1)
    base = current;
  else if (origin == 2)
    base = size;
  else if (origin != 0)
    throw EReadStream("Invalid stream seek origin");
  int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0)
    throw EReadStream("Stream seek error");
  return target;
}

}  // namespace

TFileReadStream::TFileReadStream(const std::string& fileName) {
  // O_CLOEXEC keeps the descriptor out of child processes.
  fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw EReadStream("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
}

TFileReadStream::~TFileReadStream() {
  if (fd_ >= 0) ::close(fd_);
}

size_t TFileReadStream::ReadAt(int64_t offset, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    // pread takes an explicit offset, so the descriptor's own offset neither matters nor moves.
    const ssize_t got = ::pread(fd_, static_cast<char*>(buffer) + done, count - done,
                                static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw EReadStream(std::string("Stream read error. ") + std::strerror(errno));
    // Zero bytes means end of file, so a short count is returned.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

size_t TFileReadStream::Read(void* buffer, size_t count) {
  constexpr size_t kBlock = 65536;
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    // inBlock is out of range after a seek outside the block. A block at 65536 holding 65536 bytes
    // serves positions 65536 to 131071.
    const int64_t inBlock = position_ - blockStart_;
    if (inBlock >= 0 && inBlock < static_cast<int64_t>(block_.size())) {
      const size_t n = std::min(count - done, block_.size() - static_cast<size_t>(inBlock));
      std::memcpy(out + done, block_.data() + inBlock, n);
      done += n;
      position_ += static_cast<int64_t>(n);
      continue;
    }
    // Bypassing the block avoids a second copy, and the block is left as it was.
    if (count - done >= kBlock) {  // large reads go straight to the caller
      const size_t got = ReadAt(position_, out + done, count - done);
      done += got;
      position_ += static_cast<int64_t>(got);
      break;
    }
    block_.resize(kBlock);
    // The block shrinks to what was read, so near the end it holds only the tail.
    block_.resize(ReadAt(position_, block_.data(), kBlock));
    blockStart_ = position_;
    if (block_.empty()) break;  // the end
  }
  return done;
}

int64_t TFileReadStream::Seek(int64_t offset, int origin) {
  int64_t size = 0;
  if (origin == 2) {
    // Only origin 2 needs the size. lseek moves the descriptor's offset, which pread ignores.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) throw EReadStream(std::string("Stream seek error. ") + std::strerror(errno));
    size = end;
  }
  position_ = SeekTarget(offset, origin, position_, size);
  return position_;
}

size_t TMemoryReadStream::Read(void* buffer, size_t count) {
  const auto size = static_cast<int64_t>(bytes_.size());
  // A position at or past the end reads 0 bytes.
  if (position_ >= size) return 0;
  const size_t n = std::min(count, static_cast<size_t>(size - position_));
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += static_cast<int64_t>(n);
  return n;
}

int64_t TMemoryReadStream::Seek(int64_t offset, int origin) {
  position_ = SeekTarget(offset, origin, position_, static_cast<int64_t>(bytes_.size()));
  return position_;
}

}  // namespace pixolet
