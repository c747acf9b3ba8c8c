#pragma once
// A connection to an ODBC data source (unixODBC): the data source is named as the system names it
// and the login is the caller's (a setting), never a built-in one. Statements run with their values
// bound as parameters, each committed on its own, and report how many rows they changed.

#include <QList>
#include <QString>
#include <QVariant>

namespace odbc {

class Conexao {
public:
    Conexao();
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // Connects to the data source with that login, with no prompt. A failure raises
    // core::Exception with the driver's diagnostics (never the password).
    void Conecta(const QString& fonteDados, const QString& usuario, const QString& senha);
    bool Conectada() const { return m_conectada; }
    void Desconecta();

    // Runs one statement whose "?" markers take the values in order (a null QVariant binds SQL
    // NULL, an integer a BIGINT, a QDate a DATE, every other value its text); the rows it changed.
    // A failure raises.
    qint64 Executa(const QString& sql, const QList<QVariant>& valores = {});

private:
    void* m_env = nullptr;
    void* m_dbc = nullptr;
    bool m_conectada = false;
};

} // namespace odbc
