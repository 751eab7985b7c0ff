/*
 * Turns the dialog's settings into a job and prints it. Margins in inches become device pixels at
 * the target's resolution, and the grid and cell size follow from them. Each file's picture is
 * decoded ahead on worker threads, then placed in its cell, drawn with an optional frame and
 * captioned, and a new page starts whenever a page's cells are used up. Two guard objects act on
 * every way out of Run: one ends the progress, the other aborts the document when an exception
 * leaves after Begin. Cancel is checked after each picture and also aborts the document.
 */
#include "tools/print/ImagePrint.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <utility>

#include "Graphs/ImageOps/Resample.h"
#include "platform/graphics/QImageView.h"
#include "tools/print/BoxPicture.h"
#include "tools/print/PictureAhead.h"
#include "tools/print/PrintCell.h"
#include "tools/print/PrintTarget.h"

namespace pixolet {

namespace {

// How often a run waiting for a picture lets window messages run (the Cancel button).
constexpr std::chrono::milliseconds kIdleInterval{20};

// Rounds to the nearest pixel with std::lrint, which halves to even in the default rounding mode.
// For example, 1.0 inch at 600 dpi gives 600 pixels and 0.2 inch at 300 dpi gives 60.
int Pixels(float inches, int dpi) {
  return static_cast<int>(std::lrint(double(inches) * dpi));
}

// Aborts the document when the run leaves by an exception.
struct TAbortGuard {
  // done is set once the loop is over, so the normal path picks End or Abort itself and the
  // destructor aborts only on an exception.
  TPrintTarget& target;
  bool done = false;
  ~TAbortGuard() {
    if (!done) target.Abort();
  }
};

// Ends the progress on every exit from Run, including an exception from the target.
struct TProgressEnd {
  TToolProgress& progress;
  ~TProgressEnd() { progress.End(); }
};

}  // namespace

// Copies the settings field by field. The caption flags go into TCaptionOptions in its member
// order, and the layout index is narrowed to a byte.
TImagePrint TImagePrint::FromSettings(const TPrintSettings& s, std::vector<std::string> files) {
  TImagePrint job;
  job.Files = std::move(files);
  job.MarginLeft = s.MarginLeft;
  job.MarginTop = s.MarginTop;
  job.MarginRight = s.MarginRight;
  job.MarginBottom = s.MarginBottom;
  job.MarginBetween = s.MarginBetween;
  job.Layout = static_cast<uint8_t>(s.Layout);
  job.Columns = s.Column;
  job.Rows = s.Row;
  job.Captions = {s.ShowFileName, s.HideFileExt,  s.ShowFilePath,  s.ShowFileSize,
                  s.ShowFileDate, s.ShowFileTime, s.ShowImageSize, s.ShowImageType};
  job.ShowFrame = s.ShowFrame;
  job.Align = s.Align;
  return job;
}

bool TImagePrint::Run(TPrintTarget& target, TToolProgress& progress) {
  // Reset before anything can throw, so a run that fails before Begin reports 0 pages.
  Pages = 0;
  const int count = static_cast<int>(Files.size());
  progress.Begin("Printing ...", count, true);
  TProgressEnd end{progress};

  TPageLayout layout;
  layout.PageWidth = target.PageWidth();
  layout.PageHeight = target.PageHeight();
  layout.MarginLeft = Pixels(MarginLeft, target.DpiX());
  layout.MarginRight = Pixels(MarginRight, target.DpiX());
  layout.Spacing = Pixels(MarginBetween, target.DpiX());
  layout.MarginTop = Pixels(MarginTop, target.DpiY());
  layout.MarginBottom = Pixels(MarginBottom, target.DpiY());
  const TGrid grid = LayoutGrid(Layout, Columns, Rows);
  layout.Columns = grid.Columns;
  layout.Rows = grid.Rows;
  layout.Update();

  target.SetTitle("Pixolet - Printing ...");
  QPainter& painter = target.Begin();
  TAbortGuard guard{target};
  Pages = 1;
  // The desktop's sans-serif face stands for "MS Sans Serif" at its 8 points.
  QFont font("Sans Serif", 8);
  font.setStyleHint(QFont::SansSerif);
  painter.setFont(font);
  painter.setBrush(Qt::NoBrush);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QFontMetrics metrics = painter.fontMetrics();
  const int lineHeight = metrics.height();
  const int lines = Captions.Lines();
  // A quarter line of gap is added below the image box. For example, 3 lines of 20 pixels take 65
  // pixels, and no lines take 0, so the picture gets the whole cell.
  const int captionHeight = lines > 0 ? lines * lineHeight + lineHeight / 4 : 0;
  // One pen pixel per 150 dpi, at least 1: 600 dpi gives 4, 300 dpi gives 2 and 96 dpi gives 1.
  const int penWidth = std::max(1, target.DpiX() / 150);

  // The pictures are decoded ahead on the cores, a few at a time, in the cell's printer pixels.
  const int boxWidth = layout.CellWidth, boxHeight = layout.CellHeight - captionHeight;
  // A window of 0 becomes the thread count inside TPictureAhead, so at most that many pictures are
  // held ahead.
  TPictureAhead ahead(
      count,
      [&](int index, TBoxPicture& result) {
        LoadBoxPicture(Files[static_cast<size_t>(index)], boxWidth, boxHeight, rfMitchell,
                       TBoxFit::Print, result);
      },
      Threads, 0);

  bool cancelled = false;
  for (int i = 0; i < count && !cancelled; ++i) {
    const std::string& file = Files[static_cast<size_t>(i)];
    progress.Step("Sending: " + std::filesystem::path(file).filename().string(), i);
    progress.Idle();
    // A new page starts at the first cell of each later page. With 6 cells a page, file 6 opens
    // page 2 and file 12 page 3.
    if (i > 0 && i % layout.Count == 0) {
      target.NewPage();
      ++Pages;
    }
    const TRect cell = layout.CellRect(i % layout.Count);
    while (!ahead.Wait(i, kIdleInterval)) progress.Idle();
    TBoxPicture picture = ahead.Take(i);
    const TCellPlacement place =
        PlaceInCell(cell, captionHeight, picture.Width, picture.Height, Align);
    DrawCellPicture(painter, place, QImageView(std::as_const(picture.Bitmap)), ShowFrame, Align,
                    penWidth);
    const std::vector<std::string> texts =
        PrintCaptionLines(file, Captions, picture.Width, picture.Height);
    // Released only after its size has been read for the caption lines.
    picture = TBoxPicture();  // one picture at a time
    int top = cell.Bottom - captionHeight + lineHeight / 4;
    painter.save();
    painter.setClipRect(ToQRect(cell));
    painter.setPen(Qt::black);
    for (const std::string& line : texts) {
      const QString text = QString::fromStdString(line);
      // CaptionOffset gives 0 for a line wider than the cell, so it starts at the left edge and
      // the clip cuts it off.
      const int d = CaptionOffset(cell.Width(), metrics.horizontalAdvance(text), Align);
      painter.drawText(QPoint(cell.Left + d, top + metrics.ascent()), text);
      top += lineHeight;
    }
    painter.restore();
    progress.Idle();
    cancelled = progress.Cancelled();
  }
  // Set before the explicit End or Abort, so the guard does not abort the document a second time.
  guard.done = true;
  if (cancelled) {
    target.Abort();
    return false;
  }
  target.End();
  return true;
}

}  // namespace pixolet
