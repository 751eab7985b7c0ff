/*
 * Writes each line to stderr, then appends it with a local timestamp to pixolet.log in the state
 * folder. A static mutex serialises callers, and a folder or file that cannot be opened only drops
 * the file copy.
 */
#include "platform/log/Log.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/paths/Paths.h"

namespace pixolet {

void LogLine(std::string_view line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);

  std::fprintf(stderr, "pixolet: %.*s\n", static_cast<int>(line.size()), line.data());

  const auto dir = paths::StateDir();
  if (!paths::EnsureDir(dir)) return;
  std::ofstream out(dir / "pixolet.log", std::ios::app);
  if (!out) return;
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  out << stamp << ' ' << line << '\n';
}

}  // namespace pixolet
