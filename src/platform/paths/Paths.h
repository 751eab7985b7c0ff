#pragma once
// Where Pixolet finds its resources and keeps its files.
//
// Read-only resources (templates, plug-ins, catalogues, help) lie in ../share/pixolet beside the
// executable, or directly beside it. Writable files follow the XDG base directories:
//   configDir()     $XDG_CONFIG_HOME/pixolet   registry hives, "Pixol.ini", "Backgrounds"
//   thumbStoreDir() $XDG_CACHE_HOME/pixolet/Data
//   stateDir()      $XDG_STATE_HOME/pixolet    the log
//   runtimeDir()    $XDG_RUNTIME_DIR           single-instance lock and socket
// With PIXOLET_HOME set (portable mode, and every test), all of them live below that folder.
// Every call reads the environment afresh; nothing is cached.

#include <filesystem>
#include <string>

namespace pixolet::paths {

namespace fs = std::filesystem;

fs::path executablePath();
fs::path executableDir();

bool isPortable();
fs::path configDir();
fs::path thumbStoreDir();
fs::path stateDir();
fs::path runtimeDir();
fs::path backgroundsDir();
fs::path iniFile();

// A read-only resource folder or file by its relative name ("Templates", "plugins"); the first
// that exists of ../share/pixolet/<name> and <exe dir>/<name>, else the first candidate.
fs::path resource(const fs::path& relative);

// The desktop's own folders, which desktop integration writes into. These follow XDG always:
// tests point XDG_DATA_HOME and XDG_CONFIG_HOME at temporary folders.
fs::path xdgDataHome();
fs::path xdgConfigHome();

// The user's pictures folder (XDG_PICTURES_DIR from the environment or user-dirs.dirs);
// empty when the desktop names none and ~/Pictures does not exist.
fs::path userPicturesDir();

fs::path homeDir();

// Creates the folder and its parents; false when that failed.
bool ensureDir(const fs::path& dir);

}  // namespace pixolet::paths
