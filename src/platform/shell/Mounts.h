#pragma once
// The mounted volumes a user browses: the file-system root and every mount of a real device or
// a network share, read from /proc/self/mounts. System mounts (/proc, /sys, /dev, /run, /boot,
// snaps, containers' internals) are left out.

#include <string>
#include <vector>

namespace pixolet {

struct TMountedVolume {
  std::string mountPoint;  // "/" first, then in the table's order
  std::string device;
  std::string fsType;
  bool removable = false;  // USB, card reader, optical, or mounted below /media, /run/media
  bool mounted = true;     // false: a drive without a medium; mountPoint is then its device
};

std::vector<TMountedVolume> MountedVolumes();
// Parses text in the format of /proc/self/mounts (used by MountedVolumes; tests feed it).
std::vector<TMountedVolume> ParseMountTable(const std::string& text);

// Optical drives and removable drives (card readers) that hold no medium, from the block
// devices in `sysBlock`; their mountPoint is the device ("/dev/sr0").
std::vector<TMountedVolume> EmptyDrives(const std::string& sysBlock = "/sys/block");
// What Computer shows: the mounted volumes, then the empty drives.
std::vector<TMountedVolume> ComputerDrives();

// The volume is mounted and its size can be read (an ejected card or disc is not).
bool DriveReady(const std::string& mountPoint);

// The file holding the mount table (PIXOLET_MOUNTS overrides it for tests).
std::string MountTableFile();

}  // namespace pixolet
