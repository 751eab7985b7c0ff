#pragma once
// The application object. Its notify() is the application-wide error handler: an exception
// that escapes an event handler is discarded without a message (the command simply stops) and
// logged in one line.

#include <QApplication>

namespace pixolet {

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Whether a graphical display can be reached; otherwise *why says what is missing.
bool DisplayAvailable(std::string* why);

}  // namespace pixolet
