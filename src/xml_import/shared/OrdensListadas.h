#pragma once
// What the purchase orders of every importer generation share (OrdensCompraXml of the newest,
// OrdensCompraAnterior of the older ones): the search of the issuer's receivable orders, the listed
// orders' lines written to the session's IN-list (xelpa.clausula_in) and the condition that reads
// them, an order's document number, the direct-order check, the merge of the lines with the orders
// the items name, and the cost groups of a material in the listed orders with each one's share.
//
// The lines reach the database only through the IN-list, under the key each caller names; no order
// key is ever put into a statement's text.

#include "platform/core/Decimal.h"
#include "xml_import/shared/PesquisasXml.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <vector>

namespace db {
class DataSet;
}

namespace xml_import {

// IN-list keys of the merge after the item mapping: the lines, the orders' document numbers.
constexpr int kChaveLinhasOrdens = 98;
constexpr int kChaveDocumentosOrdens = 99;

// An order's "year/number" text, for an alias of ORDEM_COMPRA or ITEM_COMPRA.
QString TextoDaOrdem(const char* alias);

// The condition, for an SQL expression giving an order's "year/number" text, that the order is one
// of the listed lines; the statement then needs the value of :chave_ordens that
// `EscreveOrdensListadas` gives.
QString CondicaoOrdemListada(const QString& expressaoOrdem);

// Writes the lines that are not blank, trimmed, under `chave` of the IN-list (its old rows gone);
// the value of :chave_ordens.
QVariantMap EscreveOrdensListadas(int chave, const QStringList& linhas);

// Whether any line is not blank.
bool TemOrdensListadas(const QStringList& linhas);

// The orders the company can still receive from the issuer's supplier group (by its tax id): sent,
// approved, not closed by hand, with an approved item not wholly received; money valued by the
// order's index on the entry date (an index without value counts as 1) and written with the
// Brazilian separators. Column 1 is the order's "year/number" (the answer), 2 its document number;
// the search starts on column 2, without word search, 750 wide.
PesquisaXml PesquisaOrdensCompra(const QString& cnpjEmitente, const QDate& dataEntrada,
                                 const QVariant& empresa);

// The document number of the order of a "year/number" text (year: characters 1 to 4, number: from
// character 6, each 0 when unreadable); empty when there is none.
QString NumeroDaOrdem(const QString& ordem);

// The lines as they are and the document numbers of the orders (each a "year/number" text), each
// distinct text once, in the database's text order (IN-list keys 98 and 99).
QStringList UneOrdensListadas(const QStringList& linhas, const QStringList& ordens);

// 1 when the first listed order by year and number is direct, else 0 (none listed included).
int OrdemCompraDiretaListada(const QVariantMap& chaveOrdens);

// A commitment and cost object of a material's ordered value in the listed orders, with its value
// and the material's whole.
struct GrupoDasOrdens {
    QVariant conta, descricaoConta, objeto, descricaoObjeto;
    core::Decimal valor, total;
};

// Direct orders by their own cost lines (ITEM_COMPRA_CUSTO), others by the items' requisitions;
// groups without commitment or cost object first.
std::vector<GrupoDasOrdens> GruposDasOrdens(const QVariant& material, bool diretas,
                                            const QVariantMap& chaveOrdens);

// `value × part / whole` as one exact quotient rounded to cents, halves to even; 0 for no whole.
core::Decimal ParteProporcional(const core::Decimal& valor, const core::Decimal& parte,
                                const core::Decimal& todo);

// An item value that counts in a group's share, added or taken off.
struct ValorDoItem {
    const char* campo;
    bool subtrai = false;
};

// The group's share of the item row's values (ParteProporcional of each, the group's value of the
// whole), each value's part rounded on its own (the parts are
// not adjusted to the item's total).
core::Decimal ValorDoGrupo(const db::DataSet& item, const GrupoDasOrdens& grupo,
                           std::initializer_list<ValorDoItem> valores);

// The warehouse and direct application of a material without listed orders (bound :material and
// :empresa); the item mappings read it for all their rows at once.
const QString& SqlDestinoSemOrdens();

} // namespace xml_import
