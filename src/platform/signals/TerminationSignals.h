#pragma once
// SIGTERM, SIGINT and SIGHUP end the program in an orderly way: the signal handler only writes
// to a pipe; the callback runs later on the thread that created this object (the
// user-interface thread), where it may save state and quit.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace pixolet {

class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
  ~TerminationSignals() override;

 private:
  std::function<void(int)> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace pixolet
