// pixolet-cli play: a media file through the play manager and its back-ends, to its end, as
// the transport bar plays it (without the bar's timer: the position is polled at once).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "cli/Commands.h"
#include "media/audio/AudioBackends.h"
#include "media/audio/StreamOutput.h"
#include "media/player/PlayManager.h"
#include "platform/waveout/MessageQueue.h"

namespace pixolet::cli {

namespace {

struct PlayArgs {
  std::string file;
  std::string device;
  double seekSeconds = -1;
  bool ok = true;
};

PlayArgs ParsePlayArgs(const std::vector<std::string>& args) {
  PlayArgs a;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--device" || args[i] == "--seek") && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (args[i - 1] == "--device")
        a.device = v;
      else
        a.ok = a.ok && std::sscanf(v.c_str(), "%lf", &a.seekSeconds) == 1 && a.seekSeconds >= 0;
    } else if (a.file.empty()) {
      a.file = args[i];
    } else {
      a.ok = false;
    }
  }
  a.ok = a.ok && !a.file.empty();
  return a;
}

// Plays the chosen file to its end, polling as the bar's timer would (more often: the "null"
// device plays as fast as the file decodes).
int PlayToEnd(TPlayManager& manager, TMessageQueue& queue, const PlayArgs& a, std::ostream& out) {
  manager.PlayPause();
  TGenericPlayer& backend = *manager.Current();
  out << "length\t" << backend.Length << '\n';
  out << "time\t" << manager.FormatTime(backend.Length) << '\n';
  if (a.seekSeconds >= 0) manager.Seek(static_cast<int32_t>(a.seekSeconds * backend.TimeUnit));
  int32_t position = manager.GetPosition();
  while (!manager.IsFinished()) {
    queue.WaitAndProcess(std::chrono::milliseconds(10));
    position = manager.GetPosition();
  }
  out << "position\t" << position << '\n';
  manager.Stop();
  return 0;
}

}  // namespace

int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const PlayArgs a = ParsePlayArgs(args);
  if (!a.ok) {
    err << "usage: pixolet-cli play FILE [--device NAME] [--seek SECONDS]\n";
    return 2;
  }
  if (!a.device.empty()) setenv("PIXOLET_AUDIO_DEVICE", a.device.c_str(), 1);
  TMessageQueue queue;  // first: the back-ends post to it until they end
  SetAudioLibraryPost(queue.Poster());
  TNullPlayBar bar;
  int status = 1;
  {
    TPlayManager manager(
        bar, [&queue](TBackendKind kind) { return MakeAudioBackend(kind, queue.Poster()); });
    manager.SetFileName(a.file);
    out << "backend\t" << BackendName(manager.CurrentKind()) << '\n';
    if (!manager.Current()) {
      err << "pixolet-cli play: this kind of file cannot be played yet\n";
    } else {
      try {
        status = PlayToEnd(manager, queue, a, out);
      } catch (const std::exception& e) {
        err << "pixolet-cli: " << FailureMessage(e) << '\n';
      }
    }
  }
  queue.ProcessPending();
  SetAudioLibraryPost({});
  return status;
}

}  // namespace pixolet::cli
