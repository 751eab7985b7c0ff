#pragma once
// Keeps the desktop's screen saver (and its blanking and locking) off while something runs that
// people watch without touching the keyboard, such as the slideshow: an Inhibit request to
// org.freedesktop.ScreenSaver on the session bus (GNOME, KDE Plasma, Xfce, Cinnamon, MATE, and
// the desktop portals' bridges serve it), UnInhibit with its cookie afterwards. The bus ends the
// request itself if the program dies.
//
// No call waits: the cookie arrives through the event loop, and a Release before it comes
// gives it back as soon as it does. Without a session bus or a screen saver service nothing
// happens, and nothing fails. User-interface thread; needs the Qt event loop.

#include <memory>

class QString;

namespace pixolet::desktop {

class TScreenSaverInhibitor {
 public:
  TScreenSaverInhibitor();
  ~TScreenSaverInhibitor();  // releases
  TScreenSaverInhibitor(const TScreenSaverInhibitor&) = delete;
  TScreenSaverInhibitor& operator=(const TScreenSaverInhibitor&) = delete;

  // Asks once; a second call before Release does nothing.
  void Inhibit(const QString& application, const QString& reason);
  void Release();
  // Whether the screen saver answered and holds our request now.
  bool Inhibited() const;

  struct TState;

 private:
  std::shared_ptr<TState> state_;
};

}  // namespace pixolet::desktop
