/*
 * Tests shell registration: file-type associations, browse verbs, job types and context-menu
 * entries written into the file-backed ClassesRoot hive, and how the desktop side (desktop
 * entries, mimeapps.list and context-menu files) follows that hive. Helpers read default values,
 * dump a whole hive into a comparable map and parse [Default Applications] out of mimeapps.list
 * text. The fixture points PATH and the system XDG folders into the test home, and recorder
 * scripts on that PATH capture the arguments an association verb runs them with. Several tests
 * install, check and then remove, comparing hive dumps to prove that removal restores the earlier
 * state.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/DesktopExport.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "settings/RegStore.h"
#include "settings/ShellRegistration.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

RegistryHive& hkcr() {
  // Every association key lives in the ClassesRoot hive, so the helpers below go through it.
  return RegistryRoot(HKey::ClassesRoot);
}

void setDefault(const std::string& key, const std::string& text) {
  // The empty value name is the key's default value.
  hkcr().WriteValue(key, "", RegValue::Sz(text));
}

std::optional<std::string> defaultOf(const std::string& key) {
  auto v = hkcr().ReadValue(key, "");
  // nullopt means the default value is absent, which is distinct from an empty string.
  return v ? std::optional(v->text) : std::nullopt;
}

// A remembered value as stored; "<none>" when there is none.
std::string remembered(const char* section, const std::string& name) {
  // Reads the raw stored value under kRegBase, so an empty stored text and no value at all stay
  // distinguishable.
  const auto v = ReadRegValueText(HKey::CurrentUser, std::string(kRegBase) + section + "\\" + name);
  return v.type == REG_NONE ? "<none>" : v.text;
}
std::string prevShell(const std::string& ext) {
  // The previous owner of an extension is remembered in the PrevShell section, keyed by the
  // extension.
  return remembered("PrevShell", ext);
}

std::string exe() {
  return paths::ExecutablePath().string();
}
std::string dir() {
  return paths::ExecutablePath().parent_path().string() + "/";
}
std::string cmd() {
  // The open command the registration is expected to write: the executable path followed by the
  // quoted %1 placeholder.
  return exe() + " \"%1\"";
}

// Every value of the hive as "key|name" -> text; keys without values do not show.
std::map<std::string, std::string> dump(RegistryHive& hive, const std::string& key = "") {
  std::map<std::string, std::string> out;
  // The values of the key itself come first, then each subkey recursively, with subkey paths
  // joined by backslashes; the root key is the empty string.
  for (const auto& name : hive.ValueNames(key))
    out[key + "|" + name] = hive.ReadValue(key, name)->text;
  for (const auto& sub : hive.SubKeyNames(key)) {
    auto below = dump(hive, key.empty() ? sub : key + "\\" + sub);
    out.insert(below.begin(), below.end());
  }
  return out;
}

// The entries of [Default Applications], MIME type -> value (a multimap: we never write a
// MIME type twice).
std::multimap<std::string, std::string> defaultApplications(const std::string& text) {
  std::multimap<std::string, std::string> out;
  bool inGroup = false;
  size_t pos = 0;
  // Walks the text line by line; a missing final newline still yields the last line, because nl is
  // clamped to the text size.
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    // CRLF files are accepted by dropping a trailing carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      // Any group header switches the state, so entries of other groups such as [Added
      // Associations] are skipped.
      inGroup = line == "[Default Applications]";
      continue;
    }
    const size_t eq = line.find('=');
    if (!inGroup || eq == std::string::npos) continue;
    // Spaces around the key and the value are trimmed, so "image/jpeg = x" gives the key
    // image/jpeg; an all-space part becomes empty, since npos + 1 wraps to 0.
    auto strip = [](std::string s) {
      s.erase(0, s.find_first_not_of(' '));
      s.erase(s.find_last_not_of(' ') + 1);
      return s;
    };
    out.emplace(strip(line.substr(0, eq)), strip(line.substr(eq + 1)));
  }
  return out;
}

fs::path appsDir() {
  return paths::XdgDataHome() / "applications";
}
fs::path mimeApps() {
  return paths::XdgConfigHome() / "mimeapps.list";
}

// The desktop's database refresher is started detached; keep it out of the temporary homes.
// The system's applications stay out as well: the desktop's folders are below the test's home.
class ShellRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    // PATH, XDG_DATA_DIRS and XDG_CONFIG_DIRS are saved, including whether each was unset, before
    // being pointed into the test home.
    for (const char* var : {"PATH", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
      const char* v = std::getenv(var);
      saved_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
    }
    ::setenv("PATH", (test::home() / "no-programs").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (test::home() / "share").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (test::home() / "etc-xdg").c_str(), 1);
  }
  void TearDown() override {
    // Variables that were unset before the test are unset again, rather than set to an empty
    // string.
    for (const auto& [var, value] : saved_)
      value ? ::setenv(var.c_str(), value->c_str(), 1) : ::unsetenv(var.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A program in the test's PATH that writes its arguments, one a line, to "<its path>.args".
fs::path recorder(const std::string& name) {
  // The script writes a .part file and then renames it, so the .args file appears only once it is
  // complete and a waiting reader never sees half a record.
  const fs::path p = test::writeFile(
      "no-programs/" + name,
      "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && /bin/mv \"$0.part\" \"$0.args\"\n");
  // The executable bits let the script be found and run through PATH.
  fs::permissions(p, fs::perms(0755));
  return p;
}

// What a recorder was started with; it runs on its own, so this waits for its record.
std::string recorded(const fs::path& program) {
  const fs::path record = program.string() + ".args";
  // Polls every 10 ms for up to 3000 tries, about 30 seconds, since the verb starts the program
  // without waiting; the record is then removed so that a later run of the same recorder is not
  // read stale.
  for (int i = 0; i < 3000 && !fs::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string text = test::readFile(record);
  fs::remove(record);
  return text;
}

TEST_F(ShellRegistration, RegisterWritesTheAssociationAndIcons) {
  const struct {
    const char* ext;
    std::string icon;
  } cases[] = {
      {".jpg", dir() + "TamoIco.dll,1"},
      {".jfif", dir() + "TamoIco.dll,1"},
      {".bmp", dir() + "TamoIco.dll,0"},
      {".gif", dir() + "TamoIco.dll,2"},
      {".png", dir() + "TamoIco.dll,3"},
      {".mid", dir() + "TamoIco.dll,4"},
      {".avi", dir() + "TamoIco.dll,5"},
      {".txt", dir() + "TamoIco.dll,0"},
      {".ico", "%1"},
      {".cur", "%1"},
      {".exe", "%1"},
      {".ICL", "%1"},
  };
  // Each kind gets an icon index into TamoIco.dll: .jpg and .jfif share 1, and .bmp and .txt share
  // 0. Icon files and executables use %1, the file itself; upper-case .ICL is handled the same
  // way.
  for (const auto& c : cases) {
    RegisterExtension(c.ext, "Desc");
    // The own type name is Pixol followed by the extension exactly as given.
    const std::string type = std::string("Pixol") + c.ext;
    EXPECT_EQ(defaultOf(c.ext), type);
    EXPECT_EQ(defaultOf(type), "Desc") << c.ext;
    EXPECT_EQ(defaultOf(type + "\\DefaultIcon"), c.icon) << c.ext;
    EXPECT_EQ(defaultOf(type + "\\Shell"), "Open") << c.ext;
    EXPECT_EQ(defaultOf(type + "\\Shell\\Open"), "Open with Pixolet") << c.ext;
    EXPECT_EQ(defaultOf(type + "\\Shell\\Open\\Command"), cmd()) << c.ext;
    EXPECT_TRUE(IsOwnAssociation(c.ext)) << c.ext;
    // With no earlier default, an empty previous owner is remembered, not an absent one.
    EXPECT_EQ(prevShell(c.ext), "") << c.ext;
  }
  EXPECT_EQ(DialogAssociationDescription(".jpeg"), "Pixolet JPEG Files");
}

TEST_F(ShellRegistration, RegisteringTwiceKeepsTheFirstPreviousOwner) {
  setDefault(".jpg", "jpegfile");
  // The second registration must neither replace the remembered owner with the program's own type
  // nor change the description.
  RegisterExtension(".jpg", "JPEG Image");
  RegisterExtension(".jpg", "Other");
  EXPECT_EQ(prevShell(".jpg"), "jpegfile");
  EXPECT_EQ(defaultOf("Pixol.jpg"), "JPEG Image");

  // Ownership ignores case, so a differently spelled own type is not taken over again.
  setDefault(".png", "PIXOL.PNG");
  // Since PIXOL.PNG already counts as own, nothing is remembered and no lower-case Pixol.png key
  // is created.
  RegisterExtension(".png", "PNG");
  EXPECT_EQ(prevShell(".png"), "<none>");
  EXPECT_FALSE(hkcr().KeyExists("Pixol.png"));
}

TEST_F(ShellRegistration, UnregisterGivesBackOrRemoves) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // default of .jpg before registering
    bool deleteExtKeyBeforeUnregister;
    std::optional<std::string> otherOwnerMeanwhile;
    std::optional<std::string> after;  // default of .jpg afterwards; nullopt: key gone
  };
  // Each case gives the previous default, whether .jpg is deleted before unregistering, another
  // owner set in between, and the expected default afterwards.
  const Case cases[] = {
      {"no previous owner", std::nullopt, false, std::nullopt, std::nullopt},
      {"previous owner", "jpegfile", false, std::nullopt, "jpegfile"},
      {"changed since by another program", "jpegfile", false, "gimp.jpg", "jpegfile"},
      {"extension key gone meanwhile", "jpegfile", true, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case starts with no .jpg key, no own type and no remembered owners.
    hkcr().DeleteTree(".jpg");
    hkcr().DeleteTree("Pixol.jpg");
    RegistryRoot(HKey::CurrentUser).DeleteTree(std::string(kRegBase) + "PrevShell");
    if (c.before) setDefault(".jpg", *c.before);
    // The previous owner's command must survive unregistering untouched.
    setDefault("jpegfile\\Shell\\Open\\Command", "viewer \"%1\"");

    RegisterExtension(".jpg", "JPEG Image");
    if (c.otherOwnerMeanwhile) setDefault(".jpg", *c.otherOwnerMeanwhile);
    if (c.deleteExtKeyBeforeUnregister) hkcr().DeleteTree(".jpg");
    // In the changed-owner case, the remembered jpegfile is restored even though another type took
    // over after registration.
    UnregisterExtension(".jpg");

    EXPECT_EQ(defaultOf(".jpg"), c.after) << c.name;
    EXPECT_EQ(hkcr().KeyExists(".jpg"), c.after.has_value()) << c.name;
    // Pixol.jpg is removed by unregistering, except when the .jpg key itself was already gone;
    // then it stays.
    EXPECT_EQ(hkcr().KeyExists("Pixol.jpg"), c.deleteExtKeyBeforeUnregister) << c.name;
    // The remembered owner is still there after unregistering: jpegfile where there was one,
    // otherwise empty text.
    EXPECT_EQ(prevShell(".jpg"), c.before.value_or("")) << c.name;
    EXPECT_EQ(defaultOf("jpegfile\\Shell\\Open\\Command"), "viewer \"%1\"") << c.name;
  }

  // Neither own nor remembered: someone else's association is left alone.
  setDefault(".gif", "giffile");
  UnregisterExtension(".gif");
  EXPECT_EQ(defaultOf(".gif"), "giffile");
}

TEST_F(ShellRegistration, FailedWriteEndsTheOperation) {
  // A folder where the hive file belongs cannot be replaced, so every write fails.
  fs::create_directories(hkcr().File());
  // Both the single registration and InstallAll surface the failure as ERegistryWrite.
  EXPECT_THROW(RegisterExtension(".jpg", "JPEG Image"), ERegistryWrite);
  EXPECT_THROW(InstallAll(), ERegistryWrite);
  // Stopped at the first key: the desktop was never told.
  EXPECT_FALSE(fs::exists(appsDir() / "pixolet.desktop"));
  EXPECT_FALSE(fs::exists(desktop::NautilusScriptFile()));
  // The folder is removed so that the hive file can be written again.
  fs::remove(hkcr().File());
}

TEST_F(ShellRegistration, AssociationVerbs) {
  setDefault("jpegfile\\Shell\\Open\\Command", "viewer \"%1\"");
  setDefault("jpegfile\\Shell\\Edit\\Command", "editor \"%1\"");
  setDefault("pngfile\\Shell\\Edit\\Command", "editor \"%1\"");
  // txtfile has a description but no verbs.
  setDefault("txtfile", "Text");
  // Own types, as RegisterExtension leaves them, one with an edit command added by the user.
  for (const char* own : {"Pixol.bmp", "Pixol.gif"})
    setDefault(std::string(own) + "\\Shell\\Open\\Command", cmd());
  setDefault("Pixol.gif\\Shell\\Edit\\Command", "editor \"%1\"");
  ::setenv("PIXOLET_TEST_TYPE", "jpegfile", 1);

  // Open and edit are offered for another type's Open or Edit command, while own Pixol types hide
  // open but keep an edit added by the user. The type name is matched without case, REG_EXPAND_SZ
  // names are expanded from the environment and plain REG_SZ ones are not, and an empty, missing,
  // DWORD or 513-character name gives no verbs.
  const struct {
    const char* ext;
    std::optional<RegValue> value;
    bool open, edit;
  } cases[] = {
      {".jpg", RegValue::Sz("jpegfile"), true, true},
      {".jpe", RegValue::Sz("JPEGFILE"), true, true},
      {".png", RegValue::Sz("pngfile"), false, true},
      {".txt", RegValue::Sz("txtfile"), false, false},
      {".nfo", RegValue::Sz(""), false, false},
      {".diz", std::nullopt, false, false},
      {".bmp", RegValue::Sz("Pixol.bmp"), false, false},  // own: "Open with Pixolet" hidden
      {".gif", RegValue::Sz("pixol.GIF"), false, true},   // own, with an edit command
      {".tif", RegValue::ExpandSz("%PIXOLET_TEST_TYPE%"), true, true},
      {".tiff", RegValue::Sz("%PIXOLET_TEST_TYPE%"), false, false},  // not expandable
      {".pcx", RegValue::FromDword(7), false, false},
      {".pcc", RegValue::Sz(std::string(513, 'x')), false, false},  // too long to read
  };
  for (const auto& c : cases) {
    // Values accumulate in the same hive; the .diz case writes nothing, so its key stays absent.
    if (c.value) hkcr().WriteValue(c.ext, "", *c.value);
    const TAssociationVerbs v = AssociationVerbs(c.ext);
    EXPECT_EQ(v.open, c.open) << c.ext;
    EXPECT_EQ(v.edit, c.edit) << c.ext;
  }
  // This is the boundary: a 512-character type name is still read, where 513 was not.
  setDefault(std::string(512, 'y') + "\\Shell\\Open\\Command", "viewer");
  setDefault(".y", std::string(512, 'y'));
  EXPECT_TRUE(AssociationVerbs(".y").open);  // 512 characters still fit
  ::unsetenv("PIXOLET_TEST_TYPE");
}

// On this desktop other programs' verbs are the desktop's MIME defaults; Pixolet's own entry is
// never offered, even when it is the default.
TEST_F(ShellRegistration, AssociationVerbsFollowTheDesktop) {
  // Three recorder scripts sit on PATH, one for each desktop entry written below; mimeapps.list
  // makes the program's own entry the png default.
  const fs::path paint = recorder("paint"), look = recorder("look");
  recorder("pixolet");
  // Look is a Viewer for png and gif and takes a path through %f; Paint has no Viewer category,
  // handles only png and takes URLs through %U.
  test::writeFile("share/applications/look.desktop",
                  "[Desktop Entry]\nType=Application\nName=Look\nExec=look %f\n"
                  "Categories=Graphics;Viewer;\nMimeType=image/png;image/gif;\n");
  test::writeFile("share/applications/paint.desktop",
                  "[Desktop Entry]\nType=Application\nName=Paint\nExec=paint --open %U\n"
                  "Categories=Graphics;RasterGraphics;\nMimeType=image/png;\n");
  test::writeFile("data/applications/pixolet.desktop",
                  "[Desktop Entry]\nType=Application\nName=Pixolet\nExec=pixolet %f\n"
                  "MimeType=image/png;image/jpeg;\n");
  test::writeFile("config/mimeapps.list", "[Default Applications]\nimage/png=pixolet.desktop;\n");
  const struct {
    const char* ext;
    bool open, edit;
  } cases[] = {
      {".png", true, true},    // Look opens (Pixolet, the default, left out), Paint edits
      {".gif", true, false},   // a viewer only
      {".jpg", false, false},  // only Pixolet
      {".xyz", false, false},
  };
  // .png: Look gives open and Paint gives edit, with the program's default skipped; .gif has only
  // Look, so open alone; .jpg has only the program's own entry, so nothing.
  for (const auto& c : cases) {
    const TAssociationVerbs v = AssociationVerbs(c.ext);
    EXPECT_EQ(v.open, c.open) << c.ext;
    EXPECT_EQ(v.edit, c.edit) << c.ext;
  }
  RegisterExtension(".png", "PNG Image");  // our own association in the hive changes nothing
  EXPECT_TRUE(AssociationVerbs(".png").open);

  // The path holds quotes, a semicolon and a shell substitution; the records show it arrives as
  // one argument, unexpanded.
  const std::string file = (test::home() / "my \"pics\"; $(id)" / "A b.PNG").string();
  ASSERT_TRUE(RunAssociationVerb(file, "open"));
  // Look's %f receives the plain path; Paint's %U receives a file URI after its fixed --open
  // argument.
  EXPECT_EQ(recorded(look), file + "\n");
  ASSERT_TRUE(RunAssociationVerb(file, "edit"));
  EXPECT_EQ(recorded(paint), "--open\n" + desktop::FileUri(file) + "\n");
  // No handler other than the program itself exists for .jpg, so running the verb reports false.
  EXPECT_FALSE(RunAssociationVerb(test::home() / "a.jpg", "open"));

  // A command of the hive runs first, as an argument list.
  setDefault(".gif", "giffile");
  // The hive's edit command takes priority over the desktop default for .gif; its quoted parts
  // become separate arguments, with %1 replaced by the path, spaces kept.
  setDefault("giffile\\Shell\\Edit\\Command", "\"" + paint.string() + "\" /e \"%1\"");
  ASSERT_TRUE(RunAssociationVerb(test::home() / "x y.gif", "edit"));
  EXPECT_EQ(recorded(paint), "/e\n" + (test::home() / "x y.gif").string() + "\n");
}

TEST_F(ShellRegistration, VerbAndJobTablesInstallAndRemove) {
  // Both job types use icon index 6.
  const std::string icon = dir() + "TamoIco.dll,6";
  const struct {
    const char* name;
    void (*install)();
    void (*remove)();
    std::map<std::string, std::string> keys;
  } cases[] = {
      {"browse",
       InstallBrowseVerbs,
       RemoveBrowseVerbs,
       {{"Directory\\Shell\\Pixol", "Browse with Pixolet"},
        {"Directory\\Shell\\Pixol\\Command", cmd()},
        {"Drive\\Shell\\Pixol", "Browse with Pixolet"},
        {"Drive\\Shell\\Pixol\\Command", cmd()},
        {"Applications\\Pixol.exe\\Shell\\Open", "Pixolet"},
        {"Applications\\Pixol.exe\\Shell\\Open\\Command", cmd()}}},
      {"jobs",
       InstallJobTypes,
       RemoveJobTypes,
       {{".pxc", "Pixol.pxc"},
        {"Pixol.pxc", "Pixolet Convertor"},
        {"Pixol.pxc\\DefaultIcon", icon},
        {".pxp", "Pixol.pxp"},
        {"Pixol.pxp", "Pixolet Plugin"},
        {"Pixol.pxp\\DefaultIcon", icon}}},
  };
  // A foreign verb under Directory\Shell must survive removal of the browse verbs, which the hive
  // comparison checks.
  setDefault("Directory\\Shell\\find", "Search");
  for (const auto& c : cases) {
    const auto before = dump(hkcr());
    c.install();
    for (const auto& [key, text] : c.keys) EXPECT_EQ(defaultOf(key), text) << c.name << key;
    c.remove();
    // Dumps omit keys that hold no values, so an empty Applications key left behind is checked
    // separately below.
    EXPECT_EQ(dump(hkcr()), before) << c.name;
  }
  InstallBrowseVerbs();
  EXPECT_TRUE(BrowseVerbsInstalled());
  RemoveBrowseVerbs();
  EXPECT_FALSE(BrowseVerbsInstalled());
  EXPECT_FALSE(hkcr().KeyExists("Applications\\Pixol.exe"));
}

TEST_F(ShellRegistration, ContextMenuActions) {
  const fs::path files[] = {desktop::DolphinServiceMenuFile(), desktop::NautilusScriptFile(),
                            desktop::NemoActionFile()};
  // Installing writes a handler entry whose Path is the executable, plus three desktop
  // context-menu files.
  InstallContextMenu();
  EXPECT_TRUE(ContextMenuInstalled());
  EXPECT_EQ(hkcr().ReadValue("*\\shellex\\ContextMenuHandlers\\Pixol", "Path")->text, exe());
  for (const auto& f : files) EXPECT_TRUE(fs::exists(f)) << f;
  // Only the first two files must be executable; the third is not checked for that.
  for (const auto& f : {files[0], files[1]})
    EXPECT_NE(fs::status(f).permissions() & fs::perms::owner_exec, fs::perms::none) << f;

  RemoveContextMenu();
  EXPECT_FALSE(ContextMenuInstalled());
  for (const auto& f : files) EXPECT_FALSE(fs::exists(f)) << f;
}

TEST_F(ShellRegistration, InstallThenUninstallRestoresTheHive) {
  // Existing foreign associations, one of them with a command, must come back unchanged after
  // uninstalling.
  setDefault(".jpg", "jpegfile");
  setDefault("jpegfile\\Shell\\Open\\Command", "viewer \"%1\"");
  setDefault(".png", "pngfile");
  setDefault(".txt", "txtfile");
  const auto before = dump(hkcr());

  InstallAll();
  // InstallAll takes over these 15 extensions, each with a description from its own table.
  for (const auto& ext : {".avi", ".bmp", ".gif", ".icl", ".ico", ".jfif", ".jpe", ".jpeg", ".jpg",
                          ".mid", ".midi", ".mpg", ".png", ".wav", ".wmf"})
    EXPECT_TRUE(IsOwnAssociation(ext)) << ext;
  EXPECT_EQ(defaultOf("Pixol.jpg"), "JPEG Image");
  EXPECT_EQ(defaultOf("Pixol.wmf"), "Windows Metafile");
  // .jpg remembers its foreign owner, while .bmp, which had none, remembers empty text.
  EXPECT_EQ(prevShell(".jpg"), "jpegfile");
  EXPECT_EQ(prevShell(".bmp"), "");
  EXPECT_TRUE(BrowseVerbsInstalled());
  EXPECT_TRUE(ContextMenuInstalled());
  EXPECT_TRUE(hkcr().KeyExists("Pixol.pxp"));
  EXPECT_TRUE(fs::exists(appsDir() / "pixolet.desktop"));
  EXPECT_TRUE(fs::exists(appsDir() / "pixolet-browse.desktop"));

  UninstallAll();
  // Uninstalling restores every value of the hive and removes the desktop entries and the
  // context-menu script.
  EXPECT_EQ(dump(hkcr()), before);
  EXPECT_FALSE(fs::exists(appsDir() / "pixolet.desktop"));
  EXPECT_FALSE(fs::exists(appsDir() / "pixolet-browse.desktop"));
  EXPECT_FALSE(fs::exists(desktop::NautilusScriptFile()));
}

TEST_F(ShellRegistration, DesktopEntriesFollowTheHive) {
  const auto entry = appsDir() / "pixolet.desktop";
  const auto browse = appsDir() / "pixolet-browse.desktop";
  const auto icon =
      test::home() / "data" / "icons" / "hicolor" / "256x256" / "apps" / "pixolet.png";
  // After each change, NotifyAssociationsChanged brings the desktop files into line: in these
  // steps the main entry and its icon exist while an extension is own or browse verbs are
  // installed, the browse entry exists only with browse verbs, and job types alone create neither.
  const struct {
    const char* step;
    void (*change)();
    bool entry, browse;
  } steps[] = {
      {"png associated", [] { RegisterExtension(".png", "PNG"); }, true, false},
      {"browse verbs", InstallBrowseVerbs, true, true},
      {"png given back", [] { UnregisterExtension(".png"); }, true, true},
      {"browse removed", RemoveBrowseVerbs, false, false},
      {"job types only", InstallJobTypes, false, false},
  };
  for (const auto& s : steps) {
    s.change();
    NotifyAssociationsChanged();
    EXPECT_EQ(fs::exists(entry), s.entry) << s.step;
    EXPECT_EQ(fs::exists(browse), s.browse) << s.step;
    EXPECT_EQ(fs::exists(icon), s.entry) << s.step;  // the menus find the entry's icon
  }

  RegisterExtension(".png", "PNG");
  InstallBrowseVerbs();
  NotifyAssociationsChanged();
  const std::string text = test::readFile(entry);
  for (const char* line : {"Name=Pixolet\n", "Icon=pixolet\n", "Terminal=false\n",
                           "Type=Application\n", "Categories=Graphics;Viewer;AudioVideo;\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // The Exec line quotes the executable through DesktopExecArg and passes a single local file with
  // %f.
  EXPECT_NE(text.find("Exec=" + desktop::DesktopExecArg(exe()) + " %f\n"), std::string::npos);
  // Every kind the program opens is offered, associated or not.
  for (const char* mime :
       {"image/jpeg;", "image/png;", "audio/midi;", "video/x-msvideo;", "text/plain;",
        "application/x-ms-dos-executable;", "image/vnd.microsoft.icon;"})
    EXPECT_NE(text.find(mime), std::string::npos) << mime;
  // The browse entry handles folders and is hidden from menus.
  const std::string b = test::readFile(browse);
  for (const char* line :
       {"Name=Browse with Pixolet\n", "MimeType=inode/directory;\n", "NoDisplay=true\n"})
    EXPECT_NE(b.find(line), std::string::npos) << line;
}

TEST_F(ShellRegistration, MimeAppsRoundTrip) {
  // The originals cover comments and other groups, CRLF text with only [Added Associations],
  // spaces around '=' with no final newline, and no file at all.
  const std::optional<std::string> originals[] = {
      "# chosen by me\n"
      "[Default Applications]\n"
      "image/png=org.gnome.eog.desktop;\n"
      "text/html=firefox.desktop;\n"
      "\n"
      "[Added Associations]\n"
      "image/png=org.gnome.eog.desktop;gimp.desktop;\n",
      "[Added Associations]\r\nimage/gif=gimp.desktop;\r\n",
      "[Default Applications]\nimage/jpeg = gimp.desktop;eog.desktop;",
      std::nullopt,
  };
  for (const auto& original : originals) {
    fs::remove(mimeApps());
    // Clears the remembered desktop defaults so that each case starts fresh.
    RegistryRoot(HKey::CurrentUser).DeleteTree(std::string(kRegBase) + "PrevDesktop");
    if (original) test::writeFile(mimeApps().lexically_relative(test::home()), *original);

    InstallAll();
    const std::string installed = test::readFile(mimeApps());
    const auto defaults = defaultApplications(installed);
    // Each listed MIME type must appear exactly once with the program's entry as default; a
    // duplicate or a missing entry gives empty text and fails.
    for (const char* mime : {"image/jpeg", "image/bmp", "image/png", "audio/midi", "video/mpeg",
                             "image/vnd.microsoft.icon", "audio/x-wav"})
      EXPECT_EQ(defaults.count(mime) == 1 ? defaults.find(mime)->second : "", "pixolet.desktop;")
          << mime;
    if (original && original->find("firefox") != std::string::npos) {
      // The displaced png default is remembered under PrevDesktop, while unrelated entries stay in
      // place.
      EXPECT_EQ(remembered("PrevDesktop", "image/png"), "org.gnome.eog.desktop;");
      EXPECT_NE(installed.find("text/html=firefox.desktop;\n"), std::string::npos);
    }

    UninstallAll();
    // Uninstalling restores the file byte for byte, or removes it when there was none before.
    EXPECT_EQ(fs::exists(mimeApps()), original.has_value());
    if (original) {
      EXPECT_EQ(test::readFile(mimeApps()), *original);
    }
  }
}

TEST_F(ShellRegistration, SharedMimeTypeStaysWhileAnyExtensionIsOwn) {
  // image/jpeg is shared by .jpg and .jpeg.
  test::writeFile(mimeApps().lexically_relative(test::home()),
                  "[Default Applications]\nimage/jpeg=gimp.desktop;\n");
  RegisterExtension(".jpg", "JPEG");
  RegisterExtension(".jpeg", "JPEG");
  NotifyAssociationsChanged();
  EXPECT_EQ(test::readFile(mimeApps()), "[Default Applications]\nimage/jpeg=pixolet.desktop;\n");

  UnregisterExtension(".jpg");
  NotifyAssociationsChanged();
  // With .jpeg still own, the MIME default stays the program's.
  EXPECT_EQ(test::readFile(mimeApps()), "[Default Applications]\nimage/jpeg=pixolet.desktop;\n");

  UnregisterExtension(".jpeg");
  NotifyAssociationsChanged();
  // Only when the last extension sharing the type is given back is the remembered default
  // restored, and the memory of it cleared.
  EXPECT_EQ(test::readFile(mimeApps()), "[Default Applications]\nimage/jpeg=gimp.desktop;\n");
  EXPECT_EQ(remembered("PrevDesktop", "image/jpeg"), "<none>");
}

}  // namespace
}  // namespace pixolet
