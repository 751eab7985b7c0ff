#pragma once
// The rotations and mirrorings applied to a picture since it was last taken as a base, kept as
// one element of the eight: an optional left-right mirror followed by 0-3 clockwise quarter
// turns. However many buttons the user pressed, the picture is transformed at most twice.

#include <vector>

namespace pixolet {

class TViewOrientation {
 public:
  // Adds a rotate-or-flip code (0 clockwise, 5 and 2 counter-clockwise, 1 and 6 half turn,
  // 3 mirror left-right, 4 mirror top-bottom; others change nothing).
  void Apply(int code);
  void Reset() { mirrored_ = false, turns_ = 0; }
  bool Identity() const { return !mirrored_ && turns_ == 0; }
  // Whether the picture is turned a quarter (its width and height exchanged).
  bool SwapsSides() const { return turns_ % 2 == 1; }
  // The codes that produce this orientation from the untransformed picture, in order.
  std::vector<int> Codes() const;

 private:
  bool mirrored_ = false;
  int turns_ = 0;  // clockwise quarter turns after the mirror
};

}  // namespace pixolet
