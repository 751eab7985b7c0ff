#pragma once
// TPlayManager: the transport bar's engine. It picks the back-end from the file extension,
// creates each back-end on first use (and keeps it until the end), keeps the play state in
// four flags and forwards the bar's commands. It knows the bar only through TPlayBar, so it
// runs without widgets (pixolet-cli, tests).
//
// States per file: no file; chosen (back-end picked); playing (Opened, Playing); paused
// (Opened, Playing, Paused); stopped (Opened). Errors of a back-end propagate; the flags keep
// the values they had before the failing call.
// One thread: the user-interface thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "media/player/GenericPlayer.h"

namespace pixolet {

// The slots, in order.
enum class TBackendKind { Mp3, Ogg, Module, QuickTime, MediaControl };

// The module extensions: each entry followed by one blank, the list ending in a blank.
extern const std::string_view kModuleExtList;
// ".it" is one, ".i" is not: the extension followed by one blank must occur in the list.
bool IsModuleExtension(std::string_view lowerExt);
// The back-end for a file name, by its lower-cased extension.
TBackendKind BackendKindOf(std::string_view fileName);
const char* BackendName(TBackendKind kind);

// The duration text of a whole number of seconds: "mm:ss" up to sixty minutes and 59
// seconds, "hh:mm:ss" beyond.
std::string FormatDuration(uint32_t seconds);

// What the manager asks of its transport bar.
class TPlayBar {
 public:
  virtual ~TPlayBar() = default;
  virtual void SetMax(int32_t max) = 0;
  virtual void SetPlaying(bool playing) = 0;
  virtual void SetPosition(int32_t position) = 0;
  virtual void SetTimerEnabled(bool enabled) = 0;
  // Enables the position timer after a pause, without blocking the thread; any later change
  // of the timer cancels it.
  virtual void EnableTimerAfter(int milliseconds) = 0;
  virtual void VideoOpened() = 0;
};

// The bar of a play without a window (the command line, tests): nothing to draw, no timer.
class TNullPlayBar : public TPlayBar {
 public:
  void SetMax(int32_t) override {}
  void SetPlaying(bool) override {}
  void SetPosition(int32_t) override {}
  void SetTimerEnabled(bool) override {}
  void EnableTimerAfter(int) override {}
  void VideoOpened() override {}
};

// Makes a back-end of a kind, Init not yet called; null when the kind cannot play here (its
// slot stays empty and the next file of the kind tries again).
using TBackendFactory = std::function<std::unique_ptr<TGenericPlayer>(TBackendKind)>;

class TPlayManager {
 public:
  TPlayManager(TPlayBar& bar, TBackendFactory factory);
  ~TPlayManager();
  TPlayManager(const TPlayManager&) = delete;
  TPlayManager& operator=(const TPlayManager&) = delete;

  void SetFileName(const std::string& name);
  void Close();
  // The button: play, pause or resume.
  void PlayPause();
  void Stop();
  void Seek(int32_t position);
  bool IsFinished();
  int32_t GetPosition();
  std::string FormatTime(int32_t units) const;
  void SetDisplay(void* panel, const TVideoRect& rect);
  TVideoRect GetVideoRect() const;

  const std::string& FileName() const { return fileName_; }
  TGenericPlayer* Current() const { return current_; }
  TBackendKind CurrentKind() const { return currentKind_; }
  bool Opened() const { return opened_; }
  bool Paused() const { return paused_; }
  bool Playing() const { return playing_; }
  bool HasVideo() const { return hasVideo_; }

  // Seek's wait before the position timer runs again.
  static constexpr int kSeekSettleMilliseconds = 500;

 private:
  void ClearFlags();
  TGenericPlayer* BackendFor(TBackendKind kind);
  // The current back-end when it is one of the movie kinds.
  TVideoPlayer* MovieBackend() const;

  TPlayBar& bar_;
  TBackendFactory factory_;
  std::string fileName_;
  std::array<std::unique_ptr<TGenericPlayer>, 5> backends_;
  bool opened_ = false;
  bool paused_ = false;
  bool playing_ = false;
  bool hasVideo_ = false;
  TGenericPlayer* current_ = nullptr;
  TBackendKind currentKind_ = TBackendKind::MediaControl;
};

}  // namespace pixolet
