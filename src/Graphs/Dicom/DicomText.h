#pragma once
// Value representations and the header text of the DICOM reader: which two-letter codes are
// value representations, which of them carry a 32-bit length, and one line of text per element
// with a short name for the elements a reader of pictures cares about.

#include <cstdint>
#include <span>
#include <string>

namespace pixolet::dicom {

bool IsValueRepresentation(uint8_t first, uint8_t second);
// OB, OD, OF, OL, OV, OW, SQ, SV, UC, UN, UR, UT, UV: two reserved bytes, then a 32-bit length.
bool HasLongLength(const char* vr);

// "(0028,0010) US Rows: 64". vr is empty for implicit elements (the value is then shown as its
// dictionary entry says, or as text when short); value is empty for an undefined length. Text
// bytes outside printable ASCII are written as "."; long values are cut short.
std::string ElementLine(uint16_t group, uint16_t number, const char* vr, uint32_t length,
                        std::span<const uint8_t> value, bool bigEndian);

}  // namespace pixolet::dicom
