#pragma once
// The desktop side of the program's file associations (freedesktop.org conventions):
//   $XDG_DATA_HOME/applications/pixolet.desktop         the application with every MIME type
//                                                        it opens, so it is offered in "Open With"
//   $XDG_DATA_HOME/applications/pixolet-browse.desktop  the "Browse with Pixolet" folder action
//   $XDG_CONFIG_HOME/mimeapps.list                      defaults for the associated MIME types
// and the file-manager actions "Open in Pixolet" for Dolphin, Nautilus and Nemo.
//
// The caller says what is registered (the registration hive is the truth); this unit only makes
// the desktop agree. mimeapps.list is the user's file: every line we do not own keeps its
// place and bytes, and it is replaced atomically. A default we replace is remembered through
// TRememberedDefaults so that it can be given back.
//
// User-interface thread. Failures of single files are logged and the rest still runs; only a
// remembered default that cannot be stored stops the mimeapps.list update (it is not touched).

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pixolet::desktop {

inline constexpr std::string_view kDesktopId = "pixolet.desktop";
inline constexpr std::string_view kBrowseDesktopId = "pixolet-browse.desktop";

// The shared-mime-info names for a file extension (".jpg", any case): the type its glob gives,
// or the one content detection gives a file of that format. Empty when the database knows none.
std::vector<std::string_view> MimeTypesOf(std::string_view ext);
// The types an own association of the extension makes Pixolet the default for: those of
// MimeTypesOf, except for formats that share a type with unrelated files.
std::vector<std::string_view> DefaultMimeTypesOf(std::string_view ext);

// Storage of the defaults we replaced, by MIME type. remember may throw; then mimeapps.list
// stays as it was.
struct TRememberedDefaults {
  std::function<std::string(const std::string& mime)> recall;  // "" when none
  std::function<void(const std::string& mime, const std::string& previous)> remember;
  std::function<void(const std::string& mime)> forget;
};

struct TDesktopAssociations {
  std::filesystem::path executable;
  bool registered = false;                      // anything of the program's is in the hive
  bool browseWith = false;                      // the folder verb is registered
  std::vector<std::string> openableExtensions;  // every extension the program opens
  std::vector<std::string> ownExtensions;       // extensions associated with the program
};

// Writes or removes the two desktop entries and updates mimeapps.list, then asks the desktop
// to refresh its cache of desktop entries (update-desktop-database, not waited for).
void ExportAssociations(const TDesktopAssociations& state, const TRememberedDefaults& remembered);

// The "Open in Pixolet" file-manager actions. Failures are logged.
void InstallFileManagerActions(const std::filesystem::path& executable);
void RemoveFileManagerActions();

// The file names of those actions, for callers that show or test them.
std::filesystem::path DolphinServiceMenuFile();
std::filesystem::path NautilusScriptFile();
std::filesystem::path NemoActionFile();

// Building blocks, public for tests.
// One argument of a desktop entry's Exec key, quoted and escaped as a string value.
std::string DesktopExecArg(std::string_view arg);
// One word quoted for the POSIX shell.
std::string ShellQuote(std::string_view word);
// [Default Applications] of a mimeapps.list text: the MIME types in ownMimes default to
// pixolet.desktop, any other that does is given back. Returns the new text.
std::string UpdateMimeApps(std::string_view text, const std::set<std::string>& ownMimes,
                           const TRememberedDefaults& remembered);

}  // namespace pixolet::desktop
