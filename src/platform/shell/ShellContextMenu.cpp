/*
 * Builds the context menu of a file-system item and runs the chosen verb. ShellMenuItems picks the
 * entries from the item's attributes, and FillShellMenu turns them into actions whose data is the
 * verb. InvokeShellVerb then performs that verb. Cut and copy put the URI on the clipboard along
 * with both file managers' markers. Paste reads them back and moves or copies each item under a
 * name not yet taken. Failures are raised as EShellError naming the path.
 */
#include "platform/shell/ShellContextMenu.h"

#include <fcntl.h>
#include <unistd.h>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <filesystem>

#include "platform/shell/ShellFolder.h"
#include "platform/shell/ShellPropertiesDialog.h"

namespace pixolet {

namespace {

namespace fs = std::filesystem;

const char kGnomeCopied[] = "x-special/gnome-copied-files";
const char kKdeCut[] = "application/x-kde-cutselection";

QString Qpath(const std::string& path) {
  return QString::fromStdString(path);
}

// The clipboard takes ownership of the QMimeData.
void PutOnClipboard(const std::string& path, bool cut) {
  auto* data = new QMimeData;
  const QUrl url = QUrl::fromLocalFile(Qpath(path));
  data->setUrls({url});
  // Nautilus reads "copy"/"cut" and the URIs; Dolphin its own cut marker.
  data->setData(kGnomeCopied, QString("%1\n%2").arg(cut ? "cut" : "copy", url.toString()).toUtf8());
  data->setData(kKdeCut, cut ? "1" : "0");
  QGuiApplication::clipboard()->setMimeData(data);
}

// Before a moved item's source goes, its copy must be on the disk and whole: every regular file
// is flushed and has the size of its original.
void VerifyCopy(const fs::path& source, const fs::path& target) {
  auto check = [](const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // Only regular files are checked; symbolic links are not followed.
    if (!fs::is_regular_file(fs::symlink_status(from, ec))) return;
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    const bool flushed = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    // If the copy cannot be opened, an fsync fails or the sizes differ, this throws before the
    // source is removed.
    if (!flushed || fs::file_size(from, ec) != fs::file_size(to, ec) || ec)
      throw EShellError(to.string() + ": the copy is incomplete; the original was kept");
  };
  check(source, target);
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(source, ec))) return;
  // Walks the whole source tree and checks each file's copy at the same relative path; an error
  // while walking throws.
  for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::end(it);
       it.increment(ec))
    check(it->path(), target / fs::relative(it->path(), source));
  if (ec) throw EShellError(source.string() + ": " + ec.message());
}

bool ClipboardIsCut(const QMimeData* data) {
  // The KDE marker decides when it is present; otherwise the first word of the GNOME text decides.
  if (data->hasFormat(kKdeCut)) return data->data(kKdeCut).startsWith('1');
  return data->data(kGnomeCopied).startsWith("cut");
}

void PasteInto(const std::string& folder) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasUrls()) return;
  const bool cut = ClipboardIsCut(data);
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const fs::path source = url.toLocalFile().toStdString();
    // The name is made unique first, so pasting into the item's own folder gives "name (2)"
    // instead of overwriting.
    const fs::path target = UniqueName(folder, source.filename().string());
    std::error_code ec;
    if (cut) {
      // Within one file system a cut is a rename; only a move across file systems falls back to
      // copy, verify and remove.
      fs::rename(source, target, ec);
      if (!ec) continue;
      if (ec != std::errc::cross_device_link)
        throw EShellError(target.string() + ": " + ec.message());
    }
    // The source goes only once its copy is complete.
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) throw EShellError(target.string() + ": " + ec.message());
    if (!cut) continue;
    VerifyCopy(source, target);
    fs::remove_all(source, ec);
    if (ec) throw EShellError(source.string() + ": " + ec.message());
  }
  // Clearing after all items have moved keeps a second paste from moving them again. A throw
  // before this point leaves the clipboard as it is.
  if (cut) QGuiApplication::clipboard()->clear();
}

}  // namespace

std::string FindTerminal() {
  // The first name found on PATH, in this order, wins; the result is empty when none is found.
  for (const char* name : {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal",
                           "mate-terminal", "lxterminal", "tilix", "kitty", "alacritty", "xterm"}) {
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) return found.toStdString();
  }
  return {};
}

std::string UniqueName(const std::string& folder, const std::string& name) {
  std::error_code ec;
  fs::path candidate = fs::path(folder) / name;
  const fs::path stem = fs::path(name).stem(), ext = fs::path(name).extension();
  // Example: if "photo.jpg" is taken, "photo (2).jpg" is tried, then "photo (3).jpg".
  // symlink_status makes a dangling link count as taken.
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n)
    candidate = fs::path(folder) / (stem.string() + " (" + std::to_string(n) + ")" + ext.string());
  return candidate.string();
}

std::vector<TShellMenuItem> ShellMenuItems(const std::string& path, uint32_t attributes,
                                           bool canRename) {
  std::vector<TShellMenuItem> items;
  // An item without a file-system path gets no menu.
  if (path.empty()) return items;
  const bool folder = attributes & SFGAO_FOLDER;
  items.push_back(
      {"open", "&Open", folder ? "Opens the folder in the file manager." : "Opens the item."});
  if (folder && !FindTerminal().empty())
    items.push_back({"openterminal", "Open in &Terminal", "Opens a terminal in this folder."});
  // An entry with an empty verb is a separator.
  items.push_back({"", "", ""});
  items.push_back({"cut", "Cu&t", "Removes the item and puts it on the clipboard."});
  items.push_back({"copy", "&Copy", "Copies the item to the clipboard."});
  if (folder)
    items.push_back({"paste", "&Paste", "Inserts the items on the clipboard into this folder."});
  items.push_back({"", "", ""});
  if (canRename) items.push_back({"rename", "Rena&me", "Renames the item."});
  // Move to Trash is offered from SFGAO_CANRENAME, while Rename depends on the caller's flag.
  if (attributes & SFGAO_CANRENAME)
    items.push_back({"delete", "Move to T&rash", "Moves the item to the trash."});
  if (folder) items.push_back({"newfolder", "New &Folder", "Creates a new folder in this folder."});
  items.push_back({"", "", ""});
  items.push_back({"properties", "P&roperties", "Shows the item's properties."});
  return items;
}

void FillShellMenu(QMenu& menu, const std::vector<TShellMenuItem>& items) {
  for (const TShellMenuItem& item : items) {
    if (item.verb.empty()) {
      // A separator is skipped when the menu is empty or the last action is already one, so
      // separators never open the menu or come in pairs.
      if (!menu.isEmpty() && !menu.actions().back()->isSeparator()) menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(item.text);
    action->setData(QString::fromStdString(item.verb));
    action->setStatusTip(item.help);
    if (item.verb == "paste") {
      const QMimeData* data = QGuiApplication::clipboard()->mimeData();
      // Paste is enabled only if the clipboard holds URLs when the menu is built.
      action->setEnabled(data && data->hasUrls());
    }
  }
  menu.setToolTipsVisible(false);
}

void InvokeShellVerb(const std::string& verb, const std::string& path, QWidget* owner) {
  // Verbs not listed here, "rename" among them, do nothing.
  if (verb == "open") {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Qpath(path))))
      throw EShellError(path + ": no application opens this item");
  } else if (verb == "openterminal") {
    const std::string terminal = FindTerminal();
    // The terminal starts with no arguments and the folder as its working directory.
    if (terminal.empty() || !QProcess::startDetached(Qpath(terminal), {}, Qpath(path)))
      throw EShellError("No terminal could be started");
  } else if (verb == "cut" || verb == "copy") {
    PutOnClipboard(path, verb == "cut");
  } else if (verb == "paste") {
    PasteInto(path);
  } else if (verb == "delete") {
    if (!QFile::moveToTrash(Qpath(path)))
      throw EShellError(path + ": could not be moved to the trash");
  } else if (verb == "newfolder") {
    std::error_code ec;
    // If "New Folder" exists, "New Folder (2)" is used, and so on.
    const std::string folder = UniqueName(path, "New Folder");
    if (!fs::create_directory(folder, ec)) throw EShellError(folder + ": " + ec.message());
  } else if (verb == "properties") {
    ShowShellProperties(path, owner);
  }
}

}  // namespace pixolet
