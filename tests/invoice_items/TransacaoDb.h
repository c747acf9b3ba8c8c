#pragma once
// Tests whose fixture rows live in a transaction that the shared fixture rolls back after each test.

#include "support/DbFixture.h"

#include <QStringList>

namespace invoice_items_test {

class TransacaoDb : public testsupport::DbTest {
protected:
    // `semente`: statements separated by ";" that fill the tables for every test of the fixture.
    explicit TransacaoDb(QString semente = {})
        : m_semente(std::move(semente)) {}
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Db().StartTransaction();
        Varias(m_semente);
    }
    // Runs each statement of a text of several, separated by ";".
    void Varias(const QString& sql) {
        for (const QString& comando : sql.split(u';', Qt::SkipEmptyParts))
            if (!comando.trimmed().isEmpty())
                Sql(comando);
    }

private:
    QString m_semente;
};

} // namespace invoice_items_test
