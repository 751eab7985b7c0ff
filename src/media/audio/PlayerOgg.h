#pragma once
// TPlayerOgg: the back-end of ".ogg" files. It decodes Ogg Vorbis through vorbisfile, reading
// the file through its own stream callbacks, and plays the samples through a TWaveOut whose
// completions go to the owner's thread (the transport bar's). Positions are whole seconds.
//
// Where it differs from the original: decoding runs on the wave output's device thread, and so
// do the decoder's seeks (Stop and Seek ask for them; the user-interface thread never waits
// for the decoder); the position is that of the last buffer the device took, not the
// decoder's (which runs up to four buffers ahead), so IsFinished holds when the end has been
// heard rather than decoded.

#include <functional>
#include <memory>
#include <mutex>

#include "media/audio/ReadStream.h"
#include "media/player/GenericPlayer.h"
#include "platform/waveout/WaveOut.h"

struct OggVorbis_File;

namespace pixolet {

class TPlayerOgg : public TGenericPlayer {
 public:
  using TDeviceFactory = std::function<std::unique_ptr<TWaveDevice>()>;

  // owner: the transport bar's thread queue, which hosts the wave output. device: the device
  // of each file's wave output (by default the one WaveDeviceName() names).
  explicit TPlayerOgg(TPost owner, TDeviceFactory device = {});
  ~TPlayerOgg() override;

  void Init() override;
  void Done() override;
  void Open() override;
  void Close() override;
  void Play() override;
  void Pause() override;
  void Resume() override;
  void Stop() override;
  void Seek(int32_t position) override;
  int32_t GetPosition() override;
  bool IsFinished() override;

  bool Opened() const { return opened_; }
  TWaveOut* WaveOut() const { return waveOut_.get(); }

 private:
  // Releases the wave output, then the decoder (whose close callback frees the stream).
  void Release();

  TPost owner_;
  TDeviceFactory device_;
  std::unique_ptr<TWaveOut> waveOut_;
  std::unique_ptr<TReadStream> stream_;
  std::unique_ptr<OggVorbis_File> decoder_;
  // Asks the device thread to move the decoder before its next fill.
  void RequestSeek(double seconds);
  uint32_t Fill(TWaveFill& fill);

  bool opened_ = false;
  bool decoderOpen_ = false;
  double totalSeconds_ = 0;
  std::mutex seekMutex_;
  bool seekRequested_ = false;
  double seekSeconds_ = 0;
  int64_t playedMs_ = 0;
  bool ended_ = false;
};

}  // namespace pixolet
