/*
 * Builds the JSON document of one reclassification and posts it to the webhook. Two queries feed
 * it, a header and its items, both bound to the same :ID_RECLASSIFICACAO and :TIPO; each is a
 * union whose halves test :TIPO, so one text serves both document types and only the matching half
 * yields rows. Post_Reclassificacao runs the header first as the test of whether the document
 * qualifies, then the items, turns the rows into JSON with LinhaJson and hands the result to the
 * connection. Failures after the resource check come back as text instead of being raised.
 */
#include "integrations/Reclassificacao.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace integrations {

namespace {

// The product of a stock account that counts for the EFD (its material has an EFD item type).
const char* const kProdutoEfd = R"(EXISTS (SELECT 1 FROM xelpa_ven.produto pe
                 JOIN xelpa_fis.tipo_item_efd t ON t.codigo_material = pe.codigo_material
                WHERE pe.sequencial_produto = cc.sequencial_produto))";

// The inserted condition names the alias cc, so a query holding the mark must have
// conta_corrente_produto in scope as cc at that point. The replacement runs on the finished text,
// which also covers marks inside shared fragments such as kLotesCarga.
QString comProdutoEfd(QString sql) {
    return sql.replace(QStringLiteral("{{produto_efd}}"), QString::fromLatin1(kProdutoEfd));
}

// The received items of an invoice's product receptions whose product is in a composition (as
// parent or child) whose parent's material is one of the invoice's item materials.
const QString kRecebidosNota = QStringLiteral(R"(
recebidos AS (
  SELECT DISTINCT irp.id_item_recepcao_produto, pp.codigo_material AS origem, p.codigo_material AS destino,
         irp.codigo_almoxarifado,
         CASE WHEN p.romaneio_composicao = 1
                THEN (SELECT sum(cq.quantidade) FROM xelpa_ven.composicao cq
                       WHERE cq.sequencial_produto = p.sequencial_produto)
              WHEN coalesce(p.apuracao_quantidade_expedida, 0) = 0 THEN 1
              ELSE coalesce(nullif(irp.quantidade, 0), 1) END AS quantidade,
         irp.peso
    FROM xelpa_mat.nota_entrada ne
    JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = ne.codigo_fornecedor
    JOIN xelpa_ven.recepcao_produto rp
      ON rp.numero_nota_entrada = ne.nota_entrada AND rp.serie = ne.serie AND rp.id_entidade = f.id_entidade
    JOIN xelpa_ven.item_recepcao_produto irp ON irp.id_recepcao_produto = rp.id_recepcao_produto
    JOIN xelpa_ven.produto p ON p.sequencial_produto = irp.sequencial_produto
    JOIN xelpa_ven.composicao c
      ON p.sequencial_produto IN (c.sequencial_produto, c.sequencial_produto_filho)
    JOIN xelpa_ven.produto pp ON pp.sequencial_produto = c.sequencial_produto
   WHERE :TIPO = 'NF' AND ne.sequencial_nota_entrada = :ID_RECLASSIFICACAO
     AND pp.codigo_material IN (SELECT ie.codigo_material FROM xelpa_mat.item_entrada ie
                                 WHERE ie.sequencial_nota_entrada = ne.sequencial_nota_entrada)))");

// The lots of the load's order items whose stock-entry account's product counts for the EFD.
const QString kLotesCarga = QStringLiteral(R"(
lotes AS (
  SELECT pd.sequencial_pedido, pd.codigo_empresa, pd.data_emissao, pd.sequencial_romaneio,
         po.codigo_produto AS origem, pc.codigo_produto AS destino, l.codigo_almoxarifado, l.peso
    FROM xelpa_ven.pedido pd
    JOIN xelpa_ven.item_pedido ip ON ip.sequencial_pedido = pd.sequencial_pedido
    JOIN xelpa_ven.item_pedido_lote l ON l.sequencial_item_pedido = ip.sequencial_item_pedido
    JOIN xelpa_ven.conta_corrente_produto cc ON cc.sequencial_conta_corrente = ip.seq_conta_corrente_entrada
    LEFT JOIN xelpa_ven.produto po ON po.sequencial_produto = l.sequencial_produto
    LEFT JOIN xelpa_ven.produto pc ON pc.sequencial_produto = cc.sequencial_produto
   WHERE :TIPO = 'FAT' AND pd.sequencial_romaneio = :ID_RECLASSIFICACAO AND {{produto_efd}}))");

} // namespace

// The column name is the key, so a query given to this needs distinct column names: a repeated one
// would overwrite the earlier value.
Json LinhaJson(const db::DataSet& ds) {
    Json linha = Json::object();
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const db::Field& f = ds.Fields(i);
        const std::string nome = f.FieldName().toLower().toStdString();
        switch (f.DataType()) {
        case db::FieldType::Integer:
        case db::FieldType::LargeInt:
        case db::FieldType::Float:
        // All four numeric types go through the decimal text, so a fraction keeps the digits that
        // the text shows.
        case db::FieldType::BCD: {
            if (f.IsNull()) {
                linha[nome] = 0;
                break;
            }
            // Written as the number it is: whole numbers without decimals, others without trailing zeros.
            QString texto = f.AsBCD().ToString();
            // Only a text with a decimal point may lose its zeros; without this test "100" would
            // shrink to "1". "12.500" becomes "12.5", and "3.00" becomes "3." and then, by the
            // step after the loop, "3".
            if (texto.contains(QLatin1Char('.'))) {
                while (texto.endsWith(QLatin1Char('0')))
                    texto.chop(1);
                if (texto.endsWith(QLatin1Char('.')))
                    texto.chop(1);
            }
            // "3" converts and is stored as an integer. "12.5" does not, nor does a whole number
            // beyond 64 bits, and these are parsed as JSON number texts instead.
            bool inteiro = false;
            const qint64 n = texto.toLongLong(&inteiro);
            linha[nome] = inteiro ? Json(n) : Json::parse(texto.toStdString());
            break;
        }
        case db::FieldType::Date:
        case db::FieldType::DateTime:
            linha[nome] = f.IsNull()
                              ? std::string()
                              : f.AsDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
            break;
        // Types not listed above are sent as strings, so a further numeric type must be added to
        // the first group or its values reach the webhook in quotes.
        default:
            linha[nome] = f.AsString().toStdString();
        }
    }
    return linha;
}

const QString& TReclassificacao::SqlReclassificacao() {
    // An invoice gives at most one row, with a documento such as 'NE123'. A load gives one row for
    // each qualifying order, all with the same 'ROM' number, and the outer SELECT leaves out
    // numero, which is there only for the ordering. The received items do not have to change
    // product here, so a document can pass this query and still have no row in
    // SqlItemReclassificacao.
    static const QString sql = comProdutoEfd(QStringLiteral(R"(
SELECT codigo_empresa, data, documento
  FROM (SELECT ne.codigo_empresa, ne.data_entrada AS data, 'NE' || ne.sequencial_nota_entrada AS documento,
               ne.sequencial_nota_entrada AS numero
          FROM xelpa_mat.nota_entrada ne
         WHERE :TIPO = 'NF' AND ne.sequencial_nota_entrada = :ID_RECLASSIFICACAO
           AND EXISTS (WITH )") + kRecebidosNota +
                                             QStringLiteral(R"(
                       SELECT 1 FROM recebidos)
        UNION ALL
        SELECT pd.codigo_empresa, pd.data_emissao, 'ROM' || pd.sequencial_romaneio, pd.sequencial_pedido
          FROM xelpa_ven.pedido pd
         WHERE :TIPO = 'FAT' AND pd.sequencial_romaneio = :ID_RECLASSIFICACAO
           AND EXISTS (SELECT 1 FROM xelpa_ven.item_pedido ip
                         JOIN xelpa_ven.conta_corrente_produto cc
                           ON cc.sequencial_conta_corrente = ip.seq_conta_corrente_entrada
                        WHERE ip.sequencial_pedido = pd.sequencial_pedido AND {{produto_efd}}
                          AND EXISTS (SELECT 1 FROM xelpa_ven.item_pedido_lote l
                                       WHERE l.sequencial_item_pedido = ip.sequencial_item_pedido))) d
 ORDER BY data, numero)"));
    return sql;
}

const QString& TReclassificacao::SqlItemReclassificacao() {
    // In recebidos, DISTINCT folds the repeats that arise when a product matches several
    // composition rows, while the item id keeps separate receptions apart. A load counts lots:
    // three lots of 10, 12 and 8 with the same products and warehouse give quantidade 3 and peso
    // 30, even across orders. The last filter drops rows without an origin, but keeps a missing
    // destination, because IS DISTINCT FROM treats Null as different from a value.
    static const QString sql = comProdutoEfd(QStringLiteral("WITH ") + kRecebidosNota + QStringLiteral(",") +
                                             kLotesCarga + QStringLiteral(R"(
SELECT codigo_produto_origem, codigo_almoxarifado AS codigo_almoxarifado_origem, ' ' AS id_endereco_origem,
       codigo_produto_destino, codigo_almoxarifado AS codigo_almoxarifado_destino, ' ' AS id_endereco_destino,
       quantidade, peso
  FROM (SELECT CAST(r.origem AS varchar) AS codigo_produto_origem, CAST(r.destino AS varchar) AS codigo_produto_destino,
               r.codigo_almoxarifado, sum(r.quantidade) AS quantidade, sum(r.peso) AS peso
          FROM recebidos r
         GROUP BY r.origem, r.destino, r.codigo_almoxarifado
        UNION ALL
        SELECT l.origem, l.destino, l.codigo_almoxarifado, count(*), sum(l.peso)
          FROM lotes l
         GROUP BY l.origem, l.destino, l.codigo_almoxarifado) i
 WHERE codigo_produto_origem IS NOT NULL AND codigo_produto_origem IS DISTINCT FROM codigo_produto_destino
 ORDER BY codigo_produto_origem, codigo_produto_destino, codigo_almoxarifado)"));
    return sql;
}

QString TReclassificacao::Post_Reclassificacao(const QString& idReclassificacao, const QString& operacao,
                                               const QString& tipoReclassificacao,
                                               const QString& jsonRetorno) {
    TConexao conexao; // a failure to connect reaches the caller
    conexao.TempoLimite = TempoLimite;
    conexao.AoEsperar = AoEsperar;
    // A disabled resource answers "OK", so a caller that retries on anything else does not keep
    // trying. This check stands outside the try, so a failure raised in it reaches the caller like
    // a failed connection.
    if (!conexao.RecursoHabilitado(kApiWebhooks, kRecursoReclassificacao))
        return QStringLiteral("OK");
    try {
        // The queries take the id through NumeroOuZero, while the document's head and the request
        // carry the text as it was given.
        const QVariantMap valores{{QStringLiteral("ID_RECLASSIFICACAO"), NumeroOuZero(idReclassificacao)},
                                  {QStringLiteral("TIPO"), tipoReclassificacao}};
        auto cabecalho = xelpa::AbreConsulta(SqlReclassificacao(), valores);
        if (cabecalho->IsEmpty())
            return QStringLiteral("OK");
        auto itens = xelpa::AbreConsulta(SqlItemReclassificacao(), valores);
        // The header qualified but no item changes product. The catch below turns this into the
        // returned text, so nothing is posted.
        if (itens->IsEmpty())
            throw core::Exception(
                QStringLiteral("Não foi encontrado o item para a Reclassificacao informada: ") +
                idReclassificacao);
        const QString servico = conexao.RetornaNomeServico(kApiWebhooks, kRecursoReclassificacao);

        Json documento =
            RetornaHeadJson(kRecursoReclassificacao, RetornaOperacao(operacao), idReclassificacao);
        // Only the first header row is used. For a load with several orders that is the one with
        // the earliest date, then the lowest order number; the items still cover the whole load.
        cabecalho->First();
        Json dados = LinhaJson(*cabecalho);
        Json lista = Json::array();
        for (itens->First(); !itens->Eof(); itens->Next())
            lista.push_back(LinhaJson(*itens));
        // The items go in before dados is moved into the document; after the moves neither
        // variable may be read again.
        dados["itens"] = std::move(lista);
        documento["dados"] = std::move(dados);

        // The status is not looked at here: the returned text alone tells the caller how the post
        // went.
        int status = 0;
        return conexao.RequestJson(kApiWebhooks, QStringLiteral("I"), servico, idReclassificacao, documento,
                                   status, operacao, jsonRetorno);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace integrations
