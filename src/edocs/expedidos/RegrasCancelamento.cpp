/*
 * Answers, from the database, whether a reception or a destination order may go with the
 * cancellation of an invoice, and builds the search statements that offer such values. Each check
 * runs its queries on the connection it is given and turns the counts into a warning text, so
 * nothing is written and no state is kept between calls. The full and the light check of a
 * destination order both rest on one aggregate query, and the reception check shares its FROM and
 * WHERE text with the reception search, so a change to that text alters both.
 */
#include "edocs/expedidos/RegrasCancelamento.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace edocs::expedidos {

namespace {

// The closed receptions of the document's invoice, without the select list.
const char* kDeRecepcoes =
    " FROM XELPA_VEN.RECEPCAO_PRODUTO R "
    "WHERE R.TIPO_RECEPCAO = 'N' AND R.DATA_ENCERRAMENTO IS NOT NULL AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA "
    "AND R.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA "
    "AND EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_SAIDA S JOIN XELPA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = "
    "S.SEQUENCIAL_PEDIDO WHERE S.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA AND I.MODO_EMBARQUE = 'L') "
    "AND EXISTS (SELECT 1 FROM XELPA_VEN.ITEM_RECEPCAO_PRODUTO IR WHERE IR.ID_RECEPCAO_PRODUTO = "
    "R.ID_RECEPCAO_PRODUTO)";

// Opens the query and reads the first column of its first row. A result without rows counts as 0,
// which matters for the statement with LIMIT 1 below: an order without items gives no row there.
int conta(db::Query& q) {
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
}

} // namespace

// The statement aggregates without GROUP BY, so it gives one row even when no order matches, and
// the fields can be read without an emptiness test.
EstadoPedido LerEstadoPedido(db::Connection& conexao, qint64 pedido, qint64 empresa) {
    db::Query q(nullptr, &conexao);
    // The joins and the WHERE clause decide `total`: the order must belong to the company, be in
    // situation 'A' and have a manifest. EXPEDIDO_PEDIDO takes the manifest from MAX over the
    // matched rows, so without a match it compares with null and counts 0. EXPEDIDO_PEDIDO_ATUAL
    // filters on :PEDIDO alone and can be above 0 while `total` is 0.
    q.SQL().SetText(QStringLiteral(
        "SELECT COUNT(*) TOTAL, COALESCE(MAX(R.EXPEDIDO), 0) EXPEDIDO, "
        "(SELECT COUNT(*) FROM XELPA_VEN.PEDIDO O JOIN XELPA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = "
        "O.SEQUENCIAL_PEDIDO JOIN XELPA_VEN.ITEM_PEDIDO_LOTE L ON L.SEQUENCIAL_ITEM_PEDIDO = "
        "I.SEQUENCIAL_ITEM_PEDIDO WHERE O.SEQUENCIAL_ROMANEIO = MAX(P.SEQUENCIAL_ROMANEIO) AND "
        "O.SEQUENCIAL_PEDIDO <> :PEDIDO) EXPEDIDO_PEDIDO, "
        "(SELECT COUNT(*) FROM XELPA_VEN.ITEM_PEDIDO I JOIN XELPA_VEN.ITEM_PEDIDO_LOTE L ON "
        "L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO WHERE I.SEQUENCIAL_PEDIDO = :PEDIDO) "
        "EXPEDIDO_PEDIDO_ATUAL "
        "FROM XELPA_VEN.PEDIDO P JOIN XELPA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO "
        "WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO AND P.CODIGO_EMPRESA = :EMPRESA AND P.SITUACAO = 'A'"));
    q.ParamByName(QStringLiteral("PEDIDO")).SetAsInteger(pedido);
    q.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(empresa);
    q.Open();
    EstadoPedido e;
    e.total = q.FieldByName(QStringLiteral("TOTAL")).AsInteger();
    e.expedido = q.FieldByName(QStringLiteral("EXPEDIDO")).AsInteger();
    e.expedido_pedido = q.FieldByName(QStringLiteral("EXPEDIDO_PEDIDO")).AsInteger();
    e.expedido_pedido_atual = q.FieldByName(QStringLiteral("EXPEDIDO_PEDIDO_ATUAL")).AsInteger();
    return e;
}

// Counts the receptions that meet the shared conditions and have the given id; one is enough to
// pass.
QString ValidarRecepcaoFisica(db::Connection& conexao, const DocumentoCancelado& doc, qint64 recepcao,
                              bool variosDocumentos) {
    if (recepcao == 0)
        return {};
    db::Query q(nullptr, &conexao);
    // The shared text begins with a space and ends inside its WHERE clause, so one more AND can
    // follow it directly.
    q.SQL().SetText(QStringLiteral("SELECT COUNT(*)") + QString::fromLatin1(kDeRecepcoes) +
                    QStringLiteral(" AND R.ID_RECEPCAO_PRODUTO = :RECEPCAO"));
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(doc.codigo_empresa);
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA")).SetAsInteger(doc.sequencial_nota);
    q.ParamByName(QStringLiteral("RECEPCAO")).SetAsInteger(recepcao);
    // A count of 0 has several causes, such as an unknown id, another company or invoice, or a
    // reception still open. They share one warning.
    if (conta(q) > 0)
        return {};
    // Starts in lower case because it continues the sentence "Documento Nº ..., ".
    const QString texto = QStringLiteral("não será possível cancelar a Nota porque a Recepção Física "
                                         "informada não foi Encerrado! Por favor, verifique!");
    if (variosDocumentos)
        return QStringLiteral("Documento Nº ") + doc.numero_documento + QStringLiteral(", ") + texto;
    return QStringLiteral("Não é possível cancelar a Nota porque a Recepção Física informada não foi "
                          "Encerrado! Por favor, verifique!");
}

// The tests run from refusal to notice: order not usable, goods already shipped, then the two
// notices that the transfer must be made by hand. The first that applies gives the text, and only
// the shipped case sets `removeDestino`.
QString ValidaPedidoDestino(db::Connection& conexao, const DocumentoCancelado& doc, qint64 destino,
                            bool* removeDestino) {
    // Cleared before the first return, so a value left from an earlier call can't survive.
    if (removeDestino)
        *removeDestino = false;
    if (destino == 0)
        return {};
    const EstadoPedido e = LerEstadoPedido(conexao, destino, doc.codigo_empresa);
    if (e.total == 0)
        return QStringLiteral(
            "Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui "
            "Romaneio ou não está na situação de Aprovado! Por favor, verifique!");
    // A shipped manifest alone doesn't stop the order; there must be boxes too. With expedido 1,
    // expedido_pedido 0 and expedido_pedido_atual 3, the flag is set and the second text is
    // returned. With expedido 0 and the same 3 boxes, the check goes on.
    if (e.expedido == 1 && (e.expedido_pedido > 0 || e.expedido_pedido_atual > 0)) {
        if (removeDestino)
            *removeDestino = true;
        return e.expedido_pedido > 0
                   ? QStringLiteral(
                         "Não é possível cancelar a Nota porque o Pedido informado possui Romaneio "
                         "Expedido! Por favor, verifique!")
                   : QStringLiteral(
                         "Não é possível cancelar a Nota porque o Pedido informado possui expedição! Por "
                         "favor, verifique!");
    }
    // An item counts when its product stands on either side of a GRUPO_PRODUTO row, as the product
    // or as the one it replaces.
    db::Query similar(nullptr, &conexao);
    similar.SQL().SetText(QStringLiteral("SELECT COUNT(*) FROM XELPA_VEN.ITEM_PEDIDO I WHERE "
                                         "I.SEQUENCIAL_PEDIDO = :PEDIDO AND EXISTS (SELECT 1 FROM "
                                         "XELPA_VEN.GRUPO_PRODUTO G WHERE G.SEQUENCIAL_PRODUTO = "
                                         "I.SEQUENCIAL_PRODUTO OR G.PRODUTO_SUBSTITUIDO = "
                                         "I.SEQUENCIAL_PRODUTO)"));
    similar.ParamByName(QStringLiteral("PEDIDO")).SetAsInteger(destino);
    const QString manual =
        QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e "
                       "será obrigado a fazer a transferência de produtos Expedidos manualmente!");
    if (conta(similar) > 0)
        return manual + QStringLiteral(" ");
    // Only the first item is examined for a composition, as the box transfer decides its mode.
    db::Query composto(nullptr, &conexao);
    composto.SQL().SetText(QStringLiteral("SELECT CASE WHEN COALESCE(PR.ROMANEIO_COMPOSICAO, 0) = 1 OR "
                                          "XELPA_MAT.COMPOSICAO_VIRTUAL(PR.CODIGO_MATERIAL) "
                                          "= 1 THEN 1 ELSE 0 END FROM XELPA_VEN.ITEM_PEDIDO I JOIN "
                                          "XELPA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = "
                                          "I.SEQUENCIAL_PRODUTO WHERE I.SEQUENCIAL_PEDIDO = :PEDIDO ORDER BY "
                                          "I.SEQUENCIAL_ITEM_PEDIDO LIMIT 1"));
    composto.ParamByName(QStringLiteral("PEDIDO")).SetAsInteger(destino);
    if (conta(composto) == 1)
        return manual;
    return {};
}

// Works on `expedido_pedido_atual` without looking at `total`, so approval, company and manifest
// play no part here; ValidaPedidoDestino tests those.
QString ValidaPedido(db::Connection& conexao, qint64 empresa, qint64 origem, qint64 destino,
                     qint64 destinoAnterior) {
    if (origem == destino)
        return QStringLiteral("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! ");
    // An unchanged destination skips the query, so an order that has received boxes since it was
    // chosen isn't refused for them.
    if (destino != destinoAnterior && LerEstadoPedido(conexao, destino, empresa).expedido_pedido_atual > 0)
        return QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado já esta expedido! "
                              "Por favor, verifique!");
    return {};
}

QString SqlPesquisaRecepcaoFisica() {
    return QStringLiteral("SELECT R.ID_RECEPCAO_PRODUTO \"Nº Recepção Física\", R.DATA_RECEPCAO \"Data "
                          "Recepção\"") +
           QString::fromLatin1(kDeRecepcoes) + QStringLiteral(" ORDER BY R.ID_RECEPCAO_PRODUTO DESC");
}

// Binds :CODIGO_EMPRESA alone. Orders with boxes of their own are left out, but the manifest's
// other orders aren't looked at, so ValidaPedidoDestino can still refuse an order from this list.
// The outer join keeps orders whose client has no ENTIDADE row.
QString SqlPesquisaPedidoDestino() {
    return QStringLiteral(
        "SELECT P.SEQUENCIAL_PEDIDO \"Nº Pedido Destino\", P.CODIGO_CLIENTE \"Cliente\", E.FANTASIA \"Nome "
        "Fantasia\", P.DATA_EMISSAO \"Data Emissao\" FROM XELPA_VEN.PEDIDO P LEFT JOIN XELPA_VEN.ENTIDADE E "
        "ON E.CODIGO_ENTIDADE = P.CODIGO_CLIENTE WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.SITUACAO = "
        "'A' AND P.SEQUENCIAL_ROMANEIO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM XELPA_VEN.ITEM_PEDIDO I "
        "JOIN XELPA_VEN.ITEM_PEDIDO_LOTE L ON L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO WHERE "
        "I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) ORDER BY P.SEQUENCIAL_PEDIDO DESC");
}

} // namespace edocs::expedidos
