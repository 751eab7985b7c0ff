/*
 * Computes Pixolet's folders from the environment on every call. With PIXOLET_HOME set, the
 * configuration, state and runtime folders are that folder itself and the thumbnail store is its
 * Data subfolder. Otherwise each folder follows its XDG variable, or the usual folder under HOME.
 * Resources are looked up relative to the executable, whose path is read from /proc/self/exe.
 */
#include "platform/paths/Paths.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

namespace pixolet::paths {

namespace {

// An unset variable and an empty one both give an empty text, so callers cannot tell them apart.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// An XDG variable counts only when it holds an absolute path.
fs::path XdgHome(const char* var, const char* fallbackBelowHome) {
  fs::path p = Env(var);
  if (!p.empty() && p.is_absolute()) return p;
  return HomeDir() / fallbackBelowHome;
}

fs::path PortableHome() {
  return fs::path(Env("PIXOLET_HOME"));
}

}  // namespace

fs::path HomeDir() {
  fs::path h = Env("HOME");
  // An unset or empty HOME falls back to the root folder, so paths built on it stay absolute.
  return h.empty() ? fs::path("/") : h;
}

fs::path ExecutablePath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  // Empty when the link cannot be read; ExecutableDir is then empty too, and Resource looks at
  // paths relative to the working folder.
  return ec ? fs::path() : p;
}

fs::path ExecutableDir() {
  return ExecutablePath().parent_path();
}

bool IsPortable() {
  return !Env("PIXOLET_HOME").empty();
}

fs::path ConfigDir() {
  return IsPortable() ? PortableHome() : XdgHome("XDG_CONFIG_HOME", ".config") / "pixolet";
}

fs::path ThumbStoreDir() {
  return IsPortable() ? PortableHome() / "Data"
                      : XdgHome("XDG_CACHE_HOME", ".cache") / "pixolet" / "Data";
}

fs::path StateDir() {
  return IsPortable() ? PortableHome() : XdgHome("XDG_STATE_HOME", ".local/state") / "pixolet";
}

fs::path RuntimeDir() {
  if (IsPortable()) return PortableHome();
  fs::path r = Env("XDG_RUNTIME_DIR");
  // A relative XDG_RUNTIME_DIR is ignored, as the other XDG variables are in XdgHome.
  if (!r.empty() && r.is_absolute()) return r;
  // No runtime folder: a private folder of ours under /tmp (created 0700 by the caller).
  return fs::temp_directory_path() / ("pixolet-" + std::to_string(::getuid()));
}

fs::path BackgroundsDir() {
  return ConfigDir() / "Backgrounds";
}

fs::path IniFile() {
  return ConfigDir() / "Pixol.ini";
}

fs::path Resource(const fs::path& relative) {
  const fs::path dir = ExecutableDir();
  const fs::path candidates[] = {dir.parent_path() / "share" / "pixolet" / relative,
                                 dir / relative};
  std::error_code ec;
  for (const auto& c : candidates)
    if (fs::exists(c, ec)) return c;
  // When neither exists, the installed-layout path is returned, so the caller's later failure
  // names that path.
  return candidates[0];
}

fs::path XdgDataHome() {
  return XdgHome("XDG_DATA_HOME", ".local/share");
}

fs::path XdgConfigHome() {
  return XdgHome("XDG_CONFIG_HOME", ".config");
}

fs::path UserPicturesDir() {
  auto expand = [](std::string v) {
    // Only a leading "$HOME" is replaced: "$HOME/Bilder" becomes "<home>/Bilder", and any other
    // variable stays as written.
    if (v.rfind("$HOME", 0) == 0) v = HomeDir().string() + v.substr(5);
    return fs::path(v);
  };
  if (std::string v = Env("XDG_PICTURES_DIR"); !v.empty()) return expand(v);

  std::ifstream in(XdgConfigHome() / "user-dirs.dirs");
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    // Surrounding double quotes are stripped; the first non-empty entry in the file wins.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (!v.empty()) return expand(v);
  }
  std::error_code ec;
  fs::path fallback = HomeDir() / "Pictures";
  return fs::is_directory(fallback, ec) ? fallback : fs::path();
}

bool EnsureDir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Success is judged by the folder existing afterwards, so a folder that was already there also
  // gives true.
  return fs::is_directory(dir, ec);
}

}  // namespace pixolet::paths
