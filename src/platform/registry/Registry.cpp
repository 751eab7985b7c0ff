/*
 * Maps the three HKey roots to process-wide RegistryHive objects, each kept as "<root name>.reg"
 * in the current configuration folder. It also builds the product name that the local-machine hive
 * answers.
 */
#include "platform/registry/Registry.h"

#include <sys/utsname.h>

#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "platform/paths/Paths.h"

namespace pixolet {

const char* RootName(HKey root) {
  switch (root) {
    case HKey::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case HKey::CurrentUser:
      return "HKEY_CURRENT_USER";
    case HKey::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
  }
  // An HKey outside the three enumerators gives an empty name.
  return "";
}

std::string SystemProductName() {
  std::string pretty;
  std::ifstream in("/etc/os-release");
  for (std::string line; std::getline(in, line);) {
    // Every PRETTY_NAME line is read, so the last one wins; a leading quote and the final
    // character are stripped.
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    pretty = line.substr(12);
    if (pretty.size() >= 2 && (pretty.front() == '"' || pretty.front() == '\''))
      pretty = pretty.substr(1, pretty.size() - 2);
  }
  if (pretty.empty()) {
    struct utsname u {};
    // Without a name from os-release, the kernel's system name from uname is used, or "Linux" when
    // uname fails.
    pretty = ::uname(&u) == 0 ? u.sysname : "Linux";
  }
  return pretty + " (Linux, NT class)";
}

RegistryHive& RegistryRoot(HKey root) {
  static std::mutex mutex;
  static std::map<std::pair<std::filesystem::path, HKey>, std::unique_ptr<RegistryHive>> hives;
  std::lock_guard lock(mutex);

  const auto dir = paths::ConfigDir();
  // Keyed by folder and root. Hives made for an earlier folder stay in the map, so references
  // handed out before remain valid.
  auto& slot = hives[{dir, root}];
  if (!slot) {
    slot = std::make_unique<RegistryHive>(dir / (std::string(RootName(root)) + ".reg"),
                                          RootName(root));
    // Volatile values are set only when the hive is made and are never written to its file.
    if (root == HKey::LocalMachine)
      for (const char* key : {"Software\\Microsoft\\Windows\\CurrentVersion",
                              "Software\\Microsoft\\Windows NT\\CurrentVersion"})
        slot->SetVolatileValue(key, "ProductName", RegValue::Sz(SystemProductName()));
  }
  return *slot;
}

}  // namespace pixolet
