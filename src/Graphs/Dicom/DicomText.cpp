/*
 * Builds the one-line-per-element text of the DICOM header listing, and answers which two-letter
 * codes are value representations and which of them use the long length form. ElementLine looks
 * the tag up in a small constant dictionary for a name and, for implicit elements, a VR. Value
 * then renders the bytes as whole numbers, as text or as a byte count. Only constant tables are
 * shared, so the calls need no order.
 */
#include "Graphs/Dicom/DicomText.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace pixolet::dicom {
namespace {

// The two-letter codes IsValueRepresentation accepts; a byte pair not in this table is not taken
// as an explicit VR.
constexpr std::array<std::string_view, 34> kValueRepresentations = {
    "AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD", "FL", "IS", "LO", "LT",
    "OB", "OD", "OF", "OL", "OV", "OW", "PN", "SH", "SL", "SQ", "SS", "ST",
    "SV", "TM", "UC", "UI", "UL", "UN", "UR", "US", "UT", "UV"};

// VRs whose explicit form has two reserved bytes and then a 32-bit length, instead of a 16-bit
// length.
constexpr std::array<std::string_view, 13> kLongLength = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                                          "SV", "UC", "UN", "UR", "UT", "UV"};

// A dictionary row: the tag, the VR used to show values of implicit elements (empty for the three
// item tags), and the name shown in the header text.
struct Entry {
  uint16_t Group, Number;
  const char* Vr;
  const char* Name;
};

// The elements of the image pixel module and the few that say what a picture is.
constexpr Entry kDictionary[] = {
    {0x0002, 0x0000, "UL", "File Meta Information Group Length"},
    {0x0002, 0x0002, "UI", "Media Storage SOP Class UID"},
    {0x0002, 0x0003, "UI", "Media Storage SOP Instance UID"},
    {0x0002, 0x0010, "UI", "Transfer Syntax UID"},
    {0x0002, 0x0012, "UI", "Implementation Class UID"},
    {0x0008, 0x0008, "CS", "Image Type"},
    {0x0008, 0x0016, "UI", "SOP Class UID"},
    {0x0008, 0x0018, "UI", "SOP Instance UID"},
    {0x0008, 0x0020, "DA", "Study Date"},
    {0x0008, 0x0060, "CS", "Modality"},
    {0x0008, 0x0070, "LO", "Manufacturer"},
    {0x0010, 0x0010, "PN", "Patient's Name"},
    {0x0010, 0x0020, "LO", "Patient ID"},
    {0x0018, 0x0050, "DS", "Slice Thickness"},
    {0x0020, 0x0013, "IS", "Instance Number"},
    {0x0028, 0x0002, "US", "Samples per Pixel"},
    {0x0028, 0x0004, "CS", "Photometric Interpretation"},
    {0x0028, 0x0008, "IS", "Number of Frames"},
    {0x0028, 0x0010, "US", "Rows"},
    {0x0028, 0x0011, "US", "Columns"},
    {0x0028, 0x0030, "DS", "Pixel Spacing"},
    {0x0028, 0x0100, "US", "Bits Allocated"},
    {0x0028, 0x0101, "US", "Bits Stored"},
    {0x0028, 0x0102, "US", "High Bit"},
    {0x0028, 0x0103, "US", "Pixel Representation"},
    {0x0028, 0x1050, "DS", "Window Center"},
    {0x0028, 0x1051, "DS", "Window Width"},
    {0x7FE0, 0x0010, "OW", "Pixel Data"},
    {0xFFFE, 0xE000, "", "Item"},
    {0xFFFE, 0xE00D, "", "Item Delimitation Item"},
    {0xFFFE, 0xE0DD, "", "Sequence Delimitation Item"},
};

constexpr size_t kMaxShownBytes = 64;
constexpr size_t kMaxShownNumbers = 8;

// Linear search over the table. A tag that is not found gets the name "Group Length" in
// ElementLine when its element number is 0, else "Unknown".
const Entry* Find(uint16_t group, uint16_t number) {
  for (const Entry& e : kDictionary)
    if (e.Group == group && e.Number == number) return &e;
  return nullptr;
}

bool IsText(std::string_view vr) {
  for (std::string_view t : {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT", "PN", "SH", "ST",
                             "TM", "UC", "UI", "UR", "UT"})
    if (vr == t) return true;
  return false;
}

// Keeps at most 64 bytes, writes each byte outside 0x20..0x7E as '.', and marks a cut value with
// "...".
std::string Text(std::span<const uint8_t> value) {
  std::string s;
  for (size_t i = 0; i < value.size() && i < kMaxShownBytes; ++i)
    s += value[i] >= 0x20 && value[i] < 0x7F ? static_cast<char>(value[i]) : '.';
  if (value.size() > kMaxShownBytes) s += "...";
  return s;
}

// Reads size bytes as an unsigned number. With bigEndian the bytes are taken in reverse, so 40 00
// gives 64 little-endian and 16384 big-endian.
uint32_t Unsigned(std::span<const uint8_t> v, size_t size, bool bigEndian) {
  uint32_t n = 0;
  for (size_t i = 0; i < size; ++i) n |= uint32_t{v[bigEndian ? size - 1 - i : i]} << (8 * i);
  return n;
}

// Whole numbers: US, SS, UL, SL; the rest is shown as text or as a byte count.
std::string Value(std::string_view vr, std::span<const uint8_t> value, bool bigEndian) {
  // Only the whole-number VRs get a width. Size 0 means the value is not read as numbers.
  const size_t size = vr == "US" || vr == "SS" ? 2 : vr == "UL" || vr == "SL" ? 4 : 0;
  if (size != 0) {
    std::string s;
    // Stops at the last whole number that fits and after eight numbers, so a 5-byte US value shows
    // two numbers and drops the odd byte.
    for (size_t i = 0; i + size <= value.size() && i / size < kMaxShownNumbers; i += size) {
      const uint32_t n = Unsigned(value.subspan(i, size), size, bigEndian);
      // SS and SL are read as signed: the bytes FF FF show 65535 as US but -1 as SS.
      const int64_t shown = vr == "SS"   ? int64_t{static_cast<int16_t>(n)}
                            : vr == "SL" ? int64_t{static_cast<int32_t>(n)}
                                         : int64_t{n};
      s += (i ? "\\" : "") + std::to_string(shown);
    }
    return s;
  }
  // An implicit element with no dictionary VR is shown as text up to 64 bytes, and as a byte count
  // when it is longer.
  if (IsText(vr) || (vr.empty() && value.size() <= kMaxShownBytes)) return Text(value);
  return "<" + std::to_string(value.size()) + " bytes>";
}

}  // namespace

bool IsValueRepresentation(uint8_t first, uint8_t second) {
  const char code[2] = {static_cast<char>(first), static_cast<char>(second)};
  for (std::string_view vr : kValueRepresentations)
    if (vr == std::string_view(code, 2)) return true;
  return false;
}

bool HasLongLength(const char* vr) {
  for (std::string_view v : kLongLength)
    if (v == vr) return true;
  return false;
}

std::string ElementLine(uint16_t group, uint16_t number, const char* vr, uint32_t length,
                        std::span<const uint8_t> value, bool bigEndian) {
  char tag[16];
  std::snprintf(tag, sizeof tag, "(%04X,%04X)", group, number);
  const Entry* entry = Find(group, number);
  // An empty vr string means implicit. The dictionary VR then only picks how the value is shown
  // and is never printed.
  std::string_view shownVr = vr[0] ? std::string_view(vr) : std::string_view();
  std::string line = tag;
  if (!shownVr.empty()) line += " " + std::string(shownVr);
  if (shownVr.empty() && entry) shownVr = entry->Vr;
  line += " ";
  line += entry ? entry->Name : number == 0 ? "Group Length" : "Unknown";
  line += ": ";
  // Undefined length is tested first because such an element has no value bytes. SQ, OB, OW and UN
  // show only their length. An implicit element 0 with no VR is read as UL.
  if (length == 0xFFFFFFFF)
    line += "<undefined length>";
  else if (shownVr == "SQ" || shownVr == "OB" || shownVr == "OW" || shownVr == "UN")
    line += "<" + std::to_string(length) + " bytes>";
  else
    line += Value(number == 0 && shownVr.empty() ? "UL" : shownVr, value, bigEndian);
  return line;
}

}  // namespace pixolet::dicom
