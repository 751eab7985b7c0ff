// The main window's file commands: Cut, Copy and Paste through the file clipboard, Copy To and
// Move To, Delete, Rename, Copy Filename(s), the selection commands, File Properties and the
// external editors; and the thumbnail view's keys for them. The work itself is files/'s.

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>

#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeView.h"
#include "files/FileClipboard.h"
#include "files/FileCommands.h"
#include "platform/desktop/FileManagerProperties.h"
#include "platform/desktop/ProcessRunner.h"
#include "platform/shell/ShellPropertiesDialog.h"
#include "settings/Config.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

// The program configured for the file: icons first, as an icon file is an image too.
std::string ExternalEditorFor(const std::string& file) {
  if (file.empty()) return std::string();
  if (IsIconFile(file)) return Config.EditorIcon;
  if (IsImageFile(file)) return Config.EditorImage;
  if (IsAudioFile(file)) return Config.EditorAudio;
  if (IsVideoFile(file)) return Config.EditorVideo;
  return std::string();
}

// Hands the key presses of a widget to a handler that says whether it took them.
class TKeyHook : public QObject {
 public:
  TKeyHook(QWidget* widget, std::function<bool(const QKeyEvent&)> handler)
      : QObject(widget), handler_(std::move(handler)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::KeyPress && handler_(*static_cast<QKeyEvent*>(event));
  }

 private:
  std::function<bool(const QKeyEvent&)> handler_;
};

}  // namespace

void TFormMain::BindFileCommands() {
  TMainCommands& c = *commands_;
  fileClipboard_ = new TFileClipboard(this);
  c.Bind("Cut", [this] { CutOrCopy(true); });
  c.Bind("Copy", [this] { CutOrCopy(false); });
  c.Bind(
      "Paste", [this] { PasteClipboard(); }, [this] { return fileClipboard_->CanPaste(); });
  connect(fileClipboard_, &TFileClipboard::OnChange, commands_, &TMainCommands::Update);
  c.Bind("CopyTo", [this] { CopyOrMoveTo(false); });
  c.Bind("MoveTo", [this] { CopyOrMoveTo(true); });
  c.Bind("Delete", [this] { DeleteSelection(false); });
  c.Bind("Rename", [this] { thumbView_->StartRename(); });
  c.Bind("CopyFilenames", [this] { CopyFilenames(); });
  // The view reports no highlight change for these: the commands' states follow here.
  c.Bind("SelectAll", [this] {
    thumbView_->SelectAll();
    UpdateCommands();
  });
  c.Bind("InvertSelection", [this] {
    thumbView_->InvertSelection();
    UpdateCommands();
  });
  c.Bind("SelectNone", [this] { thumbView_->SelectNone(); });
  c.Bind("FileProperties", [this] { ShowFileProperties(); });
  c.Bind(
      "EditExternal", [this] { EditExternal(); },
      [this] { return !ExternalEditorFor(currentFile_).empty(); });
  new TKeyHook(thumbView_,
               [this](const QKeyEvent& key) { return FileKey(key.key(), key.modifiers()); });
  // The tree dropped the renamed folder's children; they are read again at its new place.
  shellTree_->OnEdited = [](TShellTreeView*, TShellTreeNode* node, const QString&) {
    node->setExpanded(true);
  };
}

// Delete (to the trash, or as the settings say), Shift+Delete (never to the trash, always
// asked first, as in the desktop's file managers) and F2 (rename), in the thumbnail view.
bool TFormMain::FileKey(int key, Qt::KeyboardModifiers modifiers) {
  modifiers &= ~Qt::KeypadModifier;
  if (key == Qt::Key_Delete && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
    if (commands_->RuleHolds("Delete")) DeleteSelection(modifiers == Qt::ShiftModifier);
    return true;
  }
  if (key == Qt::Key_F2 && modifiers == Qt::NoModifier) {
    if (commands_->RuleHolds("Rename")) thumbView_->StartRename();
    return true;
  }
  return false;
}

std::vector<std::string> TFormMain::SelectionList(bool withParent) const {
  std::vector<std::string> list;
  const std::string& folder = thumbView_->FolderPath();
  for (int i = 0; i < thumbView_->ItemCount(); ++i) {
    const TThumbItem& item = thumbView_->Items(i);
    if (item.Selected && (withParent || item.Name != ".."))
      list.push_back(folder + "/" + item.Name);
  }
  return list;
}

void TFormMain::CutOrCopy(bool cut) {
  if (!thumbView_->hasFocus()) {
    // Ctrl+C is this command's key: in a text box (the document view) it copies the text.
    QWidget* focus = QApplication::focusWidget();
    if (!cut && focus && focus->metaObject()->indexOfMethod("copy()") >= 0)
      QMetaObject::invokeMethod(focus, "copy");
    return;
  }
  if (thumbView_->SelectedCount() == 0) return;
  fileClipboard_->Files = SelectionList(false);
  if (fileClipboard_->Files.empty()) return;
  cut ? fileClipboard_->CutFiles() : fileClipboard_->CopyFiles();
}

void TFormMain::PasteClipboard() {
  if (!fileClipboard_->CanPaste()) return;
  fileClipboard_->ReadFiles();
  std::vector<std::string> files = fileClipboard_->Files;
  const bool cut = fileClipboard_->IsCut();
  // Into the focused folder of a selection, else into the folder shown.
  std::string target = thumbView_->FolderPath();
  const int focus = thumbView_->FocusIndex();
  if (thumbView_->SelectedCount() > 0 && focus >= 0 && focus < thumbView_->ItemCount() &&
      thumbView_->Items(focus).IsDirectory)
    target = thumbView_->ItemPath(focus);
  if (target.empty()) return;
  // Moving a file into the folder it is in changes nothing; the file managers say nothing.
  if (cut)
    std::erase_if(files, [&](const std::string& file) {
      std::error_code ec;
      return std::filesystem::equivalent(std::filesystem::path(file).parent_path(), target, ec);
    });
  if (!files.empty()) PasteFiles(target, files, cut, this);
  if (TShellTreeNode* node = shellTree_->Selected()) shellTree_->RefreshNode(node);
  FolderChanged(TFolderSource::Tree);
}

void TFormMain::CopyOrMoveTo(bool move) {
  const QString folder =
      QFileDialog::getExistingDirectory(this, move ? "Move file(s) to" : "Copy file(s) to",
                                        QString::fromStdString(Config.LastWorkDir));
  if (folder.isEmpty()) return;
  Config.LastWorkDir = folder.toStdString();
  const std::vector<std::string> files = SelectionList(false);
  move ? MoveFilesTo(files, Config.LastWorkDir, this)
       : CopyFilesTo(files, Config.LastWorkDir, this);
  if (move && thumbView_->isVisible()) thumbView_->RemoveMissingItems();
}

void TFormMain::DeleteSelection(bool permanently) {
  const std::vector<std::string> files = SelectionList(false);
  if (files.empty()) return;
  DeleteFiles(files, this, permanently ? TDeleteMode::Permanently : TDeleteMode::Settings);
  if (thumbView_->isVisible()) thumbView_->RemoveMissingItems();
}

void TFormMain::CopyFilenames() {
  QString text;
  for (const std::string& path : SelectionList(true)) text += QString::fromStdString(path) + "\r\n";
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

// The parent-folder item stands for the folder above the tree's selected one.
void TFormMain::ShowFileProperties() {
  std::string path = currentFile_;
  if (path.empty()) return;
  if (path.ends_with("/..")) {
    TShellTreeNode* node = shellTree_->Selected();
    if (!node || !node->ParentNode()) return;
    path = shellTree_->PathOfNode(node->ParentNode());
    if (path.empty()) return;  // Computer and other items without a folder
  }
  QPointer<TFormMain> self(this);
  desktop::ShowItemProperties(path, this, [self, path] {
    if (self) ShowShellProperties(path, self);
  });
}

void TFormMain::EditExternal() {
  const std::string editor = ExternalEditorFor(currentFile_);
  if (editor.empty()) return;
  // The file is one argument: no shell ever parses its name.
  if (!process::StartDetached(editor, {currentFile_}))
    QMessageBox::warning(this, "Pixolet",
                         QString::fromStdString("Cannot start the editor \"" + editor + "\"."));
}

}  // namespace pixolet
