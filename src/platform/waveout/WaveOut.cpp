#include "platform/waveout/WaveOut.h"

#include <algorithm>

namespace pixolet {

namespace {

// How long the end of a stream may take to be heard before it is reported anyway (a device
// that stopped counting down).
constexpr std::chrono::seconds kDrainLimit{3};

}  // namespace

struct TWaveOut::TBuffer {
  std::unique_ptr<uint8_t[]> data;
  uint32_t size = kBufferSize;
  // The header, cleared before each submission.
  bool prepared = false;
  uint64_t generation = 0;
  // The device thread's side, under mutex_.
  bool needsFill = false;
  bool end = false;
  uint32_t length = 0;
  uint32_t written = 0;
  int64_t mark = 0;
};

struct TWaveOut::TNotice {
  int error = 0;
  uint32_t bytes = 0;
  int64_t mark = 0;
  bool played = false;
  bool end = false;
};

TWaveOut::TWaveOut(TPost post) : TWaveOut(std::move(post), MakeWaveDevice(WaveDeviceName())) {}

TWaveOut::TWaveOut(TPost post, std::unique_ptr<TWaveDevice> device)
    : post_(std::move(post)), device_(std::move(device)) {
  for (uint32_t i = 0; i < kBufferCount; ++i) {
    auto buffer = std::make_unique<TBuffer>();
    buffer->data = std::make_unique<uint8_t[]>(kBufferSize);
    free_.push_back(buffer.get());
    buffers_.push_back(std::move(buffer));
  }
  alive_ = std::make_shared<TWaveOut*>(this);
  SetFormat(true, 44100, 16);
  // Only now: a constructor that throws leaves no thread behind.
  thread_ = std::thread([this] { Run(); });
}

TWaveOut::~TWaveOut() {
  try {
    Close();
  } catch (const EWaveOut&) {
    // Nothing to tell while going away.
  }
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  alive_.reset();
}

std::string TWaveOut::ErrorText(int code) {
  std::string text;
  int result;
  {
    std::lock_guard lock(mutex_);
    result = device_->ErrorText(code, text);
  }
  if (result != 0) return "Unknown error - waveOutGetErrorText: " + std::to_string(result);
  // The original read the text into a buffer of 2048 characters.
  if (text.size() > 2047) text.resize(2047);
  return text;
}

void TWaveOut::Fail(const std::string& message, int code) {
  throw EWaveOut(message + ErrorText(code));
}

void TWaveOut::SetFormat(bool stereo, uint32_t samplesPerSecond, uint16_t bitsPerSample) {
  if ((format_.channels == 2) == stereo && format_.samplesPerSec == samplesPerSecond &&
      format_.bitsPerSample == bitsPerSample)
    return;
  if (deviceOpen_ && feeding_)
    throw EWaveOut("Cannot change waveOut device parameters while playing");
  const bool reopen = deviceOpen_;
  if (reopen) Close();
  const TWaveFormat format = MakePcmFormat(stereo, samplesPerSecond, bitsPerSample);
  bool deviceFound = true;
  int result;
  {
    std::lock_guard lock(mutex_);
    result = device_->Query(format, deviceFound);
  }
  // No device at all is the open error: the format was never the question.
  if (result != 0 && !deviceFound) Fail("Unable to open wave device - waveOutOpen: ", result);
  if (result != 0)
    Fail("Wave format not supported (" + DescribeFormat(format) + ") - waveOutOpen: ", result);
  format_ = format;
  if (reopen) Open();
}

void TWaveOut::Open() {
  if (deviceOpen_) throw EWaveOut("WaveOut device already opened");
  int result;
  {
    std::lock_guard lock(mutex_);
    result = device_->Open(format_);
  }
  if (result != 0) Fail("Unable to open wave device - waveOutOpen: ", result);
  deviceOpen_ = true;
}

void TWaveOut::Close() {
  if (!deviceOpen_) return;
  int result;
  {
    std::unique_lock lock(mutex_);
    DropSubmitted(lock, TFillWait::Wait);
    paused_ = false;
    result = device_->Close();
  }
  // Buffers still coming back are not submitted again to a closed device.
  feeding_ = false;
  if (result != 0) Fail("Cannot close waveOut - waveOutClose: ", result);
  deviceOpen_ = false;
}

void TWaveOut::Start() {
  if (!OnData) return;
  {
    std::lock_guard lock(mutex_);
    exhausted_ = false;
    failed_ = false;
  }
  feeding_ = true;
  while (Submit()) {
  }
}

void TWaveOut::Pause() {
  if (!feeding_) return;
  int result;
  {
    std::lock_guard lock(mutex_);
    result = device_->Pause();
    if (result == 0) paused_ = true;
  }
  if (result != 0) Fail("Unable to pause wave device - waveOutPause: ", result);
}

void TWaveOut::Restart() {
  if (!feeding_) return;
  int result;
  {
    std::lock_guard lock(mutex_);
    result = device_->Restart();
    if (result == 0) {
      paused_ = false;
      drainDeadline_.reset();
    }
  }
  wake_.notify_all();
  if (result != 0) Fail("Unable to unpause wave device - WaveOutRestart: ", result);
}

void TWaveOut::Reset(TFillWait wait) {
  if (!deviceOpen_) return;
  ++generation_;
  {
    std::unique_lock lock(mutex_);
    DropSubmitted(lock, wait);
    paused_ = false;
    exhausted_ = false;
    failed_ = false;
  }
  wake_.notify_all();
}

void TWaveOut::DropSubmitted(std::unique_lock<std::mutex>& lock, TFillWait wait) {
  ++drops_;
  device_->Reset();
  for (TBuffer* buffer : submitted_) PostNotice(buffer, TNotice{});
  submitted_.clear();
  drainDeadline_.reset();
  // A buffer being filled was returned above; what its fill gives is dropped, and a new
  // submission of it is filled after. Waiting lets the owner move the source at once.
  if (wait == TFillWait::Wait) idle_.wait(lock, [this] { return filling_ == nullptr; });
}

bool TWaveOut::Submit() {
  if (free_.empty()) return false;
  TBuffer* buffer = free_.front();
  free_.pop_front();
  buffer->prepared = false;
  buffer->generation = 0;
  int result;
  {
    std::lock_guard lock(mutex_);
    result = device_->Prepare();
    if (result == 0) {
      buffer->prepared = true;
      buffer->generation = generation_;
      buffer->needsFill = true;
      buffer->end = false;
      buffer->length = buffer->written = 0;
      buffer->mark = 0;
      submitted_.push_back(buffer);
    }
  }
  if (result != 0) {
    free_.push_front(buffer);
    Fail("Cannot send wave buffer - waveOutPrepareHeader: ", result);
  }
  busy_.push_back(buffer);
  wake_.notify_all();
  return true;
}

void TWaveOut::PostNotice(TBuffer* buffer, const TNotice& notice) {
  std::weak_ptr<TWaveOut*> alive = alive_;
  post_([alive, buffer, notice] {
    if (auto self = alive.lock()) (*self)->Completed(buffer, notice);
  });
}

void TWaveOut::Completed(TBuffer* buffer, const TNotice& notice) {
  buffer->prepared = false;
  // The device gives buffers back in the order they were written, but a Reset's notices may
  // overtake one on its way: the buffer named is the one that came back.
  const auto at = std::find(busy_.begin(), busy_.end(), buffer);
  if (at != busy_.end()) {
    busy_.erase(at);
    free_.push_back(buffer);
  }
  const bool current = buffer->generation == generation_;
  if (notice.error != 0) {
    feeding_ = false;
    Fail("Cannot send wave buffer - waveOutWrite: ", notice.error);
  }
  const bool end = notice.end && current;
  if (end) feeding_ = false;
  if (OnDone) {
    std::weak_ptr<TWaveOut*> alive = alive_;
    OnDone(*this, TWaveDone{notice.mark, notice.bytes, notice.played && current, end});
    if (alive.expired()) return;  // the owner let go of us
  }
  if (feeding_) Submit();
}

// The device thread: fills submitted buffers first (so that up to four are decoded ahead of
// the sound), then writes the oldest one.
void TWaveOut::Run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!FillNext(lock)) {
      if (submitted_.empty())
        wake_.wait(lock);
      else
        WriteHead(lock);
    }
    // Posted without the lock, which the owner's thread must never wait for long.
    if (!outbox_.empty()) {
      std::vector<std::pair<TBuffer*, TNotice>> notices;
      notices.swap(outbox_);
      lock.unlock();
      for (const auto& [buffer, notice] : notices) PostNotice(buffer, notice);
      lock.lock();
    }
  }
}

bool TWaveOut::FillNext(std::unique_lock<std::mutex>& lock) {
  const auto next = std::find_if(submitted_.begin(), submitted_.end(),
                                 [](const TBuffer* b) { return b->needsFill; });
  if (next == submitted_.end()) return false;
  TBuffer* buffer = *next;
  buffer->needsFill = false;
  // After the end of the source (or a failed write) the rest come back empty.
  if (exhausted_ || failed_ || !OnData) return true;
  const uint64_t drops = drops_;
  filling_ = buffer;
  TWaveFill fill{buffer->data.get(), buffer->size, 0};
  uint32_t bytes = 0;
  lock.unlock();
  try {
    bytes = OnData(*this, fill);
  } catch (...) {
    bytes = 0;  // a source that fails has ended
  }
  lock.lock();
  filling_ = nullptr;
  idle_.notify_all();
  if (drops != drops_) return true;  // returned by a Reset meanwhile
  buffer->length = std::min(bytes, buffer->size);
  buffer->mark = fill.mark;
  if (buffer->length == 0) {
    exhausted_ = true;
    buffer->end = true;
  }
  return true;
}

void TWaveOut::WriteHead(std::unique_lock<std::mutex>& lock) {
  TBuffer* head = submitted_.front();
  auto complete = [&](TNotice notice) {
    submitted_.pop_front();
    notice.bytes = head->length;
    notice.mark = head->mark;
    outbox_.emplace_back(head, notice);
  };
  if (head->end) {
    // Everything before the end was written: report it once it has been heard.
    if (paused_) {
      wake_.wait(lock);
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!drainDeadline_) drainDeadline_ = now + kDrainLimit;
    const int64_t pending = device_->Pending();
    if (pending > 0 && now < *drainDeadline_) {
      wake_.wait_for(lock, std::chrono::milliseconds(device_->RetryMilliseconds()));
      return;
    }
    drainDeadline_.reset();
    return complete(TNotice{0, 0, 0, false, true});
  }
  if (head->length == 0 || failed_) return complete(TNotice{});
  if (paused_) {
    wake_.wait(lock);
    return;
  }
  uint32_t accepted = 0;
  const int result =
      device_->Write(head->data.get() + head->written, head->length - head->written, accepted);
  if (result != 0) {
    failed_ = true;
    return complete(TNotice{result});
  }
  head->written += std::min(accepted, head->length - head->written);
  if (head->written >= head->length) return complete(TNotice{0, 0, 0, true, false});
  if (accepted == 0) wake_.wait_for(lock, std::chrono::milliseconds(device_->RetryMilliseconds()));
}

}  // namespace pixolet
