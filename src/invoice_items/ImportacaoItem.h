#pragma once
// The import declaration of an item: the look-ups of its clearance state, exporter and
// intermediary, and the rules of its two radio groups. Over the item row of a dataset (the
// invoice editor's item dataset), fields named as it names them.

#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class DataSet;
}

namespace invoice_items {

// The searches, each listing its key first: the states other than "EX" ("UF", "Descrição"), the
// active suppliers ("Código", "Razão Social", "CGC", "Fantasia") and every entity.
QString SqlPesquisaEstadoDesembaraco();
QString SqlPesquisaFornecedorAtivo();
QString SqlPesquisaEntidade();

// The name of a clearance state; Null for an empty or unknown code and for "EX".
QVariant NomeEstadoDesembaraco(const QVariant& uf);

// An active supplier (SITUACAO 'A') by its code; none for an empty, unknown or inactive code.
struct FornecedorAtivo {
    QString razaoSocial;
    QVariant idEntidade;
};
std::optional<FornecedorAtivo> LeFornecedorAtivo(const QVariant& codigo);

// The exits over the item row. The clearance state's name follows the typed UF; the exporter and
// the intermediary are looked up only while the row is being edited, and an unknown one clears
// its name and key.
void SaiUfDesembaraco(db::DataSet& item);
void SaiExportador(db::DataSet& item);
void SaiIntermediador(db::DataSet& item);

// "Importação por conta e ordem" and "Importação por encomenda" (items 1 and 2) name an
// intermediary; the route "Marítima" (item 0) carries the additional freight value.
bool TipoComIntermediador(int indice);
bool ViaComValorAdicional(int indice);
// A type without intermediary clears it; a route other than "Marítima" zeroes the additional value.
void AplicaTipoIntermediador(db::DataSet& item, int indice);
void AplicaViaTransporte(db::DataSet& item, int indice);

} // namespace invoice_items
