#pragma once
// The command line: the switches that install, uninstall or reset the program and end it, and
// the path to open. No windows here: this runs before the application object exists.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pixolet {

enum class TSwitch { Install, Uninstall, Clear };

// "/INSTALL", "/UNINSTALL", "/CLEAR" in any letter case.
std::optional<TSwitch> MatchSwitch(std::string_view arg);

// Deletes the six registry sections of the window layout.
void ClearLayout();

using TSwitchRunner = std::function<void(TSwitch)>;
TSwitchRunner DefaultSwitchRunner();

// Runs every switch among the arguments, in order. nullopt when none was a switch (the program
// goes on); otherwise the exit code: 0, or 1 after a switch failed (the reason goes to err and
// later switches do not run).
std::optional<int> RunSwitches(const std::vector<std::string>& args, std::ostream& err,
                               const TSwitchRunner& run = DefaultSwitchRunner());

// The first argument as the program opens it: double quotes removed, blanks trimmed, and a
// relative path made absolute against the working folder (the running instance that may get
// it has another one). Empty when there is no argument.
std::string PathArgument(const std::vector<std::string>& args);

}  // namespace pixolet
