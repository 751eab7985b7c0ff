#pragma once
// Where a print job draws: a paged paint device (the printer, or a PDF file) seen as pages of
// device pixels at a resolution. TImagePrint and the single-image print draw through it; the
// printer's own target (QPrinter) is in the dialog's target, the PDF one in PdfTarget.h.
// User-interface thread (or the one thread of pixolet-cli). Needs a QGuiApplication.

#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>
#include <functional>

namespace pixolet {

class TPrintTarget {
 public:
  // device outlives the target. Aborting a begun document calls abort while it is still open
  // (the printer's abort), ends the painter, then calls drop (removing a PDF file).
  TPrintTarget(QPagedPaintDevice& device, std::function<void()> abort, std::function<void()> drop);
  virtual ~TPrintTarget();
  TPrintTarget(const TPrintTarget&) = delete;
  TPrintTarget& operator=(const TPrintTarget&) = delete;

  // The printable page in device pixels and the device's pixels per inch.
  int PageWidth() const;
  int PageHeight() const;
  int DpiX() const;
  int DpiY() const;

  // Whether the document has a title of its own (the printer dialog may have set one).
  virtual bool HasTitle() const = 0;
  virtual void SetTitle(const QString& title) = 0;

  // Starts the document; the painter draws on its first page until End or Abort. Throws
  // std::runtime_error when the device cannot start (a PDF file that cannot be written).
  QPainter& Begin();
  void NewPage();
  void End();
  // Ends drawing and drops the document; nothing happens when it was not begun.
  void Abort();
  bool Printing() const { return painter_.isActive(); }

 private:
  QPagedPaintDevice& device_;
  std::function<void()> abort_;
  std::function<void()> drop_;
  QPainter painter_;
};

}  // namespace pixolet
