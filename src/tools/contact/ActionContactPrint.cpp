// TActionContactPrint: the tool action "Contact Print" runs its dialog, then draws and saves the
// sheet with the progress window.

#include <QApplication>
#include <QMessageBox>

#include "tools/ProgressWindowReport.h"
#include "tools/ToolActions.h"
#include "tools/contact/ContactPrint.h"
#include "tools/contact/FormContactPrint.h"

namespace pixolet {

TActionContactPrint::TActionContactPrint()
    : TActionItem("Contact Print", 35, kImageKinds, "Print a contact sheet of the selected images",
                  "view-grid") {}

TActionContactPrint::~TActionContactPrint() = default;

// An empty list is refused with a message before the dialog is made, so nothing is shown or
// written.
void TActionContactPrint::Execute(const std::vector<std::string>& files) {
  if (files.empty()) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                          "Nothing to create. Please specify one or more image files first.");
    return;
  }
  // The dialog is created once and kept in form_, and the INI settings are loaded only then; later
  // runs show what the last accepted run left in the controls, which accept also wrote.
  if (!form_) {
    form_ = std::make_unique<TFormContactPrint>(QApplication::activeWindow());
    form_->LoadSettings();
  }
  if (form_->exec() != QDialog::Accepted) return;
  // FromSettings clamps the dialog's values again; the job then runs on this thread, reporting to
  // a progress window that exists only for this run.
  TContactPrint job =
      TContactPrint::FromSettings(form_->Settings(), form_->Target().toStdString(), files);
  TProgressWindowReport progress;
  job.Run(progress);
}

}  // namespace pixolet
