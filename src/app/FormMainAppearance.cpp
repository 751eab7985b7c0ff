// The main window's appearance from the preferences: background pictures and colours of the
// folder tree, the thumbnail view and the viewers, the thumbnail size and spacing, and which
// files and folders the browsing controls list. Runs at start and after the settings dialog.

#include <QApplication>
#include <QPalette>
#include <QPixmap>
#include <exception>
#include <filesystem>

#include "app/FormMain.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeView.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/QImageView.h"
#include "platform/log/Log.h"
#include "platform/paths/Paths.h"
#include "settings/Config.h"

namespace pixolet {

namespace {

namespace fs = std::filesystem;

// The picture of the background folder, or a null image when the texture is off, the file is
// missing or it does not load as a bitmap.
QImage BackgroundPicture(bool texture, const char* fileName) {
  if (!texture) return {};
  const fs::path file = paths::BackgroundsDir() / fileName;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {};
  try {
    TBitmap bitmap;
    bitmap.LoadFromFile(file);
    return QImageView(bitmap).copy();
  } catch (const std::exception& e) {
    LogLine("Background " + file.string() + ": " + e.what());
    return {};
  }
}

// A preference colour: 0x00BBGGRR, or a reference to a system colour by its index.
QColor ColorFromConfig(int value) {
  const auto bits = static_cast<uint32_t>(value);
  if ((bits & 0xFF000000u) == 0xFF000000u) {
    // A reference to a system colour by its index; the desktop's palette answers it.
    const QPalette pal = QApplication::palette();
    switch (bits & 0xFFu) {
      case 4:   // menu
      case 15:  // button face
        return pal.color(QPalette::Button);
      case 8:  // window text
        return pal.color(QPalette::Text);
      case 13:  // highlight
        return pal.color(QPalette::Highlight);
      default:  // 5, the window background, and whatever else
        return pal.color(QPalette::Base);
    }
  }
  // 0x00BBGGRR
  return QColor(bits & 0xFFu, (bits >> 8) & 0xFFu, (bits >> 16) & 0xFFu);
}

}  // namespace

void TFormMain::ApplyAppearance() {
  const QImage tree = BackgroundPicture(Config.TreeViewTexture, "TreeViewBack.bmp");
  shellTree_->SetBackground(QPixmap::fromImage(tree));
  if (tree.isNull()) {
    QPalette pal = shellTree_->palette();
    pal.setColor(QPalette::Base, ColorFromConfig(Config.TreeViewColor));
    shellTree_->setPalette(pal);
  }

  thumbView_->SetColor(ColorFromConfig(Config.ThumbnailColor));
  thumbView_->SetBackground(BackgroundPicture(Config.ThumbnailTexture, "ThumbnailBack.bmp"));

  // One picture for the three viewers: when it does not load, none of them has one.
  const QImage viewer = BackgroundPicture(Config.ViewerTexture, "ViewerBack.bmp");
  for (TViewerKind kind : {TViewerKind::Media, TViewerKind::Document, TViewerKind::Image}) {
    TFileViewer& v = viewerPanel_->Viewer(kind);
    v.SetColor(ColorFromConfig(Config.ViewerColor));
    v.SetBackground(viewer);
  }

  thumbView_->SetThumbWidth(Config.ThumbWidth);
  thumbView_->SetThumbHeight(Config.ThumbHeight);
  thumbView_->SetSpacing(Config.ThumbSpace);
  thumbView_->UpdateLayout();
  thumbView_->SetShowHiddenFiles(Config.ShowHiddenFiles);
  thumbView_->SetShowInvalidFiles(Config.ShowInvalidImages);
  thumbView_->SetShowOtherFiles(Config.ShowOtherFiles);
  thumbView_->SetShowDirectories(Config.ShowDirectories);
  // At start the view lists no folder yet: there is nothing to read again.
  if (!thumbView_->FolderPath().empty()) thumbView_->Reload();

  shellTree_->SetFolderTypes(ftFolders | ftIncludeSystem |
                             (Config.ShowHiddenFiles ? unsigned(ftIncludeHidden) : 0u));
}

}  // namespace pixolet
