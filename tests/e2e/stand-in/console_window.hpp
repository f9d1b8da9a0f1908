#pragma once
// Resolve's Console: a top-level window with a tall read-only output area
// above a short command line, both multi-line text nested in a splitter inside
// a container, as a Qt layout nests them. Return in the command line submits
// its text and clears it.

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>

namespace telmon::stand_in {

class CommandLine : public QPlainTextEdit {
 public:
  explicit CommandLine(std::function<void(const QString&)> onSubmit);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void(const QString&)> onSubmit_;
};

class ConsoleWindow : public QWidget {
 public:
  ConsoleWindow(const QString& title, std::function<void(const QString&)> onSubmit);

  void appendOutput(const QString& text);
  CommandLine& commandLine() { return *commandLine_; }

 private:
  QPlainTextEdit* output_;
  CommandLine* commandLine_;
};

}  // namespace telmon::stand_in
