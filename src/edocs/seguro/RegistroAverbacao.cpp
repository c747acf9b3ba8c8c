/*
 * Carries CT-e one by one through the insurer's service and turns the replies into database
 * changes. processarAverbacao calls enviarAverbacaoCTe, then hands a success or an error to
 * gravarRetornoAverbacao, which picks one of three storing paths: pending, registered or
 * cancelled. Those paths share executa, which commits after each statement, so a failure midway
 * leaves the earlier statements stored. The state 'P' written on an error is what
 * cteAverbacaoPendente later looks for among cancelled CT-e; sending its ids through a run again
 * is left to the caller.
 */
#include "edocs/seguro/RegistroAverbacao.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace edocs::seguro {

namespace {

const QColor kVerde(0, 128, 0);
const QColor kVermelho(255, 0, 0);

// The insurer row of the CT-e: only that row is registered, so only it takes the reply.
const QString kLinhaSeguradora = QStringLiteral(" WHERE ID_CTE = :ID_CTE AND RESPONSAVEL_SEGURO = 4");

// The reply's date and time, or the server's now when the reply has none, as the timestamp text.
const QString kDataRetorno =
    QStringLiteral("to_timestamp(COALESCE(NULLIF(TRIM(CAST(:DATA AS varchar)), ''), "
                   "to_char(localtimestamp(0), 'DD/MM/YYYY HH24:MI:SS')), 'DD/MM/YYYY HH24:MI:SS')");

// Binds the reply's fields to whichever of DATA, XML and PROTOCOLO the statement names. The
// FindParam tests let statements with different parameters share this one routine.
void comParametros(db::Query& q, const TXMLAverbacao& r) {
    // Without a date the hour is ignored as well: an empty text is bound and kDataRetorno falls
    // back to the server's clock. With "05/03/2024" and "14:20:00" the bound text is "05/03/2024
    // 14:20:00", the layout its mask expects.
    const QString data = r.DataAverbacao.trimmed().isEmpty()
                             ? QString()
                             : r.DataAverbacao.trimmed() + u' ' + r.HoraAverbacao.trimmed();
    if (q.GetParams().FindParam(QStringLiteral("DATA")))
        q.ParamByName(QStringLiteral("DATA")).SetAsString(data);
    if (q.GetParams().FindParam(QStringLiteral("XML")))
        q.ParamByName(QStringLiteral("XML")).SetAsString(r.XML);
    if (q.GetParams().FindParam(QStringLiteral("PROTOCOLO")))
        q.ParamByName(QStringLiteral("PROTOCOLO")).SetAsString(r.ProtocoloAverbacao);
}

// Runs one statement and commits it by itself. When ExecSQL raises, Commit is not reached and the
// exception goes on to the caller, so the statements after it in averbado or cancelado do not run.
void executa(db::Connection& conexao, const QString& sql, qint64 id_cte, const TXMLAverbacao& r) {
    db::UnitOfWork unidade(conexao);
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(sql);
    q.ParamByName(QStringLiteral("ID_CTE")).SetAsInteger(id_cte);
    comParametros(q, r);
    q.ExecSQL();
    unidade.Commit();
}

// Changes the state and nothing else: the statement has no parameter besides ID_CTE, so an empty
// reply is passed and the error's XML and text are not stored. XML_RETORNO_AVERBACAO keeps the
// value of an earlier registration, which cteAverbacaoPendente depends on.
void situacaoPendente(db::Connection& conexao, qint64 id_cte) {
    executa(conexao,
            QStringLiteral("UPDATE XELPA_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'P'") + kLinhaSeguradora,
            id_cte, {});
}

// Writes outwards from the CT-e's own row, to the trip order's insurance and then to the MDF-e.
// Storing the same number again adds no second MDF-e row, because the insert first looks for that
// number on all insurance rows of the manifest; an empty protocol inserts nothing either.
void averbado(db::Connection& conexao, const TXMLAverbacao& r, qint64 id_cte) {
    executa(conexao,
            QStringLiteral(
                "UPDATE XELPA_FIS.CTE_SEGURO SET ORIGEM_AVERBACAO = 'A', XML_RETORNO_AVERBACAO = :XML, "
                "NUMERO_AVERBACAO = :PROTOCOLO, USUARIO_AVERBACAO = trim(upper(session_user)), "
                "DATA_AVERBACAO = ") +
                kDataRetorno + QStringLiteral(", SITUACAO_AVERBACAO = 'A'") + kLinhaSeguradora,
            id_cte, r);
    executa(conexao,
            QStringLiteral(R"(UPDATE XELPA_FIS.CTE_VIAGEM_PEDIDO_SEGURO PS SET NUMERO_AVERBACAO = :PROTOCOLO
 WHERE PS.ID_CTE_VIAGEM_PEDIDO IN (SELECT VP.ID_CTE_VIAGEM_PEDIDO FROM XELPA_FIS.CTE_VIAGEM_PEDIDO VP
                                    WHERE VP.ID_CTE = :ID_CTE)
   AND PS.ID_SEGURADORA IN (SELECT S.ID_SEGURADORA FROM XELPA_FIS.CTE_SEGURO S WHERE S.ID_CTE = :ID_CTE))"),
            id_cte, r);
    // The MDF-e that carries the CT-e gets the number once, on its first insurance row.
    executa(
        conexao,
        QStringLiteral(
            R"(INSERT INTO XELPA_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO)
SELECT nextval('xelpa_fis.sq_mdfe_seguro_averbacao'), M.ID_MDFE_SEGURO, :PROTOCOLO
  FROM (SELECT MS.ID_MDFE_SEGURO FROM XELPA_FIS.MDFE_SEGURO MS
         WHERE MS.ID_MDFE IN (SELECT D.ID_MDFE FROM XELPA_FIS.MDFE_DOCUMENTO D WHERE D.ID_CTE = :ID_CTE)
           AND NOT EXISTS (SELECT 1 FROM XELPA_FIS.MDFE_SEGURO_AVERBACAO A
                             JOIN XELPA_FIS.MDFE_SEGURO M2 ON M2.ID_MDFE_SEGURO = A.ID_MDFE_SEGURO
                            WHERE M2.ID_MDFE = MS.ID_MDFE AND A.NUMERO_AVERBACAO = :PROTOCOLO)
         ORDER BY MS.ID_MDFE_SEGURO LIMIT 1) M
 WHERE COALESCE(:PROTOCOLO, '') <> '')"),
        id_cte, r);
}

// The order matters: the DELETE reads the registration number from the insurer row. If that row
// holds "A1" and the cancellation's protocol is "C9", the MDF-e row sought is the one with "A1".
// MIN limits the removal to one row per call.
void cancelado(db::Connection& conexao, const TXMLAverbacao& r, qint64 id_cte) {
    // The MDF-e registration of the CT-e's registration number goes (read before the row changes;
    // the reply's protocol when the row holds none).
    executa(conexao, QStringLiteral(R"(DELETE FROM XELPA_FIS.MDFE_SEGURO_AVERBACAO
 WHERE ID_MDFE_SEGURO_AVERBACAO = (
       SELECT MIN(A.ID_MDFE_SEGURO_AVERBACAO) FROM XELPA_FIS.MDFE_SEGURO_AVERBACAO A
         JOIN XELPA_FIS.MDFE_SEGURO MS ON MS.ID_MDFE_SEGURO = A.ID_MDFE_SEGURO
        WHERE MS.ID_MDFE IN (SELECT D.ID_MDFE FROM XELPA_FIS.MDFE_DOCUMENTO D WHERE D.ID_CTE = :ID_CTE)
          AND A.NUMERO_AVERBACAO = COALESCE(
              (SELECT MIN(S.NUMERO_AVERBACAO) FROM XELPA_FIS.CTE_SEGURO S
                WHERE S.ID_CTE = :ID_CTE AND S.RESPONSAVEL_SEGURO = 4 AND COALESCE(S.NUMERO_AVERBACAO, '') <> ''),
              :PROTOCOLO)))"),
            id_cte, r);
    // The registration number stays; the cancellation's protocol is stored beside it.
    executa(
        conexao,
        QStringLiteral("UPDATE XELPA_FIS.CTE_SEGURO SET XML_RETORNO_CANCELAMENTO = :XML, "
                       "NUMERO_CANCELAMENTO = :PROTOCOLO, USUARIO_CANCELAMENTO = trim(upper(session_user)), "
                       "DATA_CANCELAMENTO = ") +
            kDataRetorno + QStringLiteral(", SITUACAO_AVERBACAO = 'C'") + kLinhaSeguradora,
        id_cte, r);
}

} // namespace

// The error test comes first, so a refused cancellation becomes 'P' just like a refused
// registration. Any other type is stored as a success, so callers must keep back
// trNaoUtilizaWebService and trNaoPossuiSeguradora, as processarAverbacao does.
void gravarRetornoAverbacao(db::Connection& conexao, const TXMLAverbacao& retorno, bool cancelamento,
                            qint64 id_cte) {
    if (retorno.tipoRetorno == TTipoRetorno::trErroAverbacao)
        situacaoPendente(conexao, id_cte);
    else if (cancelamento)
        cancelado(conexao, retorno, id_cte);
    else
        averbado(conexao, retorno, id_cte);
}

// Joining on the lowest pending insurer row gives one result per CT-e even when several rows are
// pending. The stored registration XML is required because a CT-e whose registration was never
// accepted has nothing to cancel. With NUMERO_DIA_ENVIO 5 and an issue date of the 10th, the CT-e
// is still listed on the 15th and no longer on the 16th.
QList<qint64> cteAverbacaoPendente(db::Connection& conexao) {
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(QStringLiteral(R"(SELECT C.ID_CTE
  FROM XELPA_FIS.CTE C
  JOIN XELPA_FIS.CTE_SEGURO S ON S.ID_CTE_SEGURO =
       (SELECT MIN(S2.ID_CTE_SEGURO) FROM XELPA_FIS.CTE_SEGURO S2
         WHERE S2.ID_CTE = C.ID_CTE AND S2.RESPONSAVEL_SEGURO = 4 AND S2.SITUACAO_AVERBACAO = 'P'
           AND S2.XML_RETORNO_AVERBACAO IS NOT NULL)
  JOIN XELPA_FIS.SEGURADORA G ON G.ID_SEGURADORA = S.ID_SEGURADORA
 WHERE C.SITUACAO = 'C'
   AND G.BO_ENVIAR_AVERBACAO_PENDENTE = 1
   AND abs(current_date - CAST(C.DATA_EMISSAO AS date)) <= G.NUMERO_DIA_ENVIO
 ORDER BY C.ID_CTE)"));
    q.Open();
    QList<qint64> ids;
    for (; !q.Eof(); q.Next())
        ids.append(q.FieldByName(QStringLiteral("ID_CTE")).Value().toLongLong());
    return ids;
}

void processarAverbacao(db::Connection& conexao, const QList<CTeAverbacao>& lista, const LogAverbacao& log) {
    for (const CTeAverbacao& cte : lista) {
        // A CT-e in state "C" is sent as a cancellation and one in any other state as a
        // registration; the same flag later selects the storing path.
        const bool cancelamento = cte.situacao == u"C";
        const QString rotulo =
            cancelamento ? QStringLiteral("Cancelamento Averbação") : QStringLiteral("Averbado");
        const TXMLAverbacao r = enviarAverbacaoCTe(conexao, cancelamento, cte.id_cte);
        switch (r.tipoRetorno) {
        case TTipoRetorno::trAverbado:
        case TTipoRetorno::trTeste:
            log(QString(), kVerde);
            // Stored before the success line is written, so a failure in the database ends the run
            // without the log claiming success.
            gravarRetornoAverbacao(conexao, r, cancelamento, cte.id_cte);
            log(QStringLiteral("Averbação Seguro. CTe ") + r.NumDoc + u' ' +
                    (r.tipoRetorno == TTipoRetorno::trTeste ? QStringLiteral("Averbado") : rotulo) +
                    QStringLiteral(" com Sucesso! Protocolo Averbação: ") + r.ProtocoloAverbacao,
                kVerde);
            break;
        case TTipoRetorno::trErroAverbacao:
            log(QString(), kVermelho);
            gravarRetornoAverbacao(conexao, r, cancelamento, cte.id_cte);
            log(QStringLiteral("Averbação Seguro. CTe ") + cte.numero_documento + QStringLiteral(". Erro: ") +
                    r.CodigoErro + QStringLiteral(" | ") + r.DescCompletaErro,
                kVermelho);
            break;
        // Nothing was sent for these two outcomes, so the insurer row stays as it was and the log
        // gets no line.
        case TTipoRetorno::trNaoUtilizaWebService:
        case TTipoRetorno::trNaoPossuiSeguradora:
            break;
        }
    }
}

// A text of nine characters or fewer gives an empty result. Without the closing tag the remainder
// is returned uncut, so the caller cannot take the result as complete XML. When the tag is found,
// its 16 characters are added to the position so that it stays in the result, and whatever follows
// it is dropped.
QString extrairXmlEventoCTe(const QString& texto) {
    const QString fim = QStringLiteral("</procEventoCTe>");
    const QString resto = texto.mid(9);
    const qsizetype pos = resto.indexOf(fim);
    return pos < 0 ? resto : resto.left(pos + fim.size());
}

} // namespace edocs::seguro
