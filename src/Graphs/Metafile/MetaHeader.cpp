#include "Graphs/Metafile/MetaHeader.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/ByteReader.h"

namespace pixolet::metafile {

namespace {

struct HeaderError {};

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// A plain WMF without a window extent: its logical units are pixels of a picture this large.
constexpr int kDefaultPlainSide = 512;
// A plain WMF's window extent gives the picture's size in pixels, within this side.
constexpr double kMaxPlainSide = 1024;

int Pixels(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::round(std::abs(v)), 0.0, 1e9));
}

// META_HEADER: type 1 (memory) or 2 (disk), 9 words, version 0x100 or 0x300.
bool ReadWmfHeader(ByteReader& r) {
  const uint16_t type = r.U16LE(), words = r.U16LE(), version = r.U16LE();
  r.Skip(12);  // size, object count, largest record, parameter count
  return (type == 1 || type == 2) && words == 9 && (version == 0x100 || version == 0x300);
}

// The window of a plain WMF: its first SetWindowExt, with the SetWindowOrg seen before it.
QRectF PlainWindow(ByteReader& r) {
  QPointF org(0, 0), ext(0, 0);
  while (r.Remaining() >= 6) {
    const size_t start = r.Position();
    const uint32_t words = r.U32LE();
    const uint16_t function = r.U16LE();
    if (words < 3 || words > (r.Size() - start) / 2 || function == 0) break;
    if ((function == 0x020B || function == 0x020C) && words >= 5) {
      const double y = r.I16LE(), x = r.I16LE();
      (function == 0x020B ? org : ext) = {x, y};
    }
    if (ext.x() != 0 && ext.y() != 0) break;
    r.Seek(start + size_t{words} * 2);
  }
  if (ext.x() == 0 || ext.y() == 0) return {};
  return QRectF(org, QSizeF(ext.x(), ext.y()));
}

MetafileHeader ReadWmf(ByteReader& r, bool placeable) {
  MetafileHeader h;
  h.kind = placeable ? MetafileKind::PlaceableWmf : MetafileKind::Wmf;
  if (placeable) {
    r.Skip(6);  // key, handle
    const double left = r.I16LE(), top = r.I16LE(), right = r.I16LE(), bottom = r.I16LE();
    const double inch = r.U16LE();
    r.Skip(6);  // reserved, checksum
    if (inch == 0 || right == left || bottom == top) throw HeaderError();
    h.window = QRectF(QPointF(left, top), QPointF(right, bottom));
    h.width = std::max(1, Pixels((right - left) * kScreenDpi / inch));
    h.height = std::max(1, Pixels((bottom - top) * kScreenDpi / inch));
  }
  if (!ReadWmfHeader(r)) throw HeaderError();
  h.firstRecord = r.Position();
  if (!placeable) {
    h.window = PlainWindow(r);
    if (h.window.isNull()) {
      h.window = QRectF(0, 0, kDefaultPlainSide, kDefaultPlainSide);
    }
    const double w = std::abs(h.window.width()), ht = std::abs(h.window.height());
    const double scale = std::min(1.0, kMaxPlainSide / std::max(w, ht));
    h.width = std::max(1, Pixels(w * scale));
    h.height = std::max(1, Pixels(ht * scale));
  }
  return h;
}

MetafileHeader ReadEmf(ByteReader& r) {
  MetafileHeader h;
  h.kind = MetafileKind::Emf;
  const uint32_t type = r.U32LE(), size = r.U32LE();
  int32_t bounds[4], frame[4];
  for (int32_t& v : bounds) v = r.I32LE();
  for (int32_t& v : frame) v = r.I32LE();
  const uint32_t signature = r.U32LE();
  r.Skip(20);  // version, bytes, records, handles, reserved, description
  r.Skip(8);   // description offset, palette entries
  const double devW = r.I32LE(), devH = r.I32LE(), mmW = r.I32LE(), mmH = r.I32LE();
  if (type != 1 || signature != kEmfSignature || size < 88 || size > r.Size()) throw HeaderError();
  h.firstRecord = size;
  h.pixelsPerMm = QPointF(devW > 0 && mmW > 0 ? devW / mmW : kScreenDpi / 25.4,
                          devH > 0 && mmH > 0 ? devH / mmH : kScreenDpi / 25.4);
  // The frame is in hundredths of a millimetre; an empty one falls back to the bounds.
  const double fw = static_cast<double>(frame[2]) - frame[0],
               fh = static_cast<double>(frame[3]) - frame[1];
  if (fw > 0 && fh > 0) {
    h.frame = QRectF(frame[0] * h.pixelsPerMm.x() / 100, frame[1] * h.pixelsPerMm.y() / 100,
                     fw * h.pixelsPerMm.x() / 100, fh * h.pixelsPerMm.y() / 100);
    h.width = Pixels(fw * kScreenDpi / 2540);
    h.height = Pixels(fh * kScreenDpi / 2540);
  } else {
    const double bw = static_cast<double>(bounds[2]) - bounds[0] + 1,
                 bh = static_cast<double>(bounds[3]) - bounds[1] + 1;
    if (bw <= 0 || bh <= 0) throw HeaderError();
    h.frame = QRectF(bounds[0], bounds[1], bw, bh);
    h.width = Pixels(bw / h.pixelsPerMm.x() * kScreenDpi / 25.4);
    h.height = Pixels(bh / h.pixelsPerMm.y() * kScreenDpi / 25.4);
  }
  h.width = std::max(h.width, 1);
  h.height = std::max(h.height, 1);
  return h;
}

void FitCanvas(MetafileHeader& h) {
  const double pixels = static_cast<double>(h.width) * h.height;
  if (h.width > kMaxRealSide || h.height > kMaxRealSide || pixels > kMaxRealPixels)
    throw HeaderError();
  if (pixels <= static_cast<double>(kMaxMetafilePixels)) return;
  // Rounding both sides down keeps the product within the limit.
  const double scale = std::sqrt(static_cast<double>(kMaxMetafilePixels) / pixels);
  h.width = std::max(1, static_cast<int>(h.width * scale));
  h.height = std::max(1, static_cast<int>(h.height * scale));
}

MetafileHeader Read(ByteReader& r, uint32_t key) {
  MetafileHeader h = key == kPlaceableKey ? ReadWmf(r, true)
                     : key == 1           ? ReadEmf(r)
                                          : ReadWmf(r, false);
  FitCanvas(h);
  return h;
}

}  // namespace

std::optional<MetafileHeader> ReadMetafileHeader(std::span<const uint8_t> data) {
  ByteReader r(data, [] { throw HeaderError(); });
  try {
    const auto first = r.Peek(4);
    if (first.size() < 4) return std::nullopt;
    const uint32_t key = first[0] | first[1] << 8 | first[2] << 16 | uint32_t{first[3]} << 24;
    return Read(r, key);
  } catch (const HeaderError&) {
    return std::nullopt;
  }
}

}  // namespace pixolet::metafile
