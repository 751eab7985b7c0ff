/*
 * Recognises the three program switches, runs each one found through a replaceable runner, and
 * turns the first argument into the path the program opens.
 */
#include "app/CommandLine.h"

#include <exception>
#include <filesystem>

#include "platform/text/TextUtil.h"
#include "settings/RegStore.h"
#include "settings/ShellRegistration.h"

namespace pixolet {

std::optional<TSwitch> MatchSwitch(std::string_view arg) {
  if (EqualsIgnoreCase(arg, "/INSTALL")) return TSwitch::Install;
  if (EqualsIgnoreCase(arg, "/UNINSTALL")) return TSwitch::Uninstall;
  if (EqualsIgnoreCase(arg, "/CLEAR")) return TSwitch::Clear;
  return std::nullopt;
}

void ClearLayout() {
  for (const char* section : {"Panel Folders", "Panel Viewer", "Panel Basket", "Panel Image Tools",
                              "Panel Video Capture", "Dock Sites"})
    RegDeleteSection(section);
}

TSwitchRunner DefaultSwitchRunner() {
  return [](TSwitch s) {
    switch (s) {
      case TSwitch::Install:
        InstallAll();
        break;
      case TSwitch::Uninstall:
        UninstallAll();
        break;
      case TSwitch::Clear:
        ClearLayout();
        break;
    }
  };
}

std::optional<int> RunSwitches(const std::vector<std::string>& args, std::ostream& err,
                               const TSwitchRunner& run) {
  bool anySwitch = false;
  // Arguments that are not switches are skipped without touching the exit code; only
  // std::exception is caught and reported, anything else propagates.
  for (const auto& arg : args) {
    auto s = MatchSwitch(arg);
    if (!s) continue;
    anySwitch = true;
    try {
      run(*s);
    } catch (const std::exception& e) {
      err << "pixolet: " << arg << " failed: " << e.what() << '\n';
      return 1;
    }
  }
  return anySwitch ? std::optional<int>(0) : std::nullopt;
}

std::string PathArgument(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  std::string p(Trim(RemoveQuotes(args.front())));
  if (p.empty()) return p;
  std::error_code ec;
  std::filesystem::path path(p);
  if (path.is_relative()) {
    // When making the path absolute fails, the relative text is kept as it is; an argument that is
    // already absolute is not normalised.
    auto abs = std::filesystem::absolute(path, ec);
    if (!ec) p = abs.lexically_normal().string();
  }
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace pixolet
