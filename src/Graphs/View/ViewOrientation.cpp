#include "Graphs/View/ViewOrientation.h"

namespace pixolet {

void TViewOrientation::Apply(int code) {
  switch (code) {
    case 0:
      turns_ = (turns_ + 1) % 4;
      break;
    case 2:
    case 5:
      turns_ = (turns_ + 3) % 4;
      break;
    case 1:
    case 6:
      turns_ = (turns_ + 2) % 4;
      break;
    case 3:  // a mirror after r turns equals -r turns after a mirror
      mirrored_ = !mirrored_;
      turns_ = (4 - turns_) % 4;
      break;
    case 4:  // top-bottom = left-right, then a half turn
      mirrored_ = !mirrored_;
      turns_ = (6 - turns_) % 4;
      break;
    default:
      break;
  }
}

std::vector<int> TViewOrientation::Codes() const {
  std::vector<int> codes;
  if (mirrored_) codes.push_back(3);
  constexpr int kTurnCode[] = {-1, 0, 1, 5};
  if (turns_ != 0) codes.push_back(kTurnCode[turns_]);
  return codes;
}

}  // namespace pixolet
