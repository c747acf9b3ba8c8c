#pragma once
// Drives a form as a user would: controls are found by their objectName, text is typed key by key
// and buttons are clicked, so the form's own key, change and exit handling runs.

#include "platform/db/DataSource.h"

#include <QLayout>
#include <QString>

class QAction;
class QToolButton;
class QWidget;

namespace ui {
class DBGrid;
}

namespace testsupport {

// Types into the line edit named `name` (focus first, its text selected, so the typing replaces it).
void Digita(QWidget& form, const QString& name, const QString& text);

// Types into the grid's cell of row `linha` and the column of `campo` as a user does: the first
// character opens the cell's editor, the rest goes into it, then `tecla` (Enter by default).
void DigitaNaCelula(ui::DBGrid& grade, int linha, const char* campo, const QString& texto,
                    Qt::Key tecla = Qt::Key_Return);

// Clicks the tool button named `name`.
void Clica(QWidget& form, const QString& name);

// The tool button or the action named `name`; nullptr when the form has none.
QToolButton* Botao(QWidget& form, const QString& name);
QAction* Item(QWidget& form, const QString& name);

// Shows the form and makes it the active window, so that focus moves and exit rules run as on screen.
void MostraAtiva(QWidget& form);

// A data control of kind T bound to `field` of `source`, named after the field and added to the
// form's layout.
template <typename T> T* LigaControle(QWidget& form, db::DataSource& source, const QString& field) {
    auto* control = new T(&form);
    control->setObjectName(field);
    control->SetDataSource(&source);
    control->SetDataField(field);
    form.layout()->addWidget(control);
    return control;
}

} // namespace testsupport
