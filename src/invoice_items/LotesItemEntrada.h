#pragma once
// Lots and expiry dates of an inbound item (XELPA_MAT.LOTE_VALIDADE): the item's own lots and the
// lots transferred to it, their total in the material's stock unit, the checks of a lot and its
// write. Headless. A lot is written only once it passed every check, the lots' total against the
// item's quantity included: a refused lot writes nothing.

#include "platform/core/Decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

class QObject;

namespace db {
class DataSet;
class Query;
} // namespace db

namespace invoice_items {

// Grid columns of the lots (by index).
enum ColunaLote { kColunaQtde = 4, kColunaValidade = 5, kColunaLoteFabrica = 6, kColunaGerminacao = 9 };

// A refused lot: the message (an error) and the grid column to go to (-1: none).
struct RecusaLote {
    QString mensagem;
    int coluna = -1;
};

// Q_LoteValidade, with its update object; `somenteValidade` (invoices of origin "R") makes an
// update write DATA_VALIDADE alone. Owned by `dono`.
db::Query* CriaLoteValidade(QObject* dono);
void DefineAtualizacaoLote(db::Query& lotes, bool somenteValidade);
void AbreLoteValidade(db::Query& lotes, const QVariant& sequencialItemEntrada);
// Q_TotalLote: QUANTIDADE, the lots and transfers of the item in the material's stock unit.
db::Query* CriaTotalLote(QObject* dono);
void AbreTotalLote(db::Query& total, const QVariant& sequencialItemEntrada);
// The same total read once: what the item's quantity in stock units is compared with.
core::Decimal TotalLoteItem(const QVariant& sequencialItemEntrada);

// The number of products of the material times the number of its products in the material's own
// unit with a box quantity of 1; at most 1 searches every product of the material, more only the
// products in other units.
int ContaProdutoCaixaUnitaria(const QVariant& codigoMaterial);
// The product search for a new lot (parameters MATERIAL and wordsearch).
QString SqlPesquisaProdutoLote(int contagemCaixaUnitaria);

// A new lot of the product (its sequential number) for the item: appended to `lotes` in insert
// state with a new id, the product's code, description and unit and quantity 0, not written.
void AdicionaLote(db::Query& lotes, const QVariant& sequencialItemEntrada, const QVariant& sequencialProduto);

// The checks of a lot before it is written, `agora` being the server's date and time.
std::optional<RecusaLote> VerificaLote(const db::DataSet& lote, const QDateTime& agora);

// Posts the current lot and writes it. The checks come first, the item's lots total with this
// lot's new quantity (which may not exceed `quantidadeItem`) among them: a refusal is returned
// with nothing written and the lot still in edit state with its values. `total` is reopened after
// the write.
std::optional<RecusaLote> GravaLote(db::Query& lotes, db::Query& total, const core::Decimal& quantidadeItem);
// What leaving a column of the lot grid does with the current lot: nothing; refuse the move (no
// lots); drop the lot, which has no product, and refuse the move; or write the lot (the move
// stands only when it was written). Leaving the lot number or the last column writes a lot being
// edited; leaving the quantity or the expiry writes it once quantity, expiry and lot number are
// all filled.
enum class SaidaColunaLote { Livre, Recusa, DescartaSemProduto, Grava };
SaidaColunaLote SaidaColuna(const db::DataSet& lotes, int coluna);

// Deletes the current lot and writes the delete at once.
void ExcluiLote(db::Query& lotes);

// The item's first lots, made by the server when it has none.
void GeraLoteValidade(const QVariant& sequencialItemEntrada, const QVariant& codigoMaterial);

} // namespace invoice_items
