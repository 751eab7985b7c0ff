// Our metafile renderer against other renderers' pictures of the same files: the corpus's WMF
// references (ImageMagick, 72 dpi) and EMF references made for these tests (tests/data/metafile:
// emf2svg-conv, rasterised by rsvg-convert at about the size we draw them; at a larger scale
// their one-pixel strokes would grow with it, GDI's stay one pixel).
//
// Both reference renderers frame the drawing itself (the bounding box of what is drawn fills
// their picture), while we frame the metafile's box at 96 dpi. So the size is checked at the
// resolution ratio, and the pictures are compared after our drawing is framed as theirs.
// They antialias and have other fonts, we draw GDI's hard pixels; a pixel counts as different
// only when no blend of our colours within one pixel comes close to it.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "Graphs/GraphicRegistry.h"
#include "Graphs/Metafile/FormatWMF.h"
#include "Graphs/Metafile/MetaHeader.h"
#include "Graphs/Metafile/MetaRender.h"
#include "support/ByteWriters.h"
#include "support/GuiEnvironment.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using namespace metafile;

const fs::path kCorpus = test::CorpusDir();
const fs::path kTestData = test::SourceDir() / "tests" / "data";

// Text needs fonts, fonts need a QGuiApplication.
const auto* const kGui = ::testing::AddGlobalTestEnvironment(new test::GuiEnvironment);

struct Reference {
  const char* file;       // in the corpus
  bool ours;              // the reference is made for these tests (in tests/data), not the corpus's
  const char* reference;  // below the corpus or tests/data
  double dpi;             // of the reference; 0 when it is not the metafile's box
  double maxPercent;      // of the pixels that may differ
  const char* why;
};

// A pixel differs when its channels are further than this from every blend of two of our
// colours within one pixel: antialiased edges are blends, a missing, extra or mis-coloured
// shape is not.
constexpr double kCloseEnough = 24;

// Each bound is what the file measures when nothing is wrong (the reason given), with a margin
// of a few pixels. Dropping any one visible shape of the EMFs (one record at a time) goes past
// the bound, down to the cloud streaks of emf_test-010, 232 gray on 216 blue-gray; so do a
// missing or misplaced polygon of the circles and the clock's large shapes. The clock's
// smallest details (a few pixels each) drown in its font differences.
const Reference kReferences[] = {
    {"wmf/im_clock.wmf", false, "ref/wmf/im_clock.wmf.png", 72, 0.35,
     "0.23%: other fonts for the dial's numbers"},
    {"wmf/pillow_drawing.wmf", false, "ref/wmf/pillow_drawing.wmf.png", 72, 1.1,
     "0.96%: the circle's outline is a blend of red, black and white on a 13-unit pen"},
    {"emf/pillow_drawing.emf", true, "metafile/pillow_drawing.emf.png", 0, 0.2,
     "0.11%: antialiased edge"},
    {"emf/emf_test-007.emf", true, "metafile/emf_test-007.emf.png", 0, 1.9,
     "1.78%: antialiased edges and strokes on 53 x 52 pixels"},
    {"emf/emf_test-010.emf", true, "metafile/emf_test-010.emf.png", 0, 0.9,
     "0.80%: antialiased edges and strokes on 53 x 52 pixels"},
    {"emf/emf_test-104.emf", true, "metafile/emf_test-104.emf.png", 0, 2.45,
     "2.35%: antialiased edges and strokes on 53 x 61 pixels"},
};

QImage OnWhite(const QImage& image) {
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter(&out).drawImage(0, 0, image);
  return out;
}

int Distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// What is drawn: the pixels clearly off white.
QRect Drawn(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Distance(image.pixel(x, y), qRgb(255, 255, 255)) > 48) box |= QRect(x, y, 1, 1);
  return box;
}

// How far c is from the nearest blend of a and b.
double BlendDistance(QRgb c, QRgb a, QRgb b) {
  const double d[3] = {double(qRed(b) - qRed(a)), double(qGreen(b) - qGreen(a)),
                       double(qBlue(b) - qBlue(a))};
  const double v[3] = {double(qRed(c) - qRed(a)), double(qGreen(c) - qGreen(a)),
                       double(qBlue(c) - qBlue(a))};
  const double len = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const double t =
      len == 0 ? 0 : std::clamp((v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / len, 0., 1.);
  double worst = 0;
  for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(v[i] - t * d[i]));
  return worst;
}

// The share of reference pixels that no blend of two of our colours within one pixel matches.
double DifferentShare(const QImage& ours, const QImage& ref) {
  int different = 0;
  for (int y = 0; y < ref.height(); ++y)
    for (int x = 0; x < ref.width(); ++x) {
      std::vector<QRgb> near;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (ours.valid(x + dx, y + dy)) near.push_back(ours.pixel(x + dx, y + dy));
      const QRgb c = ref.pixel(x, y);
      double best = 255;
      for (size_t i = 0; i < near.size() && best > kCloseEnough; ++i)
        for (size_t j = i; j < near.size() && best > kCloseEnough; ++j)
          best = std::min(best, BlendDistance(c, near[i], near[j]));
      different += best > kCloseEnough;
    }
  return double(different) / (ref.width() * ref.height());
}

// Our drawing, framed as the reference frames its own: our drawn box onto theirs.
QImage FramedLikeReference(std::span<const uint8_t> data, const MetafileHeader& h,
                           const QImage& ref) {
  const double w = ref.width(), ht = ref.height();
  // Drawn with room around it, so that nothing of the drawing is cut off.
  const QRect ourBox = Drawn(RenderMetafile(data, h, ref.size() * 3, QRectF(w, ht, w, ht)));
  const QRect refBox = Drawn(ref);
  if (ourBox.isEmpty() || refBox.isEmpty()) return {};
  const double sx = double(refBox.width()) / ourBox.width(),
               sy = double(refBox.height()) / ourBox.height();
  const QRectF frame(refBox.x() + (w - ourBox.x()) * sx, refBox.y() + (ht - ourBox.y()) * sy,
                     w * sx, ht * sy);
  return RenderMetafile(data, h, ref.size(), frame);
}

TEST(Corpus, MetafilesDrawLikeOtherRenderers) {
  for (const Reference& r : kReferences) {
    SCOPED_TRACE(r.file);
    const std::vector<uint8_t> data = test::ReadBytes(kCorpus / r.file);
    const auto header = ReadMetafileHeader(data);
    ASSERT_TRUE(header);
    const QImage ref = OnWhite(
        QImage(QString::fromStdString(((r.ours ? kTestData : kCorpus) / r.reference).string()))
            .convertToFormat(QImage::Format_ARGB32));
    ASSERT_FALSE(ref.isNull()) << r.reference;
    if (r.dpi > 0) {  // the same box at another resolution: within one reference pixel
      const double ratio = kScreenDpi / r.dpi;
      EXPECT_LE(std::abs(header->width - ref.width() * ratio), ratio);
      EXPECT_LE(std::abs(header->height - ref.height() * ratio), ratio);
    }
    const QImage ours = FramedLikeReference(data, *header, ref);
    ASSERT_FALSE(ours.isNull()) << "nothing drawn";
    const double share = DifferentShare(ours, ref);
    EXPECT_LE(share * 100, r.maxPercent) << r.why;
  }
}

}  // namespace
}  // namespace pixolet
