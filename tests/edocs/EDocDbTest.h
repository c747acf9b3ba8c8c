#pragma once
// The console tests' database fixture: a transaction the test leaves open (rolled back after it)
// with two companies, 9901 (PR, Curitiba) and 9902 (SP, Santos).

#include "support/DbFixture.h"

namespace edocstest {

class EDocDbTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Sql(QStringLiteral("BEGIN"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.empresa (codigo_empresa, cgc, uf, cidade) VALUES "
            "(9901, '12.345.678/0001-99', 'PR', 'CURITIBA'), (9902, '98.765.432/0001-55', 'SP', 'SANTOS')"));
    }
};

} // namespace edocstest
