/*
 * Reads a file's EXIF, IPTC, XMP and comment through exiv2 into TImageMetadata. Entry turns each
 * datum into a TMetaEntry, with its values cut to a bounded length. exiv2 is set up once per
 * process before the first read. Any exiv2 exception empties the whole result rather than leaving
 * it half-filled.
 */
#include "tools/properties/ImageMetadata.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

#include "platform/graphics/Stream.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

// A value longer than this is cut: a hostile count must not fill the list with megabytes.
constexpr size_t kMaxValueText = 1024;
// Nor must a hostile file fill it with entries.
constexpr size_t kMaxEntries = 4096;

void StartExiv2() {
  static std::once_flag once;
  // call_once runs the set-up only once, even when threads read at the same time; exiv2's log
  // messages are muted.
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
}

std::string Cut(std::string text) {
  // At most 1024 characters are kept, plus the " ..." marker, so a cut value is 1028 characters
  // long.
  if (text.size() > kMaxValueText) text = text.substr(0, kMaxValueText) + " ...";
  return text;
}

template <typename Datum, typename Data>
TMetaEntry Entry(const Datum& d, const Data* all) {
  TMetaEntry e;
  e.Key = d.key();
  try {
    e.Label = d.tagLabel();
    // Key is taken before the try, so an entry keeps its key if formatting throws; any fields set
    // before the throw also stay.
    if (e.Label.empty()) e.Label = d.tagName();
    e.Value = Cut(d.print(all));
    e.Raw = Cut(d.toString());
  } catch (...) {
    // A value exiv2 cannot format is shown without one.
  }
  return e;
}

void ReadExif(const Exiv2::ExifData& exif, TImageMetadata& m) {
  for (const Exiv2::Exifdatum& d : exif) {
    // The limit is shared: generic and vendor EXIF together hold at most 4096 entries.
    if (m.GenericExif.size() + m.VendorExif.size() >= kMaxEntries) break;
    auto& group = Exiv2::ExifTags::isMakerGroup(d.groupName()) ? m.VendorExif : m.GenericExif;
    group.push_back(Entry(d, &exif));
  }
}

void ReadIptc(const Exiv2::IptcData& iptc, TImageMetadata& m) {
  for (const Exiv2::Iptcdatum& d : iptc) {
    if (m.Iptc.size() >= kMaxEntries) break;
    m.Iptc.push_back(Entry(d, static_cast<const Exiv2::ExifData*>(nullptr)));
  }
}

void ReadXmp(const Exiv2::XmpData& xmp, TImageMetadata& m) {
  for (const Exiv2::Xmpdatum& d : xmp) {
    if (m.Xmp.size() >= kMaxEntries) break;
    m.Xmp.push_back(Entry(d, static_cast<const Exiv2::ExifData*>(nullptr)));
  }
}

}  // namespace

const TMetaEntry* TImageMetadata::Find(const std::string& key) const {
  // The first match wins, searching generic EXIF, vendor EXIF, XMP, then IPTC.
  for (const auto* group : {&GenericExif, &VendorExif, &Xmp, &Iptc})
    for (const TMetaEntry& e : *group)
      if (e.Key == key) return &e;
  return nullptr;
}

bool HasMetadataPages(const std::string& fileName) {
  const std::string ext = LowerExt(fileName);
  for (const char* shown :
       {".jpg", ".jpeg", ".jfif", ".tif", ".tiff", ".png", ".webp", ".heic", ".heif", ".avif"})
    if (ext == shown) return true;
  return false;
}

TImageMetadata ReadImageMetadata(std::span<const uint8_t> bytes) {
  TImageMetadata m;
  // Empty input returns at once, without starting exiv2.
  if (bytes.empty()) return m;
  StartExiv2();
  try {
    auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
    if (!image.get()) return m;
    image->readMetadata();
    ReadExif(image->exifData(), m);
    ReadIptc(image->iptcData(), m);
    ReadXmp(image->xmpData(), m);
    m.Comment = Cut(image->comment());
  } catch (...) {
    // Metadata exiv2 rejects reads as none.
    m = TImageMetadata();
  }
  return m;
}

TImageMetadata ReadImageMetadataFile(const std::filesystem::path& file) {
  try {
    TFileStream stream(file);
    return ReadImageMetadata(stream.Bytes());
  } catch (const EStreamError&) {
    return {};
  }
}

}  // namespace pixolet
