// Enter as next field, with the variants of the base forms.
#include "platform/ui/EnterAsTab.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// A dialog with one field of each kind the Enter rules tell apart. Qt's default tab order is the
// order in which the widgets are created, here the order of the members: first, memo, grid, last,
// button. Moving a member changes where Enter is expected to go.
struct Form : QDialog {
    QLineEdit* first = new QLineEdit(this);
    QPlainTextEdit* memo = new QPlainTextEdit(this);
    QTableView* grid = new QTableView(this);
    QLineEdit* last = new QLineEdit(this);
    QPushButton* button = new QPushButton(QStringLiteral("&Grava"), this);
    QStandardItemModel model{2, 3};
    int clicks = 0;

    explicit Form(EnterRule rule) {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w :
             {static_cast<QWidget*>(first), static_cast<QWidget*>(memo), static_cast<QWidget*>(grid),
              static_cast<QWidget*>(last), static_cast<QWidget*>(button)})
            layout->addWidget(w);
        grid->setModel(&model);
        // Gives the grid a current cell, so that steps through the three columns are counted from
        // column 0.
        grid->setCurrentIndex(model.index(0, 0));
        // An auto-default button is what a QDialog presses on Enter. With it here, an Enter that
        // slips past the rule shows up in clicks.
        button->setAutoDefault(true);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        EnterAsTab::Install(this, rule);
        show();
        activateWindow();
        QApplication::setActiveWindow(this);
    }
    // QWidget::focusWidget gives the child that last received setFocus in this window, even if the
    // window system has not made the window active.
    QWidget* focused() const { return focusWidget(); }
};

} // namespace

TEST(EnterAsTab, MovesToTheNextFieldAndFollowsTheMemoRule) {
    struct Case {
        const char* name;
        EnterRule rule;
        bool memoKeeps;
    };
    const Case cases[] = {{"SingleForm", EnterRules::SingleForm, false},
                          {"SingleForm5", EnterRules::SingleForm5, true},
                          {"DetailGrid", EnterRules::DetailGrid, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form form(c.rule);
        form.first->setFocus();
        ASSERT_EQ(form.focused(), form.first);
        QTest::keyClick(form.first, Qt::Key_Return);
        EXPECT_EQ(form.focused(), form.memo);

        QTest::keyClick(form.memo, Qt::Key_Return);
        // A memo that keeps Enter takes it as text, one line break, and holds the focus. Otherwise
        // the key only moves on to the grid and must leave no line break behind.
        if (c.memoKeeps) {
            EXPECT_EQ(form.focused(), form.memo);
            EXPECT_EQ(form.memo->toPlainText(), QStringLiteral("\n"));
        } else {
            EXPECT_EQ(form.focused(), form.grid);
            EXPECT_TRUE(form.memo->toPlainText().isEmpty());
        }
    }
}

TEST(EnterAsTab, StepsThroughGridColumnsOrLeavesTheGrid) {
    {
        // Three presses over three columns: 0 to 1, 1 to 2, then 2 to 0. The last one uses the
        // keypad's Enter, which Qt reports as Key_Enter and not Key_Return, so both keys are
        // covered.
        Form form(EnterRules::SingleForm5);
        form.grid->setFocus();
        QTest::keyClick(form.grid, Qt::Key_Return);
        EXPECT_EQ(form.grid->currentIndex().column(), 1);
        QTest::keyClick(form.grid, Qt::Key_Return);
        QTest::keyClick(form.grid, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(form.grid->currentIndex().column(), 0); // from the last column back to the first
        EXPECT_EQ(form.focused(), form.grid);
        EXPECT_EQ(form.clicks, 0); // the dialog's default button was not pressed
    }
    {
        // Under this rule the grid counts as a single field: one Enter goes on to the next widget
        // and the current column stays 0.
        Form form(EnterRules::EntryGrid2);
        form.grid->setFocus();
        QTest::keyClick(form.grid, Qt::Key_Return);
        EXPECT_EQ(form.focused(), form.last);
        EXPECT_EQ(form.grid->currentIndex().column(), 0);
    }
}

TEST(EnterAsTab, ClicksAFocusedButtonAndLeavesOtherKeysAlone) {
    Form form(EnterRules::SingleForm);
    form.button->setFocus();
    QTest::keyClick(form.button, Qt::Key_Return);
    // Exactly one click: the key reaches the button, and the dialog's own handling of Enter does
    // not press it a second time.
    EXPECT_EQ(form.clicks, 1);

    form.first->setFocus();
    QTest::keyClicks(form.first, QStringLiteral("ab"));
    EXPECT_EQ(form.first->text(), QStringLiteral("ab"));
    EXPECT_EQ(form.focused(), form.first);
    // Ctrl+Enter is not the Enter rule's.
    QTest::keyClick(form.first, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(form.focused(), form.first);
}
