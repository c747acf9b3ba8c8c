#pragma once
// The verification key of an NFS-e that the city hall did not hand back, typed by the clerk and
// written into the document manager's own NFS-e table ("TspdNFSe") through its ODBC data source.
// Only the manager's rejected RPS of that issuer, series and number takes it: the row is then
// marked sent with the key in its protocol, and the manager's resolve picks it up.

#include <QDate>
#include <QString>

namespace os {
class Settings;
}

namespace edocs {

// The settings of the manager's database: the data source (EdocNFSe unless set), a login of its
// own and the code that ends the protocol text.
struct ConfiguracaoChaveNFSe {
    QString fonteDados = QStringLiteral("EdocNFSe");
    QString usuario;
    QString senha;
    QString codigoProtocolo;
};

// The per-user store's key of those settings (values FonteDados, Usuario, Senha,
// CodigoProtocoloNFSe).
QString ChaveConfiguracaoNFSe();
ConfiguracaoChaveNFSe LeConfiguracaoChaveNFSe(const os::Settings& settings);

// The protocol text the manager keeps: key + "_" + dd/mm/yyyy + " 00:00:00_1_" + code.
QString ProtocoloChaveNFSe(const QString& chave, const QDate& dia, const QString& codigo);

// The rejected RPS to be marked.
struct RpsRejeitada {
    QString cnpj; // the issuer's tax id, digits only
    QString serie;
    qint64 numero = 0;
};

// Writes the key into the manager's row of that RPS (in the state "REJEITADA") on the day given;
// the rows changed (0: the manager holds no such rejected RPS). A missing login or a failure of
// the connection or of the update raises.
qint64 AplicaChaveNFSe(const ConfiguracaoChaveNFSe& configuracao, const RpsRejeitada& rps,
                       const QString& chave, const QDate& dia);

} // namespace edocs
