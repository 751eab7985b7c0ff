/*
 * Normalises a folder path lexically, then strips trailing slashes but keeps a lone root.
 */
#include "platform/fs/FolderPath.h"

#include <filesystem>

namespace pixolet {

std::string NormalFolderPath(const std::string& path) {
  std::string p = std::filesystem::path(path).lexically_normal().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace pixolet
