#pragma once
// The net value of a payable (what is due on a day), without a screen. The formula lives once, in
// the database (xelpa_fin_pkg_titulo_pagar.valor_liquido): the editor computes the amounts being
// typed with it, and valor_atualizado the stored payable's, so the two never disagree.

#include "platform/core/Decimal.h"

#include <QDate>
#include <QString>

namespace db {
class DataSet;
} // namespace db

namespace payables {

// The amounts of a payable the net value reads (its VALOR, ABATIMENTO, ... columns).
struct ValoresTitulo {
    core::Decimal valor;
    core::Decimal abatimento;
    core::Decimal multa;
    core::Decimal moraDiaria;
    core::Decimal valorJuros;
    core::Decimal desconto;
    // The discount is a percentage of the value (DESC_TIPO_DESCONTO "%"), else an amount.
    bool descontoPercentual = false;
    core::Decimal descontoDiario;
    core::Decimal taxaBoleto;
    QDate vencimentoOriginal; // null: no due date
    QDate dataDesconto;       // null: no discount date
    QDate dataBaixa;          // not null: the payable is paid
};

// The amounts of the current row of a payable dataset (Q_TituloPagar's columns).
ValoresTitulo ValoresDoTitulo(const db::DataSet& titulo);

// The net value on `hoje`, in cents; 0 for a paid payable.
core::Decimal ValorLiquido(const ValoresTitulo& valores, const QDate& hoje);

} // namespace payables
