/*
 * Runs a helper process and talks to it in lines: commands go to its standard input, replies come
 * from its standard output. The constructor returns only after the reply "ready", so takeFocus
 * always has a started process to write to. Each wait has a time limit.
 */
#include "decoy_link.hpp"

#include <QElapsedTimer>

#include <stdexcept>

namespace telmon::stand_in {

DecoyLink::DecoyLink(const QString& program, const QString& logPath) {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(program, {QStringLiteral("--log"), logPath});
  if (!process_.waitForStarted(5000) || !readReply("ready", std::chrono::seconds(10))) {
    // The destructor does not run after this throw; QProcess's own destructor ends a process that
    // did start.
    throw std::runtime_error("the decoy did not start: " + program.toStdString());
  }
}

DecoyLink::~DecoyLink() {
  // The decoy ends when its standard input closes.
  process_.closeWriteChannel();
  if (!process_.waitForFinished(2000)) {
    process_.kill();
    process_.waitForFinished(2000);
  }
}

bool DecoyLink::takeFocus(std::chrono::milliseconds timeout) {
  // The timeout applies to the write and again to the reply, so 1000 ms can become nearly 2000.
  process_.write("focus\n");
  return process_.waitForBytesWritten(static_cast<int>(timeout.count())) && readReply("focused", timeout);
}

bool DecoyLink::readReply(const char* expected, std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  while (!process_.canReadLine()) {
    // The limit covers the whole line, however many pieces it comes in: after 300 of 1000 ms, the
    // next wait gets 700.
    const qint64 left = timeout.count() - clock.elapsed();
    if (left <= 0 || !process_.waitForReadyRead(static_cast<int>(left))) return false;
  }
  return process_.readLine().trimmed() == expected;
}

}  // namespace telmon::stand_in
