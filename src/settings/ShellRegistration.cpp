/*
 * Writes the program's file associations, browse verbs, job types and context-menu key into
 * HKEY_CLASSES_ROOT, and reads them back to decide what the program owns. RegisterExtension first
 * records the extension's current type under PrevShell in the settings hive, then points the
 * extension at a type named "Pixol" + extension. UnregisterExtension restores that record or
 * deletes what was added. NotifyAssociationsChanged rebuilds the desktop's view from the hive, so
 * it runs after the hive edits in InstallAll and UninstallAll. AssociationVerbs and
 * RunAssociationVerb look for another program's commands in the hive first and the desktop's
 * applications second.
 */
#include "settings/ShellRegistration.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <vector>

#include "platform/desktop/DesktopExport.h"
#include "platform/desktop/MimeApps.h"
#include "platform/desktop/ProcessRunner.h"
#include "platform/log/Log.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/text/TextUtil.h"
#include "settings/FileKinds.h"
#include "settings/RegStore.h"

namespace pixolet {

namespace {

constexpr std::string_view kPrevShell = "PrevShell";
constexpr std::string_view kPrevDesktop = "PrevDesktop";
constexpr std::string_view kContextMenuKey = "*\\shellex\\ContextMenuHandlers\\Pixol";
constexpr std::string_view kDirectoryVerb = "Directory\\Shell\\Pixol";
constexpr std::string_view kDriveVerb = "Drive\\Shell\\Pixol";
constexpr std::string_view kApplicationKey = "Applications\\Pixol.exe";
// The lookups read through a buffer of this many characters; a longer value does not fit and
// reads as empty, as a failed read does.
constexpr size_t kMaxValueChars = 512;

RegistryHive& Classes() {
  return RegistryRoot(HKey::ClassesRoot);
}

std::string ExeText() {
  return paths::ExecutablePath().string();
}

// The folder with a trailing separator; "/" on this system where the stored texts had "\".
std::string DirText() {
  std::string dir = paths::ExecutablePath().parent_path().string();
  // An empty folder becomes "/"; one already ending in "/" is left alone.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string CmdText() {
  return ExeText() + " \"%1\"";
}

std::string TamoIcon(int index) {
  return DirText() + "TamoIco.dll," + std::to_string(index);
}

// Counts UTF-8 characters by counting the bytes that are not continuation bytes (10xxxxxx): "é" is
// two bytes and one character.
size_t CharCount(std::string_view utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// %NAME% becomes the variable's value; an unknown name stays as written.
std::string ExpandEnvironment(std::string_view s) {
  // Each %...% pair is replaced in turn: with HOME=/home/u, "%HOME%/x" gives "/home/u/x". "%%"
  // stays as written, and a lone "%" without a partner ends the scan and is kept with the rest.
  std::string out;
  while (!s.empty()) {
    const size_t open = s.find('%');
    if (open == std::string_view::npos) break;
    const size_t close = s.find('%', open + 1);
    if (close == std::string_view::npos) break;
    out.append(s.substr(0, open));
    const std::string name(s.substr(open + 1, close - open - 1));
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value)
      out += value;
    else
      out.append(s.substr(open, close - open + 1));
    s.remove_prefix(close + 1);
  }
  out.append(s);
  return out;
}

// Reads the key's unnamed default value, which the trailing backslash selects. Non-string types
// read as empty, and REG_EXPAND_SZ text is expanded only after the length check.
std::string ReadDefault(std::string_view key) {
  RegValueText v = ReadRegValueText(HKey::ClassesRoot, std::string(key) + "\\");
  if (v.type != REG_SZ && v.type != REG_EXPAND_SZ) return {};
  if (CharCount(v.text) > kMaxValueChars) return {};
  return v.type == REG_EXPAND_SZ ? ExpandEnvironment(v.text) : v.text;
}

void SetDefault(const std::string& key, std::string text) {
  Classes().WriteValue(key, "", RegValue::Sz(std::move(text)));
}

std::string TypeName(std::string_view ext) {
  // The type name keeps the dot: ".png" gives "Pixol.png".
  return "Pixol" + std::string(ext);
}

int IconIndex(std::string_view ext) {
  // The named extensions are tested before the IsImageFile catch-all so they keep their own index.
  // An extension of no known kind falls back to 0, the same index as ".bmp".
  const std::string e = LowerExt(ext);
  if (e == ".bmp") return 0;
  if (e == ".jpg" || e == ".jpeg" || e == ".jpe" || e == ".jfif") return 1;
  if (e == ".gif") return 2;
  if (IsImageFile(e)) return 3;
  if (IsAudioFile(e)) return 4;
  if (IsVideoFile(e)) return 5;
  return 0;
}

constexpr int kJobTypeIcon = 6;

// Every extension the program opens, each once.
std::vector<std::string> OpenableExtensions() {
  std::vector<std::string> out;
  for (std::string_view list :
       {kImageExtList, kAudioExtList, kVideoExtList, kTextExtList, kIconContainerExtList}) {
    // Duplicates are dropped by exact, case-sensitive comparison, keeping the position of the
    // first list that names the extension.
    for (std::string_view e : SplitNonEmpty(list, ' '))
      if (std::find(out.begin(), out.end(), e) == out.end()) out.emplace_back(e);
  }
  return out;
}

// The desktop defaults we replace are kept beside "PrevShell", by MIME type.
desktop::TRememberedDefaults RememberedDefaults() {
  desktop::TRememberedDefaults r;
  // An empty answer means nothing was remembered for that MIME type.
  r.recall = [](const std::string& mime) { return RegReadStr(kPrevDesktop, mime, ""); };
  // Throws: a default we could not note down must not be replaced.
  r.remember = [](const std::string& mime, const std::string& previous) {
    WriteRegValueText(HKey::CurrentUser,
                      std::string(kRegBase) + std::string(kPrevDesktop) + "\\" + mime, previous,
                      REG_SZ);
  };
  r.forget = [](const std::string& mime) {
    try {
      RegistryRoot(HKey::CurrentUser)
          .DeleteValue(std::string(kRegBase) + std::string(kPrevDesktop), mime);
    } catch (const std::exception& e) {
      LogLine("remembered default for " + mime + " not removed: " + e.what());
    }
  };
  return r;
}

// The comparison ignores case, so a type written as "pixol.PNG" still counts as ours for ".png".
bool IsOwnAssociationOf(std::string_view ext, const std::string& type) {
  return EqualsIgnoreCase(type, TypeName(ext));
}

// The verbs the extension's type has in the hive.
TAssociationVerbs HiveVerbs(std::string_view ext) {
  const std::string type = ReadDefault(ext);
  if (type.empty()) return {};
  TAssociationVerbs verbs;
  // Open is withheld for our own type so the program is never offered as the other viewer; edit
  // has no such check.
  verbs.open =
      Classes().KeyExists(type + "\\Shell\\Open\\Command") && !IsOwnAssociationOf(ext, type);
  verbs.edit = Classes().KeyExists(type + "\\Shell\\Edit\\Command");
  return verbs;
}

// A command of the hive ("viewer \"%1\"") as arguments: words split at blanks outside double
// quotes, %1 and %L replaced by the file, which is appended when the command names none.
std::vector<std::string> CommandArguments(std::string_view command, const std::string& file) {
  std::vector<std::string> args;
  std::string word;
  bool inWord = false, inQuotes = false, named = false;
  // For example, `viewer "%1"` with the file "/a b.png" gives [viewer, /a b.png]. Quotes are
  // dropped but keep blanks inside a word, and a bare "" still yields an empty argument.
  for (size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == '"') {
      inQuotes = !inQuotes;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (inWord) args.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else if (c == '%' && i + 1 < command.size() &&
               (command[i + 1] == '1' || command[i + 1] == 'L' || command[i + 1] == 'l')) {
      word += file;
      named = inWord = true;
      ++i;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) args.push_back(std::move(word));
  // Only a non-empty command gets the file appended, so `viewer` alone becomes [viewer, file] and
  // an empty command yields no arguments.
  if (!args.empty() && !named) args.push_back(file);
  return args;
}

}  // namespace

bool IsOwnAssociation(std::string_view ext) {
  return IsOwnAssociationOf(ext, ReadDefault(ext));
}

TAssociationVerbs AssociationVerbs(std::string_view ext) {
  TAssociationVerbs verbs = HiveVerbs(ext);
  // The desktop is asked only when the hive lacks a verb, and a verb found in either source
  // counts.
  if (verbs.open && verbs.edit) return verbs;
  const desktop::TDesktopVerbs other = desktop::DesktopVerbsForExtension(ext);
  verbs.open = verbs.open || other.open;
  verbs.edit = verbs.edit || other.edit;
  return verbs;
}

bool RunAssociationVerb(const std::string& file, std::string_view verb) {
  const std::string ext = LowerExt(file);
  if (ext.empty()) return false;
  const bool open = EqualsIgnoreCase(verb, "open");
  const TAssociationVerbs hive = HiveVerbs(ext);
  if (open ? hive.open : hive.edit) {
    // Two lookups: the extension's default value gives its type, and that type's command key gives
    // the command line.
    const std::string command = ReadDefault(
        ReadDefault(ext) + (open ? "\\Shell\\Open\\Command" : "\\Shell\\Edit\\Command"));
    const std::vector<std::string> args = CommandArguments(command, file);
    // The first word is the program and the rest are its arguments. An empty command line starts
    // nothing and returns false.
    return !args.empty() && process::StartDetached(args.front(), {args.begin() + 1, args.end()});
  }
  const desktop::TDesktopVerbs other = desktop::DesktopVerbsForExtension(ext);
  const auto& app = open ? other.open : other.edit;
  return app && desktop::LaunchApplication(*app, file);
}

std::string DialogAssociationDescription(std::string_view ext) {
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  return "Pixolet " + AsciiUpper(ext) + " Files";
}

void RegisterExtension(std::string_view ext, std::string_view description) {
  // Returning when the extension is already ours keeps PrevShell from being overwritten with our
  // own type name, which would lose the real previous owner.
  if (IsOwnAssociation(ext)) return;
  // Unlike other settings, a previous owner that cannot be noted down must stop the takeover.
  WriteRegValueText(HKey::CurrentUser,
                    std::string(kRegBase) + std::string(kPrevShell) + "\\" + std::string(ext),
                    ReadDefault(ext), REG_SZ);
  // The record above is written even when ReadDefault found nothing, and its empty text later
  // sends UnregisterExtension to the delete branch.
  const std::string e(ext);
  const std::string type = TypeName(ext);
  SetDefault(e, type);
  SetDefault(type, std::string(description));
  // Icon files name themselves ("%1") so each file supplies its own icon; other files get an index
  // into TamoIco.dll.
  SetDefault(type + "\\DefaultIcon", IsIconFile(ext) ? "%1" : TamoIcon(IconIndex(ext)));
  SetDefault(type + "\\Shell", "Open");
  SetDefault(type + "\\Shell\\Open", "Open with Pixolet");
  SetDefault(type + "\\Shell\\Open\\Command", CmdText());
}

void UnregisterExtension(std::string_view ext) {
  // An empty or missing PrevShell record means there is no previous owner to restore.
  const std::string previous = RegReadStr(kPrevShell, ext, "");
  const std::string e(ext);
  const std::string type = TypeName(ext);
  if (!previous.empty()) {
    // With the extension key gone there is nothing to restore into, and the added type is left in
    // place.
    if (!Classes().KeyExists(e)) return;
    SetDefault(e, previous);
    // The type we added is referenced by nothing now; removing it lets an uninstallation take
    // away everything the installation added.
    if (!EqualsIgnoreCase(previous, type)) Classes().DeleteTree(type);
  } else if (IsOwnAssociation(ext)) {
    // With no recorded owner, the extension key and our type are both removed, but only while the
    // extension still points at our type.
    Classes().DeleteTree(e);
    Classes().DeleteTree(type);
  }
}

bool BrowseVerbsInstalled() {
  return Classes().KeyExists(kDirectoryVerb);
}

void InstallBrowseVerbs() {
  // Folders, drives and the application key all get the same command line, with the chosen item as
  // %1.
  const std::string cmd = CmdText();
  SetDefault(std::string(kDirectoryVerb), "Browse with Pixolet");
  SetDefault(std::string(kDirectoryVerb) + "\\Command", cmd);
  SetDefault(std::string(kDriveVerb), "Browse with Pixolet");
  SetDefault(std::string(kDriveVerb) + "\\Command", cmd);
  SetDefault(std::string(kApplicationKey) + "\\Shell\\Open", "Pixolet");
  SetDefault(std::string(kApplicationKey) + "\\Shell\\Open\\Command", cmd);
}

void RemoveBrowseVerbs() {
  for (std::string_view key : {kDirectoryVerb, kDriveVerb, kApplicationKey})
    Classes().DeleteTree(key);
}

void InstallJobTypes() {
  // Both job types share one icon index and are given no open command.
  SetDefault(".pxc", "Pixol.pxc");
  SetDefault("Pixol.pxc", "Pixolet Convertor");
  SetDefault("Pixol.pxc\\DefaultIcon", TamoIcon(kJobTypeIcon));
  SetDefault(".pxp", "Pixol.pxp");
  SetDefault("Pixol.pxp", "Pixolet Plugin");
  SetDefault("Pixol.pxp\\DefaultIcon", TamoIcon(kJobTypeIcon));
}

void RemoveJobTypes() {
  for (std::string_view key : {".pxc", "Pixol.pxc", ".pxp", "Pixol.pxp"}) Classes().DeleteTree(key);
}

bool ContextMenuInstalled() {
  return Classes().KeyExists(kContextMenuKey);
}

// The context-menu library registered itself on the other system; here the file managers'
// action files are that registration. Like the library's, their success is not checked.
void InstallContextMenu() {
  desktop::InstallFileManagerActions(paths::ExecutablePath());
  // This value lives under the key that ContextMenuInstalled checks for.
  Classes().WriteValue(kContextMenuKey, "Path", RegValue::Sz(ExeText()));
}

// Unregistering the library removed its handler key; we do the same.
void RemoveContextMenu() {
  desktop::RemoveFileManagerActions();
  Classes().DeleteTree(kContextMenuKey);
}

void NotifyAssociationsChanged() {
  desktop::TDesktopAssociations state;
  state.executable = paths::ExecutablePath();
  state.openableExtensions = OpenableExtensions();
  // Ownership is read back from the hive for each extension, so only extensions still pointing at
  // our type are exported.
  for (const std::string& ext : state.openableExtensions)
    if (IsOwnAssociation(ext)) state.ownExtensions.push_back(ext);
  state.browseWith = BrowseVerbsInstalled();
  // Registered is true while any of the program's keys remain, even when no extension is owned.
  state.registered = !state.ownExtensions.empty() || state.browseWith ||
                     Classes().KeyExists(kDriveVerb) || Classes().KeyExists(kApplicationKey);
  desktop::ExportAssociations(state, RememberedDefaults());
}

void InstallAll() {
  InstallBrowseVerbs();
  InstallJobTypes();
  for (const DefaultAssociation& a : InstallAssociations())
    if (GetFileKind(a.ext) != fkUnknown) RegisterExtension(a.ext, a.description);
  NotifyAssociationsChanged();
  InstallContextMenu();
}

void UninstallAll() {
  RemoveBrowseVerbs();
  RemoveJobTypes();
  // An extension that has no PrevShell record and is not owned by the program is left untouched.
  for (const std::string& ext : UninstallExtensions()) UnregisterExtension(ext);
  NotifyAssociationsChanged();
  RemoveContextMenu();
}

}  // namespace pixolet
