// The play manager's choice of back-end, its states and what it tells the bar, over back-ends
// and a bar that only record what they are asked; and the duration texts.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/player/PlayManager.h"

namespace pixolet {
namespace {

using TLog = std::vector<std::string>;

// Records each call the manager makes to the bar as one line in the shared log, so a test can
// compare the exact order of calls.
class TFakeBar : public TPlayBar {
 public:
  explicit TFakeBar(TLog& log) : log_(log) {}
  void SetMax(int32_t max) override { log_.push_back("bar max " + std::to_string(max)); }
  void SetPlaying(bool playing) override {
    log_.push_back(playing ? "bar playing" : "bar stopped");
  }
  void SetPosition(int32_t position) override {
    log_.push_back("bar position " + std::to_string(position));
  }
  void SetTimerEnabled(bool enabled) override {
    log_.push_back(enabled ? "timer on" : "timer off");
  }
  void EnableTimerAfter(int ms) override { log_.push_back("timer after " + std::to_string(ms)); }
  void VideoOpened() override { log_.push_back("video opened"); }

 private:
  TLog& log_;
};

// Each call is logged with the back-end's name in front. Open sets Length to 90000 and a 320x240
// rectangle unless failOpen makes it throw first, and failPlay makes Play throw after logging.
class TFakePlayer : public TVideoPlayer {
 public:
  TFakePlayer(TLog& log, std::string name) : log_(log), name_(std::move(name)) {}
  void Init() override {
    // With 1000 units per second, FormatTime(3600000) means 3600 seconds.
    TimeUnit = 1000;
    Note("Init");
  }
  void Done() override { Note("Done"); }
  void Open() override {
    Note("Open " + FileName);
    if (failOpen) throw std::runtime_error("open failed");
    Length = 90000;
    VideoRect = {0, 0, 320, 240};
  }
  void Close() override { Note("Close"); }
  void Play() override {
    Note("Play");
    if (failPlay) throw std::runtime_error("play failed");
  }
  void Pause() override { Note("Pause"); }
  void Resume() override { Note("Resume"); }
  void Stop() override { Note("Stop"); }
  void Seek(int32_t p) override { Note("Seek " + std::to_string(p)); }
  // The position is always 1234 and is also stored in Position; a test can overwrite Position
  // afterwards to fake the end.
  int32_t GetPosition() override { return Position = 1234; }
  void SetDisplay(void*, const TVideoRect&) override { Note("SetDisplay"); }

  bool failOpen = false, failPlay = false;

 private:
  void Note(const std::string& what) { log_.push_back(name_ + " " + what); }
  TLog& log_;
  std::string name_;
};

class PlayManagerTest : public ::testing::Test {
 protected:
  // The factory counts requests per kind and refuses QuickTime by returning nullptr. It keeps the
  // last player made so a test can set its failure flags.
  PlayManagerTest()
      : bar(log), manager(bar, [this](TBackendKind kind) -> std::unique_ptr<TGenericPlayer> {
          ++made[static_cast<int>(kind)];
          if (kind == TBackendKind::QuickTime) return nullptr;  // cannot play here
          auto p = std::make_unique<TFakePlayer>(log, BackendName(kind));
          last = p.get();
          return p;
        }) {}

  // The log since the last call.
  TLog Take() {
    // Swapping leaves the fixture's log empty for the next step.
    TLog taken;
    taken.swap(log);
    return taken;
  }

  // Members are built in declaration order, so the log and bar exist before the manager. The
  // manager is destroyed first, while they are still alive.
  TLog log;
  TFakeBar bar;
  // The factory indexes this array by kind value; the tests read made[0] for mp3, made[1] for ogg
  // and made[3] for QuickTime.
  int made[5] = {};
  TFakePlayer* last = nullptr;
  TPlayManager manager;
};

TEST(ModuleExtensionTest, TheExtensionMustBeFollowedByABlank) {
  for (const char* yes : {".it", ".xm", ".mod", ".s3m", ".669", ".m15", ".uni", ".stx"})
    EXPECT_TRUE(IsModuleExtension(yes)) << yes;
  // Truncated extensions, the empty string and extensions with a trailing blank are all refused.
  for (const char* no : {".i", ".m", ".x", ".mo", ".m1", ".s3", ".t", "", ".it ", ". "})
    EXPECT_FALSE(IsModuleExtension(no)) << no;
}

TEST(BackendKindTest, ChosenByTheLowerCasedExtension) {
  struct Case {
    const char* name;
    TBackendKind kind;
  };
  // Only the file's own name counts, so "dir.mp3/none" has no extension. Names not listed fall to
  // MediaControl.
  for (const Case& c :
       {Case{"/a/song.mp3", TBackendKind::Mp3}, Case{"SONG.MP3", TBackendKind::Mp3},
        Case{"x.Ogg", TBackendKind::Ogg}, Case{"m.mov", TBackendKind::QuickTime},
        Case{"m.QT", TBackendKind::QuickTime}, Case{"t.IT", TBackendKind::Module},
        Case{"t.xm", TBackendKind::Module}, Case{"t.i", TBackendKind::MediaControl},
        Case{"w.wav", TBackendKind::MediaControl}, Case{"v.avi", TBackendKind::MediaControl},
        Case{"dir.mp3/none", TBackendKind::MediaControl}})
    EXPECT_EQ(BackendKindOf(c.name), c.kind) << c.name;
}

TEST(FormatDurationTest, TwoFieldsUpToSixtyMinutesThenThree) {
  struct Case {
    uint32_t seconds;
    const char* text;
  };
  // 3659 seconds is still "60:59" in two fields, and 3660 seconds switches to "01:01:00", with
  // hours free to grow past two digits.
  for (const Case& c : {Case{0, "00:00"}, Case{59, "00:59"}, Case{61, "01:01"}, Case{3600, "60:00"},
                        Case{3659, "60:59"}, Case{3660, "01:01:00"}, Case{3661, "01:01:01"},
                        Case{36000, "10:00:00"}, Case{360000, "100:00:00"}})
    EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

TEST_F(PlayManagerTest, FormatTimeIsInTheBackendsUnits) {
  // With no back-end there is no time unit, so the text is empty.
  EXPECT_EQ(manager.FormatTime(5000), "");  // no back-end
  manager.SetFileName("a.mp3");
  EXPECT_EQ(manager.FormatTime(3600000), "60:00");
  // 3660999 units is 3660.999 seconds, shown as 3660; negative times show as zero.
  EXPECT_EQ(manager.FormatTime(3660999), "01:01:00");
  EXPECT_EQ(manager.FormatTime(-999), "00:00");
}

TEST_F(PlayManagerTest, BackendsAreMadeOnFirstUseAndKept) {
  manager.SetFileName("a.mp3");
  TGenericPlayer* mp3 = manager.Current();
  manager.SetFileName("b.ogg");
  manager.SetFileName("c.MP3");
  EXPECT_EQ(manager.Current(), mp3);
  EXPECT_EQ(made[0], 1);
  EXPECT_EQ(made[1], 1);
  // Every SetFileName stops the bar and sets its position to 0. Init runs only the first time a
  // kind is needed, and c.MP3 reuses the first mp3 back-end.
  EXPECT_EQ(Take(), (TLog{"bar stopped", "bar position 0", "mp3 Init", "bar stopped",
                          "bar position 0", "ogg Init", "bar stopped", "bar position 0"}));
}

// A kind that cannot play leaves no back-end: the button does nothing, and the next file of
// the kind tries again.
TEST_F(PlayManagerTest, AKindThatCannotPlayLeavesNoBackend) {
  manager.SetFileName("film.mov");
  EXPECT_EQ(manager.Current(), nullptr);
  Take();
  manager.PlayPause();
  manager.Seek(10);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(manager.IsFinished());
  EXPECT_EQ(manager.GetPosition(), 0);
  manager.SetFileName("other.qt");
  // Nothing was kept for QuickTime, so each file of that kind asks the factory again.
  EXPECT_EQ(made[3], 2);
}

TEST_F(PlayManagerTest, PlayPauseResumeStopAndPlayAgainWithoutReopening) {
  manager.SetFileName("a.mp3");
  Take();
  manager.PlayPause();
  // The first press opens the file, sets the bar's maximum to Length, plays and starts the timer.
  // Later presses switch between pause and resume.
  EXPECT_EQ(Take(),
            (TLog{"mp3 Open a.mp3", "bar max 90000", "mp3 Play", "timer on", "bar playing"}));
  EXPECT_TRUE(manager.Opened() && manager.Playing() && !manager.Paused());
  manager.PlayPause();
  EXPECT_EQ(Take(), (TLog{"mp3 Pause", "timer off", "bar stopped"}));
  EXPECT_TRUE(manager.Opened() && manager.Playing() && manager.Paused());
  manager.PlayPause();
  EXPECT_EQ(Take(), (TLog{"mp3 Resume", "timer on", "bar playing"}));
  manager.Stop();
  // The timer goes off before the back-end stops, then the bar returns to position 0.
  EXPECT_EQ(Take(), (TLog{"timer off", "mp3 Stop", "bar position 0", "bar stopped"}));
  EXPECT_TRUE(manager.Opened() && !manager.Playing() && !manager.Paused());
  manager.PlayPause();
  // After Stop the file stays opened, so Play runs without a second Open.
  EXPECT_EQ(Take(), (TLog{"mp3 Play", "timer on", "bar playing"}));
}

TEST_F(PlayManagerTest, TheSameNameAgainDoesNothing) {
  manager.SetFileName("a.mp3");
  manager.PlayPause();
  Take();
  manager.SetFileName("a.mp3");
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(manager.Playing());
}

// Choosing another file stops and closes the first.
TEST_F(PlayManagerTest, AnotherFileStopsAndClosesTheFirst) {
  manager.SetFileName("a.mp3");
  manager.PlayPause();
  Take();
  manager.SetFileName("b.it");
  // Changing kind stops and closes the open back-end without calling its Done, then initialises
  // the new kind.
  EXPECT_EQ(Take(),
            (TLog{"mp3 Stop", "mp3 Close", "bar stopped", "bar position 0", "module Init"}));
  EXPECT_FALSE(manager.Opened() || manager.Playing() || manager.Paused());
  EXPECT_EQ(manager.FileName(), "b.it");
  // An empty name leaves no current back-end.
  manager.SetFileName("");
  EXPECT_EQ(manager.Current(), nullptr);
}

// Seek waits before the timer runs again without blocking: the bar is asked to do it.
TEST_F(PlayManagerTest, SeekOnlyWhenOpenedAndTheTimerWaitsOnTheBar) {
  manager.SetFileName("a.mp3");
  Take();
  manager.Seek(5000);
  EXPECT_TRUE(Take().empty());
  manager.PlayPause();
  manager.PlayPause();  // paused
  Take();
  manager.Seek(5000);
  // A seek while paused sets the bar to playing. The timer is not turned on at once; the bar is
  // asked to enable it after 500 ms.
  EXPECT_EQ(Take(), (TLog{"mp3 Seek 5000", "bar position 5000", "bar playing", "timer after 500"}));
  EXPECT_TRUE(manager.Playing() && !manager.Paused());
}

TEST_F(PlayManagerTest, AFailingCallKeepsTheFlags) {
  manager.SetFileName("a.mp3");
  last->failOpen = true;
  // Flags change only after a call returns, so a throw in Open leaves nothing opened. A throw in
  // Play leaves it opened but not playing.
  EXPECT_THROW(manager.PlayPause(), std::runtime_error);
  EXPECT_FALSE(manager.Opened() || manager.Playing());
  last->failOpen = false;
  last->failPlay = true;
  EXPECT_THROW(manager.PlayPause(), std::runtime_error);
  EXPECT_TRUE(manager.Opened());
  EXPECT_FALSE(manager.Playing());
}

TEST_F(PlayManagerTest, OnlyMovieBackendsOfVideoFilesHaveVideo) {
  manager.SetFileName("a.mp3");
  manager.PlayPause();
  EXPECT_FALSE(manager.HasVideo());
  // An audio back-end gives the empty rectangle.
  EXPECT_EQ(manager.GetVideoRect(), TVideoRect{});  // an audio back-end: no layout
  manager.SetFileName("clip.avi");
  Take();
  manager.PlayPause();
  EXPECT_TRUE(manager.HasVideo());
  // "video opened" reaches the bar after its maximum is set and before Play.
  EXPECT_EQ(Take(), (TLog{"mci Open clip.avi", "bar max 90000", "video opened", "mci Play",
                          "timer on", "bar playing"}));
  EXPECT_EQ(manager.GetVideoRect(), (TVideoRect{0, 0, 320, 240}));
  manager.SetDisplay(nullptr, {0, 0, 10, 10});
  EXPECT_EQ(Take(), TLog{"mci SetDisplay"});
  // The same mci back-end reports no video for a file that is not a video.
  manager.SetFileName("song.wav");  // the same back-end, not a video
  manager.PlayPause();
  EXPECT_FALSE(manager.HasVideo());
}

TEST_F(PlayManagerTest, PositionAndEndComeFromTheBackend) {
  manager.SetFileName("a.mp3");
  manager.PlayPause();
  EXPECT_EQ(manager.GetPosition(), 1234);
  EXPECT_FALSE(manager.IsFinished());
  last->Position = last->Length;
  // The end is reached once Position equals Length.
  EXPECT_TRUE(manager.IsFinished());
}

TEST_F(PlayManagerTest, DestructionClosesThenEndsEveryBackend) {
  TLog outer;
  {
    TFakeBar ownBar(outer);
    TPlayManager m(ownBar, [&outer](TBackendKind kind) {
      return std::make_unique<TFakePlayer>(outer, BackendName(kind));
    });
    m.SetFileName("a.ogg");
    m.SetFileName("b.mp3");
    m.PlayPause();
    outer.clear();
  }
  // Destruction stops and closes the open back-end, resets the bar, then calls Done on each
  // back-end. Here mp3, made last, ends before ogg.
  EXPECT_EQ(outer, (TLog{"mp3 Stop", "mp3 Close", "bar stopped", "bar position 0", "mp3 Done",
                         "ogg Done"}));
}

}  // namespace
}  // namespace pixolet
