/*
 * Moves a CT-e row in XELPA_FIS.CTE from one situation to another. The updates go through executa,
 * which takes the row's id and, where more values are needed, a lambda that binds them. The four
 * setar functions wrap their statements in emUnidade, so the steps of one transition succeed or
 * fail together under one message. The denied and cancelled transitions also keep an order:
 * replication mode on, direct UPDATE, mode off, then the database's own cancellation routine. The
 * reply check splits the text first and opens its unit only once the status is accepted.
 */
#include "edocs/cte/SituacaoCTe.h"

#include "edocs/cte/Escrita.h"

#include <exception>

namespace edocs::cte {

namespace {

using escrita::emUnidade;
using escrita::executa;

// Concatenated into the SQL text, not bound, so it must stay free of quotes. MI is minutes; MM
// would be read as the month again.
const QString kMascaraData = QStringLiteral("DD/MM/YYYY HH24:MI:SS");

// The database's cancellation of the CT-e with state `tipo`, dated now.
void cancelarCTeBanco(db::Connection& conexao, core::Chave id_cte, const QString& tipo) {
    // A SELECT, because the routine is a function; localtimestamp(0) drops the fractions of a
    // second.
    executa(conexao,
            QStringLiteral(
                "SELECT xelpa_fis_pkg_cte.cancelar_cte(:ID_CTE, localtimestamp(0), CAST(:TIPO AS varchar))"),
            id_cte, [&](db::Query& q) { q.ParamByName(QStringLiteral("TIPO")).SetAsString(tipo); });
}

// The two callers switch the mode on just before their UPDATE and off just after it, so
// cancelar_cte runs with the mode off.
void modoReplicacao(db::Connection& conexao, bool ligado) {
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(ligado ? QStringLiteral("SELECT xelpa_pkg_rpl.enable_replication_mode()")
                           : QStringLiteral("SELECT xelpa_pkg_rpl.disable_replication_mode()"));
    q.Open();
}

// An absent callback and a failing one both give an empty text, so a lookup that cannot be made
// does not stop the cancellation from being recorded.
QString texto(const std::function<QString(const QString&)>& consulta, const QString& chave) {
    if (!consulta)
        return {};
    try {
        return consulta(chave);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

void setarSituacaoCTeAutorizada(db::Connection& conexao, const TRetornoManager& retorno) {
    if (retorno.situacao != u"A")
        return;
    emUnidade(conexao, QStringLiteral("Problemas ao setar a CTe para Autorizada\r"), [&] {
        executa(conexao,
                QStringLiteral("UPDATE XELPA_FIS.CTE SET SITUACAO = 'A', "
                               "DATA_AUTORIZACAO = to_timestamp(nullif(CAST(:DATA AS varchar), ''), '") +
                    kMascaraData + QStringLiteral("'), NUMERO_PROTOCOLO = :PROTOCOLO WHERE ID_CTE = :ID_CTE"),
                retorno.id_documento, [&](db::Query& q) {
                    // Trimmed because nullif only catches the exact empty string: a date of blanks
                    // becomes '' and then NULL, instead of reaching to_timestamp.
                    q.ParamByName(QStringLiteral("DATA")).SetAsString(retorno.dataAutorizacao.trimmed());
                    q.ParamByName(QStringLiteral("PROTOCOLO")).SetAsString(retorno.protocolo);
                });
    });
}

void setarSituacaoCTeDigitacao(db::Connection& conexao, core::Chave id_cte) {
    emUnidade(conexao, QStringLiteral("Problemas ao setar a CTe em digitação\r"), [&] {
        executa(conexao,
                QStringLiteral(
                    "UPDATE XELPA_FIS.CTE SET SITUACAO = 'D', FORMA_EMISSAO = 1 WHERE ID_CTE = :ID_CTE"),
                id_cte);
    });
}

void setarSituacaoCTeDenegado(db::Connection& conexao, core::Chave id_cte) {
    // The same words as the typing update: the message users know for this road.
    emUnidade(conexao, QStringLiteral("Problemas ao setar a CTe em digitação\r"), [&] {
        // The order matters: the mode covers the UPDATE alone and is off again before the
        // cancellation routine is called.
        modoReplicacao(conexao, true);
        executa(conexao, QStringLiteral("UPDATE XELPA_FIS.CTE SET SITUACAO = 'G' WHERE ID_CTE = :ID_CTE"),
                id_cte);
        modoReplicacao(conexao, false);
        cancelarCTeBanco(conexao, id_cte, QStringLiteral("G"));
    });
}

void setarSituacaoCTeCancelado(db::Connection& conexao, core::Chave id_cte, const QString& chave_acesso,
                               const QString& tipo, const ConsultaCancelamentoCTe& consulta) {
    // Both lookups run before the unit opens, so the transaction does not stay open while they
    // wait for an answer.
    const QString data = texto(consulta.dataCancelamento, chave_acesso);
    const QString xml = texto(consulta.xmlCancelamento, chave_acesso);
    emUnidade(conexao, QStringLiteral("Problemas ao setar a CTe Cancelado\r"), [&] {
        modoReplicacao(conexao, true);
        executa(conexao,
                QStringLiteral("UPDATE XELPA_FIS.CTE SET SITUACAO = 'C', XML_CANCELAMENTO = :XML, "
                               "DATA_CANCELAMENTO = to_timestamp(nullif(CAST(:DATA AS varchar), ''), '") +
                    kMascaraData + QStringLiteral("') WHERE ID_CTE = :ID_CTE"),
                id_cte, [&](db::Query& q) {
                    q.ParamByName(QStringLiteral("XML")).SetAsString(xml);
                    q.ParamByName(QStringLiteral("DATA")).SetAsString(data.trimmed());
                });
        modoReplicacao(conexao, false);
        // Still inside the unit, so a failure of the routine also takes back the 'C' written
        // above.
        if (tipo == kCancelamentoConsulta)
            cancelarCTeBanco(conexao, id_cte, QStringLiteral("C"));
    });
}

QString validaRetornoCancelamentoCTe(db::Connection& conexao, const QString& retorno, core::Chave id_cte,
                                     CancelamentoCTe& cancelamento) {
    const QString& d = cancelamento.delimitador;
    // With "|", "98|135|Evento|ok" gives primeiro 2 and segundo 6: protocol "98", status "135",
    // reason "Evento|ok". An empty delimiter counts as not found, since indexOf would match it at
    // 0.
    const int primeiro = d.isEmpty() ? -1 : int(retorno.indexOf(d));
    const int segundo = primeiro < 0 ? -1 : int(retorno.indexOf(d, primeiro + d.size()));
    const QString protocolo = primeiro < 0 ? retorno : retorno.left(primeiro);
    const QString status = primeiro < 0  ? QString()
                           : segundo < 0 ? retorno.mid(primeiro + d.size())
                                         : retorno.mid(primeiro + d.size(), segundo - primeiro - d.size());
    const QString motivo = segundo < 0 ? QString() : retorno.mid(segundo + d.size());
    // Kept before the check, so the caller can read the reason of a refused cancellation too.
    cancelamento.ultimaMensagem = motivo;
    if (status != u"101" && status != u"135")
        throw core::Exception(motivo);

    db::UnitOfWork unidade(conexao);
    executa(conexao,
            QStringLiteral("UPDATE XELPA_FIS.CTE SET NUMERO_PROTOCOLO_CANCELAMENTO = :PROTOCOLO, "
                           "JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA, USUARIO_CANCELAMENTO = "
                           "trim(upper(session_user)), SITUACAO = 'C' WHERE ID_CTE = :ID_CTE"),
            id_cte, [&](db::Query& q) {
                q.ParamByName(QStringLiteral("PROTOCOLO")).SetAsString(protocolo);
                q.ParamByName(QStringLiteral("JUSTIFICATIVA")).SetAsString(cancelamento.justificativa);
            });
    unidade.Commit();
    // Reached only after the commit, so the log does not announce a cancellation whose UPDATE
    // failed.
    if (cancelamento.logSucesso) {
        cancelamento.logSucesso(QString());
        cancelamento.logSucesso(motivo);
    }
    return status;
}

} // namespace edocs::cte
