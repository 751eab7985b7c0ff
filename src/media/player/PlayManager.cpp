/*
 * Picks a playback back-end from a file's extension and drives it for a transport bar.
 * TPlayManager keeps one back-end per TBackendKind in backends_, each made on first use. It points
 * current_ at the back-end for the selected file, mirrors its state in opened_, playing_ and
 * paused_, and reports each change to the bar. SetFileName comes first, and the first PlayPause
 * then opens the file.
 */
#include "media/player/PlayManager.h"

#include <cstdio>

#include "platform/text/TextUtil.h"
#include "settings/FileKinds.h"

namespace pixolet {

const std::string_view kModuleExtList =
    ".669 .amf .dsm .far .gdm .it .imf .med .m15 .mod .mtm .okt .stm .stx .s3m .ult .uni .xm ";

bool IsModuleExtension(std::string_view lowerExt) {
  // Without this guard the search string would be a lone blank, which matches the separator after
  // any entry.
  if (lowerExt.empty()) return false;
  return kModuleExtList.find(std::string(lowerExt) + ' ') != std::string_view::npos;
}

TBackendKind BackendKindOf(std::string_view fileName) {
  const std::string ext = LowerExt(fileName);
  if (ext == ".mp3") return TBackendKind::Mp3;
  if (ext == ".ogg") return TBackendKind::Ogg;
  if (ext == ".mov" || ext == ".qt") return TBackendKind::QuickTime;
  if (IsModuleExtension(ext)) return TBackendKind::Module;
  return TBackendKind::MediaControl;
}

const char* BackendName(TBackendKind kind) {
  switch (kind) {
    case TBackendKind::Mp3:
      return "mp3";
    case TBackendKind::Ogg:
      return "ogg";
    case TBackendKind::Module:
      return "module";
    case TBackendKind::QuickTime:
      return "quicktime";
    case TBackendKind::MediaControl:
      break;
  }
  return "mci";
}

std::string FormatDuration(uint32_t seconds) {
  char text[32];
  const uint32_t minutes = seconds / 60;
  // Up to sixty minutes the format stays "mm:ss": 3659 seconds gives minutes 60 and "60:59". 3725
  // seconds gives hours 1, rest 2 and seconds 3725 - 3720 = 5, so "01:02:05"; "%.2u" pads each
  // field to two digits.
  if (minutes <= 60) {
    std::snprintf(text, sizeof text, "%.2u:%.2u", minutes, seconds - 60 * minutes);
  } else {
    const uint32_t hours = minutes / 60;
    const uint32_t rest = minutes - 60 * hours;
    std::snprintf(text, sizeof text, "%.2u:%.2u:%.2u", hours, rest,
                  seconds - (60 * rest + 3600 * hours));
  }
  return text;
}

TPlayManager::TPlayManager(TPlayBar& bar, TBackendFactory factory)
    : bar_(bar), factory_(std::move(factory)) {}

TPlayManager::~TPlayManager() {
  try {
    Close();
  } catch (const std::exception&) {
    // Going away: a back-end that fails to stop has nobody to tell.
  }
  for (auto& backend : backends_) {
    if (!backend) continue;
    try {
      backend->Done();
    } catch (const std::exception&) {
    }
    backend.reset();
  }
}

void TPlayManager::ClearFlags() {
  opened_ = paused_ = playing_ = hasVideo_ = false;
}

TGenericPlayer* TPlayManager::BackendFor(TBackendKind kind) {
  auto& slot = backends_[static_cast<size_t>(kind)];
  // Init runs before the back-end is stored, so one whose Init throws is destroyed and the slot
  // stays empty.
  if (!slot && factory_) {
    std::unique_ptr<TGenericPlayer> made = factory_(kind);
    if (made) {
      made->Init();
      slot = std::move(made);
    }
  }
  return slot.get();
}

void TPlayManager::SetFileName(const std::string& name) {
  // Selecting the same file again keeps its state, so the bar is not reset mid-play; the
  // comparison must come before Close, which clears fileName_.
  if (name == fileName_) return;
  Close();
  fileName_ = name;
  current_ = nullptr;
  ClearFlags();
  if (name.empty()) return;
  currentKind_ = BackendKindOf(name);
  current_ = BackendFor(currentKind_);
}

void TPlayManager::Close() {
  if (current_) {
    if (playing_) {
      current_->Stop();
      playing_ = false;
    }
    if (opened_) {
      current_->Close();
      opened_ = false;
    }
  }
  ClearFlags();
  fileName_.clear();
  bar_.SetPlaying(false);
  bar_.SetPosition(0);
}

void TPlayManager::PlayPause() {
  if (fileName_.empty() || !current_) return;
  if (paused_) {
    current_->Resume();
    paused_ = false;
    bar_.SetTimerEnabled(true);
  } else if (playing_) {
    current_->Pause();
    paused_ = true;
    bar_.SetTimerEnabled(false);
  } else {
    // The first press opens the file and sizes the bar from the back-end's Length. opened_ is set
    // only after Open returns, so a throwing Open leaves the manager stopped, and the next press
    // tries to open again.
    if (!opened_) {
      current_->SetFileName(fileName_);
      current_->Open();
      bar_.SetMax(current_->Length);
      opened_ = true;
      // Video needs both a video file name and a back-end that MovieBackend accepts, so a video
      // file handled by an audio kind gets no display.
      if (IsVideoFile(fileName_) && MovieBackend()) {
        hasVideo_ = true;
        bar_.VideoOpened();
      }
    }
    current_->Play();
    playing_ = true;
    paused_ = false;
    bar_.SetTimerEnabled(true);
  }
  bar_.SetPlaying(!paused_);
}

void TPlayManager::Stop() {
  if (!current_) return;
  bar_.SetTimerEnabled(false);
  // The file stays opened, so the next PlayPause plays again without reopening.
  current_->Stop();
  paused_ = playing_ = false;
  bar_.SetPosition(0);
  bar_.SetPlaying(false);
}

void TPlayManager::Seek(int32_t position) {
  if (!current_ || !opened_) return;
  current_->Seek(position);
  // Seeking also starts playback from paused or stopped alike; the position timer comes back only
  // after kSeekSettleMilliseconds (500).
  playing_ = true;
  paused_ = false;
  bar_.SetPosition(position);
  bar_.SetPlaying(true);
  // The original blocked the thread here for the back-end to settle; the bar waits instead.
  bar_.EnableTimerAfter(kSeekSettleMilliseconds);
}

bool TPlayManager::IsFinished() {
  return current_ && current_->IsFinished();
}

int32_t TPlayManager::GetPosition() {
  return current_ ? current_->GetPosition() : 0;
}

std::string TPlayManager::FormatTime(int32_t units) const {
  if (!current_) return {};
  // A TimeUnit of zero or below counts as 1; with a TimeUnit of 1000, 83000 units are 83 seconds,
  // "01:23".
  const int32_t unit = current_->TimeUnit > 0 ? current_->TimeUnit : 1;
  return FormatDuration(static_cast<uint32_t>(units / unit));
}

TVideoPlayer* TPlayManager::MovieBackend() const {
  const bool movie =
      currentKind_ == TBackendKind::MediaControl || currentKind_ == TBackendKind::QuickTime;
  return movie ? dynamic_cast<TVideoPlayer*>(current_) : nullptr;
}

void TPlayManager::SetDisplay(void* panel, const TVideoRect& rect) {
  if (TVideoPlayer* movie = MovieBackend()) movie->SetDisplay(panel, rect);
}

TVideoRect TPlayManager::GetVideoRect() const {
  const TVideoPlayer* movie = MovieBackend();
  return movie ? movie->VideoRect : TVideoRect{};
}

}  // namespace pixolet
