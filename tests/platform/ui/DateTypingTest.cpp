// The office's date field: a date typed from the keyboard into an empty field, Tab leaving it,
// the calendar opening on today's month in Portuguese (the data-aware date edit: DataControlsTest).
#include "platform/ui/DateTyping.h"
#include "platform/ui/QtTranslations.h"
#include "support/FormDriver.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window with an empty date field (its minimum date shown blank) and a line edit after it.
struct Janela {
    QWidget janela;
    QDateEdit* data = new QDateEdit(&janela);
    QLineEdit* depois = new QLineEdit(&janela);

    Janela() {
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        data->setCalendarPopup(true);
        data->setMinimumDate(QDate(1900, 1, 1));
        data->setSpecialValueText(QStringLiteral(" "));
        data->setDate(data->minimumDate());
        ui::TypeDates(data);
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(data);
        l->addWidget(depois);
        testsupport::MostraAtiva(janela);
        data->setFocus(Qt::OtherFocusReason);
    }
};

TEST(DateTyping, AnEmptyFieldTakesTheDateTypedAndTabLeavesIt) {
    struct Caso {
        const char* digitado;
        QDate esperada;
    };
    const QDate hoje = QDate::currentDate();
    const Caso casos[] = {
        {"19122026", QDate(2026, 12, 19)},
        {"01/02/2025", QDate(2025, 2, 1)},
        {"0503", QDate(hoje.year(), 3, 5)}, // the year not typed is today's
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        Janela j;
        QTest::keyClicks(j.data, QLatin1String(c.digitado));
        QTest::keyClick(j.data, Qt::Key_Tab);
        EXPECT_EQ(j.data->date(), c.esperada);
        EXPECT_TRUE(j.depois->hasFocus()) << "Tab leaves the field";
    }
    // Shift+Tab goes back; Tab out of a filled field leaves it as well.
    Janela j;
    QTest::keyClicks(j.data, QStringLiteral("19122026"));
    QTest::keyClick(j.data, Qt::Key_Tab);
    QTest::keyClick(j.depois, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(j.data->hasFocus());
    QTest::keyClick(j.data, Qt::Key_Tab);
    EXPECT_TRUE(j.depois->hasFocus());
    EXPECT_EQ(j.data->date(), QDate(2026, 12, 19));
}

TEST(DateTyping, TheCalendarOfAnEmptyFieldOpensOnTodayInPortuguese) {
    Janela j;
    QCalendarWidget* calendario = j.data->calendarWidget();
    ASSERT_NE(calendario, nullptr);
    EXPECT_EQ(calendario->locale().language(), QLocale::Portuguese);
    // A click on the field's arrow opens the popup.
    QTest::mouseClick(j.data, Qt::LeftButton, {}, QPoint(j.data->width() - 6, j.data->height() / 2));
    const QDate hoje = QDate::currentDate();
    EXPECT_TRUE(calendario->isVisible());
    EXPECT_EQ(calendario->yearShown(), hoje.year());
    EXPECT_EQ(calendario->monthShown(), hoje.month());
    EXPECT_EQ(j.data->date(), j.data->minimumDate()) << "opening chooses nothing";
}

// Qt's own texts (standard buttons, the print preview) come in Portuguese once installed.
TEST(QtTranslations, QtsOwnTextsArePortuguese) {
    ASSERT_TRUE(ui::InstallQtTranslations()) << "qt6-translations-l10n is installed by scripts/deps.sh";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_NE(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"),
              QStringLiteral("Print Preview"));
}

} // namespace
