#pragma once
// Drives a form as a user would: controls are found by their objectName, text is typed key by key
// and buttons are clicked, so the form's own key, change and exit handling runs.

#include <QString>

class QAction;
class QToolButton;
class QWidget;

namespace testsupport {

// Types into the line edit named `name` (focus first, its text selected, so the typing replaces it).
void Digita(QWidget& form, const QString& name, const QString& text);

// Clicks the tool button named `name`.
void Clica(QWidget& form, const QString& name);

// The tool button or the action named `name`; nullptr when the form has none.
QToolButton* Botao(QWidget& form, const QString& name);
QAction* Item(QWidget& form, const QString& name);

} // namespace testsupport
