// The audio back-ends on the "null" device: every corpus MP3, Ogg Vorbis and module file plays
// to its end through the play manager; damaged files play shorter or not at all; the Ogg
// back-end's formats, stream and callbacks; the errors of a machine without the device.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/audio/AudioBackends.h"
#include "media/audio/ModulePlayer.h"
#include "media/audio/OggDecode.h"
#include "media/audio/PlayerMP3.h"
#include "media/audio/PlayerOgg.h"
#include "media/audio/StreamOutput.h"
#include "platform/waveout/NullWaveDevice.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::vector<fs::path> CorpusFiles(const char* folder) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(test::CorpusDir() / folder))
    files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

class AudioBackendsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("PIXOLET_AUDIO_DEVICE", "null", 1);
    SetAudioLibraryPost(queue.Poster());
    manager = std::make_unique<TPlayManager>(
        bar, [this](TBackendKind kind) { return MakeAudioBackend(kind, queue.Poster()); });
  }
  void TearDown() override {
    manager.reset();
    queue.ProcessPending();
    SetAudioLibraryPost({});
  }

  // Plays the file from its start to its end as the bar's timer would, polling the position;
  // returns the positions seen. Fails the test when the end does not come.
  std::vector<int32_t> PlayToEnd(const std::string& file, int32_t seekTo = -1) {
    manager->SetFileName(file);
    manager->PlayPause();
    if (seekTo >= 0) manager->Seek(seekTo);
    std::vector<int32_t> seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!manager->IsFinished()) {
      if (std::chrono::steady_clock::now() > end) {
        ADD_FAILURE() << file << " did not end";
        break;
      }
      queue.WaitAndProcess(milliseconds(5));
      seen.push_back(manager->GetPosition());
    }
    return seen;
  }

  TMessageQueue queue;
  TNullPlayBar bar;
  std::unique_ptr<TPlayManager> manager;
};

TEST_F(AudioBackendsTest, EveryCorpusFilePlaysToItsEnd) {
  struct Folder {
    const char* name;
    TBackendKind kind;
  };
  for (const Folder& f : {Folder{"mp3", TBackendKind::Mp3}, Folder{"ogg", TBackendKind::Ogg},
                          Folder{"module", TBackendKind::Module}}) {
    for (const fs::path& file : CorpusFiles(f.name)) {
      SCOPED_TRACE(file.string());
      const std::vector<int32_t> seen = PlayToEnd(file.string());
      ASSERT_EQ(manager->CurrentKind(), f.kind);
      TGenericPlayer& backend = *manager->Current();
      const int32_t last = seen.empty() ? backend.Position : seen.back();
      for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
      if (f.kind == TBackendKind::Mp3) {
        EXPECT_GT(backend.Length, 100);
        EXPECT_NEAR(last, backend.Length, 30);
      } else {
        EXPECT_EQ(last, backend.Length);  // whole seconds, order positions
      }
      if (f.kind == TBackendKind::Module) {
        EXPECT_GT(backend.Length, 0);
      }
      manager->Stop();
    }
  }
}

// The length in whole seconds, as the corpus's manifest gives the duration.
TEST_F(AudioBackendsTest, OggLengthIsTheDurationInWholeSeconds) {
  struct Case {
    const char* file;
    int32_t seconds;
  };
  for (const Case& c : {Case{"ogg/pygame_house_lo.ogg", 7}, Case{"ogg/tiny_test.ogg", 1},
                        Case{"ogg/tiny_classical.ogg", 0}}) {
    manager->SetFileName((test::CorpusDir() / c.file).string());
    manager->PlayPause();
    EXPECT_EQ(manager->Current()->Length, c.seconds) << c.file;
    EXPECT_EQ(manager->FormatTime(manager->Current()->Length), c.seconds == 7   ? "00:07"
                                                               : c.seconds == 1 ? "00:01"
                                                                                : "00:00");
  }
}

// Mono opens the device with one channel; the stream's rate is the device's; more than two
// channels play as their front pair.
TEST_F(AudioBackendsTest, OggOpensTheDeviceWithTheStreamsFormat) {
  struct Case {
    fs::path file;
    uint16_t channels;
    uint32_t rate;
  };
  const fs::path data = test::SourceDir() / "tests/data/audio";
  for (const Case& c : {Case{test::CorpusDir() / "ogg/tiny_classical.ogg", 1, 44100},
                        Case{test::CorpusDir() / "ogg/pygame_house_lo.ogg", 1, 11025},
                        Case{test::CorpusDir() / "ogg/tiny_test.ogg", 2, 44100},
                        Case{data / "tone-22050-mono.ogg", 1, 22050},
                        Case{data / "tone-3-channels.ogg", 2, 44100}}) {
    SCOPED_TRACE(c.file.string());
    TPlayerOgg ogg(queue.Poster(), [] { return std::make_unique<TNullWaveDevice>(); });
    ogg.Init();
    ogg.SetFileName(c.file.string());
    ogg.Open();
    ASSERT_TRUE(ogg.Opened());
    EXPECT_EQ(ogg.WaveOut()->Format().channels, c.channels);
    EXPECT_EQ(ogg.WaveOut()->Format().samplesPerSec, c.rate);
    EXPECT_EQ(ogg.WaveOut()->Format().bitsPerSample, 16);
    ogg.Play();
    ASSERT_TRUE(queue.RunUntil([&] { return ogg.IsFinished() && ogg.WaveOut()->BusyCount() == 0; },
                               std::chrono::seconds(30)));
    // A stream shorter than the buffers leaves them all free, feeding ended.
    EXPECT_EQ(ogg.WaveOut()->FreeCount(), 4u);
    EXPECT_FALSE(ogg.WaveOut()->Feeding());
  }
}

// Stop rewinds without reopening: Play after it plays the whole file again.
TEST_F(AudioBackendsTest, OggStopThenPlayPlaysFromTheStart) {
  const std::string file = (test::CorpusDir() / "ogg/pygame_house_lo.ogg").string();
  PlayToEnd(file);
  auto* ogg = dynamic_cast<TPlayerOgg*>(manager->Current());
  ASSERT_NE(ogg, nullptr);
  const TWaveOut* out = ogg->WaveOut();
  manager->Stop();
  EXPECT_EQ(manager->GetPosition(), 0);
  manager->PlayPause();
  manager->Stop();  // at once, while the first buffers are on their way
  manager->PlayPause();
  EXPECT_EQ(ogg->WaveOut(), out);
  std::vector<int32_t> seen;
  ASSERT_TRUE(queue.RunUntil(
      [&] {
        seen.push_back(manager->GetPosition());
        return manager->IsFinished();
      },
      std::chrono::seconds(30)));
  EXPECT_EQ(seen.back(), 7);
}

// Opening another file while one is open releases the first stream once (the file handles
// do not grow; a second release would be caught by the sanitizers).
TEST_F(AudioBackendsTest, ReopeningOggReleasesThePreviousStream) {
  auto handles = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  TPlayerOgg ogg(queue.Poster(), [] { return std::make_unique<TNullWaveDevice>(); });
  ogg.Init();
  ogg.SetFileName((test::CorpusDir() / "ogg/tiny_test.ogg").string());
  ogg.Open();
  const auto open = handles();
  ogg.SetFileName((test::CorpusDir() / "ogg/pygame_house_lo.ogg").string());
  ogg.Open();
  EXPECT_EQ(handles(), open);
  EXPECT_EQ(ogg.Length, 7);
  ogg.Close();
  EXPECT_FALSE(ogg.Opened());
  EXPECT_EQ(ogg.WaveOut(), nullptr);
}

// A file the decoder cannot open leaves the back-end closed with length 0: finished at once.
TEST_F(AudioBackendsTest, DamagedFilesPlayShorterOrNotAtAll) {
  for (const char* folder : {"mp3", "ogg", "module"}) {
    for (const fs::path& file : CorpusFiles(folder)) {
      const std::string bytes = test::readFile(file);
      const std::string ext = file.extension().string();
      for (const auto& [name, content] :
           {std::pair{"half", bytes.substr(0, bytes.size() / 2)},
            std::pair{"head", bytes.substr(0, 200)}, std::pair{"empty", std::string()},
            std::pair{"noise", std::string(3000, '\x5a')}}) {
        SCOPED_TRACE(file.filename().string() + " " + name);
        const fs::path damaged =
            test::writeFile(std::string(name) + "-" + file.stem().string() + ext, content);
        PlayToEnd(damaged.string());
        EXPECT_TRUE(manager->IsFinished());
        manager->SetFileName("");
      }
    }
  }
}

// Modules that crash libxmp's mixer (a 2-channel MOD) or never come back to a position they
// played (an IT whose frames have no length) end their play: the helper program that mixes
// them is what crashes, and a play longer than the estimated duration ends.
TEST_F(AudioBackendsTest, ModulesThatBreakTheMixerEndThePlay) {
  const fs::path data = test::SourceDir() / "tests/data/audio";
  for (const char* name : {"mixer-crash-2chn.mod", "empty-frames.it"}) {
    SCOPED_TRACE(name);
    PlayToEnd((data / name).string());
    EXPECT_TRUE(manager->IsFinished());
    manager->SetFileName("");
  }
  TModulePlayer module;
  ASSERT_TRUE(module.LoadFile((data / "mixer-crash-2chn.mod").string(), 44100));
  std::vector<uint8_t> buffer(65536);
  int position = 0, buffers = 0;
  while (module.Render(buffer.data(), 65536, position) > 0) ASSERT_LT(++buffers, 1000);
  EXPECT_TRUE(module.Ended());
  module.Release();
  EXPECT_FALSE(module.Loaded());
}

TEST_F(AudioBackendsTest, Mp3IsFinishedFollowsOnlyTheLibrarysFlag) {
  manager->SetFileName((test::CorpusDir() / "mp3/tiny_cbr.mp3").string());
  manager->PlayPause();
  TGenericPlayer& mp3 = *manager->Current();
  EXPECT_EQ(mp3.TimeUnit, 1000);
  MP3Done = 0;
  mp3.Position = mp3.Length + 1;
  EXPECT_FALSE(mp3.IsFinished());
  MP3Done = 1;
  EXPECT_TRUE(mp3.IsFinished());
  mp3.Position = 0;
  EXPECT_TRUE(mp3.IsFinished());
}

// A pause keeps the position; resuming plays on from it to the end.
TEST_F(AudioBackendsTest, PauseAndResumeEveryKind) {
  for (const char* file :
       {"mp3/tiny_vbr22stereo.mp3", "ogg/pygame_house_lo.ogg", "module/xmp_ode2ptk.mod"}) {
    SCOPED_TRACE(file);
    manager->SetFileName((test::CorpusDir() / file).string());
    manager->PlayPause();
    manager->PlayPause();
    ASSERT_TRUE(manager->Paused());
    const int32_t paused = manager->GetPosition();
    queue.WaitAndProcess(milliseconds(30));
    EXPECT_FALSE(manager->IsFinished());
    manager->PlayPause();
    ASSERT_TRUE(queue.RunUntil(
        [&] {
          manager->GetPosition();
          return manager->IsFinished();
        },
        std::chrono::seconds(30)));
    EXPECT_GE(manager->Current()->Position, paused);
    manager->Stop();
  }
}

// A drag seeks: the positions reported from then on start at the dragged one.
TEST_F(AudioBackendsTest, SeekPlaysOnFromTheNewPosition) {
  struct Case {
    const char* file;
    int32_t to;
  };
  for (const Case& c : {Case{"mp3/tiny_vbr22stereo.mp3", 6000}, Case{"ogg/pygame_house_lo.ogg", 5},
                        Case{"module/xmp_st22_tempo.stm", 3}}) {
    SCOPED_TRACE(c.file);
    const std::vector<int32_t> seen = PlayToEnd((test::CorpusDir() / c.file).string(), c.to);
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.front(), c.to);
    EXPECT_TRUE(manager->IsFinished());
    manager->Stop();
  }
}

// No such device: each back-end gives the open error, and nothing is left open.
TEST_F(AudioBackendsTest, WithoutTheDeviceEveryKindGivesTheOpenError) {
  setenv("PIXOLET_AUDIO_DEVICE", "pixolet_no_such_device", 1);
  for (const char* file : {"mp3/tiny_cbr.mp3", "ogg/tiny_test.ogg", "module/xmp_stereo.xm"}) {
    SCOPED_TRACE(file);
    manager->SetFileName((test::CorpusDir() / file).string());
    try {
      manager->PlayPause();
      ADD_FAILURE() << "played";
    } catch (const EWaveOut& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Unable to open wave device - waveOutOpen: ", 0), 0u)
          << e.what();
    }
    EXPECT_FALSE(manager->Opened() || manager->Playing());
  }
}

// The file stream reads ahead in blocks: reads of any size across blocks and seeks anywhere
// give the file's bytes, as the same reads of the bytes in memory do.
TEST(ReadStreamTest, ReadsAcrossBlocksAndSeeksLikeMemory) {
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  const fs::path file = test::writeFile("data.bin", bytes);
  TFileReadStream stream(file.string());
  TMemoryReadStream memory(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  struct Step {
    int64_t seek;  // -1: none
    int origin;
    size_t read;
  };
  for (const Step& step : {Step{-1, 0, 1}, Step{-1, 0, 417}, Step{-1, 0, 70000}, Step{-1, 0, 65536},
                           Step{100, 1, 3000}, Step{-50000, 1, 10}, Step{-10, 2, 100},
                           Step{0, 0, 200001}, Step{65530, 0, 12}, Step{131071, 0, 2}}) {
    if (step.seek != -1 || step.origin != 0) {
      EXPECT_EQ(stream.Seek(step.seek, step.origin), memory.Seek(step.seek, step.origin));
    }
    std::string a(step.read, '\0'), b(step.read, '\0');
    const size_t got = stream.Read(a.data(), a.size());
    ASSERT_EQ(got, memory.Read(b.data(), b.size()));
    EXPECT_EQ(a.substr(0, got), b.substr(0, got));
    EXPECT_EQ(stream.Tell(), memory.Tell());
  }
  EXPECT_THROW(stream.Seek(-1, 0), EReadStream);
  EXPECT_THROW(TFileReadStream((test::home() / "missing.ogg").string()), EReadStream);
}

// The stream callbacks: 64-bit offsets both ways, failures as values.
TEST(OggCallbacksTest, SeekAndTellBeyondTwoGigabytes) {
  const fs::path big = test::home() / "big.ogg";
  {
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const off_t far = 3LL << 30;
    ASSERT_EQ(::pwrite(fd, "OggS", 4, far), 4);  // a sparse file of 3 GiB
    ::close(fd);
  }
  TOggStreamHolder holder = std::make_unique<TFileReadStream>(big.string());
  const ov_callbacks cb = OggStreamCallbacks();
  EXPECT_EQ(cb.seek_func(&holder, 3LL << 30, 0), 0);
  EXPECT_EQ(cb.tell_func(&holder), 3L << 30);
  char buffer[8] = {};
  EXPECT_EQ(cb.read_func(buffer, 1, 8, &holder), 4u);
  EXPECT_EQ(std::string(buffer, 4), "OggS");
  EXPECT_EQ(cb.seek_func(&holder, -4, 2), 0);
  EXPECT_EQ(cb.tell_func(&holder), (3L << 30));
  EXPECT_EQ(cb.read_func(buffer, 2, 2, &holder), 2u);  // elements of two bytes
  EXPECT_EQ(cb.read_func(buffer, 0, 8, &holder), 0u);
  EXPECT_EQ(cb.seek_func(&holder, 10, 7), 0);  // another origin does nothing
  EXPECT_EQ(cb.tell_func(&holder), (3L << 30) + 4);
  EXPECT_EQ(cb.seek_func(&holder, -1, 0), -1);  // before the start: the failure value
  EXPECT_EQ(cb.close_func(&holder), 0);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(cb.tell_func(&holder), -1);
  EXPECT_EQ(cb.read_func(buffer, 1, 8, &holder), 0u);
  fs::remove(big);
}

}  // namespace
}  // namespace pixolet
