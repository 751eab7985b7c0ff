#pragma once
// The texts a thumbnail entry shows in the tile and details styles: type (with a cache per
// extension), size and modification date, and the contrast colour used for selected text.
// User-interface thread only (the type names come from the MIME database).

#include <QColor>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>

#include "platform/text/LocaleNumber.h"

namespace pixolet {

// Type names by lower-case extension with its dot. ".." is "Parent Folder", other folders
// "File Folder", a file without extension "Unknown Type" (not cached). On a miss the shell's
// type name is used, else "EXT File".
class TTypeNameCache {
 public:
  std::string TypeText(const std::string& name, bool isDirectory);
  std::size_t Size() const { return names_.size(); }
  bool Contains(const std::string& ext) const { return names_.count(ext) != 0; }
  void Clear() { names_.clear(); }

 private:
  std::map<std::string, std::string> names_;
};

// The desktop's description of the file type of a name (by extension); empty when unknown.
std::string ShellTypeName(const std::string& fileName);

// "mm/dd/yyyy hh:nn AM/PM" in local time.
std::string DateText(std::time_t time);

// Black on light colours, white on dark ones.
QColor ContrastColor(const QColor& color);

}  // namespace pixolet
