#pragma once
// The import save's item steps, without a screen: what the save writes of the items inside its unit
// of work, and the checks of it that can refuse, which run before the unit opens (no dialog while the
// unit holds writes).
//
// Before the unit (`Prepara`): the item rows of the grid folded into one item per material and
// shipment invoice (RxMemoryDataAux, the "Agrupar Qtde*" rule), the quantity, warehouse and unit
// checks, each item's credit decisions for IPI, ICMS, ST, PIS and COFINS, and the payables' order
// and suppliers. Inside the unit (`Grava`), each kind of row in one statement for all rows: the
// supplier's product codes, the unit conversions and the category's remembered CFOP and situation
// codes (stored through NormalizaDepara, the forms the item mapping looks them up by), the item rows,
// the CT-e freight parameter, the cost rows, the purchase-order deliveries and the payables with
// their cost and approval.

#include "platform/core/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class MemDataSet;
}

namespace xml_import {

class DocumentoXml;
class ImportadorXml;
struct CategoriaGravacao;

// What the item steps read of an importer; each generation's importer gives its own (`Do` the
// newest's). The datasets are the importer's: the item grid, the grouped items it fills, the payables
// and, where the generation keeps one, the cost distribution (null: none).
struct FonteItensGravacao {
    db::MemDataSet* itens = nullptr;        // RxMemoryData
    db::MemDataSet* agrupados = nullptr;    // RxMemoryDataAux
    db::MemDataSet* titulos = nullptr;      // RxMTitulos
    db::MemDataSet* distribuicao = nullptr; // RxMDistribuicaoCusto
    const DocumentoXml* documento = nullptr;
    double empresa = 0, categoria = 0;
    double fornecedor = 0; // the supplier the product codes are remembered for
    QString numeroNota, valorTotal;
    core::Decimal totalNota;
    bool multiCte = false, impostoAutomatico = false, retornoRemessa = false;
    // The listed purchase orders' :chave_ordens, written into the IN-list; nothing when none is listed.
    std::function<std::optional<QVariantMap>()> ordens;

    static FonteItensGravacao Do(ImportadorXml& importador);
};

// How a generation turns its grid into items, where the generations differ; the defaults are the
// newest importer's rules.
struct RegrasItensGravacao {
    // One item per own material with the codes, units, warehouse and rates of its first row, the
    // quantities, values, bases and taxes added, no expenses or freight carried; a first row without
    // converted quantity is refused unless the category is a complement (an empty one always). Else
    // the newest importer's grouping (material and shipment invoice, "Agrupar Qtde*").
    bool porMaterialPrimeiraLinha = false;
    // The taxes as the document gives them (no IPI, PIS or COFINS value computed from base and rate),
    // a CT-e's bases filled as an NF-e's, and every base still zero (the ST one and an IPI without
    // credit included) the item's value less its discount.
    bool impostosDoDocumento = false;
    // The item row: VALOR_TOTAL with the IPI, QUANTIDADE_CONVERSAO only with a converted quantity,
    // VALOR_IPI the document's IPI also when credited, SITUACAO_TRIBUTARIA_ICMS empty, the PIS and
    // COFINS values not released, DESTACA_IPI_BASE_CALCULO_ICMS from the material. Off: the net value,
    // the document's quantity, the IPI in VALOR_IPI only without credit, the ICMS situation in both
    // columns, every value released, no IPI in the ICMS base.
    bool linhaDoItemAtual = true;
    // The CT-e freight parameter of every item whose description the category does not remember yet,
    // with that item's own values; else one, of the first item.
    bool parametroCtePorItem = false;
    // The payables' collection place falls back to the company's own for payables
    // (PARAMETROS.CODIGO_EMPRESA_LOCAL_TIT_PAGAR) before the company itself.
    bool localCobrancaDaEmpresa = false;
};

// A cost row of an item that the generation's own rules made (not in its distribution dataset).
struct CustoGravacao {
    QVariant material, almoxarifado, objeto, empenho;
    core::Decimal valor;
};

// One item of the invoice: a group of grid rows of one material and shipment invoice, with the
// values its ITEM_ENTRADA row is written with.
struct ItemGravacao {
    // Folded from the grid rows.
    QVariant material, notaSaida, almoxarifado, aplicacaoDireta, qtdeCxPc;
    QVariant idIcms, idIpi, idPisCofins, formatoSt;
    QString descricao, unidadeMedida, unidadeMaterial, unidadeEstoque;
    QString cfopPara, icmsPara, ipiPara, cofinsPara;
    core::Decimal quantidade, quantidadeConvertida, quantidadeCompra, fatorConversao, valor, unitario;
    core::Decimal aliquotaIcms, aliquotaIcmsSt, aliquotaIpi, aliquotaPis, aliquotaCofins, reducaoIcms;
    core::Decimal baseIcms, valorIcms, baseIcmsSt, valorIcmsSt, baseIpi, valorIpi, basePis, valorPis,
        baseCofins, valorCofins, desconto, despesas, frete;
    core::Decimal baseStRetido, aliquotaStRetido, reducaoStRetido, valorStRetido;
    // The description of the supplier's first line (ProdutoDescricao): a CT-e parameter's key.
    QString descricaoDe;
    // The item row's credit decisions.
    int creditaIpi = 0, creditaIcms = 0, creditaIcmsSt = 0, creditaPis = 0, creditaCofins = 0;
    core::Decimal aliquotaIpiNfe, baseCalculoIpi, valorIpiNfe, icms, aliquotaIcmsNfe, valorIcmsNfe,
        baseCalculoIcms;
    core::Decimal aliquotaPisNfe, aliquotaCofinsNfe, valorPisNfe, valorCofinsNfe, baseCalculoPis,
        baseCalculoCofins;
};

class GravacaoItensXml {
public:
    GravacaoItensXml(ImportadorXml& importador, const CategoriaGravacao& categoria, bool nfe);
    // Another generation's importer, with its own rules.
    GravacaoItensXml(FonteItensGravacao fonte, const CategoriaGravacao& categoria, bool nfe,
                     RegrasItensGravacao regras);

    // Before the unit: groups the items, checks them (a quantity missing, a warehouse the material
    // may not use, an unknown unit) and decides their credits; orders the payables and checks their
    // suppliers. A failure raises its text (the save wraps it); the warehouse refusal on screen is a
    // dialog, and the save then stops silently.
    void Prepara(const QDate& dataEntrada);
    // Inside the unit, after the invoice row `nota`: every write of the items, costs, deliveries and
    // payables.
    void Grava(double nota);

    // The items as grouped and decided (after Prepara).
    const std::vector<ItemGravacao>& Itens() const { return m_itens; }
    // Cost rows written with the distribution's (after Prepara, before Grava).
    void DefineCustos(std::vector<CustoGravacao> custos) { m_custos = std::move(custos); }

private:
    void agrupa();
    void agrupaPorMaterial();
    void verificaItens();
    void decideCreditos();
    void ordenaTitulos();

    void gravaProdutosFornecedor();
    void gravaConversoes();
    void gravaDepara();
    void gravaItens(double nota);
    void gravaParametroCte();
    void gravaCustos(double nota);
    void gravaOrdensCompra(double nota);
    void gravaTitulos(double nota);

    FonteItensGravacao m_fonte;
    RegrasItensGravacao m_regras;
    const CategoriaGravacao& m_categoria;
    bool m_nfe;
    QDate m_dataEntrada;
    std::vector<ItemGravacao> m_itens;
    QVariant m_ultimoAlmoxarifado;
    // The payables in due-date order (their record numbers in RxMTitulos).
    std::vector<int> m_titulos;
    double m_empresaLocal = 0;
    std::vector<CustoGravacao> m_custos;
};

} // namespace xml_import
