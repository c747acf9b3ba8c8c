/*
 * Finds one supplier for a CNPJ in two steps: the user picks a row in a search dialog, then a
 * second query reads that supplier again by its code.
 */
#include "framework/U_PesquisaFornecedorCNPJ.h"

#include "framework/U_PesquisaGlobal5.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace xelpa {

FornecedorCNPJ PesquisaFornecedorCNPJ(const QString& cnpj) {
    // The code must stay the first column of this SELECT: the value the dialog returns is used
    // below as CODIGO_FORNECEDOR.
    const QVariant codigo = PesquisaGlobal5(QStringLiteral("SELECT CODIGO_FORNECEDOR \"Código\", "
                                                           "RAZAO_SOCIAL \"Razão Social\", "
                                                           "ENDERECO \"Endereço\", UF \"UF\" "
                                                           "FROM XELPA_MAT.FORNECEDOR WHERE CGC = :CGC"),
                                            {{QStringLiteral("CGC"), cnpj}}, 1);
    FornecedorCNPJ escolhido;
    // A Null code means nothing was chosen, so the second query is skipped and all three fields
    // stay Null.
    if (codigo.isNull())
        return escolhido;
    db::Query q;
    q.SQL().SetText(QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF FROM XELPA_MAT.FORNECEDOR "
                                   "WHERE CODIGO_FORNECEDOR = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetValue(codigo);
    q.Open();
    if (q.IsEmpty())
        return escolhido;
    escolhido.codigo = q.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value();
    escolhido.razaoSocial = q.FieldByName(QStringLiteral("RAZAO_SOCIAL")).Value();
    escolhido.uf = q.FieldByName(QStringLiteral("UF")).Value();
    return escolhido;
}

} // namespace xelpa
