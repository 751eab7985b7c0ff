#pragma once
// Keys the main window sees before its controls. User-interface thread only.
//
// The folder tree: Enter collapses the selected node if it is expanded and expands it
// otherwise.
//
// The image viewer and the thumbnail view, as users of image viewers expect: Space and
// Backspace (and Page Down and Page Up in the viewer) show the next and previous file of the
// folder (the thumbnail view steps itself), F11 shows the image viewer full screen and Escape
// or F11 leaves it, "1" and Ctrl+0 show the picture at its own size, Ctrl+Plus and Ctrl+Minus
// step through the scale list.

namespace pixolet {

class TShellTreeView;
class TThumbView;
class TViewerPanel;

// Installs the key handling on the tree; it lives as long as the tree.
void InstallMainKeys(TShellTreeView* tree);

// Installs the viewer keys on the thumbnail view and the panel's image viewer; they live as
// long as the panel.
void InstallViewerKeys(TThumbView* thumbs, TViewerPanel* panel);

}  // namespace pixolet
