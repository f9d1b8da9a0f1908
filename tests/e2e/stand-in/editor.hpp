#pragma once
// One of the described editors (QPlainTextEdit, QTextEdit or QLineEdit) by
// its id, whatever its class: its text, whether it is read-only, and the
// output a Console shows in it.

#include <QString>
#include <QWidget>

#include <functional>

namespace telmon::stand_in {

class Editor {
 public:
  // `widget` is a QPlainTextEdit, QTextEdit or QLineEdit.
  Editor(QString id, QString windowId, QWidget* widget) : id_(std::move(id)), windowId_(std::move(windowId)), widget_(widget) {}

  const QString& id() const { return id_; }
  const QString& windowId() const { return windowId_; }
  QWidget& widget() const { return *widget_; }
  bool isReadOnly() const;
  bool isMultiLine() const;
  QString text() const;
  void setText(const QString& text) const;
  void append(const QString& text) const;  // a line at the end
  // Calls `changed` whenever the text changes, for as long as `context` lives.
  void onTextChanged(QObject* context, std::function<void()> changed) const;

 private:
  QString id_;
  QString windowId_;
  QWidget* widget_;
};

}  // namespace telmon::stand_in
