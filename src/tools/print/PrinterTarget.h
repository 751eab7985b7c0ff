#pragma once
// The program's printer: one QPrinter over CUPS for the whole process (the printer chosen in
// the dialogs stays the current one), and the print target drawing on it. With no printer
// installed, the printer writes a PDF file instead (the desktop's usual fallback), whose name
// the user chooses when printing. User-interface thread only.

#include <QPrinter>

#include "tools/print/PrintTarget.h"

namespace pixolet {

// The current printer, made on first use.
QPrinter& CurrentPrinter();
// Whether the current printer writes a PDF file rather than sending to a printer.
bool PrintsToPdfFile(const QPrinter& printer);
// The name to show for the printer.
QString PrinterDisplayName(const QPrinter& printer);

class TPrinterTarget : public TPrintTarget {
 public:
  explicit TPrinterTarget(QPrinter& printer);
  bool HasTitle() const override;
  void SetTitle(const QString& title) override;

 private:
  QPrinter& printer_;
};

}  // namespace pixolet
