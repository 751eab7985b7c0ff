#pragma once
// A small properties dialog for a file or folder: name, type, location, size and number of
// items (counted on a worker thread while the dialog is open; closing it stops the count),
// dates and permissions. User-interface thread only.

#include <QDialog>
#include <atomic>
#include <string>
#include <thread>

class QLabel;

namespace pixolet {

class TShellPropertiesDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TShellPropertiesDialog(const std::string& path, QWidget* parent = nullptr);
  ~TShellPropertiesDialog() override;

  // The size line as shown ("Counting..." until the count ends).
  QString SizeText() const;
  bool CountFinished() const { return finished_; }

 private:
  void StartCount(const std::string& path);
  void ShowCount(unsigned long long bytes, unsigned long long files, unsigned long long folders,
                 bool done);

  QLabel* size_ = nullptr;
  QLabel* contains_ = nullptr;
  std::atomic<bool> cancel_{false};
  std::thread worker_;
  bool finished_ = false;
};

// Shows the dialog for a path (not modal; it deletes itself when closed).
void ShowShellProperties(const std::string& path, QWidget* owner);

// "%.0n bytes", "1.5 KB", ... for the dialog's size lines.
QString FormatByteSize(unsigned long long bytes);

}  // namespace pixolet
