#pragma once
// The per-item tax engine: keeps an inbound item's tax fields consistent with its ICMS, IPI and
// PIS/COFINS situation codes (verifica_situacao), recomputes the bases and values its switches
// name, proposes the default credits when a code changed and splits the desonerated ICMS.
//
// The engine works over an ItemImposto and the facts of the invoice, category and editor state
// given by the caller; what it reads from the database comes through a FonteFiscal. It shows
// nothing and touches no control: the control states it wants, the credits and the message come
// back in ResultadoVerificacao, which AplicaTela applies to a form.

#include "framework/U_XELPA_Fiscal.h"
#include "invoice_items/ItemImposto.h"

#include <QHash>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace invoice_items {

// The invoice header as the engine needs it.
struct NotaItem {
    QString situacao;       // the current invoice's situation ("F" closed)
    QString situacaoEditor; // the invoice editor's header situation
    core::Decimal descontos, totalProdutos, valorServico, despesasAcessorias;
    int creditoCiap = 0;
    int categoriaNotaComplemento = 0;
    QVariant codigoFornecedor, codigoEmpresa;
    bool descontoHabilitado = true; // the header discount edit is enabled
};

struct CategoriaItem {
    int notaTransferenciaIcms = 0;
    int possuiRegimeEspecial = 0;
    int creditaIcms = 0; // the category's default ICMS and IPI credit
    int creditaIpi = 0;
};

// The item editor's state that the engine reads and keeps.
struct EstadoEditor {
    bool executaVerificaSituacao = true;
    bool impostoEntradaAutomatico = false;
    bool cteDifal = false;
    bool naoConsideraDesconto = false; // "Não Considerar Desconto nos Impostos"
    bool liberadoPis = false, liberadoCofins = false;
    core::Decimal aliqNew;
    int vCodigoTipoTributacao = 0;
    QString sitTribOld, sitTribNew, sitTribPisCofinsOld, sitTribPisCofinsNew, sitTribIpiOld, sitTribIpiNew;
    // Kept by the engine: the last ICMS code's attributes and the last desoneration split.
    int vDiferimento = 0, vCodigoTipoReducao = 0;
    QString vCodigoSituacaoTributaria;
    core::Decimal vValorIcms, vValorDesonerado;
};

// Which bases and values may be recomputed.
struct Chaves {
    bool atualizaBase = false, atualizaValorImposto = false;
    bool atualizaBaseIpi = false, atualizaValorIpi = false;
    bool atualizaBasePisCofins = false, atualizaBaseIss = false;
    bool atualizaValorPis = false, atualizaValorCofins = false, atualizaValorIss = false;
    bool atualizaValorDesoneracao = false;
    friend bool operator==(const Chaves&, const Chaves&) = default;
};

// Attributes of the item's codes and CFOP; a code without a row reads as type 0, flags 0.
struct CodigosItem {
    int tipoIcms = 0, substituicao = 0, tipoReducao = 0, diferimento = 0;
    int tipoIpi = 0;
    int tipoPisCofins = 0, incideCustoMedio = 0;
    QString tipoNatureza; // of the CFOP; empty without one
    bool buscaBaseIcms = true;
};

struct DeducoesPisCofins {
    int icmsPis = 0, icmsCofins = 0, fecpPis = 0, fecpCofins = 0;
};

// What the engine reads from the database.
class FonteFiscal {
public:
    virtual ~FonteFiscal() = default;
    virtual CodigosItem Codigos(const QString& icms, const QString& ipi, const QString& pisCofins,
                                const QVariant& cfop, const QVariant& sequencialNota) = 0;
    virtual int LiminarExcluiIcmsBasePis(const QVariant& fornecedor) = 0;
    virtual DeducoesPisCofins DeducoesEmpresa(const QVariant& empresa) = 0;
    virtual xelpa::RateioOutrosItens RateioOutros(core::Chave sequencialNota, core::Chave sequencialItem) = 0;
    virtual void CasasImpostoIncluso(xelpa::IcmsItemEntrada& e, core::Chave sequencialNota) = 0;
    // The run will ask for the invoice's apportionment (RateioOutros): a source may read it together
    // with the next fact it reads.
    virtual void AnunciaRateio(core::Chave /*sequencialNota*/) {}
};

// The shared connection: the codes and the CFOP in one statement, with the invoice's tax-included
// decimals (the configuration's country and currency, the invoice's currency), each statement kept
// prepared. A source is made for one run of the rules (one item's computation in the item editor, one
// pass over an invoice's items) and reads each fact once for its life: the codes per code set, the
// supplier's and the company's switches, the configuration, and the invoice's stored items (their
// apportionment sums and the largest item) once per invoice. Items saved after a fact was read are seen
// by the next source, or by this one after Esquece.
class FonteFiscalBanco : public FonteFiscal {
public:
    CodigosItem Codigos(const QString& icms, const QString& ipi, const QString& pisCofins,
                        const QVariant& cfop, const QVariant& sequencialNota) override;
    int LiminarExcluiIcmsBasePis(const QVariant& fornecedor) override;
    DeducoesPisCofins DeducoesEmpresa(const QVariant& empresa) override;
    xelpa::RateioOutrosItens RateioOutros(core::Chave sequencialNota, core::Chave sequencialItem) override;
    void CasasImpostoIncluso(xelpa::IcmsItemEntrada& e, core::Chave sequencialNota) override;
    // Read with the next codes read (one round trip), unless already read.
    void AnunciaRateio(core::Chave sequencialNota) override;
    // Forgets what was read: the next questions read again.
    void Esquece();

private:
    // Opens the codes' statement, with the announced apportionment's in the same round trip.
    void AbreComORateioAnunciado(db::Query& q);

    QHash<QString, CodigosItem> m_codigos;
    QHash<QString, int> m_liminar;
    QHash<QString, DeducoesPisCofins> m_deducoes;
    std::optional<std::pair<core::Chave, xelpa::RateioItensNota>> m_rateio;
    std::optional<core::Chave> m_rateioAnunciado;
    std::optional<std::pair<core::Chave, xelpa::CasasImpostoIncluso>> m_casas;
};

// A control the engine wants enabled or disabled, named by its objectName or, for the edits
// without a fixed name, by the field it is bound to. `pinta`: window colour when enabled,
// inactive-border colour when disabled; `cor` false leaves the colour alone.
struct PedidoTela {
    QString controle;
    bool habilitado = true;
    bool cor = true;
    friend bool operator==(const PedidoTela&, const PedidoTela&) = default;
};

// Default credit boxes proposed when a code changed (automatic entry taxes off).
struct CreditosPadrao {
    bool icms = false, icmsSt = false, ipi = false, pis = false, cofins = false;
    friend bool operator==(const CreditosPadrao&, const CreditosPadrao&) = default;
};

struct ResultadoVerificacao {
    bool executou = false; // false: switched off or a closed invoice, nothing touched
    std::vector<PedidoTela> tela;
    std::optional<CreditosPadrao> creditos;
    bool calculaDifal = false; // the item is complete: the differential rate is to be computed
    QString mensagem;          // a warning to show (the discount could not be apportioned)

    std::optional<bool> Habilitado(const QString& controle) const;
};

// The item's code triple, as every caller passes it.
struct CodigosSituacao {
    QString icms, ipi, pisCofins;
};
CodigosSituacao CodigosDoItem(const ItemImposto& item);

ResultadoVerificacao verifica_situacao(ItemImposto& item, const CodigosSituacao& codigos,
                                       const Chaves& chaves, const NotaItem& nota,
                                       const CategoriaItem& categoria, EstadoEditor& estado,
                                       FonteFiscal& fonte);

// The credit boxes that the codes' types propose.
CreditosPadrao AtualizaCreditoImpostos(const CategoriaItem& categoria, int tipoIcms, int substituicao,
                                       int tipoIpi, int tipoPisCofins, int incideCustoMedio);

// PIS and COFINS bases net of the ICMS amount and/or the poverty-fund amount, when the supplier
// holds the injunction; never below 0.
void DeduzIcmsBasePisCofins(ItemImposto& item, const NotaItem& nota, FonteFiscal& fonte,
                            const core::Decimal& valorMercadoria, const core::Decimal& despesas,
                            const core::Decimal& desconto, const core::Decimal& frete);

// After the ICMS value changed: the printed ICMS follows it for a taxed code, and the PIS/COFINS
// side is recomputed.
ResultadoVerificacao RecalculaPisCofinsIcmsDestacado(ItemImposto& item, const NotaItem& nota,
                                                     const CategoriaItem& categoria, EstadoEditor& estado,
                                                     FonteFiscal& fonte);

// Whether the invoice's category lets the computed ICMS base overwrite a typed one (neither an
// import nor a complement).
bool BuscaBaseICMS(const QVariant& sequencialNota);

// The desoneration formulas, not rounded: F1 = A/100 x B; F2 = V / (1 - A/100) x A/100;
// F3 = (1 - A/100 x (1 - Rd/100)) x V / (1 - A/100) - V. A rate of 100 % leaves nothing to divide
// by: F2 and F3 are then 0 and `mensagem` says why.
struct FormulasDesoneracao {
    core::Decimal f1, f2, f3;
    QString mensagem;
};
FormulasDesoneracao CalculaFormulasDesoneracao(const core::Decimal& aliquota, const core::Decimal& base,
                                               const core::Decimal& valorMercadoria,
                                               const core::Decimal& reducao);
extern const QString kMsgDesoneracaoIntegral;

// Applies the control states to a form's children (by objectName, else by bound field) and shows
// the message.
void AplicaTela(const ResultadoVerificacao& r, QWidget* form);

} // namespace invoice_items
