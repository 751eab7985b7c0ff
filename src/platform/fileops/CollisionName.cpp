/*
 * Builds "(copy)" and "(n)" names and tries them in order until the caller's taken() reports one
 * as free.
 */
#include "platform/fileops/CollisionName.h"

namespace pixolet {

std::string CollisionCandidate(const std::string& name, bool isFolder, int n) {
  const std::string suffix = n <= 1 ? " (copy)" : " (" + std::to_string(n) + ")";
  // rfind takes the last dot: "a.tar.gz" gives "a.tar (copy).gz".
  const size_t dot = isFolder ? std::string::npos : name.rfind('.');
  // dot == 0 is a hidden name such as ".bashrc", which gives ".bashrc (copy)".
  if (dot == std::string::npos || dot == 0) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

std::filesystem::path FreeCollisionName(
    const std::filesystem::path& folder, const std::string& name, bool isFolder,
    const std::function<bool(const std::filesystem::path&)>& taken) {
  // Starts at n = 1 with no upper bound, so it loops as long as taken() keeps returning true.
  for (int n = 1;; ++n) {
    auto candidate = folder / CollisionCandidate(name, isFolder, n);
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace pixolet
