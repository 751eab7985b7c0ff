#pragma once
// The limits every reader checks before it allocates. A header of a few bytes can claim any
// size, so each limit bounds what one picture (or one file's metadata) may cost; readers also
// bound the picture by the bytes present where their compression allows.

#include <cstddef>
#include <cstdint>

namespace pixolet {

// Pixels of one decoded picture (1 GB at 32 bits per pixel).
inline constexpr int64_t kMaxBitmapPixels = int64_t{1} << 28;

// Bytes of all frames of one animation held at once.
inline constexpr int64_t kMaxAnimationBytes = int64_t{1} << 28;

// Largest expansion of deflate (1032:1): a zlib stream cannot inflate to more than this many
// bytes per compressed byte, so more claimed rows than that mean damaged data.
inline constexpr uint64_t kMaxInflateRatio = 1032;

// Memory libjpeg may use for one decode (its own buffers, not the picture).
inline constexpr long kMaxJpegMemory = 1600L * 1024 * 1024;

// Metafile drawing surface (4096 x 4096: 64 MB for the surface, 48 MB for the 24-bit picture)
// and the bitmaps a metafile carries.
inline constexpr int64_t kMaxMetafilePixels = int64_t{1} << 24;
inline constexpr int64_t kMaxMetafileDibPixels = int64_t{1} << 24;

// Side of one icon image, of a resource file or an icon file.
inline constexpr int kMaxIconSide = 1024;

// Header text kept for a DICOM file's properties.
inline constexpr size_t kMaxMetadataText = size_t{1} << 20;

// Frames of a HIPS sequence.
inline constexpr int kMaxHipsFrames = 500;

}  // namespace pixolet
