// The wave output's buffer queues, formats and messages, over a device of our own that fails
// on request and takes samples only when told to.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/waveout/MessageQueue.h"
#include "platform/waveout/NullWaveDevice.h"
#include "platform/waveout/WaveOut.h"

namespace pixolet {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kPatience{10000};

// What the test device was asked and what it does: every call can fail with a code; Write
// takes samples only while accepting.
struct TDeviceScript {
  std::mutex mutex;
  std::vector<TWaveFormat> queried, opened;
  std::atomic<uint64_t> bytesWritten{0};
  int resets = 0, pauses = 0, restarts = 0;
  std::atomic<bool> accepting{true};
  bool found = true;
  int queryError = 0, openError = 0, closeError = 0, prepareError = 0, writeError = 0;
  int pauseError = 0, restartError = 0, textError = 0;
  std::string text = "device text";
};

class TScriptedDevice : public TWaveDevice {
 public:
  explicit TScriptedDevice(TDeviceScript& s) : s_(s) {}
  int Query(const TWaveFormat& format, bool& deviceFound) override {
    std::lock_guard lock(s_.mutex);
    s_.queried.push_back(format);
    deviceFound = s_.found;
    return s_.queryError;
  }
  int Open(const TWaveFormat& format) override {
    std::lock_guard lock(s_.mutex);
    if (s_.openError) return s_.openError;
    s_.opened.push_back(format);
    return 0;
  }
  int Close() override { return s_.closeError; }
  int Prepare() override { return s_.prepareError; }
  int Write(const uint8_t*, uint32_t bytes, uint32_t& accepted) override {
    std::lock_guard lock(s_.mutex);
    accepted = 0;
    if (s_.writeError) return s_.writeError;
    if (!s_.accepting) return 0;
    accepted = bytes;
    s_.bytesWritten += bytes;
    return 0;
  }
  int64_t Pending() override { return 0; }
  int Pause() override {
    ++s_.pauses;
    return s_.pauseError;
  }
  int Restart() override {
    ++s_.restarts;
    return s_.restartError;
  }
  int Reset() override {
    ++s_.resets;
    return 0;
  }
  int ErrorText(int, std::string& text) override {
    text = s_.text;
    return s_.textError;
  }
  int RetryMilliseconds() const override { return 1; }

 private:
  TDeviceScript& s_;
};

// A source of a fixed number of bytes (or endless), counting its calls.
struct TSource {
  uint64_t total = 0;  // 0: endless
  uint64_t given = 0;
  std::atomic<int> calls{0};
  uint32_t operator()(TWaveOut&, TWaveFill& fill) {
    ++calls;
    uint64_t n = fill.capacity;
    if (total) n = std::min<uint64_t>(n, total - given);
    given += n;
    fill.mark = static_cast<int64_t>(given);
    return static_cast<uint32_t>(n);
  }
};

class WaveOutTest : public ::testing::Test {
 protected:
  std::unique_ptr<TWaveOut> Make() {
    return std::make_unique<TWaveOut>(queue.Poster(), std::make_unique<TScriptedDevice>(script));
  }
  // Connects a source and records what comes back.
  void Feed(TWaveOut& out, TSource& source) {
    out.OnData = [&source](TWaveOut& sender, TWaveFill& fill) { return source(sender, fill); };
    out.OnDone = [this](TWaveOut&, const TWaveDone& done) { dones.push_back(done); };
  }
  bool RunUntil(const std::function<bool()>& done) { return queue.RunUntil(done, kPatience); }
  int Ends() const {
    int n = 0;
    for (const TWaveDone& d : dones) n += d.end;
    return n;
  }

  TMessageQueue queue;
  TDeviceScript script;
  std::vector<TWaveDone> dones;
};

TEST_F(WaveOutTest, StartsWithFourFreeBuffersAndAsksForStereo44100) {
  auto out = Make();
  EXPECT_EQ(out->FreeCount(), 4u);
  EXPECT_EQ(out->BusyCount(), 0u);
  EXPECT_FALSE(out->DeviceOpen());
  EXPECT_FALSE(out->Feeding());
  ASSERT_EQ(script.queried.size(), 1u);
  EXPECT_EQ(script.queried[0], MakePcmFormat(true, 44100, 16));
  EXPECT_EQ(TWaveOut::kBufferSize, 65536u);
}

TEST_F(WaveOutTest, FormatsAreBuiltAndOpenedAsAsked) {
  struct Case {
    bool stereo;
    uint32_t rate;
    uint16_t bits;
    uint16_t channels, blockAlign;
    uint32_t bytesPerSecond;
  };
  for (const Case& c : {Case{false, 22050, 16, 1, 2, 44100}, Case{true, 44100, 16, 2, 4, 176400},
                        Case{false, 11025, 8, 1, 1, 11025}, Case{true, 48000, 8, 2, 2, 96000}}) {
    script.opened.clear();
    auto out = Make();
    out->SetFormat(c.stereo, c.rate, c.bits);
    out->Open();
    ASSERT_EQ(script.opened.size(), 1u);
    const TWaveFormat& f = script.opened[0];
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.samplesPerSec, c.rate);
    EXPECT_EQ(f.bitsPerSample, c.bits);
    EXPECT_EQ(f.blockAlign, c.blockAlign);
    EXPECT_EQ(f.avgBytesPerSec, c.bytesPerSecond);
    EXPECT_EQ(f.size, 18);
  }
}

TEST_F(WaveOutTest, TheSameFormatAgainAsksNothingAndAnOpenDeviceIsReopened) {
  auto out = Make();
  out->SetFormat(true, 44100, 16);
  EXPECT_EQ(script.queried.size(), 1u);
  out->Open();
  out->SetFormat(false, 22050, 16);
  EXPECT_TRUE(out->DeviceOpen());
  ASSERT_EQ(script.opened.size(), 2u);
  EXPECT_EQ(script.opened[1], MakePcmFormat(false, 22050, 16));
}

// A source shorter than the four buffers: its fill routine is asked until it gives 0 and never
// again; every buffer comes back free and feeding ends once the device has it all.
TEST_F(WaveOutTest, ASourceShorterThanFourBuffersEndsFeeding) {
  TSource source{TWaveOut::kBufferSize + TWaveOut::kBufferSize / 2};
  auto out = Make();
  Feed(*out, source);
  out->Open();
  out->Start();
  EXPECT_TRUE(out->Feeding());
  ASSERT_TRUE(RunUntil([&] { return !out->Feeding() && out->BusyCount() == 0; }));
  EXPECT_EQ(source.calls, 3);
  EXPECT_EQ(out->FreeCount(), 4u);
  EXPECT_EQ(script.bytesWritten, source.total);
  EXPECT_EQ(Ends(), 1);
  queue.WaitAndProcess(milliseconds(20));
  EXPECT_EQ(source.calls, 3);
}

// The buffers go round: a long source is played to its end through the four buffers, and the
// marks of what was played come back in order.
TEST_F(WaveOutTest, ALongSourcePlaysThroughTheFourBuffers) {
  TSource source{TWaveOut::kBufferSize * 10 + 1000};
  auto out = std::make_unique<TWaveOut>(queue.Poster(), std::make_unique<TNullWaveDevice>());
  Feed(*out, source);
  out->Open();
  out->Start();
  ASSERT_TRUE(RunUntil([&] { return !out->Feeding() && out->BusyCount() == 0; }));
  EXPECT_EQ(source.calls, 12);
  int64_t last = 0;
  for (const TWaveDone& d : dones) {
    if (!d.played) continue;
    EXPECT_GT(d.mark, last);
    last = d.mark;
  }
  EXPECT_EQ(last, static_cast<int64_t>(source.total));
  EXPECT_EQ(Ends(), 1);
}

// Reset gives back every buffer at the device; while feeding they are filled again, and after
// a pause they wait at the device until Restart.
TEST_F(WaveOutTest, ResetReturnsTheBuffersWhichRefillWhileFeeding) {
  TSource source;  // endless: declared first, so the device thread stops before it goes
  auto out = Make();
  Feed(*out, source);
  script.accepting = false;
  out->Open();
  out->Start();
  ASSERT_TRUE(RunUntil([&] { return source.calls == 4; }));
  EXPECT_EQ(out->BusyCount(), 4u);
  out->Reset();
  out->Pause();
  // The refills and the posted notices of the returned buffers arrive in either order.
  ASSERT_TRUE(RunUntil([&] { return source.calls == 8 && dones.size() >= 4; }));
  EXPECT_EQ(dones.size(), 4u);
  for (const TWaveDone& d : dones) EXPECT_FALSE(d.played);
  EXPECT_EQ(script.resets, 1);
  script.accepting = true;
  queue.WaitAndProcess(milliseconds(20));
  EXPECT_EQ(script.bytesWritten, 0u);  // paused
  out->Restart();
  ASSERT_TRUE(RunUntil([&] { return script.bytesWritten > 0; }));
}

// Reset without waiting returns while a fill runs; what that fill gives is never played, and
// the buffer is filled again once submitted anew.
TEST_F(WaveOutTest, ResetWithoutWaitingDropsTheFillInProgress) {
  std::atomic<bool> inFill{false}, release{false};
  std::atomic<int> calls{0};
  auto out = Make();
  out->OnData = [&](TWaveOut&, TWaveFill& fill) {
    const int call = ++calls;
    if (call == 1) {
      inFill = true;
      while (!release) std::this_thread::sleep_for(milliseconds(1));
    }
    fill.mark = call;
    return fill.capacity;
  };
  out->OnDone = [this](TWaveOut&, const TWaveDone& done) { dones.push_back(done); };
  out->Open();
  out->Start();
  ASSERT_TRUE(RunUntil([&] { return inFill.load(); }));
  out->Reset(TWaveOut::TFillWait::NoWait);  // would never return if it waited
  release = true;
  ASSERT_TRUE(RunUntil([&] {
    for (const TWaveDone& d : dones)
      if (d.played) return true;
    return false;
  }));
  for (const TWaveDone& d : dones) {
    if (d.played) {
      EXPECT_NE(d.mark, 1);
    }
  }
}

TEST_F(WaveOutTest, StartWithoutASourceDoesNothing) {
  auto out = Make();
  out->Open();
  out->Start();
  EXPECT_FALSE(out->Feeding());
  EXPECT_EQ(out->FreeCount(), 4u);
}

TEST_F(WaveOutTest, PauseAndRestartActOnlyWhileFeeding) {
  auto out = Make();
  out->Open();
  out->Pause();
  out->Restart();
  EXPECT_EQ(script.pauses + script.restarts, 0);
}

// Every message of the error table, with the device's text or the failed text request's code.
TEST_F(WaveOutTest, EveryFailureHasItsMessage) {
  struct Case {
    const char* name;
    std::function<void(TWaveOut&)> act;
    std::function<void(TDeviceScript&)> arrange;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"format change while playing",
       [](TWaveOut& o) {
         o.Open();
         o.OnData = [](TWaveOut&, TWaveFill& f) { return f.capacity; };
         o.Start();
         o.SetFormat(false, 22050, 16);
       },
       [](TDeviceScript& s) { s.accepting = false; },
       "Cannot change waveOut device parameters while playing"},
      {"format refused", [](TWaveOut& o) { o.SetFormat(false, 22050, 16); },
       [](TDeviceScript& s) { s.queryError = 11; },
       "Wave format not supported (Mono; 22.1 KHz; 16 bits (44100 kb/s) - waveOutOpen: "
       "device text"},
      {"no device", [](TWaveOut& o) { o.SetFormat(false, 8000, 8); },
       [](TDeviceScript& s) {
         s.queryError = 2;
         s.found = false;
       },
       "Unable to open wave device - waveOutOpen: device text"},
      {"opened twice",
       [](TWaveOut& o) {
         o.Open();
         o.Open();
       },
       nullptr, "WaveOut device already opened"},
      {"open fails", [](TWaveOut& o) { o.Open(); }, [](TDeviceScript& s) { s.openError = 2; },
       "Unable to open wave device - waveOutOpen: device text"},
      {"close fails",
       [](TWaveOut& o) {
         o.Open();
         o.Close();
       },
       [](TDeviceScript& s) { s.closeError = 5; },
       "Cannot close waveOut - waveOutClose: device text"},
      {"prepare fails",
       [](TWaveOut& o) {
         o.Open();
         o.OnData = [](TWaveOut&, TWaveFill& f) { return f.capacity; };
         o.Start();
       },
       [](TDeviceScript& s) { s.prepareError = 5; },
       "Cannot send wave buffer - waveOutPrepareHeader: device text"},
      {"pause fails",
       [](TWaveOut& o) {
         o.Open();
         o.OnData = [](TWaveOut&, TWaveFill& f) { return f.capacity; };
         o.Start();
         o.Pause();
       },
       [](TDeviceScript& s) {
         s.accepting = false;
         s.pauseError = 5;
       },
       "Unable to pause wave device - waveOutPause: device text"},
      {"restart fails",
       [](TWaveOut& o) {
         o.Open();
         o.OnData = [](TWaveOut&, TWaveFill& f) { return f.capacity; };
         o.Start();
         o.Restart();
       },
       [](TDeviceScript& s) {
         s.accepting = false;
         s.restartError = 5;
       },
       "Unable to unpause wave device - WaveOutRestart: device text"},
      {"no text for the code", [](TWaveOut& o) { o.Open(); },
       [](TDeviceScript& s) {
         s.openError = 2;
         s.textError = 7;
       },
       "Unable to open wave device - waveOutOpen: Unknown error - waveOutGetErrorText: 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDeviceScript s;
    TMessageQueue q;
    TWaveOut out(q.Poster(), std::make_unique<TScriptedDevice>(s));
    if (c.arrange) c.arrange(s);
    try {
      c.act(out);
      ADD_FAILURE() << "no error";
    } catch (const EWaveOut& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// A failed write comes back with the buffer and is raised on the owner's thread, once; the
// buffer is free again and feeding has ended.
TEST_F(WaveOutTest, AFailedWriteIsRaisedOnceByItsCompletion) {
  TSource source;
  auto out = Make();
  Feed(*out, source);
  script.writeError = 5;
  out->Open();
  out->Start();
  int errors = 0;
  std::string message;
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (out->BusyCount() > 0 && std::chrono::steady_clock::now() < end) {
    try {
      queue.WaitAndProcess(milliseconds(10));
    } catch (const EWaveOut& e) {
      ++errors;
      message = e.what();
    }
  }
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(message, "Cannot send wave buffer - waveOutWrite: device text");
  EXPECT_FALSE(out->Feeding());
  EXPECT_EQ(out->FreeCount(), 4u);
}

// The device's text is read into 2048 characters at most.
TEST_F(WaveOutTest, TheDeviceTextIsCutAt2047Characters) {
  script.openError = 1;
  script.text = std::string(5000, 'x');
  auto out = Make();
  try {
    out->Open();
    FAIL();
  } catch (const EWaveOut& e) {
    EXPECT_EQ(std::string(e.what()),
              "Unable to open wave device - waveOutOpen: " + std::string(2047, 'x'));
  }
}

// Notices still queued when the output goes away do nothing.
TEST_F(WaveOutTest, NoticesAfterTheEndDoNothing) {
  TSource source;
  auto out = Make();
  Feed(*out, source);
  out->Open();
  out->Start();
  ASSERT_TRUE(RunUntil([&] { return script.bytesWritten > 0; }));
  out.reset();
  queue.ProcessPending();
  SUCCEED();
}

TEST(NullWaveDeviceTest, TakesEverythingAtOnceAndRefusesOddFormats) {
  TNullWaveDevice device;
  bool found = false;
  EXPECT_EQ(device.Query(MakePcmFormat(false, 22050, 16), found), 0);
  EXPECT_TRUE(found);
  EXPECT_NE(device.Query(MakePcmFormat(true, 44100, 24), found), 0);
  EXPECT_NE(device.Query(MakePcmFormat(true, 100, 16), found), 0);
  ASSERT_EQ(device.Open(MakePcmFormat(true, 44100, 16)), 0);
  uint8_t data[100] = {};
  uint32_t accepted = 0;
  EXPECT_EQ(device.Write(data, sizeof data, accepted), 0);
  EXPECT_EQ(accepted, sizeof data);
  EXPECT_EQ(device.Pending(), 0);
}

TEST(WaveDeviceTest, TheNameComesFromTheEnvironment) {
  setenv("PIXOLET_AUDIO_DEVICE", "null", 1);
  EXPECT_EQ(WaveDeviceName(), "null");
  unsetenv("PIXOLET_AUDIO_DEVICE");
  EXPECT_EQ(WaveDeviceName(), "default");
  EXPECT_NE(dynamic_cast<TNullWaveDevice*>(MakeWaveDevice("null").get()), nullptr);
}

// A device name ALSA does not know is the open error, not a refused format.
TEST(WaveDeviceTest, AnUnknownAlsaDeviceCannotBeOpened) {
  TMessageQueue queue;
  try {
    TWaveOut out(queue.Poster(), MakeWaveDevice("pixolet_no_such_device"));
    FAIL();
  } catch (const EWaveOut& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Unable to open wave device - waveOutOpen: ", 0), 0u)
        << e.what();
  }
}

}  // namespace
}  // namespace pixolet
