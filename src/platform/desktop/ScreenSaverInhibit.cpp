/*
 * Holds at most one Inhibit request to the session's screen saver service, tracked in a shared
 * TState. Wanted is what the caller last asked for, Asking means a reply is pending, and Cookie is
 * the id the service returned. Inhibit sends its call asynchronously. The reply handler stores the
 * cookie if inhibiting is still wanted, and otherwise hands it straight back with UnInhibit, so a
 * Release made while waiting still ends the request. The handler reaches the state only through a
 * weak pointer.
 */
#include "platform/desktop/ScreenSaverInhibit.h"

#include <optional>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QString>

#include "platform/log/Log.h"

namespace pixolet::desktop {

namespace {

const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";

// True when the service runs now, or is listed as activatable so the bus can start it when called.
bool ServiceOnBus(QDBusConnection& bus) {
  QDBusConnectionInterface* daemon = bus.interface();
  if (!daemon) return false;
  if (daemon->isServiceRegistered(kService).value()) return true;
  const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(kService);
}

// send does not wait for a reply, so releasing never blocks the event loop.
void SendUnInhibit(uint cookie) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "UnInhibit");
  call << cookie;
  QDBusConnection::sessionBus().send(call);
}

}  // namespace

struct TScreenSaverInhibitor::TState {
  // The caller's wish: set by Inhibit, cleared by Release, and read by the reply handler.
  bool Wanted = false;
  bool Asking = false;
  // Set only when a successful reply arrives while Wanted is still true.
  std::optional<uint> Cookie;
  QObject Context;  // the answers' watchers live with the inhibitor
};

TScreenSaverInhibitor::TScreenSaverInhibitor() : state_(std::make_shared<TState>()) {}

TScreenSaverInhibitor::~TScreenSaverInhibitor() {
  Release();
}

void TScreenSaverInhibitor::Inhibit(const QString& application, const QString& reason) {
  if (state_->Wanted) return;
  state_->Wanted = true;
  // A reply in flight will find Wanted true again and keep its cookie, so a second call would
  // leave two requests held.
  if (state_->Asking || state_->Cookie) return;  // an earlier request still counts
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a bus or service, Wanted stays true but nothing is sent, so Inhibited stays false.
  if (!bus.isConnected() || !ServiceOnBus(bus)) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Inhibit");
  call << application << reason;
  state_->Asking = true;
  // The watcher is a child of Context, so it is deleted together with the state.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &state_->Context);
  std::weak_ptr<TState> weak = state_;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &state_->Context, [watcher, weak] {
    // Deferred deletion, so the watcher can still be read below inside its own finished signal.
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    auto state = weak.lock();
    if (state) state->Asking = false;
    if (reply.isError()) {
      LogLine("The screen saver refused to stay off: " + reply.error().message().toStdString());
      return;
    }
    // Example: Inhibit, then Release before the answer. Wanted is false when the cookie arrives,
    // so it goes straight back with UnInhibit.
    if (state && state->Wanted)
      state->Cookie = reply.value();
    else
      SendUnInhibit(reply.value());
  });
}

void TScreenSaverInhibitor::Release() {
  state_->Wanted = false;
  // exchange empties Cookie before sending, so a second Release sends nothing.
  if (state_->Cookie) SendUnInhibit(*std::exchange(state_->Cookie, std::nullopt));
}

bool TScreenSaverInhibitor::Inhibited() const {
  return state_->Cookie.has_value();
}

}  // namespace pixolet::desktop
