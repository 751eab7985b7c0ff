#pragma once
// Netpbm (P1-P7, up to 16-bit samples) and Sun raster (1, 8, 24 and 32 bits, raw and RLE)
// decoders over bytes, told apart by their signatures. Bitmaps and gray pictures come out as
// 8-bit gray, colour-mapped ones as 8-bit with their palette, the rest as 24-bit; alpha is
// dropped. Every size is checked against the bytes present before anything is allocated.
// Failures throw PluginError with an ImagePlugin.h result code.

#include <cstddef>
#include <cstdint>

#include "common/PluginPicture.h"

namespace pixolet::pnmras {

void Decode(const uint8_t* data, size_t size, const plugin::Limits& limits,
            plugin::Picture& picture);

void DecodePnm(const uint8_t* data, size_t size, const plugin::Limits& limits,
               plugin::Picture& picture);
void DecodeSunRaster(const uint8_t* data, size_t size, const plugin::Limits& limits,
                     plugin::Picture& picture);

}  // namespace pixolet::pnmras
