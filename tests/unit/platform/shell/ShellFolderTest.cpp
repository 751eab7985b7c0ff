/*
 * Tests the shell namespace built over the real file system: turning paths into item lists and
 * back, the desktop and Computer folders, enumeration flags, attributes, ordering, renaming,
 * special folders, and the mount-table and empty-drive scans. Each test makes its folders under
 * userHome(), which is a fresh folder inside test::home(), so the expected listings hold only what
 * the test created. Folders are reached either from TShellFolder::Desktop() through BindToObject
 * or directly from an item list with FromPidl. Items are built with MakeItemPidl, whose first
 * argument is the item's kind letter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/Mounts.h"
#include "platform/shell/ShellFolder.h"
#include "platform/shell/SpecialFolders.h"
#include "support/TestHome.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// The user's home in the test's fresh folders.
fs::path userHome() {
  return test::home() / "home";
}

// Creates the folder and any missing parents under the user home, succeeding as well when it
// already exists, and returns its full path for the string-based calls below.
std::string mk(const std::string& relative) {
  const fs::path p = userHome() / relative;
  fs::create_directories(p);
  return p.string();
}

// Lists the display names of the items EnumObjects yields for the flags, sorted so the checks do
// not depend on the order the folder enumerates in.
std::vector<std::string> names(const TShellFolder& folder, uint32_t flags) {
  std::vector<std::string> out;
  for (const Pidl& p : folder.EnumObjects(flags))
    out.push_back(folder.GetDisplayNameOf(p.get(), 0));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(ShellFolder, PathsAndListsRoundTrip) {
  const std::string deep = mk("Pictures/2024/Trip");
  // Each path must parse and convert back unchanged, whether it lies below the user home, is the
  // home itself, or lies elsewhere, the root included.
  for (const std::string& path : {deep, userHome().string(), test::home().string(),
                                  std::string("/"), std::string("/usr/share")}) {
    Pidl p = TShellFolder::Desktop()->ParseDisplayName(path);
    EXPECT_EQ(SHGetPathFromIDList(p.get()), path);
    // A trailing slash names the same folder, so it converts back to the path without it.
    EXPECT_EQ(SHGetPathFromIDList(PidlFromPath(path + "/").get()), path);
  }
  // Below home the route goes through the home item, elsewhere through Computer.
  EXPECT_EQ(ILCount(PidlFromPath(deep).get()), 4);
  // A path outside the home starts at the Computer item, whose bytes are its kind letter alone.
  EXPECT_EQ(FirstItemBytes(PidlFromPath("/usr").get()), "C");
  EXPECT_EQ(DisplayNameOf(PidlFromPath(deep).get()), "Trip");
  EXPECT_EQ(DisplayNameOf(PidlFromPath(userHome().string()).get()), "Home");
  EXPECT_EQ(DisplayNameOf(PidlFromPath("/").get()), "File System");
  // Parsing a path that does not exist throws rather than giving an empty list.
  EXPECT_THROW(TShellFolder::Desktop()->ParseDisplayName(deep + "/missing"), EShellError);
  // The Computer item has no file-system path, so the conversion yields an empty string.
  EXPECT_EQ(SHGetPathFromIDList(MakeItemPidl('C', "").get()), "");
}

TEST(ShellFolder, DesktopHoldsHomeComputerAndTheDesktopItems) {
  mk("Desktop/Project");
  std::ofstream(userHome() / "Desktop" / "note.txt");
  const ShellFolderPtr desktop = TShellFolder::Desktop();
  EXPECT_EQ(desktop->Path(), (userHome() / "Desktop").string());
  // The folders are the two fixed items plus the subfolders of the Desktop folder; files appear
  // only under the non-folder flag.
  EXPECT_EQ(names(*desktop, SHCONTF_FOLDERS),
            (std::vector<std::string>{"Computer", "Home", "Project"}));
  EXPECT_EQ(names(*desktop, SHCONTF_NONFOLDERS), (std::vector<std::string>{"note.txt"}));

  // Binding the Computer item gives a folder with no path, whose folders include the root volume
  // shown as File System.
  const ShellFolderPtr computer = desktop->BindToObject(MakeItemPidl('C', "").get());
  ASSERT_TRUE(computer);
  EXPECT_EQ(computer->Path(), "");
  const auto volumes = names(*computer, SHCONTF_FOLDERS);
  EXPECT_NE(std::find(volumes.begin(), volumes.end(), "File System"), volumes.end());
}

TEST(ShellFolder, EnumerationFlags) {
  const std::string dir = mk("flags");
  mk("flags/Sub");
  mk("flags/.hidden");
  std::ofstream(dir + "/file.jpg");
  std::ofstream(dir + "/.dotfile");
  fs::create_directory_symlink(dir + "/Sub", dir + "/LinkToSub");
  // The folder holds one subfolder, one hidden folder, one file, one dot file and a symlink to the
  // subfolder; dot names appear only with SHCONTF_INCLUDEHIDDEN, and the symlink lists as a
  // folder.
  const ShellFolderPtr f = TShellFolder::FromPidl(PidlFromPath(dir).get());
  ASSERT_TRUE(f);
  const struct {
    uint32_t flags;
    std::vector<std::string> want;
  } cases[] = {
      {SHCONTF_FOLDERS, {"LinkToSub", "Sub"}},
      {SHCONTF_NONFOLDERS, {"file.jpg"}},
      {SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, {".hidden", "LinkToSub", "Sub"}},
      {SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
       {".dotfile", ".hidden", "LinkToSub", "Sub", "file.jpg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(names(*f, c.flags), c.want) << c.flags;
  // Only folders bind: a file gives nullptr, while a symlink to a folder binds like the folder.
  EXPECT_EQ(f->BindToObject(MakeItemPidl('F', "file.jpg").get()), nullptr);
  EXPECT_TRUE(f->BindToObject(MakeItemPidl('F', "LinkToSub").get()));
}

TEST(ShellFolder, Attributes) {
  const std::string dir = mk("attr");
  mk("attr/Parent/Child");
  mk("attr/Empty");
  std::ofstream(dir + "/file.png");
  fs::create_directory_symlink(dir + "/Parent", dir + "/Link");
  const ShellFolderPtr f = TShellFolder::FromPidl(PidlFromPath(dir).get());
  const uint32_t mask = 0xF4030000 | SFGAO_CANRENAME;
  auto of = [&](const char* name) {
    return f->GetAttributesOf(MakeItemPidl('F', name).get(), mask);
  };
  // A folder with a child folder gets SFGAO_HASSUBFOLDER; Empty differs only by lacking it, and
  // the plain file lacks the folder bits.
  EXPECT_EQ(*of("Parent"), SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR |
                               SFGAO_HASSUBFOLDER | SFGAO_CANRENAME);
  EXPECT_EQ(*of("Empty"),
            SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_CANRENAME);
  EXPECT_EQ(*of("file.png"), SFGAO_FILESYSTEM | SFGAO_CANRENAME);
  // Only the link and folder bits are checked for the symlink, so any other bits it carries do not
  // matter here.
  EXPECT_EQ(*of("Link") & (SFGAO_LINK | SFGAO_FOLDER), SFGAO_LINK | SFGAO_FOLDER);
  // An item whose name does not exist gives no value rather than zero.
  EXPECT_FALSE(of("gone").has_value());
  // The Computer item is a folder but not part of the file system.
  EXPECT_EQ(*AttributesOf(MakeItemPidl('C', "").get(), SFGAO_FOLDER | SFGAO_FILESYSTEM),
            SFGAO_FOLDER);
}

// The names' order is the locale's (NameCollationTest has the tables); this one holds in every
// locale.
TEST(ShellFolder, CompareOrdersKindsThenNamesWithNumbersAsNumbers) {
  // Worked order: Home comes before Computer and both before file items; among files zed9 precedes
  // Zed10 because 9 is less than 10 as a number, and case does not separate the names.
  const ShellFolderPtr d = TShellFolder::Desktop();
  std::vector<Pidl> items;
  for (const char* n : {"beta", "Zed10", "Alpha", "zed9"}) items.push_back(MakeItemPidl('F', n));
  items.push_back(MakeItemPidl('C', ""));
  items.push_back(MakeItemPidl('H', "/h"));
  // CompareIDs returns a signed result, so taking below zero as less gives std::sort a strict
  // ordering.
  std::sort(items.begin(), items.end(),
            [&](const Pidl& a, const Pidl& b) { return d->CompareIDs(0, a.get(), b.get()) < 0; });
  std::vector<std::string> got;
  for (const Pidl& p : items) got.push_back(d->GetDisplayNameOf(p.get(), 0));
  EXPECT_EQ(got, (std::vector<std::string>{"Home", "Computer", "Alpha", "beta", "zed9", "Zed10"}));
}

TEST(ShellFolder, RenameNeverReplacesAnExistingItem) {
  const std::string dir = mk("ren");
  mk("ren/Old");
  mk("ren/Taken");
  const ShellFolderPtr f = TShellFolder::FromPidl(PidlFromPath(dir).get());
  // SetNameOf renames on disk and returns the new item, whose bytes are the kind letter followed
  // by the new name.
  Pidl renamed = f->SetNameOf(MakeItemPidl('F', "Old").get(), "New", 0x20);
  EXPECT_EQ(FirstItemBytes(renamed.get()), "FNew");
  EXPECT_TRUE(fs::is_directory(dir + "/New"));
  // Renaming onto a name that already exists throws instead of replacing the Taken folder.
  EXPECT_THROW(f->SetNameOf(MakeItemPidl('F', "New").get(), "Taken", 0x20), EShellError);
  for (const char* bad : {"", "a/b", ".", ".."})
    EXPECT_THROW(f->SetNameOf(MakeItemPidl('F', "New").get(), bad, 0x20), EShellError) << bad;
  EXPECT_TRUE(fs::is_directory(dir + "/New"));
}

TEST(ShellFolder, SpecialFolders) {
  mk("Documents");
  mk("Desktop");
  EXPECT_TRUE(ILIsEmpty(SHGetSpecialFolderLocation(CSIDL_DESKTOP).get()));
  // Documents and Desktop resolve to the folders created above inside the user home.
  EXPECT_EQ(SHGetPathFromIDList(SHGetSpecialFolderLocation(CSIDL_PERSONAL).get()),
            (userHome() / "Documents").string());
  EXPECT_EQ(SHGetPathFromIDList(SHGetSpecialFolderLocation(CSIDL_DESKTOPDIRECTORY).get()),
            (userHome() / "Desktop").string());
  EXPECT_EQ(DisplayNameOf(SHGetSpecialFolderLocation(CSIDL_DRIVES).get()), "Computer");
  EXPECT_EQ(SHGetSpecialFolderLocation(3), nullptr);              // Control Panel: none here
  EXPECT_EQ(SHGetSpecialFolderLocation(CSIDL_MYMUSIC), nullptr);  // folder does not exist
}

TEST(Mounts, TableParsing) {
  // Worked result: the root, /home and the network share are kept, the sequence \040 becomes a
  // space, and only the stick under /media is marked removable; proc, tmpfs, the squashfs loop
  // mount and /boot/efi are left out.
  const auto volumes = ParseMountTable(
      "overlay / overlay rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/nvme0n1p2 /home ext4 rw 0 0\n"
      "/dev/sdb1 /media/u/MY\\040STICK vfat rw 0 0\n"
      "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
      "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
      "server:/share /mnt/nas nfs4 rw 0 0\n"
      "tmpfs /run/user/1000 tmpfs rw 0 0\n");
  std::vector<std::string> got;
  for (const TMountedVolume& v : volumes) got.push_back(v.mountPoint + (v.removable ? " R" : ""));
  EXPECT_EQ(got, (std::vector<std::string>{"/", "/home", "/media/u/MY STICK R", "/mnt/nas"}));
  EXPECT_TRUE(DriveReady("/"));
  EXPECT_FALSE(DriveReady("/no/such/volume"));
}

TEST(Mounts, DrivesWithoutAMedium) {
  const fs::path sys = test::home() / "sys";
  // Each device is a folder under the test's sys folder holding a removable flag and a size in
  // sectors, read by EmptyDrives from the path it is given.
  auto device = [&](const char* name, int removable, int sectors) {
    fs::create_directories(sys / name);
    std::ofstream(sys / name / "removable") << removable;
    std::ofstream(sys / name / "size") << sectors;
  };
  device("sr0", 0, 0);      // empty optical drive
  device("sdc", 1, 0);      // empty card reader
  device("sdd", 1, 31000);  // card reader with a card
  device("sda", 0, 0);      // fixed disk
  std::vector<std::string> got;
  for (const TMountedVolume& v : EmptyDrives(sys.string()))
    got.push_back(v.mountPoint + (v.removable && !v.mounted ? " empty" : ""));
  // Worked result: sr0 and sdc are listed as empty removable drives; sdd has a card, and sda is
  // left out although it also reports size zero.
  EXPECT_EQ(got, (std::vector<std::string>{"/dev/sdc empty", "/dev/sr0 empty"}));
  EXPECT_FALSE(DriveReady("/dev/sr0"));

  // The Computer folder names volume items by drive kind with the device's last name part in
  // parentheses.
  const ShellFolderPtr computer = TShellFolder::FromPidl(MakeItemPidl('C', "").get());
  EXPECT_EQ(computer->GetDisplayNameOf(MakeItemPidl('V', "/dev/sr0").get(), 0),
            "Optical Drive (sr0)");
  EXPECT_EQ(computer->GetDisplayNameOf(MakeItemPidl('V', "/dev/sdc").get(), 0),
            "Removable Drive (sdc)");
  EXPECT_EQ(*computer->GetAttributesOf(MakeItemPidl('V', "/dev/null").get(), SFGAO_REMOVABLE),
            SFGAO_REMOVABLE);
}

TEST(ShellFolder, HasSubfoldersIsCheapButRight) {
  mk("hs/a/b");
  mk("hs/none");
  std::ofstream(userHome() / "hs" / "none" / "file");
  // hs and hs/a each hold a folder; hs/none holds only a file, so it has no subfolders.
  EXPECT_TRUE(HasSubfolders((userHome() / "hs").string()));
  EXPECT_TRUE(HasSubfolders((userHome() / "hs/a").string()));
  EXPECT_FALSE(HasSubfolders((userHome() / "hs/none").string()));
}
