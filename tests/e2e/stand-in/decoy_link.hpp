#pragma once
// The decoy: a window of another process (telmon-decoy) that the stand-in
// starts and, on request, makes take the X input focus, so that a test can
// prove that keys meant for Resolve never reach another program.

#include <QProcess>
#include <QString>

#include <chrono>

namespace telmon::stand_in {

class DecoyLink {
 public:
  // Starts the decoy and waits (bounded) until its window is mapped.
  DecoyLink(const QString& program, const QString& logPath);
  ~DecoyLink();
  DecoyLink(const DecoyLink&) = delete;
  DecoyLink& operator=(const DecoyLink&) = delete;

  // Asks the decoy to take the input focus and waits (bounded) for its word that it has.
  bool takeFocus(std::chrono::milliseconds timeout);

 private:
  bool readReply(const char* expected, std::chrono::milliseconds timeout);
  QProcess process_;
};

}  // namespace telmon::stand_in
