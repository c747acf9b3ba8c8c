#pragma once
// The choice among the suppliers registered under one CNPJ (a CNPJ may name several supplier
// codes, one per establishment or per purpose): shared by the invoice header and the importers.

#include <QString>
#include <QVariant>

namespace xelpa {

struct FornecedorCNPJ {
    QVariant codigo;
    QVariant razaoSocial;
    QVariant uf;
};

// Lets the user choose one of the suppliers whose CGC is `cnpj` (search dialog over code, name,
// address and state). The chosen supplier's code, name and state; all Null when the user cancels
// or the chosen code names no supplier.
FornecedorCNPJ PesquisaFornecedorCNPJ(const QString& cnpj);

} // namespace xelpa
