/*
 * Reports progress as one rewritten stderr line only when stderr is a terminal, and turns the
 * first Ctrl+C into a cancel flag that Cancelled reads while a TInterruptCancels is alive.
 */
#include "cli/TerminalProgress.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace pixolet::cli {

namespace {

std::atomic<bool> gInterrupted{false};

void OnInterrupt(int) {
  gInterrupted = true;
  ::signal(SIGINT, SIG_DFL);  // a second Ctrl+C ends the program at once
}

}  // namespace

TTerminalProgress::TTerminalProgress(std::ostream& err)
    : err_(err), tty_(::isatty(STDERR_FILENO)) {}

void TTerminalProgress::Begin(const std::string& title, int maximum, bool) {
  title_ = title;
  maximum_ = maximum;
}

void TTerminalProgress::Step(const std::string& text, int position) {
  if (!tty_) return;
  // "\r\033[K" returns to the line start and erases it; position is zero-based, so the first step
  // shows "1/12" when maximum is 12.
  err_ << "\r\033[K" << title_ << ' ' << position + 1 << '/' << maximum_ << ' ' << text
       << std::flush;
}

void TTerminalProgress::End() {
  if (tty_) err_ << "\r\033[K" << std::flush;
}

bool TTerminalProgress::Cancelled() {
  return gInterrupted;
}

TInterruptCancels::TInterruptCancels() {
  gInterrupted = false;
  ::signal(SIGINT, OnInterrupt);
}

TInterruptCancels::~TInterruptCancels() {
  ::signal(SIGINT, SIG_DFL);
}

}  // namespace pixolet::cli
