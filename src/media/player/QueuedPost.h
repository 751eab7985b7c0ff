#pragma once
// The wave outputs' way to the user-interface thread: a TPost that queues each step to a
// QObject's thread. A step whose object is gone is dropped; a step that fails reports its
// error there (ReportPlayError), as the main window's handler would not show it.

#include <QObject>
#include <exception>

#include "platform/waveout/MessageQueue.h"

class QWidget;

namespace pixolet {

TPost QueuedPost(QObject* context);

// Shows a playback error in a message box that does not block (and logs it); parent may be
// null.
void ReportPlayError(QWidget* parent, const std::exception& error);

}  // namespace pixolet
