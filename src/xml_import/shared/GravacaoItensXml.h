#pragma once
// The import save's item steps, without a screen: what the save writes of the items inside its unit
// of work, and the checks of it that can refuse, which run before the unit opens (no dialog while the
// unit holds writes).
//
// Before the unit (`Prepara`): the item rows of the grid folded into one item per material and
// shipment invoice (`ItemGravacao`, the "Agrupar Qtde*" rule), the quantity, warehouse and unit
// checks, each item's credit decisions for IPI, ICMS, ST, PIS and COFINS, and the payables' order
// and suppliers. Inside the unit (`Grava`), each kind of row in one statement for all rows: the
// supplier's product codes, the unit conversions and the category's remembered CFOP and situation
// codes (stored through NormalizaDepara, the forms the item mapping looks them up by), the item rows,
// the CT-e freight parameter, the cost rows, the purchase-order deliveries and the payables with
// their cost and approval.

#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace db {
class MemDataSet;
}

namespace xml_import {

class ImportacaoGravada;
struct CategoriaGravacao;
struct RegrasGravacao;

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
    // QUANTIDADE_UND when the generation computes it (else the converted quantity).
    std::optional<core::Decimal> quantidadeUnd;
    // The description of the supplier's first line (ProdutoDescricao): a CT-e parameter's key.
    QString descricaoDe;
    // The item row's credit decisions.
    int creditaIpi = 0, creditaIcms = 0, creditaIcmsSt = 0, creditaPis = 0, creditaCofins = 0;
    core::Decimal aliquotaIpiNfe, baseCalculoIpi, valorIpiNfe, icms, aliquotaIcmsNfe, valorIcmsNfe,
        baseCalculoIcms;
    core::Decimal aliquotaPisNfe, aliquotaCofinsNfe, valorPisNfe, valorCofinsNfe, baseCalculoPis,
        baseCalculoCofins;
};

namespace gravacao_itens {
struct Linha;
}

class GravacaoItensXml {
public:
    GravacaoItensXml(ImportacaoGravada& importacao, const CategoriaGravacao& categoria, bool nfe,
                     const RegrasGravacao& regras);
    ~GravacaoItensXml();

    // Before the unit: groups the items, checks them (a quantity missing, a warehouse the material
    // may not use, an unknown unit) and decides their credits; orders the payables and checks their
    // suppliers. A failure raises its text (the save wraps it); the warehouse refusal on screen is a
    // dialog, and the save then stops silently.
    void Prepara(const QDate& dataEntrada);
    // Inside the unit, after the invoice row `nota`: every write of the items, costs, deliveries and
    // payables.
    void Grava(core::Chave nota);

    // The items as grouped and decided (after Prepara).
    const std::vector<ItemGravacao>& Itens() const { return m_itens; }
    // Cost rows written with the distribution's (after Prepara, before Grava).
    void DefineCustos(std::vector<CustoGravacao> custos) { m_custos = std::move(custos); }

private:
    // The category's automatic entry taxes apply to this import.
    bool impostoAutomatico() const;
    void agrupa();
    void agrupaPorMaterial();
    void verificaItens();
    void quantidadesUnd();
    void decideCreditos();
    void ordenaTitulos();

    void gravaProdutosFornecedor();
    void gravaConversoes();
    void gravaDepara();
    void gravaItens(core::Chave nota);
    void gravaParametroCte();
    void gravaCustos(core::Chave nota);
    void gravaOrdensCompra(core::Chave nota);
    void gravaTitulos(core::Chave nota);

    ImportacaoGravada& m_imp;
    const CategoriaGravacao& m_categoria;
    const RegrasGravacao& m_regras;
    bool m_nfe;
    QDate m_dataEntrada;
    std::vector<ItemGravacao> m_itens;
    // The grid's rows as Prepara read them, in the grid's order: the writes inside the unit take their
    // codes from here instead of reading the grid again (nothing edits it in between). Whether the grid
    // has the document's item numbers (id_item).
    std::vector<gravacao_itens::Linha> m_linhas;
    bool m_comIdItem = false;
    QVariant m_ultimoAlmoxarifado;
    // The payables in due-date order (their record numbers in RxMTitulos).
    std::vector<int> m_titulos;
    core::Chave m_empresaLocal;
    std::vector<CustoGravacao> m_custos;
};

} // namespace xml_import
