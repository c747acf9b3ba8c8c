#pragma once
// The older item editor's unit-cost routines, which the first importer generation runs after its
// save (when it generates average cost) on every item of the saved invoice, without a window: the
// stock unit cost (VALOR_UNITARIO) of an item over the chain of complementary invoices, its DIFAL
// and its asset depreciation base.
//
// They differ from the current item editor's cost (invoice_items/CustoItemEntrada.h) in the
// apportionment: the invoice's discount and expenses are shared by the item's percentage of the
// products total cut to two decimals (TruncaDuasCasas), over the goods value plus the item's own
// discount. Every value is an exact decimal; each rounding to cents (r2) takes halves away from
// zero, as text formatting rounds.

#include "invoice_items/CustoItemEntrada.h"
#include "platform/core/Decimal.h"

namespace db {
class DataSet;
}

namespace xml_import {

// The integer part of x plus a hundredth of the integer part of (the fractional part of x times
// 100, plus 0.0001): 12.349 gives 12.34, 12.3499995 gives 12.35 (the bias), 33.3333333 gives 33.33.
core::Decimal TruncaDuasCasas(const core::Decimal& x);

class CustoItemLegado {
public:
    // `H`: the invoice (sequencial_nota_entrada, codigo_empresa, SEQUENCIAL_CATEGORIA_ENTRADA,
    // codigo_cliente, codigo_fornecedor and its totals); `HDifal`: the row with the invoice's
    // DIFAL facts (CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, NATUREZA_ESTABELECIMENTO,
    // ENQUADRAMENTO, DATA_ENTRADA, UF_EMPRESA, UF_CLIENTE_FORNECEDOR), which may be `H` itself;
    // `T`: the item row, every column of ITEM_ENTRADA and the invoice-level columns.
    CustoItemLegado(const db::DataSet& H, const db::DataSet& HDifal, db::DataSet& T);

    // T's VALOR_UNITARIO: the costs of the item's material on every invoice of its complement
    // chain, added and divided by the stock quantity of the last item costed (1 for 0). A chain
    // that leads back to an invoice already visited stops there. Nothing unless T is open and in
    // edit or insert state.
    void Valor_Unitario();
    // T's VALOR_UNITARIO as the current item editor costs it (invoice_items::CustoMedioUnitario over
    // the item's own figures, its DIFAL computed again first), with the same depreciation base; the
    // second importer generation's refresh runs it.
    void Valor_Unitario_Novo();
    // The cost of one item row R (T, or another invoice's row of the chain with its totals); Q
    // becomes R's stock quantity.
    core::Decimal CalculaCustoItem(const db::DataSet& R);
    // T's DIFAL: the form (T's own with solicita_boletim_ocorrencia, else looked up and written to
    // T), then, when its goods value is above 0, its base and value.
    void CalculaDifal();
    // With asset control: VALOR_BASE_DEPRECIACAO_BEM := VALOR_UNITARIO − VALOR_BASE_CIAP_BEM, unless
    // it holds a value and the four pairs of values are unchanged.
    void Base_Depreciacao_Bem();

    // The item editor's state.
    bool CKLIBERABASEDIF = false; // the DIFAL base was typed
    int controle_patrimonial = 0;
    core::Decimal valor_unitario_Old, valor_unitario_new, quantidade_Old, quantidade_new, valorBaseCiapOld,
        valorBaseCiapNew, Custo_medio_unit_old, Custo_medio_unit_new;
    // The editor's: 1 keeps the item's stored DIFAL form.
    int solicita_boletim_ocorrencia = 0;

    // The quantity of the running computation.
    core::Decimal Q;

private:
    bool emEdicao() const;
    invoice_items::NotaCadeia notaAtual() const;
    void gravaUnitario(const core::Decimal& unitario);

    const db::DataSet& m_h;
    const db::DataSet& m_hDifal;
    db::DataSet& m_t;
};

} // namespace xml_import
