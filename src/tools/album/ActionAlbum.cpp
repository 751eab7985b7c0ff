// TActionAlbum: the tool action "HTML Album" runs its dialog, builds the album with the progress
// window and offers to open it in the desktop's browser.

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "settings/ShellRegistration.h"
#include "tools/ProgressWindowReport.h"
#include "tools/ToolActions.h"
#include "tools/album/FormAlbum.h"

namespace pixolet {

TActionAlbum::TActionAlbum()
    : TActionItem("HTML Album", 23, kImageKinds, "Create an HTML album of the selected images",
                  "text-html") {}

TActionAlbum::~TActionAlbum() = default;

namespace {

void OpenAlbumIndex(const std::string& index) {
  // The desktop's HTML application (a browser); Qt's own opener where none is registered.
  if (!RunAssociationVerb(index, "open"))
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(index)));
}

}  // namespace

void TActionAlbum::Execute(const std::vector<std::string>& files) {
  QWidget* window = QApplication::activeWindow();
  if (files.empty()) {
    QMessageBox::critical(window, QApplication::applicationName(),
                          "Nothing to create. Please specify one or more image files first.");
    return;
  }
  if (!form_) form_ = std::make_unique<TFormAlbum>(window);
  form_->Prepare(files);
  if (form_->exec() != QDialog::Accepted) return;
  THTMLAlbumBuilder builder = form_->MakeBuilder();
  TProgressWindowReport progress;
  // Failing to make the folders, read the template or write the index goes to the program's
  // error handler; the progress window is closed by then.
  if (!builder.Run(progress)) {
    QMessageBox::information(
        window, QApplication::applicationName(),
        QString("There may be some files left by recently aborted operation in\n%1")
            .arg(QString::fromStdString(builder.TargetDir)));
    return;
  }
  if (QMessageBox::question(window, QApplication::applicationName(),
                            "HTML Album was successfully created. Do you want to see the result?",
                            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
    if (OpenResult)
      OpenResult(builder.IndexFile().string());
    else
      OpenAlbumIndex(builder.IndexFile().string());
  }
}

}  // namespace pixolet
