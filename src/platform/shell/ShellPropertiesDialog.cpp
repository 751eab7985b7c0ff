/*
 * Builds a form of a path's properties and fills in the size in the background. The constructor
 * reads the name, type, location, dates and permissions once through QFileInfo. StartCount then
 * starts a thread that walks the path and queues ShowCount calls with running totals back to the
 * dialog's thread; ShowCount updates the labels and finished_. The destructor sets cancel_ and
 * joins the thread before the members go away, and ShowShellProperties makes a dialog that deletes
 * itself on close.
 */
#include "platform/shell/ShellPropertiesDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>
#include <filesystem>

namespace pixolet {

namespace {

namespace fs = std::filesystem;

QString PermissionText(const QFileInfo& info) {
  const QFile::Permissions p = info.permissions();
  QString s;
  const QFile::Permission bits[] = {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner,
                                    QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup,
                                    QFile::ReadOther, QFile::WriteOther, QFile::ExeOther};
  // Each of the nine bits maps to r, w or x by its place in its triple (i % 3), so mode 0750 gives
  // rwxr-x---.
  for (int i = 0; i < 9; ++i) s += p & bits[i] ? QString("rwx")[i % 3] : QChar('-');
  return QString("%1  (owner %2, group %3)").arg(s, info.owner(), info.group());
}

QLabel* Selectable(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

QString FormatByteSize(unsigned long long bytes) {
  const QLocale locale;
  const double b = static_cast<double>(bytes);
  if (bytes < 1024) return locale.toString(bytes) + " bytes";
  if (bytes < 1024ull * 1024) return locale.toString(b / 1024, 'f', 0) + " KB";
  if (bytes < 1024ull * 1024 * 1024) return locale.toString(b / (1024 * 1024), 'f', 2) + " MB";
  return locale.toString(b / (1024.0 * 1024 * 1024), 'f', 2) + " GB";
}

TShellPropertiesDialog::TShellPropertiesDialog(const std::string& path, QWidget* parent)
    : QDialog(parent) {
  const QFileInfo info(QString::fromStdString(path));
  // A path with no file-name part, such as /, uses the full path for both the title and the name
  // row.
  setWindowTitle(
      QString("%1 Properties").arg(info.fileName().isEmpty() ? info.filePath() : info.fileName()));
  auto* form = new QFormLayout;
  form->addRow("Name:", Selectable(info.fileName().isEmpty() ? info.filePath() : info.fileName()));
  // Unlike the icon lookup, this uses the default match mode, which may read the file's contents.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
  form->addRow("Type:", Selectable(info.isDir() ? QString("Folder") : type.comment()));
  form->addRow("Location:", Selectable(info.absolutePath()));
  // This placeholder stays until the first ShowCount; contains_ stays null for files, which
  // ShowCount checks.
  size_ = Selectable("Counting...");
  form->addRow("Size:", size_);
  if (info.isDir()) {
    contains_ = Selectable("Counting...");
    form->addRow("Contains:", contains_);
  }
  const QLocale locale;
  form->addRow("Modified:", Selectable(locale.toString(info.lastModified(), QLocale::LongFormat)));
  form->addRow("Accessed:", Selectable(locale.toString(info.lastRead(), QLocale::LongFormat)));
  form->addRow("Permissions:", Selectable(PermissionText(info)));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // This comes last, so the labels the worker's reports update exist before the thread starts.
  StartCount(path);
}

TShellPropertiesDialog::~TShellPropertiesDialog() {
  // The worker posts to this dialog; it must be gone first.
  cancel_ = true;
  // The walk checks cancel_ before each entry, so the join returns soon after the current entry.
  if (worker_.joinable()) worker_.join();
}

void TShellPropertiesDialog::StartCount(const std::string& path) {
  // The path is captured by value, because the caller's string may be gone before the thread ends.
  worker_ = std::thread([this, path] {
    unsigned long long bytes = 0, files = 0, folders = 0;
    std::error_code ec;
    auto report = [&](bool done) {
      // The totals are captured by value, so each queued ShowCount shows a snapshot, run on the
      // dialog's thread.
      QMetaObject::invokeMethod(
          this, [=, this] { ShowCount(bytes, files, folders, done); }, Qt::QueuedConnection);
    };
    // symlink_status does not follow links, so a link to a folder is not walked; file_size then
    // sizes the link's target, and any error gives 0.
    if (!fs::is_directory(fs::symlink_status(path, ec))) {
      bytes = fs::file_size(path, ec);
      if (ec) bytes = 0;
      report(true);
      return;
    }
    int sinceReport = 0;
    // skip_permission_denied leaves unreadable folders out instead of ending the walk; any other
    // error ends the loop and keeps the totals so far.
    for (fs::recursive_directory_iterator
             it(path, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end && !cancel_; it.increment(ec)) {
      std::error_code e;
      // Symlinks count as files and add no bytes; the iterator does not descend into linked
      // folders by default.
      if (it->is_symlink(e)) {
        ++files;
      } else if (it->is_directory(e)) {
        ++folders;
      } else {
        ++files;
        const auto size = it->file_size(e);
        if (!e) bytes += size;
      }
      // Reporting every 2000 entries keeps the labels moving without posting a call per entry.
      if (++sinceReport == 2000) {
        sinceReport = 0;
        report(false);
      }
    }
    // A cancelled walk posts no final report, so finished_ stays false.
    if (!cancel_) report(true);
  });
}

void TShellPropertiesDialog::ShowCount(unsigned long long bytes, unsigned long long files,
                                       unsigned long long folders, bool done) {
  const QLocale locale;
  size_->setText(QString("%1 (%2 bytes)%3")
                     .arg(FormatByteSize(bytes), locale.toString(bytes), done ? "" : "..."));
  if (contains_)
    contains_->setText(
        QString("%1 files, %2 folders%3")
            .arg(locale.toString(files), locale.toString(folders), done ? "" : "..."));
  finished_ = done;
}

QString TShellPropertiesDialog::SizeText() const {
  return size_->text();
}

void ShowShellProperties(const std::string& path, QWidget* owner) {
  auto* dialog = new TShellPropertiesDialog(path, owner);
  // The dialog is freed when it closes, and its destructor stops the count.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
}

}  // namespace pixolet
