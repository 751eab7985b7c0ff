#pragma once
// Which applications the desktop uses for a MIME type (freedesktop.org "Association between MIME
// types and applications"), and the "open" and "edit" applications of a file extension that
// the Shell Open and Shell Edit commands run.
//
// Sources, in order of precedence: mimeapps.list (and "<desktop>-mimeapps.list" for each name
// of XDG_CURRENT_DESKTOP) in XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME/applications and
// XDG_DATA_DIRS/applications, and the desktop entries below each applications folder with their
// MimeType key. The default is the first installed entry a [Default Applications] line names
// that no [Removed Associations] line of the same or a higher source removes; then come
// [Added Associations] and the entries that declare the type, less those removed by a source of
// higher precedence or by the same list. A type's parent types
// (mime/subclasses) and aliases (mime/aliases) count as well. File extensions map to types by
// the shared-mime-info globs (mime/globs2) and our own table (MimeTypesOf).
//
// What is read is kept and read again when any of those files or folders changes. Any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/DesktopEntry.h"

namespace pixolet::desktop {

// The usable applications for the type, most preferred first, each once; hidden entries and
// those whose program cannot be found are left out.
std::vector<TDesktopApp> ApplicationsFor(std::string_view mime);

// The types of a file extension (".jpg", any case): the globs' first, then our table's.
std::vector<std::string> MimeTypesOfExtension(std::string_view ext);

struct TDesktopVerbs {
  std::optional<TDesktopApp> open;  // the most preferred application
  std::optional<TDesktopApp> edit;  // the most preferred one that IsEditor
};
// The verbs for the extension's types. Pixolet's own entries (and any entry that runs this
// executable) and entries that need a terminal are left out.
TDesktopVerbs DesktopVerbsForExtension(std::string_view ext);

// Starts the application on the file (ExecArguments, no shell); false when it did not start.
bool LaunchApplication(const TDesktopApp& app, const std::string& file);

}  // namespace pixolet::desktop
