// The device context's text: GDI fonts mapped onto the system's families, drawn unsmoothed.
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "Graphs/Metafile/MetaDevice.h"

namespace pixolet::metafile {

namespace {

// Font heights beyond this many pixels are drawn at this size (glyphs that large are paths).
constexpr double kMaxFontPixels = 2048;

// The generic family of a LOGFONT's pitch-and-family byte (FF_ROMAN, FF_SWISS, ...).
QFont::StyleHint HintOf(uint8_t pitchAndFamily) {
  // The generic family sits in the high four bits and the pitch bits are ignored, so 0x22 gives
  // SansSerif and any byte from 0x60 up gives AnyStyle.
  switch (pitchAndFamily >> 4) {
    case 1:
      return QFont::Serif;
    case 2:
      return QFont::SansSerif;
    case 3:
      return QFont::TypeWriter;
    case 4:
      return QFont::Cursive;
    case 5:
      return QFont::Decorative;
    default:
      return QFont::AnyStyle;
  }
}

// Windows face names without a metric-compatible alias on a usual Linux system.
QString FamilyOf(const QString& face) {
  // The match is case-insensitive. Any face not in this table is passed through as it stands, and
  // an empty name becomes Sans Serif.
  static const std::pair<const char*, const char*> kFaces[] = {
      {"MS Sans Serif", "Sans Serif"}, {"MS Serif", "Serif"},     {"System", "Sans Serif"},
      {"Tahoma", "Sans Serif"},        {"Verdana", "Sans Serif"}, {"Fixedsys", "Monospace"},
      {"Terminal", "Monospace"},
  };
  for (const auto& [windows, family] : kFaces)
    if (face.compare(QLatin1String(windows), Qt::CaseInsensitive) == 0) return family;
  return face.isEmpty() ? QStringLiteral("Sans Serif") : face;
}

}  // namespace

QFont MetaDevice::FontOf(const MetaFont& font) const {
  QFont f(FamilyOf(font.face));
  f.setStyleHint(HintOf(font.pitchAndFamily), QFont::NoAntialias);
  // This is the square root of the transform's area factor. It is used only for the default height
  // of 16 device units when the font's height is 0.
  const double deviceScale = std::sqrt(std::abs(deviceToPicture_.determinant()));
  // A negative height is an em height and is used directly after scaling by ScaleY. Either way the
  // result is clamped to 1..2048 pixels.
  double height = font.height == 0 ? 16 * deviceScale : std::abs(font.height) * ScaleY();
  height = std::clamp(height, 1.0, kMaxFontPixels);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(height))));
  // Example: a cell height of 20 pixels, with a font whose ascent plus descent measures 25 at that
  // size, is set to 20 * 20 / 25 = 16 pixels, so the whole cell comes out near 20.
  if (font.height > 0) {  // a cell height: the em is what is left without the internal leading
    const QFontMetricsF fm(f);
    const double cell = fm.ascent() + fm.descent();
    if (cell > 0)
      f.setPixelSize(std::max(1, static_cast<int>(std::lround(height * height / cell))));
  }
  // A weight of 0 means 400. Other weights are clamped to 100..900 and passed to Qt as numbers
  // unchanged.
  f.setWeight(
      static_cast<QFont::Weight>(std::clamp(font.weight == 0 ? 400 : font.weight, 100, 900)));
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikeOut);
  // A requested average width becomes a stretch percentage clamped to 1..4000. Wanting 12 pixels
  // against a measured average of 8 gives a stretch of 150.
  if (font.width != 0) {
    const double average = QFontMetricsF(f).averageCharWidth();
    const double wanted = std::abs(font.width) * ScaleX();
    if (average > 0)
      f.setStretch(std::clamp(static_cast<int>(std::lround(100 * wanted / average)), 1, 4000));
  }
  f.setKerning(false);
  return f;
}

void MetaDevice::TextOut(QPointF p, const QString& text, const std::vector<double>& dx,
                         unsigned options, const std::optional<QRectF>& rect) {
  // While inPath_ is set, text produces no drawing at all.
  if (inPath_) return;
  BeginPaint();
  std::optional<QRectF> box;
  if (rect) box = RectToPicture(*rect);
  // The opaque box is filled even when the string is empty or text drawing is disabled, because
  // both of those checks come after it.
  if (box && (options & kEtoOpaque)) painter_.fillRect(*box, dc_.bkColor);
  if (!canDrawText_ || text.isEmpty()) return;

  const bool updateCp = dc_.textAlign & kTaUpdateCp;
  // With the update-current-position flag, the device's current position replaces the given point,
  // and it is advanced after drawing.
  const QPointF origin = ToPicture(updateCp ? dc_.current : p);
  const QFont font = FontOf(dc_.font);
  const QFontMetricsF fm(font);
  const double sx = ScaleX();
  std::vector<double> advances;
  double width = 0;
  // Without dx the whole string is measured in one call. With dx, any character past the end of dx
  // uses the font's own advance, and every advance is clamped to plus or minus 8192 pixels.
  if (dx.empty()) {
    width = fm.horizontalAdvance(text);
  } else {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const double a =
          i < static_cast<qsizetype>(dx.size()) ? dx[i] * sx : fm.horizontalAdvance(text[i]);
      advances.push_back(std::clamp(a, -kMaxFontPixels * 4, kMaxFontPixels * 4));
      width += advances.back();
    }
  }
  // These masks pick the horizontal and vertical parts of the alignment word. Any vertical value
  // other than baseline or bottom puts the baseline one ascent below the origin, so that text
  // hangs from its top.
  const unsigned horizontal = dc_.textAlign & 6, vertical = dc_.textAlign & 24;
  const double x0 = horizontal == kTaCenter ? -width / 2 : horizontal == kTaRight ? -width : 0;
  const double y0 = vertical == kTaBaseline ? 0
                    : vertical == kTaBottom ? -fm.descent()
                                            : fm.ascent();

  painter_.save();
  if (box && (options & kEtoClipped)) painter_.setClipRect(*box, Qt::IntersectClip);
  painter_.translate(origin);
  // Escapement counts counter-clockwise, while a positive Qt rotation turns clockwise on screen,
  // hence the minus sign. The x0, y0 and background box below are in this rotated frame.
  painter_.rotate(-dc_.font.escapement / 10.0);
  if (dc_.bkMode == kOpaque)
    painter_.fillRect(QRectF(x0, y0 - fm.ascent(), width, fm.ascent() + fm.descent()), dc_.bkColor);
  painter_.setFont(font);
  painter_.setPen(dc_.textColor);
  if (advances.empty()) {
    painter_.drawText(QPointF(x0, y0), text);
  } else {
    double x = x0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      // Each character is drawn on its own so that the dx advances, not the font's, set its place.
      painter_.drawText(QPointF(x, y0), QString(text[i]));
      x += advances[static_cast<size_t>(i)];
    }
  }
  painter_.restore();
  // The pixel width is turned back into logical units. For example, 60 pixels at a ScaleX of 2
  // moves the current position 30 units.
  if (updateCp && sx > 0) dc_.current.rx() += width / sx;
}

}  // namespace pixolet::metafile
