/*
 * Stacks a read-only text area over a two-line editor in one window and hands what is typed there
 * to a callback. Return takes the editor's text, empties the editor and runs the callback given to
 * the window. Text reaches the output area only through appendOutput.
 */
#include "console_window.hpp"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace telmon::stand_in {

CommandLine::CommandLine(std::function<void(const QString&)> onSubmit) : onSubmit_(std::move(onSubmit)) {
  // About two lines high: a short editor, as in Resolve.
  const int lineHeight = QFontMetrics(font()).lineSpacing();
  // With a line spacing of 16 and a frame of 1 this gives 32 + 2 + 8 = 42 pixels.
  setFixedHeight(2 * lineHeight + 2 * frameWidth() + 8);
}

void CommandLine::keyPressEvent(QKeyEvent* event) {
  const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Shift+Return goes on to the base class, which breaks the line instead of submitting.
  if (isReturn && (event->modifiers() & Qt::ShiftModifier) == 0) {
    // Taken before clear() would lose it; the callback then finds the editor already empty.
    const QString text = toPlainText();
    clear();
    onSubmit_(text);
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

ConsoleWindow::ConsoleWindow(const QString& title, std::function<void(const QString&)> onSubmit)
    : output_(new QPlainTextEdit), commandLine_(new CommandLine(std::move(onSubmit))) {
  setWindowTitle(title);
  resize(700, 450);
  output_->setReadOnly(true);

  // Made without a parent: the layouts and the splitter adopt these widgets, so the window deletes
  // them.
  auto* container = new QWidget;
  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(output_);
  splitter->addWidget(commandLine_);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  splitter->setSizes({10'000, commandLine_->height()});  // the output takes what the command line leaves
  auto* containerLayout = new QVBoxLayout(container);
  containerLayout->setContentsMargins(0, 0, 0, 0);
  containerLayout->addWidget(splitter);
  auto* windowLayout = new QVBoxLayout(this);
  windowLayout->addWidget(container);

  commandLine_->setFocus();
}

void ConsoleWindow::appendOutput(const QString& text) { output_->appendPlainText(text); }

}  // namespace telmon::stand_in
