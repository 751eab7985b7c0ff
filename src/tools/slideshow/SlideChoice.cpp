/*
 * Makes the slideshow's choices that need no window: a quality level's frame step and scale, the
 * percentages of a transition's frames, the transition for each picture and the index of the next
 * picture. TTransitionChooser keeps its position in the selection between calls. TSlideOrder keeps
 * the current index and, in random order, a drawn next index that PeekNext and Next share.
 */
#include "tools/slideshow/SlideChoice.h"

#include <algorithm>

#include "tools/slideshow/transitions/TransitionNames.h"

namespace pixolet {

TSlideQuality SlideQualityLevel(int quality) {
  static constexpr TSlideQuality kLevels[] = {
      {20, 0.3f}, {10, 0.3f}, {10, 0.5f}, {20, 1.0f}, {10, 1.0f}};
  // Levels outside 1..5 are clamped before indexing, so 0 gives the first entry and 9 the fifth.
  return kLevels[std::clamp(quality, 1, 5) - 1];
}

std::vector<int> TransitionProgress(int step) {
  std::vector<int> progress;
  if (step <= 0 || step >= 100) return progress;
  // With step 10 this gives 1, 11, ..., 91, which is ten frames.
  for (int p = 1; p <= 100; p += step) progress.push_back(p);
  return progress;
}

std::vector<int> UsableTransitions(const std::vector<int>& selection) {
  std::vector<int> usable;
  for (int number : selection)
    if (number >= 1 && number <= kTransitionCount) usable.push_back(number);
  return usable;
}

int TTransitionChooser::Choose(int effectOpt, bool random, const std::vector<int>& selection,
                               int currentStyle, std::mt19937& engine) {
  if (effectOpt <= 0) return 0;
  const std::vector<int> usable = UsableTransitions(selection);
  if (effectOpt == 1 && !usable.empty()) {
    if (random) return usable[std::uniform_int_distribution<size_t>(0, usable.size() - 1)(engine)];
    // The position moves on before it is used and wraps at the usable count, so a selection
    // shorter than last time is still indexed inside its range.
    position_ = (position_ + 1) % usable.size();
    return usable[position_];
  }
  if (random) return std::uniform_int_distribution<int>(0, kTransitionCount)(engine);
  const int next = currentStyle + 1;
  // A style of kTransitionCount wraps to 0, and 0 moves on to 1.
  return next > kTransitionCount || next < 0 ? 0 : next;
}

void TSlideOrder::Reset(int count, bool random) {
  count_ = std::max(0, count);
  random_ = random;
  index_ = -1;
  planned_ = -1;
}

int TSlideOrder::PeekNext(std::mt19937& engine) {
  if (count_ == 0) return -1;
  if (!random_) return index_ + 1 >= count_ ? 0 : index_ + 1;
  // The draw is kept until Next or Previous runs, so the index PeekNext returned for prefetching
  // is the one Next moves to.
  if (planned_ < 0) planned_ = std::uniform_int_distribution<int>(0, count_ - 1)(engine);
  return planned_;
}

int TSlideOrder::Next(std::mt19937& engine) {
  index_ = PeekNext(engine);
  planned_ = -1;
  return index_;
}

int TSlideOrder::Previous(std::mt19937& engine) {
  if (count_ == 0) return index_ = -1;
  if (random_) {
    planned_ = -1;
    return index_ = std::uniform_int_distribution<int>(0, count_ - 1)(engine);
  }
  // In list order, stepping back from index 0 (or from -1 before the first picture) wraps to the
  // last index.
  return index_ = index_ - 1 < 0 ? count_ - 1 : index_ - 1;
}

}  // namespace pixolet
