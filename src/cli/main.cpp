// pixolet-cli: the program's engines without a window, for scripts, tests and benchmarks.

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"

using namespace pixolet::cli;

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    PrintUsage(std::cout);
    return argc < 2 ? 2 : 0;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& c : Commands())
    if (c.name == argv[1]) return c.run(args, std::cout, std::cerr);
  std::cerr << "pixolet-cli: unknown command \"" << argv[1] << "\"\n";
  PrintUsage(std::cerr);
  return 2;
}
