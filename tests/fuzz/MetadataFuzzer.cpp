// The image-properties dialog's metadata path: exiv2 over untrusted JPEG, TIFF or PNG bytes,
// then the texts the lists show.

#include <sstream>

#include "FuzzTarget.h"
#include "tools/properties/ImageMetadata.h"
#include "tools/properties/ImagePropReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  const TImageMetadata m = ReadImageMetadata({data, size});
  std::ostringstream out;
  PrintMetadataGroup(out, "Generic EXIF", m.GenericExif);
  PrintMetadataGroup(out, "Vendor Specific", m.VendorExif);
  PrintMetadataGroup(out, "XMP", m.Xmp);
  PrintMetadataGroup(out, "IPTC Info", m.Iptc);
  return 0;
}
