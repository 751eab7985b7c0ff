#pragma once
// Where Pixolet finds its resources and keeps its files.
//
// Read-only resources (templates, plug-ins, catalogues, help) lie in ../share/pixolet beside the
// executable, or directly beside it. Writable files follow the XDG base directories:
//   ConfigDir()     $XDG_CONFIG_HOME/pixolet   registry hives, "Pixol.ini", "Backgrounds"
//   ThumbStoreDir() $XDG_CACHE_HOME/pixolet/Data
//   StateDir()      $XDG_STATE_HOME/pixolet    the log
//   RuntimeDir()    $XDG_RUNTIME_DIR           single-instance lock and socket
// With PIXOLET_HOME set (portable mode, and every test), all of them live below that folder.
// Every call reads the environment afresh; nothing is cached.

#include <filesystem>
#include <string>

namespace pixolet::paths {

namespace fs = std::filesystem;

fs::path ExecutablePath();
fs::path ExecutableDir();

bool IsPortable();
fs::path ConfigDir();
fs::path ThumbStoreDir();
fs::path StateDir();
fs::path RuntimeDir();
fs::path BackgroundsDir();
fs::path IniFile();

// A read-only resource folder or file by its relative name ("Templates", "plugins"); the first
// that exists of ../share/pixolet/<name> and <exe dir>/<name>, else the first candidate.
fs::path Resource(const fs::path& relative);

// The desktop's own folders, which desktop integration writes into. These follow XDG always:
// tests point XDG_DATA_HOME and XDG_CONFIG_HOME at temporary folders.
fs::path XdgDataHome();
fs::path XdgConfigHome();

// The user's pictures folder (XDG_PICTURES_DIR from the environment or user-dirs.dirs);
// empty when the desktop names none and ~/Pictures does not exist.
fs::path UserPicturesDir();

fs::path HomeDir();

// Creates the folder and its parents; false when that failed.
bool EnsureDir(const fs::path& dir);

}  // namespace pixolet::paths
