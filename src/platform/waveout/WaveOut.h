#pragma once
// TWaveOut: plays PCM samples that a data source delivers, through four buffers of 64 KiB
// that go round between a free queue and the device. The source (OnData) fills a buffer; the
// device plays it and gives it back; the buffer is then filled again while the source lasts.
//
// Threads. Every member is called on the owner's thread, the one TPost hands steps to (the
// user-interface thread in the program). Each TWaveOut has a device thread that fills the
// submitted buffers through OnData (so decoding never runs on the owner's thread) and writes
// them to the device in order; for each buffer it gets back it posts a completion notice to
// the owner, which does the queue bookkeeping and submits the buffer again (OnDone tells the
// owner what came back). Close and the destructor wait for a fill in progress; Reset does too
// unless told not to (for a source that the owner does not move while it may be filling).
// A notice that arrives after the TWaveOut is gone does nothing.
//
// Errors are EWaveOut with the device's message; when the device thread fails to write, the
// completion notice raises it on the owner's thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/waveout/MessageQueue.h"
#include "platform/waveout/WaveDevice.h"
#include "platform/waveout/WaveFormat.h"

namespace pixolet {

class EWaveOut : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What OnData gets: the buffer's memory and capacity. The source may leave a mark (its
// position after these samples, say), which comes back with the buffer's completion.
struct TWaveFill {
  uint8_t* data = nullptr;
  uint32_t capacity = 0;
  int64_t mark = 0;
};

// A buffer back from the device. played: its samples went to the device since the last
// Reset; end: the source was exhausted and everything before was heard (feeding has ended).
struct TWaveDone {
  int64_t mark = 0;
  uint32_t bytes = 0;
  bool played = false;
  bool end = false;
};

class TWaveOut {
 public:
  static constexpr uint32_t kBufferCount = 4;
  static constexpr uint32_t kBufferSize = 65536;

  // Runs on the device thread: fills the buffer, returns the bytes written (0: exhausted).
  // Set before Start and left alone while feeding.
  std::function<uint32_t(TWaveOut& sender, TWaveFill& fill)> OnData;
  // Runs on the owner's thread after each completion's bookkeeping.
  std::function<void(TWaveOut& sender, const TWaveDone& done)> OnDone;

  // post reaches the owner's thread (the parent window of the original). The format starts as
  // stereo, 44100 Hz, 16 bits, which the device is asked about.
  TWaveOut(TPost post, std::unique_ptr<TWaveDevice> device);
  // On the device named by WaveDeviceName().
  explicit TWaveOut(TPost post);
  ~TWaveOut();
  TWaveOut(const TWaveOut&) = delete;
  TWaveOut& operator=(const TWaveOut&) = delete;

  void SetFormat(bool stereo, uint32_t samplesPerSecond, uint16_t bitsPerSample);
  void Open();
  void Close();
  // Sets Feeding and submits every free buffer.
  void Start();
  void Pause();
  void Restart();
  // Drops what the device holds; every buffer at the device comes back as a completion. With
  // TFillWait::Wait no fill runs when it returns, until the next submission.
  enum class TFillWait { Wait, NoWait };
  void Reset(TFillWait wait = TFillWait::Wait);

  const TWaveFormat& Format() const { return format_; }
  bool DeviceOpen() const { return deviceOpen_; }
  bool Feeding() const { return feeding_; }
  size_t FreeCount() const { return free_.size(); }
  size_t BusyCount() const { return busy_.size(); }

 private:
  struct TBuffer;
  struct TNotice;

  std::string ErrorText(int code);
  [[noreturn]] void Fail(const std::string& message, int code);
  bool Submit();
  void Completed(TBuffer* buffer, const TNotice& notice);
  // Drops the device's data and returns every submitted buffer (lock held).
  void DropSubmitted(std::unique_lock<std::mutex>& lock, TFillWait wait);
  void PostNotice(TBuffer* buffer, const TNotice& notice);

  // The device thread.
  void Run();
  bool FillNext(std::unique_lock<std::mutex>& lock);
  void WriteHead(std::unique_lock<std::mutex>& lock);

  TPost post_;
  std::unique_ptr<TWaveDevice> device_;
  TWaveFormat format_;
  bool deviceOpen_ = false;
  bool feeding_ = false;
  std::vector<std::unique_ptr<TBuffer>> buffers_;
  std::deque<TBuffer*> free_;
  std::deque<TBuffer*> busy_;
  uint64_t generation_ = 0;  // Reset count, on the owner's side

  // Shared with the device thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_;  // work for the device thread
  std::condition_variable idle_;  // a fill ended
  std::deque<TBuffer*> submitted_;
  std::vector<std::pair<TBuffer*, TNotice>> outbox_;  // notices the device thread will post
  TBuffer* filling_ = nullptr;
  uint64_t drops_ = 0;
  bool exhausted_ = false;
  bool paused_ = false;
  bool failed_ = false;
  bool quit_ = false;
  std::optional<std::chrono::steady_clock::time_point> drainDeadline_;

  std::shared_ptr<TWaveOut*> alive_;
  std::thread thread_;  // last: starts once the fields above exist
};

}  // namespace pixolet
