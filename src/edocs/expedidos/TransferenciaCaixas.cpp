/*
 * Moves shipped boxes from one sales order to another, where each order may live in the local
 * database or in the master's, both reached through one connection. An order is first located,
 * which tells its database; its boxes are then listed and handed to the transfer, which finds a
 * receiving item for each, moves it and refreshes the items touched, all in one unit of work. The
 * table xelpa.clausula_in carries the item numbers of a run between its statements, and
 * controle_etiqueta remembers which orders a box last went between. Undoing is the same transfer
 * with the two sides exchanged.
 */
#include "edocs/expedidos/TransferenciaCaixas.h"

#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <QDateTime>

#include <initializer_list>
#include <memory>
#include <utility>

namespace edocs::expedidos {

const QString kPedidoOrigemInexistente = QStringLiteral("Pedido Inexistente ou já Faturado!");
const QString kPedidoDestinoInexistente = QStringLiteral("Pedido Inexistente, Cancelado ou já Faturado!");
const QString kPedidosIguais = QStringLiteral("Pedido de Origem e Destino iguais, verifique!");
const QString kItemInexistente = QStringLiteral("Item Pedido inexistente!");
const QString kOrigemComposto =
    QStringLiteral("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!");
const QString kOrigemSimilar =
    QStringLiteral("O Pedido Origem possui itens com produto similar! É necessário transferir item a item!");
const QString kRestaramItens = QStringLiteral(
    "Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem transferidos "
    "para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\" de todos os "
    "Pedidos de Destino");

namespace {

using Parametros = std::initializer_list<std::pair<const char*, QVariant>>;

// The schemas of one database: the local ones, or the master's foreign tables. Fixed names only.
struct Esquemas {
    QString ven, fin;
};

// Any value other than Remoto gives the local names, Nenhum included, so an order that wasn't
// found has to be turned away earlier, as Caixas does.
Esquemas esquemas(Banco banco) {
    if (banco == Banco::Remoto)
        return {QStringLiteral("master_xelpa_ven"), QStringLiteral("master_xelpa_fin")};
    return {QStringLiteral("xelpa_ven"), QStringLiteral("xelpa_fin")};
}

// The statement with {ven} and {fin} replaced by the schemas of that database.
QString noBanco(QString sql, Banco banco) {
    // Only {ven} and {fin} follow the database. Schemas written out in a statement, such as
    // xelpa.clausula_in or xelpa_pcp, stay as they are on both sides.
    const Esquemas e = esquemas(banco);
    return sql.replace(QStringLiteral("{ven}"), e.ven).replace(QStringLiteral("{fin}"), e.fin);
}

// Builds the query without running it. The query has no parent, so the returned pointer is its
// sole owner. The parameter list is read here and not kept, since the array behind an
// initializer_list ends with the caller's expression.
std::unique_ptr<db::Query> prepara(db::Connection& c, const QString& sql, Parametros ps) {
    auto q = std::make_unique<db::Query>(nullptr, &c);
    q->SQL().SetText(sql);
    // Each name in the list is looked up in the statement, so a caller passes just the parameters
    // its SQL contains.
    for (const auto& [nome, valor] : ps)
        q->ParamByName(QString::fromLatin1(nome)).SetValue(valor);
    return q;
}

// The caller must hold the returned pointer for as long as it reads fields.
std::unique_ptr<db::Query> abre(db::Connection& c, const QString& sql, Parametros ps) {
    auto q = prepara(c, sql, ps);
    q->Open();
    return q;
}

// Also used for SELECT statements that are run for the effect of the function they call, with the
// result ignored.
void executa(db::Connection& c, const QString& sql, Parametros ps = {}) {
    prepara(c, sql, ps)->ExecSQL();
}

// Tells whether a product code stands for all products: empty, blank or a lone zero. " 0 " does,
// "00" doesn't and is searched as a code.
bool todos(const QString& codigo) {
    const QString t = codigo.trimmed();
    return t.isEmpty() || t == QStringLiteral("0");
}

// The replication mode of one side, switched inside the move's transaction (its flag belongs to
// the transaction, so a rollback switches it off as well).
void replicacao(db::Connection& c, Banco banco, bool ligada) {
    // The local side calls the function directly. For the master, the routine's name is inserted
    // into chamada_master instead; the other routines below take the same two routes.
    if (banco == Banco::Remoto)
        executa(c, QStringLiteral("INSERT INTO master_xelpa_ven.chamada_master (rotina) VALUES (:ROTINA)"),
                {{"ROTINA", ligada ? QStringLiteral("enable_replication_mode")
                                   : QStringLiteral("disable_replication_mode")}});
    else
        executa(c, ligada ? QStringLiteral("SELECT xelpa_pkg_rpl.enable_replication_mode()")
                          : QStringLiteral("SELECT xelpa_pkg_rpl.disable_replication_mode()"));
}

// Takes the box's id, so it has to follow the UPDATE that gives the box its new item. A copy into
// the other database gets a new id and doesn't pass through here.
void atualizaConsistencia(db::Connection& c, Banco banco, qint64 caixa) {
    if (banco == Banco::Remoto)
        executa(c,
                QStringLiteral("INSERT INTO master_xelpa_ven.chamada_master (rotina, argumento) "
                               "VALUES ('atualiza_consist_item_recepcao', :ID)"),
                {{"ID", caixa}});
    else
        executa(c,
                QStringLiteral("SELECT xelpa_ven_pkg_item_pedido_lote.atualiza_consist_item_recepcao(:ID)"),
                {{"ID", caixa}});
}

// The copy of a box into the other database: what a copy writes in each column.
const char* kColunasCaixa =
    "id_item_pedido_lote, sequencial_item_pedido, id_lote, peso, numero_caixa, data_producao, "
    "sequencial_produto, sequencial_conta_corrente, quantidade, data_movimentacao, peso_embalagem, "
    "data_devolucao, id_item_recepcao_produto, distribuido, id_item_saida_produto, "
    "conta_corrente_cancelada, liberado, id_lote_validade, usuario_criacao, id_item_prateleira, "
    "codigo_almoxarifado";
// Must match kColunasCaixa position by position. The leading comma is there because the new key is
// put in front, as the first of the 21 values. The current account, return, reception and outbound
// links of the old row become NULL, `liberado` becomes 1, and the creator is the user of the
// session.
const char* kValoresCopia =
    ", CAST(:RECEPTOR AS numeric), id_lote, peso, numero_caixa, data_producao, sequencial_produto, NULL, "
    "quantidade, data_movimentacao, peso_embalagem, NULL, NULL, distribuido, NULL, NULL, 1, "
    "id_lote_validade, CAST(session_user AS varchar), id_item_prateleira, codigo_almoxarifado";

// Carries a box over as a new row and removes the old one. The box therefore changes its
// id_item_pedido_lote and keeps its numero_caixa, which is why later steps identify it by that
// number.
void copiaCaixa(db::Connection& c, Banco de, Banco para, qint64 caixa, qint64 receptor) {
    // The new key must come from the receiving database's own numbering: a query on a master
    // relation for the remote side, the local sequence otherwise.
    const QString chave = para == Banco::Remoto
                              ? QStringLiteral("(SELECT id FROM master_xelpa_ven.proximo_item_pedido_lote)")
                              : QStringLiteral("nextval('xelpa_ven.sq_item_pedido_lote')");
    // Two databases meet in one statement: %1 is filled with the receiving schema, while {ven} is
    // replaced by the giving one. From Local to Remoto it inserts into
    // master_xelpa_ven.item_pedido_lote and selects from xelpa_ven.item_pedido_lote.
    executa(c,
            noBanco(QStringLiteral("INSERT INTO %1 (%2) SELECT %3%4 FROM {ven}.item_pedido_lote "
                                   "WHERE id_item_pedido_lote = :ID")
                        .arg(esquemas(para).ven + QStringLiteral(".item_pedido_lote"),
                             QString::fromLatin1(kColunasCaixa), chave, QString::fromLatin1(kValoresCopia)),
                    de),
            {{"ID", caixa}, {"RECEPTOR", receptor}});
    // Has to come after the INSERT, which reads this very row.
    executa(c,
            noBanco(QStringLiteral("DELETE FROM {ven}.item_pedido_lote WHERE id_item_pedido_lote = :ID"), de),
            {{"ID", caixa}});
}

// One box to its receiving item, as the two databases require.
void moveCaixa(db::Connection& c, Banco de, Banco para, qint64 caixa, qint64 receptor) {
    // Within one database the row stays and just points to another item, so its id survives.
    // Replication mode is switched on here for the master only; a local move runs without it.
    if (de == para) {
        if (de == Banco::Remoto)
            replicacao(c, Banco::Remoto, true);
        executa(c,
                noBanco(QStringLiteral("UPDATE {ven}.item_pedido_lote SET sequencial_item_pedido = :RECEPTOR "
                                       "WHERE id_item_pedido_lote = :ID"),
                        de),
                {{"ID", caixa}, {"RECEPTOR", receptor}});
        atualizaConsistencia(c, de, caixa);
        if (de == Banco::Remoto)
            replicacao(c, Banco::Remoto, false);
        return;
    }
    // Between databases both sides are written, one by the INSERT and the other by the DELETE, so
    // both are in replication mode around the copy.
    replicacao(c, Banco::Local, true);
    replicacao(c, Banco::Remoto, true);
    copiaCaixa(c, de, para, caixa, receptor);
    replicacao(c, Banco::Local, false);
    replicacao(c, Banco::Remoto, false);
}

// The receiving item of product P in order O: an item of P, or of a product that has P as a
// component one or two levels down; restricted to item I when I is not 0.
qint64 itemReceptor(db::Connection& c, Banco banco, qint64 produto, qint64 pedido, qint64 item) {
    // UNION drops an item found by more than one route, and the lowest item number wins whatever
    // the route. If item 10 is product P itself and item 7 is a product with P as component, 7 is
    // taken. With I = 10 only item 10 can be returned, and 0 means that no item receives the
    // product.
    auto q =
        abre(c,
             noBanco(QStringLiteral(
                         "SELECT s FROM ("
                         " SELECT i.sequencial_item_pedido s FROM {ven}.item_pedido i"
                         "  WHERE i.sequencial_pedido = :PEDIDO AND i.sequencial_produto = :PRODUTO"
                         " UNION SELECT i.sequencial_item_pedido FROM {ven}.item_pedido i"
                         "  JOIN {ven}.composicao c1 ON c1.sequencial_produto = i.sequencial_produto"
                         "  WHERE i.sequencial_pedido = :PEDIDO AND c1.sequencial_produto_filho = :PRODUTO"
                         " UNION SELECT i.sequencial_item_pedido FROM {ven}.item_pedido i"
                         "  JOIN {ven}.composicao c1 ON c1.sequencial_produto = i.sequencial_produto"
                         "  JOIN {ven}.composicao c2 ON c2.sequencial_produto = c1.sequencial_produto_filho"
                         "  WHERE i.sequencial_pedido = :PEDIDO AND c2.sequencial_produto_filho = :PRODUTO"
                         ") x WHERE CAST(:ITEM AS numeric) = 0 OR s = :ITEM ORDER BY s"),
                     banco),
             {{"PEDIDO", pedido}, {"PRODUTO", produto}, {"ITEM", item}});
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("S")).AsLargeInt();
}

// Adds one row per call without looking for duplicates, so readers of the table use IN or
// DISTINCT. Key 1 holds the items the boxes left, key 2 the items that received them.
void insereClausulaIn(db::Connection& c, int chave, qint64 numero) {
    executa(c, QStringLiteral("INSERT INTO xelpa.clausula_in (chave, numero) VALUES (:CHAVE, :NUMERO)"),
            {{"CHAVE", chave}, {"NUMERO", numero}});
}

} // namespace

// The name ends up as the `tipo` of each listed box. Nenhum gives an empty text.
QString NomeBanco(Banco banco) {
    switch (banco) {
    case Banco::Local:
        return QStringLiteral("LOCAL");
    case Banco::Remoto:
        return QStringLiteral("REMOTO");
    case Banco::Nenhum:
        break;
    }
    return {};
}

TransferenciaCaixas::TransferenciaCaixas(db::Connection& conexao)
    : m_conexao(conexao) {}

// The database of the order is the first where it is found together with its client; an order
// whose client row is missing counts as not found. When neither has it, the empty result is what
// callers compare with Banco::Nenhum.
Pedido TransferenciaCaixas::LocalizaPedido(qint64 pedido, bool destino) const {
    // A destination must not be in situation 'F' or 'C', while an origin is accepted in any.
    // COALESCE is needed because NULL NOT IN (...) isn't true and would drop an order without a
    // situation.
    const QString sql =
        QStringLiteral("SELECT c.razao_social FROM {ven}.pedido p JOIN {fin}.cliente c ON c.codigo_cliente = "
                       "p.codigo_cliente WHERE p.sequencial_pedido = :PEDIDO") +
        (destino ? QStringLiteral(" AND COALESCE(p.situacao, ' ') NOT IN ('F', 'C')") : QString());
    // Local comes first, so a number that exists in both databases means the local order.
    for (Banco banco : {Banco::Local, Banco::Remoto}) {
        auto q = abre(m_conexao, noBanco(sql, banco), {{"PEDIDO", pedido}});
        if (!q->IsEmpty())
            return {banco, q->FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString()};
    }
    return {};
}

// Composto takes precedence: the search for similar products runs only when the first item is no
// composition. An order without items gives no row in either query and ends as Nenhuma.
Restricao TransferenciaCaixas::RestricaoDoPedido(Banco banco, qint64 pedido) const {
    // Only the first item is examined for a composition: the mode is decided on it.
    auto composto =
        abre(m_conexao,
             noBanco(QStringLiteral("SELECT COALESCE(pr.romaneio_composicao, 0) rc, "
                                    "xelpa_mat.composicao_virtual(pr.codigo_material) cv "
                                    "FROM {ven}.item_pedido i JOIN {ven}.produto pr ON "
                                    "pr.sequencial_produto = i.sequencial_produto WHERE "
                                    "i.sequencial_pedido = :PEDIDO ORDER BY i.sequencial_item_pedido "
                                    "LIMIT 1"),
                     banco),
             {{"PEDIDO", pedido}});
    if (!composto->IsEmpty() && (composto->FieldByName(QStringLiteral("RC")).AsInteger() == 1 ||
                                 composto->FieldByName(QStringLiteral("CV")).AsInteger() == 1))
        return Restricao::Composto;
    // Unlike the composition test, this one looks at all the items, and a product counts on either
    // side of a grupo_produto row.
    auto similar =
        abre(m_conexao,
             noBanco(QStringLiteral("SELECT 1 FROM {ven}.item_pedido i WHERE i.sequencial_pedido = "
                                    ":PEDIDO AND EXISTS (SELECT 1 FROM {ven}.grupo_produto g WHERE "
                                    "g.sequencial_produto = i.sequencial_produto OR "
                                    "g.produto_substituido = i.sequencial_produto) LIMIT 1"),
                     banco),
             {{"PEDIDO", pedido}});
    return similar->IsEmpty() ? Restricao::Nenhuma : Restricao::Similar;
}

// Tries the local database, then the master, and reads just the first row. If a product stands on
// several items of the order, the one with the lowest number is returned.
ItemPedido TransferenciaCaixas::LocalizaItem(qint64 pedido, const QString& codigoProduto,
                                             bool destino) const {
    const bool qualquer = todos(codigoProduto);
    for (Banco banco : {Banco::Local, Banco::Remoto}) {
        // A destination's items join by an outer join locally: an order without items is found.
        const bool externo = destino && banco == Banco::Local && qualquer;
        const QString sql =
            externo
                ? QStringLiteral("SELECT i.sequencial_item_pedido, pr.descricao FROM {ven}.pedido p "
                                 "LEFT JOIN {ven}.item_pedido i ON i.sequencial_pedido = p.sequencial_pedido "
                                 "LEFT JOIN {ven}.produto pr ON pr.sequencial_produto = i.sequencial_produto "
                                 "WHERE p.sequencial_pedido = :PEDIDO ORDER BY i.sequencial_item_pedido")
                : QStringLiteral("SELECT i.sequencial_item_pedido, pr.descricao FROM {ven}.pedido p "
                                 "JOIN {ven}.item_pedido i ON i.sequencial_pedido = p.sequencial_pedido "
                                 "JOIN {ven}.produto pr ON pr.sequencial_produto = i.sequencial_produto "
                                 "WHERE p.sequencial_pedido = :PEDIDO AND (CAST(:TODOS AS integer) = 1 OR "
                                 "pr.codigo_produto = :CODIGO) ORDER BY i.sequencial_item_pedido");
        auto q =
            externo
                ? abre(m_conexao, noBanco(sql, banco), {{"PEDIDO", pedido}})
                : abre(
                      m_conexao, noBanco(sql, banco),
                      {{"PEDIDO", pedido}, {"TODOS", qualquer ? 1 : 0}, {"CODIGO", codigoProduto.trimmed()}});
        if (q->IsEmpty())
            continue;
        ItemPedido item;
        item.banco = banco;
        // For all products the item number keeps its initial value, as no single item is meant.
        if (!qualquer) {
            item.sequencial_item_pedido =
                q->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).AsLargeInt();
            item.descricao = q->FieldByName(QStringLiteral("DESCRICAO")).AsString();
        } else {
            item.descricao = QStringLiteral("<Todos>");
        }
        return item;
    }
    return {};
}

// The product code filters on the item ordered, not on what is in the box. A box holding a
// component or a substitute is therefore listed under the code of its order item.
std::vector<Caixa> TransferenciaCaixas::Caixas(Banco banco, qint64 pedido,
                                               const QString& codigoProduto) const {
    std::vector<Caixa> caixas;
    if (banco == Banco::Nenhum)
        return caixas;
    // The product text is the code padded to eight digits and the description: code 123 with
    // description X gives "00000123 - X". The outer join keeps a box whose product row is missing.
    // `codigo_sif` is looked up by box number in xelpa_pcp for both databases, and MAX reduces
    // several entries to one value.
    auto q = abre(
        m_conexao,
        noBanco(
            QStringLiteral(
                "/*PRG #6174*/ SELECT CAST(:TIPO AS varchar) tipo, l.id_item_pedido_lote, "
                "l.sequencial_item_pedido, l.numero_caixa, l.sequencial_produto, "
                "substr(lpad(COALESCE(pl.codigo_produto, ''), 8, '0') || ' - ' || COALESCE(pl.descricao, "
                "''), "
                "1, 250) produto, l.peso, l.data_producao, l.quantidade, i.sequencial_produto "
                "produto_pedido, "
                "l.sequencial_produto produto_expedido, (SELECT MAX(COALESCE(t.sif, e.codigo_sif)) FROM "
                "xelpa_pcp.lote_entrada e LEFT JOIN xelpa_pcp.item_tabela_pcp t ON t.id_item_tabela_pcp = "
                "e.id_item_tabela_pcp WHERE e.numero_caixa = l.numero_caixa) codigo_sif "
                "FROM {ven}.item_pedido i JOIN {ven}.produto pi ON pi.sequencial_produto = "
                "i.sequencial_produto "
                "JOIN {ven}.item_pedido_lote l ON l.sequencial_item_pedido = i.sequencial_item_pedido "
                "LEFT JOIN {ven}.produto pl ON pl.sequencial_produto = l.sequencial_produto "
                "WHERE i.sequencial_pedido = :PEDIDO AND (CAST(:TODOS AS integer) = 1 OR pi.codigo_produto = "
                ":CODIGO) ORDER BY l.numero_caixa, l.id_item_pedido_lote"),
            banco),
        {{"TIPO", NomeBanco(banco)},
         {"PEDIDO", pedido},
         {"TODOS", todos(codigoProduto) ? 1 : 0},
         {"CODIGO", codigoProduto.trimmed()}});
    // Both helpers hold a reference to `q` and read its current row, so they follow each Next() of
    // the loop.
    const auto texto = [&q](const char* nome) {
        return q->FieldByName(QString::fromLatin1(nome)).AsString();
    };
    const auto numero = [&q](const char* nome) {
        return q->FieldByName(QString::fromLatin1(nome)).AsLargeInt();
    };
    for (q->First(); !q->Eof(); q->Next()) {
        Caixa c;
        c.tipo = texto("TIPO");
        c.id_item_pedido_lote = numero("ID_ITEM_PEDIDO_LOTE");
        c.sequencial_item_pedido = numero("SEQUENCIAL_ITEM_PEDIDO");
        c.numero_caixa = texto("NUMERO_CAIXA");
        // TransferirCaixas looks for the receiving item with this product, the one in the box, and
        // not with `produto_pedido`.
        c.produto_expedido = numero("PRODUTO_EXPEDIDO");
        c.produto_pedido = numero("PRODUTO_PEDIDO");
        c.produto = texto("PRODUTO");
        c.peso = texto("PESO");
        c.data_producao = texto("DATA_PRODUCAO");
        c.quantidade = texto("QUANTIDADE");
        c.codigo_sif = texto("CODIGO_SIF");
        caixas.push_back(std::move(c));
    }
    return caixas;
}

// Reads the local schema only, one code per item, so a product on two items appears twice.
QStringList TransferenciaCaixas::CodigosProdutoLocais(qint64 pedido) const {
    auto q = abre(
        m_conexao,
        QStringLiteral("SELECT pr.codigo_produto FROM xelpa_ven.item_pedido i JOIN xelpa_ven.produto pr ON "
                       "pr.sequencial_produto = i.sequencial_produto WHERE i.sequencial_pedido = :PEDIDO "
                       "ORDER BY i.sequencial_item_pedido"),
        {{"PEDIDO", pedido}});
    QStringList codigos;
    for (q->First(); !q->Eof(); q->Next())
        codigos << q->FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString();
    return codigos;
}

// Boxes that find no receiving item stay where they are and are named in the result, and the
// others are still moved and committed. `bancoDe` and `bancoPara` must be the databases where the
// two orders were located, and `receptorPedido` 0 lets any suitable item receive.
ResultadoTransferencia TransferenciaCaixas::TransferirCaixas(const std::vector<Caixa>& caixas, qint64 de,
                                                             qint64 para, qint64 receptorPedido,
                                                             Banco bancoDe, Banco bancoPara) {
    ResultadoTransferencia r;
    db::UnitOfWork unidade(m_conexao);
    // Rows left by an earlier run would otherwise be taken for items of this one, and the
    // statements on key 2 below would mark and refresh them too.
    executa(m_conexao, QStringLiteral("DELETE FROM xelpa.clausula_in WHERE chave IN (1, 2)"));
    // Depends on the category of the origin order and not on the box, so it is read once, before
    // the loop.
    auto consistencia =
        abre(m_conexao,
             QStringLiteral("SELECT 1 FROM xelpa_ven.pedido p JOIN xelpa_ven.categoria_pedido c ON "
                            "c.sequencial_categoria_pedido = p.sequencial_categoria_pedido WHERE "
                            "p.sequencial_pedido = :PEDIDO AND c.gera_consistencia_entrada = 1"),
             {{"PEDIDO", de}});
    const bool apagaConsistencia = !consistencia->IsEmpty();
    // Points into the caller's vector, which stays unchanged for the whole call.
    std::vector<const Caixa*> movidas;
    QString ultimoFaltando;
    bool algumFaltando = false;
    for (const Caixa& caixa : caixas) {
        // Looked up for each box, because the boxes of one order can hold different products.
        const qint64 receptor =
            itemReceptor(m_conexao, bancoPara, caixa.produto_expedido, para, receptorPedido);
        // A product is left out of the text only when it repeats the last one missing. Missing
        // boxes of products A, A, B give the heading and "A\rB", while A, B, A names A twice.
        if (receptor == 0) {
            if (!algumFaltando || caixa.produto != ultimoFaltando)
                r.produtosFaltando +=
                    (algumFaltando ? QStringLiteral("\r")
                                   : QStringLiteral("Os seguintes produtos não estão cadastrados no pedido "
                                                    "destino e não puderam ser transferidos.\r")) +
                    caixa.produto;
            // The flag is kept apart from the last name because an empty product text would equal
            // the initial value and pass as already named.
            algumFaltando = true;
            ultimoFaltando = caixa.produto;
            continue;
        }
        // After a move between databases this id no longer exists, so the steps that follow use
        // the box number and the item numbers.
        moveCaixa(m_conexao, bancoDe, bancoPara, caixa.id_item_pedido_lote, receptor);
        insereClausulaIn(m_conexao, 1, caixa.sequencial_item_pedido);
        insereClausulaIn(m_conexao, 2, receptor);
        // The origin's consistency row of this box goes with it; rows of the same box under other
        // orders are kept.
        if (apagaConsistencia)
            executa(m_conexao,
                    QStringLiteral("DELETE FROM xelpa_ven.consistencia_item_recepcao WHERE numero_caixa = "
                                   "CAST(:CAIXA AS numeric) AND sequencial_pedido = :PEDIDO"),
                    {{"CAIXA", caixa.numero_caixa}, {"PEDIDO", de}});
        movidas.push_back(&caixa);
    }
    // Without a moved box, key 2 is empty and there are no items to mark or refresh.
    if (!movidas.empty()) {
        executa(m_conexao,
                noBanco(QStringLiteral("UPDATE {ven}.item_pedido SET expedido = 1 WHERE "
                                       "sequencial_item_pedido IN (SELECT numero FROM xelpa.clausula_in "
                                       "WHERE chave = 2)"),
                        bancoPara));
        // Each box added its own row, so three boxes sent to item 40 left three rows; DISTINCT
        // makes that one call for the item. It runs after all moves, when the item has its final
        // set of boxes.
        executa(
            m_conexao,
            bancoPara == Banco::Remoto
                ? QStringLiteral("INSERT INTO master_xelpa_ven.chamada_master (rotina, argumento) SELECT "
                                 "'atualiza_item_pedido', k.numero FROM (SELECT DISTINCT numero FROM "
                                 "xelpa.clausula_in WHERE chave = 2) k")
                : QStringLiteral("SELECT xelpa_ven_pkg_item_pedido_lote.atualiza_item_pedido(k.numero) FROM "
                                 "(SELECT DISTINCT numero FROM xelpa.clausula_in WHERE chave = 2) k"));
    }
    // One control row per moved box, also when other boxes of the run stayed.
    for (const Caixa* caixa : movidas) {
        // When the last recorded transfer of the box joined the same two orders, that row is
        // removed and no new one is written. Moving a box from 100 to 200 adds a row, and moving
        // it back to 100 deletes it.
        if (ExcluirControleEtiqueta(caixa->numero_caixa, de, para))
            continue;
        // The row is written to the local schema whichever databases took part. The time is the
        // program's clock, the user that of the database session.
        executa(m_conexao,
                QStringLiteral("INSERT INTO xelpa_ven.controle_etiqueta (id_controle_etiqueta, numero_caixa, "
                               "sequencial_pedido_origem, sequencial_pedido_destino, data_transferencia, "
                               "usuario_transferencia) VALUES (nextval('xelpa_ven.sq_controle_etiqueta'), "
                               "CAST(:CAIXA AS numeric), :DE, :PARA, :DATA, CAST(session_user AS varchar))"),
                {{"CAIXA", caixa->numero_caixa},
                 {"DE", de},
                 {"PARA", para},
                 {"DATA", QDateTime::currentDateTime()}});
    }
    // Can be lower than the number of boxes passed in; `produtosFaltando` tells why.
    r.movidas = int(movidas.size());
    unidade.Commit();
    return r;
}

// Returns true when it has deleted a row. Just the newest row of the box, the one with the highest
// id, is compared, and the direction doesn't matter. If a box went 1 to 2 and then 2 to 3, asking
// for 2 and 1 finds 2 to 3, deletes nothing and returns false.
bool TransferenciaCaixas::ExcluirControleEtiqueta(const QString& numeroCaixa, qint64 a, qint64 b) {
    auto q = abre(
        m_conexao,
        QStringLiteral("SELECT id_controle_etiqueta, sequencial_pedido_origem o, sequencial_pedido_destino d "
                       "FROM xelpa_ven.controle_etiqueta WHERE numero_caixa = CAST(:CAIXA AS numeric) "
                       "ORDER BY id_controle_etiqueta DESC LIMIT 1"),
        {{"CAIXA", numeroCaixa}});
    if (q->IsEmpty())
        return false;
    const qint64 o = q->FieldByName(QStringLiteral("O")).AsLargeInt();
    const qint64 d = q->FieldByName(QStringLiteral("D")).AsLargeInt();
    if (!((o == a && d == b) || (o == b && d == a)))
        return false;
    executa(m_conexao,
            QStringLiteral("DELETE FROM xelpa_ven.controle_etiqueta WHERE id_controle_etiqueta = :ID"),
            {{"ID", q->FieldByName(QStringLiteral("ID_CONTROLE_ETIQUETA")).AsLargeInt()}});
    return true;
}

// The lookup comes first, so an order that can't be a destination is reported as such even when it
// equals the origin. A destination of 0 skips the lookup but is still compared with the origin.
QString TransferenciaCaixas::RecusaDestino(qint64 origem, qint64 destino) const {
    if (destino != 0 && LocalizaPedido(destino, true).banco == Banco::Nenhum)
        return kPedidoDestinoInexistente;
    if (destino == origem)
        return kPedidosIguais;
    return {};
}

// A transfer is finished when the origin has no boxes left. The automatic mode lists them all at
// once, the manual mode code by code.
bool TransferenciaCaixas::FinalizadaTransferencia(qint64 origem, bool modoManual) const {
    if (origem <= 0)
        return false;
    const Banco banco = LocalizaPedido(origem, false).banco;
    if (!modoManual)
        return Caixas(banco, origem, QStringLiteral("0")).empty();
    const QStringList codigos = CodigosProdutoLocais(origem);
    // Without local items there are no codes to go through, and the empty loop would otherwise
    // report the transfer as finished.
    if (codigos.isEmpty())
        return false;
    for (const QString& codigo : codigos)
        if (!Caixas(banco, origem, codigo).empty())
            return false;
    return true;
}

// True means there was nothing to undo or the transfer back was run. In manual mode nothing is
// moved: the result tells whether the destination is already free of boxes, so that the user has
// to empty it by hand first.
bool TransferenciaCaixas::DesfazerTransferencia(qint64 origem, qint64 destino) {
    if (origem == 0 || destino == 0)
        return true;
    const Pedido o = LocalizaPedido(origem, false);
    const Pedido d = LocalizaPedido(destino, true);
    // Both orders must be found before anything is touched, and a missing origin is reported ahead
    // of a refused destination. The destination must still be one that LocalizaPedido accepts, so
    // it can't have been invoiced or cancelled meanwhile.
    if (const QString recusa = RecusaDestino(origem, destino); o.banco == Banco::Nenhum || !recusa.isEmpty())
        throw core::Exception(o.banco == Banco::Nenhum ? kPedidoOrigemInexistente : recusa);
    if (ModoManual(origem)) {
        // One row is enough to answer, and it is searched in the local schema.
        auto q = abre(
            m_conexao,
            QStringLiteral("SELECT 1 FROM xelpa_ven.item_pedido i JOIN xelpa_ven.item_pedido_lote l ON "
                           "l.sequencial_item_pedido = i.sequencial_item_pedido WHERE i.sequencial_pedido = "
                           ":PEDIDO LIMIT 1"),
            {{"PEDIDO", destino}});
        return q->IsEmpty();
    }
    // The code "0" lists the boxes of all the destination's items.
    const std::vector<Caixa> caixas = Caixas(d.banco, destino, QStringLiteral("0"));
    // The sides are exchanged: for origin 100 and destination 200 the boxes go from 200 to 100,
    // each with the database of its order. The item 0 lets any suitable item of the origin take
    // them back.
    if (!caixas.empty())
        TransferirCaixas(caixas, destino, origem, 0, d.banco, o.banco);
    return true;
}

// Lists local orders only, though LocalizaPedido also accepts a number from the master. The
// destination form drops the "Nr. Pedido" column and leaves out situation 'F'; COALESCE keeps
// orders without a situation in the list.
QString SqlPesquisaPedidos(bool destino) {
    return QStringLiteral("SELECT p.sequencial_pedido \"Pedido\", ") +
           (destino ? QString() : QStringLiteral("p.numero_pedido \"Nr. Pedido\", ")) +
           QStringLiteral("p.data_emissao \"Data Emissão\", c.razao_social \"Cliente\" "
                          "FROM xelpa_ven.pedido p JOIN xelpa_fin.cliente c ON c.codigo_cliente = "
                          "p.codigo_cliente") +
           (destino ? QStringLiteral(" WHERE COALESCE(p.situacao, ' ') <> 'F'") : QString());
}

// Needs :SEQUENCIAL_PEDIDO and reads local items. It gives one row per item, so a product on two
// items is shown twice, and the order of the rows isn't fixed.
QString SqlPesquisaItens() {
    return QStringLiteral("SELECT pr.codigo_produto \"Produto\", pr.descricao \"Descrição\" "
                          "FROM xelpa_ven.item_pedido i JOIN xelpa_ven.produto pr ON "
                          "pr.sequencial_produto = i.sequencial_produto "
                          "WHERE i.sequencial_pedido = :SEQUENCIAL_PEDIDO");
}

} // namespace edocs::expedidos
