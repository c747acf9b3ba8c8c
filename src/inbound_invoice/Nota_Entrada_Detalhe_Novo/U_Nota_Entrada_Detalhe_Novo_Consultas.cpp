// The editor's datasets (everything that hangs off the invoice, read for its key) and the columns
// of its grids.
#include "framework/AnexoArquivo.h"
#include "framework/ColunasGrade.h"
#include "framework/TextosSql.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "inbound_invoice/RegrasCabecalhoNota.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Ordem_Novo.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

namespace xelpa {

namespace {

// The editor's consultation grids: their columns from a table, nothing typed in them.
void colunas(ui::DBGrid* grid, std::initializer_list<ColunaGrade> lista) {
    // The columns must be fields of the dataset behind the grid. The grid is made read-only as a
    // whole, so a grid that needs typing cannot be set up through this helper.
    ColunasGrade(*grid, lista);
    grid->SetReadOnly(true);
}

const char* const kValor = "###,###,##0.00";
// A grid mask, not a QDate format: in Qt's own format strings "mm" means minutes, and months are
// "MM", as in dataServico of the key check.
const char* const kData = "dd/mm/yyyy";

} // namespace

// Loads the editor's statements from the Qt resources and supplies three SQL fragments by name, so
// that the expressions for the account, the payment term and the attachments are written in one
// place. The names given here must agree with those the statements use. It needs no form, so the
// texts can be obtained without opening the editor.
TextosSql TextosConsultasEditorNota() {
    return TextosSql(QStringLiteral(":/consultas/editor_nota"),
                     {{QStringLiteral("conta_contabil"), kSqlContaContabil},
                      {QStringLiteral("prazo_pagamento_ordem"), kPrazoPagamentoOrdem},
                      {QStringLiteral("anexos_nota_entrada"), AnexoArquivo::SqlAnexosNotaEntrada()}});
}

// Gives a dataset its three write statements and switches it to cached updates. The writer is a
// child of the form, which deletes it; the caller gets the pointer back only for further settings
// and need not free it. Since the form may delete it, the dataset must not use the writer after
// the form is gone.
db::UpdateSql* TF_Nota_Entrada_Detalhe_Novo::escritorEmCache(db::Query& q, const char* nome,
                                                             const QString& insere, const QString& modifica,
                                                             const QString& exclui) {
    auto* escritor = new db::UpdateSql(this);
    // The object name lets the writer be found among the form's children, as Qt does with
    // findChild.
    escritor->setObjectName(QLatin1String(nome));
    escritor->InsertSQL.SetText(insere);
    escritor->ModifySQL.SetText(modifica);
    escritor->DeleteSQL.SetText(exclui);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(escritor);
    return escritor;
}

// Walks one table and creates the datasets from it, storing each in its member of the form. It has
// to run before anything uses those members. A new dataset needs a member, a row here and a
// statement of the same name; the row's position also decides its place among the form's children.
void TF_Nota_Entrada_Detalhe_Novo::criaConsultas() {
    // Each dataset by the name of its statement (consultas/<name>.sql) and its data source, if the
    // screen shows it; in this order they are the form's children.
    using Editor = TF_Nota_Entrada_Detalhe_Novo;
    // One row of the table: where the dataset goes, what it is called and which data source, if
    // there is one, it feeds.
    struct Consulta {
        // A pointer to member names the field without needing a form object, which is what allows
        // the table to be a constant shared by all instances of the editor.
        db::Query* Editor::*membro;
        // Used twice: as the name passed to ConsultaDaTela and as the key of the SQL text.
        // Renaming it therefore means renaming the statement as well.
        const char* nome;
        // nullptr stands for a dataset that no control is bound to; the code reads it directly.
        const char* fonte;
    };
    // Built at compile time, so the names must be literals. Rows can be moved between groups
    // without touching the loop, but the order of creation moves with them.
    static constexpr Consulta kConsultas[] = {
        // the frame's own
        {&Editor::Q_Parametros, "Q_Parametros", nullptr},
        // The document manager's password is read by the key check where a request needs it.
        {&Editor::Q_ParametrosEDoc, "Q_ParametrosEDoc", nullptr},
        {&Editor::Q_EspecieSerie, "Q_EspecieSerie", nullptr},
        {&Editor::Q_ModalidadeFrete, "Q_ModalidadeFrete", "DS_ModalidadeFrete"},
        {&Editor::Q_ModalidadeTransporte, "Q_ModalidadeTransporte", nullptr},
        {&Editor::Q_UF, "Q_UF", "DS_UF"},
        {&Editor::Q_CartaFrete, "Q_CartaFrete", "DS_CartaFrete"},
        {&Editor::Q_VerificaNotasReferenciadas, "Q_VerificaNotasReferenciadas", nullptr},
        {&Editor::qryTipoLigacao, "qryTipoLigacao", "DS_TipoLigacao"},
        {&Editor::qryGrupoTensao, "qryGrupoTensao", "DS_GrupoTensao"},
        {&Editor::Q_NumeroNFe, "Q_NumeroNFe", nullptr},
        {&Editor::Q_ContaContabil, "Q_ContaContabil", nullptr},
        // items; Q_Item_Valores is what a save can change in the list, read by the same key: the
        // item's own columns, the header's columns the list shows, the values worked out from the
        // item's columns, the cost account and the tax books. The descriptions are joined by codes
        // (releItensGravados compares them) and the average cost of a material does not follow an
        // open invoice's save.
        {&Editor::Q_Item_Entrada, "Q_Item_Entrada", "DS_Item_Entrada"},
        {&Editor::Q_Item_Valores, "Q_Item_Valores", nullptr},
        // taxes
        {&Editor::Q_Grid_Tributacao, "Q_Grid_Tributacao", "ds_grid_tributacao"},
        {&Editor::Q_Outra_Tributacao, "Q_Outra_Tributacao", "DS_Outra_Tributacao"},
        // freight apportionment
        {&Editor::Q_Frete_Nota, "Q_Frete_Nota", "DS_Frete_Nota"},
        // financial: cost distribution, payables, compensated receivables
        {&Editor::Q_DistribuicaoCusto, "Q_DistribuicaoCusto", "DS_DistribuicaoCusto"},
        {&Editor::Q_Total_Custo, "Q_Total_Custo", "DS_Total_Custo"},
        {&Editor::Q_Titulo_Pagar, "Q_Titulo_Pagar", "DS_Titulo_Pagar"},
        {&Editor::Q_Titulo_Compensacao, "Q_Titulo_Compensacao", "DS_Titulo_Compensacao"},
        // asset history, commercial invoices
        {&Editor::Q_HistoricoEquip, "Q_HistoricoEquip", "DS_HistoricoEquip"},
        {&Editor::Q_NotaEntradaInvoice, "Q_NotaEntradaInvoice", "DS_NotaEntradaInvoice"},
        // referenced documents: one row per stored reference, described from what it references
        {&Editor::Q_TipoDocRelacionados, "Q_TipoDocRelacionados", "DS_TipoDocRelacionados"},
        {&Editor::q_DocumentosRelacionados, "q_DocumentosRelacionados", "DS_DocumentosRelacionados"},
        // attachments: the invoice's own and those of its payables
        {&Editor::Q_NotaEntradaAnexos, "Q_NotaEntradaAnexos", "DS_NotaEntradaAnexos"},
        // header groups: purchase orders, cattle orders, supply orders, occurrence reports
        {&Editor::Q_Ordem_Compra_Entregue, "Q_Ordem_Compra_Entregue", "DS_Ordem_Compra_Entregue"},
        {&Editor::Q_ItensOrdemCompra, "Q_ItensOrdemCompra", "DS_ItensOrdemCompra"},
        {&Editor::qryOrdCompAnimais, "qryOrdCompAnimais", "DS_OrdCompAnimais"},
        {&Editor::Q_OrdemAbastecimento, "Q_OrdemAbastecimento", "DS_OrdemAbastecimento"},
        {&Editor::Q_BO, "Q_BO", "DS_BO"},
        // conference
        {&Editor::Q_Compra, "Q_Compra", "DS_Compra"},
        {&Editor::Q_DivergenciaCompra, "Q_DivergenciaCompra", "DS_DivergenciaCompra"},
        {&Editor::Q_ItensOcorencias, "Q_ItensOcorencias", "DS_ItensOcorencias"},
        // The physical-reception comparison comes from a server routine of the divergence area;
        // the tab opens it once the routine is installed.
        {&Editor::Q_DivergenciaRecepcaoFisica, "Q_DivergenciaRecepcaoFisica", "DS_DivergenciaRecepcaoFisica"},
        {&Editor::Q_DivergenciaRecepcaoFisicaDet, "Q_DivergenciaRecepcaoFisicaDet",
         "DS_DivergenciaRecepcaoFisicaDet"},
        {&Editor::qryWorkflow, "qryWorkflow", "DS_Workflow"},
    };
    // Loaded once for the whole loop, rather than once for each dataset.
    const TextosSql textos = TextosConsultasEditorNota();
    // For the row of Q_UF this amounts to Q_UF = ConsultaDaTela(this, "Q_UF", "DS_UF", text of
    // "Q_UF"). The member pointer selects the field of this form, so a wrong pointer in a row
    // would overwrite another dataset's member without any compile error.
    for (const Consulta& c : kConsultas)
        this->*c.membro = ConsultaDaTela(this, c.nome, c.fonte, textos.Texto(QLatin1String(c.nome)));
    // Read whole by its statement kept with its generic plan, as the list is.
    Q_Item_Valores->SetFetchBlockSize(0);
    // Must follow the loop, because the member points to no dataset before it, and the statement
    // to prepare is the one the loop assigned.
    Q_Item_Valores->Prepare(db::PlanChoice::Generic);
}

// Sets up the grids, one table per grid. An entry gives the field name, the title, the width and,
// where needed, a display mask; Somada marks the columns to be totalled. The titles are free text,
// but the field names tie the grid to the statement of its dataset, so a column renamed in the SQL
// must be renamed here too. The grids have to exist already.
void TF_Nota_Entrada_Detalhe_Novo::criaColunas() {
    // Amounts such as total, discount and tax values are marked with Somada; rates and unit values
    // are not, because adding them across items would give a meaningless figure. Two names are
    // easy to confuse: VALOR_UNITARIO_ITEM is the price shown as "Unitário", while VALOR_UNITARIO
    // appears as "Custo Médio". Quantities and unit values carry four decimals, amounts two.
    colunas(grd_ItensEntrada, {{"SELECIONADO", " ", 22},
                               {"CODIGO_MATERIAL", "Código", 60},
                               {"NOME_MATERIAL", "Nome", 240},
                               {"CODIGO_MATERIAL_FORNECEDOR", "Cód. Fabricante", 90},
                               {"NOTA_REMESSA", "Nota Remessa", 80},
                               {"CODIGO_ALMOXARIFADO", "Almox.", 50},
                               {"QUANTIDADE_CONVERSAO", "Quantidade", 80, "###,###,##0.0000"},
                               {"UNIDADE_ENTRADA", "Und", 35},
                               {"VALOR_UNITARIO_ITEM", "Unitário", 90, "###,###,##0.0000"},
                               Somada({"VALOR_TOTAL", "Valor Total", 90, kValor}),
                               {"PERCENTUAL_DESCONTO", "% Desconto", 70, "##0.00"},
                               Somada({"VALOR_DESCONTO", "Desconto", 80, kValor}),
                               {"PERCENTUAL_ACRESCIMO", "% Acréscimo", 70, "##0.00"},
                               Somada({"VALOR_ACRESCIMO", "Acréscimo", 80, kValor}),
                               {"VALOR_UNITARIO", "Custo Médio", 90, "###,###,##0.0000"},
                               {"CODIGO_NATUREZA_OPERACAO", "CFOP", 50},
                               {"CODIGO_CONTA_CONTABIL", "Conta Contábil", 90},
                               {"CODIGO_SITUACAO_TRIBUTARIA", "CST ICMS", 50},
                               Somada({"BASE_CALCULO_ICMS", "Base ICMS", 90, kValor}),
                               {"ICMS", "% ICMS", 55, "##0.00"},
                               Somada({"VALOR_ICMS_NFE", "Valor ICMS", 85, kValor}),
                               {"BASE_CALCULO_ICMS_ST", "Base ST", 85, kValor},
                               Somada({"VALOR_ICMS_ST", "Valor ST", 80, kValor}),
                               {"SITUACAO_TRIBUTARIA_IPI", "CST IPI", 50},
                               {"BASE_CALCULO_IPI", "Base IPI", 85, kValor},
                               {"IPI", "% IPI", 50, "##0.00"},
                               Somada({"VALOR_IPI", "Valor IPI", 80, kValor}),
                               {"VALOR_DIFERENCIAL_ALIQUOTA", "DIFAL", 80, kValor},
                               {"SITUACAO_TRIBUTARIA_PIS", "CST PIS", 50},
                               {"BASE_CALCULO_PIS", "Base PIS", 85, kValor},
                               {"ALIQUOTA_PERCENTUAL_PIS", "% PIS", 50, "##0.00"},
                               Somada({"VALOR_PIS_NFE", "Valor PIS", 80, kValor}),
                               {"SITUACAO_TRIBUTARIA_COFINS", "CST COFINS", 60},
                               {"BASE_CALCULO_COFINS", "Base COFINS", 85, kValor},
                               {"ALIQUOTA_PERCENTUAL_COFINS", "% COFINS", 60, "##0.00"},
                               Somada({"VALOR_COFINS_NFE", "Valor COFINS", 85, kValor})});
    // Index 0 is SELECIONADO because it comes first in the table above; a column put before it
    // would receive the check box instead. The call also has to come after colunas, which creates
    // the columns.
    grd_ItensEntrada->EditColumn(0).checkBox = true;
    // The rows carry their own tax type, so no column is totalled: a sum would mix different
    // taxes. The rate has four decimals, the base and the tax two.
    colunas(grd_Tributacao, {{"TIPO_IMPOSTO", "Tipo Imposto", 80},
                             {"CODIGO_NATUREZA_OPERACAO", "Natureza", 60},
                             {"DESCRICAO_NATUREZA_OPERACAO", "Descrição", 220},
                             {"TRIBUTACAO", "Tipo", 120},
                             {"BASE_CALCULO", "Base Cálculo", 100, "#,###,###,##0.00"},
                             {"ALIQUOTA", "Alíquota", 80, "#,###,###,##0.0000"},
                             {"IMPOSTO_CREDITADO", "Valor Imposto", 100, "#,###,###,##0.00"},
                             {"OBSERVACOES", "Observações", 200}});
    // Shares the field names BASE_CALCULO, ALIQUOTA and IMPOSTO_CREDITADO with the grid above,
    // though they come from another dataset. A change to one statement leaves the other grid
    // untouched.
    colunas(grd_OutrosImpostos, {{"NOME_IMPOSTO", "Imposto", 200},
                                 {"BASE_CALCULO", "Base Cálculo", 100, "##,###,##0.00"},
                                 {"ALIQUOTA", "Alíquota", 80, "##,###,##0.0000"},
                                 {"IMPOSTO_CREDITADO", "Valor", 100, "##,###,##0.00"}});
    // VALOR_TOTAL is shown for each invoice without a total, unlike the column of the same name in
    // the item grid.
    colunas(grd_FreteNota, {{"ESPECIE", "Esp.", 45},
                            {"NOTA_ENTRADA", "Nota Entrada", 90},
                            {"SERIE", "Série", 45},
                            {"CODIGO_FORNECEDOR", "Fornecedor", 80},
                            {"RAZAO_SOCIAL", "Razão Social", 260},
                            {"VALOR_TOTAL", "Valor", 100, kValor}});
    // Three columns bear the same title "Cód.", and only their position tells them apart: each
    // code stands directly before its description. Moving a code away from its neighbour would
    // leave the user unable to tell what it belongs to.
    colunas(grd_DistribuicaoCusto, {{"CODIGO_EMPENHO", "Cód.", 70},
                                    {"DESCRICAO_EMPENHO", "Empenho", 200},
                                    {"CODIGO_OBJETO_CUSTO", "Cód.", 60},
                                    {"DESCRICAO_OBJETO_CUSTO", "Objeto Custo", 200},
                                    {"CONTA", "Cód.", 90},
                                    {"DESCRICAO_CONTA_CONTABIL", "Conta Contábil", 200},
                                    Somada({"VALOR", "Valor", 100, ",0.00"})});
    // Only the title's value is totalled; the daily interest and the fine are shown for the single
    // title.
    colunas(grd_Titulo_Pagar, {{"DATA_VENCIMENTO", "Vencimento", 85, kData},
                               {"NUMERO_TITULO", "Título", 110},
                               {"CIFRA", "Moeda", 50},
                               {"MORA_DIARIA", "Mora Diária", 80, ",0.00"},
                               {"MULTA", "Multa", 80, ",0.00"},
                               Somada({"VALOR_TITULO", "Valor", 100, ",0.00"})});
    // The value, the open part and the compensated part are all totalled, so the three sums can be
    // compared with each other. SEQUENCIAL_TITULO_RECEBER appears under "Chave" and is not the
    // number printed on the title, which is NUMERO_TITULO.
    colunas(grd_TitulosCompensados, {{"DATA_VENCIMENTO", "Vencimento", 85, kData},
                                     {"SEQUENCIAL_TITULO_RECEBER", "Chave", 70},
                                     {"NUMERO_TITULO", "Título", 110},
                                     {"CIFRA", "Moeda", 50},
                                     {"MORA_DIARIA", "Mora Diária", 80, ",0.00"},
                                     {"MULTA", "Multa", 80, ",0.00"},
                                     Somada({"VALOR", "Valor", 100, ",0.00"}),
                                     Somada({"VALOR_ABERTO", "Valor Aberto", 100, ",0.00"}),
                                     Somada({"VALOR_COMPENSADO", "Valor Compensado", 110, ",0.00"})});
    colunas(grd_HistoricoEquip,
            {{"CODIGO_BEM", "Bem", 80}, {"DESCRICAO", "Descrição", 260}, {"OBSERVACAO", "Observação", 320}});
    // VALOR is the expense amount here, as its title says, and the grid totals it over the
    // commercial invoices listed.
    colunas(grd_NotaEntradaInvoice, {{"CODIGO_EMPRESA", "Empresa", 60},
                                     {"NUMERO_INVOICE", "Número Invoice", 110},
                                     {"ID_ORDEM_VENDA", "Ordem de Venda", 100},
                                     {"DESCRICAO", "Descrição", 240},
                                     Somada({"VALOR", "Valor Despesa", 100, kValor})});
    // The apportioned amount comes first, ahead of the columns that identify the document. It is
    // totalled, as are the document and freight values, which lets the user check the
    // apportionment against them.
    colunas(grd_DocRelacionados, {Somada({"VALOR_RATEIO", "Rateio", 80, ",0.00"}),
                                  {"TIPO_DOCUMENTO", "Tipo", 90},
                                  {"ESPECIE", "Espécie", 55},
                                  {"SERIE", "Série", 45},
                                  {"NUMERO_DOCUMENTO", "Documento", 80},
                                  {"DATA_ENTRADA", "Data Entrada", 85, kData},
                                  {"DATA_EMISSAO", "Data Emissão", 85, kData},
                                  {"CLIENTE_FORNECEDOR", "Cliente/Fornecedor", 240},
                                  Somada({"VALOR_TOTAL", "Valor Documento", 100, ",0.00"}),
                                  Somada({"VALOR_FRETE", "Valor Frete", 90, ",0.00"}),
                                  {"SEQUENCIAL_ROMANEIO", "Romaneio", 70}});
    // The dataset mixes the invoice's own attachments with those of its payables; ORIGEM is the
    // column that tells the rows apart.
    colunas(grd_Anexos,
            {{"ORIGEM", "Origem", 140}, {"DESCRICAO", "Descrição", 320}, {"NOME_ARQUIVO", "Arquivo", 220}});
    colunas(grd_BoletimOcorrencia, {{"ID_BOLETIM_OCORRENCIA_DEV", "B.O.", 65},
                                    {"DATA", "Data", 80, kData},
                                    {"SEQUENCIAL_PEDIDO", "Pedido", 60},
                                    {"NF", "N.F.", 60},
                                    {"TIPO_DEVOLUCAO", "Tipo Devolução", 90}});
    // VALOR_TOTAL is left without a total in this list of orders; wrap it in Somada if a sum is
    // wanted.
    colunas(view_OrdCompAnimais, {{"ID_ORDEM_COMPRA_GADO", "Número", 60},
                                  {"PECUARISTA", "Pecuarista", 160},
                                  {"PROPRIEDADE", "Propriedade", 140},
                                  {"VALOR_TOTAL", "Valor Total", 90, kValor}});
    // CODIGO_EMPENHO is titled "Conta Contábil" here, while the cost distribution grid shows a
    // field of that name beside "Empenho". Go by the field name, not the title, when tracing a
    // value back to its statement.
    colunas(view_OC, {{"ANO_ORDEM_COMPRA", "Ano", 45},
                      {"NUMERO_ORDEM_COMPRA", "Número", 70},
                      {"CODIGO_EMPENHO", "Conta Contábil", 90},
                      {"PRAZO_PAGAMENTO", "Prazo Pagamento", 160}});
    // The zeros in the mask pad the order number to five digits: 42 is shown as 00042, and 123456
    // keeps its six digits.
    colunas(view_OrdemAbastecimento, {{"CODIGO_ORDEM_ABASTECIMENTO", "Abastecimento", 90, "#00000"},
                                      {"ID_CTE_VIAGEM", "Viagem", 70},
                                      {"DATA_EMISSAO", "Data Emissão", 85, kData}});
    // The array behind the list lives as long as this variable, that is, to the end of the method.
    // It may be passed on to colunas below but must not be kept for later.
    const std::initializer_list<ColunaGrade> divergencias = {{"TIPO", "Tipo", 45},
                                                             {"OCORRENCIA", "Ocorrência", 480},
                                                             {"VALOR_A", "Valor A", 110, kValor},
                                                             {"VALOR_B", "Valor B", 110, kValor}};
    // Both divergence grids take the same four columns, so each of their datasets has to return
    // TIPO, OCORRENCIA, VALOR_A and VALOR_B. A column added to the shared list appears in both.
    colunas(view_Conferencia, divergencias);
    colunas(view_DivergenciaCompra, divergencias);
    // "Usuário" and "Data" occur twice: the first pair belongs to the creation of the occurrence,
    // the second to its approval. As the titles are equal, the order of the columns is all that
    // distinguishes them, so the pairs must stay together and in this order.
    colunas(view_ItensOcorrencias, {{"ID_OCORRENCIAS_COMPRAS", "Ocorrência", 70},
                                    {"JUSTIFICATIVA", "Justificativa", 200},
                                    {"USUARIO_CRIACAO", "Usuário", 90},
                                    {"DATA_CRIACAO", "Data", 85, kData},
                                    {"USUARIO_APROVACAO", "Usuário", 90},
                                    {"DATA_APROVACAO", "Data", 85, kData},
                                    {"DESCRICAO", "Divergência", 220},
                                    {"DESCRICAO_TIPO_DIVERGENCIA", "Tipo", 160},
                                    {"DESCRICAO_OCORRENCIA", "Descrição", 200},
                                    {"DESCRICAO_SITUACAO", "Situação", 120}});
}

} // namespace xelpa
