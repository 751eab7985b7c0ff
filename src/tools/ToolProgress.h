#pragma once
// How a tool run reports its progress and learns of a cancel, without knowing the window: the
// program's progress window (TFormProgress) in the user interface, a text line on a terminal in
// pixolet-cli, nothing in tests. Called from the thread that runs the tool only. No Qt.

#include <string>

namespace pixolet {

class TToolProgress {
 public:
  virtual ~TToolProgress() = default;
  // Opens the report: title, number of steps, whether the run can be cancelled.
  virtual void Begin(const std::string& title, int maximum, bool showCancel) = 0;
  virtual void Step(const std::string& text, int position) = 0;
  virtual void End() = 0;
  // The user asked to stop (read after each step).
  virtual bool Cancelled() = 0;
  // Lets pending window messages run while the run waits (nothing outside a window).
  virtual void Idle() {}
};

// Reports nothing and is never cancelled.
class TSilentProgress : public TToolProgress {
 public:
  void Begin(const std::string&, int, bool) override {}
  void Step(const std::string&, int) override {}
  void End() override {}
  bool Cancelled() override { return false; }
};

}  // namespace pixolet
