/*
 * Builds one contact sheet. FromSettings turns clamped dialog settings into a job. Run sizes a
 * white 24-bit bitmap from ContactSheetGeometry and paints on it through a QImage view, filling
 * the cells in list order. TPictureAhead loads the thumbnails on other threads while the loop
 * waits for each in turn and lets the progress handle messages. After the last cell, the painter
 * is ended and SaveSheet writes the bitmap to a temporary file beside the target, then commits it
 * there.
 */
#include "tools/contact/ContactPrint.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <chrono>
#include <filesystem>

#include "platform/graphics/QImageView.h"
#include "tools/convert/ConvertImage.h"
#include "tools/convert/ConvertNaming.h"
#include "tools/convert/TargetFile.h"
#include "tools/print/PictureAhead.h"
#include "tools/print/PrintCaptions.h"

namespace pixolet {

namespace {

namespace fs = std::filesystem;

// Each wait for a thumbnail lasts at most this long before progress.Idle runs again, so Cancel
// stays responsive.
constexpr std::chrono::milliseconds kIdleInterval{20};

// Calls End whenever Run leaves after Begin, whether by return or by exception.
struct TProgressEnd {
  TToolProgress& progress;
  ~TProgressEnd() { progress.End(); }
};

// Writes the sheet under a temporary name beside the target, then puts it in place (the save
// dialog asked before overwriting).
void SaveSheet(const TBitmap& sheet, int fileType, int quality, const fs::path& target) {
  fs::path folder = target.parent_path();
  // A bare file name has an empty parent; "." keeps the temporary file and the commit in the
  // working folder.
  if (folder.empty()) folder = ".";
  const fs::path temporary = CreateTemporaryBeside(folder / target.filename());
  try {
    WriteConverted(sheet, fileType, quality, nullptr, temporary);
    TCommitLedger ledger;
    CommitTarget(temporary, folder, target.filename().string(), target.extension().string(),
                 ccOverwrite, ledger);
  } catch (...) {
    // Any failure removes the temporary file and rethrows, so no partial file stays; errors from
    // the removal itself are ignored.
    std::error_code ec;
    fs::remove(temporary, ec);
    throw;
  }
}

}  // namespace

TContactPrint TContactPrint::FromSettings(const TContactSettings& settings, std::string fileName,
                                          std::vector<std::string> files) {
  const TContactSettings s = ClampContactSettings(settings);
  TContactPrint job;
  job.ThumbSize = s.ThumbSize;
  job.Quality = s.Quality;
  job.Columns = s.Column;
  job.Spacing = s.Spacing;
  job.Caption = static_cast<uint8_t>(s.Caption);
  job.FileName = std::move(fileName);
  job.FileType = static_cast<uint8_t>(s.FileType);
  job.Filter = static_cast<uint8_t>(s.Filter);
  job.Files = std::move(files);
  return job;
}

bool TContactPrint::Run(TToolProgress& progress) {
  const int count = static_cast<int>(Files.size());
  if (count == 0) return false;
  // A job built directly with Columns of 0 or less still gets one column here, the same rule
  // ContactSheetGeometry applies.
  const int columns = std::max(Columns, 1);
  const TSheetGeometry geometry = ContactSheetGeometry(count, columns, ThumbSize, Spacing);
  progress.Begin("Contact Print", count, true);
  TProgressEnd end{progress};

  TBitmap sheet;
  sheet.SetPixelFormat(TPixelFormat::pf24bit);
  sheet.SetSize(geometry.Width, geometry.Height);
  QImage canvas = QImageView(sheet);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.setFont(QGuiApplication::font());
  painter.setBrush(Qt::NoBrush);
  const QFontMetrics metrics = painter.fontMetrics();
  const int lineHeight = metrics.height();
  // A caption takes one text line plus 2 pixels from the picture area: ThumbSize 120 with a
  // 16-pixel line leaves 102 for the image, and the text sits below it.
  const int imageHeight = Caption != ckNone ? ThumbSize - lineHeight - 2 : ThumbSize;

  // The loader receives indexes into Files and fits each picture into ThumbSize by imageHeight;
  // the lambda captures by reference, so it relies on this frame's locals.
  TPictureAhead ahead(
      count,
      [&](int index, TBoxPicture& result) {
        LoadBoxPicture(Files[static_cast<size_t>(index)], ThumbSize, imageHeight, Filter,
                       TBoxFit::Thumbnail, result);
      },
      Threads, 0);

  bool cancelled = false;
  for (int i = 0; i < count && !cancelled; ++i) {
    const std::string& file = Files[static_cast<size_t>(i)];
    // Cells fill row by row. With 6 columns, ThumbSize 120 and Spacing 10, i = 7 is in row 1,
    // column 1, at x = 10 + 130 = 140 and y = 140.
    const int x = Spacing + (i % columns) * (ThumbSize + Spacing);
    const int y = Spacing + (i / columns) * (ThumbSize + Spacing);
    while (!ahead.Wait(i, kIdleInterval)) progress.Idle();
    const TBoxPicture thumb = ahead.Take(i);
    // An empty bitmap (a failed load) leaves the cell blank but outlined; otherwise the thumbnail
    // is centred across the cell's width and the image area's height.
    if (!thumb.Bitmap.Empty()) {
      const int w = thumb.Bitmap.Width(), h = thumb.Bitmap.Height();
      painter.drawImage(QPoint(x + (ThumbSize - w) / 2, y + (imageHeight - h) / 2),
                        QImageView(thumb.Bitmap));
    }
    painter.setPen(Qt::gray);
    painter.drawRect(QRect(x, y, ThumbSize - 1, imageHeight - 1));
    if (Caption != ckNone) {
      const QString text = QString::fromStdString(ContactCaptionText(Caption, file, i));
      painter.save();
      // The clip keeps a long caption inside its own cell. Because left never falls below x, text
      // wider than the cell starts at the cell's left edge and is cut on the right.
      painter.setClipRect(QRect(x, y, ThumbSize, ThumbSize));
      painter.setPen(Qt::black);
      const int left = x + std::max(0, (ThumbSize - metrics.horizontalAdvance(text)) / 2);
      painter.drawText(QPoint(left, y + imageHeight + 2 + metrics.ascent()), text);
      painter.restore();
    }
    progress.Step("Processing: " + fs::path(file).filename().string(), i);
    cancelled = progress.Cancelled();
  }
  painter.end();
  if (cancelled) return false;
  // The save is reported as one more step at count - 1, the same index as the last cell.
  progress.Step("Saving to " + fs::path(FileName).filename().string(), count - 1);
  SaveSheet(sheet, FileType, Quality, FileName);
  return true;
}

}  // namespace pixolet
