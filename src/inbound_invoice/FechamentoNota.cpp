// Close, reopen and the divergences of an inbound invoice, without a screen: the rules, the facts
// they read and the writes of each action in one unit of work.
#include "inbound_invoice/FechamentoNota.h"
#include "framework/U_XELPA_Banco.h"

#include "framework/U_XELPA.h"
#include "inbound_invoice/DocumentosRecebidos.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "platform/core/Decimal.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Format.h"

namespace xelpa {

namespace {

// The statements of this unit that work on one invoice share the parameter name S, which this map
// fills.
QVariantMap daNota(const QVariant& nota) {
    return {{QStringLiteral("S"), nota}};
}

int inteiro(const db::Query& q, const char* coluna) {
    return q.FieldByName(QLatin1String(coluna)).AsInteger();
}

// Runs inside whatever unit the caller has open. FechamentoNota::ValidaNota wraps it in a unit of
// its own for use outside a close.
void validaNota(const QVariant& nota) {
    ExecutaSql(QStringLiteral("SELECT xelpa_mat_pkg_nota_entrada.validar_nota(:S)"), daNota(nota));
}

// The confirmation of the operation at the tax authority, once per key, in a unit of its own.
void pedeConfirmacaoOperacao(const QString& especie, const QString& chave, const QVariant& empresa) {
    // The test for an earlier event '1' is part of the same statement, so closing an invoice again
    // after a reopen sends nothing for a key already confirmed.
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        ExecutaSql(
            QStringLiteral("SELECT xelpa_fis_pkg_mde.manifesto_mde_individual('1', :TIPO, :CHAVE, "
                           ":EMPRESA, NULL) WHERE NOT EXISTS (SELECT 1 FROM XELPA_NFE.HISTORICO_MANIFESTO H "
                           "WHERE H.CHAVE_ACESSO = :CHAVE AND H.EVENTO = '1')"),
            {{QStringLiteral("TIPO"), especie},
             {QStringLiteral("CHAVE"), chave},
             {QStringLiteral("EMPRESA"), empresa}});
    });
}

// The return lots of the invoice's occurrence reports: finished now (close) or open again.
const char* const kLotesDevolucao = R"(
UPDATE XELPA_VEN.LOTE_DEVOLUCAO L SET %1
 WHERE L.ID_BOLETIM_OCORRENCIA_DEV IN (SELECT B.ID_BOLETIM_OCORRENCIA_DEV FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
                                         JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO
                                        WHERE B.SEQUENCIAL_NOTA_ENTRADA = :S))";

// The SET list replaces %1 and is one of two fixed texts; the invoice key still goes as a
// parameter. The lots are reached from the invoice through its occurrence reports, and only
// through reports whose order has an exit note.
void marcaLotesDevolucao(const QVariant& nota, bool fim) {
    ExecutaSql(QString::fromUtf8(kLotesDevolucao)
                   .arg(fim ? QStringLiteral("DATA_FIM_PROCESSO = localtimestamp(0), "
                                             "USUARIO_FIM_PROCESSO = upper(session_user)")
                            : QStringLiteral("DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL")),
               daNota(nota));
}

QString textoInventario(bool fechar, const QString& inventario) {
    return QStringLiteral("Atenção! Não é possível ") +
           (fechar ? QStringLiteral("Fechar") : QStringLiteral("Reabrir")) +
           QStringLiteral(" a Nota pois existe o Inventário ") + inventario +
           QStringLiteral(" finalizado com data posterior a data de Entrada da Nota.");
}

QString textoApuracao(const ApuracoesFechadas& a) {
    // The case with both assessments closed is tested first, so that one message names the two. An
    // empty text means that nothing blocks the reopen.
    if (a.icmsIpi && a.pisCofins)
        return QStringLiteral(
            "Não é possível reabrir a nota porque as Apurações ICMS/IPI e PIS/COFINS deste "
            "período já estão fechadas. Por favor, reabra as apurações para prosseguir com a "
            "reabertura da Nota!");
    if (a.icmsIpi)
        return QStringLiteral(
            "Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está "
            "fechada. Por favor, reabra a apuração para prosseguir com a reabertura da Nota!");
    if (a.pisCofins)
        return QStringLiteral(
            "Não é possível reabrir a nota porque a Apuração PIS/COFINS deste período já está "
            "fechada. Por favor, reabra a apuração para prosseguir com a reabertura da Nota!");
    return {};
}

// The approval rules of the reopen: approved payables block it unless the company approves them
// at the close, or lets their creator approve and the user holds a level of their kinds.
bool titulosBloqueiam(const TitulosDaNota& t) {
    // Without payables the other members carry no meaning, so the count is looked at first.
    if (t.quantidade == 0)
        return false;
    // With neither company parameter set and no kind that needs approval, one approved payable is
    // enough to block.
    if (t.aprovaFechamento == 0 && t.aprovacaoCriador == 0 && !t.necessitaAprovacao)
        return t.aprovado;
    // When the creator may approve, approved payables of a kind that needs approval block only a
    // user without a level for those kinds.
    return t.aprovaFechamento == 0 && t.aprovacaoCriador == 1 && t.necessitaAprovacao && t.aprovado &&
           !t.alcadaDoUsuario;
}

const QString kAspasObrigatorio = QStringLiteral("\"Obrigatório!\"");

} // namespace

std::optional<bool> ResultadoFechamento::Habilitado(const QString& controle) const {
    // The search goes backwards, so when a control was listed twice the later entry wins. A
    // control that is not listed gives nullopt, which is different from being listed as disabled.
    for (auto it = controles.rbegin(); it != controles.rend(); ++it)
        if (it->controle == controle)
            return it->habilitado;
    return std::nullopt;
}

void ExtraiSituacaoChave(const QString& resposta, QString& situacao) {
    // The state is what follows the last bar: "100|CANCELADA" gives "CANCELADA". Without a bar the
    // caller's text keeps the value it had.
    const int barra = resposta.lastIndexOf(QLatin1Char('|'));
    if (barra >= 0)
        situacao = resposta.mid(barra + 1);
}

bool RotinaInstalada(const QString& rotina) {
    // The name must come qualified, as "schema.routine", and is split at the first point. Both
    // parts are compared exactly with the catalog, where PostgreSQL keeps unquoted names in lower
    // case.
    const int ponto = rotina.indexOf(QLatin1Char('.'));
    auto q = AbreConsulta(
        QStringLiteral("SELECT COUNT(*) QTDE FROM pg_proc P "
                       "JOIN pg_namespace N ON N.OID = P.PRONAMESPACE "
                       "WHERE N.NSPNAME = :ESQUEMA AND P.PRONAME = :ROTINA"),
        {{QStringLiteral("ESQUEMA"), rotina.left(ponto)}, {QStringLiteral("ROTINA"), rotina.mid(ponto + 1)}});
    // Overloads of one routine give several rows, hence a count above zero and not exactly one.
    return inteiro(*q, "QTDE") > 0;
}

bool EnfileiraReclassificacao(const QVariant& nota, const QString& tipoOperacao, const QString& enviaWebHooks,
                              FonteFechamento& fonte) {
    // The tests run from cheap to costly: the two flags first, then the integration setting, and
    // the item query last. False means that nothing was queued, which is an ordinary outcome and
    // no error.
    if (tipoOperacao != QLatin1String("I") && tipoOperacao != QLatin1String("D"))
        return false;
    if (enviaWebHooks != QLatin1String("S"))
        return false;
    if (!RecursoIntegracaoHabilitado(QStringLiteral("TramonelWebhooks"), QStringLiteral("Reclassificacao")))
        return false;
    if (!fonte.PossuiItemComposto(nota))
        return false;
    try {
        // Queued in the save's transaction: the sender posts it after the commit, with retries.
        const QString chave = nota.toString();
        // The invoice key is sent twice, as the key of the source record and inside the JSON as
        // id_reclassificacao. It is cast to text because the function and the JSON both take it in
        // that form.
        AbreConsulta(QStringLiteral("SELECT xelpa_mat.enfileira_integracao_saida('TramonelWebhooks', "
                                    "'Reclassificacao', 'XELPA_MAT.NOTA_ENTRADA', CAST(:CHAVE AS varchar), "
                                    "jsonb_build_object('id_reclassificacao', CAST(:CHAVE AS varchar), "
                                    "'operacao', CAST(:OPERACAO AS varchar), 'tipo_reclassificacao', 'NF', "
                                    "'json_retorno', 'N')) ID_INTEGRACAO_SAIDA"),
                     {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("OPERACAO"), tipoOperacao}});
    } catch (const core::EAbort&) {
        // A silent abort must stay silent, so it passes unchanged; any other error is wrapped in a
        // message that names the webhook. Both leave this function as exceptions, so the caller's
        // save does not go on to its commit.
        throw;
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Erro ao comunicar com o WebHooks ") +
                              QString::fromUtf8(e.what()));
    }
    return true;
}

// --- the database
// The close reads the same facts at every close (an import closes each invoice it saves): its reads
// go by statements kept prepared on the session.

QVariant FonteFechamentoBanco::Config(const QString& coluna) {
    return BuscaConfig(coluna);
}

QString FonteFechamentoBanco::SituacaoChave(const QVariant& empresa, const QString& especie,
                                            const QString& chave) {
    return SituacaoDaChave(empresa, especie, chave);
}

bool FonteFechamentoBanco::QuebraPeso(const QVariant& nota, const QVariant& empresa) {
    // Each condition must hold together: a report whose reason is a weight loss and asks for no
    // physical reception, a company limit above zero, and a difference of at least 1 in the
    // invoice's divergences. A null reception flag is read as 0. The result is only whether such a
    // report exists.
    auto q = AbreConsultaPreparada(QStringLiteral(R"(
SELECT 1 FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.CODIGO_MOTIVO_DEVOLUCAO_VENDA = B.CODIGO_MOTIVO_DEVOLUCAO_VENDA
  JOIN XELPA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = :EMPRESA
 WHERE B.SEQUENCIAL_NOTA_ENTRADA = :S AND NVL(M.GERA_RECEPCAO_FISICA, 0) = 0 AND M.QUEBRA_PESO = 1
   AND P.LIMITE_QUEBRA_PESO > 0
   AND EXISTS (SELECT 1 FROM xelpa_mat_pkg_nota_entrada.ppl_divergencia_nota(:S) R
                WHERE R.DIFERENCA_AJUSTE_MANUAL >= 1)
 LIMIT 1)"),
                                   {{QStringLiteral("S"), nota}, {QStringLiteral("EMPRESA"), empresa}});
    return !q->IsEmpty();
}

std::optional<QString> FonteFechamentoBanco::SituacaoNotaDevolucao(const QVariant& nota) {
    auto q = AbreConsultaPreparada(QStringLiteral(R"(
SELECT NF.SITUACAO SITUACAO_DEVOLUCAO
  FROM XELPA_MAT.ENTRADA_NOTA_DEVOLUCAO E
  JOIN XELPA_MAT.NOTA_DEVOLUCAO D ON D.SEQUENCIAL_NOTA_DEVOLUCAO = E.SEQUENCIAL_NOTA_DEVOLUCAO
  JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA
  JOIN XELPA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL
 WHERE E.SEQUENCIAL_NOTA_ENTRADA = :S
 LIMIT 1)"),
                                   daNota(nota));
    // No row means that the invoice is not tied to a return note; an existing link is reported
    // with its state, whatever that is. Verifica treats the two differently.
    if (q->IsEmpty())
        return std::nullopt;
    return q->FieldByName(QStringLiteral("SITUACAO_DEVOLUCAO")).AsString();
}

std::optional<QString> FonteFechamentoBanco::InventarioFinalizado(const QVariant& nota, bool fechar,
                                                                  const QVariant& dataEntrada) {
    // The day rule differs by direction. With the base date in use, an entry on the 10th at 00:00
    // and a base date of the 10th at 14:00, the close compares 10th 00:00 < 10th 00:00 and passes,
    // while the reopen compares 10th 00:00 <= 10th 14:00 and is blocked. Without the base date,
    // the end of the count is compared, and a reopen is also blocked on the day the inventory was
    // created.
    auto q = AbreConsultaPreparada(QStringLiteral(R"(
SELECT DISTINCT I.ID_INVENTARIO
  FROM XELPA_MAT.ITEM_ENTRADA IE
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = IE.SEQUENCIAL_NOTA_ENTRADA
  JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  JOIN XELPA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = IE.CODIGO_MATERIAL
  JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
  JOIN XELPA_PCP.INVENTARIO_PRODUTO IP ON IP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
  JOIN XELPA_PCP.INVENTARIO I ON I.ID_INVENTARIO = IP.ID_INVENTARIO
  JOIN XELPA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO
  JOIN XELPA_PCP.PARAMETROS PP ON PP.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :S
   AND A.CODIGO_EMPRESA = N.CODIGO_EMPRESA
   AND C.ATUALIZA_ESTOQUE_ENTRADA = 'N'
   AND I.SITUACAO = 2
   AND CASE WHEN NVL(PP.UTILIZA_DATA_BASE_INVENTARIO, 0) = 1 THEN
              CASE WHEN :FECHAR = 1 THEN :ENTRADA < date_trunc('day', I.DATA_BASE_ESTOQUE)
                   ELSE :ENTRADA <= I.DATA_BASE_ESTOQUE END
            ELSE :ENTRADA < date_trunc('day', I.DATA_FIM_CONTAGEM)
                 OR (:FECHAR = 0 AND :ENTRADA = date_trunc('day', I.DATA_CRIACAO)
                     AND I.DATA_CRIACAO <= I.DATA_FIM_CONTAGEM) END
 ORDER BY I.ID_INVENTARIO)"),
                                   {{QStringLiteral("S"), nota},
                                    {QStringLiteral("FECHAR"), fechar ? 1 : 0},
                                    {QStringLiteral("ENTRADA"), dataEntrada}});
    if (q->IsEmpty())
        return std::nullopt;
    // Several inventories may match; the rows come ordered, so the refusal names the first id.
    return q->FieldByName(QStringLiteral("ID_INVENTARIO")).AsString();
}

ApuracoesFechadas FonteFechamentoBanco::Apuracoes(const QVariant& nota) {
    // Each column counts the invoice's items that appear in the tax view, provided a closed
    // assessment period of the company covers the entry date. An invoice whose items are not in
    // the view therefore gives 0 even when the period is closed.
    auto q = AbreConsultaPreparada(QStringLiteral(R"(
SELECT (SELECT COUNT(*) FROM XELPA_MAT.ITEM_ENTRADA IE
         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
           AND IE.SEQUENCIAL_ITEM_ENTRADA IN (SELECT V.ID_ITEM_NOTA FROM XELPA_FIS.V_NOTA_ENTRADA_ICMS V)
           AND EXISTS (SELECT 1 FROM XELPA_FIS.APURACAO_ICMS A
                        WHERE A.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND A.DATA_FECHAMENTO IS NOT NULL
                          AND N.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL)) APURACAO_ICMS_IPI,
       (SELECT COUNT(*) FROM XELPA_MAT.ITEM_ENTRADA IE
         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
           AND IE.SEQUENCIAL_ITEM_ENTRADA IN (SELECT V.ID_ITEM_NOTA FROM XELPA_FIS.V_NOTA_ENTRADA_PIS_COFINS V)
           AND EXISTS (SELECT 1 FROM XELPA_FIS.APURACAO_PIS_COFINS A
                        WHERE A.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND A.DATA_FECHAMENTO IS NOT NULL
                          AND N.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL)) APURACAO_PIS_COFINS
  FROM XELPA_MAT.NOTA_ENTRADA N
 WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S)"),
                                   daNota(nota));
    if (q->IsEmpty())
        return {};
    // The count itself is not used, only whether there is one, and the order of the two values
    // must follow the members of ApuracoesFechadas.
    return {inteiro(*q, "APURACAO_ICMS_IPI") > 0, inteiro(*q, "APURACAO_PIS_COFINS") > 0};
}

TitulosDaNota FonteFechamentoBanco::Titulos(const QVariant& nota, const QVariant& empresa) {
    // Payables linked through VENCIMENTOS_NOTA are taken first; those that carry the invoice's key
    // themselves count only when the invoice has no such link at all. Payables with approval state
    // 'C' are left out, and so are origins 'A' and 'T', which AdiantamentosVinculados reads.
    auto q = AbreConsultaPreparada(QStringLiteral(R"(
WITH TITULOS AS (
  SELECT T.* FROM XELPA_FIN.TITULO_PAGAR T
   WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM XELPA_MAT.VENCIMENTOS_NOTA V
                                        WHERE V.SEQUENCIAL_NOTA_ENTRADA = :S)
      OR (T.SEQUENCIAL_NOTA_ENTRADA = :S
          AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :S)))
SELECT COUNT(*) QTDE,
       MAX(CASE WHEN NVL(E.NECESSITA_APROVACAO, 0) = 1 THEN 1 ELSE 0 END) NECESSITA,
       MAX(CASE WHEN T.SITUACAO_APROVACAO IN ('V', 'A') THEN 1 ELSE 0 END) APROVADO,
       MAX(CASE WHEN EXISTS (
             SELECT 1 FROM XELPA_GER.TIPO_ALCADA TA
               JOIN XELPA_GER.ALCADA AL ON AL.ID_TIPO_ALCADA = TA.ID_TIPO_ALCADA
               JOIN XELPA_GER.ALCADA_HIERARQUIA H ON H.ID_ALCADA = AL.ID_ALCADA AND H.TIPO IN ('V', 'A')
               JOIN XELPA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = H.CODIGO_FUNCIONARIO
              WHERE TA.ID_TIPO_ALCADA = E.ID_TIPO_ALCADA AND upper(F.USERNAME) = upper(session_user))
           THEN 1 ELSE 0 END) ALCADA,
       MAX(NVL(P.APROVA_TITULO_FECHAMENTO_NOTA, 0)) APROVA_FECHAMENTO,
       MAX(NVL(P.PERMITE_APROVACAO_CRIADOR, 0)) APROVACAO_CRIADOR
  FROM TITULOS T
  LEFT JOIN XELPA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
  LEFT JOIN XELPA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = :EMPRESA
 WHERE NVL(T.SITUACAO_APROVACAO, ' ') <> 'C' AND NVL(T.ORIGEM, ' ') NOT IN ('A', 'T'))"),
                                   {{QStringLiteral("S"), nota}, {QStringLiteral("EMPRESA"), empresa}});
    // The query aggregates without grouping, so it gives one row even for an invoice without
    // payables. MAX turns each flag into "at least one payable": with three payables of which one
    // is approved, APROVADO is 1.
    TitulosDaNota t;
    t.quantidade = inteiro(*q, "QTDE");
    t.necessitaAprovacao = inteiro(*q, "NECESSITA") == 1;
    t.aprovado = inteiro(*q, "APROVADO") == 1;
    t.alcadaDoUsuario = inteiro(*q, "ALCADA") == 1;
    t.aprovaFechamento = inteiro(*q, "APROVA_FECHAMENTO");
    t.aprovacaoCriador = inteiro(*q, "APROVACAO_CRIADOR");
    return t;
}

std::optional<core::Decimal> FonteFechamentoBanco::AdiantamentosVinculados(const QVariant& nota) {
    // The payables the invoice's payables list shows as advances: those bound through a recorded
    // part, and those bound by their own key with no part recorded anywhere.
    auto q = AbreConsultaPreparada(QStringLiteral(R"(
SELECT SUM(A.VALOR) VALOR
  FROM (SELECT VN.VALOR_PAGO VALOR
          FROM XELPA_MAT.VENCIMENTOS_NOTA VN
          JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR
         WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND T.ORIGEM IN ('A', 'T')
        UNION ALL
        SELECT T.VALOR_PAGO
          FROM XELPA_FIN.TITULO_PAGAR T
         WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND T.ORIGEM IN ('A', 'T')
           AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA VN
                            WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)) A
HAVING COUNT(*) > 0)"),
                                   {{QStringLiteral("NOTA"), nota}});
    // HAVING removes the row that SUM would otherwise give for no rows at all, so nullopt means no
    // advance. Advances that exist but have no paid value come back as zero.
    if (q->IsEmpty())
        return std::nullopt;
    return core::DecimalFromVariant(q->FieldByName(QStringLiteral("VALOR")).Value())
        .value_or(core::Decimal());
}

DivergenciasNota FonteFechamentoBanco::Divergencias(const QVariant& nota) {
    // A divergence is pending until its state is 'R', and a null state counts as pending. With two
    // mandatory rows, one of them 'R', the query gives 1 pending and 2 in total.
    auto q = AbreConsultaPreparada(QStringLiteral(R"(
SELECT COUNT(CASE WHEN TIPO = 'O' AND NVL(SITUACAO, ' ') <> 'R' THEN 1 END) OBRIGATORIAS_PENDENTES,
       COUNT(CASE WHEN TIPO = 'A' AND NVL(SITUACAO, ' ') <> 'R' THEN 1 END) ADVERTENCIAS_PENDENTES,
       COUNT(CASE WHEN TIPO = 'O' THEN 1 END) OBRIGATORIAS,
       COUNT(CASE WHEN TIPO = 'A' THEN 1 END) ADVERTENCIAS
  FROM XELPA_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = :S)"),
                                   daNota(nota));
    // The values fill the struct by position: the two pending counts, then the two totals,
    // mandatory before warning in each pair. Reordering its members without this line would swap
    // counts silently.
    return {inteiro(*q, "OBRIGATORIAS_PENDENTES"), inteiro(*q, "ADVERTENCIAS_PENDENTES"),
            inteiro(*q, "OBRIGATORIAS"), inteiro(*q, "ADVERTENCIAS")};
}

bool FonteFechamentoBanco::DivergenciasRecepcaoFisica(const QVariant& nota) {
    // The state of the divergence is not looked at, so one that is already resolved is found as
    // well.
    return !AbreConsultaPreparada(
                QStringLiteral("SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_DIVERGENCIA D WHERE "
                               "D.SEQUENCIAL_NOTA_ENTRADA = :S AND D.TIPO_DIVERGENCIA = 'RF' LIMIT 1"),
                daNota(nota))
                ->IsEmpty();
}

bool FonteFechamentoBanco::DivergenciasTratadas(const QVariant& nota) {
    // One row whose state is no longer 'P' is enough. NVL turns a null state into a blank, so such
    // a row counts as treated too.
    return !AbreConsultaPreparada(
                QStringLiteral("SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE "
                               "SEQUENCIAL_NOTA_ENTRADA = :S AND NVL(SITUACAO, ' ') <> 'P' LIMIT 1"),
                daNota(nota))
                ->IsEmpty();
}

QString FonteFechamentoBanco::FormaBaixarDivergencia(const QVariant& empresa) {
    // A setting that exists but is null is turned into '0' by the query, the same value used below
    // when the company has no row.
    auto q = AbreConsultaPreparada(
        QStringLiteral("SELECT NVL(TRIM(FORMA_BAIXAR_DIVERGENCIA), '0') FORMA FROM "
                       "XELPA_MAT.NOTA_ENTRADA_PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), empresa}});
    // Without the company's setting the write-off is direct.
    return q->IsEmpty() ? QStringLiteral("0") : q->FieldByName(QStringLiteral("FORMA")).AsString();
}

bool FonteFechamentoBanco::PossuiItemComposto(const QVariant& nota) {
    // Item and component must both be products, and the component needs a stock movement and an
    // EFD item type as well. These are EXISTS tests, so they filter the pairs of item and
    // component without multiplying them.
    auto q = AbreConsultaPreparada(QStringLiteral(R"(
SELECT COUNT(*) QTDE
  FROM XELPA_MAT.ITEM_ENTRADA I
  JOIN XELPA_MAT.ITEM_ENTRADA_COMPOSTO C ON C.SEQUENCIAL_ITEM_ENTRADA = I.SEQUENCIAL_ITEM_ENTRADA
 WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL
   AND EXISTS (SELECT 1 FROM XELPA_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = I.CODIGO_MATERIAL)
   AND EXISTS (SELECT 1 FROM XELPA_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = C.CODIGO_MATERIAL_COMPONENTE)
   AND EXISTS (SELECT 1 FROM XELPA_MAT.CONTA_CORRENTE_ESTOQUE E WHERE E.CODIGO_MATERIAL = C.CODIGO_MATERIAL_COMPONENTE)
   AND EXISTS (SELECT 1 FROM XELPA_FIS.TIPO_ITEM_EFD T WHERE T.CODIGO_MATERIAL = C.CODIGO_MATERIAL_COMPONENTE))"),
                                   {{QStringLiteral("SEQUENCIAL"), nota}});
    return inteiro(*q, "QTDE") > 0;
}

bool FonteFechamentoBanco::PossuiBoletim(const QVariant& nota) {
    // The reports the editor lists: linked through the order's exit note, or through their own
    // exit note when credited; not those of a re-delivery.
    return !AbreConsultaPreparada(QStringLiteral(R"(
SELECT 1 FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
 WHERE B.SEQUENCIAL_NOTA_ENTRADA = :S AND B.OPERACAO <> 'R'
   AND (EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO)
        OR (B.OPCAO_DEVOLUCAO IN ('C', 'N')
            AND EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_NOTA_SAIDA = B.SEQUENCIAL_NOTA_SAIDA)))
 LIMIT 1)"),
                                  daNota(nota))
                ->IsEmpty();
}

GruposCategoria FonteFechamentoBanco::Grupos(const QVariant& categoria, const QVariant& dataEntrada) {
    auto q = AbreConsultaPreparada(
        QStringLiteral(R"(
SELECT CASE WHEN NVL(C.SOLICITAR_BOLETIM_OCORRENCIA, 0) = 1 AND NVL(C.EXIGE_ORDEM_COMPRA_ANIMAIS, 0) <> 1
            THEN 1 ELSE 0 END BOLETIM,
       CASE WHEN X.INICIO_NOVA_DEV_FINANCEIRA IS NOT NULL AND CAST(:ENTRADA AS timestamp) >= X.INICIO_NOVA_DEV_FINANCEIRA
            THEN 1 ELSE 0 END NOVA_DEVOLUCAO
  FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA C
  LEFT JOIN XELPA.CONFIG_XELPA X ON TRUE
 WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA
 LIMIT 1)"),
        {{QStringLiteral("CATEGORIA"), categoria}, {QStringLiteral("ENTRADA"), dataEntrada}});
    if (q->IsEmpty())
        return {};
    const bool boletim = inteiro(*q, "BOLETIM") == 1;
    // The financial rule depends on the report group. A category that asks for no report gives
    // false for both, even when the entry date lies after the start of the new rule.
    return {boletim, boletim && inteiro(*q, "NOVA_DEVOLUCAO") == 1};
}

QString FonteFechamentoBanco::RessarcimentoAutomatico(const QVariant& empresa) {
    // A company without a row and a row with a null setting both give 'N', which switches the
    // refund calculation off.
    auto q = AbreConsultaPreparada(
        QStringLiteral("SELECT NVL(RESSARCIMENTO_AUTOMATICO, 'N') RESSARCIMENTO "
                       "FROM XELPA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), empresa}});
    return q->IsEmpty() ? QStringLiteral("N") : q->FieldByName(QStringLiteral("RESSARCIMENTO")).AsString();
}

// --- without a screen

ContextoFechamento ContextoFechamentoSemTela(const db::DataSet& cabecalho, const QVariant& nota,
                                             FonteFechamento& fonte) {
    // A field the header lacks reads as null here, so a header with fewer columns still gives a
    // context.
    auto campo = [&](const char* nome) {
        const db::Field* f = cabecalho.FindField(QLatin1String(nome));
        return f ? f->Value() : QVariant();
    };
    ContextoFechamento c;
    c.nota = nota;
    c.semTela = true;
    const QString s = campo("SITUACAO").toString();
    // The direction comes from the stored state: 'F', 'C' and 'R' lead to a reopen, and anything
    // else, a null state included, to a close. For example, an invoice left at 'V' by an earlier
    // close is closed again.
    c.fechar = s != QLatin1String("F") && s != QLatin1String("C") && s != QLatin1String("R");
    // What the editor would know from its visible pages is asked of the source here. The callbacks
    // grava and atualizaCustoMedio are not set by this function; salva and apuraDivergencias test
    // for them and go on without.
    const GruposCategoria g = fonte.Grupos(campo("SEQUENCIAL_CATEGORIA_ENTRADA"), campo("DATA_ENTRADA"));
    c.grupoBoletim = g.boletim;
    c.grupoRegraFinanceira = g.regraFinanceira;
    c.possuiBoletim = fonte.PossuiBoletim(nota);
    c.ressarcimentoAutomatico = fonte.RessarcimentoAutomatico(campo("CODIGO_EMPRESA"));
    return c;
}

// --- the service

FechamentoNota::FechamentoNota(db::DataSet& cabecalho, FonteFechamento& fonte, Perguntador& pergunta)
    : m_cabecalho(cabecalho)
    , m_fonte(fonte)
    , m_pergunta(pergunta) {}

QVariant FechamentoNota::valor(const char* campo) const {
    // A closed header and a missing field both read as null, so the checks in Verifica meet a null
    // value and not an exception.
    if (!m_cabecalho.Active())
        return {};
    const db::Field* f = m_cabecalho.FindField(QLatin1String(campo));
    return f ? f->Value() : QVariant();
}

// A field the header lacks (a computed description) is left alone.
void FechamentoNota::poe(const char* campo, const QVariant& v) {
    if (db::Field* f = m_cabecalho.FindField(QLatin1String(campo)))
        f->SetValue(v);
}

void FechamentoNota::emEdicao() {
    // Only a browsing header is switched. A record already being edited or inserted keeps its
    // state and its unsaved values.
    if (m_cabecalho.State() == db::DataSetState::Browse)
        m_cabecalho.Edit();
}

void FechamentoNota::gravaPendentes(db::UnitOfWork& unit) {
    // Pending header changes reach the database before the server compares the invoice.
    if (m_cabecalho.Modified() || m_cabecalho.UpdatesPending())
        unit.Apply(m_cabecalho);
    // The callers write header fields right after this, so the header must be in edit again even
    // when the apply has ended the earlier edit.
    emEdicao();
}

void FechamentoNota::salva(db::UnitOfWork& unit, const ContextoFechamento& c, ResultadoFechamento& r) {
    // A callback from the caller replaces the whole save, including the queueing of the
    // reclassification; it receives the result so that it can read and change the flags. It works
    // in the same unit, and the commit stays with the caller of this method.
    if (c.grava) {
        c.grava(unit, r);
        return;
    }
    unit.Apply(m_cabecalho);
    // The flag goes back to "N" once the message is queued, so whoever reads the result does not
    // send it a second time.
    if (EnfileiraReclassificacao(c.nota, r.tipoOperacao, r.enviaWebHooks, m_fonte))
        r.enviaWebHooks = QStringLiteral("N");
}

void FechamentoNota::verificaSituacaoSefaz(const PlanoFechamento& p) {
    // The plan decides whether the key is checked at all; for other invoices the tax authority is
    // not asked.
    if (!p.chaveVerificada)
        return;
    const QString resposta = m_fonte.SituacaoChave(p.empresa, p.especie, p.chave);
    // The check looks for the word anywhere in the reply. A reply without it stops the close, and
    // this includes one that only explains why no state could be obtained.
    if (resposta.contains(QLatin1String("AUTORIZADA")))
        return;
    // When the reply has no bar the state stays empty, and the message then ends without one.
    QString situacaoSefaz;
    ExtraiSituacaoChave(resposta, situacaoSefaz);
    throw RecusaFechamento(
        QStringLiteral("Nota de Entrada ") + valor("NOTA_ENTRADA").toString() +
            QStringLiteral(", Chave de Acesso ") + p.chave +
            QStringLiteral(" não pode ser fechada, pois encontra-se com a situação na sefaz de: ") +
            situacaoSefaz + QStringLiteral("!"),
        ui::mtError);
}

PlanoFechamento FechamentoNota::Verifica(const ContextoFechamento& c) {
    // This step reads, asks and refuses, but writes nothing to the header. What Grava needs later
    // is collected in the plan, and the first rule that fails decides which message the user sees.
    PlanoFechamento p;
    p.fechar = c.fechar;
    p.especie = valor("ESPECIE").toString().toUpper();
    p.chave = valor("CHAVE_ACESSO_NFE").toString();
    p.empresa = valor("CODIGO_EMPRESA");
    // The key is checked only for a close, with the setting at 1, for kind NFE and with a key
    // present. The same flag later decides whether Grava requests the confirmation of the
    // operation.
    p.chaveVerificada = c.fechar &&
                        m_fonte.Config(QStringLiteral("VALIDA_SITUACAO_NE_FECHAMENTO")).toInt() == 1 &&
                        p.especie == QLatin1String("NFE") && !p.chave.isEmpty();
    if (c.fechar) {
        verificaSituacaoSefaz(p);
        if (c.grupoBoletim && m_fonte.QuebraPeso(c.nota, p.empresa)) {
            // Without a screen the close goes on and the editor later opens on the conference tab.
            if (!c.semTela)
                throw RecusaFechamento(
                    QStringLiteral("Existe divergência, por favor verificar na aba "
                                   "conferência, detalhes da recepção física (Diferença)!"),
                    ui::mtError);
            // Reached only without a screen: the fact travels in the plan and from there to the
            // result, in place of the refusal.
            p.quebraPeso = true;
        }
    }
    // From here to the inventory check the rules stand outside the test for a close, so they apply
    // to closing and reopening alike.
    if (!db::IsNull(valor("IMPORTACAO_TRAMONEL_API")))
        throw RecusaFechamento(
            QStringLiteral("Esse Documento foi importado pela API Contábil e não pode ser "
                           "Reaberto! Para manutenção utilizar o cadastro de Manutenção Nota "
                           "Entrada! "),
            ui::mtError);
    if (c.possuiBoletim && c.grupoRegraFinanceira && db::IsNull(valor("REGRA_FINANCEIRA_DEVOLUCAO")))
        throw RecusaFechamento(
            QStringLiteral("Atenção! Para continuar escolha a Regra Financeira na aba Dados!"),
            ui::mtWarning);
    // A missing issue date is accepted without a screen, where nobody could fill it in.
    if (db::IsNull(valor("DATA_EMISSAO")) && !c.semTela)
        throw RecusaFechamento(QStringLiteral("Data de Emissão deve ser preenchida! "), ui::mtError);
    if (valor("ORIGEM").toString() == QLatin1String("A"))
        throw RecusaFechamento(
            QStringLiteral("Essa Nota de Entrada foi gerada automaticamente pelo sistema e "
                           "não poderá ser reaberta. Por favor Verifique."),
            ui::mtWarning);
    if (const auto devolucao = m_fonte.SituacaoNotaDevolucao(c.nota)) {
        // A cancelled return note frees the invoice: the plan has IMPORTADA cleared in Grava. With
        // a return note in any other state, only an invoice at 'F' is refused, so one that is not
        // closed yet can still be closed.
        if (*devolucao == QLatin1String("C"))
            p.zeraImportada = true;
        else if (valor("SITUACAO").toString() == QLatin1String("F"))
            throw RecusaFechamento(
                QStringLiteral("Atenção! Não é possivel reabrir a Nota, pois a mesma esta "
                               "vinculada a uma Nota de Devolução. \nPor favor, verifique!"),
                ui::mtError);
    }
    // The direction is passed on because the two use different date comparisons.
    if (const auto inventario = m_fonte.InventarioFinalizado(c.nota, c.fechar, valor("DATA_ENTRADA")))
        throw RecusaFechamento(textoInventario(c.fechar, *inventario), ui::mtError);
    if (!c.fechar) {
        if (const QString apuracao = textoApuracao(m_fonte.Apuracoes(c.nota)); !apuracao.isEmpty())
            throw RecusaFechamento(apuracao, ui::mtError);
        const QString origem = valor("ORIGEM").toString();
        // The conditions are ordered so that the payables are read only when the approval setting
        // is on and the origin is one of the three that matter.
        if (m_fonte.Config(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() == 1 &&
            (origem == QLatin1String("M") || origem == QLatin1String("D") || origem == QLatin1String("R")) &&
            titulosBloqueiam(m_fonte.Titulos(c.nota, p.empresa)))
            throw RecusaFechamento(
                QStringLiteral("Os títulos a pagar dessa nota já passaram por aprovação "
                               "financeira! Por favor efetue o cancelamento da aprovação para "
                               "depois reabrir a nota!"),
                ui::mtError);
    }
    // The refund question is the user's before anything is written.
    if (c.fechar && c.ressarcimentoAutomatico != QLatin1String("N"))
        p.ressarcimento = CalculaRessarcimento(c);
    return p;
}

ResultadoFechamento FechamentoNota::Grava(const PlanoFechamento& p, const ContextoFechamento& c) {
    // One unit holds everything up to the commit: pending header changes, tax book, lots,
    // divergences, state and save. An exception on the way leaves none of it stored. The plan must
    // come from Verifica on the same context, as no rule is checked again here.
    ResultadoFechamento r;
    r.quebraPeso = p.quebraPeso;
    db::UnitOfWork unit(m_cabecalho);
    emEdicao();
    // Read before the flag may be cleared below, so the tax book is still generated for an invoice
    // whose return note was cancelled. apuraDivergencias reads the field afterwards and then finds
    // 0.
    const bool importada = valor("IMPORTADA").toInt() == 1;
    if (p.zeraImportada)
        poe("IMPORTADA", 0);
    // Both directions: the header's pending changes first, then an imported invoice's tax book is
    // generated again from its items (the routine is part of the installation: its absence fails).
    gravaPendentes(unit);
    // This has to follow gravaPendentes, because the routine works on what the database holds and
    // not on the values still in the header.
    if (importada)
        ExecutaSql(QStringLiteral("SELECT xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item(:S)"),
                   daNota(c.nota));
    if (p.fechar) {
        marcaLotesDevolucao(c.nota, true);
        apuraDivergencias(c, r);
        // A refund of zero is written too and replaces an amount from an earlier close. With mode
        // 'N' the plan has no value and the field is left as it is.
        if (p.ressarcimento) {
            m_cabecalho.FieldByName(QStringLiteral("VALOR_RESSARCIMENTO")).SetAsBCD(*p.ressarcimento);
            r.ressarcimento = p.ressarcimento;
        }
        // The operation is "I" for any close, but the reclassification is queued only if the send
        // flag is "S", which apuraDivergencias sets when the invoice really ends at 'F'.
        r.tipoOperacao = QStringLiteral("I");
    } else {
        // The reopen takes back what the close added to the notes of the payables. The calls that
        // switch the replication mode on and off stand around that one in a single statement, as
        // they do in apuraDivergencias.
        ExecutaSql(QStringLiteral("SELECT xelpa_pkg_rpl.enable_replication_mode(), "
                                  "xelpa_fin_pkg_titulo_pagar.apagar_itens_obs_titulo(:S), "
                                  "xelpa_pkg_rpl.disable_replication_mode()"),
                   daNota(c.nota));
        marcaLotesDevolucao(c.nota, false);
        // The physical reception is found by the invoice's number and series, not by its key, so
        // both are read from the header.
        ExecutaSql(
            QStringLiteral(R"(
UPDATE XELPA_VEN.RECEPCAO_PRODUTO R SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL
 WHERE R.NUMERO_NOTA_ENTRADA = :NUMERO AND R.SERIE = :SERIE)"),
            {{QStringLiteral("NUMERO"), valor("NOTA_ENTRADA")}, {QStringLiteral("SERIE"), valor("SERIE")}});
        poe("SITUACAO", QStringLiteral("A"));
        poe("DESCRICAO_SITUACAO", QStringLiteral("Aberta"));
        // The record of an earlier write-off is emptied, so the next close does not carry a user,
        // date or reason that belonged to the previous one.
        for (const char* campo :
             {"USUARIO_BAIXA_DIVERGENCIA", "DATA_BAIXA_DIVERGENCIA", "JUSTIFICATIVA_BAIXA_DIVERGEN"})
            poe(campo, QVariant());
        // The refund goes back to zero, not to null. CalculaRessarcimento treats the two alike, so
        // mode 'P' asks the user again at the next close.
        m_cabecalho.FieldByName(QStringLiteral("VALOR_RESSARCIMENTO")).SetAsBCD(core::Decimal());
        r.ressarcimento = core::Decimal();
        r.situacao = QStringLiteral("A");
        r.tipoOperacao = QStringLiteral("D");
        r.enviaWebHooks = QStringLiteral("S");
    }
    salva(unit, c, r);
    // After the commit: the confirmation of the operation at the tax authority, requested once per
    // key as it was when the close began.
    if (p.chaveVerificada)
        unit.AfterCommit([especie = p.especie, chave = p.chave, empresa = p.empresa] {
            pedeConfirmacaoOperacao(especie, chave, empresa);
        });
    unit.Commit();
    const QString s = r.situacao;
    // The write-off follows the outcome: warnings or divergences still to be written off.
    r.controles = {{QStringLiteral("b_baixar"), s == QLatin1String("D") || s == QLatin1String("V")},
                   {QStringLiteral("BaixarDivergncias1"), s == QLatin1String("V")},
                   {QStringLiteral("ReabrirDivergncias1"), false}};
    return r;
}

ResultadoFechamento FechamentoNota::Executa(const ContextoFechamento& c) {
    // Verifica is completed before Grava starts, so a refusal leaves the database untouched. A
    // caller that needs something between the two steps can call them itself.
    return Grava(Verifica(c), c);
}

void FechamentoNota::apuraDivergencias(const ContextoFechamento& c, ResultadoFechamento& r) {
    // Must run inside the caller's unit. The server validates the invoice first, because the
    // counts read below are taken from the divergence rows of this invoice.
    validaNota(c.nota);
    ExecutaSql(QStringLiteral("SELECT xelpa_pkg_rpl.enable_replication_mode(), "
                              "xelpa_fin_pkg_titulo_pagar.concatena_itens_obs_titulo(:S), "
                              "xelpa_pkg_rpl.disable_replication_mode()"),
               daNota(c.nota));
    // Mandatory and warning divergences still pending decide the state.
    const DivergenciasNota d = m_fonte.Divergencias(c.nota);
    // Warnings and a failed cost recalculation share this flag, so either one keeps the invoice
    // from closing fully.
    bool aviso = d.advertenciasPendentes > 0;
    if (valor("IMPORTADA").toInt() == 1 && c.atualizaCustoMedio) {
        // The recompute's own savepoint: a failure undoes its rows and leaves warnings.
        try {
            db::UnitOfWork::Run([&](db::UnitOfWork&) { c.atualizaCustoMedio(); });
        } catch (const std::exception&) {
            // The error is not passed on: the close continues and ends at 'V', unless mandatory
            // divergences already lead to 'D'.
            aviso = true;
        }
    }
    emEdicao();
    // Header and result are set together, so the state shown to the caller is the one being
    // stored.
    auto estado = [&](const char* situacao, const char* descricao) {
        poe("SITUACAO", QLatin1String(situacao));
        poe("DESCRICAO_SITUACAO", QString::fromUtf8(descricao));
        r.situacao = QLatin1String(situacao);
    };
    // Mandatory divergences come before warnings: 1 mandatory and 3 warnings give 'D', 0 and 3
    // give 'V', and 0 and 0 give 'F' unless the cost recalculation failed, which gives 'V'.
    if (d.obrigatoriasPendentes > 0) {
        estado("D", "DIVERGÊNCIAS");
    } else if (aviso) {
        estado("V", "ADVERTÊNCIAS");
    } else {
        estado("F", "FECHADA");
        // Only a full close marks the reclassification for sending; for 'D' and 'V' the flag is
        // left as it was.
        r.enviaWebHooks = QStringLiteral("S");
    }
    r.divergenciasPendentes = r.situacao != QLatin1String("F");
}

// The refund is what the advances bound to the invoice give beyond its total; nothing when they
// do not exceed it.
core::Decimal FechamentoNota::CalculaRessarcimento(const ContextoFechamento& c) {
    // The callers already skip mode 'N'; the test keeps a direct call from giving a refund in that
    // mode.
    if (c.ressarcimentoAutomatico == QLatin1String("N"))
        return {};
    const auto adiantamentos = m_fonte.AdiantamentosVinculados(c.nota);
    if (!adiantamentos)
        return {};
    // A missing total counts as zero, and the whole of the advances is then the difference.
    const core::Decimal total = core::DecimalFromVariant(valor("VALOR_TOTAL")).value_or(core::Decimal());
    core::Decimal v = *adiantamentos - total;
    // Advances of 1,000.00 against a total of 900.00 leave 100.00. Advances equal to the total or
    // below it give zero and never a negative refund.
    if (v <= core::Decimal())
        return {};
    const auto atual = core::DecimalFromVariant(valor("VALOR_RESSARCIMENTO"));
    // The question comes only in mode 'P' and only while no refund is stored. An invoice that
    // already has one is recalculated without asking, and so is any invoice in a mode other than
    // 'P' and 'N'.
    if (c.ressarcimentoAutomatico == QLatin1String("P") && (!atual || atual->IsZero())) {
        const QString mascara = QStringLiteral("#,###,##0.00");
        const QString pergunta =
            QStringLiteral("O(s) adiantamentos(s) selecionados(s) de (R$ ") +
            text::FormatFloat(mascara, *adiantamentos) +
            QStringLiteral(") ultrapassam o Valor do Acerto (R$ ") + text::FormatFloat(mascara, total) +
            QStringLiteral("), restando um Saldo a Compensar de (R$ ") + text::FormatFloat(mascara, v) +
            QStringLiteral(").  Deseja gerar um ressarcimento neste valor?");
        // Any answer but Yes refunds nothing; the action goes on.
        if (!m_pergunta.Pergunta(pergunta, ui::mtConfirmation))
            v = core::Decimal();
    }
    return v;
}

ResultadoFechamento FechamentoNota::VerificaDivergencias(const ContextoFechamento& c) {
    // The refund, with its possible question, is settled before the unit opens, the same order
    // that Verifica and Grava keep.
    std::optional<core::Decimal> ressarcimento;
    if (c.ressarcimentoAutomatico != QLatin1String("N"))
        ressarcimento = CalculaRessarcimento(c);
    ResultadoFechamento r;
    db::UnitOfWork unit(m_cabecalho);
    gravaPendentes(unit);
    // This runs the same evaluation as the close, so it may end at 'F' too. It does not go through
    // salva, so no reclassification is queued here and the caller's save callback is not used.
    apuraDivergencias(c, r);
    if (ressarcimento) {
        m_cabecalho.FieldByName(QStringLiteral("VALOR_RESSARCIMENTO")).SetAsBCD(*ressarcimento);
        r.ressarcimento = ressarcimento;
    }
    unit.Commit();
    const bool advertencias = r.situacao == QLatin1String("V");
    // Unlike after a close, 'D' does not enable the write-off here, and b_baixar also stays
    // disabled when the context asks for reopening the divergences.
    r.controles = {{QStringLiteral("b_baixar"), advertencias && !c.reabrirDivergencias},
                   {QStringLiteral("BaixarDivergncias1"), advertencias},
                   {QStringLiteral("ReabrirDivergncias1"), false}};
    return r;
}

// --- write-off

void FechamentoNota::VerificaBaixaRecepcaoFisica(const QVariant& nota) {
    // Physical reception divergences are refused only under stock control version 2; with another
    // version they can be written off like the rest.
    if (m_fonte.DivergenciasRecepcaoFisica(nota) &&
        m_fonte.Config(QStringLiteral("VERSAO_CONTROLE_ESTOQUE")).toInt() == 2)
        throw RecusaFechamento(QStringLiteral("Não é possível baixar divergências do tipo Recepção Física."),
                               ui::mtWarning);
}

void FechamentoNota::ValidaNota(const QVariant& nota) {
    // For callers outside a close, which have no unit open; the validation is committed before its
    // results are read.
    db::UnitOfWork::Run([&](db::UnitOfWork&) { validaNota(nota); });
}

void FechamentoNota::VerificaObrigatorias(const QVariant& nota, bool workflow) {
    // The invoice is validated again first, so the decision rests on its present content and not
    // on the divergences of an earlier check. The workflow flag changes only the wording of the
    // refusal.
    ValidaNota(nota);
    // The rule the close uses: only divergences still pending block.
    if (m_fonte.Divergencias(nota).obrigatoriasPendentes > 0)
        throw RecusaFechamento(
            (workflow ? QStringLiteral("Para baixar divergências pelo workflow é necessário "
                                       "resolver todas as divergências do tipo ")
                      : QStringLiteral("É necessário resolver todas as divergências do tipo ")) +
                kAspasObrigatorio,
            ui::mtInformation);
}

bool FechamentoNota::PossuiAdvertencias(const QVariant& nota) {
    // This looks at the total and not at the pending ones, so warnings that are already resolved
    // count as well.
    return m_fonte.Divergencias(nota).advertencias > 0;
}

ResultadoFechamento FechamentoNota::BaixaDireta(const ContextoFechamento& c, const QString& usuarioConfirmado,
                                                const QString& justificativa) {
    // None of the checks above is run from here: the caller has to call them before, since this
    // method sets the invoice to 'F' whatever divergences remain. Only the refund question still
    // comes first, outside the unit.
    std::optional<core::Decimal> ressarcimento;
    if (c.ressarcimentoAutomatico != QLatin1String("N"))
        ressarcimento = CalculaRessarcimento(c);
    ResultadoFechamento r;
    db::UnitOfWork unit(m_cabecalho);
    // User and time come from the database session, so the record does not depend on the clock of
    // the workstation.
    auto agora =
        AbreConsulta(QStringLiteral("SELECT upper(session_user) USUARIO, localtimestamp(0) DATA"), {});
    emEdicao();
    // The user who confirmed the action is recorded when one is given; otherwise the session's
    // user stands in.
    poe("USUARIO_BAIXA_DIVERGENCIA", usuarioConfirmado.isEmpty()
                                         ? agora->FieldByName(QStringLiteral("USUARIO")).AsString()
                                         : usuarioConfirmado);
    poe("DATA_BAIXA_DIVERGENCIA", agora->FieldByName(QStringLiteral("DATA")).Value());
    poe("JUSTIFICATIVA_BAIXA_DIVERGEN", justificativa);
    poe("DESCRICAO_SITUACAO", QStringLiteral("FECHADA"));
    poe("SITUACAO", QStringLiteral("F"));
    if (ressarcimento) {
        m_cabecalho.FieldByName(QStringLiteral("VALOR_RESSARCIMENTO")).SetAsBCD(*ressarcimento);
        r.ressarcimento = ressarcimento;
    }
    r.situacao = QStringLiteral("F");
    // A write-off completes the close, so it leaves the same marks as a close that ended at 'F',
    // and salva can queue the reclassification.
    r.tipoOperacao = QStringLiteral("I");
    r.enviaWebHooks = QStringLiteral("S");
    salva(unit, c, r);
    unit.Commit();
    return r;
}

ResultadoFechamento FechamentoNota::SolicitaAprovacao(const ContextoFechamento& c,
                                                      const QString& usuarioConfirmado,
                                                      const QString& justificativa) {
    ResultadoFechamento r;
    db::UnitOfWork unit(m_cabecalho);
    // The request does not close the invoice: the reason is noted in the header and a workflow row
    // with state 'P' is added, in the same unit, so neither is stored without the other.
    emEdicao();
    poe("JUSTIFICATIVA_BAIXA_DIVERGEN", justificativa);
    ExecutaSql(QStringLiteral(R"(
INSERT INTO XELPA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW (ID_APROVACAO_DIVERG_WORKFLOW, SEQUENCIAL_NOTA_ENTRADA, DATA,
                                                     USUARIO, SITUACAO)
VALUES (nextval('xelpa_mat.sq_aprovacao_diverg_workflow'), :S, localtimestamp(0),
        COALESCE(:USUARIO, upper(session_user)), 'P'))"),
               {{QStringLiteral("S"), c.nota}, {QStringLiteral("USUARIO"), usuarioConfirmado}});
    // The result reports the state the header already had, because this step does not change it.
    r.situacao = valor("SITUACAO").toString();
    salva(unit, c, r);
    unit.Commit();
    return r;
}

// --- analysis

void FechamentoNota::EnviaParaAnalise(const QVariant& nota, bool enviar) {
    const QString pergunta =
        enviar ? QStringLiteral("Confirma o envio das divergências da Nota Fiscal de Entrada para Análise?")
               : QStringLiteral("Deseja \"desfazer\" o envio das divergências da Nota Fiscal de Entrada para "
                                "Análise?");
    // Any answer but Yes leaves by an exception and not by a normal return, so the caller cannot
    // mistake it for a completed change.
    if (!m_pergunta.Pergunta(pergunta, ui::mtConfirmation))
        throw RecusaFechamento(pergunta, ui::mtConfirmation, true);
    // Sending can be undone only while every divergence is still at 'P'. The test comes after the
    // question, so the user confirms first and may then be refused.
    if (!enviar && m_fonte.DivergenciasTratadas(nota))
        throw RecusaFechamento(QStringLiteral("É necessário desfazer a Resolução no Console de Divergências "
                                              "Compras Suprimentos antes de Desfazer o Envio!"),
                               ui::mtError);
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        // In an UPDATE the right-hand sides see the old row, so the state is saved before 'O'
        // replaces it. An invoice at 'V' becomes 'O' with 'V' kept in SITUACAO_ANTERIOR, and
        // undoing restores 'V' and empties that column. Sending twice would save 'O' as the
        // earlier state.
        ExecutaSql(enviar ? QStringLiteral("UPDATE XELPA_MAT.NOTA_ENTRADA SET SITUACAO_ANTERIOR = SITUACAO, "
                                           "SITUACAO = 'O' WHERE SEQUENCIAL_NOTA_ENTRADA = :ID_NOTA_ENTRADA")
                          : QStringLiteral("UPDATE XELPA_MAT.NOTA_ENTRADA SET SITUACAO = SITUACAO_ANTERIOR, "
                                           "SITUACAO_ANTERIOR = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = "
                                           ":ID_NOTA_ENTRADA"),
                   {{QStringLiteral("ID_NOTA_ENTRADA"), nota}});
    });
}

} // namespace xelpa
