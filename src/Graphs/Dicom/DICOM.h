#pragma once
// The DICOM and Genesis header reader (unit `DICOM`) and the reading of the pixel data it points
// to, for the DICOM display path of the zooming image view.
//
// Recognition, in this order: a GE Genesis Signa file ("IMGF" at 0, or "MR"/"CT" at 419, the
// tape format); a DICOM Part 10 file ("DICM" at 0, or at 128 when the file is longer than 132
// bytes); else a headerless data set at 0 whose first group is 0x0000, 0x0002, 0x0004 or 0x0008.
//
// Nothing here touches a window: every problem the user must see is returned as a message text,
// in the order it arose, and the caller shows each one in a message box. The readers never read
// outside the bytes given, allocate no more than the bytes given allow, and always end (every
// element moves the walk forward by at least eight bytes). Thread-safe: no shared state.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

struct TDicomHeader {
  bool HeaderRead = false;
  bool PixelDataPresent = false;  // and offered: readable by LoadDicomPixels
  uint32_t Columns = 0;
  uint32_t Rows = 0;
  int BitsAllocated = 0;
  int BitsStored = 0;
  uint64_t PixelDataOffset = 0;       // from the start of the file
  uint64_t PixelDataLength = 0;       // as the element says; 0xFFFFFFFF when undefined
  bool LittleEndian = true;           // byte order of the data set (and of 16-bit samples)
  std::string HeaderText;             // one line per element, '\n' after each
  std::vector<std::string> Messages;  // to be shown to the user, in order, each text once
};

// Reads the header of a file. An unreadable file gives HeaderRead false and no message; a value
// beyond the file's end, or sequences nested more than 64 deep, end the walk with a message and
// HeaderRead false.
// verbose also lists the elements inside sequences, with their file offsets.
TDicomHeader ReadDicomHeader(const std::filesystem::path& file, bool verbose);
// The same over the bytes of a whole file.
TDicomHeader ReadDicomHeader(std::span<const uint8_t> file, bool verbose);

// The Genesis reader alone, over the bytes of a whole file (an "IMGF" file, else the tape
// format). ReadDicomHeader calls it for the files it recognises as Genesis.
TDicomHeader ReadGenesisHeader(std::span<const uint8_t> file);

struct TDicomPixels {
  bool Loaded = false;
  TBitmap Bitmap;  // 8-bit, gray palette, width widened to a multiple of 8 with black
  std::vector<std::string> Messages;
};

// Reads the pixel data a header points to into an 8-bit gray bitmap: 8-bit samples as they
// are; 12- and 16-bit samples with more than 8 bits stored mapped from their minimum (0) to
// their maximum (255), all equal samples giving 0; with at most 8 bits stored the sample value
// itself, capped at 255. Not loaded without a header, pixel data, or 8, 12 or 16 bits
// allocated; "This file gives its image no rows or no columns." for a size of zero; "This file
// does not have enough data for the image size." when the file ends early. Throws EOutOfResources
// for a picture above the bitmap pixel limit, and the path form EStreamError when the file cannot
// be read.
TDicomPixels LoadDicomPixels(std::span<const uint8_t> file, const TDicomHeader& header);
TDicomPixels LoadDicomPixels(const std::filesystem::path& file, const TDicomHeader& header);

// The whole display path of a ".dcom" file: the header's messages, then "Unable to load DICOM
// header segment." when the header was not read, else the pixels when there are any.
TDicomPixels LoadDicomFile(const std::filesystem::path& file);
TDicomPixels LoadDicomFile(std::span<const uint8_t> file);

}  // namespace pixolet
