/*
 * Builds a fixed main window whose menu bar takes its titles from the chosen language, while the
 * other texts stay in English. Choosing the Console item runs the caller's callback; Quit closes
 * the window, and the remaining items do nothing.
 */
#include "main_window.hpp"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace telmon::stand_in {

MainWindow::MainWindow(const MenuTitles& titles, std::function<void()> onConsoleChosen) {
  setWindowTitle(kMainWindowTitle);
  resize(900, 600);
  setCentralWidget(new QLabel(QStringLiteral("Media Pool · Timeline"), this));

  QMenu* file = menuBar()->addMenu(QString::fromUtf8(titles.file));
  file->addAction(QStringLiteral("New Project"));
  file->addAction(QStringLiteral("Quit"), this, &QMainWindow::close);

  QMenu* edit = menuBar()->addMenu(QString::fromUtf8(titles.edit));
  edit->addAction(QStringLiteral("Undo"));

  QMenu* workspace = menuBar()->addMenu(QString::fromUtf8(titles.workspace));
  QMenu* scripts = workspace->addMenu(QString::fromUtf8(titles.scripts));
  scripts->addAction(QStringLiteral("Utility"))->setEnabled(false);
  QAction* console = workspace->addAction(QString::fromUtf8(titles.console));
  // The callback must not be empty, since calling an empty std::function throws. It is moved into
  // the connection, which ends with the window.
  connect(console, &QAction::triggered, this, [onConsoleChosen = std::move(onConsoleChosen)] { onConsoleChosen(); });

  QMenu* help = menuBar()->addMenu(QString::fromUtf8(titles.help));
  help->addAction(QStringLiteral("About"));
}

}  // namespace telmon::stand_in
