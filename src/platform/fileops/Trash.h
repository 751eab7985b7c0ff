#pragma once
// Moving files and folders to the desktop's trash (freedesktop.org Trash specification), so
// that the file manager lists them and can restore them. No Qt, any thread.
//
// - A file on the volume of $XDG_DATA_HOME goes to $XDG_DATA_HOME/Trash (created on demand),
//   its ".trashinfo" naming its absolute path.
// - A file on another volume goes to that volume's "$top/.Trash/$uid" when "$top/.Trash" is a
//   real folder with the sticky bit, else to "$top/.Trash-$uid" (created with mode 0700); its
//   ".trashinfo" names its path relative to $top.
// - The info file is created first, exclusively, which claims the name in "files/" ("a.jpg",
//   else "a.2.jpg", "a.3.jpg" ...); the item is then renamed there. A failed rename removes the
//   info file again. Nothing is ever copied: an item that cannot be renamed into a trash on its
//   own volume is not trashed (TrashItem throws and the item stays where it was).

#include <ctime>
#include <filesystem>
#include <string>

namespace pixolet {

// The trash folder (holding files/ and info/) for an item, following the rules above; creates
// it when needed. Throws std::system_error when there is none.
std::filesystem::path TrashFolderFor(const std::filesystem::path& item);

// Moves the item to its trash; returns its path in files/. Throws std::system_error.
std::filesystem::path TrashItem(const std::filesystem::path& item);

// The text of a ".trashinfo" file: "[Trash Info]", the percent-encoded Path and the local
// DeletionDate as YYYY-MM-DDThh:mm:ss.
std::string TrashInfoText(const std::string& path, std::time_t deleted);

}  // namespace pixolet
