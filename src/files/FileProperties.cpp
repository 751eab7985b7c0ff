/*
 * Gathers the details a file list shows for one file. ReadFileProperties stats the path and, for a
 * file that exists, fills in its type, size and both times, each also as list text.
 * RegisteredTypeText looks up the extension's class under the class registry root, then that
 * class's description.
 */
#include "files/FileProperties.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "platform/text/SizeText.h"
#include "platform/text/TextUtil.h"
#include "settings/RegStore.h"

namespace pixolet {

namespace fs = std::filesystem;

std::string RegisteredTypeText(const std::string& name) {
  const std::string ext = fs::path(name).extension().string();
  // The extension includes its dot, so a bare "." counts as no extension. For "a.jpg" the class
  // key read is ".jpg\", and the class's name plus "\" gives the description key.
  if (ext.size() > 1) {
    const RegValueText cls = ReadRegValueText(HKey::ClassesRoot, ext + "\\");
    if (!cls.text.empty()) {
      const RegValueText description = ReadRegValueText(HKey::ClassesRoot, cls.text + "\\");
      if (!description.text.empty()) return description.text;
    }
  }
  // With no registered description, "photo.jpg" gives "JPG File" and "README" gives "File".
  return ext.size() > 1 ? AsciiUpper(ext.substr(1)) + " File" : "File";
}

std::string ListDateText(std::time_t time) {
  std::tm t{};
  if (!gmtime_r(&time, &t)) return {};
  char buf[40];
  // Twelve-hour clock: hour 0 shows as 12 AM, hour 12 as 12 PM and hour 13 as 1 PM.
  const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d %s", t.tm_mon + 1, t.tm_mday,
                t.tm_year + 1900, hour, t.tm_min, t.tm_hour < 12 ? "AM" : "PM");
  return buf;
}

std::time_t FileCreationTime(const std::string& path) {
  struct statx sx {};
  // The returned mask says whether the file system supplied a birth time; when statx fails the
  // result is 0.
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx) == 0) {
    if (sx.stx_mask & STATX_BTIME) return static_cast<std::time_t>(sx.stx_btime.tv_sec);
    return static_cast<std::time_t>(sx.stx_ctime.tv_sec);
  }
  return 0;
}

TFileProperties ReadFileProperties(const std::string& path) {
  TFileProperties p;
  const fs::path file(path);
  p.Name = file.filename().string();
  p.Folder = file.parent_path().string();
  struct stat st {};
  // A path that cannot be stat'ed keeps only Name and Folder; Exists stays false and every text
  // stays empty.
  if (::stat(path.c_str(), &st) != 0) return p;
  p.Exists = true;
  const bool folder = S_ISDIR(st.st_mode);
  p.TypeText = folder ? "Directory" : RegisteredTypeText(p.Name);
  // Folders report size 0 whatever stat gives.
  p.Size = folder ? 0 : static_cast<uint64_t>(st.st_size);
  p.SizeText = ShortSizeText(p.Size);
  p.ModifiedTime = st.st_mtime;
  p.CreatedTime = FileCreationTime(path);
  p.Modified = ListDateText(p.ModifiedTime);
  p.Created = ListDateText(p.CreatedTime);
  return p;
}

}  // namespace pixolet
