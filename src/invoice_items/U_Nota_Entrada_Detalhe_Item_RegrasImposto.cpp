/*
 * Shows three tax rules side by side, each in a vertical grid with one row per field, without
 * writing anything. The constructor builds a query, a data source and the grid rows for each tax,
 * but opens nothing. ChamaTela stores the three rule ids and runs the form modally; FormShow then
 * binds each id to its query and opens it, so one instance can be shown again with other ids. The
 * select lists and the row lists must be kept in step, since the rows name the fields they show.
 */
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Decimal.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBVerticalGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/ModalRunner.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"

#include <QGroupBox>
#include <QResizeEvent>

namespace invoice_items {

// Starts null, and nothing in this class sets or clears it: the screen that wants the form must
// create the instance and assign it before calling ChamaTela.
TF_Nota_Entrada_Detalhe_Item_RegrasImposto* F_Nota_Entrada_Detalhe_Item_RegrasImposto = nullptr;

namespace {

// Two decimals and grouped thousands, for the rows marked as taxa: a rate of 7 is shown with two
// zero decimals instead of a bare 7.
const QString kTaxa = QStringLiteral("#,0.00");

// The codes are turned into text in the SQL, and a code outside a CASE list comes out Null,
// leaving the row blank. The calculation form is the exception: its ELSE takes every value but
// 'D', Null included, so a rule with nothing recorded reads 'Base Única (Por Fora)'. The category
// is an inner join, so a rule whose category is missing returns no row. The literals are glued
// together as they stand, so each piece must keep its leading spaces.
const QString kSqlIcms = QStringLiteral(
    "SELECT i.id_parametro_imp_ent_icms, i.sequencial_categoria_entrada,"
    "       c.descricao AS descricao_categoria_entrada, i.uf_origem, i.uf_destino,"
    "       CASE i.natureza_estabelecimento WHEN 1 THEN 'Distribuidor' WHEN 2 THEN 'Fabricante'"
    "            WHEN 3 THEN 'Operador Logístico' WHEN 4 THEN 'Importador' END AS descricao_natureza,"
    "       CASE i.enquadramento_estabelecimento WHEN 1 THEN 'Consumidor' WHEN 2 THEN 'Simples Nacional'"
    "            END AS descricao_enquadramento,"
    "       f.codigo_ncm, i.data_inicial, i.data_final, i.codigo_natureza_operacao,"
    "       i.codigo_situacao_tributaria, i.aliquota, i.aliquota_reducao, i.perc_st_interno, i.perc_st_mva,"
    "       i.perc_st_reducao, i.aliquota_diferimento, i.usuario_criacao, i.data_criacao,"
    "       i.usuario_alteracao, i.data_alteracao, i.aliquota_origem, i.aliquota_icms_interno,"
    "       i.aliquota_diferencial, i.difal_forma_calculo,"
    "       CASE WHEN i.difal_forma_calculo = 'D' THEN 'Base Dupla (Por Dentro)'"
    "            ELSE 'Base Única (Por Fora)' END AS descricao_difal_forma_calculo,"
    "       0 AS selecionado"
    "  FROM xelpa_fis.parametro_imp_ent_icms i"
    "  JOIN xelpa_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = "
    "i.sequencial_categoria_entrada"
    "  LEFT JOIN xelpa_fis.classificacao_fiscal f ON f.id_classificacao_fiscal = i.id_classificacao_fiscal"
    " WHERE i.id_parametro_imp_ent_icms = :id_parametro_imp_ent_icms");

// The supplier of a rule's entity: the first one registered for it.
const QString kFornecedor =
    QStringLiteral("  LEFT JOIN LATERAL (SELECT fo.razao_social, fo.cgc FROM xelpa_mat.fornecedor fo"
                   "                      WHERE fo.id_entidade = r.id_entidade"
                   "                      ORDER BY fo.codigo_fornecedor LIMIT 1) fo ON true");

// The constructor puts kFornecedor in place of %1. That fragment refers to r.id_entidade, so the
// rule table must keep the alias r and stand before it. Its LIMIT 1 keeps an entity registered as
// several suppliers from repeating the rule, and the left join on true keeps the rule when its
// entity has no supplier or is Null.
const QString kSqlIpi = QStringLiteral(
    "SELECT r.id_parametro_imp_ent_ipi, r.sequencial_categoria_entrada,"
    "       c.descricao AS descricao_categoria_entrada, r.id_entidade, fo.cgc, fo.razao_social, f.codigo_ncm,"
    "       r.data_inicial, r.data_final, r.codigo_situacao_tributaria, r.aliquota, r.usuario_criacao,"
    "       r.data_criacao, r.usuario_alteracao, r.data_alteracao, 0 AS selecionado"
    "  FROM xelpa_fis.parametro_imp_ent_ipi r"
    "  JOIN xelpa_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = "
    "r.sequencial_categoria_entrada"
    "%1"
    "  LEFT JOIN xelpa_fis.classificacao_fiscal f ON f.id_classificacao_fiscal = r.id_classificacao_fiscal"
    " WHERE r.id_parametro_imp_ent_ipi = :id_parametro_imp_ent_ipi");

// The codes of enquadramento_estabelecimento do not mean the same as in kSqlIcms: 1 is 'Pessoa
// Jurídica' here and 'Consumidor' there, so the two CASE lists cannot be shared. The supplier
// comes in through %1 as in kSqlIpi.
const QString kSqlPisCofins = QStringLiteral(
    "SELECT r.id_parametro_imp_ent_piscofins, r.sequencial_categoria_entrada,"
    "       c.descricao AS descricao_categoria_entrada, r.id_entidade, fo.cgc, fo.razao_social,"
    "       CASE r.enquadramento_estabelecimento WHEN 1 THEN 'Pessoa Jurídica' WHEN 2 THEN 'Pessoa Física'"
    "            WHEN 3 THEN 'Consumidor Final' END AS descricao_enquadramento,"
    "       f.codigo_ncm, r.data_inicial, r.data_final, r.codigo_base_credito, r.codigo_tipo_credito,"
    "       r.codigo_situacao_tributaria, r.aliquota_pis, r.aliquota_cofins, r.credito_presumido,"
    "       r.usuario_criacao, r.data_criacao, r.usuario_alteracao, r.data_alteracao, 0 AS selecionado"
    "  FROM xelpa_fis.parametro_imp_ent_piscofins r"
    "  JOIN xelpa_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = "
    "r.sequencial_categoria_entrada"
    "%1"
    "  LEFT JOIN xelpa_fis.classificacao_fiscal f ON f.id_classificacao_fiscal = r.id_classificacao_fiscal"
    " WHERE r.id_parametro_imp_ent_piscofins = :id_parametro_imp_ent_piscofins");

// One row of a vertical grid. It holds bare pointers, which is enough because the lists are made
// of string literals and Linhas turns them into QString at once.
struct Linha {
    // The column's name or alias as the select gives it, in plain ASCII.
    const char* campo;
    // The caption, with accents, hence read as UTF-8.
    const char* titulo;
    // True for a number to be shown with kTaxa; false leaves the format empty.
    bool taxa;
};

// Adds the rows in the order of the list, which is the order on screen. The field name is put in
// upper case, so {"aliquota", "Alíquota", true} becomes a row on ALIQUOTA with the kTaxa format.
// The caption must go through fromUtf8: read as Latin-1, its accented letter would turn into two
// characters.
void Linhas(ui::DBVerticalGrid* grid, std::initializer_list<Linha> linhas) {
    for (const Linha& l : linhas)
        grid->AddRow({QString::fromLatin1(l.campo).toUpper(), QString::fromUtf8(l.titulo),
                      l.taxa ? kTaxa : QString()});
}

// Makes the data source of a query and gives it an object name. It is created with dono and is not
// deleted by this class.
db::DataSource* Fonte(QObject* dono, const char* nome, db::Query* q) {
    auto* ds = new db::DataSource(dono, q);
    ds->setObjectName(QLatin1String(nome));
    return ds;
}

// Closing first lets the same query be run again with another id; without it, a second showing
// could keep the rule of the first. The parameter name must be the one written in the query's
// WHERE.
void Reabre(db::Query* q, const char* parametro, core::Chave id) {
    q->Close();
    q->ParamByName(QLatin1String(parametro)).SetAsChave(id);
    q->Open();
}

} // namespace

// The order of the steps counts: SetupClient comes before the grids are used, each query exists
// before the data source built on it, and the data sources exist before BindDataControls runs. No
// query is opened here, since the rule ids only arrive with ChamaTela.
TF_Nota_Entrada_Detalhe_Item_RegrasImposto::TF_Nota_Entrada_Detalhe_Item_RegrasImposto(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto"));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Item_RegrasImposto&>(*this));

    Q_ICMS = xelpa::ConsultaDaTela(this, "Q_ICMS", nullptr, kSqlIcms);
    // The supplier fragment is filled in here, and not in the constants, so that the IPI and
    // PIS/COFINS queries share a single text of it.
    Q_IPI = xelpa::ConsultaDaTela(this, "Q_IPI", nullptr, kSqlIpi.arg(kFornecedor));
    Q_PISCOFINS = xelpa::ConsultaDaTela(this, "Q_PISCOFINS", nullptr, kSqlPisCofins.arg(kFornecedor));
    DS_ICMS = Fonte(this, "DS_ICMS", Q_ICMS);
    DS_IPI = Fonte(this, "DS_IPI", Q_IPI);
    DS_PISCOFINS = Fonte(this, "DS_PISCOFINS", Q_PISCOFINS);
    ui::BindDataControls(this);

    // Every field listed must be a column of kSqlIcms. The reverse is not needed: selecionado and
    // the raw difal_forma_calculo are selected but have no row, the latter being shown through its
    // description.
    Linhas(GridICMS, {{"id_parametro_imp_ent_icms", "Código Regra", false},
                      {"sequencial_categoria_entrada", "Código Categoria", false},
                      {"descricao_categoria_entrada", "Categoria", false},
                      {"uf_origem", "UF Origem", false},
                      {"uf_destino", "UF Destino", false},
                      {"descricao_natureza", "Natureza", false},
                      {"descricao_enquadramento", "Enquadramento", false},
                      {"codigo_ncm", "NCM", false},
                      {"data_inicial", "Data Inicial", false},
                      {"data_final", "Data Final", false},
                      {"codigo_natureza_operacao", "CFOP", false},
                      {"codigo_situacao_tributaria", "CST", false},
                      {"aliquota", "Alíquota", true},
                      {"aliquota_reducao", "Redução", true},
                      {"perc_st_interno", "ST Interna", true},
                      {"perc_st_mva", "ST MVA", true},
                      {"perc_st_reducao", "ST Redução", true},
                      {"aliquota_diferimento", "Alíquota Diferimento", true},
                      {"usuario_criacao", "Usuário Criação", false},
                      {"data_criacao", "Data Criação", false},
                      {"usuario_alteracao", "Usuário Alteração", false},
                      {"data_alteracao", "Data Alteração", false},
                      {"aliquota_origem", "Alíquota Origem", true},
                      {"aliquota_icms_interno", "Alíq. ICMS Interno", true},
                      {"aliquota_diferencial", "Alíquota Diferencial", true},
                      {"descricao_difal_forma_calculo", "Forma Cálculo", false}});
    // The row titled Fornecedor shows the entity's id stored in the rule, while the CNPJ and the
    // name come from the supplier found for it. The id can therefore be filled in with those two
    // blank.
    Linhas(GridIPI, {{"id_parametro_imp_ent_ipi", "Código Regra", false},
                     {"sequencial_categoria_entrada", "Código Categoria", false},
                     {"descricao_categoria_entrada", "Categoria", false},
                     {"id_entidade", "Fornecedor", false},
                     {"cgc", "CNPJ", false},
                     {"razao_social", "Razão Social", false},
                     {"codigo_ncm", "NCM", false},
                     {"data_inicial", "Data Inicial", false},
                     {"data_final", "Data Final", false},
                     {"codigo_situacao_tributaria", "CST", false},
                     {"aliquota", "Alíquota", true},
                     {"usuario_criacao", "Usuário Criação", false},
                     {"data_criacao", "Data Criação", false},
                     {"usuario_alteracao", "Usuário Alteração", false},
                     {"data_alteracao", "Data Alteração", false}});
    // PIS and COFINS share one rule and so one grid, with a rate row for each; the presumed credit
    // is formatted as a rate too.
    Linhas(GridPISCOFINS, {{"id_parametro_imp_ent_piscofins", "Código Regra", false},
                           {"sequencial_categoria_entrada", "Código Categoria", false},
                           {"descricao_categoria_entrada", "Categoria", false},
                           {"id_entidade", "Fornecedor", false},
                           {"cgc", "CNPJ", false},
                           {"razao_social", "Razão Social", false},
                           {"descricao_enquadramento", "Enquadramento", false},
                           {"codigo_ncm", "NCM", false},
                           {"data_inicial", "Data Inicial", false},
                           {"data_final", "Data Final", false},
                           {"codigo_base_credito", "Base de Crédito", false},
                           {"codigo_tipo_credito", "Tipo de Crédito", false},
                           {"codigo_situacao_tributaria", "CST", false},
                           {"aliquota_pis", "Alíquota PIS", true},
                           {"aliquota_cofins", "Alíquota COFINS", true},
                           {"credito_presumido", "Crédito Presumido", true},
                           {"usuario_criacao", "Usuário Criação", false},
                           {"data_criacao", "Data Criação", false},
                           {"usuario_alteracao", "Usuário Alteração", false},
                           {"data_alteracao", "Data Alteração", false}});
}

// The ids are stored before the form is shown because FormShow reads them from the fields. The
// call returns only after the modal run ends, and the ids stay in the fields until the next call.
void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::ChamaTela(core::Chave ID_ParametroICMS,
                                                           core::Chave ID_ParametroIPI,
                                                           core::Chave ID_ParametroPISCOFINS) {
    vID_ParametroICMS = ID_ParametroICMS;
    vID_ParametroIPI = ID_ParametroIPI;
    vID_ParametroPISCOFINS = ID_ParametroPISCOFINS;
    ui::ShowModal(this);
    close();
}

// Each show reads the three rules again, so a rule changed since the last showing appears with its
// new values. The queries are independent: a tax whose id finds no rule leaves the other two grids
// untouched.
void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::FormShow() {
    TF_Single_Form5::FormShow();
    Reabre(Q_ICMS, "id_parametro_imp_ent_icms", vID_ParametroICMS);
    Reabre(Q_IPI, "id_parametro_imp_ent_ipi", vID_ParametroIPI);
    Reabre(Q_PISCOFINS, "id_parametro_imp_ent_piscofins", vID_ParametroPISCOFINS);
}

void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::resizeEvent(QResizeEvent* e) {
    TF_Single_Form5::resizeEvent(e);
    // Three equal groups across the form.
    const int largura = (width() - 100) / 3;
    // Below a width of 100 the result can turn negative, for instance -16 for a width of 50. A
    // widget's width cannot be negative, so it is held at 0.
    for (QGroupBox* g : {GroupBoxICMS, GroupBoxIPI, GroupBoxPISCOFINS})
        g->setFixedWidth(qMax(0, largura));
}

} // namespace invoice_items
