#pragma once
// The three registry roots the program uses, each a RegistryHive kept in the configuration
// folder as "<root name>.reg". HKEY_LOCAL_MACHINE also answers the system's product name as
// "ProductName" under "Software\Microsoft\Windows\CurrentVersion" and
// "Software\Microsoft\Windows NT\CurrentVersion", which marks Linux as an NT-class system.
//
// The hives are process-wide and created on first use; when the configuration folder changes
// (a test switching PIXOLET_HOME) a fresh hive is made for the new folder.

#include <string>

#include "platform/registry/RegistryHive.h"

namespace pixolet {

enum class HKey { ClassesRoot, CurrentUser, LocalMachine };

RegistryHive& RegistryRoot(HKey root);

const char* RootName(HKey root);

// "<PRETTY_NAME of os-release> (Linux, NT class)".
std::string SystemProductName();

}  // namespace pixolet
