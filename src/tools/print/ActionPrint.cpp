// TActionPrint: the tool action "Print" runs its dialog, then prints with the progress window;
// and the single-image print of the zooming view's picture.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QScreen>

#include "tools/ProgressWindowReport.h"
#include "tools/ToolActions.h"
#include "tools/print/FormPrint.h"
#include "tools/print/PrintImage.h"
#include "tools/print/PrinterTarget.h"

namespace pixolet {

TActionPrint::TActionPrint()
    : TActionItem("Print", 5, kImageKinds, "Print selected files", "document-print") {}

TActionPrint::~TActionPrint() = default;

void TActionPrint::Execute(const std::vector<std::string>& files) {
  if (files.empty()) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                          "Nothing to print. Please specify one or more image files first.");
    return;
  }
  // The dialog is made once and reads the stored settings only then; later runs start from the
  // choices it last held.
  if (!form_) {
    form_ = std::make_unique<TFormPrint>(QApplication::activeWindow());
    form_->LoadSettings();
  }
  form_->SetFiles(files);
  // The printer may have changed since the last run, so its name and page size are read each time
  // before the dialog is shown.
  form_->ReadPrinter();
  if (form_->exec() != QDialog::Accepted) return;
  QPrinter& printer = CurrentPrinter();
  // Cancelling the PDF file name cancels the whole print.
  if (!ChoosePdfFile(printer, form_.get())) return;
  TImagePrint job = form_->MakeJob();
  TPrinterTarget target(printer);
  TProgressWindowReport progress;
  job.Run(target, progress);
}

bool ChoosePdfFile(QPrinter& printer, QWidget* parent) {
  // A printer that does not print to a PDF file needs no file name.
  if (!PrintsToPdfFile(printer)) return true;
  QString name = printer.outputFileName();
  if (name.isEmpty()) name = QDir::home().filePath("print.pdf");
  name = QFileDialog::getSaveFileName(parent, "Print to File (PDF)", name, "PDF Files (*.pdf)");
  if (name.isEmpty()) return false;
  // "photos" becomes "photos.pdf", while "A.PDF" is kept as it is.
  if (!name.endsWith(".pdf", Qt::CaseInsensitive)) name += ".pdf";
  printer.setOutputFileName(name);
  return true;
}

void PrintBitmap(const TBitmap& bitmap, QWidget* parent) {
  if (bitmap.Empty()) return;
  QPrinter& printer = CurrentPrinter();
  QPrintDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!ChoosePdfFile(printer, parent)) return;
  const QScreen* screen =
      parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  // Physical DPI is rounded to the nearest whole number, so 108.6 becomes 109; with no screen at
  // all, 96 is assumed.
  const int screenX = screen ? static_cast<int>(screen->physicalDotsPerInchX() + 0.5) : 96;
  const int screenY = screen ? static_cast<int>(screen->physicalDotsPerInchY() + 0.5) : 96;
  TPrinterTarget target(printer);
  // A title already set through the print dialog is kept.
  if (!target.HasTitle()) target.SetTitle("Pixolet - Print Image");
  PrintBitmapOn(target, bitmap, screenX, screenY);
}

}  // namespace pixolet
