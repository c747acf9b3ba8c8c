/*
 * Prepares the values of a document cancellation, runs the NF-e cancellation in the database and
 * reads fields out of delimited reply texts. The functions share no state, so the caller joins
 * them: it settles justification and values first, then passes them to cancelarNFeBanco.
 */
#include "edocs/manager/Cancelamento.h"

#include "edocs/manager/LigaSql.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace edocs {

using sql::liga;

QString justificativaCancelamento(const QString& digitada, const QVariant& gravada) {
    // Blanks alone do not count as typed, but an accepted text is returned untrimmed.
    if (!digitada.trimmed().isEmpty())
        return digitada;
    if (gravada.isNull() || !gravada.isValid())
        return kJustificativaPadrao;
    return gravada.toString();
}

QVariant valorDoCancelamento(int doDialogo, int doDocumento, bool variosDocumentosComLeitor) {
    // With both values below 1 the result is a null of type int, not 0. Otherwise 7 from the
    // dialog and 3 from the document give 7, or 3 when the flag is set.
    if (doDialogo < 1 && doDocumento < 1)
        return QVariant(QMetaType(QMetaType::Int));
    return variosDocumentosComLeitor ? doDocumento : doDialogo;
}

QString mdfeVinculado(core::Chave id_cte, core::Chave id_nota_fiscal) {
    db::Query q;
    // A key of 0 switches off its half of the condition, so a caller can search by CT-e or by NF-e
    // alone.
    liga(q,
         "SELECT CASE M.SITUACAO_MDFE WHEN 'P' THEN 'Processamento' WHEN 'A' THEN 'Autorizada' "
         "WHEN 'E' THEN 'Encerrada' WHEN 'G' THEN 'Denegada' ELSE M.SITUACAO_MDFE END "
         "FROM XELPA_FIS.MDFE_DOCUMENTO D JOIN XELPA_FIS.MDFE M ON M.ID_MDFE = D.ID_MDFE "
         "WHERE ((:ID_CTE <> 0 AND D.ID_CTE = :ID_CTE) OR (:ID_NOTA <> 0 AND D.ID_NOTA_FISCAL = :ID_NOTA)) "
         "AND COALESCE(M.SITUACAO_MDFE, ' ') NOT IN ('D', 'C') ORDER BY M.ID_MDFE LIMIT 1",
         {{"ID_CTE", id_cte.valor()}, {"ID_NOTA", id_nota_fiscal.valor()}});
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

void cancelarNFeBanco(core::Chave id_nota_fiscal, const QDateTime& data, const QString& justificativa,
                      const DadosCancelamento& dados, const QVariant& recepcao,
                      const QVariant& pedidoDestino) {
    db::Query usuario;
    liga(usuario, "SELECT xelpa_pkg_xelpa.set_usuario(CAST(session_user AS varchar))", {});
    usuario.Open();
    db::Query q;
    liga(q,
         "SELECT xelpa_nfe_pkg_nota_fiscal.cancelar_nfe(:ID_NOTA, :REIMPRIME, CAST(:JUSTIFICATIVA AS "
         "varchar), "
         "CAST(:DATA AS timestamp), CAST(:MOTIVO AS varchar), :RECEPCAO, :PEDIDO)",
         {{"ID_NOTA", id_nota_fiscal.valor()},
          {"REIMPRIME", dados.reimprime},
          {"JUSTIFICATIVA", justificativa},
          {"DATA", data},
          {"MOTIVO", dados.motivo},
          {"RECEPCAO", recepcao},
          {"PEDIDO", pedidoDestino}});
    q.Open();
}

QString mensagemDoCancelamento(const QString& retorno, const QString& delimitador) {
    if (delimitador.isEmpty())
        return retorno;
    QString resto = retorno;
    // Drops the first two fields and keeps later delimiters: with "|", "1|100|Text|x" gives
    // "Text|x", while "100|Text" gives an empty string.
    for (int campo = 0; campo < 2; ++campo) {
        const qsizetype i = resto.indexOf(delimitador);
        if (i < 0)
            return {};
        resto = resto.mid(i + delimitador.size());
    }
    return resto;
}

QString situacaoDaLinhaNFSe(const QString& linha, const QString& delimitador) {
    if (delimitador.isEmpty())
        return {};
    const QStringList campos = linha.split(delimitador);
    // The situation is the fourth field, so "a;b;c; ok " split at ";" gives "OK" and a shorter
    // line gives an empty string.
    return campos.size() > 3 ? campos.at(3).trimmed().toUpper() : QString();
}

} // namespace edocs
