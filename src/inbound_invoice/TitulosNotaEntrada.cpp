/*
 * Works out the figures and texts behind an inbound invoice's payables, as free functions that
 * keep no state between calls. DivideParcelas is pure decimal arithmetic over the carrier's rule.
 * ImpostosRetidosSemConfiguracao reads the unconfigured withheld taxes and its list feeds
 * MensagemImpostosRetidos, which only builds text. SugereDataVencimento picks one of two sources
 * of payment terms, lets the database add the days to the emission date and returns the earliest
 * result as text.
 */
#include "inbound_invoice/TitulosNotaEntrada.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace xelpa {

std::vector<ParcelaTransportadora>
DivideParcelas(std::vector<RegraParcela> regras, const core::Decimal& restante, const core::Decimal& retido) {
    // The rules are a copy, so sorting leaves the caller's list alone. The order matters: the last
    // instalment is what the earlier ones leave, so it has to be computed after them.
    std::stable_sort(regras.begin(), regras.end(),
                     [](const RegraParcela& a, const RegraParcela& b) { return a.numero < b.numero; });
    std::vector<ParcelaTransportadora> parcelas;
    if (regras.empty())
        return parcelas;
    // Both amounts are rounded before the subtraction, so the net is already in whole cents and so
    // is the remainder given to the last instalment.
    const core::Decimal liquido = Arredonda(2, restante) - Arredonda(2, retido);
    const int ultima = regras.back().numero;
    core::Decimal acumulado;
    for (const RegraParcela& r : regras) {
        core::Decimal valor;
        // The last rule's percentage is never read. With a net of 100.01 and rules of 33.33, 33.33
        // and 33.34 percent, the first two give 33.33 each, acumulado reaches 66.66 and the last
        // takes 33.35. Percentages that do not add up to 100 also end in that last value.
        if (r.numero != ultima) {
            valor = Arredonda(2, core::Decimal::Div(r.percentual * liquido, core::Decimal(100), 10,
                                                    core::RoundingMode::HalfEven));
            acumulado = acumulado + valor;
        } else {
            valor = liquido - acumulado;
        }
        parcelas.push_back({r.numero, valor, r.diasVencimento});
    }
    return parcelas;
}

// The company is the one on the invoice row, not an argument, so the configuration is looked up
// for the company that owns the invoice. GROUP BY gives one line per tax type even when the
// invoice has several taxation rows of that type.
QStringList ImpostosRetidosSemConfiguracao(const QVariant& sequencialNotaEntrada) {
    auto q = AbreConsulta(QStringLiteral(R"(SELECT T.CODIGO_TIPO_IMPOSTO, I.DESCRICAO
  FROM XELPA_MAT.TRIBUTACAO_ENTRADA T
  JOIN XELPA_FIS.TIPO_IMPOSTO I ON I.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA
 WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA
   AND I.RETENCAO_FONTE = 1 AND I.GERA_TITULO_PAGAR = 1
   AND NOT EXISTS (SELECT 1 FROM XELPA_FIS.TIPO_IMPOSTO_TITULO C
                    WHERE C.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND C.CODIGO_EMPRESA = N.CODIGO_EMPRESA)
 GROUP BY T.CODIGO_TIPO_IMPOSTO, I.DESCRICAO
 ORDER BY T.CODIGO_TIPO_IMPOSTO)"),
                          {{QStringLiteral("NOTA"), sequencialNotaEntrada}});
    QStringList tipos;
    for (q->First(); !q->Eof(); q->Next())
        tipos << q->Fields(0).AsString() + QLatin1Char('-') + q->Fields(1).AsString();
    return tipos;
}

// An empty list still yields the heading with nothing after it, so the caller has to test the list
// before showing the message. Each type goes on its own line, separated by a carriage return.
QString MensagemImpostosRetidos(const QStringList& tipos) {
    QString texto =
        QStringLiteral("Configure os parâmetros para Geração do Título a Pagar Em Detalhes do Cadastro "
                       "Tipo Imposto!\rTipo Imposto: ");
    for (const QString& t : tipos)
        texto += QLatin1Char('\r') + t;
    return texto;
}

QString SugereDataVencimento(bool porOrdemCompra, const QVariant& sequencialNotaEntrada,
                             const QVariant& empresa, const QDate& emissao, const QList<QVariant>& pedidos) {
    // Midnight of the emission day, bound to each query as a timestamp, so adding whole days
    // changes only the date.
    const QVariant dia = QDateTime(emissao, QTime(0, 0));
    // A null date, which comes from a null number of days, becomes an empty text, the same answer
    // as no suggestion.
    auto comoTexto = [](const db::Field& f) {
        return f.IsNull() ? QString() : f.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    };
    // The join goes from the delivered order O to every order P of the same supplier and process,
    // so a plan recorded on a sibling order counts too. Lines of 28 and 56 days suggest the
    // emission date plus 28, since only the earliest date is kept.
    if (porOrdemCompra) {
        // The payment plan lines of the orders delivered on the invoice (the invoice's supplier and
        // purchase process), each the emission date plus its days.
        auto plano = AbreConsulta(
            QStringLiteral(
                R"(SELECT CAST(:EMISSAO AS timestamp) + make_interval(days => CAST(F.DIAS AS integer)) AS VENCIMENTO
  FROM XELPA_MAT.ORDEM_COMPRA_ENTREGUE E
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA
  JOIN XELPA_MAT.ORDEM_COMPRA O ON O.ANO_ORDEM_COMPRA = E.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA
  JOIN XELPA_MAT.ORDEM_COMPRA P ON P.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR
                               AND P.ANO_PROCESSO = O.ANO_PROCESSO AND P.NUMERO_PROCESSO = O.NUMERO_PROCESSO
  JOIN XELPA_MAT.PAGAMENTO_COMPRA PC ON PC.ANO_ORDEM_COMPRA = P.ANO_ORDEM_COMPRA AND PC.NUMERO_ORDEM_COMPRA = P.NUMERO_ORDEM_COMPRA
  JOIN XELPA_MAT.FORMA_PAGAMENTO F ON F.ID_FORMA_PAGAMENTO = PC.ID_FORMA_PAGAMENTO
 WHERE E.SEQUENCIAL_NOTA_ENTRADA = :NOTA
   AND (N.CODIGO_FORNECEDOR IS NULL OR O.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR)
   AND COALESCE(F.DIAS, 0) >= 0
 ORDER BY 1 LIMIT 1)"),
            {{QStringLiteral("NOTA"), sequencialNotaEntrada}, {QStringLiteral("EMISSAO"), dia}});
        if (!plano->IsEmpty())
            return comoTexto(plano->Fields(0));
        // Reached only when the plans returned no row. A minimum of zero or null fails the filter,
        // so it gives no suggestion rather than the emission date itself.
        auto minimo = AbreConsulta(
            QStringLiteral(
                "SELECT CAST(:EMISSAO AS timestamp) + make_interval(days => CAST(DIAS_MINIMO_VENCIMENTO AS "
                "integer))\n  FROM XELPA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA AND "
                "DIAS_MINIMO_VENCIMENTO > 0"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("EMISSAO"), dia}});
        return minimo->IsEmpty() ? QString() : comoTexto(minimo->Fields(0));
    }
    if (pedidos.isEmpty())
        return {};
    // The keys travel as one array parameter in PostgreSQL's text form: orders 12 and 15 become
    // {12,15}. Null entries are skipped, and if all are null the array is {} and matches no order.
    QStringList chaves;
    for (const QVariant& p : pedidos)
        if (!p.isNull())
            chaves << QString::number(p.toLongLong());
    auto parcelas = AbreConsulta(
        QStringLiteral(
            R"(SELECT CAST(:EMISSAO AS timestamp) + make_interval(days => CAST(PC.QUANTIDADE_DIAS AS integer))
  FROM XELPA_VEN.PEDIDO P
  JOIN XELPA_VEN.CONDICAO_PAGAMENTO C ON C.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO
  JOIN XELPA_VEN.PARCELA_CONDICAO PC ON PC.SEQUENCIAL_CONDICAO_PAGAMENTO = C.SEQUENCIAL_CONDICAO_PAGAMENTO
 WHERE P.SEQUENCIAL_PEDIDO = ANY (CAST(:PEDIDOS AS numeric[]))
 ORDER BY PC.QUANTIDADE_DIAS LIMIT 1)"),
        {{QStringLiteral("PEDIDOS"), QLatin1Char('{') + chaves.join(QLatin1Char(',')) + QLatin1Char('}')},
         {QStringLiteral("EMISSAO"), dia}});
    // The shortest term among all the orders wins, whichever order it belongs to.
    return parcelas->IsEmpty() ? QString() : comoTexto(parcelas->Fields(0));
}

} // namespace xelpa
