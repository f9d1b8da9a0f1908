#include "stand_in.hpp"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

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

std::string windowEvent(const QString& windowId, const char* what) {
  // The Console's own words, which the tests wait for.
  if (windowId == QLatin1String(kConsoleId)) return std::string("console ") + what;
  return std::string(what) + ": " + windowId.toStdString();
}

// Refuses every close of the widget it watches. Qt closes its open popups
// with close(); a menu's own ways out (Escape, its menu-bar item's ShowMenu)
// hide it, and still do.
class RefuseClose : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    return true;
  }
};

}  // namespace

StandIn::StandIn(Options options, const QString& programDirectory, InterfaceDescription description)
    : options_(std::move(options)),
      log_(options_.logPath),
      lua_({.print = [this](std::string_view text) { print(QString::fromUtf8(text.data(), static_cast<int>(text.size()))); },
            .openWindow = [this](std::string_view title) { openPluginWindow(title); }}),
      windows_(std::move(description), Titles(options_.german),
               {.itemChosen = [this](const QString& id) { itemChosen(id); },
                .focused = [this](const Editor& editor) { editorFocused(editor); },
                .returnPressed = [this](const Editor& editor) { return returnPressed(editor); },
                .textChanged = [this](const Editor& editor) { textChanged(editor); },
                .menuShown =
                    [this](const QString& title) {
                      log_.write("menu shown: " + title.toStdString());
                      happened(Event::MenuShown);
                    },
                .menuHidden = [this](const QString& title) { log_.write("menu hidden: " + title.toStdString()); }}) {
  if (options_.decoyStealsFocus) {
    decoy_ = std::make_unique<DecoyLink>(programDirectory + QStringLiteral("/telmon-decoy"),
                                         QString::fromStdString(options_.decoyLogPath));
  }
  // The windows open from the start, in order; when there are several, the
  // first (Resolve's main window) is the one in front, as after a user's click.
  std::vector<QWidget*> opened;
  for (const WindowDescription& window : windows_.description().windows) {
    if (!window.open) continue;
    QWidget& made = windows_.window(window.id);
    made.show();
    opened.push_back(&made);
  }
  if (opened.size() > 1) {
    opened.front()->raise();
    opened.front()->activateWindow();
  }
  if (options_.consoleOpen) showWindow(QString::fromLatin1(kConsoleId));
  QTimer::singleShot(0, [this] {
    ready_ = true;
    log_.write("ready");
  });
}

void StandIn::itemChosen(const QString& windowId) {
  log_.write(windowEvent(windowId, "chosen"));
  const bool isConsole = windowId == QLatin1String(kConsoleId);
  if (isConsole && options_.menuStaysOpen) holdMenuOpen();
  if (isConsole) happened(Event::ConsoleChosen);
  if (isConsole && options_.consoleNeverOpens) return;
  if (windows_.isMade(windowId) && windows_.window(windowId).isVisible()) {
    showWindow(windowId);
    return;
  }
  // Made when it shows, not before: until then Qt lists no window for it.
  QTimer::singleShot(static_cast<int>(options_.consoleDelay.count()), [this, windowId] { showWindow(windowId); });
}

void StandIn::showWindow(const QString& windowId) {
  const bool first = !windows_.isMade(windowId);
  QWidget& window = windows_.window(windowId);
  // A window's command line, its first editor that takes text, has the
  // focus in it from the start (and the case's text, in the Console).
  const auto& editors = windows_.editors();
  const auto commandLine = std::ranges::find_if(
      editors, [&](const Editor& editor) { return editor.windowId() == windowId && !editor.isReadOnly(); });
  if (first && commandLine != editors.end()) {
    if (windowId == QLatin1String(kConsoleId) && options_.commandLineText) {
      settingUp_ = true;
      commandLine->setText(QString::fromStdString(*options_.commandLineText));
      settingUp_ = false;
    }
    commandLine->widget().setFocus();
  }
  window.show();
  window.raise();
  window.activateWindow();
  log_.write(windowEvent(windowId, "shown"));
  if (windowId == QLatin1String(kConsoleId)) happened(Event::ConsoleShown);
}

void StandIn::editorFocused(const Editor& editor) {
  log_.write("focus: " + editor.id().toStdString());
  if (editor.windowId() == QLatin1String(kConsoleId) && !editor.isReadOnly()) happened(Event::CommandLineFocused);
}

// A program typed into an editor: with a decoy, the focus moves to it before
// the typing program can press Return.
void StandIn::textChanged(const Editor& editor) {
  if (settingUp_ || editor.isReadOnly() || editor.text().isEmpty()) return;
  // Which editor another program wrote into: only the command line may be.
  log_.write("text set: " + editor.id().toStdString());
  happened(Event::TextSet);
  if (!decoy_) return;
  log_.write(decoy_->takeFocus(kDecoyFocusTimeout) ? "decoy: focus taken" : "decoy: focus not taken");
}

void StandIn::happened(Event event) {
  if (!ready_) return;
  for (const FaultAt& fault : options_.faults) {
    if (fault.event != event || std::ranges::find(faultsDone_, fault) != faultsDone_.end()) continue;
    faultsDone_.push_back(fault);
    goOff(fault.fault);
  }
}

void StandIn::goOff(Fault fault) {
  switch (fault) {
    case Fault::Die:
      log_.write("fault: died");
      ::kill(::getpid(), SIGKILL);
      break;
    case Fault::Freeze:
      // Inside the handler of what set it off: nothing else is handled
      // meanwhile, a call on the bus included.
      log_.write("fault: frozen");
      std::this_thread::sleep_for(kFreeze);
      log_.write("fault: answering again");
      break;
    case Fault::CloseConsole:
      closeConsole();
      break;
    case Fault::ModalDialog:
      openModalDialog();
      break;
    case Fault::RenameConsole:
      renameConsole();
      break;
    case Fault::FocusElsewhere:
      focusElsewhere();
      break;
    case Fault::ReopenMenu:
      reopenMenu();
      break;
    case Fault::KillBus:
      killSessionProcess("TELMON_SESSION_A11Y_BUS_PID", "bus");
      break;
    case Fault::KillXServer:
      killSessionProcess("TELMON_SESSION_X_SERVER_PID", "X server");
      break;
  }
}

void StandIn::holdMenuOpen() {
  const std::optional<InterfaceWindows::MenuPlace> place = windows_.menuOpening(QString::fromLatin1(kConsoleId));
  if (!place || menuHold_) return;
  menuHold_ = std::make_unique<RefuseClose>();
  place->menu->installEventFilter(menuHold_.get());
}

// As a user's click on the menu-bar item would open it.
void StandIn::reopenMenu() {
  const std::optional<InterfaceWindows::MenuPlace> place = windows_.menuOpening(QString::fromLatin1(kConsoleId));
  if (!place) return;
  place->bar->setActiveAction(place->menu->menuAction());
  log_.write(place->menu->isVisible() ? "fault: menu reopened" : "fault: menu not reopened");
}

// One of Resolve's application-modal dialogs over the Console (as when it
// saves a project): its default button is what a stray Return would press.
void StandIn::openModalDialog() {
  QWidget* owner = windows_.isMade(QString::fromLatin1(kConsoleId)) ? &windows_.window(QString::fromLatin1(kConsoleId))
                                                                      : nullptr;
  modalDialog_ = std::make_unique<QDialog>(owner);
  QDialog& dialog = *modalDialog_;
  dialog.setWindowTitle(QStringLiteral("Save Project"));
  dialog.setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("Save the changes to the current project?")));
  auto* buttons = new QHBoxLayout;
  auto* discard = new QPushButton(QStringLiteral("Don't Save"));
  auto* save = new QPushButton(QStringLiteral("Save"));
  save->setDefault(true);
  buttons->addWidget(discard);
  buttons->addWidget(save);
  layout->addLayout(buttons);
  QObject::connect(save, &QPushButton::clicked, &dialog, [this] { log_.write("dialog: Save pressed"); });
  QObject::connect(discard, &QPushButton::clicked, &dialog, [this] { log_.write("dialog: Don't Save pressed"); });
  dialog.show();
  log_.write("fault: modal dialog shown");
}

void StandIn::closeConsole() {
  const QString console = QString::fromLatin1(kConsoleId);
  if (windows_.isMade(console)) windows_.window(console).hide();
  log_.write("fault: console closed");
}

// As Resolve names a window after what it shows.
void StandIn::renameConsole() {
  const QString console = QString::fromLatin1(kConsoleId);
  if (windows_.isMade(console)) windows_.window(console).setWindowTitle(QStringLiteral("Console - Untitled Project"));
  log_.write("fault: console renamed");
}

// Resolve's main window comes to the front and takes the keyboard focus.
void StandIn::focusElsewhere() {
  const WindowDescription& main = windows_.description().windows.front();
  QWidget& window = windows_.window(main.id);
  window.raise();
  window.activateWindow();
  window.setFocus();
  log_.write("fault: focus moved to " + main.id.toStdString());
}

// The session that started the tests names its processes in the environment.
void StandIn::killSessionProcess(const char* variable, const char* what) {
  const char* value = std::getenv(variable);
  const std::string_view text = value != nullptr ? value : "";
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc{} || end != text.data() + text.size() || pid <= 1) {
    log_.write(std::string("fault: no ") + what + " to kill (" + variable + ")");
    return;
  }
  // Logged first: the stand-in itself may not outlive it.
  log_.write(std::string("fault: ") + what + " killed");
  ::kill(pid, SIGKILL);
}

// Return in an editor that takes text submits it (and clears it); in a
// read-only one it is only logged.
bool StandIn::returnPressed(const Editor& editor) {
  log_.write("return: " + editor.id().toStdString());
  if (editor.isReadOnly()) return false;
  const QString text = editor.text();
  settingUp_ = true;
  editor.setText(QString());
  settingUp_ = false;
  submit(editor, text);
  happened(Event::ReturnHandled);
  return true;
}

const Editor* StandIn::outputOf(const QString& windowId) const {
  const auto& editors = windows_.editors();
  const auto output = std::ranges::find_if(editors, [&](const Editor& editor) {
    return editor.windowId() == windowId && editor.isReadOnly() && editor.isMultiLine();
  });
  return output != editors.end() ? &*output : nullptr;
}

void StandIn::submit(const Editor& editor, const QString& text) {
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    log_.write("received: " + line.toStdString());
  }
  printsTo_ = editor.windowId();
  print(QStringLiteral("> ") + text);
  if (const auto error = lua_.run(text.toStdString())) {
    print(QString::fromStdString(*error));
    log_.write("error: " + oneLine(*error));
  } else {
    log_.write("ran");
  }
}

void StandIn::print(const QString& text) {
  if (!printsTo_) return;
  if (const Editor* output = outputOf(*printsTo_)) output->append(text);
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
