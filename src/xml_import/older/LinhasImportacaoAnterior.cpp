/*
 * Lays out the columns of an older-generation import's in-memory datasets and opens them, so the
 * constructor alone leaves the rows ready to be filled. The generation passed in decides which
 * item columns exist and whether the distribution and order datasets get any. The importer and the
 * item mapping then reach the columns by name, so a name or type changed here must be changed in
 * their code too.
 */
#include "xml_import/older/LinhasImportacaoAnterior.h"

#include "xml_import/shared/CamposImportador.h"

namespace xml_import {
namespace {

using db::FieldType;

using campos::Define;
using campos::kMoeda;

// The item rows: the fields of both generations, then the second generation's own.
void CamposItensAnteriores(db::MemDataSet& ds, Geracao geracao) {
    const bool segunda = geracao == Geracao::Segunda;
    Define(ds, {{"ProdutoDe", FieldType::String, 20},
                {"ProdutoPara", FieldType::String, 20},
                {"ProdutoDescricao", FieldType::String, 40},
                {"ProdutoQtde", FieldType::BCD, 0, "#,###,##0.00"},
                {"ProdutoUnitario", FieldType::BCD, 0, kMoeda},
                {"ProdutoValor", FieldType::BCD, 0, kMoeda},
                {"CfopDe", FieldType::String, 20},
                {"CfopPara", FieldType::String, 20}});
    // The definition is split in two around this column so that it comes right after CfopPara in
    // the second generation's field order.
    if (segunda)
        Define(ds, {{"AgruparMaterial", FieldType::String, 20}});
    // CofinsDe and CofinsPara serve PIS and COFINS together. For an NF-e the mapping writes the
    // COFINS situation into CofinsDe and then the PIS one over it, so COFINS 01 with PIS 50 leaves
    // 50, while CofinsPara follows the COFINS situation unless the automatic rules apply.
    Define(ds, {{"IcmsDe", FieldType::String, 20},
                {"IcmsPara", FieldType::String, 20},
                {"IpiDe", FieldType::String, 20},
                {"IpiPara", FieldType::String, 20},
                {"CofinsDe", FieldType::String, 20},
                {"CofinsPara", FieldType::String, 20},
                {"AliquotaIPI", FieldType::BCD},
                {"AliquotaIcms", FieldType::BCD},
                {"ReducaoIcms", FieldType::BCD},
                {"AliquotaPis", FieldType::BCD},
                {"AliquotaCofins", FieldType::BCD},
                {"AliquotaIcmsST", FieldType::BCD},
                {"BaseCalculoIcms", FieldType::BCD},
                {"ValorIcms", FieldType::BCD},
                {"BaseCalculoIcmsST", FieldType::BCD},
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
                {"UnidadeMedida", FieldType::String, 20},
                {"DescricaoProdutoPara", FieldType::String, segunda ? 60 : 40},
                {"UnidadeMaterial", FieldType::String, 20},
                {"FatorConversao", FieldType::BCD},
                {"QuantidadeConvertida", FieldType::BCD, 0, "#,0.000"},
                {"CodigoAlmoxarifado", FieldType::LargeInt},
                {"AplicacaoDireta", FieldType::Integer}});
    if (!segunda)
        return;
    // The mapping writes id_item and ProdutoValorLiquido only in its second-generation branches,
    // because the first has no such fields. For an NF-e the net value leaves freight out: value
    // 100, discount 10, other expenses 5 and freight 8 give 95.
    Define(ds, {{"id_item", FieldType::Integer},
                {"ProdutoValorLiquido", FieldType::BCD, 0, kMoeda},
                {"QuantidadeCompra", FieldType::BCD, 0, "#,0.000"},
                {"UnidadeEstoque", FieldType::String, 20},
                {"id_parametro_imp_ent_ICMS", FieldType::LargeInt},
                {"id_parametro_imp_ent_IPI", FieldType::LargeInt},
                {"id_parametro_imp_ent_PISCOFINS", FieldType::LargeInt}});
}

// One definition serves both the distribution and its save-time copy, so their columns cannot
// drift apart.
void CamposDistribuicaoAnterior(db::MemDataSet& ds) {
    Define(ds, {{"CodigoContaContabil", FieldType::LargeInt},
                {"ContaContabil", FieldType::String, 100},
                {"CodigoObjetoCusto", FieldType::String, 7},
                {"ObjetoCusto", FieldType::String, 19},
                {"Valor", FieldType::BCD, 0, kMoeda},
                {"ProdutoPara", FieldType::String, 20},
                {"CodigoAlmoxarifado", FieldType::LargeInt},
                {"id_item", FieldType::Integer}});
}

} // namespace

LinhasImportacaoAnterior::LinhasImportacaoAnterior(Geracao geracao)
    : m_geracao(geracao) {
    CamposItensAnteriores(RxMemoryData, geracao);
    Define(RxMTitulos, {{"Fornecedor", FieldType::LargeInt},
                        {"RazaoSocial", FieldType::String, 100},
                        {"NumeroDuplicata", FieldType::String, 7},
                        {"Valor", FieldType::BCD, 0, kMoeda},
                        {"Sequencial", FieldType::Integer},
                        {"DataVencimento", FieldType::Date},
                        {"Aprovado", FieldType::Integer}});
    // Issue date and value are text here, unlike the payables' Date and BCD columns, so comparing
    // or adding them needs a conversion first.
    Define(RxMemoryDocRelacionados, {{"Nota", FieldType::LargeInt},
                                     {"DataEmissao", FieldType::String, 100},
                                     {"especie", FieldType::String, 7},
                                     {"serie", FieldType::String, 19},
                                     {"chaveacesso", FieldType::String, 44},
                                     {"Mod", FieldType::String, 20},
                                     {"Valor", FieldType::String, 20}});
    // Opening comes after the definitions, and the item mapping appends rows without opening
    // anything itself.
    for (db::MemDataSet* ds : {&RxMemoryData, &RxMTitulos, &RxMemoryDocRelacionados})
        ds->Open();
    if (geracao == Geracao::Primeira)
        return;
    // The mapping skips a document amount that is absent, so such a field keeps what the new row
    // started with.
    ZeraAliquotasDeItemNovo(RxMemoryData);
    CamposDistribuicaoAnterior(RxMDistribuicaoCusto);
    CamposDistribuicaoAnterior(RxMDistribuicaoCustoAux);
    // The mapping adds a row for each NF-e item that names an order, without checking for an
    // existing one, so two items naming the same order append it twice.
    Define(RxMemoryOrdemCompra, {{"NUMERO_ORDEM_COMPRA", FieldType::String, 15}});
    for (db::MemDataSet* ds : {&RxMDistribuicaoCusto, &RxMDistribuicaoCustoAux, &RxMemoryOrdemCompra})
        ds->Open();
}

} // namespace xml_import
