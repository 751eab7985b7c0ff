/*
 * Wraps a TWaveOut for the audio libraries. The constructor wires its data requests to the
 * caller's fill and its completions to the heard mark and the end flag, then opens the device.
 * PlayFrom and Halt reset the output before the source moves or playback stops. A process-wide
 * post, set by the program, names the thread that owns the libraries' outputs.
 */
#include "media/audio/StreamOutput.h"

#include <stdexcept>

namespace pixolet {

namespace {

// A function-local static is built on first use, so no static initialization order across files
// matters.
TPost& LibraryPost() {
  static TPost post;
  return post;
}

}  // namespace

void SetAudioLibraryPost(TPost post) {
  LibraryPost() = std::move(post);
}

TPost AudioLibraryPost() {
  // A post that was never set is a logic error.
  if (!LibraryPost()) throw std::logic_error("no thread owns the audio libraries' output");
  return LibraryPost();
}

TStreamOutput::TStreamOutput(TPost post, std::unique_ptr<TWaveDevice> device, bool stereo,
                             uint32_t rate, TFill fill)
    : fill_(std::move(fill)),
      waveOut_(std::make_unique<TWaveOut>(std::move(post), std::move(device))) {
  waveOut_->SetFormat(stereo, rate, 16);
  waveOut_->OnData = [this](TWaveOut&, TWaveFill& f) { return fill_(f); };
  waveOut_->OnDone = [this](TWaveOut&, const TWaveDone& done) {
    if (done.played) playedMark_ = done.mark;
    if (done.end) {
      ended_ = true;
      if (OnEnded) OnEnded();
    }
  };
  waveOut_->Open();
}

// The wave output goes first: its thread may be filling through fill_.
TStreamOutput::~TStreamOutput() {
  waveOut_.reset();
}

void TStreamOutput::PlayFrom(const std::function<void()>& moveSource, int64_t startMark,
                             TFillWait wait) {
  // Reset comes before moveSource, so with Wait the device thread is not filling while the decoder
  // moves. The mark and the end flag are set before playback resumes.
  waveOut_->Reset(wait);
  moveSource();
  playedMark_ = startMark;
  ended_ = false;
  waveOut_->Restart();
  waveOut_->Start();
}

void TStreamOutput::Halt(TFillWait wait) {
  waveOut_->Reset(wait);
  // The output stays paused, so refilled buffers are not played until PlayFrom.
  waveOut_->Pause();
}

void TStreamOutput::Pause() {
  waveOut_->Pause();
}

void TStreamOutput::Resume() {
  waveOut_->Restart();
}

}  // namespace pixolet
