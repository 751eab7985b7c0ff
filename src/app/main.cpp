// pixolet: the program. Switches first, then the single-instance hand-over, then the window.

#include <malloc.h>

#include <iostream>
#include <string>
#include <vector>

#include "Graphs/ImageSource/ImageDLL.h"
#include "Graphs/Metafile/FormatWMF.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/FormMain.h"
#include "platform/instance/SingleInstance.h"
#include "platform/signals/TerminationSignals.h"
#include "settings/Config.h"

using namespace pixolet;

int main(int argc, char** argv) {
  // Browsing frees and allocates thousands of thumbnails per folder: giving that memory back to
  // the system between visits makes every reopen pay fresh page faults (half its time here).
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (auto code = RunSwitches(args, std::cerr)) return *code;

  const std::string path = PathArgument(args);
  InstanceLock lock;
  if (!lock.Held()) {
    // Another Pixolet runs: it takes the path (or comes back if minimised); this one ends.
    SendToRunningInstance(path);
    return 0;
  }

  std::string why;
  if (!DisplayAvailable(&why)) {
    std::cerr << "pixolet: cannot start: " << why
              << ".\nStart Pixolet from a desktop session; pixolet-cli works without one.\n";
    return 1;
  }

  TApplication app(argc, argv);
  RegisterMetafileReader();

  int code = 0;
  {
    TFormMain form;
    InstanceServer server;
    if (lock.Usable()) server.Listen();
    QObject::connect(&server, &InstanceServer::MessageReceived, &form,
                     &TFormMain::HandleInstanceMessage);
    TerminationSignals terminations([&form](int) { form.Exit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, &TFormMain::SaveState);

    form.RestorePlacementAndShow();
    form.OpenPath(path.empty() ? Config.LastDir : path);
    code = app.exec();
  }
  // The window and its decoding threads are gone: no plug-in code runs any more.
  ImageDLLUnload();
  return code;
}
