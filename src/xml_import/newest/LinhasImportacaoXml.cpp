/*
 * Builds the in-memory row sets that the import fills and edits: items, payment titles, cost
 * distribution, related documents, purchase orders, occurrence reports and cattle orders. The
 * constructor gives each set its fields, attaches the rules of the title rows, and opens the sets
 * at the end. Code elsewhere reaches the fields by their text names, as the side searches do, so
 * renaming one here breaks such lookups at run time and not at compile time.
 */
#include "xml_import/newest/LinhasImportacaoXml.h"

#include "platform/core/Exception.h"
#include "xml_import/shared/CamposImportador.h"

namespace xml_import {
namespace {

using db::FieldType;

using campos::Campo;
using campos::Define;
using campos::kMoeda;

// The item rows' fields.
void DefineItensXml(db::MemDataSet& ds) {
    // Each entry gives name and type, then where needed a size for text or a display format for
    // numbers; the 0 in BCD entries only fills the size position so that a format can follow.
    // Quantities, rates and amounts are BCD, which holds decimal fractions exactly: 0.10 added
    // three times is 0.30. The format affects how a value is shown, so a field displayed with two
    // decimals may hold more.
    Define(ds, {{"ProdutoDe", FieldType::String},
                {"ProdutoPara", FieldType::String},
                {"ProdutoDescricao", FieldType::String, 40},
                {"ProdutoQtde", FieldType::BCD, 0, "#,###,##0.00"},
                {"ProdutoUnitario", FieldType::BCD, 0, kMoeda},
                {"ProdutoValor", FieldType::BCD, 0, kMoeda},
                {"ProdutoValorLiquido", FieldType::BCD, 0, kMoeda},
                {"UnidadeMedida", FieldType::String},
                {"DescricaoProdutoPara", FieldType::String, 60},
                {"UnidadeMaterial", FieldType::String},
                {"FatorConversao", FieldType::BCD},
                {"QuantidadeConvertida", FieldType::BCD, 0, "#,0.000"},
                {"QuantidadeCompra", FieldType::BCD, 0, "#,0.000"},
                {"UnidadeEstoque", FieldType::String},
                {"QtdeCxPc", FieldType::Integer},
                {"CodigoAlmoxarifado", FieldType::LargeInt},
                {"AplicacaoDireta", FieldType::Integer},
                {"id_item", FieldType::Integer},
                {"SequencialNotaSaida", FieldType::Integer},
                {"CfopDe", FieldType::String},
                {"CfopPara", FieldType::String},
                {"IcmsDe", FieldType::String},
                {"IcmsPara", FieldType::String},
                {"IpiDe", FieldType::String},
                {"IpiPara", FieldType::String},
                {"CofinsDe", FieldType::String},
                {"CofinsPara", FieldType::String},
                {"AliquotaIcms", FieldType::BCD, 0, ",00.00"},
                {"ReducaoIcms", FieldType::BCD},
                {"AliquotaIPI", FieldType::BCD, 0, ",00.00"},
                {"AliquotaPis", FieldType::BCD, 0, ",00.0000"},
                {"AliquotaCofins", FieldType::BCD, 0, ",00.0000"},
                {"BaseCalculoIcms", FieldType::BCD},
                {"ValorIcms", FieldType::BCD},
                {"BaseCalculoIcmsST", FieldType::BCD},
                {"AliquotaIcmsST", FieldType::BCD},
                {"ValorIcmsST", FieldType::BCD},
                {"BaseCalculoIPI", FieldType::BCD},
                {"ValorIPI", FieldType::BCD},
                {"BaseCalculoPIS", FieldType::BCD},
                {"ValorPIS", FieldType::BCD},
                {"BaseCalculoCofins", FieldType::BCD},
                {"ValorCofins", FieldType::BCD},
                {"DescontoItem", FieldType::BCD},
                {"ValorFrete", FieldType::BCD},
                {"DespesasAcessorias", FieldType::BCD},
                {"PctReducaoAliq", FieldType::Integer},
                {"id_parametro_imp_ent_ICMS", FieldType::LargeInt},
                {"id_parametro_imp_ent_IPI", FieldType::LargeInt},
                {"id_parametro_imp_ent_PISCOFINS", FieldType::LargeInt},
                {"FORMATO_ICMS_ST_RETIDO", FieldType::Integer},
                {"BASE_CALCULO_ICMS_ST_RETIDO", FieldType::BCD},
                {"ALIQUOTA_ICMS_ST_RETIDO", FieldType::BCD},
                {"ALIQUOTA_RED_ICMS_ST_RETIDO", FieldType::BCD},
                {"VALOR_ICMS_ST_RETIDO", FieldType::BCD},
                {"AgruparMaterial", FieldType::String},
                {"NotaRemessa", FieldType::Integer}});
    // Called after Define, once the fields of the set exist.
    ZeraAliquotasDeItemNovo(ds);
}

// One definition serves both distribution sets, so their rows have the same layout and can be
// copied field by field. ProdutoPara, CodigoAlmoxarifado and id_item have the same names and types
// as in the item rows; keep them in step when changing either list.
void DefineDistribuicaoXml(db::MemDataSet& ds) {
    Define(ds, {{"CodigoContaContabil", FieldType::LargeInt},
                {"ContaContabil", FieldType::String, 100},
                {"CodigoObjetoCusto", FieldType::String, 7},
                {"ObjetoCusto", FieldType::String, 19},
                {"Valor", FieldType::BCD, 0, kMoeda},
                {"ProdutoPara", FieldType::String},
                {"CodigoAlmoxarifado", FieldType::LargeInt},
                {"id_item", FieldType::Integer}});
}

} // namespace

// Order matters here: fields and handlers are set up first and the sets are opened last. The
// handlers capture this, so they are valid only while the object stays at the same address.
LinhasImportacaoXml::LinhasImportacaoXml() {
    DefineItensXml(RxMemoryData);
    Define(RxMTitulos, {{"Fornecedor", FieldType::LargeInt},
                        {"RazaoSocial", FieldType::String, 100},
                        {"NumeroDuplicata", FieldType::String, 7},
                        {"DataVencimento", FieldType::Date},
                        {"Valor", FieldType::BCD, 0, kMoeda},
                        {"Sequencial", FieldType::Integer},
                        {"Aprovado", FieldType::Integer},
                        {"Adiantamento", FieldType::Integer},
                        {"SequencialTitulo", FieldType::LargeInt}});
    // A calculated field is not entered or stored by callers; its text is produced by the
    // OnCalcFields handler below. It is added separately because it needs a field kind in addition
    // to type and size.
    RxMTitulos.AddField(QStringLiteral("AdiantamentoDescricao"), FieldType::String, 40,
                        db::FieldKind::Calculated);
    // Derives the text from the Adiantamento number: 1 gives "Adiantamento", and 0 or another
    // number gives an empty text. The number remains the value to test in code.
    RxMTitulos.OnCalcFields += [this](db::DataSet&) {
        RxMTitulos.FieldByName(QStringLiteral("AdiantamentoDescricao"))
            .SetAsString(RxMTitulos.FieldByName(QStringLiteral("Adiantamento")).AsInteger() == 1
                             ? QStringLiteral("Adiantamento")
                             : QString());
    };
    // New rows start as ordinary titles. With Adiantamento at 0 they stay editable, and code
    // reading either field finds a number instead of null; whoever adds an advance has to set the
    // 1 itself.
    RxMTitulos.OnNewRecord += [this](db::DataSet&) {
        RxMTitulos.FieldByName(QStringLiteral("Adiantamento")).SetAsInteger(0);
        RxMTitulos.FieldByName(QStringLiteral("Sequencial")).SetAsInteger(0);
    };
    // An advance row is what the advance title gives: it cannot be edited (refused silently).
    RxMTitulos.BeforeEdit += [this](db::DataSet&) {
        // Only the value 1 blocks the edit, and Abort stops it before the row enters edit state.
        // This handler covers editing alone, not deleting a row.
        if (RxMTitulos.FieldByName(QStringLiteral("Adiantamento")).AsInteger() == 1)
            core::Abort();
    };
    DefineDistribuicaoXml(RxMDistribuicaoCusto);
    DefineDistribuicaoXml(RxMDistribuicaoCustoAux);
    // DataEmissao and Valor are text here, unlike the typed dates and amounts of the other sets,
    // so they must be converted before being compared or added. The 44 characters of chaveacesso
    // are the length of an NF-e access key.
    Define(RxMemoryDocRelacionados, {{"Nota", FieldType::LargeInt},
                                     {"DataEmissao", FieldType::String, 100},
                                     {"especie", FieldType::String, 7},
                                     {"serie", FieldType::String, 19},
                                     {"chaveacesso", FieldType::String, 44},
                                     {"Mod", FieldType::String},
                                     {"Valor", FieldType::String},
                                     {"NotaNaoEncontrada", FieldType::Integer},
                                     {"sequencial_nota", FieldType::LargeInt},
                                     {"tipo_doc", FieldType::String, 10},
                                     {"situacao", FieldType::String, 30}});
    // The order number is text, so it compares as text: "10" sorts before "9". The year is a
    // separate number.
    Define(RxMemoryOrdemCompra, {{"NUMERO_ORDEM_COMPRA", FieldType::String, 15},
                                 {"ANO_ORDEM_COMPRA", FieldType::LargeInt},
                                 {"CODIGO_EMPENHO", FieldType::LargeInt},
                                 {"PRAZO_PAGAMENTO", FieldType::String, 40}});
    // The names repeat the column names of the query in btnAdicionaBOClick, which copies them one
    // to one. The sizes fit its texts: 3 for "Sim" or "Não", 8 for "Integral", the longer of the
    // two return types.
    Define(RxMemoryBO, {{"ID_BOLETIM_OCORRENCIA_DEV", FieldType::LargeInt},
                        {"DATA", FieldType::DateTime},
                        {"SEQUENCIAL_PEDIDO", FieldType::LargeInt},
                        {"DESC_RECEPCAO_FISICA", FieldType::String, 3},
                        {"NF", FieldType::LargeInt},
                        {"TIPO_DEVOLUCAO", FieldType::String, 8}});
    // btnAdicionaOcAnimaisClick fills the order, the two names and the total. The total is kept as
    // a number and formatted only for display, so it can be added up.
    Define(RxMemoryOcAnimais, {{"ID_NOTA_ENTRADA_ORD_COMP_GADO", FieldType::LargeInt},
                               {"SEQUENCIAL_NOTA_ENTRADA", FieldType::LargeInt},
                               {"ID_ORDEM_COMPRA_GADO", FieldType::LargeInt},
                               {"PECUARISTA", FieldType::String, 100},
                               {"PROPRIEDADE", FieldType::String, 40},
                               {"VALOR_TOTAL", FieldType::BCD, 0, kMoeda}});
    // Opens the sets that Todas lists, after their fields and handlers are in place. A new row set
    // must be added to that list too, or this loop will leave it closed.
    for (db::MemDataSet* ds : Todas())
        ds->Open();
}

} // namespace xml_import
