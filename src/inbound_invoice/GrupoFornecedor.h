#pragma once
// The supplier group of a tax id, one rule for every statement that reads a supplier's purchase
// orders or advances (the invoice editor's order dialog and order links, the importers' order
// searches and advance list): the suppliers whose tax id is that one, whose head office it is, that
// share its supplier's head office, or that are that head office. Tax ids are compared without
// their marks and in upper case (a CNPJ may hold letters); an empty tax id or head office matches
// nothing.

#include <QString>

namespace xelpa {

// WITH items ending in `relacionados` (codigo_fornecedor, razao_social): the group of the tax id
// bound as :<parametro>. Written after "WITH ".
QString CteFornecedoresDoGrupo(const QString& parametro);

// "<coluna> IN (...)": the supplier code in `coluna` is one of the group of :<parametro>.
QString CondicaoFornecedorDoGrupo(const QString& coluna, const QString& parametro);

} // namespace xelpa
