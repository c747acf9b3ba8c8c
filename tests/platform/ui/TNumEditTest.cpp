// The numeric edit: decimals, sign, range check.
#include "platform/ui/TNumEdit.h"
#include "support/Decimals.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// The second control exists to take the focus, which makes the numeric edit run its leaving logic.
// The form is shown and activated in the constructor because Qt delivers focus changes only within
// an active window. Both controls are children of the form, which deletes them.
struct NumForm : QDialog {
    TNumEdit* num = new TNumEdit(this);
    QLineEdit* next = new QLineEdit(this);
    NumForm() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(num);
        layout->addWidget(next);
        show();
        activateWindow();
        QApplication::setActiveWindow(this);
    }
};

} // namespace

TEST(TNumEdit, TypedDecimalsSignAndSeparators) {
    NumForm form;
    form.num->setFocus();
    form.num->selectAll();
    // The keys replace the selected text. The comma is the decimal separator, and after the focus
    // has left, the text is filled up to the two decimals: "12,5" becomes "12,50".
    QTest::keyClicks(form.num, QStringLiteral("12,5"));
    form.next->setFocus();
    EXPECT_DOUBLE_EQ(form.num->Value(), 12.5);
    form.num->setFocus();
    EXPECT_EQ(form.num->text(), QStringLiteral("12,50"));

    // Minus switches the sign wherever the cursor stands and is not inserted there. From position
    // 1 in "12,50" the new sign pushes the cursor to 2 in "-12,50", so it stays between the same
    // two digits; a second minus takes the sign away again.
    form.num->setCursorPosition(1);
    QTest::keyClick(form.num, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(form.num->Value(), -12.5);
    EXPECT_EQ(form.num->cursorPosition(), 2);
    QTest::keyClick(form.num, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(form.num->Value(), 12.5);

    // With complete decimals at the end, another digit is refused; "." becomes the separator.
    form.num->end(false);
    QTest::keyClick(form.num, Qt::Key_7);
    EXPECT_EQ(form.num->text(), QStringLiteral("12,50"));
    form.num->setCursorPosition(0);
    QTest::keyClick(form.num, Qt::Key_Period);
    // In "12,50" position 3 is just behind the comma. The key jumps over the existing separator
    // and does not insert a second one.
    EXPECT_EQ(form.num->cursorPosition(), 3);
    QTest::keyClick(form.num, Qt::Key_A);
    EXPECT_EQ(form.num->text(), QStringLiteral("12,50"));

    // The third decimal is rounded off. The editing text carries no thousands separators; only
    // DisplayText groups the digits.
    form.num->SetValue(1234567.891);
    EXPECT_EQ(form.num->text(), QStringLiteral("1234567,89"));
    EXPECT_EQ(form.num->DisplayText(), QStringLiteral("1.234.567,89"));
    form.num->SetValue(0);
    form.num->setCursorPosition(0);
    QTest::keyClick(form.num, Qt::Key_Minus);
    EXPECT_EQ(form.num->text(), QStringLiteral("0,00")); // zero has no sign

    // Without decimals "0,00" shrinks to "0", and the comma key has nothing to add or jump to.
    form.num->SetDecimals(0);
    form.num->end(false);
    QTest::keyClick(form.num, Qt::Key_Comma);
    EXPECT_EQ(form.num->text(), QStringLiteral("0"));
}

TEST(TNumEdit, HandsOverTheTypedValueExactly) {
    NumForm form;
    // The value has 21 significant digits, more than a double can carry, so the test passes only
    // if text and DecimalValue are handled without a detour through double.
    form.num->SetDecimals(10);
    form.num->SetValue(core::Decimal::FromString("12345678901.1234567891"));
    EXPECT_EQ(form.num->text(), QStringLiteral("12345678901,1234567891"));
    EXPECT_EQ(form.num->DecimalValue(), core::Decimal::FromString("12345678901.1234567891"));
    EXPECT_EQ(form.num->DisplayText(), QStringLiteral("12.345.678.901,1234567891"));

    // The fixed decimals round halves away from zero on the decimal digits, as the masks do.
    form.num->SetDecimals(2);
    // The doubles nearest to 2.675 and 1.005 lie slightly below the written numbers, so rounding
    // the binary value would give 2,67 and 1,00. The exact tie 0.125 tells rounding away from zero
    // (0,13) from rounding to even (0,12), and -0.004 rounds to zero and loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {{2.675, "2,68"}, {1.005, "1,01"}, {-2.675, "-2,68"}, {0.125, "0,13"}, {-0.004, "0,00"}};
    for (const auto& c : cases) {
        form.num->SetValue(c.value);
        EXPECT_EQ(form.num->text(), QString::fromLatin1(c.text)) << c.value;
        form.num->SetValue(core::Decimal::FromDouble(c.value));
        EXPECT_EQ(form.num->text(), QString::fromLatin1(c.text)) << c.value;
    }

    // Typed past what a decimal holds: shown as typed, and only the exact reading refuses it.
    form.num->setText(QString(40, QLatin1Char('9')));
    // DisplayText still groups the forty digits, so the dots are removed before comparing.
    EXPECT_EQ(form.num->DisplayText().remove(QLatin1Char('.')), QString(40, QLatin1Char('9')));
    EXPECT_THROW(form.num->DecimalValue(), core::DecimalError);
    EXPECT_DOUBLE_EQ(form.num->Value(), 1e40);
}

TEST(TNumEdit, BrazilianTextReadsAsNumber) {
    // Dots are dropped as thousands separators and the comma is the decimal point. Text that is no
    // number reads as 0 and raises nothing.
    EXPECT_DOUBLE_EQ(TNumEdit::TextoParaValor(QStringLiteral("1.234,56")), 1234.56);
    EXPECT_DOUBLE_EQ(TNumEdit::TextoParaValor(QStringLiteral("-0,5")), -0.5);
    EXPECT_DOUBLE_EQ(TNumEdit::TextoParaValor(QStringLiteral("abc")), 0);
}

TEST(TNumEdit, OutOfRangeKeepsTheFocusAndSkipsExit) {
    NumForm form;
    form.num->SetMinValue(1);
    form.num->SetMaxValue(10);
    int outOfRange = 0;
    form.num->OnOutOfRange = [&](TNumEdit&) {
        ++outOfRange;
    };
    QSignalSpy exits(form.num, &TNumEdit::Exit);

    form.num->setFocus();
    form.num->SetValue(11);
    // 11 is above the maximum of 10, so leaving the edit calls OnOutOfRange once, emits no Exit
    // and ends with the focus back on the edit.
    form.next->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(exits.count(), 0);
    EXPECT_EQ(form.focusWidget(), form.num);
    // The whole text is selected, so the next key typed replaces the wrong value.
    EXPECT_EQ(form.num->selectedText(), form.num->text());

    // The limits are inclusive: with a maximum of 10 the value 10 may leave, and Exit is emitted
    // for the first time.
    form.num->SetValue(10);
    form.next->setFocus();
    EXPECT_EQ(exits.count(), 1);
}
