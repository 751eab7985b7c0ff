#pragma once
// Keys the main window sees before its controls: Enter on the folder tree collapses the
// selected node if it is expanded and expands it otherwise. User-interface thread only.

namespace pixolet {

class TShellTreeView;

// Installs the key handling on the tree; it lives as long as the tree.
void InstallMainKeys(TShellTreeView* tree);

}  // namespace pixolet
