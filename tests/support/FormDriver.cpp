#include "support/FormDriver.h"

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
        if (c.unicode() < 128)
            QTest::keyClick(e, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void Clica(QWidget& form, const QString& name) {
    QToolButton* b = Botao(form, name);
    ASSERT_TRUE(b) << "no button " << name.toStdString() << " in " << form.objectName().toStdString();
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
