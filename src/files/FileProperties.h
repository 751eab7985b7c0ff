#pragma once
// The details a file list writes per file: name, type, size and the times, read from the file
// system (and the type's description from the class registry root). A file that cannot be read
// gets empty texts. Any thread that may read the registry hive. No Qt.

#include <cstdint>
#include <ctime>
#include <string>

namespace pixolet {

struct TFileProperties {
  std::string Name;      // the file name without its folder
  std::string TypeText;  // "Directory"; the registered description; else "EXT File"
  std::string Folder;
  std::string SizeText;  // ShortSizeText
  uint64_t Size = 0;
  std::string Created;   // "mm/dd/yyyy hh:nn AM/PM", universal time
  std::string Modified;  // the same
  std::time_t CreatedTime = 0;
  std::time_t ModifiedTime = 0;
  bool Exists = false;
};

TFileProperties ReadFileProperties(const std::string& path);

// The type text of a file name: the description the class registry root gives its extension's
// class, else the extension without its dot in upper case + " File" ("File" for none).
std::string RegisteredTypeText(const std::string& name);

// "mm/dd/yyyy hh:nn AM/PM" of a time in universal time.
std::string ListDateText(std::time_t time);

// The file's creation (birth) time where the file system stores one, else its change time.
std::time_t FileCreationTime(const std::string& path);

}  // namespace pixolet
