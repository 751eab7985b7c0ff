#include "files/FileClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/clipboard/ClipboardFiles.h"

namespace pixolet {

namespace {

// The formats of the clipboard that carry a file list, as bytes.
std::map<std::string, std::string> FileFormats(const QMimeData* data) {
  std::map<std::string, std::string> formats;
  if (!data) return formats;
  for (const char* mime : {kUriListMime, kGnomeCopiedFilesMime, kKdeCutSelectionMime})
    if (data->hasFormat(mime)) formats[mime] = data->data(mime).toStdString();
  return formats;
}

std::optional<TClipboardFiles> ClipboardList() {
  return DecodeClipboardFiles(FileFormats(QGuiApplication::clipboard()->mimeData()));
}

}  // namespace

TFileClipboard::TFileClipboard(QObject* parent) : QObject(parent) {
  canPaste_ = ClipboardList().has_value();
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
          &TFileClipboard::ClipboardChanged);
}

void TFileClipboard::ClipboardChanged() {
  canPaste_ = ClipboardList().has_value();
  emit OnChange();
}

void TFileClipboard::CopyFiles() {
  Put(false);
}

void TFileClipboard::CutFiles() {
  Put(true);
}

void TFileClipboard::Put(bool cut) {
  if (Files.empty()) return;
  auto* data = new QMimeData;
  for (const auto& [mime, bytes] : EncodeClipboardFiles({Files, cut}))
    data->setData(QString::fromLatin1(mime), QByteArray::fromStdString(bytes));
  // The clipboard owns the data from here on.
  QGuiApplication::clipboard()->setMimeData(data);
}

void TFileClipboard::ReadFiles() {
  std::optional<TClipboardFiles> list = ClipboardList();
  if (!list) return;
  Files = std::move(list->Paths);
  isCut_ = list->IsCut;
  // The files move once: a second paste would find them gone.
  if (isCut_) QGuiApplication::clipboard()->clear();
}

}  // namespace pixolet
