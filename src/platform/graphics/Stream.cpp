/*
 * Implements the in-memory stream and the helper that turns any stream into a span. Reads are
 * clamped to the bytes left, and writes grow the buffer past the end. File loading and saving turn
 * system errors into EStreamError carrying the file name.
 */
#include "platform/graphics/Stream.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/fs/AtomicFile.h"

namespace pixolet {

size_t TMemoryStream::Read(void* buffer, size_t count) {
  // pos_ never passes the size (SetPosition checks it, and Write resizes first), so the
  // subtraction cannot wrap; at the end n is 0.
  const size_t n = std::min(count, data_.size() - pos_);
  if (n) std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

void TMemoryStream::Write(const void* buffer, size_t count) {
  if (pos_ + count > data_.size()) data_.resize(pos_ + count);
  if (count) std::memcpy(data_.data() + pos_, buffer, count);
  pos_ += count;
}

void TMemoryStream::SetPosition(int64_t position) {
  if (position < 0 || position > Size()) throw EStreamError("Stream position out of range");
  pos_ = static_cast<size_t>(position);
}

std::span<const uint8_t> StreamBytes(TStream& stream, std::vector<uint8_t>& holder) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) return memory->Remaining();
  const int64_t start = stream.Position();
  // Other streams: copy from the position to the end, shrink to what Read actually returned, then
  // seek back so the caller's position is unchanged.
  holder.resize(static_cast<size_t>(std::max<int64_t>(0, stream.Size() - start)));
  holder.resize(stream.Read(holder.data(), holder.size()));
  stream.SetPosition(start);
  return holder;
}

void TMemoryStream::LoadFromFile(const std::filesystem::path& file) {
  try {
    ReadWholeFile(file, data_);
    pos_ = 0;
  } catch (const std::system_error& e) {
    throw EStreamError("Cannot open file \"" + file.string() + "\". " + e.code().message());
  }
}

void TMemoryStream::SaveToFile(const std::filesystem::path& file) const {
  try {
    WriteFileAtomically(file, {reinterpret_cast<const char*>(data_.data()), data_.size()});
  } catch (const std::system_error& e) {
    throw EStreamError("Cannot create file \"" + file.string() + "\". " + e.code().message());
  }
}

}  // namespace pixolet
