// The main window's coordination of the folder tree, the thumbnail view and the viewers: the
// current folder and file, the folder history, the status bar and files dropped on the window.

#include <QDockWidget>
#include <QLabel>
#include <QProgressBar>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/CaptureStrip.h"
#include "app/FormMain.h"
#include "app/ImageToolsStrip.h"
#include "app/MainCommands.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeView.h"
#include "platform/fs/FolderPath.h"
#include "platform/log/Log.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace fs = std::filesystem;

namespace {

// Two blanks precede every status text.
QString Padded(const std::string& text) {
  return "  " + QString::fromStdString(text);
}

}  // namespace

std::string TFormMain::SelectedPath() const {
  return shellTree_->SelectedPath();
}

QString TFormMain::StatusText(int panel) const {
  return (panel == 0 ? statusPanel0_ : statusPanel1_)->text();
}

void TFormMain::SetStatus(int panel, const QString& text) {
  (panel == 0 ? statusPanel0_ : statusPanel1_)->setText(text);
  // A test hook: the end-to-end tests read what the status bar said from this file.
  if (const char* log = std::getenv("PIXOLET_STATUS_LOG"); log && *log) {
    std::ofstream out(log, std::ios::app);
    out << panel << '\t' << text.toStdString() << '\n';
  }
}

void TFormMain::ShowItemCount() {
  SetStatus(0, Padded(std::to_string(thumbView_->ItemCount()) + " files loaded"));
}

void TFormMain::OpenPath(const std::string& pathArg) {
  // A copy: the argument may be CurrentFile itself (Refresh), which the steps below change.
  const std::string path = pathArg;
  navigating_ = true;
  std::error_code ec;
  const fs::path p(path);
  // "/pics/" and "/pics" are one folder: the view and the tree must agree on its name.
  const std::string folder =
      NormalFolderPath((fs::is_directory(p, ec) ? p : p.parent_path()).string());
  // The tree decides the folder; a folder that does not exist keeps the previous one.
  if (!folder.empty() && fs::is_directory(folder, ec)) {
    try {
      shellTree_->SelectPath(folder);
    } catch (const std::exception& e) {
      LogLine(std::string("OpenPath: ") + e.what());
    }
    thumbView_->SelectAfterScan(path);
    if (thumbView_->FolderPath() != folder)
      thumbView_->ShowFolder(folder);
    else
      thumbView_->Reload();
    RecordVisit(folder);
  }
  ShowFile(path);
  UpdateCommands();
  navigating_ = false;
}

void TFormMain::FolderChanged(TFolderSource source) {
  navigating_ = true;
  if (source == TFolderSource::Tree) {
    const std::string path = shellTree_->SelectedPath();
    // Computer and other items without a folder leave the view where it is.
    if (!path.empty()) {
      if (thumbView_->FolderPath() != path)
        thumbView_->ShowFolder(path);
      else
        thumbView_->Reload();
    }
  } else {
    try {
      shellTree_->SelectPath(thumbView_->FolderPath());
    } catch (const std::exception& e) {
      LogLine(std::string("FolderChanged: ") + e.what());
    }
  }
  const std::string selected = shellTree_->SelectedPath();
  SetStatus(1, Padded(selected));
  if (recording_ && !selected.empty()) history_.Record(selected);
  ShowFile(std::string());
  ShowItemCount();
  UpdateCommands();
  navigating_ = false;
}

void TFormMain::ShowFile(const std::string& path) {
  if (path == currentFile_) return;
  currentFile_ = path.ends_with('/') ? std::string() : path;
  TFileViewer& media = viewerPanel_->Viewer(TViewerKind::Media);
  TFileViewer& document = viewerPanel_->Viewer(TViewerKind::Document);
  media.SetFileName(std::string());
  document.SetFileName(std::string());
  const bool text = IsTextFile(path);
  mediaMode_ = (IsAudioFile(path) || IsVideoFile(path)) && !text;
  viewerPanel_->ImageTools()->widget()->setEnabled(!mediaMode_ && !text);
  viewerPanel_->CaptureControls()->FileShown(IsVideoFile(path));
  viewerPanel_->ImageToolsPages()->FileShown(mediaMode_, ShownPictureOf(currentFile_));
  // One viewer is in front: the document view for text, the media view in media mode, the
  // zooming image view otherwise.
  viewerPanel_->BringToFront(text         ? TViewerKind::Document
                             : mediaMode_ ? TViewerKind::Media
                                          : TViewerKind::Image);
  if (text && !panelViewer_->isHidden()) document.Widget()->setFocus();
  if (!panelViewer_->isHidden()) LoadIntoViewer();
  UpdateTitle();
}

// Folders opened by a path (start, a second instance, a drop) are visits too, so that Previous
// leads back to them; opening the current folder again is not a new visit.
void TFormMain::RecordVisit(const std::string& path) {
  const std::string folder = NormalFolderPath(path);
  if (recording_ && !folder.empty() && history_.Current() != folder) history_.Record(folder);
}

void TFormMain::UpdateTitle() {
  std::string shown = currentFile_.empty() ? shellTree_->SelectedPath() : currentFile_;
  std::string name = fs::path(shown).filename().string();
  if (name.empty()) name = shown;  // the root
  if (name.empty() && shellTree_->Selected())
    name = shellTree_->Selected()->text(0).toStdString();  // Computer and the like
  setWindowTitle(name.empty() ? QString("Pixolet") : QString::fromStdString(name) + " - Pixolet");
}

void TFormMain::LoadIntoViewer() {
  const TViewerKind kind = mediaMode_                 ? TViewerKind::Media
                           : IsTextFile(currentFile_) ? TViewerKind::Document
                                                      : TViewerKind::Image;
  // A format the loader framework cannot read leaves the view empty; browsing goes on.
  try {
    viewerPanel_->Viewer(kind).SetFileName(currentFile_);
  } catch (const std::exception& e) {
    LogLine("Cannot show " + currentFile_ + ": " + e.what());
  }
}

void TFormMain::UpdateCommands() {
  commands_->Update();
  SetStatus(1, Padded(currentFile_.empty() ? shellTree_->SelectedPath() : currentFile_));
  UpdateTitle();
}

void TFormMain::MoveInHistory(bool back) {
  const std::string path = back ? history_.Prev() : history_.Next();
  if (path.empty()) return;
  // The tree reports the folder change, which is not recorded.
  recording_ = false;
  try {
    shellTree_->SelectPath(path);
  } catch (const std::exception& e) {
    LogLine(std::string("History: ") + e.what());
  }
  recording_ = true;
  UpdateCommands();
}

void TFormMain::Prev() {
  MoveInHistory(true);
}

void TFormMain::Next() {
  MoveInHistory(false);
}

void TFormMain::Up() {
  TShellTreeNode* node = shellTree_->Selected();
  if (node && node->ParentNode()) shellTree_->setCurrentItem(node->ParentNode());
}

void TFormMain::Refresh() {
  if (!currentFile_.empty())
    OpenPath(currentFile_);
  else
    FolderChanged(TFolderSource::Tree);
}

void TFormMain::ProgressBegin() {
  SetStatus(0, "  Loading ...");
  gauge_->setValue(0);
  PlaceGauge();
  gauge_->show();
  gauge_->raise();
}

void TFormMain::ProgressEnd() {
  gauge_->setValue(gauge_->maximum());
  gauge_->hide();
  ShowItemCount();
  UpdateCommands();
}

void TFormMain::DropFiles(const std::vector<std::string>& names) {
  std::string dir, file;
  std::error_code ec;
  for (const std::string& name : names) (fs::is_directory(name, ec) ? dir : file) = name;
  std::string folder;
  if (names.size() == 1)
    folder = !dir.empty() ? dir : fs::path(file).parent_path().string();
  else
    folder = fs::path(!dir.empty() ? dir : file).parent_path().string();
  if (folder.empty()) return;
  navigating_ = true;
  try {
    shellTree_->SelectPath(folder);
  } catch (const std::exception& e) {
    LogLine(std::string("Drop: ") + e.what());
  }
  thumbView_->SelectAfterScan(file);
  thumbView_->ShowFolder(folder);
  RecordVisit(folder);
  ShowFile(file);
  ShowItemCount();
  UpdateCommands();
  navigating_ = false;
}

}  // namespace pixolet
