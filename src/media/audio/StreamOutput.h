#pragma once
// The sound path of the audio libraries of ours (MP3, modules): a wave output fed by a
// decoder on the device's thread. It remembers the decoder's mark of the last buffer that went
// to the device (the position being heard) and whether the end of the stream was heard.
//
// Threads: the owner's thread (the one post reaches) calls every member; fill runs on the
// device's thread. With TFillWait::Wait it runs only between a PlayFrom and the next Halt,
// PlayFrom or destruction, so the owner may move the decoder inside PlayFrom's step without a
// lock; with NoWait the owner only hands the decoder a request it takes up itself (a decoder
// whose seek can take long, which the owner's thread must not wait for).

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/waveout/WaveOut.h"

namespace pixolet {

class TStreamOutput {
 public:
  using TFill = std::function<uint32_t(TWaveFill& fill)>;

  // Opens the device with the format; throws EWaveOut.
  TStreamOutput(TPost post, std::unique_ptr<TWaveDevice> device, bool stereo, uint32_t rate,
                TFill fill);
  ~TStreamOutput();

  using TFillWait = TWaveOut::TFillWait;

  // Drops what the device holds, lets moveSource place the decoder, and plays from there;
  // startMark is the position until the first buffer has been heard.
  void PlayFrom(const std::function<void()>& moveSource, int64_t startMark,
                TFillWait wait = TFillWait::Wait);
  // Silence: what the device holds is dropped; buffers filled again wait for PlayFrom.
  void Halt(TFillWait wait = TFillWait::Wait);
  // A pause that keeps what the device holds (no effect once the source has ended).
  void Pause();
  void Resume();

  int64_t PlayedMark() const { return playedMark_; }
  bool Ended() const { return ended_; }
  // Runs on the owner's thread when the end has been heard.
  std::function<void()> OnEnded;

  TWaveOut& WaveOut() { return *waveOut_; }

 private:
  TFill fill_;
  std::unique_ptr<TWaveOut> waveOut_;
  int64_t playedMark_ = 0;
  bool ended_ = false;
};

// The owner's thread of the wave outputs inside the libraries, which take no window: the
// program sets its user-interface thread's queue before a library plays. Throws
// std::logic_error when none was set.
void SetAudioLibraryPost(TPost post);
TPost AudioLibraryPost();

}  // namespace pixolet
