/*
 * Runs a TGXFileOperation on a worker thread behind a window-modal progress dialog.
 * ExecuteWithProgress fills any missing question callbacks with ones that show the message boxes
 * on the user-interface thread and block the worker until they are answered. Its Progress callback
 * posts each update and reports cancellation. A local event loop then spins until the worker posts
 * quit. Finally the caller's callbacks are put back, and any exception from the worker is rethrown
 * on the calling thread.
 */
#include "files/FileOperationDialog.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <atomic>
#include <exception>
#include <thread>

namespace pixolet {

namespace fs = std::filesystem;

namespace {

QString Text(const fs::path& p) {
  return QString::fromStdString(p.string());
}

void ShowProgress(QProgressDialog& dialog, const TFileOpProgress& p) {
  // Bytes decide the fraction when known, else files, else 0. For example, 1000 of 4000 bytes
  // gives 0.25, shown as 250 on the 0..1000 range.
  const double part = p.BytesTotal   ? double(p.BytesDone) / double(p.BytesTotal)
                      : p.FilesTotal ? double(p.FilesDone) / double(p.FilesTotal)
                                     : 0.0;
  dialog.setValue(static_cast<int>(part * 1000));
  const QLocale locale;
  QString text = QString("%1 of %2 files, %3 of %4")
                     .arg(p.FilesDone)
                     .arg(p.FilesTotal)
                     .arg(locale.formattedDataSize(static_cast<qint64>(p.BytesDone)))
                     .arg(locale.formattedDataSize(static_cast<qint64>(p.BytesTotal)));
  if (!p.Current.empty()) text += "\n" + QString::fromStdString(p.Current);
  dialog.setLabelText(text);
}

// Runs ask on the user-interface thread (the dialog's) and waits for its answer.
template <typename T, typename F>
T OnUiThread(QObject* context, F ask) {
  T answer{};
  // The caller must be on a thread other than the context's. The blocking call waits until the
  // lambda has run there, which is why answer can be captured by reference.
  QMetaObject::invokeMethod(
      context, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
  return answer;
}

}  // namespace

TCollisionAnswer AskCollisionBox(QWidget* owner, const fs::path& source, const fs::path& target) {
  QMessageBox box(
      QMessageBox::Question, "Replace File",
      QString("\"%1\" already exists in \"%2\".\n\nReplace it with the one from \"%3\"?")
          .arg(Text(target.filename()), Text(target.parent_path()), Text(source.parent_path())),
      QMessageBox::NoButton, owner);
  QPushButton* replace = box.addButton("&Replace", QMessageBox::AcceptRole);
  QPushButton* skip = box.addButton("&Skip", QMessageBox::RejectRole);
  box.addButton(QMessageBox::Cancel);
  auto* forAll = new QCheckBox("Apply to &all", &box);
  box.setCheckBox(forAll);
  // Skip is the default. Cancel, or closing the box, leaves the initial Cancel choice.
  box.setDefaultButton(skip);
  box.exec();
  TCollisionAnswer answer{TCollisionChoice::Cancel, forAll->isChecked()};
  if (box.clickedButton() == replace) answer.Choice = TCollisionChoice::Replace;
  if (box.clickedButton() == skip) answer.Choice = TCollisionChoice::Skip;
  return answer;
}

bool ConfirmDeleteBox(QWidget* owner, const std::vector<fs::path>& items, bool toTrash) {
  // One item is named; several are counted, as in "these 3 items".
  const QString what = items.size() == 1 ? QString("\"%1\"").arg(Text(items[0].filename()))
                                         : QString("these %1 items").arg(items.size());
  const QString text = toTrash ? QString("Move %1 to the trash?").arg(what)
                               : QString("Permanently delete %1?").arg(what);
  return QMessageBox::question(owner, toTrash ? "Move to Trash" : "Delete", text,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

bool ConfirmNewFolderBox(QWidget* owner, const fs::path& folder) {
  return QMessageBox::question(
             owner, "Create Folder",
             QString("The folder \"%1\" does not exist. Create it?").arg(Text(folder)),
             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool ExecuteWithProgress(TGXFileOperation& operation, QWidget* owner) {
  QProgressDialog dialog(owner);
  dialog.setWindowTitle(operation.ProgressTitle.empty()
                            ? QString("Pixolet")
                            : QString::fromStdString(operation.ProgressTitle));
  dialog.setWindowModality(Qt::WindowModal);
  // Operations shorter than half a second finish before the dialog appears.
  dialog.setMinimumDuration(500);
  // With autoClose and autoReset off, reaching 1000 mid-run neither hides nor resets the dialog.
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setRange(0, 1000);
  std::atomic<bool> cancelled{false};
  QObject::connect(&dialog, &QProgressDialog::canceled, [&] { cancelled = true; });

  // The callbacks installed below capture this function's locals by reference and must not outlive
  // it, so this copy replaces them before returning.
  const TFileOpCallbacks given = operation.Callbacks;
  TFileOpCallbacks& callbacks = operation.Callbacks;
  if (!callbacks.AskCollision)
    callbacks.AskCollision = [&](const fs::path& s, const fs::path& t) {
      return OnUiThread<TCollisionAnswer>(&dialog, [&] { return AskCollisionBox(owner, s, t); });
    };
  if (!callbacks.ConfirmDelete)
    callbacks.ConfirmDelete = [&](const std::vector<fs::path>& items, bool toTrash) {
      return OnUiThread<bool>(&dialog, [&] { return ConfirmDeleteBox(owner, items, toTrash); });
    };
  if (!callbacks.ConfirmNewFolder)
    callbacks.ConfirmNewFolder = [&](const fs::path& folder) {
      return OnUiThread<bool>(&dialog, [&] { return ConfirmNewFolderBox(owner, folder); });
    };
  callbacks.Progress = [&](const TFileOpProgress& p) {
    // Posted: the worker never waits for the window to repaint.
    QMetaObject::invokeMethod(
        &dialog, [&dialog, p] { ShowProgress(dialog, p); }, Qt::QueuedConnection);
    // Returning false stops the operation, either on a cancel or when the caller's own Progress
    // asks to stop.
    return !cancelled && (!given.Progress || given.Progress(p));
  };

  bool succeeded = false;
  std::exception_ptr failure;
  QEventLoop loop;
  std::thread worker([&] {
    try {
      succeeded = operation.Execute();
    } catch (...) {
      failure = std::current_exception();
    }
    // Quit is posted rather than called, so it still works when the worker ends before loop.exec()
    // starts: the event waits in the queue.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // The loop keeps the dialog and the blocking question calls served while the worker runs.
  loop.exec();
  worker.join();
  operation.Callbacks = given;
  // Rethrown only after the caller's callbacks are restored.
  if (failure) std::rethrow_exception(failure);
  return succeeded;
}

}  // namespace pixolet
