#include "media/player/QueuedPost.h"

#include <QMessageBox>
#include <QWidget>

#include "platform/log/Log.h"

namespace pixolet {

TPost QueuedPost(QObject* context) {
  return [context](std::function<void()> step) {
    // Posting to an object from another thread is safe while the object exists; the owners
    // of the wave outputs end them (joining their threads) before they go themselves.
    QMetaObject::invokeMethod(
        context,
        [context, step = std::move(step)] {
          try {
            step();
          } catch (const std::exception& e) {
            ReportPlayError(qobject_cast<QWidget*>(context), e);
          }
        },
        Qt::QueuedConnection);
  };
}

void ReportPlayError(QWidget* parent, const std::exception& error) {
  LogLine(std::string("Playback: ") + error.what());
  auto* box = new QMessageBox(QMessageBox::Critical, "Pixolet",
                              QString::fromStdString(error.what()), QMessageBox::Ok, parent);
  box->setObjectName("PlayError");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace pixolet
