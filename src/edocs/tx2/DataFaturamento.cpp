/*
 * Decides whether an invoice may go out under the chosen billing date, and which printer name a
 * request carries. The check on a load manifest walks its rows and hands the normal-emission ones
 * to the single-invoice check, until one is refused. That check asks the control table first and
 * compares dates second. Refusals travel back as text, so an empty string means the invoice
 * passes.
 */
#include "edocs/tx2/DataFaturamento.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDate>

namespace edocs::tx2 {

namespace {
// Only the first 10 characters count, so "05/03/2024 14:30:00" gives 5 March 2024. Text in another
// layout gives an invalid date.
QDate data(const QString& texto) {
    return QDate::fromString(texto.trimmed().left(10), QStringLiteral("dd/MM/yyyy"));
}
} // namespace

QString validarDataFaturamentoNota(db::Connection& conexao, const QString& dataFaturamento,
                                   const QString& dataSaida, qint64 codigoEmpresa) {
    const QDate faturamento = data(dataFaturamento);
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(QStringLiteral("SELECT SITUACAO FROM XELPA_FIS.CONTROLE_DATA_FATURAMENTO "
                                   "WHERE DATA_FATURAMENTO = :DATA AND CODIGO_EMPRESA = :EMPRESA"));
    q.ParamByName(QStringLiteral("DATA")).SetValue(faturamento);
    q.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(codigoEmpresa);
    q.Open();
    // Without a row for this date and company the status stays empty, which the next test treats
    // like P: not opened.
    const QString situacao = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("SITUACAO")).AsString();
    if (situacao.isEmpty() || situacao == u"P")
        return QStringLiteral("Operação não permitida! A Data de Faturamento escolhida não foi aberta! ");
    if (situacao == u"F")
        return QStringLiteral("Operação não permitida! A Data de Faturamento escolhida está Fechada! ");
    const QDate saida = data(dataSaida);
    // An exit date that could not be read is invalid, and Qt orders it before any valid date, so
    // it is refused here.
    if (saida < faturamento)
        return QStringLiteral(
                   "Operação não permitida! A nota selecionada não pertence a mesma data de faturamento "
                   "escolhida na tela principal! (Data Saída Nota: ") +
               dataSaida + QStringLiteral(" Data de Faturamento: ") + dataFaturamento + QLatin1Char(')');
    if (saida > faturamento)
        return QStringLiteral("A Data Movimento ") + dataSaida +
               QStringLiteral(" maior que a Data do Faturamento ") + dataFaturamento;
    return {};
}

QString validarDataFaturamentoRomaneio(db::Connection& conexao, int parametro, const QString& dataFaturamento,
                                       qint64 codigoEmpresa, db::DataSet& romaneio) {
    if (parametro != 1)
        return {};
    for (romaneio.First(); !romaneio.Eof(); romaneio.Next()) {
        if (romaneio.FieldByName(QStringLiteral("FORMA_EMISSAO")).AsInteger() != 1)
            continue;
        const QDateTime saida = romaneio.FieldByName(QStringLiteral("DATA_SAIDA_ENTRADA")).AsDateTime();
        // The date goes back to dd/MM/yyyy text because the called check parses that layout. The
        // control table is queried again for each invoice checked.
        const QString recusa = validarDataFaturamentoNota(
            conexao, dataFaturamento, saida.date().toString(QStringLiteral("dd/MM/yyyy")), codigoEmpresa);
        // Stops at the first refusal, leaving the manifest's cursor on the refused row.
        if (!recusa.isEmpty())
            return recusa;
    }
    return {};
}

QString impressoraSelecionadaEdoc(bool utilizaImpressaoEdoc, int indiceEscolhido,
                                  const QString& textoEscolhido) {
    return utilizaImpressaoEdoc && indiceEscolhido != 0 ? textoEscolhido : QString();
}

QString impressoraEdocDaPreferencia(bool temPreferencia, int utilizaImpressaoEdoc, const QString& impressora,
                                    bool primeiraEntradaEscolhida) {
    if (!temPreferencia || utilizaImpressaoEdoc != 1 || primeiraEntradaEscolhida)
        return {};
    return impressora;
}

} // namespace edocs::tx2
