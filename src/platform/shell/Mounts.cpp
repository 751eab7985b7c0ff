/*
 * Reads the mount table and keeps the root plus the mounts of real devices and network shares that
 * lie outside system folders. Each kept volume is marked removable or not. ComputerDrives adds
 * drives without a medium, found under sysfs. MountedVolumes rereads the table on every call;
 * nothing is cached.
 */
#include "platform/shell/Mounts.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pixolet {

namespace {

namespace fs = std::filesystem;

// The table escapes blanks, tabs, line breaks and backslashes as octal.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape is decoded only when all three digits are present and the first is 0 to 3, which
    // keeps the value at or below 255.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
      // Example: \040 gives 0*64 + 4*8 + 0 = 32.
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool Under(const std::string& path, const std::string& folder) {
  // Whole path segments are compared: /run/media is under /run, but /runner is not.
  return path == folder || path.rfind(folder + "/", 0) == 0;
}

bool SystemMount(const std::string& mountPoint) {
  for (const char* dir : {"/proc", "/sys", "/dev", "/boot", "/snap", "/var/snap", "/var/lib",
                          "/etc", "/usr", "/efi"}) {
    if (Under(mountPoint, dir)) return true;
  }
  // /run/media is exempt from /run because removable media are mounted there.
  return Under(mountPoint, "/run") && !Under(mountPoint, "/run/media");
}

bool NetworkType(const std::string& type) {
  return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" ||
         type == "fuse.sshfs";
}

bool RemovableDevice(const std::string& device) {
  // Optical drives are recognised by their name; other devices are checked through sysfs.
  if (device.rfind("/dev/sr", 0) == 0) return true;
  std::error_code ec;
  // Resolves links such as /dev/disk/by-label/... to the kernel name used under /sys/class/block.
  const fs::path dev = fs::canonical(device, ec);
  if (ec) return false;
  fs::path sys = fs::canonical(fs::path("/sys/class/block") / dev.filename(), ec);
  if (ec) return false;
  if (sys.string().find("/usb") != std::string::npos) return true;
  // A partition's flag lives with its disk.
  for (int up = 0; up < 2; ++up, sys = sys.parent_path()) {
    std::ifstream flag(sys / "removable");
    int value = 0;
    if (flag >> value) return value == 1;
  }
  return false;
}

}  // namespace

std::string MountTableFile() {
  const char* over = std::getenv("PIXOLET_MOUNTS");
  // An empty override is ignored.
  return over && *over ? over : "/proc/self/mounts";
}

std::vector<TMountedVolume> ParseMountTable(const std::string& text) {
  // The root is always first, even when the table has no line for it; a "/" line only fills in its
  // device and type.
  std::vector<TMountedVolume> volumes{{"/", "", "", false}};
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string device, mountPoint, type;
    // Lines with fewer than three fields are skipped.
    if (!(fields >> device >> mountPoint >> type)) continue;
    device = Unescape(device);
    mountPoint = Unescape(mountPoint);
    if (mountPoint == "/") {
      volumes[0].device = device;
      volumes[0].fsType = type;
      continue;
    }
    // Loop devices and pseudo file systems are not real. Network types pass whatever their device.
    const bool real = device.rfind("/dev/", 0) == 0 && device.rfind("/dev/loop", 0) != 0;
    if ((!real && !NetworkType(type)) || SystemMount(mountPoint)) continue;
    const bool removable = Under(mountPoint, "/media") || Under(mountPoint, "/run/media") ||
                           (real && RemovableDevice(device));
    // A later mount on the same point hides the earlier one, so the older entry is removed and the
    // new one goes last.
    std::erase_if(volumes, [&](const TMountedVolume& v) { return v.mountPoint == mountPoint; });
    volumes.push_back({mountPoint, device, type, removable});
  }
  return volumes;
}

std::vector<TMountedVolume> MountedVolumes() {
  std::ifstream in(MountTableFile());
  std::stringstream text;
  // An unreadable table gives empty text, so only the root entry is returned.
  text << in.rdbuf();
  return ParseMountTable(text.str());
}

// The size file counts sectors, and a zero size means no medium. Missing files leave removable at
// 0 and sectors at 1, so such an entry is skipped.
std::vector<TMountedVolume> EmptyDrives(const std::string& sysBlock) {
  std::vector<TMountedVolume> drives;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(sysBlock, ec)) {
    const std::string name = entry.path().filename().string();
    int removable = 0;
    unsigned long long sectors = 1;
    std::ifstream(entry.path() / "removable") >> removable;
    std::ifstream(entry.path() / "size") >> sectors;
    const bool optical = name.rfind("sr", 0) == 0;
    if ((optical || removable == 1) && sectors == 0)
      drives.push_back({"/dev/" + name, "/dev/" + name, "", true, false});
  }
  // Entries are sorted by device name so the listing order is stable.
  std::sort(drives.begin(), drives.end(),
            [](const auto& a, const auto& b) { return a.mountPoint < b.mountPoint; });
  return drives;
}

std::vector<TMountedVolume> ComputerDrives() {
  std::vector<TMountedVolume> drives = MountedVolumes();
  for (TMountedVolume& empty : EmptyDrives()) drives.push_back(std::move(empty));
  return drives;
}

// A medium removed without unmounting can still be listed; statvfs failing or showing no blocks
// marks it not ready.
bool DriveReady(const std::string& mountPoint) {
  bool mounted = false;
  for (const TMountedVolume& v : MountedVolumes()) mounted |= v.mountPoint == mountPoint;
  struct statvfs st {};
  return mounted && ::statvfs(mountPoint.c_str(), &st) == 0 && st.f_blocks > 0;
}

}  // namespace pixolet
