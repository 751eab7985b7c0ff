// pixolet-cli: the program's engines without a window, for scripts, tests and benchmarks.

#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <QGuiApplication>

#include "Graphs/Metafile/FormatWMF.h"
#include "cli/Commands.h"

using namespace pixolet::cli;

namespace {

std::thread::id gMainThread;

// Metafile text needs fonts, that is a QGuiApplication: it starts, offscreen, only when a
// metafile is decoded, so that other decodes stay free of it. It is made on the main thread
// only: the application is destroyed at exit on the main thread, and one made on a decode
// worker crashes there. Commands that decode on workers start it before their workers run
// (StartMetafileDrawing); a reader made on a worker without it draws no text.
void StartOffscreenGui() {
  if (QCoreApplication::instance() || std::this_thread::get_id() != gMainThread) return;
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
  gMainThread = std::this_thread::get_id();
  pixolet::RegisterMetafileReader(StartOffscreenGui);
  SetMetafileStarter(StartOffscreenGui);
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& c : Commands()) {
    if (c.name != argv[1]) continue;
    // The commands print what fails per file; this catches what fails beyond them (memory).
    try {
      return c.run(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
      std::cerr << "pixolet-cli: " << FailureMessage(e) << '\n';
      return 1;
    }
  }
  std::cerr << "pixolet-cli: unknown command \"" << argv[1] << "\"\n";
  PrintUsage(std::cerr);
  return 2;
}
