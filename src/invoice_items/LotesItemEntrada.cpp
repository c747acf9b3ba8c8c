/*
 * Builds the datasets for an inbound item's lots and decides when a lot may be written. One
 * SELECT, kLotesDoItem, feeds the lot list, the total and the limit check in GravaLote, so the
 * three count the same rows. A lot starts in AdicionaLote as an unwritten insert, SaidaColuna
 * tells the grid what leaving a column should do, and GravaLote runs VerificaLote, compares the
 * total with the item's quantity and then writes. The queries come back closed, and the Abre
 * functions must bind the item before their fields can be read.
 */
#include "invoice_items/LotesItemEntrada.h"

#include "framework/DetailEditorBase.h"
#include "framework/U_XELPA_Banco.h"
#include "invoice_items/ConsultasItem.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace invoice_items {

using core::Decimal;

namespace {

// The item's own lots that were not transferred to it, and the lots transferred to it with the
// transferred quantity.
const char* const kLotesDoItem =
    "SELECT l.id_lote_validade, l.sequencial_item_entrada, l.sequencial_produto, l.quantidade, "
    "l.data_validade, "
    "l.numero_lote_fabrica, l.documento, l.referencia, l.id_item_compra, l.id_devolucao_cliente_item, "
    "l.etiqueta_impressa, l.referencia2 FROM xelpa_mat.lote_validade l "
    "WHERE l.sequencial_item_entrada = :SEQUENCIAL_ITEM_ENTRADA AND NOT EXISTS (SELECT 1 "
    "FROM xelpa_mat.lote_validade_transferencia t WHERE t.id_lote_validade = l.id_lote_validade "
    "AND t.sequencial_item_entrada = l.sequencial_item_entrada) "
    "UNION ALL "
    "SELECT l.id_lote_validade, coalesce(l.sequencial_item_entrada, t.sequencial_item_entrada), "
    "l.sequencial_produto, "
    "t.quantidade, l.data_validade, l.numero_lote_fabrica, l.documento, l.referencia, l.id_item_compra, "
    "l.id_devolucao_cliente_item, l.etiqueta_impressa, l.referencia2 "
    "FROM xelpa_mat.lote_validade_transferencia t JOIN xelpa_mat.lote_validade l ON l.id_lote_validade = "
    "t.id_lote_validade "
    "WHERE t.sequencial_item_entrada = :SEQUENCIAL_ITEM_ENTRADA";

} // namespace

// The shared SELECT is nested as x so that the product's code, description and unit can be joined
// to both halves of the union. Those joined columns are for display only: neither the INSERT nor
// the UPDATE writes them. The left joins keep a lot in the list even when its product or unit has
// no match.
db::Query* CriaLoteValidade(QObject* dono) {
    auto* q = xelpa::CriaConsulta(
        dono, QStringLiteral("Q_LoteValidade"),
        QStringLiteral(
            "SELECT p.codigo_produto, p.descricao, u.descricao descricao_unidade_medida, x.* FROM (%1) x "
            "LEFT JOIN xelpa_ven.produto p ON p.sequencial_produto = x.sequencial_produto "
            "LEFT JOIN xelpa_mat.unidade_medida u ON u.codigo_unidade_medida = p.codigo_unidade_medida "
            "ORDER BY x.id_lote_validade")
            .arg(QLatin1String(kLotesDoItem)),
        QStringLiteral(
            "INSERT INTO xelpa_mat.lote_validade (id_lote_validade, sequencial_item_entrada, "
            "sequencial_produto, quantidade, data_validade, numero_lote_fabrica, documento, referencia, "
            "referencia2) VALUES (:ID_LOTE_VALIDADE, :SEQUENCIAL_ITEM_ENTRADA, :SEQUENCIAL_PRODUTO, "
            ":QUANTIDADE, :DATA_VALIDADE, :NUMERO_LOTE_FABRICA, :DOCUMENTO, :REFERENCIA, :REFERENCIA2)"),
        QString(),
        QStringLiteral("DELETE FROM xelpa_mat.lote_validade WHERE id_lote_validade = :OLD_ID_LOTE_VALIDADE"));
    q->UpdateObject()->setObjectName(QStringLiteral("Upd_LoteValidade"));
    // Starts with the full update. A caller that may change the expiry alone calls
    // DefineAtualizacaoLote again with true.
    DefineAtualizacaoLote(*q, false);
    return q;
}

// Replaces the update text on the same query, so it can be switched back and forth. Both forms
// find the row by the id it was read with, and neither writes sequencial_item_entrada, so editing
// a lot cannot move it to another item.
void DefineAtualizacaoLote(db::Query& lotes, bool somenteValidade) {
    lotes.UpdateObject()->ModifySQL.SetText(
        somenteValidade
            ? QStringLiteral("UPDATE xelpa_mat.lote_validade SET data_validade = :DATA_VALIDADE "
                             "WHERE id_lote_validade = :OLD_ID_LOTE_VALIDADE")
            : QStringLiteral("UPDATE xelpa_mat.lote_validade SET sequencial_produto = :SEQUENCIAL_PRODUTO, "
                             "quantidade = :QUANTIDADE, data_validade = :DATA_VALIDADE, "
                             "numero_lote_fabrica = :NUMERO_LOTE_FABRICA, documento = :DOCUMENTO, "
                             "referencia = :REFERENCIA, referencia2 = :REFERENCIA2 "
                             "WHERE id_lote_validade = :OLD_ID_LOTE_VALIDADE"));
}

void AbreLoteValidade(db::Query& lotes, const QVariant& sequencialItemEntrada) {
    Reabre(lotes, QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), sequencialItemEntrada);
    // The mask and the format are set on the fields after each reopening, not once at creation.
    lotes.FieldByName(QStringLiteral("DATA_VALIDADE")).EditMask = QStringLiteral("!99/99/0000;1;_");
    lotes.FieldByName(QStringLiteral("QUANTIDADE")).DisplayFormat = QStringLiteral("###,###,##0.000");
}

namespace {

// The item's lots and transfers in the material's stock unit.
QString SqlTotalLote() {
    // Each quantity is converted before the sum, because an item's lots may be of products in
    // different units. Two boxes of 12 and 6 single units add up to 30 when the stock unit is the
    // single unit, not to 8.
    return QStringLiteral("SELECT coalesce(sum(xelpa_ven_pkg_conta_corrente_produto.quantidade_convertida("
                          "x.sequencial_produto, x.quantidade)), 0) quantidade FROM (%1) x")
        .arg(QLatin1String(kLotesDoItem));
}

} // namespace

// Uses the same SQL as TotalLoteItem, so the total on screen and the one used in comparisons
// cannot differ in rule. AbreTotalLote supplies the item.
db::Query* CriaTotalLote(QObject* dono) {
    auto* q = new db::Query(dono);
    q->setObjectName(QStringLiteral("Q_TotalLote"));
    q->SetFetchBlockSize(0);
    q->SQL().SetText(SqlTotalLote());
    return q;
}

// The row is read without an empty check: a sum without GROUP BY gives exactly one row, and
// coalesce turns the null of an item without lots into 0.
Decimal TotalLoteItem(const QVariant& sequencialItemEntrada) {
    return xelpa::AbreConsulta(SqlTotalLote(),
                               {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), sequencialItemEntrada}})
        ->FieldByName(QStringLiteral("QUANTIDADE"))
        .AsBCD();
}

void AbreTotalLote(db::Query& total, const QVariant& sequencialItemEntrada) {
    Reabre(total, QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), sequencialItemEntrada);
    total.FieldByName(QStringLiteral("QUANTIDADE")).DisplayFormat = QStringLiteral("###,###,##0.000");
}

// Joining the material's products twice multiplies the two counts. With 3 products, one of them a
// single-unit box in the material's own unit, the result is 3 x 1 = 3; with none of that kind it
// is 0; when the only product is of that kind it is 1. SqlPesquisaProdutoLote therefore narrows
// the search only in the first of these cases.
int ContaProdutoCaixaUnitaria(const QVariant& codigoMaterial) {
    auto q = NovaConsulta(
        QStringLiteral("SELECT count(*) n FROM xelpa_mat.material m "
                       "JOIN xelpa_ven.produto pr ON pr.codigo_material = m.codigo_material "
                       "JOIN xelpa_ven.produto p ON p.codigo_material = m.codigo_material "
                       "AND p.codigo_unidade_medida = m.codigo_unidade_medida AND p.quantidade_caixa = 1 "
                       "WHERE m.codigo_material = :MATERIAL"));
    q->ParamByName(QStringLiteral("MATERIAL")).SetValue(codigoMaterial);
    q->Open();
    return q->FieldByName(QStringLiteral("N")).AsInteger();
}

// The description is upper-cased before the comparison and no wildcard is added here, so the value
// bound to wordsearch must be in upper case and carry its own % signs.
QString SqlPesquisaProdutoLote(int contagemCaixaUnitaria) {
    const QString base = QStringLiteral(
        "SELECT p.codigo_produto \"%1\", p.descricao \"Descrição\", u.descricao \"Unidade Medida\" "
        "FROM xelpa_ven.produto p LEFT JOIN xelpa_mat.unidade_medida u ON u.codigo_unidade_medida = "
        "p.codigo_unidade_medida "
        "WHERE p.codigo_material = :MATERIAL AND upper(p.descricao) LIKE :wordsearch%2 ORDER BY p.descricao");
    if (contagemCaixaUnitaria <= 1)
        return base.arg(QStringLiteral("Código"), QString());
    // The filter starts with a space because it is placed directly after the :wordsearch parameter
    // and would otherwise run into its name. IS DISTINCT FROM keeps products that have no unit,
    // which a plain <> would drop.
    return base.arg(
        QStringLiteral("Codigo"),
        QStringLiteral(" AND p.codigo_unidade_medida IS DISTINCT FROM (SELECT m.codigo_unidade_medida "
                       "FROM xelpa_mat.material m WHERE m.codigo_material = p.codigo_material)"));
}

// The id is drawn from the sequence in the same read as the product, so the lot has its key before
// it is written. A lot that is later cancelled leaves a gap in the ids.
void AdicionaLote(db::Query& lotes, const QVariant& sequencialItemEntrada,
                  const QVariant& sequencialProduto) {
    auto q = NovaConsulta(QStringLiteral(
        "SELECT p.sequencial_produto, p.codigo_produto, p.descricao, u.descricao descricao_unidade_medida, "
        "nextval('xelpa_mat.sq_lote_validade') id_lote_validade FROM xelpa_ven.produto p "
        "LEFT JOIN xelpa_mat.unidade_medida u ON u.codigo_unidade_medida = p.codigo_unidade_medida "
        "WHERE p.sequencial_produto = :PRODUTO"));
    q->ParamByName(QStringLiteral("PRODUTO")).SetValue(sequencialProduto);
    q->Open();
    // An unknown or null product yields no row, and the function returns before Append, leaving
    // the dataset as it was.
    if (q->IsEmpty())
        return;
    lotes.Append();
    for (const char* c : {"ID_LOTE_VALIDADE", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO",
                          "DESCRICAO_UNIDADE_MEDIDA"})
        lotes.FieldByName(QLatin1String(c)).SetValue(q->FieldByName(QLatin1String(c)).Value());
    lotes.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).SetValue(sequencialItemEntrada);
    // Zero is only a starting value: VerificaLote refuses it, so the lot cannot be written until a
    // quantity is typed.
    lotes.FieldByName(QStringLiteral("QUANTIDADE")).SetAsInteger(0);
}

// Returns the first failure only, in the order quantity, expiry, lot number, expiry against the
// clock, item. The null tests come before the date comparison, so an empty expiry gets its own
// message.
std::optional<RecusaLote> VerificaLote(const db::DataSet& lote, const QDateTime& agora) {
    const db::Field& quantidade = lote.FieldByName(QStringLiteral("QUANTIDADE"));
    const db::Field& validade = lote.FieldByName(QStringLiteral("DATA_VALIDADE"));
    if (quantidade.IsNull() || quantidade.AsBCD().IsZero())
        return RecusaLote{QStringLiteral("Quantidade do Lote não pode ser zero! "), kColunaQtde};
    if (validade.IsNull())
        return RecusaLote{QStringLiteral("Data de Validade não pode ser nula! "), kColunaValidade};
    if (Vazio(lote.FieldByName(QStringLiteral("NUMERO_LOTE_FABRICA")).Value()))
        return RecusaLote{QStringLiteral("Número do Lote não pode ser nulo! "), kColunaLoteFabrica};
    // An expiry equal to the current moment is refused too. A date without a time counts as
    // midnight, so a lot expiring today fails at 09:30 and one expiring tomorrow passes.
    if (validade.AsDateTime() <= agora)
        return RecusaLote{QStringLiteral("Data de Validade tem que ser maior que a Data Atual !"),
                          kColunaValidade};
    if (lote.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).IsNull())
        return RecusaLote{QStringLiteral("Sequencial Item Entrada não pode ser nulo !")};
    return std::nullopt;
}

// Only decides; the caller does the writing, the dropping or the move. An empty dataset is still
// accepted in insert state, since the first lot of an item is then being typed.
SaidaColunaLote SaidaColuna(const db::DataSet& lotes, int coluna) {
    if (!lotes.Active() || (lotes.IsEmpty() && lotes.State() != db::DataSetState::Insert))
        return SaidaColunaLote::Recusa;
    const bool editando = EmEdicao(lotes);
    if (coluna == kColunaLoteFabrica || coluna == kColunaGerminacao) {
        // The product is tested before the edit state, so a lot without one is dropped even when
        // nothing is being edited.
        if (Vazio(ValorDe(lotes, QStringLiteral("SEQUENCIAL_PRODUTO"))))
            return SaidaColunaLote::DescartaSemProduto;
        return editando ? SaidaColunaLote::Grava : SaidaColunaLote::Livre;
    }
    if (coluna == kColunaQtde || coluna == kColunaValidade) {
        const bool preenchido = !Vazio(ValorDe(lotes, QStringLiteral("DATA_VALIDADE"))) &&
                                !Vazio(ValorDe(lotes, QStringLiteral("QUANTIDADE"))) &&
                                !Vazio(ValorDe(lotes, QStringLiteral("NUMERO_LOTE_FABRICA")));
        // With one of the three values still empty the move is free, so the user can go on to fill
        // it without a refusal.
        return editando && preenchido ? SaidaColunaLote::Grava : SaidaColunaLote::Livre;
    }
    return SaidaColunaLote::Livre;
}

// No value returned means there is nothing to object to, which includes the case where the lot was
// not being edited and nothing was written.
std::optional<RecusaLote> GravaLote(db::Query& lotes, db::Query& total, const core::Decimal& quantidadeItem) {
    if (!EmEdicao(lotes))
        return std::nullopt;
    const QVariant item = lotes.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).Value();
    if (lotes.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).IsNull()) {
        // A lot without product is dropped.
        lotes.Cancel();
        // An empty message with column -1 still counts as a refusal, so the caller knows the lot
        // was not written but has no text to show.
        return RecusaLote{};
    }
    if (auto r = VerificaLote(lotes, xelpa::DataHoraServidor()))
        return r;
    // The total with this lot's new quantity, before anything is written.
    auto q = NovaConsulta(
        QStringLiteral("SELECT coalesce(sum(xelpa_ven_pkg_conta_corrente_produto.quantidade_convertida("
                       "x.sequencial_produto, x.quantidade)) FILTER (WHERE x.id_lote_validade <> :ID), 0) "
                       "+ xelpa_ven_pkg_conta_corrente_produto.quantidade_convertida(:PRODUTO, :QUANTIDADE) "
                       "total FROM (%1) x")
            .arg(QLatin1String(kLotesDoItem)));
    // The lot's stored row is left out by its id and its new quantity added instead, otherwise an
    // edited lot would count twice.
    q->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).SetValue(item);
    q->ParamByName(QStringLiteral("ID"))
        .SetValue(lotes.FieldByName(QStringLiteral("ID_LOTE_VALIDADE")).Value());
    q->ParamByName(QStringLiteral("PRODUTO"))
        .SetValue(lotes.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).Value());
    q->ParamByName(QStringLiteral("QUANTIDADE"))
        .SetValue(lotes.FieldByName(QStringLiteral("QUANTIDADE")).Value());
    q->Open();
    // Both sides must be in the stock unit. For an item of 100 with stored lots of 40 and 50,
    // changing the 50 to 60 gives 40 + 60 = 100 and passes; changing it to 70 gives 110 and is
    // refused.
    if (q->FieldByName(QStringLiteral("TOTAL")).AsBCD() > quantidadeItem)
        return RecusaLote{QStringLiteral("Quantidade do Lote não pode ser maior que a Quantidade da Nota !"),
                          kColunaQtde};
    // A refused write leaves the lot in edit with the values typed.
    db::UnitOfWork::Run([&](db::UnitOfWork& unit) { unit.Apply(lotes); });
    // Reopened only after the write, so that the total read includes this lot's stored quantity.
    AbreTotalLote(total, item);
    return std::nullopt;
}

// Unlike GravaLote it receives no total to reopen, so the caller has to refresh a total on display
// with AbreTotalLote.
void ExcluiLote(db::Query& lotes) {
    // A refused delete brings the lot back.
    xelpa::ExcluiRegistroAtual(lotes, {});
}

// The lots are made inside the database function, so a lot query that is already open does not
// show them until AbreLoteValidade runs again.
void GeraLoteValidade(const QVariant& sequencialItemEntrada, const QVariant& codigoMaterial) {
    auto q = NovaConsulta(
        QStringLiteral("SELECT xelpa_mat_pkg_lote_validade.gera_lote_validade(sequencial_item => "
                       ":SEQUENCIAL_ITEM, codigo_material => :CODIGO_MATERIAL)"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_ITEM")).SetValue(sequencialItemEntrada);
    q->ParamByName(QStringLiteral("CODIGO_MATERIAL")).SetValue(codigoMaterial);
    db::UnitOfWork::Run([&](db::UnitOfWork&) { q->ExecSQL(); });
}

} // namespace invoice_items
