#pragma once
// The console tests' database fixture: a transaction the test leaves open (rolled back after it)
// with two companies, 9901 (PR, Curitiba) and 9902 (SP, Santos), and the scripted dialogs: a
// message the test does not expect, or an expected one that never comes, fails it.

#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

namespace edocstest {

class EDocDbTest : public testsupport::DbTest {
protected:
    // With `utilizaNFe` (0 or 1), company 9901's sales parameters say whether it issues NF-e.
    explicit EDocDbTest(int utilizaNFe = -1)
        : m_utilizaNFe(utilizaNFe) {}

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Sql(QStringLiteral("BEGIN"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.empresa (codigo_empresa, cgc, uf, cidade) VALUES "
            "(9901, '12.345.678/0001-99', 'PR', 'CURITIBA'), (9902, '98.765.432/0001-55', 'SP', 'SANTOS')"));
        if (m_utilizaNFe >= 0)
            Sql(QStringLiteral(
                    "INSERT INTO xelpa_ven.parametros (codigo_empresa, utiliza_nfe) VALUES (9901, %1)")
                    .arg(m_utilizaNFe));
        dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
    }
    void TearDown() override {
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
        DbTest::TearDown();
    }

    ui::ScriptedDialogs dialogs;

private:
    int m_utilizaNFe;
};

} // namespace edocstest
