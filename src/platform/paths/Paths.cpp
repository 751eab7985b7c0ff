#include "platform/paths/Paths.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

namespace pixolet::paths {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// An XDG variable counts only when it holds an absolute path.
fs::path xdgHome(const char* var, const char* fallbackBelowHome) {
  fs::path p = env(var);
  if (!p.empty() && p.is_absolute()) return p;
  return homeDir() / fallbackBelowHome;
}

fs::path portableHome() {
  return fs::path(env("PIXOLET_HOME"));
}

}  // namespace

fs::path homeDir() {
  fs::path h = env("HOME");
  return h.empty() ? fs::path("/") : h;
}

fs::path executablePath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

fs::path executableDir() {
  return executablePath().parent_path();
}

bool isPortable() {
  return !env("PIXOLET_HOME").empty();
}

fs::path configDir() {
  return isPortable() ? portableHome() : xdgHome("XDG_CONFIG_HOME", ".config") / "pixolet";
}

fs::path thumbStoreDir() {
  return isPortable() ? portableHome() / "Data"
                      : xdgHome("XDG_CACHE_HOME", ".cache") / "pixolet" / "Data";
}

fs::path stateDir() {
  return isPortable() ? portableHome() : xdgHome("XDG_STATE_HOME", ".local/state") / "pixolet";
}

fs::path runtimeDir() {
  if (isPortable()) return portableHome();
  fs::path r = env("XDG_RUNTIME_DIR");
  if (!r.empty() && r.is_absolute()) return r;
  // No runtime folder: a private folder of ours under /tmp (created 0700 by the caller).
  return fs::temp_directory_path() / ("pixolet-" + std::to_string(::getuid()));
}

fs::path backgroundsDir() {
  return configDir() / "Backgrounds";
}

fs::path iniFile() {
  return configDir() / "Pixol.ini";
}

fs::path resource(const fs::path& relative) {
  const fs::path dir = executableDir();
  const fs::path candidates[] = {dir.parent_path() / "share" / "pixolet" / relative,
                                 dir / relative};
  std::error_code ec;
  for (const auto& c : candidates)
    if (fs::exists(c, ec)) return c;
  return candidates[0];
}

fs::path xdgDataHome() {
  return xdgHome("XDG_DATA_HOME", ".local/share");
}

fs::path xdgConfigHome() {
  return xdgHome("XDG_CONFIG_HOME", ".config");
}

fs::path userPicturesDir() {
  auto expand = [](std::string v) {
    if (v.rfind("$HOME", 0) == 0) v = homeDir().string() + v.substr(5);
    return fs::path(v);
  };
  if (std::string v = env("XDG_PICTURES_DIR"); !v.empty()) return expand(v);

  std::ifstream in(xdgConfigHome() / "user-dirs.dirs");
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (!v.empty()) return expand(v);
  }
  std::error_code ec;
  fs::path fallback = homeDir() / "Pictures";
  return fs::is_directory(fallback, ec) ? fallback : fs::path();
}

bool ensureDir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec);
}

}  // namespace pixolet::paths
