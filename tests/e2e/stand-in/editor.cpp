/*
 * Gives three unrelated Qt editor classes one set of operations by finding the widget's class at
 * each call. QPlainTextEdit and QTextEdit share no base class with these functions, so each is
 * tried in turn. What is neither is taken to be a QLineEdit, without a check, as the constructor's
 * precondition allows.
 */
#include "editor.hpp"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace telmon::stand_in {

bool Editor::isReadOnly() const {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_)) return plain->isReadOnly();
  if (auto* rich = qobject_cast<QTextEdit*>(widget_)) return rich->isReadOnly();
  return qobject_cast<QLineEdit*>(widget_)->isReadOnly();
}

bool Editor::isMultiLine() const { return qobject_cast<QLineEdit*>(widget_) == nullptr; }

QString Editor::text() const {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_)) return plain->toPlainText();
  if (auto* rich = qobject_cast<QTextEdit*>(widget_)) return rich->toPlainText();
  return qobject_cast<QLineEdit*>(widget_)->text();
}

void Editor::setText(const QString& text) const {
  // Plain text in each branch, so that markup in the text is shown as written, not interpreted.
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_)) return plain->setPlainText(text);
  if (auto* rich = qobject_cast<QTextEdit*>(widget_)) return rich->setPlainText(text);
  qobject_cast<QLineEdit*>(widget_)->setText(text);
}

void Editor::append(const QString& text) const {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_)) return plain->appendPlainText(text);
  if (auto* rich = qobject_cast<QTextEdit*>(widget_)) return rich->append(text);
  // A QLineEdit holds a single line, so the new line replaces the old one.
  qobject_cast<QLineEdit*>(widget_)->setText(text);
}

void Editor::onTextChanged(QObject* context, std::function<void()> changed) const {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_)) {
    QObject::connect(plain, &QPlainTextEdit::textChanged, context, std::move(changed));
  } else if (auto* rich = qobject_cast<QTextEdit*>(widget_)) {
    QObject::connect(rich, &QTextEdit::textChanged, context, std::move(changed));
  } else {
    // This signal carries the new text, which `changed` does not take; the lambda drops it.
    QObject::connect(qobject_cast<QLineEdit*>(widget_), &QLineEdit::textChanged, context,
                     [changed = std::move(changed)](const QString&) { changed(); });
  }
}

}  // namespace telmon::stand_in
