// The Image menu's "Save As" commands: BMP, JPEG and GIF re-read the current file through the
// reader registry; JP2, ICO, CUR, PNG and PCX write the zooming view's picture at the file's own
// size with its rotations, adjustments and effects, through the loader framework.

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "Graphs/Export/ImageExport.h"
#include "Graphs/GraphicRegistry.h"
#include "Graphs/Viewers/ZImageView.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "app/ViewerPanel.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

struct TSaveFormat {
  const char* command;
  const char* title;
  const char* extension;
  const char* filter;  // description|patterns
};

const TSaveFormat kSaveFormats[] = {
    {"SaveAsBMP", "Save As BMP", "bmp", "Bitmap Files (*.bmp)|*.bmp"},
    {"SaveAsJPEG", "Save As JPEG", "jpg", "JPEG Files (*.jpg, *.jpeg, *.jpe)|*.jpg;*.jpeg;*.jpe"},
    {"SaveAsGIF", "Save As GIF", "gif", "CompuServe GIF Files (*.gif)|*.gif"},
    {"SaveAsJP2", "Save As JP2", "jp2", "JPEG 2000 Encoded Files (*.jp2)|*.jp2"},
    {"SaveAsICO", "Save As ICO", "ico", "Windows Icon Files (*.ico)|*.ico"},
    {"SaveAsCUR", "Save As CUR", "cur", "Windows Cursor Files (*.cur)|*.cur"},
    {"SaveAsPNG", "Save As PNG", "png", "Portable Network Graphic Image Files (*.png)|*.png"},
    {"SaveAsPCX", "Save As PCX", "pcx", "ZSoft Paintbrush Image Files (*.pcx)|*.pcx"},
};
constexpr int kFirstViewFormat = 3;  // JP2 onwards write the working image

// "Description (*.x)|*.x;*.y" as Qt's dialog filter "Description (*.x *.y)".
QString QtFilter(const char* filter) {
  const QStringList parts = QString(filter).split('|');
  QString patterns = parts.value(1);
  patterns.replace(';', ' ');
  const QString description = parts.value(0).section(" (", 0, 0);
  return description + " (" + patterns + ")";
}

// The save dialog: starts beside the current file with its name and the new extension; the
// default extension is added when the name has none.
QString AskFileName(QWidget* parent, const TSaveFormat& format, const std::string& current) {
  const QFileInfo file(QString::fromStdString(current));
  const QString suggested = file.dir().filePath(file.completeBaseName() + "." + format.extension);
  QString name =
      QFileDialog::getSaveFileName(parent, format.title, suggested, QtFilter(format.filter));
  if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
    name += QString(".") + format.extension;
  return name;
}

}  // namespace

void TFormMain::BindImageCommands() {
  for (int format = 0; format < static_cast<int>(std::size(kSaveFormats)); ++format)
    commands_->Bind(kSaveFormats[format].command, [this, format] {
      format < kFirstViewFormat ? SaveFileAs(format) : SaveViewAs(format);
    });
  BindExportCommands();
}

void TFormMain::SaveFileAs(int format) {
  // A file no reader accepts writes nothing and reports nothing.
  if (!CreateReaderForFile(currentFile_)) return;
  const QString name = AskFileName(this, kSaveFormats[format], currentFile_);
  if (name.isEmpty()) return;
  const TExportKind kinds[] = {TExportKind::Bmp, TExportKind::Jpeg, TExportKind::Gif};
  try {
    pixolet::SaveFileAs(currentFile_, kinds[format], name.toStdString());
  } catch (const std::exception& e) {
    QMessageBox::critical(this, kSaveFormats[format].title, QString::fromStdString(e.what()));
  }
}

void TFormMain::SaveViewAs(int format) {
  const QString name = AskFileName(this, kSaveFormats[format], currentFile_);
  if (name.isEmpty()) return;
  try {
    viewerPanel_->ZoomView()->SaveAs(name.toStdString());
  } catch (const std::exception& e) {
    QMessageBox::critical(this, kSaveFormats[format].title, QString::fromStdString(e.what()));
  }
}

}  // namespace pixolet
