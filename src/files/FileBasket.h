#pragma once
// TFileBasket: the docked panel in which the user collects files from anywhere (the folder tree,
// the thumbnail view, the viewer, the desktop's file manager), orders them, previews them and
// runs a tool on those the tool handles. It builds its own controls: the preview, the four
// buttons (Move Up, Move Down, Remove, Clear), the owner-drawn list, the tool combo and
// "Execute", placed by the fixed layout rule on every resize.
//
// Adding a folder walks its tree on a worker thread; the files arrive in batches through the
// event loop, so a folder of many thousands of files never freezes the window. Paths are added
// in the order they were given. User-interface thread only.

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/BasketEntries.h"

class QComboBox;
class QDropEvent;
class QFrame;
class QLabel;
class QListView;
class QPushButton;
class QToolButton;

namespace pixolet {

class TBitmap;
class TBasketModel;

class TFileBasket : public QWidget {
  Q_OBJECT
 public:
  explicit TFileBasket(QWidget* parent = nullptr);
  ~TFileBasket() override;

  // Adds a file, or every file below a folder (shown relative to the folder's parent).
  void AddPath(const std::string& path);
  void AddPaths(const std::vector<std::string>& paths);
  // Appends a tool to the combo: its caption, glyph and the kinds of files it takes. A tool
  // that is not enabled (not built yet) shows greyed and cannot be executed.
  void AddAction(const std::string& caption, const QIcon& icon, uint32_t kinds,
                 bool enabled = true);
  // Selects tool index (-1: none) and applies the choice.
  void SetActionIndex(int index);
  int ActionIndex() const;
  // The entries whose kinds meet the chosen tool's, in list order.
  std::vector<std::string> FilesForAction() const;
  // The chosen tool's kinds, 0 with none chosen or an empty list.
  uint32_t KindMask() const { return kindMask_; }
  // Folders are still being walked.
  bool Scanning() const { return worker_.joinable() || !pending_.empty(); }

  const TBasketEntries& Entries() const { return entries_; }
  QListView* List() const { return list_; }
  QComboBox* Tools() const { return tools_; }
  QPushButton* ExecuteButton() const { return execute_; }
  QFrame* PreviewPanel() const { return preview_; }
  QLabel* PreviewImage() const { return previewImage_; }
  QString PreviewCaption() const;

  void MoveUp();
  void MoveDown();
  void RemoveSelected();
  void Clear();

  // (sender, drag, accept): whether a drag over the basket is taken.
  std::function<void(TFileBasket*, QDropEvent*, bool&)> OnBasketDragOver;
  // (sender, drag): the drop; the handler adds what it brings.
  std::function<void(TFileBasket*, QDropEvent*)> OnBasketDragDrop;
  // (sender, tool index): "Execute".
  std::function<void(TFileBasket*, int)> OnBasketExecute;
  // Makes the preview picture of a file fitting maxWidth x maxHeight; throws when it cannot.
  std::function<void(TBitmap&, const std::string&, int, int)> MakePreview;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool TakeDrop(QDropEvent* event);
  void BuildControls();
  void PlaceControls();
  void UpdateState();
  void ShowPreview();
  void ResetPreview(const char* caption);
  std::vector<int> SelectedRows() const;
  void SelectRows(const std::vector<int>& rows);
  void AppendFiles(std::vector<TBasketFile>&& files);
  void StartNextScan();
  void ScanDone();

  TBasketEntries entries_;
  TBasketModel* model_ = nullptr;
  uint32_t kindMask_ = 0;
  QFrame* preview_ = nullptr;
  QLabel* previewCaption_ = nullptr;
  QLabel* previewImage_ = nullptr;
  QToolButton* buttons_[4] = {};
  QListView* list_ = nullptr;
  QComboBox* tools_ = nullptr;
  QPushButton* execute_ = nullptr;
  std::vector<uint32_t> toolKinds_;
  std::vector<bool> toolEnabled_;

  std::deque<std::string> pending_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
};

}  // namespace pixolet
