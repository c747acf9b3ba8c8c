/*
 * Feeds key events and clicks to widgets looked up by object name, so a test passes through the
 * widgets' own event handling. A failed lookup in a typing or clicking helper is a fatal test
 * failure, which ends that helper but not the test that called it. Botao and Item leave the null
 * check to their caller.
 */
#include "support/FormDriver.h"

#include "platform/ui/DBGrid.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace testsupport {

void Digita(QWidget& form, const QString& name, const QString& text) {
    auto* e = form.findChild<QLineEdit*>(name);
    ASSERT_TRUE(e) << "no line edit " << name.toStdString() << " in " << form.objectName().toStdString();
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
    for (QChar c : text) {
        // keyClick takes a plain char, so a letter such as "ç" is sent as an event that carries
        // its text and no known key.
        if (c.unicode() < 128)
            QTest::keyClick(e, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void DigitaNaCelula(ui::DBGrid& grade, int linha, const char* campo, const QString& texto, Qt::Key tecla) {
    grade.setFocus();
    grade.setCurrentIndex(grade.model()->index(linha, grade.ColumnByField(QLatin1String(campo))));
    // For "125" the grid gets "1" and the editor it opens gets "25". An empty texto would send the
    // grid no key, so no editor would open by typing.
    QTest::keyClicks(&grade, texto.left(1));
    auto* editor = qobject_cast<QLineEdit*>(grade.indexWidget(grade.currentIndex()));
    ASSERT_NE(editor, nullptr) << campo;
    QTest::keyClicks(editor, texto.mid(1));
    QTest::keyClick(editor, tecla);
    // The editor writes its text on Enter once the key has been handled.
    QCoreApplication::processEvents();
}

void Clica(QWidget& form, const QString& name) {
    QToolButton* b = Botao(form, name);
    ASSERT_TRUE(b) << "no button " << name.toStdString() << " in " << form.objectName().toStdString();
    // click() on a disabled button does nothing, and no failure is reported for it.
    b->click();
}

QToolButton* Botao(QWidget& form, const QString& name) {
    return form.findChild<QToolButton*>(name);
}

QAction* Item(QWidget& form, const QString& name) {
    return form.findChild<QAction*>(name);
}

void MostraAtiva(QWidget& form) {
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
}

} // namespace testsupport
