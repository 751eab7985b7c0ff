// TActionFileList: the tool action "Create File List" runs its dialog, then writes the list
// with the progress window.

#include <QApplication>
#include <QMessageBox>

#include "files/FormFileList.h"
#include "tools/ProgressWindowReport.h"
#include "tools/ToolActions.h"

namespace pixolet {

TActionFileList::TActionFileList()
    : TActionItem("Create File List", 37, kEveryKind, "Create a list of the selected files",
                  "text-x-generic") {}

TActionFileList::~TActionFileList() = default;

void TActionFileList::Execute(const std::vector<std::string>& files) {
  if (files.empty()) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                          "Nothing to create. Please specify one or more files first.");
    return;
  }
  if (!form_) form_ = std::make_unique<TFormFileList>(QApplication::activeWindow());
  form_->Prepare();
  if (form_->exec() != QDialog::Accepted) return;
  const TFileList list = form_->MakeList(files);
  TProgressWindowReport progress;
  progress.Begin("File List", static_cast<int>(files.size()), true);
  // A failure to write goes to the program's error handler; the window is closed by then.
  struct TEnd {
    TProgressWindowReport& p;
    ~TEnd() { p.End(); }
  } end{progress};
  list.Build([&](const std::string& file, int index) {
    progress.Step(file, index + 1);
    return !progress.Cancelled();
  });
}

}  // namespace pixolet
