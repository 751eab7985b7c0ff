#pragma once
// Every test runs in a fresh temporary home: PIXOLET_HOME, HOME and the XDG folders point into
// a new empty folder that is removed after the test, and LC_ALL is C.UTF-8 (names sort by the
// locale). GoogleTest programs that link test_support get it for every test; Qt Test programs
// call makeFreshHome() in init() and removeFreshHome() in cleanup().

#include <filesystem>
#include <string>

namespace pixolet::test {

void makeFreshHome();
void removeFreshHome();

// The current test's temporary folder.
std::filesystem::path home();

// Writes a file below home() (creating folders) and returns its path.
std::filesystem::path writeFile(const std::filesystem::path& relative, const std::string& text);

std::string readFile(const std::filesystem::path& file);

}  // namespace pixolet::test
