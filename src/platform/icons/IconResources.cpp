// Icon groups from ICO, CUR and ANI files and from the resources of PE and NE executables.
#include "platform/icons/IconResources.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>
#include <optional>

#include "platform/graphics/ByteReader.h"
#include "platform/graphics/DecodeLimits.h"

namespace pixolet {

namespace {

// Thrown by the byte reader at the first read past the end; caught where a part of the file is
// given up (an entry, a group, the whole file).
struct Malformed {};

ByteReader Reader(std::span<const uint8_t> data) {
  return ByteReader(data, [] { throw Malformed{}; });
}

// A part of data, or nothing when it does not lie within.
std::optional<std::span<const uint8_t>> Slice(std::span<const uint8_t> data, uint64_t offset,
                                              uint64_t size) {
  if (offset > data.size() || size > data.size() - offset) return std::nullopt;
  return data.subspan(static_cast<size_t>(offset), static_cast<size_t>(size));
}

// Icon and image sizes above this are not icons (the largest the desktop knows is 256).

// Bounds on the work a hostile file can ask for: groups read, and entries per group.
constexpr size_t kMaxGroups = 10000;
constexpr unsigned kMaxGroupEntries = 256;

uint64_t RowBytes(uint64_t width, uint64_t bits) {
  return (width * bits + 31) / 32 * 4;
}

// Where the parts of a DIB icon image lie, checked against its bytes.
struct DibLayout {
  int width = 0, height = 0, bits = 0;
  size_t paletteOffset = 0, paletteCount = 0, entrySize = 4;
  size_t xorOffset = 0, xorStride = 0, andOffset = 0, andStride = 0;
  bool hasAnd = false;
};

std::optional<DibLayout> ParseDib(std::span<const uint8_t> data) {
  try {
    ByteReader r = Reader(data);
    DibLayout l;
    const uint32_t headerSize = r.U32LE();
    int64_t height = 0;
    uint32_t compression = 0, colorsUsed = 0;
    if (headerSize == 12) {
      l.width = r.U16LE();
      height = r.U16LE();
      r.Skip(2);
      l.bits = r.U16LE();
      l.entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
      l.width = r.I32LE();
      height = r.I32LE();
      r.Skip(2);
      l.bits = r.U16LE();
      compression = r.U32LE();
      r.Skip(12);
      colorsUsed = r.U32LE();
    } else {
      return std::nullopt;
    }
    // The height counts the colour rows and the AND mask rows.
    l.height = static_cast<int>(height / 2);
    const int b = l.bits;
    if (compression != 0 || (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) ||
        l.width <= 0 || l.height <= 0 || l.width > kMaxIconSide || l.height > kMaxIconSide)
      return std::nullopt;
    l.paletteOffset = headerSize;
    uint64_t declared = 0;
    if (b <= 8) {
      declared = colorsUsed ? colorsUsed : 1u << b;
      l.paletteCount = static_cast<size_t>(std::min<uint64_t>(declared, 1u << b));
    }
    const uint64_t xorOffset = headerSize + declared * l.entrySize;
    const uint64_t xorStride = RowBytes(l.width, b), andStride = RowBytes(l.width, 1);
    if (!Slice(data, xorOffset, xorStride * l.height)) return std::nullopt;
    l.xorOffset = static_cast<size_t>(xorOffset);
    l.xorStride = static_cast<size_t>(xorStride);
    l.andOffset = l.xorOffset + l.xorStride * l.height;
    l.andStride = static_cast<size_t>(andStride);
    l.hasAnd = Slice(data, l.andOffset, andStride * l.height).has_value();
    return l;
  } catch (const Malformed&) {
    return std::nullopt;
  }
}

bool IsPng(std::span<const uint8_t> data) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return data.size() >= 8 && std::equal(kSignature, kSignature + 8, data.begin());
}

// An entry from an image's bytes, or nothing when they are not an icon image.
std::optional<TIconEntry> MakeEntry(std::span<const uint8_t> data) {
  TIconEntry e;
  e.Data = data;
  if (IsPng(data)) {
    try {
      ByteReader r = Reader(data);
      r.Skip(12);
      if (r.Text(4) != "IHDR") return std::nullopt;
      const uint32_t w = r.U32BE(), h = r.U32BE();
      if (w == 0 || h == 0 || w > kMaxIconSide || h > kMaxIconSide) return std::nullopt;
      e.Width = static_cast<int>(w);
      e.Height = static_cast<int>(h);
    } catch (const Malformed&) {
      return std::nullopt;
    }
    e.BitCount = 32;
    e.Png = true;
    return e;
  }
  const auto layout = ParseDib(data);
  if (!layout) return std::nullopt;
  e.Width = layout->width;
  e.Height = layout->height;
  e.BitCount = layout->bits;
  return e;
}

// ICO and CUR: a directory of images within the file.
std::optional<TIconGroup> ReadIco(std::span<const uint8_t> file) {
  TIconGroup group;
  try {
    ByteReader r = Reader(file);
    const uint16_t reserved = r.U16LE(), type = r.U16LE(), count = r.U16LE();
    if (reserved != 0 || (type != 1 && type != 2)) return std::nullopt;
    for (unsigned i = 0; i < count; ++i) {
      r.Skip(8);  // size, colours, planes or hot spot, depth or hot spot
      const uint32_t size = r.U32LE(), offset = r.U32LE();
      // Some writers overstate the size of the last image; the image's own header decides.
      if (offset >= file.size()) continue;
      const auto bytes = file.subspan(offset, std::min<size_t>(size, file.size() - offset));
      if (auto e = MakeEntry(bytes)) group.Entries.push_back(*e);
    }
  } catch (const Malformed&) {
    // a truncated directory keeps the entries before the break
  }
  if (group.Entries.empty()) return std::nullopt;
  return group;
}

bool StartsWith(std::span<const uint8_t> data, std::string_view text, size_t at = 0) {
  return data.size() >= at + text.size() &&
         std::equal(text.begin(), text.end(), data.begin() + static_cast<ptrdiff_t>(at));
}

// ANI: the first "icon" chunk of the "fram" list is an ICO or CUR file. Writers get the sizes of
// the lists before it wrong (an INFO list two bytes short is common), so the "fram" list is
// found by its tag rather than by walking the chunks from the start.
std::optional<TIconGroup> ReadAni(std::span<const uint8_t> file) {
  static constexpr std::string_view kFram = "fram";
  for (size_t at = 12; at + 12 <= file.size(); ++at) {
    if (!StartsWith(file, "LIST", at) || !StartsWith(file, kFram, at + 8)) continue;
    try {
      ByteReader r = Reader(file);
      r.Seek(at + 4);
      const uint32_t size = r.U32LE();
      ByteReader list = Reader(r.Bytes(std::min<size_t>(size, r.Remaining())));
      list.Skip(4);
      while (list.Remaining() >= 8) {
        const std::string_view id = list.Text(4);
        const uint32_t chunkSize = list.U32LE();
        const auto body = list.Bytes(std::min<size_t>(chunkSize, list.Remaining()));
        if (id == "icon") return ReadIco(body);
        if (chunkSize & 1) list.Skip(std::min<size_t>(1, list.Remaining()));
      }
    } catch (const Malformed&) {
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// A group icon directory (the same in PE and NE): its entries name RT_ICON resources by id.
std::optional<TIconGroup> ReadGroupDirectory(
    std::span<const uint8_t> data, const std::map<uint16_t, std::span<const uint8_t>>& icons) {
  TIconGroup group;
  try {
    ByteReader r = Reader(data);
    r.Skip(4);
    const unsigned count = std::min<unsigned>(r.U16LE(), kMaxGroupEntries);
    for (unsigned i = 0; i < count; ++i) {
      r.Skip(12);
      const uint16_t id = r.U16LE();
      const auto it = icons.find(static_cast<uint16_t>(id & 0x7FFF));
      if (it == icons.end()) continue;
      if (auto e = MakeEntry(it->second)) group.Entries.push_back(*e);
    }
  } catch (const Malformed&) {
  }
  if (group.Entries.empty()) return std::nullopt;
  return group;
}

std::vector<TIconGroup> ReadGroups(const std::vector<std::span<const uint8_t>>& groupData,
                                   const std::map<uint16_t, std::span<const uint8_t>>& icons) {
  std::vector<TIconGroup> groups;
  for (const auto& data : groupData) {
    if (groups.size() >= kMaxGroups) break;
    if (auto g = ReadGroupDirectory(data, icons)) groups.push_back(std::move(*g));
  }
  return groups;
}

constexpr uint32_t kRtIcon = 3, kRtGroupIcon = 14;

// PE32 and PE32+: the resource directory's three levels (type, name, language).
class PeResources {
 public:
  PeResources(std::span<const uint8_t> file, uint32_t peOffset) : file_(file) {
    ByteReader r = Reader(file);
    r.Seek(peOffset + 4);
    r.Skip(2);
    const uint16_t sections = r.U16LE();
    r.Skip(12);
    const uint16_t optionalSize = r.U16LE();
    r.Skip(2);
    const size_t optional = r.Position();
    const uint16_t magic = r.U16LE();
    size_t countAt = 0;
    if (magic == 0x10B)
      countAt = 92;
    else if (magic == 0x20B)
      countAt = 108;
    else
      throw Malformed{};
    if (optionalSize < countAt + 4 + 3 * 8) throw Malformed{};
    r.Seek(optional + countAt);
    if (r.U32LE() < 3) throw Malformed{};
    r.Seek(optional + countAt + 4 + 2 * 8);
    const uint32_t resourceRva = r.U32LE();
    r.Seek(optional + optionalSize);
    for (unsigned i = 0; i < sections; ++i) {
      r.Skip(8);
      Section s;
      s.virtualSize = r.U32LE();
      s.virtualAddress = r.U32LE();
      s.rawSize = r.U32LE();
      s.rawOffset = r.U32LE();
      r.Skip(16);
      sections_.push_back(s);
    }
    const auto root = FileOffset(resourceRva);
    if (!root) throw Malformed{};
    root_ = *root;
  }

  std::vector<TIconGroup> Groups() const {
    std::map<uint16_t, std::span<const uint8_t>> icons;
    std::vector<std::span<const uint8_t>> groupData;
    bool seen[2] = {false, false};  // a type listed twice is read once
    for (const Entry& type : Directory(0)) {
      if (type.named || !type.directory || (type.id != kRtIcon && type.id != kRtGroupIcon) ||
          seen[type.id == kRtIcon])
        continue;
      seen[type.id == kRtIcon] = true;
      for (const Entry& name : Directory(type.target)) {
        if (!name.directory) continue;
        const auto data = FirstLanguage(name.target);
        if (!data) continue;
        if (type.id == kRtIcon && !name.named)
          icons.emplace(static_cast<uint16_t>(name.id), *data);
        else if (type.id == kRtGroupIcon && groupData.size() < kMaxGroups)
          groupData.push_back(*data);
      }
    }
    return ReadGroups(groupData, icons);
  }

 private:
  struct Section {
    uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawOffset = 0;
  };
  struct Entry {
    bool named = false, directory = false;
    uint32_t id = 0, target = 0;
  };

  std::optional<uint64_t> FileOffset(uint32_t rva) const {
    for (const Section& s : sections_) {
      const uint32_t extent = std::max(s.virtualSize, s.rawSize);
      if (rva >= s.virtualAddress && rva - s.virtualAddress < extent)
        return uint64_t{s.rawOffset} + (rva - s.virtualAddress);
    }
    return std::nullopt;
  }

  // The entries of a directory (at most limit of them).
  std::vector<Entry> Directory(uint32_t offset, unsigned limit = 0x20000) const {
    std::vector<Entry> entries;
    ByteReader r = Reader(file_);
    r.Seek(static_cast<size_t>(std::min<uint64_t>(root_ + offset, file_.size() + 1ull)));
    r.Skip(12);
    const unsigned count = std::min<unsigned>(r.U16LE() + r.U16LE(), limit);
    for (unsigned i = 0; i < count; ++i) {
      const uint32_t name = r.U32LE(), data = r.U32LE();
      entries.push_back({(name & 0x80000000u) != 0, (data & 0x80000000u) != 0, name & 0x7FFFFFFFu,
                         data & 0x7FFFFFFFu});
    }
    return entries;
  }

  std::optional<std::span<const uint8_t>> FirstLanguage(uint32_t offset) const {
    // The first language is the one the shell takes without a preference.
    for (const Entry& language : Directory(offset, 1)) {
      if (language.directory) continue;
      ByteReader r = Reader(file_);
      r.Seek(static_cast<size_t>(std::min<uint64_t>(root_ + language.target, file_.size() + 1ull)));
      const uint32_t rva = r.U32LE(), size = r.U32LE();
      const auto at = FileOffset(rva);
      if (!at) return std::nullopt;
      return Slice(file_, *at, size);
    }
    return std::nullopt;
  }

  std::span<const uint8_t> file_;
  std::vector<Section> sections_;
  uint64_t root_ = 0;
};

// NE: the resource table lists types, each with its resources in alignment units.
std::vector<TIconGroup> ReadNe(std::span<const uint8_t> file, uint32_t neOffset) {
  ByteReader r = Reader(file);
  r.Seek(neOffset + 0x24ull);
  r.Seek(neOffset + uint64_t{r.U16LE()});
  const uint16_t shift = r.U16LE();
  if (shift > 24) throw Malformed{};
  std::map<uint16_t, std::span<const uint8_t>> icons;
  std::vector<std::span<const uint8_t>> groupData;
  for (;;) {
    const uint16_t type = r.U16LE();
    if (type == 0) break;
    const uint16_t count = r.U16LE();
    r.Skip(4);
    for (unsigned i = 0; i < count; ++i) {
      const uint64_t offset = uint64_t{r.U16LE()} << shift, length = uint64_t{r.U16LE()} << shift;
      r.Skip(2);
      const uint16_t id = r.U16LE();
      r.Skip(4);
      if (offset >= file.size()) continue;
      // The last resource's length is rounded up to the alignment and may pass the file's end.
      const auto data = file.subspan(offset, std::min<uint64_t>(length, file.size() - offset));
      if (type == 0x8003 && (id & 0x8000))
        icons.emplace(static_cast<uint16_t>(id & 0x7FFF), data);
      else if (type == 0x800E && groupData.size() < kMaxGroups)
        groupData.push_back(data);
    }
  }
  return ReadGroups(groupData, icons);
}

std::vector<TIconGroup> ReadExecutable(std::span<const uint8_t> file) {
  ByteReader r = Reader(file);
  r.Seek(0x3C);
  const uint32_t header = r.U32LE();
  r.Seek(header);
  const auto signature = r.Text(2);
  if (signature == "PE") {
    if (r.U16LE() != 0) return {};
    return PeResources(file, header).Groups();
  }
  if (signature == "NE") return ReadNe(file, header);
  return {};
}

}  // namespace

std::vector<TIconGroup> ReadIconGroups(std::span<const uint8_t> fileBytes) {
  try {
    if (StartsWith(fileBytes, "MZ")) return ReadExecutable(fileBytes);
    if (StartsWith(fileBytes, "RIFF") && StartsWith(fileBytes, "ACON", 8)) {
      if (auto g = ReadAni(fileBytes)) return {std::move(*g)};
      return {};
    }
    if (auto g = ReadIco(fileBytes)) return {std::move(*g)};
  } catch (const Malformed&) {
  }
  return {};
}

std::vector<size_t> IconPreferenceOrder(const TIconGroup& group, int preferredSize) {
  std::vector<size_t> order(group.Entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const TIconEntry &x = group.Entries[a], &y = group.Entries[b];
    const int dx = std::abs(x.Width - preferredSize), dy = std::abs(y.Width - preferredSize);
    if (dx != dy) return dx < dy;
    if (x.Width != y.Width) return x.Width > y.Width;
    return x.BitCount > y.BitCount;
  });
  return order;
}

bool DecodeIconImage(const TIconEntry& entry, TIconImage& image) {
  if (entry.Png) return false;
  const auto layout = ParseDib(entry.Data);
  if (!layout) return false;
  const DibLayout& l = *layout;
  const uint8_t* base = entry.Data.data();
  std::vector<uint8_t> palette(256 * 3, 0);
  for (size_t i = 0; i < l.paletteCount; ++i)
    std::copy_n(base + l.paletteOffset + i * l.entrySize, 3, palette.begin() + i * 3);

  image.Width = l.width;
  image.Height = l.height;
  image.Pixels.assign(static_cast<size_t>(l.width) * l.height * 4, 255);
  bool ownAlpha = false;
  for (int y = 0; y < l.height; ++y) {
    const uint8_t* src = base + l.xorOffset + l.xorStride * (l.height - 1 - y);
    uint8_t* dst = image.Pixels.data() + static_cast<size_t>(y) * l.width * 4;
    for (int x = 0; x < l.width; ++x, dst += 4) {
      switch (l.bits) {
        case 1:
        case 4:
        case 8: {
          const int perByte = 8 / l.bits;
          const int index =
              src[x / perByte] >> ((perByte - 1 - x % perByte) * l.bits) & ((1 << l.bits) - 1);
          std::copy_n(palette.begin() + index * 3, 3, dst);
          break;
        }
        case 16: {
          const unsigned v = src[2 * x] | src[2 * x + 1] << 8;
          dst[0] = static_cast<uint8_t>((v & 31) * 255 / 31);
          dst[1] = static_cast<uint8_t>((v >> 5 & 31) * 255 / 31);
          dst[2] = static_cast<uint8_t>((v >> 10 & 31) * 255 / 31);
          break;
        }
        case 24:
          std::copy_n(src + 3 * x, 3, dst);
          break;
        default:
          std::copy_n(src + 4 * x, 4, dst);
          ownAlpha = ownAlpha || dst[3] != 0;
      }
    }
  }
  // Older 32-bit icons leave the alpha bytes zero and rely on the mask like the others.
  if (l.bits == 32 && ownAlpha) return true;
  for (int y = 0; y < l.height; ++y) {
    const uint8_t* mask = base + l.andOffset + l.andStride * (l.height - 1 - y);
    uint8_t* dst = image.Pixels.data() + static_cast<size_t>(y) * l.width * 4;
    for (int x = 0; x < l.width; ++x)
      dst[4 * x + 3] = l.hasAnd && (mask[x >> 3] >> (7 - (x & 7)) & 1) ? 0 : 255;
  }
  return true;
}

}  // namespace pixolet
