#pragma once
// The master database of a test: a database of the test cluster cloned from the template, as
// every test database is, linked to the test's own database (xelpa.liga_master) with a login of
// its own whose password is made for the run. Everything is dropped when the object goes.

#include <QString>

namespace expedidostest {

class BancoMestre {
public:
    // Links the database the tests work on now (testsupport::TestConnInfo()).
    BancoMestre();
    ~BancoMestre();
    BancoMestre(const BancoMestre&) = delete;
    BancoMestre& operator=(const BancoMestre&) = delete;

    const QString& Nome() const { return m_banco; }
    const QString& Usuario() const { return m_usuario; }
    // Runs SQL on the master database as its owner; the first value of the first row.
    QString Sql(const QString& sql) const;

private:
    QString m_banco, m_usuario;
};

} // namespace expedidostest
