#pragma once
// Builds test files byte by byte: the integers of a file format in either byte order, pieces
// joined, and whole files read and written. The tests build headers the corpus does not have
// (variants, damage, hostile sizes) with these, so each case states its bytes.
//
// The appenders take a Bytes or, for tests that pass files around as text, a std::string.

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace pixolet::test {

using Bytes = std::vector<uint8_t>;

template <typename Buffer>
concept ByteBuffer = std::same_as<Buffer, Bytes> || std::same_as<Buffer, std::string>;

// The low 8 bits of v.
template <ByteBuffer Buffer>
void PutU8(Buffer& b, uint32_t v) {
  b.push_back(static_cast<typename Buffer::value_type>(v & 0xFF));
}

// The low 16 bits of v, low byte first.
template <ByteBuffer Buffer>
void PutU16LE(Buffer& b, uint32_t v) {
  PutU8(b, v);
  PutU8(b, v >> 8);
}

// The low 16 bits of v, high byte first.
template <ByteBuffer Buffer>
void PutU16BE(Buffer& b, uint32_t v) {
  PutU8(b, v >> 8);
  PutU8(b, v);
}

template <ByteBuffer Buffer>
void PutU32LE(Buffer& b, uint32_t v) {
  PutU16LE(b, v & 0xFFFF);
  PutU16LE(b, v >> 16);
}

template <ByteBuffer Buffer>
void PutU32BE(Buffer& b, uint32_t v) {
  PutU16BE(b, v >> 16);
  PutU16BE(b, v & 0xFFFF);
}

// In the byte order a file chooses (TIFF, DICOM).
template <ByteBuffer Buffer>
void PutU16(Buffer& b, uint32_t v, bool bigEndian) {
  bigEndian ? PutU16BE(b, v) : PutU16LE(b, v);
}

template <ByteBuffer Buffer>
void PutU32(Buffer& b, uint32_t v, bool bigEndian) {
  bigEndian ? PutU32BE(b, v) : PutU32LE(b, v);
}

inline void Append(Bytes& b, const Bytes& more) {
  b.insert(b.end(), more.begin(), more.end());
}

// The characters of text, one byte each.
inline void Append(Bytes& b, std::string_view text) {
  b.insert(b.end(), text.begin(), text.end());
}

// The characters of text, one byte each.
inline Bytes BytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// The parts one after the other.
inline Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) Append(out, part);
  return out;
}
inline Bytes Joined(Bytes first, const Bytes& second) {
  Append(first, second);
  return first;
}

// The bytes of a file (none when it cannot be read).
inline Bytes ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file with the bytes.
inline void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}
inline void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pixolet::test
