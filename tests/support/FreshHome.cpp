/*
 * Gives a test process a temporary home of its own. makeFreshHome creates a uniquely named folder,
 * points HOME, PIXOLET_HOME and the XDG variables at subfolders of it, and fixes the locale. home
 * and writeFile then work below that folder until removeFreshHome deletes it. g_home is the state
 * all of them share, so makeFreshHome must run before any of the others.
 */
#include "support/TestHome.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace pixolet::test {

namespace {
std::filesystem::path g_home;
}  // namespace

void makeFreshHome() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pixolet-test-XXXXXX").string();
  g_home = ::mkdtemp(tmpl.data());
  const struct {
    const char* var;
    const char* sub;
  } vars[] = {{"PIXOLET_HOME", "pixolet"},   {"HOME", "home"},
              {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
              {"XDG_CACHE_HOME", "cache"},   {"XDG_STATE_HOME", "state"},
              {"XDG_RUNTIME_DIR", "run"}};
  for (const auto& v : vars) {
    std::filesystem::create_directories(g_home / v.sub);
    ::setenv(v.var, (g_home / v.sub).c_str(), 1);
  }
  // XDG_RUNTIME_DIR must be owned by the user with mode 0700, while create_directories leaves the
  // mode the umask gives.
  std::filesystem::permissions(g_home / "run", std::filesystem::perms::owner_all);
  ::unsetenv("XDG_PICTURES_DIR");
  // Names sort by the locale: every test runs in the same one (the collation tests name theirs).
  ::setenv("LC_ALL", "C.UTF-8", 1);
}

void removeFreshHome() {
  std::error_code ec;
  // The error_code overload keeps a failed or repeated removal from throwing during teardown.
  std::filesystem::remove_all(g_home, ec);
}

std::filesystem::path home() {
  return g_home;
}

std::filesystem::path writeFile(const std::filesystem::path& relative, const std::string& text) {
  const auto p = g_home / relative;
  // Parent folders are created first, so a relative path may name subfolders that do not exist
  // yet.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace pixolet::test
