/*
 * Turns a payable's row into a plain set of amounts and has the database work out from them what
 * is due on a given day. ValoresDoTitulo takes the amounts from the dataset's current row, and
 * ValorLiquido sends them with the day as query parameters. The second step needs no dataset and
 * looks up no stored title, so it serves equally for amounts that are not saved yet.
 */
#include "payables/Titulo_Pagar_Detalhe/ValorLiquidoTitulo.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDateTime>

namespace payables {

namespace {

// The null test comes before AsBCD, so an empty column gives a default Decimal and the query
// receives a number for it, not a null.
core::Decimal valor(const db::DataSet& t, const char* nome) {
    const db::Field& f = t.FieldByName(QLatin1String(nome));
    return f.IsNull() ? core::Decimal() : f.AsBCD();
}

QDate data(const db::DataSet& t, const char* nome) {
    const db::Field& f = t.FieldByName(QLatin1String(nome));
    return f.IsNull() ? QDate() : f.AsDateTime().date();
}

// A null date is bound as a null parameter and a valid one as midnight of that day, so no time of
// day enters the calculation.
QVariant dia(const QDate& d) {
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

} // namespace

ValoresTitulo ValoresDoTitulo(const db::DataSet& t) {
    ValoresTitulo v;
    v.valor = valor(t, "VALOR");
    v.abatimento = valor(t, "ABATIMENTO");
    v.multa = valor(t, "MULTA");
    v.moraDiaria = valor(t, "MORA_DIARIA");
    v.valorJuros = valor(t, "VALOR_JUROS");
    v.desconto = valor(t, "DESCONTO");
    // Only the exact text "%" selects a percentage; anything else, an empty column included, is
    // taken as an amount. ValorLiquido sends the choice on as "P" or "V".
    v.descontoPercentual =
        t.FieldByName(QStringLiteral("DESC_TIPO_DESCONTO")).AsString() == QLatin1String("%");
    v.descontoDiario = valor(t, "DESCONTO_DIARIO");
    v.taxaBoleto = valor(t, "TAXA_BOLETO");
    v.vencimentoOriginal = data(t, "DATA_VENCIMENTO_ORIGINAL");
    v.dataDesconto = data(t, "DATA_DESCONTO");
    v.dataBaixa = data(t, "DATA_BAIXA");
    return v;
}

core::Decimal ValorLiquido(const ValoresTitulo& v, const QDate& hoje) {
    // A payable with a payment date is answered here, without a query.
    if (v.dataBaixa.isValid())
        return {};
    // The casts give each argument a definite type even when its value is null, as a missing date
    // is.
    auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT xelpa_fin_pkg_titulo_pagar.valor_liquido(CAST(:VALOR AS numeric), "
            "CAST(:ABATIMENTO AS numeric), CAST(:VENCIMENTO AS timestamp), CAST(:MULTA AS numeric), "
            "CAST(:MORA AS numeric), CAST(:JUROS AS numeric), CAST(:DESCONTO AS numeric), "
            "CAST(:TIPO AS varchar), CAST(:DATA_DESCONTO AS timestamp), "
            "CAST(:DIARIO AS numeric), CAST(:TAXA AS numeric), CAST(:HOJE AS date)) AS VALOR"),
        {{QStringLiteral("VALOR"), QVariant::fromValue(v.valor)},
         {QStringLiteral("ABATIMENTO"), QVariant::fromValue(v.abatimento)},
         {QStringLiteral("VENCIMENTO"), dia(v.vencimentoOriginal)},
         {QStringLiteral("MULTA"), QVariant::fromValue(v.multa)},
         {QStringLiteral("MORA"), QVariant::fromValue(v.moraDiaria)},
         {QStringLiteral("JUROS"), QVariant::fromValue(v.valorJuros)},
         {QStringLiteral("DESCONTO"), QVariant::fromValue(v.desconto)},
         {QStringLiteral("TIPO"), v.descontoPercentual ? QStringLiteral("P") : QStringLiteral("V")},
         {QStringLiteral("DATA_DESCONTO"), dia(v.dataDesconto)},
         {QStringLiteral("DIARIO"), QVariant::fromValue(v.descontoDiario)},
         {QStringLiteral("TAXA"), QVariant::fromValue(v.taxaBoleto)},
         {QStringLiteral("HOJE"), dia(hoje)}});
    const db::Field& f = q->FieldByName(QStringLiteral("VALOR"));
    return f.IsNull() ? core::Decimal() : f.AsBCD();
}

} // namespace payables
