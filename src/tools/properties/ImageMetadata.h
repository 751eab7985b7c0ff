#pragma once
// The metadata groups of the image-properties dialog, read with exiv2: the generic EXIF tags,
// the vendor-specific ones (the maker notes), XMP, the IPTC records and the embedded comment,
// each entry as a description and a formatted value. JPEG and TIFF files, and PNG, WebP and
// HEIF files when exiv2 reads them. Damaged metadata (truncated directories, looping offsets,
// huge counts) reads as what exiv2 could make of it, or as none: never an exception. Any
// thread. No Qt.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace pixolet {

struct TMetaEntry {
  std::string Key;    // exiv2's key, "Exif.Photo.ExposureTime"
  std::string Label;  // the description, "Exposure Time"
  std::string Value;  // the formatted value, "1/60 s"
  std::string Raw;    // the value as stored, "1/60"
};

struct TImageMetadata {
  std::vector<TMetaEntry> GenericExif;
  std::vector<TMetaEntry> VendorExif;
  std::vector<TMetaEntry> Xmp;
  std::vector<TMetaEntry> Iptc;
  std::string Comment;
  bool HasExif() const { return !GenericExif.empty() || !VendorExif.empty() || !Xmp.empty(); }
  bool HasIptc() const { return !Iptc.empty(); }
  bool HasComment() const { return !Comment.empty(); }
  // The entry of a key, nullptr when absent.
  const TMetaEntry* Find(const std::string& key) const;
};

// Whether the dialog shows the metadata pages for a file name: ".jpg", ".jpeg", ".jfif",
// ".tif", ".tiff", and beyond those ".png", ".webp", ".heic", ".heif", ".avif" (any case).
bool HasMetadataPages(const std::string& fileName);

TImageMetadata ReadImageMetadata(std::span<const uint8_t> fileBytes);
TImageMetadata ReadImageMetadataFile(const std::filesystem::path& file);

}  // namespace pixolet
