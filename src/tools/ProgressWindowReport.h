#pragma once
// A tool run's progress in the program's progress window (widgets/FormProgress): the window
// opens, steps, closes, and its Cancel button is the run's cancel. User-interface thread only.

#include "tools/ToolProgress.h"

namespace pixolet {

class TProgressWindowReport : public TToolProgress {
 public:
  void Begin(const std::string& title, int maximum, bool showCancel) override;
  void Step(const std::string& text, int position) override;
  void End() override;
  bool Cancelled() override;
  // Lets pending window messages run: the Cancel button, repaints.
  void Idle() override;
};

}  // namespace pixolet
