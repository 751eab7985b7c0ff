/*
 * Decodes CCITT fax data into 1-bit rows, most significant bit first. The base reads bits one at a
 * time, reversing each byte first when asked, and looks run lengths up in a white and a black
 * table built once from the T.4 code strings. A row is decoded either in one dimension, as
 * alternating white and black runs, or in two, as modes placed against the changing elements of
 * the previous row. Each row's changing elements collect in current_, and FinishRow turns them
 * into the reference for the next row. The Fax3 decoder handles EOLs and row tags, while the MH
 * decoder aligns each row instead.
 */
#include "Graphs/Decoders/CCITTDecoder.h"

#include <array>
#include <cstring>
#include <string>

namespace pixolet {

namespace {

// T.4 run-length code words: terminating codes for runs 0..63, make-up codes for 64..1728 in
// steps of 64, and the make-up codes shared by both colours for 1792..2560.
constexpr const char* kWhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};
constexpr const char* kWhiteMakeup[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};
constexpr const char* kBlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};
constexpr const char* kBlackMakeup[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101"};
constexpr const char* kExtendedMakeup[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111"};

// The longest code string in the tables has 13 characters, so 13 bits without a match are no run
// code.
constexpr unsigned kMaxCodeLength = 13;
constexpr int kNoEntry = -1;

// Code words of up to 13 bits looked up by (1 << length) | code.
struct RunTable {
  // Indexes reach at most (1 << 13) | 0x1FFF, so 2 << 13 entries cover them. The leading 1 keeps
  // codes of equal value but different length apart: "0111" lands at 16 | 7 = 23 and "000111" at
  // 64 | 7 = 71.
  std::array<int16_t, 2u << kMaxCodeLength> value;
  RunTable(const char* const* terminating, const char* const* makeup) {
    value.fill(kNoEntry);
    for (int i = 0; i < 64; ++i) Add(terminating[i], i);
    // Make-up entry i codes 64 * (i + 1), so entry 0 is 64 and entry 26 is 1728.
    for (int i = 0; i < 27; ++i) Add(makeup[i], 64 * (i + 1));
    // Both tables get these; entry 12 is 1792 + 768 = 2560.
    for (int i = 0; i < 13; ++i) Add(kExtendedMakeup[i], 1792 + 64 * i);
  }
  void Add(const std::string& code, int run) {
    unsigned v = 0;
    for (char c : code) v = v << 1 | (c == '1');
    value[(1u << code.size()) | v] = static_cast<int16_t>(run);
  }
};

const RunTable& WhiteTable() {
  static const RunTable table(kWhiteTerminating, kWhiteMakeup);
  return table;
}
const RunTable& BlackTable() {
  static const RunTable table(kBlackTerminating, kBlackMakeup);
  return table;
}

// Two-dimensional coding modes.
enum Mode { mPass, mHorizontal, mV0, mVR1, mVR2, mVR3, mVL1, mVL2, mVL3 };
struct ModeCode {
  unsigned length, code;
  Mode mode;
};
// DecodeRow2D matches these by both length and code. The enum order matters because kOffset is
// indexed by Mode.
constexpr ModeCode kModes[] = {
    {1, 0b1, mV0},           {3, 0b011, mVR1},     {3, 0b010, mVL1},
    {3, 0b001, mHorizontal}, {4, 0b0001, mPass},   {6, 0b000011, mVR2},
    {6, 0b000010, mVL2},     {7, 0b0000011, mVR3}, {7, 0b0000010, mVL3},
};

[[noreturn]] void Fail(const char* what) {
  throw EGraphicCompression(std::string("CCITT: ") + what);
}

}  // namespace

TCCITTDecoder::TCCITTDecoder(unsigned width, bool reversedBitOrder)
    : width_(width), reversed_(reversedBitOrder) {
  // Width is cast to int in the row decoders, and the cap keeps it far below INT_MAX.
  if (width == 0 || width > (1u << 28)) Fail("bad row width");
}

void TCCITTDecoder::Begin(std::span<const uint8_t> source) {
  source_ = source;
  bitPos_ = 0;
  // A row with no changing elements, holding just the three width sentinels that DecodeRow2D needs
  // when it looks up to two entries past its scan point.
  reference_.assign(3, static_cast<int>(width_));  // an all-white row
  current_.clear();
}

// Bits come most significant first. At the end of the source -1 is returned and bitPos_ does not
// move.
int TCCITTDecoder::Bit() {
  const size_t byte = bitPos_ >> 3;
  if (byte >= source_.size()) return -1;
  uint8_t v = source_[byte];
  if (reversed_) v = ReverseBits(v);
  const int bit = (v >> (7 - (bitPos_ & 7))) & 1;
  ++bitPos_;
  return bit;
}

// Looks ahead without moving bitPos_. Twelve zeros then a one answer true, seven zeros then a one
// answer false, and a source that ends before any one answers false.
bool TCCITTDecoder::AtEOL() const {
  // Eleven or more zeros followed by a one (fill bits may add zeros).
  size_t pos = bitPos_;
  unsigned zeros = 0;
  for (;; ++pos) {
    const size_t byte = pos >> 3;
    if (byte >= source_.size()) return false;
    uint8_t v = source_[byte];
    if (reversed_) v = ReverseBits(v);
    if ((v >> (7 - (pos & 7))) & 1) return zeros >= 11;
    ++zeros;
  }
}

int TCCITTDecoder::SkipEOLs(bool withTag, int& tag) {
  int count = 0;
  while (AtEOL()) {
    // Consumes the zeros and the closing one; AtEOL has already checked that a one follows.
    while (Bit() == 0) {
    }
    ++count;
    // Only the tag after the last EOL survives.
    if (withTag) tag = Bit();
  }
  return count;
}

// Reads up to 13 bits and stops at the first table hit. A make-up code (64 or more) goes on to the
// next code and a terminating code ends the run, so a white run of 100 is read as 64 then 36.
int TCCITTDecoder::ReadRun(bool black) {
  const RunTable& table = black ? BlackTable() : WhiteTable();
  int total = 0;
  for (;;) {
    const size_t start = bitPos_;
    unsigned code = 0;
    int run = kNoEntry;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
      const int bit = Bit();
      if (bit < 0) return kDataEnd;
      code = code << 1 | static_cast<unsigned>(bit);
      run = table.value[(1u << length) | code];
      if (run != kNoEntry) break;
    }
    if (run == kNoEntry) {
      // Rewinds so that an EOL found here stays unread for the caller.
      bitPos_ = start;
      if (AtEOL()) return kEOL;
      Fail("unknown run-length code");
    }
    total += run;
    if (total > static_cast<int>(width_)) Fail("run past the end of the row");
    if (run < 64) return total;
  }
}

// Sets pixels [from, to) by OR, so the row must start cleared. From 3 to 13, the head mask 0xFF >>
// 3 = 0x1F goes on byte 0 and the tail mask 0xFF << 3 = 0xF8 on byte 1.
void TCCITTDecoder::FillBlack(uint8_t* row, int from, int to) const {
  if (from >= to) return;
  int first = from >> 3, last = (to - 1) >> 3;
  const uint8_t headMask = static_cast<uint8_t>(0xFF >> (from & 7));
  const uint8_t tailMask = static_cast<uint8_t>(0xFF << (7 - ((to - 1) & 7)));
  if (first == last) {
    row[first] |= headMask & tailMask;
    return;
  }
  row[first] |= headMask;
  if (last > first + 1) std::memset(row + first + 1, 0xFF, static_cast<size_t>(last - first - 1));
  row[last] |= tailMask;
}

// Runs alternate starting with white, so a row that begins black codes a white run of 0 first.
// Each run end short of the width is a changing element: width 8 coded as white 3, black 5 gives
// current_ {3} and row[0] = 0x1F.
bool TCCITTDecoder::DecodeRow1D(uint8_t* row) {
  current_.clear();
  const int width = static_cast<int>(width_);
  int pos = 0;
  bool black = false;
  while (pos < width) {
    const int run = ReadRun(black);
    if (run < 0) return false;
    if (pos + run > width) Fail("run past the end of the row");
    if (black) FillBlack(row, pos, pos + run);
    pos += run;
    if (pos < width) current_.push_back(pos);
    black = !black;
  }
  return true;
}

bool TCCITTDecoder::DecodeRow2D(uint8_t* row) {
  current_.clear();
  const int width = static_cast<int>(width_);
  // a0 starts before the row; start clamps it to pixel 0 for filling and bounds checks.
  int a0 = -1;
  bool black = false;
  size_t r = 0;  // first reference element right of a0
  while (a0 < width) {
    while (reference_[r] <= a0) ++r;
    // b1: the first changing element of the opposite colour; even elements turn to black.
    const size_t b1Index = (r & 1) == (black ? 1u : 0u) ? r : r + 1;
    const int b1 = reference_[b1Index], b2 = reference_[b1Index + 1];
    const int start = a0 < 0 ? 0 : a0;

    const size_t codeStart = bitPos_;
    unsigned code = 0, length = 0;
    const ModeCode* mode = nullptr;
    while (!mode && length < 7) {
      const int bit = Bit();
      if (bit < 0) return false;
      code = code << 1 | static_cast<unsigned>(bit);
      ++length;
      for (const ModeCode& m : kModes)
        if (m.length == length && m.code == code) mode = &m;
    }
    if (!mode) {
      bitPos_ = codeStart;
      if (AtEOL()) return false;
      Fail("uncompressed mode or unknown mode code");
    }
    switch (mode->mode) {
      // Pass moves a0 to b2, keeps the colour and records no changing element.
      case mPass:
        if (black) FillBlack(row, start, b2);
        a0 = b2;
        break;
      // Two runs are read, the current colour then the other. The colour is not toggled afterwards
      // because it has changed twice.
      case mHorizontal: {
        const int run1 = ReadRun(black);
        if (run1 < 0) return false;
        const int run2 = ReadRun(!black);
        if (run2 < 0) return false;
        const int a1 = start + run1, a2 = a1 + run2;
        if (a2 > width) Fail("horizontal runs past the end of the row");
        FillBlack(row, black ? start : a1, black ? a1 : a2);
        if (a1 < width) current_.push_back(a1);
        if (a2 < width) current_.push_back(a2);
        a0 = a2;
        break;
      }
      default: {
        // Indexed by Mode: V0 is 0, VR1..VR3 are +1..+3 and VL1..VL3 are -1..-3, while pass and
        // horizontal never reach here. With b1 = 10, VL2 gives a1 = 8.
        static constexpr int kOffset[] = {0, 0, 0, 1, 2, 3, -1, -2, -3};
        const int a1 = b1 + kOffset[mode->mode];
        // a1 may equal width, so the colour runs to the row end, but it may not exceed width or
        // fall before start.
        if (a1 < start || a1 > width) Fail("vertical mode outside the row");
        if (black) FillBlack(row, start, a1);
        if (a1 < width) current_.push_back(a1);
        a0 = a1;
        black = !black;
        break;
      }
    }
  }
  return true;
}

void TCCITTDecoder::FinishRow() {
  reference_.swap(current_);
  // Three sentinels are needed: DecodeRow2D's scan stops at the first because a0 < width, b1Index
  // can be one past it, and b2 is one further.
  for (int i = 0; i < 3; ++i) reference_.push_back(static_cast<int>(width_));
}

TCCITTFax3Decoder::TCCITTFax3Decoder(unsigned width, uint32_t t4Options, bool reversedBitOrder)
    : TCCITTDecoder(width, reversedBitOrder), twoD_(t4Options & 1) {
  if (t4Options & 2) Fail("uncompressed mode is not supported");
}

// Each row starts by skipping EOLs. tag starts at 1, so a row with no EOL before it, or any file
// without two-dimensional coding, is decoded in one dimension.
size_t TCCITTFax3Decoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  Begin(source);
  const size_t rowBytes = RowBytes();
  size_t offset = 0;
  while (offset + rowBytes <= target.size()) {
    int tag = 1;
    const int eols = SkipEOLs(twoD_, tag);
    if (eols >= 2) break;  // return to control (several EOLs in a row): the page ends
    // Peeks one bit so that an exhausted source stops before a row is cleared.
    if (Bit() < 0) break;
    --bitPos_;
    uint8_t* row = target.data() + offset;
    std::memset(row, 0, rowBytes);
    // Without an EOL a two-dimensional row has no tag; such data codes the row in one dimension.
    const bool ok = (twoD_ && eols > 0 && tag == 0) ? DecodeRow2D(row) : DecodeRow1D(row);
    FinishRow();
    offset += rowBytes;
    // A row cut short by an EOL is kept, and decoding goes on with the next row.
    if (!ok && !AtEOL()) break;  // the data ended inside the row
  }
  produced_ = offset;
  // Bits read are rounded up to whole bytes, so a bitPos_ of 17 reports 3 bytes.
  return std::min(source.size(), (bitPos_ + 7) / 8);
}

TCCITTMHDecoder::TCCITTMHDecoder(unsigned width, bool wordAligned, bool reversedBitOrder)
    : TCCITTDecoder(width, reversedBitOrder), wordAligned_(wordAligned) {}

size_t TCCITTMHDecoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  Begin(source);
  const size_t rowBytes = RowBytes();
  const size_t align = wordAligned_ ? 16 : 8;
  size_t offset = 0;
  while (offset + rowBytes <= target.size()) {
    if (Bit() < 0) break;
    --bitPos_;
    uint8_t* row = target.data() + offset;
    std::memset(row, 0, rowBytes);
    const bool ok = DecodeRow1D(row);
    offset += rowBytes;
    if (!ok) break;
    // Rounds up to the next boundary: a bitPos_ of 37 becomes 40 when byte-aligned or 48 when
    // word-aligned.
    bitPos_ = (bitPos_ + align - 1) / align * align;
  }
  produced_ = offset;
  return std::min(source.size(), (bitPos_ + 7) / 8);
}

}  // namespace pixolet
