// Copy Image (the current file's picture on the system clipboard, so that a paint program
// pastes it), Extract All (every icon of an .exe, .dll or .icl into a chosen folder, with the
// progress window) and Image Properties.

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <iterator>

#include "Graphs/Export/IconExtract.h"
#include "Graphs/GraphicRegistry.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "platform/graphics/QImageView.h"
#include "settings/Config.h"
#include "tools/properties/FormImageProp.h"
#include "widgets/FormProgress.h"

namespace pixolet {

namespace {

struct TExtractCommand {
  const char* command;
  const char* title;
  TExportKind kind;
};

const TExtractCommand kExtractCommands[] = {
    {"ExtractICOs", "Extract as ICOs to", TExportKind::Ico},
    {"ExtractBMPs", "Extract as BMPs to", TExportKind::Bmp},
    {"ExtractJPEGs", "Extract as JPGs to", TExportKind::Jpeg},
    {"ExtractGIFs", "Extract as GIFs to", TExportKind::Gif},
};

// The progress window closes also when an icon stops the loop.
struct TProgressClose {
  ~TProgressClose() { ProgressEnd(); }
};

}  // namespace

void TFormMain::BindExportCommands() {
  commands_->Bind("CopyImage", [this] { CopyImage(); });
  commands_->Bind("ImageProperties", [this] { ShowImageProperties(currentFile_, this); });
  for (int kind = 0; kind < static_cast<int>(std::size(kExtractCommands)); ++kind)
    commands_->Bind(kExtractCommands[kind].command, [this, kind] { ExtractAll(kind); });
}

bool TFormMain::CopyImage() {
  auto reader = CreateReaderForFile(currentFile_);
  if (!reader) return false;
  try {
    reader->LoadFromFile(currentFile_);
  } catch (const std::exception& e) {
    QMessageBox::critical(this, "Copy Image", QString::fromStdString(e.what()));
    return false;
  }
  if (reader->Empty()) return false;
  // 24 bits for every reader's format; the clipboard keeps its own copy.
  TBitmap picture;
  picture.Assign(*reader);
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  QApplication::clipboard()->setImage(QImageView(picture).copy());
  return true;
}

void TFormMain::ExtractAll(int kind) {
  const QString folder = QFileDialog::getExistingDirectory(
      this, kExtractCommands[kind].title, QString::fromStdString(Config.LastWorkDir));
  if (folder.isEmpty()) return;
  Config.LastWorkDir = folder.toStdString();
  ExtractAllTo(kind, folder);
}

void TFormMain::ExtractAllTo(int kind, const QString& folder) {
  TIconExtractProgress progress;
  progress.Begin = [](int count) {
    pixolet::ProgressBegin("Extract All", count, false);
    ProgressStep("Preparing ...", 0);
  };
  progress.Step = [](int i) { ProgressStep(QString("Extracting Icon %1 ...").arg(i), i); };
  try {
    TProgressClose closer;
    ExtractAllIcons(currentFile_, folder.toStdString(), kExtractCommands[kind].kind, progress);
  } catch (const std::exception& e) {
    QMessageBox::critical(this, "Extract All", QString::fromStdString(e.what()));
  }
}

}  // namespace pixolet
