/*
 * Computes an inbound item's goods value, unit price and stock unit cost in exact decimals,
 * rounding at fixed steps whose order affects the cents. For the stock cost, CustoMedioUnitario
 * follows NotaComplementar to the end of the chain, then walks back with NotaOrigem and adds up
 * the cost of the material on each invoice that has it. CustoItem works on a LinhaCusto, which
 * LinhaCustoDe fills from a row carrying both the item's columns and the invoice's totals. On a
 * stored invoice those totals come from the join in linhasDaNota; on an item dataset
 * CopiaTotaisDaNota sets them, so it has to run before LinhaCustoDe.
 */
#include "invoice_items/CustoItemEntrada.h"

#include "framework/U_XELPA_Banco.h"
#include "invoice_items/ConsultasItem.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QSet>
#include <algorithm>

namespace invoice_items {

using core::Decimal;
using core::RoundingMode;

namespace {

const Decimal kCem(100);

// A missing column gives 0, which leaves a credit flag off, since CustoItem tests the flags for 1.
int inteiro(const db::DataSet& ds, const char* nome) {
    const db::Field* f = ds.FindField(QLatin1String(nome));
    return f ? f->AsInteger() : 0;
}

// `v` × `parte` / `todo` as one exact quotient rounded to cents (text formatting's rule).
Decimal rateio(const Decimal& v, const Decimal& parte, const Decimal& todo) {
    // Multiplying before the single division leaves one rounding: a discount of 10.00 for goods of
    // 100.00 out of 300.00 gives 1000 / 300 = 3.33. A zero total gives a share of 0 instead of a
    // division by zero.
    return todo.IsZero() ? Decimal() : Decimal::Div(v * parte, todo, 2, RoundingMode::HalfAwayFromZero);
}

// `v` × `taxa` / 100, exact for the figures of an item (a division by 100 adds two decimals).
Decimal porCento(const Decimal& v, const Decimal& taxa) {
    // Two decimals on each side give six: 123.45 × 7.25 / 100 = 8.950125. The half-even rule
    // matters just when the scale is capped at kMaxScale.
    return Decimal::Div(v * taxa, kCem, std::min(v.Scale() + taxa.Scale() + 2, Decimal::kMaxScale),
                        RoundingMode::HalfEven);
}

// The product is symmetric, so CustoItem may pass the rate first and the value second.
Decimal percentual(const Decimal& v, const Decimal& taxa) {
    return T2(porCento(v, taxa));
}

// Converting the return flag to an integer turns Null into 0, so the statements' test of
// :DEVOLUCAO = 0 picks the supplier instead of comparing with Null.
QVariantMap parametros(const NotaCadeia& n) {
    return {{QStringLiteral("CLI_FOR"), n.parte},
            {QStringLiteral("DEVOLUCAO"), n.devolucao.toInt()},
            {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), n.nota},
            {QStringLiteral("EMPRESA"), n.empresa}};
}

// Takes the first row, which by the statements' ordering is the lowest key when several invoices
// match. The result carries the neighbour's own company, party and return flag, so the next step
// of the walk is matched with those and not with the starting invoice's.
std::optional<NotaCadeia> vizinha(const QString& sql, const NotaCadeia& n) {
    auto q = xelpa::AbreConsulta(sql, parametros(n));
    if (q->IsEmpty())
        return std::nullopt;
    return NotaCadeia{q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value(),
                      q->FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value(),
                      q->FieldByName(QStringLiteral("COD_CLI_FOR")).Value(),
                      q->FieldByName(QStringLiteral("DEVOLUCAO")).Value()};
}

// The items of the material on another invoice of the chain (Q_NF_Item), the first one current.
std::unique_ptr<db::Query> linhasDaNota(const QVariant& nota, const QVariant& material) {
    // The _NOTA aliases are the names LinhaCustoDe looks up; without them the invoice's totals
    // would read as 0 and nothing would be apportioned. When the material is on several items, the
    // walk costs the one with the lowest key.
    return xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT NE.CODIGO_INDICE, NE.DATA_EMISSAO, NE.CODIGO_EMPRESA,\n"
            "       NE.TOTAL_PRODUTOS TOTAL_PRODUTOS_NOTA, NE.DESCONTOS DESCONTOS_NOTA,\n"
            "       NE.DESPESAS_ACESSORIAS DESPESAS_ACESSORIAS_NOTA, NE.FRETE FRETE_NOTA, IE.*\n"
            "  FROM XELPA_MAT.NOTA_ENTRADA NE\n"
            "  JOIN XELPA_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA\n"
            " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
            "   AND IE.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
            " ORDER BY IE.SEQUENCIAL_ITEM_ENTRADA"),
        {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota}, {QStringLiteral("CODIGO_MATERIAL"), material}});
}

} // namespace

// 2.345 becomes 2.35 and -2.345 becomes -2.35, where half-even rounding would give 2.34 and -2.34.
Decimal T2(const Decimal& v) {
    return v.Round(2, RoundingMode::HalfAwayFromZero);
}

Decimal Redonda(const Decimal& v, int casas) {
    return v.Round(casas, RoundingMode::HalfAwayFromZero);
}

// With casas = 2, 1.235 goes to 123.5, 124 and 1.24, while 1.225 goes to 122.5, 122 and 1.22. The
// divisor stays 100 whatever casas is, so 2 is the value that brings the result back to the
// magnitude of vr.
Decimal RedondaValores(const Decimal& vr, int casas) {
    Decimal escala(1);
    for (int i = 0; i < casas; ++i)
        escala *= Decimal(10);
    return Decimal::Div((vr * escala).Round(0, RoundingMode::HalfEven), kCem, casas + 2,
                        RoundingMode::HalfEven);
}

// 3 × 10.00 with a rate of 10 gives a gross of 30.00, a discount of 3.00 and goods of 27.00. The
// discount from a rate is not rounded, so the goods value can carry more than two decimals.
TotalItem CalculaTotalItem(const Decimal& quantidade, const Decimal& valorUnitario,
                           const Decimal& percentualDesconto, const Decimal& valorDesconto) {
    TotalItem r;
    r.bruto = Redonda(quantidade * valorUnitario, 2);
    Decimal valor = valorDesconto;
    // An excessive discount is dropped, not capped: 35.00 on a gross of 30.00 leaves goods of
    // 30.00. One equal to the gross is accepted and leaves 0. The check runs even when a rate then
    // decides the discount, so the flag can be set in that case too.
    if (valor > r.bruto) {
        r.descontoMaiorQueBruto = true;
        valor = Decimal();
    }
    const Decimal desconto = percentualDesconto.IsZero() ? valor : porCento(r.bruto, percentualDesconto);
    if (!r.bruto.IsZero())
        r.mercadoria = r.bruto - desconto;
    return r;
}

// Reverses CalculaTotalItem: goods of 27.00 at a rate of 10 give 2700 / 90 = 30.00 gross, and over
// a quantity of 3 a price of 10. With a discount value of 3.00 instead, 27.00 + 3.00 leads to the
// same price.
std::optional<Decimal> CalculaValorUnitarioItem(const Decimal& mercadoria, const Decimal& valorUnitario,
                                                const Decimal& percentualDesconto,
                                                const Decimal& valorDesconto, const Decimal& quantidade) {
    if (mercadoria <= Decimal() || valorUnitario > Decimal())
        return std::nullopt;
    // Both cases would divide by zero below, and a rate above 100 would turn the price negative.
    // The 0 returned is a price to store, unlike the empty result above.
    if (quantidade.IsZero() || percentualDesconto >= kCem)
        return Decimal();
    const int escala = 10; // the unit price's decimals
    // The gross keeps 20 decimals so that its rounding does not disturb the price, which is cut to
    // 10.
    const Decimal bruto =
        percentualDesconto > Decimal()
            ? Decimal::Div(mercadoria * kCem, kCem - percentualDesconto, 20, RoundingMode::HalfEven)
            : mercadoria + valorDesconto;
    return Decimal::Div(bruto, quantidade, escala, RoundingMode::HalfEven);
}

// The dataset must stand on the row to be costed. A misspelt or renamed column raises no error
// here; its figure just drops out of the cost.
LinhaCusto LinhaCustoDe(const db::DataSet& ds) {
    LinhaCusto l;
    l.VALOR_MERCADORIA = DecimalDe(ds, "VALOR_MERCADORIA");
    l.TOTAL_PRODUTOS_NOTA = DecimalDe(ds, "TOTAL_PRODUTOS_NOTA");
    l.DESCONTOS_NOTA = DecimalDe(ds, "DESCONTOS_NOTA");
    l.DESPESAS_ACESSORIAS_NOTA = DecimalDe(ds, "DESPESAS_ACESSORIAS_NOTA");
    l.VALOR_FRETE = DecimalDe(ds, "VALOR_FRETE");
    l.IPI = DecimalDe(ds, "IPI");
    l.VALOR_IPI = DecimalDe(ds, "VALOR_IPI");
    l.ICMS = DecimalDe(ds, "ICMS");
    l.REDUCAO_ICMS = DecimalDe(ds, "REDUCAO_ICMS");
    l.VALOR_PIS_NFE = DecimalDe(ds, "VALOR_PIS_NFE");
    l.VALOR_COFINS_NFE = DecimalDe(ds, "VALOR_COFINS_NFE");
    l.VALOR_ICMS_ST = DecimalDe(ds, "VALOR_ICMS_ST");
    l.VALOR_ICMS_ST_RETIDO = DecimalDe(ds, "VALOR_ICMS_ST_RETIDO");
    l.VALOR_DIFERENCIAL_ALIQUOTA = DecimalDe(ds, "VALOR_DIFERENCIAL_ALIQUOTA");
    l.QUANTIDADE_UND = DecimalDe(ds, "QUANTIDADE_UND");
    l.CREDITA_IPI = inteiro(ds, "CREDITA_IPI");
    l.CREDITA_ICMS = inteiro(ds, "CREDITA_ICMS");
    l.CREDITA_PIS = inteiro(ds, "CREDITA_PIS");
    l.CREDITA_COFINS = inteiro(ds, "CREDITA_COFINS");
    l.CREDITA_ICMS_ST = inteiro(ds, "CREDITA_ICMS_ST");
    return l;
}

// Goods of 1000.00 on an invoice of 4000.00 with discounts of 200.00 and expenses of 80.00 take
// 50.00 and 20.00 of them. With freight of 30.00, IPI of 50.00 credited at 5 % and ICMS credited
// at 18 % on 950.00 (171.00), the cost is 1000 + 50 - 50 - 171 - 50 + 20 + 30 = 829.00.
Decimal CustoItem(const LinhaCusto& l) {
    const Decimal desconto = rateio(l.DESCONTOS_NOTA, l.VALOR_MERCADORIA, l.TOTAL_PRODUTOS_NOTA);
    const Decimal despesas = rateio(l.DESPESAS_ACESSORIAS_NOTA, l.VALOR_MERCADORIA, l.TOTAL_PRODUTOS_NOTA);
    // Freight is the item's own figure, so it is not apportioned like the discount and the
    // expenses.
    const Decimal frete = T2(l.VALOR_FRETE);
    // The credit is recomputed from the rate on the goods value before discount, while the stored
    // VALOR_IPI is what enters the cost; the two cancel just when they agree.
    const Decimal creditoIpi = l.CREDITA_IPI == 1 ? percentual(l.IPI, l.VALOR_MERCADORIA) : Decimal();
    Decimal creditoIcms;
    if (l.CREDITA_ICMS == 1) {
        const Decimal liquido = T2(l.VALOR_MERCADORIA) - desconto;
        // A net value of 950.00 reduced by 20 % gives a base of 760.00, and at 18 % a credit of
        // 136.80.
        const Decimal base = T2(liquido - porCento(liquido, T2(l.REDUCAO_ICMS)));
        // A reduction of 100 % takes the credit on the unreduced net value.
        creditoIcms = percentual(base.IsZero() ? liquido : base, T2(l.ICMS));
    }
    const Decimal pis = l.CREDITA_PIS == 1 ? T2(l.VALOR_PIS_NFE) : Decimal();
    const Decimal cofins = l.CREDITA_COFINS == 1 ? T2(l.VALOR_COFINS_NFE) : Decimal();
    Decimal st, stRetido;
    if (l.CREDITA_ICMS_ST == 1) {
        st = T2(l.VALOR_ICMS_ST);
        // Retained ST counts just when no ordinary ST is present, so at most one of the two enters
        // the cost.
        if (l.VALOR_ICMS_ST_RETIDO > Decimal() && l.VALOR_ICMS_ST.IsZero())
            stRetido = T2(l.VALOR_ICMS_ST_RETIDO);
    }
    return T2(T2(l.VALOR_MERCADORIA) + T2(l.VALOR_IPI) - creditoIpi - creditoIcms - pis - cofins - desconto +
              despesas + frete + st + stRetido + T2(l.VALOR_DIFERENCIAL_ALIQUOTA));
}

// Here NE is `n` and NE2 the invoice whose complement number and series point to it. The party
// condition separates invoices that share a number and series, and the company condition applies
// to `n` alone, so the neighbour may belong to another company.
std::optional<NotaCadeia> NotaComplementar(const NotaCadeia& n) {
    return vizinha(
        QStringLiteral(
            "SELECT NE2.SEQUENCIAL_NOTA_ENTRADA, NE2.CODIGO_EMPRESA, NE2.NOTA_ENTRADA, NE2.SERIE,\n"
            "       NE2.CODIGO_FORNECEDOR, NE2.CODIGO_CLIENTE,\n"
            "       CASE WHEN NVL(C.DEVOLUCAO, 0) = 0 THEN NE2.CODIGO_FORNECEDOR ELSE NE2.CODIGO_CLIENTE END "
            "COD_CLI_FOR,\n"
            "       NVL(C.DEVOLUCAO, 0) DEVOLUCAO\n"
            "  FROM XELPA_MAT.NOTA_ENTRADA NE\n"
            "  JOIN XELPA_MAT.NOTA_ENTRADA NE2\n"
            "    ON NE2.NOTA_COMPLEMENTO = NE.NOTA_ENTRADA AND NE2.SERIE_COMPLEMENTO = NE.SERIE\n"
            "  JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = "
            "NE2.SEQUENCIAL_CATEGORIA_ENTRADA\n"
            " WHERE :CLI_FOR = CASE WHEN :DEVOLUCAO = 0 THEN NE2.CODIGO_FORNECEDOR ELSE NE2.CODIGO_CLIENTE "
            "END\n"
            "   AND NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NE.CODIGO_EMPRESA = :EMPRESA\n"
            " ORDER BY NE2.SEQUENCIAL_NOTA_ENTRADA"),
        n);
}

// Mirrors NotaComplementar with the roles swapped: NE2 is `n`, and NE is the invoice its
// complement columns name.
std::optional<NotaCadeia> NotaOrigem(const NotaCadeia& n) {
    return vizinha(
        QStringLiteral("SELECT NE.SEQUENCIAL_NOTA_ENTRADA, NE.CODIGO_EMPRESA, NE.NOTA_ENTRADA, NE.SERIE,\n"
                       "       CASE WHEN NVL(C.DEVOLUCAO, 0) = 0 THEN NE.CODIGO_FORNECEDOR ELSE "
                       "NE.CODIGO_CLIENTE END COD_CLI_FOR,\n"
                       "       NVL(C.DEVOLUCAO, 0) DEVOLUCAO\n"
                       "  FROM XELPA_MAT.NOTA_ENTRADA NE2\n"
                       "  JOIN XELPA_MAT.NOTA_ENTRADA NE\n"
                       "    ON NE.NOTA_ENTRADA = NE2.NOTA_COMPLEMENTO AND NE.SERIE = NE2.SERIE_COMPLEMENTO\n"
                       "  JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = "
                       "NE.SEQUENCIAL_CATEGORIA_ENTRADA\n"
                       " WHERE :CLI_FOR = CASE WHEN :DEVOLUCAO = 0 THEN NE.CODIGO_FORNECEDOR ELSE "
                       "NE.CODIGO_CLIENTE END\n"
                       "   AND NE2.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NE2.CODIGO_EMPRESA "
                       "= :EMPRESA\n"
                       " ORDER BY NE.SEQUENCIAL_NOTA_ENTRADA"),
        n);
}

// If B complements the edited invoice A, the walk starts at B with a cost of 20.00 and ends at A
// with 100.00 and a quantity of 10: total 120.00, divisor 10, unit cost 12.
CustoCadeia CustoMedioUnitario(const NotaCadeia& atual, const QVariant& codigoMaterial,
                               const std::function<CustoLinha()>& custoAtual,
                               const std::function<CustoLinha(const db::DataSet& linha)>& custoDe) {
    const QString chaveAtual = atual.nota.toString();
    // Forward to the chain's last complement.
    NotaCadeia n = atual;
    // Keys are compared as text, because the caller's key and the database's may be variants of
    // different types.
    QSet<QString> vistas{chaveAtual};
    while (auto proxima = NotaComplementar(n)) {
        if (vistas.contains(proxima->nota.toString()))
            break;
        vistas.insert(proxima->nota.toString());
        n = *proxima;
    }
    // Back to its first invoice, costing the material's item on each.
    CustoCadeia r;
    // The way back passes through invoices seen on the way forward, so keeping the set would end
    // the walk after its first invoice.
    vistas.clear();
    for (;;) {
        const QString chave = n.nota.toString();
        vistas.insert(chave);
        if (chave == chaveAtual) {
            const CustoLinha c = custoAtual();
            r.total = T2(r.total + c.custo);
            // The total accumulates but the quantity is replaced, so the divisor is not a sum over
            // the chain. An invoice without the material changes neither.
            r.divisor = c.quantidade;
        } else if (const auto linhas = linhasDaNota(n.nota, codigoMaterial); !linhas->IsEmpty()) {
            const CustoLinha c = custoDe(*linhas);
            r.total = T2(r.total + c.custo);
            r.divisor = c.quantidade;
        }
        auto origem = NotaOrigem(n);
        if (!origem || vistas.contains(origem->nota.toString()))
            break;
        n = *origem;
    }
    if (r.divisor.IsZero())
        r.divisor = Decimal(1);
    r.unitario = Decimal::Div(r.total, r.divisor, 10, RoundingMode::HalfEven);
    return r;
}

// Both callbacks cost with CustoItem, so the edited row and the stored rows follow one formula.
// The reference to linhaAtual is used just during the call.
CustoCadeia CustoMedioUnitario(const NotaCadeia& atual, const QVariant& codigoMaterial,
                               const LinhaCusto& linhaAtual) {
    return CustoMedioUnitario(
        atual, codigoMaterial,
        [&] {
            return CustoLinha{CustoItem(linhaAtual), linhaAtual.QUANTIDADE_UND};
        },
        [](const db::DataSet& linha) {
            const LinhaCusto l = LinhaCustoDe(linha);
            return CustoLinha{CustoItem(l), l.QUANTIDADE_UND};
        });
}

void CopiaTotaisDaNota(db::DataSet& item, const std::function<QVariant(const char* coluna)>& nota) {
    const std::pair<const char*, const char*> copias[] = {{"CODIGO_EMPRESA", "CODIGO_EMPRESA"},
                                                          {"TOTAL_PRODUTOS_NOTA", "TOTAL_PRODUTOS"},
                                                          {"DESCONTOS_NOTA", "DESCONTOS"},
                                                          {"DESPESAS_ACESSORIAS_NOTA", "DESPESAS_ACESSORIAS"},
                                                          {"FRETE_NOTA", "FRETE"}};
    // Each pair is destination, then source. A destination the item lacks is skipped without
    // asking `nota` for its column.
    for (const auto& [destino, origem] : copias)
        if (db::Field* f = item.FindField(QLatin1String(destino)))
            f->SetValue(nota(origem));
}

// Leaving an item out lets a caller add that item's current discount without counting its stored
// one as well: with 5.00, 3.00 and 2.00 stored, leaving out the second gives 7.00. An invalid key
// is bound as 0, because Null would make both comparisons unknown and reject each row.
Decimal SomaDescontosItens(const QVariant& sequencialNota, const QVariant& sequencialItem) {
    auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT COALESCE(SUM(COALESCE(VALOR_DESCONTO_ITEM, 0)), 0) SOMA FROM XELPA_MAT.ITEM_ENTRADA\n"
            " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
            "   AND (:SEQUENCIAL_ITEM_ENTRADA = 0 OR SEQUENCIAL_ITEM_ENTRADA <> :SEQUENCIAL_ITEM_ENTRADA)"),
        {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencialNota},
         {QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"),
          sequencialItem.isValid() ? sequencialItem : QVariant(0)}});
    // An aggregate without grouping yields one row even for an invoice with no items, so no empty
    // check is needed.
    return q->FieldByName(QStringLiteral("SOMA")).AsBCD();
}

} // namespace invoice_items
