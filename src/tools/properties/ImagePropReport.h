#pragma once
// Everything the image-properties dialog shows for one file, gathered without a window, so that
// the dialog and `pixolet-cli props` show the same: the "General" texts and preview, the
// metadata groups, and the histogram page's bitmap, description and distinct colour count.
// Any thread. No Qt.

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/graphics/Bitmap.h"
#include "tools/properties/ImageMetadata.h"

namespace pixolet {

struct TImagePropReport {
  // "General"
  TBitmap Preview;
  std::string FileName, ImageType, Dimension, ColorScheme, Compression, BitsPerPixel, MaxColor,
      OtherInfo, FileSize, CreatedDate, CreatedTime;
  // The metadata pages: shown at all only for the extensions of HasMetadataPages.
  bool MetadataPages = false;
  TImageMetadata Metadata;
  // "Histogram": the file decoded whole, 24-bit; empty when it cannot be (no page then).
  TBitmap HistogramSource;
  std::string Attributes;
  uint64_t UniqueColors = 0;
};

TImagePropReport BuildImagePropReport(const std::filesystem::path& file);

// The lines of a metadata group as the lists show them: the group line, then per entry three
// blanks and the description, a tab, the value. Nothing for an empty group.
void PrintMetadataGroup(std::ostream& out, const std::string& group,
                        const std::vector<TMetaEntry>& entries);

// The report as text: "Caption<TAB>text" lines of the "General" page, the metadata groups, the
// comment, the histogram's description and "Unique Colors = N".
void PrintImagePropReport(std::ostream& out, const TImagePropReport& report);

}  // namespace pixolet
