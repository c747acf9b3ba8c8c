#pragma once
// What every importer generation's working state shares: how its in-memory datasets get their
// fields, the item rows' rates at zero when a row is added and the document's dd/MM/yyyy dates.
// Which fields each dataset has is each generation's own (their fields, order and sizes differ on
// purpose). The refusals of both roads are the road's own (`xelpa::ContextoRegras`).

#include "platform/db/MemDataSet.h"

#include <QDate>
#include <QString>
#include <initializer_list>

namespace xml_import {
namespace campos {

struct Campo {
    const char* nome;
    db::FieldType tipo;
    int tamanho = 0; // a text without size has 20 characters
    const char* formato = nullptr;
};

// Adds the fields, in order, with their display formats.
void Define(db::MemDataSet& ds, std::initializer_list<Campo> campos);

// The money format of the importers' datasets.
constexpr const char* kMoeda = "###,###,###,##0.00";

} // namespace campos

// A new item row starts with its rates (IPI, PIS, COFINS, ICMS, ICMS ST) at zero.
void ZeraAliquotasDeItemNovo(db::MemDataSet& itens);

// A date written dd/MM/yyyy; invalid when the text is none.
QDate DataDoTexto(const QString& ddmmyyyy);

} // namespace xml_import
