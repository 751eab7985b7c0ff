/*
 * Plays an Ogg Vorbis file. Open builds a file stream and hands it to vorbisfile through stream
 * callbacks, reads the length and format, and creates a wave output. That output's data requests
 * decode into each buffer, and its completions update the heard mark and the end flag. Transport
 * calls act on the wave output from the owner's thread. Seeks are only recorded under seekMutex_
 * and carried out by Fill on the device thread before it decodes. Release tears down in a fixed
 * order: wave output, decoder, stream.
 */
#include "media/audio/PlayerOgg.h"

#include <algorithm>
#include <cmath>

#include "media/audio/OggDecode.h"

namespace pixolet {

namespace {

// Rounds to the nearest whole second, clamped to the int32 range. NaN, zero and negatives give 0
// because the negated comparison is true for them. Under the default rounding mode 2.5 gives 2 and
// 3.6 gives 4.
int32_t RoundSeconds(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<int32_t>(std::min(std::nearbyint(seconds), 2147483647.0));
}

}  // namespace

TPlayerOgg::TPlayerOgg(TPost owner, TDeviceFactory device)
    : owner_(std::move(owner)),
      device_(std::move(device)),
      decoder_(std::make_unique<OggVorbis_File>()) {}

TPlayerOgg::~TPlayerOgg() {
  Release();
}

void TPlayerOgg::Init() {
  TimeUnit = 1;
}

void TPlayerOgg::Done() {}

void TPlayerOgg::Release() {
  waveOut_.reset();  // first: its device thread may be decoding
  // decoderOpen_ guards ov_clear, so a repeated Release, or one after a failed open, never clears
  // a decoder that was not opened.
  if (decoderOpen_) {
    decoderOpen_ = false;
    ov_clear(decoder_.get());
  }
  // The stream goes after the decoder that reads from it.
  stream_.reset();
  opened_ = false;
}

void TPlayerOgg::Open() {
  Position = 0;
  playedMs_ = 0;
  ended_ = false;
  // Reopening first drops the previous file's output, decoder and stream.
  if (opened_) Release();
  stream_ = std::make_unique<TFileReadStream>(FileName);
  // The decoder gets the address of stream_ as its data source. On failure Open returns without
  // throwing and leaves the player closed.
  if (ov_open_callbacks(&stream_, decoder_.get(), nullptr, 0, OggStreamCallbacks()) != 0) {
    stream_.reset();
    return;
  }
  decoderOpen_ = true;
  seekRequested_ = false;
  // ov_time_total gives a negative error code for an unseekable stream, so the total is floored at
  // 0. Fill clamps seek targets to this total.
  totalSeconds_ = std::max(0.0, ov_time_total(decoder_.get(), -1));
  Length = RoundSeconds(totalSeconds_);
  const vorbis_info* info = ov_info(decoder_.get(), -1);
  try {
    // The factory given at construction wins over the named default device. Without info, or with
    // a non-positive rate, SetFormat gets mono and rate 0.
    waveOut_ =
        std::make_unique<TWaveOut>(owner_, device_ ? device_() : MakeWaveDevice(WaveDeviceName()));
    // More than two channels play as their front pair.
    waveOut_->SetFormat(info && info->channels >= 2,
                        info && info->rate > 0 ? static_cast<uint32_t>(info->rate) : 0, 16);
    // The lambda captures this and runs on the device thread, which is why Release destroys the
    // wave output before anything else.
    waveOut_->OnData = [this](TWaveOut&, TWaveFill& fill) { return Fill(fill); };
    waveOut_->OnDone = [this](TWaveOut&, const TWaveDone& done) {
      if (done.played) playedMs_ = done.mark;
      if (done.end) ended_ = true;
    };
    waveOut_->Open();
  } catch (...) {
    // Nothing stays open when the sound cannot be played.
    Release();
    Length = 0;
    // The exception reaches the caller after cleanup, with opened_ still false.
    throw;
  }
  opened_ = true;
}

void TPlayerOgg::Close() {
  if (!opened_) return;
  Position = 0;
  Release();
}

void TPlayerOgg::Play() {
  if (!opened_) return;
  ended_ = false;
  waveOut_->Restart();
  waveOut_->Start();
}

void TPlayerOgg::Pause() {
  if (opened_) waveOut_->Pause();
}

void TPlayerOgg::Resume() {
  if (opened_) waveOut_->Restart();
}

void TPlayerOgg::Stop() {
  if (!opened_) return;
  Position = 0;
  playedMs_ = 0;
  ended_ = false;
  // Buffered audio is dropped without waiting for a fill in progress. The seek to 0 is done later
  // by Fill, and the output is left paused so that Play starts from the beginning.
  waveOut_->Reset(TWaveOut::TFillWait::NoWait);
  RequestSeek(0.0);
  waveOut_->Pause();
}

void TPlayerOgg::Seek(int32_t position) {
  if (!opened_) return;
  Position = position;
  // Seek(90) sets 90000, so GetPosition reports 90 until a buffer from the new place is heard. The
  // int64 product cannot overflow.
  playedMs_ = int64_t{position} * 1000;
  ended_ = false;
  waveOut_->Reset(TWaveOut::TFillWait::NoWait);
  waveOut_->Pause();
  RequestSeek(position);
  waveOut_->Restart();
  waveOut_->Start();
}

void TPlayerOgg::RequestSeek(double seconds) {
  std::lock_guard lock(seekMutex_);
  seekRequested_ = true;
  seekSeconds_ = seconds;
}

// On the device thread.
uint32_t TPlayerOgg::Fill(TWaveFill& fill) {
  bool seek = false;
  double seconds = 0;
  {
    std::lock_guard lock(seekMutex_);
    // The swap reads and clears the request in one locked step, so each request is carried out
    // once. A request made during a fill waits for the next fill.
    std::swap(seek, seekRequested_);
    seconds = seekSeconds_;
  }
  // A position past the end (the length is rounded) goes to the end.
  if (seek && ov_time_seek(decoder_.get(), std::clamp(seconds, 0.0, totalSeconds_)) != 0)
    ov_pcm_seek(decoder_.get(), std::max<ogg_int64_t>(0, ov_pcm_total(decoder_.get(), -1)));
  return FillFromVorbis(*decoder_, fill.data, fill.capacity, fill.mark);
}

int32_t TPlayerOgg::GetPosition() {
  // While closed, the stored Position is kept. 61499 ms gives 61 and 61500 gives 62.
  Position = opened_ ? RoundSeconds(playedMs_ / 1000.0) : Position;
  return Position;
}

bool TPlayerOgg::IsFinished() {
  return opened_ ? ended_ : TGenericPlayer::IsFinished();
}

}  // namespace pixolet
