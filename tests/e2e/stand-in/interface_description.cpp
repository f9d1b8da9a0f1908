/*
 * Turns a JSON file into window, widget and menu descriptions, or throws a DescriptionError that
 * names the file and the problem. readInterfaceDescription first has readWindows gather the
 * windows, those of an extended file before the file's own. Reader checks each value as it
 * converts it, going down from window to menus and nested widgets. Only when all windows are known
 * are the ids and the references between windows checked, since these can cross from one file to
 * the other.
 */
#include "interface_description.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QStringList>

#include <initializer_list>

namespace telmon::stand_in {
namespace {

// Matched exactly, upper and lower case included; a class not listed here is refused while
// reading.
const QStringList kWidgetClasses{"QWidget",   "QFrame",         "QScrollArea", "QSplitter", "QGroupBox", "QToolBar",
                                 "QPlainTextEdit", "QTextEdit", "QLineEdit",   "QLabel",    "QPushButton"};

// Reading one file: every problem names it and where in it.
class Reader {
 public:
  explicit Reader(QString file) : file_(std::move(file)) {}

  // Never returns, so the callers below use a value after their check without an else. A message
  // reads like: layout.json: windows/main/output: "readOnly" is not true or false.
  [[noreturn]] void fail(const QString& where, const QString& problem) const {
    throw DescriptionError((file_ + QStringLiteral(": ") + where + QStringLiteral(": ") + problem).toStdString());
  }

  // Without this check a misspelt optional key would pass for an absent one: "readonly" would
  // leave an editor writable, as `readOnly` falls back to false.
  void onlyKeys(const QJsonObject& object, const QString& where, std::initializer_list<const char*> allowed) const {
    for (const QString& key : object.keys()) {
      bool known = false;
      for (const char* name : allowed) known = known || key == QLatin1String(name);
      if (!known) fail(where, QStringLiteral("unknown key \"%1\"").arg(key));
    }
  }

  // An absent optional key gives an empty string, so callers test isEmpty() for "not given". A
  // JSON null is present but no string, and fails.
  QString string(const QJsonObject& object, const char* key, const QString& where, bool required = false) const {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
      if (required) fail(where, QStringLiteral("\"%1\" is required").arg(QLatin1String(key)));
      return {};
    }
    if (!value.isString()) fail(where, QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key)));
    return value.toString();
  }

  bool boolean(const QJsonObject& object, const char* key, const QString& where, bool fallback) const {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) return fallback;
    if (!value.isBool()) fail(where, QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(key)));
    return value.toBool();
  }

  // Without the key the result is a default QSize, which Qt counts as invalid; that tells "no size
  // given" from a given one.
  QSize size(const QJsonObject& object, const QString& where) const {
    const QJsonValue value = object.value(QLatin1String("size"));
    if (value.isUndefined()) return {};
    const QJsonArray pair = value.toArray();
    // The length is tested before the elements are read. For a value that is no list, toArray()
    // gives an empty array, and the first test already fails it.
    if (!value.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble() || pair[0].toDouble() <= 0 ||
        pair[1].toDouble() <= 0) {
      fail(where, QStringLiteral("\"size\" is not [width, height] of positive numbers"));
    }
    // Fractions are cut off: [300.5, 200] becomes 300 by 200.
    return {static_cast<int>(pair[0].toDouble()), static_cast<int>(pair[1].toDouble())};
  }

  QJsonArray array(const QJsonObject& object, const char* key, const QString& where) const {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) return {};
    if (!value.isArray()) fail(where, QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
    return value.toArray();
  }

  QJsonObject object(const QJsonValue& value, const QString& where) const {
    if (!value.isObject()) fail(where, QStringLiteral("not an object"));
    return value.toObject();
  }

  WidgetDescription widget(const QJsonValue& value, const QString& where) const {
    // The local `object` hides the method of that name, hence `this->`; the same goes for
    // `widget`, `menu` and `window` below.
    const QJsonObject object = this->object(value, where);
    onlyKeys(object, where, {"id", "class", "name", "readOnly", "size", "text", "widgets"});
    WidgetDescription widget;
    widget.className = string(object, "class", where, true);
    if (!kWidgetClasses.contains(widget.className)) fail(where, QStringLiteral("unknown class ") + widget.className);
    // Only editors must have an id; other widgets may go without. The class is therefore read and
    // checked first.
    widget.id = string(object, "id", where, isEditorClass(widget.className));
    // The place grows with the nesting, by id or else by class: an editor "output" in an unnamed
    // splitter of window "main" is at windows/main/QSplitter/output.
    const QString at = where + QLatin1Char('/') + (widget.id.isEmpty() ? widget.className : widget.id);
    widget.name = string(object, "name", at);
    widget.readOnly = boolean(object, "readOnly", at, false);
    widget.size = size(object, at);
    widget.text = string(object, "text", at);
    // Children are read recursively and kept in the file's order, each with this widget's place as
    // its prefix.
    for (const QJsonValue& child : array(object, "widgets", at)) widget.widgets.push_back(this->widget(child, at));
    return widget;
  }

  MenuDescription menu(const QJsonValue& value, const QString& where) const {
    const QJsonObject object = this->object(value, where);
    onlyKeys(object, where, {"title", "items"});
    MenuDescription menu{string(object, "title", where, true), {}};
    const QString at = where + QLatin1Char('/') + menu.title;
    for (const QJsonValue& itemValue : array(object, "items", at)) {
      const QJsonObject item = this->object(itemValue, at);
      onlyKeys(item, at, {"title", "opens"});
      // `opens` may be empty. Whether it names a window is checked in readInterfaceDescription, as
      // that window may not have been read yet.
      menu.items.push_back({string(item, "title", at, true), string(item, "opens", at)});
    }
    return menu;
  }

  WindowDescription window(const QJsonValue& value) const {
    const QString where = QStringLiteral("windows");
    const QJsonObject object = this->object(value, where);
    onlyKeys(object, where, {"id", "class", "title", "owner", "open", "size", "menuBar", "widgets"});
    WindowDescription window;
    window.id = string(object, "id", where, true);
    const QString at = where + QLatin1Char('/') + window.id;
    window.className = string(object, "class", at, true);
    if (window.className != QLatin1String("QMainWindow") && window.className != QLatin1String("QWidget")) {
      fail(at, QStringLiteral("a window is a QMainWindow or a QWidget, not ") + window.className);
    }
    window.title = string(object, "title", at);
    window.owner = string(object, "owner", at);
    // A window is open unless the file says otherwise.
    window.open = boolean(object, "open", at, true);
    window.size = size(object, at);
    for (const QJsonValue& menu : array(object, "menuBar", at)) window.menuBar.push_back(this->menu(menu, at));
    for (const QJsonValue& widget : array(object, "widgets", at)) window.widgets.push_back(this->widget(widget, at));
    return window;
  }

 private:
  QString file_;
};

// Failures here have no place within the description yet, so they name the path, and for broken
// JSON the byte where parsing stopped.
QJsonObject readObject(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw DescriptionError(path.toStdString() + ": cannot be read");
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError) {
    throw DescriptionError(path.toStdString() + ": at byte " + std::to_string(error.offset) + ": " +
                           error.errorString().toStdString());
  }
  if (!document.isObject()) throw DescriptionError(path.toStdString() + ": not a JSON object");
  return document.object();
}

// The file's own windows, after those of the file it extends (one level).
void readWindows(const QString& path, bool mayExtend, std::vector<WindowDescription>& into) {
  const Reader reader(path);
  const QJsonObject top = readObject(path);
  // "description", "qt" and "expect" are accepted but not read here.
  reader.onlyKeys(top, QStringLiteral("top"), {"description", "extends", "qt", "windows", "expect"});
  const QString extends = reader.string(top, "extends", QStringLiteral("top"));
  if (!extends.isEmpty()) {
    // The nested call passes false, so a chain ends at the second file; a file that extends itself
    // fails there too instead of recursing forever.
    if (!mayExtend) reader.fail(QStringLiteral("extends"), QStringLiteral("extends only one level"));
    // A relative name is looked up from the folder of the extending file, not from the working
    // directory. This call comes before the file's own windows are added, which puts the extended
    // ones first.
    readWindows(QFileInfo(path).dir().filePath(extends), false, into);
  }
  for (const QJsonValue& window : reader.array(top, "windows", QStringLiteral("top"))) {
    into.push_back(reader.window(window));
  }
}

// Walks the whole tree and adds to the caller's set, so an id is unique across all windows, not
// just within one. Widgets without an id are passed over.
void collectIds(const std::vector<WidgetDescription>& widgets, QSet<QString>& ids, const QString& path) {
  for (const WidgetDescription& widget : widgets) {
    if (!widget.id.isEmpty()) {
      if (ids.contains(widget.id)) throw DescriptionError(path.toStdString() + ": id repeated: " + widget.id.toStdString());
      ids.insert(widget.id);
    }
    collectIds(widget.widgets, ids, path);
  }
}

}  // namespace

// Decides which widgets must have an id in Reader::widget.
bool isEditorClass(const QString& className) {
  return className == QLatin1String("QPlainTextEdit") || className == QLatin1String("QTextEdit") ||
         className == QLatin1String("QLineEdit");
}

InterfaceDescription readInterfaceDescription(const QString& path) {
  InterfaceDescription description;
  readWindows(path, true, description.windows);
  // Windows and widgets share `ids`, so a window and an editor cannot have the same one, nor can a
  // file redefine a window of the file it extends. `windowIds` holds windows alone: an owner or
  // `opens` that names a widget is refused.
  QSet<QString> ids;
  QSet<QString> windowIds;
  for (const WindowDescription& window : description.windows) {
    if (ids.contains(window.id)) throw DescriptionError(path.toStdString() + ": id repeated: " + window.id.toStdString());
    ids.insert(window.id);
    windowIds.insert(window.id);
    collectIds(window.widgets, ids, path);
  }
  for (const WindowDescription& window : description.windows) {
    // An owner comes before the windows it owns: Qt makes them with it as parent.
    if (!window.owner.isEmpty() && !windowIds.contains(window.owner)) {
      throw DescriptionError(path.toStdString() + ": owner of " + window.id.toStdString() + " is no window");
    }
    // `windowIds` is complete by now, so an item may open a window described further down.
    for (const MenuDescription& menu : window.menuBar) {
      for (const MenuItemDescription& item : menu.items) {
        if (!item.opens.isEmpty() && !windowIds.contains(item.opens)) {
          throw DescriptionError(path.toStdString() + ": " + item.title.toStdString() + " opens no window");
        }
      }
    }
  }
  return description;
}

}  // namespace telmon::stand_in
