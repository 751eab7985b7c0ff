/*
 * Keeps one QPrinter for the process, made on the first call and set to PDF output when the system
 * lists no printers, and adapts it to TPrintTarget. The printer target's abort calls the printer's
 * abort and it has no drop step; its title is the printer's document name.
 */
#include "tools/print/PrinterTarget.h"

#include <QPrinterInfo>
#include <memory>

namespace pixolet {

QPrinter& CurrentPrinter() {
  // Static, so choices made on the printer last for the rest of the process.
  static std::unique_ptr<QPrinter> printer;
  if (!printer) {
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
      // No printer to send to: a PDF file at a resolution fine enough for photos.
      printer->setOutputFormat(QPrinter::PdfFormat);
      // 300 dots per inch for PDF output.
      printer->setResolution(300);
    }
  }
  return *printer;
}

bool PrintsToPdfFile(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat;
}

QString PrinterDisplayName(const QPrinter& printer) {
  if (PrintsToPdfFile(printer)) return "Print to File (PDF)";
  return printer.printerName();
}

TPrinterTarget::TPrinterTarget(QPrinter& printer)
    : TPrintTarget(printer, [&printer] { printer.abort(); }, {}), printer_(printer) {}

bool TPrinterTarget::HasTitle() const {
  // An empty document name counts as no title.
  return !printer_.docName().isEmpty();
}

void TPrinterTarget::SetTitle(const QString& title) {
  printer_.setDocName(title);
}

}  // namespace pixolet
