// Painting of the thumbnail view: only the cells that can be visible are drawn, each item
// composed in one off-screen bitmap of the item's size over the view's background and copied
// to the screen in one operation.
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>

#include "browse/thumbs/ThumbView.h"
#include "platform/graphics/QImageView.h"
#include "platform/shell/ShellIcons.h"

namespace pixolet {

namespace {

// A 1-pixel frame around (x1, y1) to (x2, y2), the right and bottom edges excluded.
void Frame1(QPainter& p, int x1, int y1, int x2, int y2, const QColor& color) {
  // With (0, 0, 100, 100) the frame is rows 0 and 99 and columns 0 and 99.
  const QRect r(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
  p.fillRect(r.left(), r.top(), r.width(), 1, color);
  p.fillRect(r.left(), r.bottom(), r.width(), 1, color);
  p.fillRect(r.left(), r.top(), 1, r.height(), color);
  p.fillRect(r.right(), r.top(), 1, r.height(), color);
}

// A 2-pixel pen centred on the outline from (x1, y1) to (x2, y2): it covers one pixel outside
// the top-left corner and reaches the excluded right and bottom edges from inside.
void Frame2(QPainter& p, int x1, int y1, int x2, int y2, const QColor& color) {
  // Called as Frame2(p, 1, 1, 48, 48) it fills rows and columns 0 to 1 and 46 to 47, all inside a
  // 48 by 48 box.
  const QRect r(QPoint(x1 - 1, y1 - 1), QPoint(x2 - 1, y2 - 1));
  p.fillRect(r.left(), r.top(), r.width(), 2, color);
  p.fillRect(r.left(), r.bottom() - 1, r.width(), 2, color);
  p.fillRect(r.left(), r.top(), 2, r.height(), color);
  p.fillRect(r.right() - 1, r.top(), 2, r.height(), color);
}

// Text with its top at y, drawn transparently.
void TextAt(QPainter& p, int x, int y, const QString& text) {
  // drawText takes the baseline, so the ascent is added to y.
  p.drawText(x, y + p.fontMetrics().ascent(), text);
}

}  // namespace

QString TThumbView::ShortenKeepingExtension(const QString& name, const QFontMetrics& fm,
                                            int width) {
  // Only the base before the last dot is cut, one character at a time, while ".." and the
  // extension stay; a name whose only dot is its first character has no extension.
  if (fm.horizontalAdvance(name) <= width) return name;
  const int dot = name.lastIndexOf('.');
  QString base = dot > 0 ? name.left(dot) : name;
  const QString ext = dot > 0 ? name.mid(dot) : QString();
  // Shortening ends with an empty base even when the extension alone is too wide.
  do {
    base.chop(1);
  } while (!base.isEmpty() && fm.horizontalAdvance(base + ".." + ext) >= width);
  return base + ".." + ext;
}

QString TThumbView::ShortenWithEllipsis(const QString& name, const QFontMetrics& fm, int width) {
  // Cuts from the end until the text with "..." is narrower than width.
  if (fm.horizontalAdvance(name) < width) return name;
  QString text = name;
  while (!text.isEmpty() && fm.horizontalAdvance(text + "...") >= width) text.chop(1);
  return text + "...";
}

void TThumbView::RebuildInvalidMark(int width, int height) {
  // The mark is a red cross on a transparent image, redrawn only when the size changes; for 48 by
  // 48 the margin is 8 and the lines run from (8, 8) to (40, 40) and from (8, 40) to (40, 8) with
  // a 3-pixel pen.
  if (invalidMark_.size() == QSize(width, height)) return;
  invalidMark_ = QImage(std::max(1, width), std::max(1, height), QImage::Format_ARGB32);
  invalidMark_.fill(Qt::transparent);
  QPainter p(&invalidMark_);
  p.setPen(QPen(Qt::red, width <= 50 ? 3 : 5));
  const int m = width / 6;
  p.drawLine(m, m, width - m, height - m);
  p.drawLine(m, height - m, width - m, m);
}

QPixmap TThumbView::IconPixmap(int index, int size, bool directory) {
  // Cached by icon index and size; the directory flag only counts on the first request for a key.
  auto [it, added] = iconCache_.try_emplace({index, size});
  if (!added) return it->second;
  it->second = TSystemImageList::Shared().Icon(index).pixmap(size, size);
  // Without a usable icon theme (or its SVG support) the style's own icons stand in.
  if (it->second.isNull())
    it->second = style()
                     ->standardIcon(directory ? QStyle::SP_DirIcon : QStyle::SP_FileIcon)
                     .pixmap(size, size);
  return it->second;
}

void TThumbView::PaintContents(QPainter& painter) {
  // Items are painted only in the area under the details header.
  const QRect area = viewport()->rect().adjusted(0, HeaderHeight(), 0, 0);
  if (items_.empty()) {
    FillBackground(painter, area);
    return;
  }
  QRect dirty = area;
  // The system clip is in the window's coordinates; the painter's clip is the view's own.
  if (painter.hasClipping()) dirty &= painter.clipBoundingRect().toAlignedRect();
  int first = 0, last = -1;
  VisibleRange(first, last);
  PrioritiseVisible(first, last);
  const int s = StyleSpacing();
  // Only items from VisibleRange are visited, and of those only the ones whose cell, item plus
  // spacing, meets the dirty rectangle are drawn.
  for (int i = first; i <= last; ++i) {
    const QRect r = ItemRect(i);
    if (r.intersects(area) && r.adjusted(-s, -s, s, s).intersects(dirty)) DrawItem(painter, i);
  }
  FillAfterContent(painter, last);
}

// Behind the last item and outside the content there is only background.
void TThumbView::FillAfterContent(QPainter& painter, int last) {
  // When the last item is in range, the rest of its line after it is filled: to its right across
  // the cell height in vertical scrolling, below it down the column otherwise. Then come the
  // strips right of and below the content.
  const QRect client = viewport()->rect();
  const int s = StyleSpacing();
  const int right = ContentWidth() - ScrollX();
  const int bottom = ContentHeight() - ScrollY();
  if (last == ItemCount() - 1) {
    const QRect r = ItemRect(last);
    if (VerticalScrolling())
      FillBackground(painter, QRect(r.left() + itemWidth_, r.top() - s,
                                    right - r.left() - itemWidth_, itemHeight_ + 2 * s));
    else
      FillBackground(painter, QRect(r.left() - s, r.top() + itemHeight_, itemWidth_ + 2 * s,
                                    bottom - r.top() - itemHeight_));
  }
  if (right < client.width())
    FillBackground(painter, QRect(right, 0, client.width() - right, client.height()));
  if (bottom < client.height())
    FillBackground(painter, QRect(0, bottom, client.width(), client.height() - bottom));
}

void TThumbView::DrawItem(QPainter& painter, int index) {
  const QRect r = ItemRect(index);
  const int s = StyleSpacing();
  // The spacing bands around the item are filled straight on the screen; the item itself goes
  // through the bitmap.
  if (s > 0) {
    FillBackground(painter, QRect(r.left() - s, r.top() - s, r.width() + 2 * s, s));
    FillBackground(painter, QRect(r.left() - s, r.bottom() + 1, r.width() + 2 * s, s));
    FillBackground(painter, QRect(r.left() - s, r.top(), s, r.height()));
    FillBackground(painter, QRect(r.right() + 1, r.top(), s, r.height()));
  }
  {
    QPainter p(&itemBitmap_);
    // The translation makes FillBackground paint the bitmap with the background that lies under r
    // on screen; the Compose functions then draw from the bitmap's origin.
    p.translate(-r.topLeft());
    FillBackground(p, r);
    p.resetTransform();
    p.setFont(font());
    const TThumbItem& item = items_[index];
    const bool focused = index == focusIndex_;
    switch (viewStyle_) {
      case TThumbViewStyle::vsThumbnails:
        ComposeThumbnail(p, item, focused);
        break;
      case TThumbViewStyle::vsTiles:
        ComposeTile(p, item, focused);
        break;
      case TThumbViewStyle::vsIcons:
        ComposeIcon(p, item, focused);
        break;
      case TThumbViewStyle::vsLists:
        ComposeList(p, item, focused);
        break;
      case TThumbViewStyle::vsDetails:
        ComposeDetails(p, item, focused);
        break;
    }
  }
  // The composed item reaches the screen in one drawImage.
  painter.drawImage(r.topLeft(), itemBitmap_);
}

void TThumbView::DrawPictureBox(QPainter& p, const TThumbItem& item, int boxW, int boxH,
                                bool focused) {
  // A system icon wins over a thumbnail and a thumbnail over the invalid mark; an item with a
  // picture whose thumbnail is absent or empty shows just the filled box.
  p.fillRect(0, 0, boxW, boxH, item.Selected ? SelectColor : BackColor);
  if (item.IconIndex != -1) {
    const QPixmap icon = IconPixmap(item.IconIndex, kLargeIconSize, item.IsDirectory);
    p.drawPixmap((boxW - kLargeIconSize) / 2, (boxH - kLargeIconSize) / 2, icon);
  } else if (item.HasImage) {
    if (item.Thumbnail && !item.Thumbnail->Empty()) {
      const QImage image = QImageView(*item.Thumbnail);
      p.drawImage((boxW - image.width()) / 2, (boxH - image.height()) / 2, image);
    }
  } else {
    p.drawImage(0, 0, invalidMark_);
  }
  // The focused item gets a 2-pixel highlight frame inside the box, the others a 1-pixel frame.
  if (focused)
    Frame2(p, 1, 1, boxW, boxH, HighlightColor);
  else
    Frame1(p, 0, 0, boxW, boxH, FrameColor);
}

void TThumbView::ComposeThumbnail(QPainter& p, const TThumbItem& item, bool focused) {
  const int tw = thumbWidth_, th = thumbHeight_;
  // The label band starts 2 pixels under the picture and fills the rest of the item.
  if (item.Selected) p.fillRect(0, th + 2, itemWidth_, itemHeight_ - th - 2, SelectColor);
  const QString text =
      ShortenKeepingExtension(QString::fromStdString(item.Name), p.fontMetrics(), tw);
  p.setPen(item.Selected ? SelectTextColor : TextColot);
  TextAt(p, (tw - p.fontMetrics().horizontalAdvance(text)) / 2, th + 2, text);
  DrawPictureBox(p, item, tw, th, focused);
}

void TThumbView::ComposeTile(QPainter& p, const TThumbItem& item, bool focused) {
  const QFontMetrics fm = p.fontMetrics();
  const QString name = QString::fromStdString(item.Name);
  const QString type = QString::fromStdString(item.TypeText);
  const QString size = QString::fromStdString(item.SizeText);
  // The text column starts at 55, right of the 48-pixel picture box. Name and type widths are
  // capped at 145, each at least the one before; the size line can pass 145, and then the column
  // runs to the item's edge at 200. Name 80, type 60 and size 40 wide give w1 = w2 = w3 = 82 and a
  // column from 55 to 137.
  const int w1 = std::min(145, fm.horizontalAdvance(name) + 2);
  const int w2 = std::min(145, std::max(w1, fm.horizontalAdvance(type) + 2));
  const int w3 = std::max(w2, fm.horizontalAdvance(size) + 2);
  const int right = w3 > 145 ? 200 : w3 + 55;
  const QRect textRect(55, 0, right - 55, 3 * textHeight_ - 8);
  if (item.Selected) p.fillRect(textRect, SelectColor);
  p.save();
  // The clip keeps the three lines inside the band.
  p.setClipRect(textRect);
  p.setPen(item.Selected ? SelectTextColor : TextColot);
  TextAt(p, 55, 2, name);
  p.setPen(item.Selected ? SelectTextColor : FrameColor);
  TextAt(p, 55, textHeight_, type);
  TextAt(p, 55, 2 * textHeight_ - 4, size);
  p.restore();
  DrawPictureBox(p, item, 48, 48, focused);
}

void TThumbView::ComposeIcon(QPainter& p, const TThumbItem& item, bool focused) {
  // The large icon is centred in the top 70 by 50 area, and the name goes beneath it, cut to 70
  // pixels with "..." and centred; the focus frame, from (11, 1) to (57, 47), surrounds only the
  // icon area.
  if (item.IconIndex != -1)
    p.drawPixmap((70 - kLargeIconSize) / 2, (50 - kLargeIconSize) / 2,
                 IconPixmap(item.IconIndex, kLargeIconSize, item.IsDirectory));
  const QString text = ShortenWithEllipsis(QString::fromStdString(item.Name), p.fontMetrics(), 70);
  const int width = p.fontMetrics().horizontalAdvance(text);
  const int x = (70 - width) / 2;
  if (item.Selected) p.fillRect(x - 2, 50, width + 4, textHeight_, SelectColor);
  p.setPen(item.Selected ? SelectTextColor : TextColot);
  TextAt(p, x, 52, text);
  if (focused) Frame2(p, 12, 2, 58, 48, HighlightColor);
}

void TThumbView::ComposeListName(QPainter& p, const TThumbItem& item, int maxWidth) {
  const int icon = kSmallIconSize;
  // The small icon sits at x 2; the selection band starts 4 pixels past the icon and is 4 wider
  // than the text, which starts 2 further in.
  if (item.IconIndex != -1) p.drawPixmap(2, 0, IconPixmap(item.IconIndex, icon, item.IsDirectory));
  const QString text =
      ShortenWithEllipsis(QString::fromStdString(item.Name), p.fontMetrics(), maxWidth);
  const int width = p.fontMetrics().horizontalAdvance(text);
  if (item.Selected) p.fillRect(icon + 4, 0, width + 4, itemHeight_, SelectColor);
  p.setPen(item.Selected ? SelectTextColor : TextColot);
  TextAt(p, icon + 6, 2, text);
}

void TThumbView::ComposeList(QPainter& p, const TThumbItem& item, bool focused) {
  // The list name gets 130 pixels minus the small icon inside its 140-wide item.
  ComposeListName(p, item, 130 - kSmallIconSize);
  if (focused) Frame1(p, 0, 0, itemWidth_, itemHeight_, HighlightColor);
}

void TThumbView::ComposeDetails(QPainter& p, const TThumbItem& item, bool focused) {
  // The name is limited to its column, less the icon and 8 pixels.
  ComposeListName(p, item, NameColumnWidth() - kSmallIconSize - 8);
  p.setPen(TextColot);
  const QFontMetrics fm = p.fontMetrics();
  // Each further column is clipped to its section width less inset; right-aligned text ends 8
  // pixels before the section's right edge, and other text starts 6 after its left edge.
  auto column = [&](int section, int inset, const QString& text, bool rightAligned) {
    const int left = ColumnLeft(section), width = ColumnWidth(section);
    p.save();
    p.setClipRect(left, 0, width - inset, itemHeight_);
    const int x = rightAligned ? left + width - 8 - fm.horizontalAdvance(text) : left + 6;
    TextAt(p, x, 2, text);
    p.restore();
  };
  // Sections 1 to 3 hold size, type and date, and only the size is right-aligned.
  column(1, 8, QString::fromStdString(item.SizeText), true);
  column(2, 2, QString::fromStdString(item.TypeText), false);
  column(3, 2, QString::fromStdString(item.DateText), false);
  // The focus frame spans the whole row and is drawn after the columns.
  if (focused) Frame1(p, 0, 0, itemWidth_, itemHeight_, HighlightColor);
}

}  // namespace pixolet
