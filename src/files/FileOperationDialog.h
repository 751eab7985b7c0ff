#pragma once
// Runs a TGXFileOperation as the desktop's file manager does: the work on a worker thread, a
// progress dialog titled ProgressTitle (bytes, files and the current name, with Cancel) that
// appears when the work takes longer than half a second, and the questions (name in use,
// delete, missing folder) as message boxes on the user-interface thread. The window goes on
// handling events meanwhile. Call from the user-interface thread. Callbacks the operation
// already has are kept (a question answered by the caller is not asked again); a Progress
// callback of the caller runs on the worker thread, after the dialog's update was posted.

#include <filesystem>
#include <vector>

#include "files/GXFileOperation.h"

class QWidget;

namespace pixolet {

// Execute's result.
bool ExecuteWithProgress(TGXFileOperation& operation, QWidget* owner);

// The questions, each a modal message box (user-interface thread).
TCollisionAnswer AskCollisionBox(QWidget* owner, const std::filesystem::path& source,
                                 const std::filesystem::path& target);
bool ConfirmDeleteBox(QWidget* owner, const std::vector<std::filesystem::path>& items,
                      bool toTrash);
bool ConfirmNewFolderBox(QWidget* owner, const std::filesystem::path& folder);

}  // namespace pixolet
