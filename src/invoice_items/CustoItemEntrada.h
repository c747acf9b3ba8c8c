#pragma once
// The values of an inbound item, without a window: goods value, unit price, item total, the stock
// unit cost over the chain of complementary invoices, and the item discounts summed for the
// header. The item editor's handlers call them on its row; the importers call them on theirs.

#include "platform/core/Decimal.h"

#include <QVariant>
#include <functional>
#include <optional>

namespace db {
class DataSet;
} // namespace db

namespace invoice_items {

// A value rounded to cents as text formatting rounds it: halves away from zero.
core::Decimal T2(const core::Decimal& v);
// The database's rounding to `casas` decimals: halves away from zero.
core::Decimal Redonda(const core::Decimal& v, int casas);
// `vr` × 10^casas rounded to a whole number, halves to even, divided by 100 (callers pass 2).
core::Decimal RedondaValores(const core::Decimal& vr, int casas);

// Goods value from the purchase quantity, the unit price and the item discount.
struct TotalItem {
    core::Decimal bruto; // quantity × unit price, rounded to cents by the database's rule
    // The discount value was above the gross value: it becomes 0 (the caller warns).
    bool descontoMaiorQueBruto = false;
    // The goods value; none when the gross value is 0 (the goods value is left as it is).
    std::optional<core::Decimal> mercadoria;
};
// A discount rate takes precedence over a discount value.
TotalItem CalculaTotalItem(const core::Decimal& quantidade, const core::Decimal& valorUnitario,
                           const core::Decimal& percentualDesconto, const core::Decimal& valorDesconto);

// The unit price that an empty one gets from the goods value; none when it keeps its value (a
// price already above 0, or no goods value). A quantity of 0 (or a rate of 100 %) gives 0.
std::optional<core::Decimal> CalculaValorUnitarioItem(const core::Decimal& mercadoria,
                                                      const core::Decimal& valorUnitario,
                                                      const core::Decimal& percentualDesconto,
                                                      const core::Decimal& valorDesconto,
                                                      const core::Decimal& quantidade);

// The figures of one item row that its stock cost needs, with the invoice's totals.
struct LinhaCusto {
    core::Decimal VALOR_MERCADORIA, TOTAL_PRODUTOS_NOTA, DESCONTOS_NOTA, DESPESAS_ACESSORIAS_NOTA;
    core::Decimal VALOR_FRETE, IPI, VALOR_IPI, ICMS, REDUCAO_ICMS, VALOR_PIS_NFE, VALOR_COFINS_NFE;
    core::Decimal VALOR_ICMS_ST, VALOR_ICMS_ST_RETIDO, VALOR_DIFERENCIAL_ALIQUOTA, QUANTIDADE_UND;
    int CREDITA_IPI = 0, CREDITA_ICMS = 0, CREDITA_PIS = 0, CREDITA_COFINS = 0, CREDITA_ICMS_ST = 0;
};
// The current row's figures; a column the dataset lacks or a Null reads as 0.
LinhaCusto LinhaCustoDe(const db::DataSet& ds);
// The cost at which the row's goods enter stock: goods, IPI, ST and differential in; recoverable
// taxes and the apportioned invoice discount out; apportioned expenses and freight in.
core::Decimal CustoItem(const LinhaCusto& l);

// The invoice of a complement chain: key, company, party (supplier, or client for returns) and
// the category's return flag.
struct NotaCadeia {
    QVariant nota;
    QVariant empresa;
    QVariant parte;
    QVariant devolucao;
};
// The invoice that complements `n`, or that `n` complements; none at the end of the chain.
std::optional<NotaCadeia> NotaComplementar(const NotaCadeia& n);
std::optional<NotaCadeia> NotaOrigem(const NotaCadeia& n);

struct CustoCadeia {
    core::Decimal total;
    core::Decimal divisor; // the stock quantity of the last costed row; 0 becomes 1
    core::Decimal unitario;
};
// The stock unit cost of the item over the chain of complements of the edited invoice `atual`:
// from the chain's last complement back to its first invoice, the edited item costed from
// `linhaAtual` and the other invoices' item of the same material from the database. A walk stops
// at an invoice it has already visited, so a cyclic chain ends.
CustoCadeia CustoMedioUnitario(const NotaCadeia& atual, const QVariant& codigoMaterial,
                               const LinhaCusto& linhaAtual);
// The same walk with the costing of each row given by the caller: `custoAtual` for the item of
// `atual`, `custoDe` for the first item of the material on another invoice of the chain (its row:
// the invoice's totals and every column of the item). The older item editor's routines cost so.
struct CustoLinha {
    core::Decimal custo;
    core::Decimal quantidade; // the stock quantity, the divisor when it is the last row costed
};
CustoCadeia CustoMedioUnitario(const NotaCadeia& atual, const QVariant& codigoMaterial,
                               const std::function<CustoLinha()>& custoAtual,
                               const std::function<CustoLinha(const db::DataSet& linha)>& custoDe);

// The invoice's figures the apportionment reads (company, products total, discounts, expenses,
// freight) copied from the invoice, `nota` giving each of its columns, onto the item's
// CODIGO_EMPRESA, TOTAL_PRODUTOS_NOTA, DESCONTOS_NOTA, DESPESAS_ACESSORIAS_NOTA and FRETE_NOTA (those
// the item's dataset has).
void CopiaTotaisDaNota(db::DataSet& item, const std::function<QVariant(const char* coluna)>& nota);

// The sum of the stored item discounts of the invoice, leaving out `sequencialItem` (0 leaves out
// none).
core::Decimal SomaDescontosItens(const QVariant& sequencialNota, const QVariant& sequencialItem);

} // namespace invoice_items
