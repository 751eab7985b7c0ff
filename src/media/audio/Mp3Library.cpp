/*
 * Drives one process-wide MP3 decoder and stream output behind flat library calls. Open pairs the
 * decoder with an output whose fill callback decodes on the device thread. Play hands a seek
 * request to that thread, and Stop halts the output. The output's end handler clears playing and
 * raises the caller's done flag. The position is kept here while nothing is heard and is taken
 * from the output's played mark otherwise.
 */
#include "media/audio/Mp3Library.h"

#include <mpg123.h>

#include <climits>
#include <memory>

#include "media/audio/Mp3Decoder.h"
#include "media/audio/StreamOutput.h"

namespace pixolet::mp3lib {

namespace {

struct TLibrary {
  TMp3Decoder decoder;
  std::unique_ptr<TStreamOutput> output;
  // This is the caller's flag, which the end handler sets to 1, so it must outlive the play.
  int32_t* done = nullptr;
  int position = 0;  // until the output reports what is heard
  bool playing = false;
};

TLibrary& Lib() {
  static TLibrary library;
  return library;
}

int ClampMs(int64_t ms) {
  // Lengths over INT_MAX ms clamp to INT_MAX.
  return static_cast<int>(std::min<int64_t>(ms, INT_MAX));
}

}  // namespace

int init() {  // NOLINT(readability-identifier-naming)
  return mpg123_init() == MPG123_OK ? 0 : -1;
}

void deinit() {  // NOLINT(readability-identifier-naming)
  Close();
  mpg123_exit();
}

int Open(const char* fileName, int, int, int, int, int, int, int, int) {
  TLibrary& lib = Lib();
  Close();
  if (!fileName || !lib.decoder.Open(fileName)) return -1;
  try {
    lib.output = std::make_unique<TStreamOutput>(
        AudioLibraryPost(), MakeWaveDevice(WaveDeviceName()), lib.decoder.Channels() == 2,
        static_cast<uint32_t>(lib.decoder.Rate()), [&lib](TWaveFill& fill) {
          // Runs on the device thread; the mark is the decoder's time after these bytes.
          const uint32_t bytes = lib.decoder.Read(fill.data, fill.capacity);
          fill.mark = lib.decoder.TellMs();
          return bytes;
        });
  } catch (...) {
    // The decoder is closed before the error leaves, so a failed Open leaves nothing open.
    lib.decoder.Close();
    throw;
  }
  lib.output->OnEnded = [&lib] {
    lib.playing = false;
    if (lib.done) *lib.done = 1;
  };
  return 0;
}

int GetLength() {
  return ClampMs(Lib().decoder.LengthMs());
}

int Play(int from, int to, int32_t* done) {
  TLibrary& lib = Lib();
  lib.done = done;
  // from is kept so that GetCurrentPos reports it until the output has something heard.
  lib.position = from;
  if (!lib.output) {
    // Nothing to play has been heard to its end at once.
    if (done) *done = 1;
    return -1;
  }
  if (done) *done = 0;
  // The decoder moves on the device thread: a seek in a large file can take long.
  lib.output->PlayFrom([&] { lib.decoder.RequestSeek(from, to); }, from,
                       TStreamOutput::TFillWait::NoWait);
  lib.playing = true;
  return 0;
}

int Stop() {
  TLibrary& lib = Lib();
  if (!lib.output) return -1;
  // The position is read before halting, while the output still reports what was heard.
  lib.position = GetCurrentPos();
  lib.output->Halt(TStreamOutput::TFillWait::NoWait);
  lib.playing = false;
  return 0;
}

int Seek(int position) {
  TLibrary& lib = Lib();
  lib.position = position;
  return lib.output ? 0 : -1;
}

int GetCurrentPos() {
  TLibrary& lib = Lib();
  // After the end the output's mark still counts, so the position stays at the end instead of
  // falling back to the stored one.
  const bool heard = lib.output && (lib.playing || lib.output->Ended());
  return heard ? ClampMs(lib.output->PlayedMark()) : lib.position;
}

int Close() {
  TLibrary& lib = Lib();
  lib.output.reset();  // first: its device thread may be decoding
  lib.decoder.Close();
  lib.playing = false;
  lib.position = 0;
  return 0;
}

}  // namespace pixolet::mp3lib
