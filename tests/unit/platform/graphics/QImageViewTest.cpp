/*
 * Checks QImageView, which presents a TBitmap's pixel memory as a QImage. In every pixel format,
 * the one white pixel at the corner reads as white and the rest as black. A view of a non-const
 * bitmap shares its memory, so painting on the view changes the bitmap.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "platform/graphics/QImageView.h"

namespace pixolet {
namespace {

TEST(QImageView, SharesThePixelsOfEveryFormat) {
  for (TPixelFormat pf :
       {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf15bit,
        TPixelFormat::pf16bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    TBitmap b;
    b.SetPixelFormat(pf);
    b.SetSize(5, 3);
    b.SetPixelColor(4, 2, {255, 255, 255, 255});
    // std::as_const passes the bitmap as const, so this tests the read-only form.
    const QImage view = QImageView(std::as_const(b));
    ASSERT_EQ(view.size(), QSize(5, 3)) << BitsPerPixelOf(pf);
    // Only the low 24 bits are compared, so the alpha byte is ignored.
    EXPECT_EQ(view.pixel(4, 2) & 0xFFFFFF, 0xFFFFFFu) << BitsPerPixelOf(pf);
    EXPECT_EQ(view.pixel(0, 0) & 0xFFFFFF, 0u) << BitsPerPixelOf(pf);
  }
}

TEST(QImageView, PaintingWritesIntoTheBitmap) {
  TBitmap b;
  b.SetSize(4, 4);
  QImage view = QImageView(b);
  EXPECT_EQ(view.constBits(), b.ScanLine(0));  // no copy
  QPainter(&view).fillRect(0, 0, 2, 2, Qt::red);
  // The red fill lands in the third field of TRGBQuad with alpha 255, and a pixel outside the
  // filled 2x2 corner stays black.
  EXPECT_EQ(b.PixelColor(1, 1), (TRGBQuad{0, 0, 255, 255}));
  EXPECT_EQ(b.PixelColor(3, 3), (TRGBQuad{0, 0, 0, 255}));
}

}  // namespace
}  // namespace pixolet
