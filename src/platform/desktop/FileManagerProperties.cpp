/*
 * Asks the desktop's file manager for an item's properties window over the session bus, sending
 * the path as a file URI. The call is asynchronous; the fallback runs at once when there is no bus
 * or service, or later when the reply is an error.
 */
#include "platform/desktop/FileManagerProperties.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QStringList>

#include "platform/fileops/PercentEncoding.h"

namespace pixolet::desktop {

namespace {

const char kService[] = "org.freedesktop.FileManager1";
const char kObjectPath[] = "/org/freedesktop/FileManager1";

// Running now, or started by the bus on the first call.
bool FileManagerOnBus(QDBusConnection& bus) {
  QDBusConnectionInterface* daemon = bus.interface();
  if (!daemon) return false;
  // value() on a failed query gives false, so an error counts as not running.
  if (daemon->isServiceRegistered(kService).value()) return true;
  const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(kService);
}

}  // namespace

void ShowItemProperties(const std::string& path, QObject* context, std::function<void()> fallback) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !FileManagerOnBus(bus)) {
    fallback();
    return;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kObjectPath, kService, "ShowItemProperties");
  // Our own URI form: any byte of a Linux name survives it, UTF-8 or not.
  call << QStringList{QString::fromStdString(FileUriOfPath(path))} << QString();
  // The watcher is a child of `context` and the connection uses `context`, so the handler never
  // runs once it is destroyed; the watcher deletes itself after the reply.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [watcher, fallback = std::move(fallback)] {
                     if (watcher->isError()) fallback();
                     watcher->deleteLater();
                   });
}

}  // namespace pixolet::desktop
