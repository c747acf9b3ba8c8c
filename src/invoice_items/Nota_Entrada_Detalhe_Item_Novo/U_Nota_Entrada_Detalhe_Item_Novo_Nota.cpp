// The item editor's services to the invoice editor's item checks: they work on the invoice's
// current item row whether or not the item editor is shown.
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"

#include "framework/U_XELPA_Banco.h"
#include "invoice_items/CalculoImpostoItem.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace invoice_items {

namespace {

// A header column, Null when the header's select does not carry it.
QVariant colunaOpcional(db::DataSet& ds, const char* nome) {
    // FindField gives a null pointer for a missing column, so the header may come from selects
    // with different columns.
    const db::Field* f = ds.FindField(QLatin1String(nome));
    return f ? f->Value() : QVariant();
}

// A column that is missing, Null or not convertible to a number counts as zero.
core::Decimal decimalOpcional(db::DataSet& ds, const char* nome) {
    return core::DecimalFromVariant(colunaOpcional(ds, nome)).value_or(core::Decimal());
}

} // namespace

// Gathers the header, its entry category and the editor's state into plain structures, lets
// verifica_situacao work on the current item row, and then stores the state and shows the result.
void TF_Nota_Entrada_Detalhe_Item_Novo::VerificaSituacaoItem() {
    db::DataSet& cab = cabecalho();
    NotaItem nota;
    nota.situacao = colunaOpcional(cab, "SITUACAO").toString();
    // Both situations come from the same header column here.
    nota.situacaoEditor = nota.situacao;
    nota.descontos = decimalOpcional(cab, "DESCONTOS");
    nota.totalProdutos = decimalOpcional(cab, "TOTAL_PRODUTOS");
    nota.valorServico = decimalOpcional(cab, "VALOR_SERVICO");
    nota.despesasAcessorias = decimalOpcional(cab, "DESPESAS_ACESSORIAS");
    nota.creditoCiap = colunaOpcional(cab, "CREDITO_CIAP").toInt();
    nota.categoriaNotaComplemento = colunaOpcional(cab, "CATEGORIA_NOTA_COMPLEMENTO").toInt();
    nota.codigoFornecedor = colunaOpcional(cab, "CODIGO_FORNECEDOR");
    nota.codigoEmpresa = colunaOpcional(cab, "CODIGO_EMPRESA");
    nota.descontoHabilitado = m_nota.DescontoCabecalhoHabilitado();

    CategoriaItem categoria;
    auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT NVL(NOTA_TRANSFERENCIA_ICMS, 0) TRANSFERENCIA, "
                       "NVL(POSSUI_REGIME_ESPECIAL, 0) REGIME, NVL(CREDITA_ICMS, 0) ICMS, "
                       "NVL(CREDITA_IPI, 0) IPI FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA "
                       "WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"),
        {{QStringLiteral("CATEGORIA"), colunaOpcional(cab, "SEQUENCIAL_CATEGORIA_ENTRADA")}});
    // Without a category row the structure keeps its initial values; the NVL calls in the select
    // turn a Null switch into 0.
    if (!q->IsEmpty()) {
        categoria.notaTransferenciaIcms = q->FieldByName(QStringLiteral("TRANSFERENCIA")).AsInteger();
        categoria.possuiRegimeEspecial = q->FieldByName(QStringLiteral("REGIME")).AsInteger();
        categoria.creditaIcms = q->FieldByName(QStringLiteral("ICMS")).AsInteger();
        categoria.creditaIpi = q->FieldByName(QStringLiteral("IPI")).AsInteger();
    }

    // A copy of the editor's state. The check receives it with the flag switched on, and
    // guardaEstado hands it back afterwards.
    EstadoEditor estado = estadoEditor();
    estado.executaVerificaSituacao = true;

    // The post check recomputes no base or value: every switch stays off.
    ItemDataSet linha(item());
    FonteFiscalBanco fonte;
    const ResultadoVerificacao r =
        verifica_situacao(linha, CodigosDoItem(linha), Chaves{}, nota, categoria, estado, fonte);
    // The state is kept even when the check did not run; the screen is updated only when it did.
    guardaEstado(estado);
    if (r.executou)
        AplicaTela(r, this);
}

} // namespace invoice_items
