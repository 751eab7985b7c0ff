#pragma once
// Desktop entries of other applications (freedesktop.org Desktop Entry specification): reading
// the keys the "open" and "edit" verbs need, and the argument list an entry's Exec key gives for
// one file. Nothing here runs a shell: the arguments go to the program as they are.
//
// Any thread; nothing throws (a file that cannot be read or an entry that is not a usable
// application gives nullopt).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixolet::desktop {

struct TDesktopApp {
  std::string id;              // "org.gnome.eog.desktop": path below "applications", '/' -> '-'
  std::filesystem::path file;  // the entry itself
  std::string name;            // Name (untranslated)
  std::string exec;            // Exec with the string escapes undone, field codes kept
  std::string icon;
  std::vector<std::string> categories;
  std::vector<std::string> mimeTypes;
  bool terminal = false;  // runs in a terminal
  bool hidden = false;    // Hidden=true: deleted, it masks entries of the same id below
};

// The [Desktop Entry] group of a file. nullopt when the file cannot be read, or holds no group.
// An entry that is not of Type Application, or has no Exec, comes back hidden.
std::optional<TDesktopApp> ReadDesktopEntry(const std::filesystem::path& file, std::string id);

// A string value with its escapes (\s \n \t \r \\) undone.
std::string UnescapeDesktopString(std::string_view value);

// The argument list of an Exec value (escapes already undone) for one local file: quoting
// undone, field codes expanded (%f %F the path, %u %U its file URI, %i the icon, %c the name, %k
// the entry's file, %% a percent sign; the deprecated ones removed); the path is appended when
// the line names no file. nullopt for a line that breaks the rules (an open quote, an unknown
// field code, no program).
std::optional<std::vector<std::string>> ExecArguments(const TDesktopApp& app,
                                                      const std::string& file);

// "file://" and the path, percent-encoded.
std::string FileUri(std::string_view path);

// An editor rather than a viewer or player: a category of editing programs (TextEditor,
// RasterGraphics, VectorGraphics, 2DGraphics, 3DGraphics, AudioVideoEditing) and none of
// Viewer and Player.
bool IsEditor(const TDesktopApp& app);

}  // namespace pixolet::desktop
