#include "stand_in.hpp"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace telmon::stand_in {
namespace {

// One log line per event: a message's own line breaks would split it.
std::string oneLine(std::string text) {
  for (char& character : text) {
    if (character == '\n' || character == '\r') character = ' ';
  }
  return text;
}

constexpr std::chrono::seconds kDecoyFocusTimeout{2};

}  // namespace

StandIn::StandIn(Options options, const QString& programDirectory)
    : options_(std::move(options)),
      titles_(options_.german ? kGermanTitles : kEnglishTitles),
      log_(options_.logPath),
      lua_({.print = [this](std::string_view text) { print(QString::fromUtf8(text.data(), static_cast<int>(text.size()))); },
            .openWindow = [this](std::string_view title) { openPluginWindow(title); }}),
      mainWindow_(titles_, [this] { consoleChosen(); }) {
  if (options_.decoyStealsFocus) {
    decoy_ = std::make_unique<DecoyLink>(programDirectory + QStringLiteral("/telmon-decoy"),
                                         QString::fromStdString(options_.decoyLogPath));
  }
  mainWindow_.show();
  if (options_.consoleOpen) showConsole();
  QTimer::singleShot(0, &mainWindow_, [this] { log_.write("ready"); });
}

void StandIn::consoleChosen() {
  log_.write("console chosen");
  if (options_.consoleNeverOpens) return;
  if (console_ && console_->isVisible()) {
    showConsole();
    return;
  }
  QTimer::singleShot(static_cast<int>(options_.consoleDelay.count()), &mainWindow_, [this] { showConsole(); });
}

void StandIn::showConsole() {
  if (!console_) {
    console_ = std::make_unique<ConsoleWindow>(QString::fromUtf8(titles_.consoleWindow),
                                               [this](const QString& text) { submit(text); });
    if (options_.commandLineText) {
      console_->commandLine().setPlainText(QString::fromStdString(*options_.commandLineText));
    }
    // Connected after the text the case starts with, so that only later changes count.
    QObject::connect(&console_->commandLine(), &QPlainTextEdit::textChanged, &mainWindow_,
                     [this] { commandLineChanged(); });
  }
  console_->show();
  console_->raise();
  console_->activateWindow();
  log_.write("console shown");
}

// A program typed into the command line: with a decoy, the focus moves to it
// before the typing program can press Return.
void StandIn::commandLineChanged() {
  if (!decoy_ || console_->commandLine().toPlainText().isEmpty()) return;
  log_.write(decoy_->takeFocus(kDecoyFocusTimeout) ? "decoy: focus taken" : "decoy: focus not taken");
}

void StandIn::submit(const QString& text) {
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    log_.write("received: " + line.toStdString());
  }
  console_->appendOutput(QStringLiteral("> ") + text);
  if (const auto error = lua_.run(text.toStdString())) {
    console_->appendOutput(QString::fromStdString(*error));
    log_.write("error: " + oneLine(*error));
  } else {
    log_.write("ran");
  }
}

void StandIn::print(const QString& text) {
  if (console_) console_->appendOutput(text);
}

void StandIn::openPluginWindow(std::string_view title) {
  auto window = std::make_unique<QWidget>();
  const QString name = QString::fromUtf8(title.data(), static_cast<int>(title.size()));
  window->setWindowTitle(name);
  window->resize(480, 320);
  auto* layout = new QVBoxLayout(window.get());
  layout->addWidget(new QLabel(QStringLiteral("Captions")));
  window->show();
  window->raise();
  window->activateWindow();
  pluginWindows_.push_back(std::move(window));
  log_.write("window opened: " + std::string(title));
}

}  // namespace telmon::stand_in
