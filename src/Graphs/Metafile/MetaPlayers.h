#pragma once
// The record players: each walks a metafile's records from the header's first record and turns
// them into calls on the device. Every read is bounds-checked; a record that is malformed or
// unknown is skipped, the walk always moves on and stops at the end-of-file record or the end
// of the data. Never throws.

#include <cstdint>
#include <span>

#include "Graphs/Metafile/MetaDevice.h"
#include "Graphs/Metafile/MetaHeader.h"

namespace pixolet::metafile {

void PlayWmf(std::span<const uint8_t> data, const MetafileHeader& header, MetaDevice& device);
void PlayEmf(std::span<const uint8_t> data, const MetafileHeader& header, MetaDevice& device);

// Windows-1252 text as GDI draws it for the ANSI character sets.
QString FromAnsi(std::span<const uint8_t> bytes);

}  // namespace pixolet::metafile
