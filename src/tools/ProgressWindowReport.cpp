/*
 * Forwards each progress call to the progress window's free functions, converting text to QString.
 * Idle runs pending Qt events, so the Cancel button and repaints are handled during a run.
 */
#include "tools/ProgressWindowReport.h"

#include <QCoreApplication>

#include "widgets/FormProgress.h"

namespace pixolet {

void TProgressWindowReport::Begin(const std::string& title, int maximum, bool showCancel) {
  ProgressBegin(QString::fromStdString(title), maximum, showCancel);
}

void TProgressWindowReport::Step(const std::string& text, int position) {
  ProgressStep(QString::fromStdString(text), position);
}

void TProgressWindowReport::End() {
  ProgressEnd();
}

bool TProgressWindowReport::Cancelled() {
  return ProgressCancelled();
}

void TProgressWindowReport::Idle() {
  QCoreApplication::processEvents();
}

}  // namespace pixolet
