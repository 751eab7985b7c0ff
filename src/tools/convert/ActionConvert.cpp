// TActionConvert: the tool action "Convert & Resample" runs its dialog, then the conversion.

#include <QApplication>
#include <QMessageBox>

#include "tools/ProgressWindowReport.h"
#include "tools/ToolActions.h"
#include "tools/convert/FormConvert.h"

namespace pixolet {

TActionConvert::TActionConvert()
    : TActionItem("Convert & Resample", 36, kImageKinds, "Convert and resample the selected images",
                  "image-x-generic") {}

TActionConvert::~TActionConvert() = default;

void TActionConvert::Execute(const std::vector<std::string>& files) {
  if (files.empty()) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                          "Nothing to create. Please specify one or more image files first.");
    return;
  }
  if (!form_) form_ = std::make_unique<TFormConvert>(QApplication::activeWindow());
  form_->SetFiles(files);
  form_->LoadSettings();
  if (form_->exec() != QDialog::Accepted) return;
  // A failure to write ends the run and goes to the program's error handler; the progress
  // window is closed by then.
  TBatchConvert job = form_->MakeJob();
  TProgressWindowReport progress;
  job.Run(progress);
}

}  // namespace pixolet
