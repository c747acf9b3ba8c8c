#pragma once
// The launch forms ("Forma de Lançamento") of the banks whose layouts fix them, held as data: a
// combo selector lists a bank's captions in this order, stores the caption in
// DESCRICAO_MODALIDADE and writes the code into MODALIDADE_PAGAMENTO. Banks 41, 422, 637 and 756
// read theirs from the installation's lists (xelpa_fin.v_descricao_modalidade_pagto). Also the
// fixed lists the editor offers in its searches: the GPS payment codes, the Citibank branches and
// the one-row template of the bar-code field grid.

#include <QString>
#include <vector>

namespace banking {

struct FormaLancamento {
    QString codigo;
    // The selector's caption, as stored (some CNAB 240 captions end in a TAB character).
    QString descricao;
};

// The bank's fixed launch forms in the selector's order; empty for a bank without a fixed table.
// Bank 237 has two: the CNAB 240 layout's and the other layouts'.
const std::vector<FormaLancamento>& FormasLancamento(int banco, bool cnab240 = false);
// The code of a caption of the bank's table; empty when the table has no such caption.
QString CodigoDaForma(int banco, bool cnab240, const QString& descricao);

// The GPS payment codes (SQL_TipoDocUnb): "Código", "Descrição" and "Tipo documento".
QString SqlTipoDocUnb();
// The Citibank branches (SQL_FilialCitiBank): "Código" and "Filial".
QString SqlFilialCitiBank();
// The bar-code field grid's one-row template (SQL_Boleto): DESCRICAO_CAMPO, VALOR_CAMPO and
// NOME_CAMPO holding their markers.
QString SqlBoleto();

} // namespace banking
