/*
 * Marks one rejected RPS as sent in the document manager's own database, with a key the caller
 * supplies. The settings are read first and handed to the update, which opens a connection with
 * that login and builds the protocol text. The default connection is not used.
 */
#include "edocs/manager/ChaveNFSe.h"

#include "platform/core/Exception.h"
#include "platform/odbc/Odbc.h"
#include "platform/os/Settings.h"

namespace edocs {

QString ChaveConfiguracaoNFSe() {
    return QStringLiteral("Software\\Xelpa\\EdocNFSe");
}

ConfiguracaoChaveNFSe LeConfiguracaoChaveNFSe(const os::Settings& settings) {
    const QString chave = ChaveConfiguracaoNFSe() + QLatin1Char('\\');
    const auto texto = [&](const char* nome) {
        return settings.ReadString(chave + QLatin1String(nome)).trimmed();
    };
    ConfiguracaoChaveNFSe c;
    // A blank value leaves the struct's default source in place.
    if (const QString fonte = texto("FonteDados"); !fonte.isEmpty())
        c.fonteDados = fonte;
    c.usuario = texto("Usuario");
    // Not trimmed, unlike the others: blanks at the ends may belong to the password.
    c.senha = settings.ReadString(chave + QStringLiteral("Senha"));
    c.codigoProtocolo = texto("CodigoProtocoloNFSe");
    return c;
}

QString ProtocoloChaveNFSe(const QString& chave, const QDate& dia, const QString& codigo) {
    // Key AB12 on 5 March 2024 with code 7 gives AB12_05/03/2024 00:00:00_1_7.
    return chave + QLatin1Char('_') + dia.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral(" 00:00:00_1_") + codigo;
}

// The state test in the WHERE lets a row be marked only once, so a repeated call changes 0 rows.
// The RPS number is bound twice: as the new nnota and as the nrps looked for.
qint64 AplicaChaveNFSe(const ConfiguracaoChaveNFSe& configuracao, const RpsRejeitada& rps,
                       const QString& chave, const QDate& dia) {
    if (configuracao.usuario.isEmpty())
        throw core::Exception(QStringLiteral("Atenção! Usuário da fonte de dados ") +
                              configuracao.fonteDados + QStringLiteral(" não configurado!"));
    odbc::Conexao conexao;
    conexao.Conecta(configuracao.fonteDados, configuracao.usuario, configuracao.senha);
    return conexao.Executa(
        QStringLiteral(
            "UPDATE \"TspdNFSe\" SET nprotocolo = ?, dtautorizacao = ?, nnota = ?, codverificacao = '', "
            "situacao = 'ENVIADA' WHERE nrps = ? AND cnpj = ? AND serie = ? AND situacao = 'REJEITADA'"),
        {ProtocoloChaveNFSe(chave, dia, configuracao.codigoProtocolo), dia, rps.numero, rps.numero, rps.cnpj,
         rps.serie});
}

} // namespace edocs
