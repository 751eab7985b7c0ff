#pragma once
// The four file operations that the main window's commands and drops run, with the user's
// Filing settings: each runs with the progress dialog and the desktop's questions, and the
// items that failed are listed in one message box at the end. User-interface thread only.
// Each returns true when every item was done and nothing was cancelled.

#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace pixolet {

// Each item done: its path, and where it went (a renamed copy has its new name there).
using TFilesDone = std::vector<std::pair<std::string, std::string>>;

// Into the folder; a name in use gives a renamed copy when DuplicateAction is 1, else the
// question. done, when given, receives the items done.
bool CopyFilesTo(const std::vector<std::string>& files, const std::string& folder,
                 QWidget* owner = nullptr, TFilesDone* done = nullptr);
bool MoveFilesTo(const std::vector<std::string>& files, const std::string& folder,
                 QWidget* owner = nullptr, TFilesDone* done = nullptr);

enum class TDeleteMode {
  Settings,    // DeletePermanently decides trash or not, DeleteNoWarn the confirmation
  Permanently  // Shift+Del: never to the trash, always confirmed
};
bool DeleteFiles(const std::vector<std::string>& files, QWidget* owner = nullptr,
                 TDeleteMode mode = TDeleteMode::Settings);

// Moves (isCut) or copies the clipboard's files into the folder; a copy into the folder the
// files came from gives renamed copies.
bool PasteFiles(const std::string& folder, const std::vector<std::string>& files, bool isCut,
                QWidget* owner = nullptr);

}  // namespace pixolet
