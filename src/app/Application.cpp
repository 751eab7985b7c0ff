#include "app/Application.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <typeinfo>

#include "platform/log/Log.h"

namespace pixolet {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("Pixolet");
  setApplicationDisplayName("Pixolet");
  setDesktopFileName("pixolet");
  // The window may hide in the notification area; only the Exit command ends the program.
  setQuitOnLastWindowClosed(false);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    LogLine(std::string("discarded error (") + typeid(e).name() + "): " + e.what());
  } catch (...) {
    LogLine("discarded error of unknown type");
  }
  return false;
}

namespace {

// A local X server listens on "/tmp/.X11-unix/X<n>", as a file or in the abstract namespace.
bool LocalXServerAnswers(const std::string& display) {
  const std::string number = display.substr(1, display.find('.') - 1);
  const std::string path = "/tmp/.X11-unix/X" + number;
  for (bool abstract : {true, false}) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;  // abstract names start with a NUL byte
    if (path.size() + offset >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path + offset, path.data(), path.size());
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
    ::close(fd);
    if (ok) return true;
  }
  return false;
}

}  // namespace

bool DisplayAvailable(std::string* why) {
  auto env = [](const char* n) {
    const char* v = std::getenv(n);
    return v ? std::string(v) : std::string();
  };
  const std::string platform = env("QT_QPA_PLATFORM");
  if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0)
    return true;  // offscreen, vnc, ...: Qt needs no display server

  const std::string wayland = env("WAYLAND_DISPLAY");
  if (!wayland.empty()) {
    std::filesystem::path socket = wayland;
    if (socket.is_relative()) socket = std::filesystem::path(env("XDG_RUNTIME_DIR")) / wayland;
    if (::access(socket.c_str(), F_OK) == 0) return true;
  }
  const std::string display = env("DISPLAY");
  if (!display.empty()) {
    // Remote displays ("host:0") cannot be checked cheaply here; let Qt try them.
    if (display.front() != ':' || LocalXServerAnswers(display)) return true;
    if (why) *why = "no graphical display: the X server " + display + " does not answer";
    return false;
  }
  if (why)
    *why = wayland.empty() ? "no graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set"
                           : "no graphical display: the Wayland socket " + wayland +
                                 " does not exist and DISPLAY is not set";
  return false;
}

}  // namespace pixolet
