#pragma once
// Registration of the program with the desktop through the HKEY_CLASSES_ROOT hive: file
// associations (remembering the previous owner in "PrevShell"), the "Browse with Pixolet"
// verbs, the application key, the two job file types and the context-menu handler.
// After the hive changes, NotifyAssociationsChanged() exports the program's associations to the
// desktop (desktop entry, folder action, mimeapps.list defaults).
//
// EXE is the running executable, CMD = EXE + " \"%1\"". Every write reaches the hive at once;
// a write that fails throws ERegistryWrite and ends the operation there (no rollback).
// User-interface thread.

#include <string>
#include <string_view>

namespace pixolet {

bool IsOwnAssociation(std::string_view ext);

struct TAssociationVerbs {
  bool open = false;
  bool edit = false;
};
// The verbs of the extension's type in the hive (open: it has an open command and is not our
// own association; edit: it has an edit command), or else the desktop's applications for the
// extension's MIME types (platform/desktop/MimeApps.h: open is the most preferred other
// application, edit the most preferred editor), Pixolet's own entries left out.
TAssociationVerbs AssociationVerbs(std::string_view ext);
// Runs the verb ("open" or "edit") on the file the way AssociationVerbs found it: the hive's
// command, else the desktop's application, each started with an argument list (no shell).
// False when nothing was started.
bool RunAssociationVerb(const std::string& file, std::string_view verb);

// "Pixolet " + extension without its dot in upper case + " Files".
std::string DialogAssociationDescription(std::string_view ext);

void RegisterExtension(std::string_view ext, std::string_view description);
void UnregisterExtension(std::string_view ext);

bool BrowseVerbsInstalled();
void InstallBrowseVerbs();
void RemoveBrowseVerbs();

void InstallJobTypes();
void RemoveJobTypes();

bool ContextMenuInstalled();
void InstallContextMenu();
void RemoveContextMenu();

// The association-changed notice: brings the desktop in line with the hive.
void NotifyAssociationsChanged();

void InstallAll();    // "/INSTALL"
void UninstallAll();  // "/UNINSTALL"

}  // namespace pixolet
