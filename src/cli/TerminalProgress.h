#pragma once
// The progress of a tool run on a terminal: one line on standard error, rewritten per step
// (nothing when it is no terminal); Ctrl+C while a TInterruptCancels lives cancels the run
// between steps, a second one ends the program at once. No Qt.

#include <ostream>
#include <string>

#include "tools/ToolProgress.h"

namespace pixolet::cli {

class TTerminalProgress : public TToolProgress {
 public:
  explicit TTerminalProgress(std::ostream& err);
  void Begin(const std::string& title, int maximum, bool) override;
  void Step(const std::string& text, int position) override;
  void End() override;
  bool Cancelled() override;

 private:
  std::ostream& err_;
  bool tty_;
  std::string title_;
  int maximum_ = 0;
};

// Catches Ctrl+C for its lifetime (TTerminalProgress::Cancelled answers it).
class TInterruptCancels {
 public:
  TInterruptCancels();
  ~TInterruptCancels();
  TInterruptCancels(const TInterruptCancels&) = delete;
  TInterruptCancels& operator=(const TInterruptCancels&) = delete;
};

}  // namespace pixolet::cli
