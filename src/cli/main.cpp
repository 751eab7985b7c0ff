// pixolet-cli: the program's engines without a window, for scripts, tests and benchmarks.

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "Graphs/Metafile/FormatWMF.h"
#include "cli/Commands.h"

using namespace pixolet::cli;

namespace {

// Metafile text needs fonts, that is a QGuiApplication: it starts, offscreen, only when a
// metafile reader is made, so that other decodes stay free of it.
void StartOffscreenGui() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "pixolet-cli";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's start-up notices (no runtime folder, ...) are not the command's output.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << text.toStdString() << '\n';
  });
  static QGuiApplication app(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    PrintUsage(std::cout);
    return argc < 2 ? 2 : 0;
  }
  pixolet::RegisterMetafileReader(StartOffscreenGui);
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& c : Commands())
    if (c.name == argv[1]) return c.run(args, std::cout, std::cerr);
  std::cerr << "pixolet-cli: unknown command \"" << argv[1] << "\"\n";
  PrintUsage(std::cerr);
  return 2;
}
