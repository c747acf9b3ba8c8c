#pragma once
// A database of the test cluster standing for the document manager's own: its NFS-e table
// "TspdNFSe", reached through an ODBC data source "EdocNFSe" (unixODBC and the PostgreSQL
// driver) defined in an odbc.ini of the test's own, with a login of its own whose password is
// made for the run. Everything is dropped when the object goes.

#include "edocs/manager/ChaveNFSe.h"

#include <QString>
#include <QTemporaryDir>

namespace edocstest {

class ManagerNFSeOdbc {
public:
    ManagerNFSeOdbc();
    ~ManagerNFSeOdbc();
    ManagerNFSeOdbc(const ManagerNFSeOdbc&) = delete;
    ManagerNFSeOdbc& operator=(const ManagerNFSeOdbc&) = delete;

    // The settings that reach the data source with the manager's login.
    edocs::ConfiguracaoChaveNFSe Configuracao() const;
    // Runs SQL on the manager's database as its owner; the first value of the first row.
    QString Sql(const QString& sql) const;
    // One RPS row of the manager.
    void Rps(const QString& cnpj, const QString& serie, qint64 nrps, const QString& situacao) const;
    // The row's columns joined by "|": nnota, nprotocolo, dtautorizacao, codverificacao, situacao.
    QString Linha(const QString& cnpj, const QString& serie, qint64 nrps) const;

private:
    QString m_banco, m_usuario, m_senha;
    QTemporaryDir m_pasta;
    QByteArray m_odbcIniAnterior;
};

} // namespace edocstest
