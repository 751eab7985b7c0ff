// The DICOM data-set walk and the recognition of DICOM and Genesis files. The Genesis reader
// lives in DicomGenesis.cpp, the pixel reading in DicomPixels.cpp.

#include "Graphs/Dicom/DICOM.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "Graphs/Dicom/DicomText.h"
#include "platform/graphics/ByteReader.h"
#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/GraphicErrors.h"
#include "platform/graphics/Stream.h"

namespace pixolet {
namespace {

constexpr uint32_t kUndefinedLength = 0xFFFFFFFF;
// A length of 4 read in the wrong byte order.
constexpr uint32_t kWrongOrderLength = 0x04000000;
constexpr uint16_t kItemGroup = 0xFFFE;
constexpr uint16_t kItem = 0xE000;
// Sequences and items open at once. Real data sets nest a few levels; a file nesting thousands
// is damaged, and says so instead of ending its walk without a word.
constexpr size_t kMaxNesting = 64;
constexpr char kTooDeep[] = "DICOM sequences are nested too deeply.";
// The header text is never shown; a file of many tiny elements must not make it huge.

bool StartsWith(std::span<const uint8_t> bytes, size_t at, std::string_view text) {
  return bytes.size() >= at + text.size() &&
         std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

struct Element {
  uint16_t Group = 0;
  uint16_t Number = 0;
  char Vr[3] = {};  // empty when the element has no explicit value representation
  uint32_t Length = 0;
  size_t ValueOffset = 0;
};

std::string BitsMessage(const char* verb, int bits) {
  return "This software can only read 8, 12 and 16 bit DICOM files. This file " +
         std::string(verb) + " " + std::to_string(bits) + " bits per voxel.";
}

class DataSetWalker {
 public:
  DataSetWalker(std::span<const uint8_t> file, bool verbose, TDicomHeader& out)
      : file_(file), verbose_(verbose), out_(out) {}

  // Walks from start; the file meta group (explicit little-endian) comes first when meta.
  void Walk(size_t start, bool meta);

 private:
  bool ReadElement(ByteReader& r, Element& e) const;
  void StartDataSet();
  void TakeTransferSyntax(std::string_view uid);
  void TakeValue(const Element& e);
  uint16_t U16At(size_t at) const {
    const uint8_t* p = file_.data() + at;
    return bigEndian_ ? static_cast<uint16_t>(p[0] << 8 | p[1])
                      : static_cast<uint16_t>(p[1] << 8 | p[0]);
  }
  void AddLine(const Element& e, size_t depth);
  // A hostile file could repeat a problem thousands of times: each text is shown once.
  void AddMessage(std::string text) {
    for (const std::string& m : out_.Messages)
      if (m == text) return;
    out_.Messages.push_back(std::move(text));
  }

  std::span<const uint8_t> file_;
  bool verbose_;
  TDicomHeader& out_;

  bool meta_ = false;
  bool bigEndian_ = false;
  bool implicitVr_ = false;  // the transfer syntax says implicit: never look for a VR
  // What the transfer syntax asks of the data set after the meta group.
  bool dataSetBigEndian_ = false;
  bool dataSetImplicit_ = false;
  bool compressed_ = false;
  bool badBits_ = false;
  bool pixelData_ = false;
};

// Reads the tag, VR and length at the reader's position in the current byte order. False when
// the file ends inside the element's header.
bool DataSetWalker::ReadElement(ByteReader& r, Element& e) const {
  if (r.Remaining() < 8) return false;
  e.Group = r.U16(bigEndian_);
  e.Number = r.U16(bigEndian_);
  e.Vr[0] = 0;
  const auto vr = r.Peek(2);
  const bool explicitVr = e.Group != kItemGroup && (meta_ || !implicitVr_) &&
                          dicom::IsValueRepresentation(vr[0], vr[1]);
  if (!explicitVr) {
    e.Length = r.U32(bigEndian_);
  } else {
    e.Vr[0] = static_cast<char>(vr[0]);
    e.Vr[1] = static_cast<char>(vr[1]);
    r.Skip(2);
    if (dicom::HasLongLength(e.Vr)) {
      if (r.Remaining() < 6) return false;
      r.Skip(2);
      e.Length = r.U32(bigEndian_);
    } else {
      e.Length = r.U16(bigEndian_);
    }
  }
  e.ValueOffset = r.Position();
  return true;
}

// The meta group has ended: the data set is read as its transfer syntax says.
void DataSetWalker::StartDataSet() {
  meta_ = false;
  bigEndian_ = dataSetBigEndian_;
  implicitVr_ = dataSetImplicit_;
}

// The 19th character decides; the message names that same character (for the JPEG family "4",
// as the program has always shown).
void DataSetWalker::TakeTransferSyntax(std::string_view uid) {
  if (uid.size() <= 18) {
    dataSetImplicit_ = true;
    dataSetBigEndian_ = false;
    return;
  }
  const char kind = uid[18];
  dataSetImplicit_ = false;
  dataSetBigEndian_ = kind == '2';
  if (kind == '1' || kind == '2') return;
  compressed_ = true;
  const std::string shown(1, kind);
  if (kind == '4')
    AddMessage("Unable to extract JPEG: " + shown);
  else if (kind == '5')
    AddMessage("Unable to extract lossless run length encoding: " + shown);
  else
    AddMessage("Unable to extract unknown data type: " + shown);
}

// Values of the data set itself (not of nested items); the value lies within the file.
void DataSetWalker::TakeValue(const Element& e) {
  const auto value = file_.subspan(e.ValueOffset, e.Length);
  if (e.Group == 0x0002 && e.Number == 0x0010) {
    TakeTransferSyntax(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
    return;
  }
  if (e.Group != 0x0028 || e.Length < 2) return;
  const uint16_t v = U16At(e.ValueOffset);
  switch (e.Number) {
    case 0x0010:
      out_.Rows = v;
      break;
    case 0x0011:
      out_.Columns = v;
      break;
    case 0x0100:
      out_.BitsAllocated = v;
      if (v != 8 && v != 12 && v != 16) {
        AddMessage(BitsMessage("allocates", v));
        badBits_ = true;
      }
      break;
    case 0x0101:
      out_.BitsStored = v;
      if (v != 8 && v != 12 && v != 16) {
        AddMessage(BitsMessage("stores", v));
        badBits_ = true;
      }
      break;
    default:
      break;
  }
}

void DataSetWalker::AddLine(const Element& e, size_t depth) {
  if ((depth > 0 && !verbose_) || out_.HeaderText.size() > kMaxMetadataText) return;
  std::string line;
  if (verbose_) line = "@" + std::to_string(e.ValueOffset) + " " + std::string(2 * depth, ' ');
  // The value as far as the file holds it (the walk checks the length afterwards).
  const size_t present = std::min<size_t>(e.Length, file_.size() - e.ValueOffset);
  const auto value = e.Length == kUndefinedLength ? std::span<const uint8_t>()
                                                  : file_.subspan(e.ValueOffset, present);
  line += dicom::ElementLine(e.Group, e.Number, e.Vr, e.Length, value, bigEndian_);
  out_.HeaderText += line;
  out_.HeaderText += '\n';
}

void DataSetWalker::Walk(size_t start, bool meta) {
  ByteReader r(file_, [] { ThrowInvalid("DICOM"); });
  r.Seek(start);
  meta_ = meta;
  size_t depth = 0;  // open sequences and items of undefined length
  size_t flippedAt = std::numeric_limits<size_t>::max();
  Element e;
  while (true) {
    const size_t at = r.Position();
    if (meta_ && (r.Remaining() < 2 || (file_[at] | file_[at + 1] << 8) != 0x0002)) StartDataSet();
    if (!ReadElement(r, e)) break;
    // A length of 4 in the wrong byte order: flip and read the element again (once).
    if (e.Length == kWrongOrderLength && flippedAt != at) {
      if (bigEndian_) AddMessage("Switching to little endian");
      bigEndian_ = !bigEndian_;
      flippedAt = at;
      r.Seek(at);
      continue;
    }
    const bool pixels = e.Group == 0x7FE0 && e.Number == 0x0010 && depth == 0;
    AddLine(e, depth);
    if (e.Group == kItemGroup && e.Number != kItem) {  // item or sequence delimiter
      if (depth > 0) --depth;
      if (e.Length == kUndefinedLength) continue;
    }
    if (e.Length == kUndefinedLength) {
      if (pixels) {  // encapsulated: the walk ends at the pixel data
        pixelData_ = true;
        out_.PixelDataOffset = e.ValueOffset;
        out_.PixelDataLength = e.Length;
        break;
      }
      if (++depth > kMaxNesting) {  // its content follows as elements until its delimiter
        AddMessage(kTooDeep);
        out_.HeaderRead = false;
        return;
      }
      continue;
    }
    if (e.Length > r.Remaining()) {
      AddMessage("Dicom format exceeds file size.");
      out_.HeaderRead = false;
      return;
    }
    if (pixels) {
      pixelData_ = true;
      out_.PixelDataOffset = e.ValueOffset;
      out_.PixelDataLength = e.Length;
      break;
    }
    if (depth == 0) TakeValue(e);
    r.Skip(e.Length);
  }
  out_.HeaderRead = true;
  out_.LittleEndian = !bigEndian_;
  out_.PixelDataPresent = pixelData_ && !compressed_ && !badBits_;
}

TDicomHeader ReadDataSet(std::span<const uint8_t> file, size_t start, bool meta, bool verbose) {
  TDicomHeader header;
  DataSetWalker(file, verbose, header).Walk(start, meta);
  return header;
}

}  // namespace

TDicomHeader ReadDicomHeader(std::span<const uint8_t> file, bool verbose) {
  // A Part 10 file whose modality value happens to lie at 419 is not a Genesis tape.
  const bool part10 = file.size() > 132 && StartsWith(file, 128, "DICM");
  if (StartsWith(file, 0, "IMGF") ||
      (!part10 && (StartsWith(file, 419, "MR") || StartsWith(file, 419, "CT"))))
    return ReadGenesisHeader(file);
  if (StartsWith(file, 0, "DICM")) return ReadDataSet(file, 4, true, verbose);
  if (part10) return ReadDataSet(file, 132, true, verbose);
  // A headerless (ACR-NEMA style) data set.
  if (file.size() < 2) return {};
  const unsigned group = file[0] | file[1] << 8;
  if (group != 0x0000 && group != 0x0002 && group != 0x0004 && group != 0x0008) return {};
  return ReadDataSet(file, 0, group == 0x0002, verbose);
}

TDicomHeader ReadDicomHeader(const std::filesystem::path& file, bool verbose) {
  TMemoryStream stream;
  try {
    stream.LoadFromFile(file);
  } catch (const EStreamError&) {
    return {};
  }
  return ReadDicomHeader(stream.Bytes(), verbose);
}

}  // namespace pixolet
