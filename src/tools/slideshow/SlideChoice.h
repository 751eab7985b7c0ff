#pragma once
// The slideshow's choices that need no window: the quality levels, the progress steps of a
// transition, which transition comes next, and which picture. No Qt; user-interface thread.

#include <random>
#include <vector>

namespace pixolet {

// A quality level 1..5: the percent a frame advances and the transition surface's size as a
// share of the screen (a level outside 1..5 is taken as the nearest one).
struct TSlideQuality {
  int Step = 10;
  float Scale = 0.3f;
};
TSlideQuality SlideQualityLevel(int quality);

// The percentages of a transition's frames: 1, 1 + step, ... up to 100; none for a step of 0
// or of 100 and more.
std::vector<int> TransitionProgress(int step);

// The transition numbers of a selection that exist (1..150), in order: a stored selection of
// "0" (what an empty one is saved as) or of unknown numbers selects nothing.
std::vector<int> UsableTransitions(const std::vector<int>& selection);

// Which transition a picture comes with. The position in the selection is the program's: it
// starts at 0 and is kept across shows, like the sequential "all" order, which follows the
// show's current style.
class TTransitionChooser {
 public:
  // effectOpt 0: none; 1: from the selection (at random, or the next one); 2: any of the 150
  // (at random 0..150 where 0 is none, or current + 1 with 151 becoming 0). An empty usable
  // selection chooses as effectOpt 2 does.
  int Choose(int effectOpt, bool random, const std::vector<int>& selection, int currentStyle,
             std::mt19937& engine);

 private:
  size_t position_ = 0;
};

// The order of a show's pictures: in list order with wrapping, or at random (the same picture
// may come twice). In random order the next index is drawn ahead, so that its picture can be
// decoded before it is asked for.
class TSlideOrder {
 public:
  void Reset(int count, bool random);
  int Count() const { return count_; }
  int Index() const { return index_; }
  void SetIndex(int index) { index_ = index; }

  // The index Next will move to (-1 for an empty list).
  int PeekNext(std::mt19937& engine);
  int Next(std::mt19937& engine);
  int Previous(std::mt19937& engine);

 private:
  int count_ = 0;
  int index_ = -1;
  bool random_ = false;
  int planned_ = -1;  // the drawn next index in random order
};

}  // namespace pixolet
