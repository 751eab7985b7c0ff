#pragma once
// The desktop file manager's properties window for a file or folder, asked for over D-Bus
// (org.freedesktop.FileManager1.ShowItemProperties, which Nautilus, Dolphin, Nemo, Caja and
// Thunar serve). The call does not wait: a file manager that is D-Bus-activatable may take
// seconds to start. User-interface thread; needs the Qt event loop.

#include <functional>
#include <string>

class QObject;

namespace pixolet::desktop {

// Asks the file manager to show the item's properties. When no session bus or no file manager
// is there, or the call fails, `fallback` runs instead (at once, or later from the event loop).
// Nothing runs after `context` is destroyed.
void ShowItemProperties(const std::string& path, QObject* context, std::function<void()> fallback);

}  // namespace pixolet::desktop
