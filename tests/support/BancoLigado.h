#pragma once
// A second database of the test cluster, cloned from the template as every test database is, and
// linked to the database the test works on now (testsupport::TestConnInfo()) by one of the
// installation's link routines, with a login of its own whose password is made for the run.
// Everything is dropped when the object goes.

#include <QString>

namespace testsupport {

class BancoLigado {
public:
    // `sufixo` names the database after the test's own; `ligacao` is the link statement run on the
    // test's database with $1..$5 = host, port, database, login and password; `servidor` is the
    // foreign server it makes.
    BancoLigado(const QString& sufixo, const QString& ligacao, const QString& servidor);
    ~BancoLigado();
    BancoLigado(const BancoLigado&) = delete;
    BancoLigado& operator=(const BancoLigado&) = delete;

    const QString& Nome() const { return m_banco; }
    const QString& Usuario() const { return m_usuario; }
    // Runs SQL on the linked database as its owner; the first value of the first row.
    QString Sql(const QString& sql) const;

private:
    QString m_banco, m_usuario, m_servidor;
};

} // namespace testsupport
