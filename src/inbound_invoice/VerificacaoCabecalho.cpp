/*
 * Header checks that answer with a refusal text and leave the way of refusing to the caller. The
 * company and total checks return an empty string when the value passes; the repeated key one has
 * no passing result, because it only words a refusal already made.
 */
#include "inbound_invoice/VerificacaoCabecalho.h"

#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/RegrasCabecalhoNota.h"
#include "platform/db/DataSet.h"

namespace xelpa {

const QString kTotalNegativo = QStringLiteral(
    "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos "
    "Produtos ou dos Serviços ou se o valor do desconto não está deixando o total da nota com valor "
    "Negativo!");

QString RecusaEmpresa(FonteCabecalho& fonte, const QVariant& empresa) {
    return fonte.EmpresaPermitida(empresa) ? QString() : kEmpresaNaoPermitida;
}

QString RecusaTotal(const std::optional<core::Decimal>& total) {
    // Zero passes and so does an absent total; -0.01 gets the text.
    return total && *total < core::Decimal() ? kTotalNegativo : QString();
}

QString RecusaChaveRepetida(const QVariant& empresa, const QString& chave) {
    // A null situation counts as 'A', so such an invoice is found too, while those in 'C' or 'R'
    // are ignored.
    auto q = AbreConsultaPreparada(
        QStringLiteral("SELECT NOTA_ENTRADA, TO_CHAR(DATA_ENTRADA, 'DD/MM/YYYY') DATA_ENTRADA, "
                       "SEQUENCIAL_NOTA_ENTRADA FROM XELPA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = :EMPRESA "
                       "AND CHAVE_ACESSO_NFE = :CHAVE AND COALESCE(SITUACAO, 'A') NOT IN ('C', 'R')"),
        {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CHAVE"), chave}});
    QString texto =
        QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema");
    if (!q->Eof())
        texto += QStringLiteral("\rDocumento: ") + q->Fields(0).AsString() +
                 QStringLiteral("\rData Entrada: ") + q->Fields(1).AsString() +
                 QStringLiteral("\rChave de Acesso: ") + chave;
    return texto;
}

} // namespace xelpa
