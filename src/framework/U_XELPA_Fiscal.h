#pragma once
// Fiscal rules shared by the invoice register, the item editor and the supplier-XML importers:
// the access-key check against the header, the ICMS of an inbound item with the invoice's
// discount and expenses apportioned to it, the state declaration's operation code and the
// enabling of the deferral field.

#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace db {
class Query;
}
namespace ui {
class DBEdit;
}

namespace xelpa {

// Checks a 44-digit NF-e/CT-e access key against the invoice's header. `mensagem` comes back
// empty when everything matches, else holds the text to show the user. With an empty `cnpj`
// only the check digit is verified; the issuer is compared only when `segundoDocumento` is given
// and never for series 890 to 899. The issuer's CNPJ in the key (characters 7 to 20) may hold
// letters, valued as the check-digit rule of Rotinas.h says; a non-digit anywhere else in the key
// raises EConvertError.
void ValidaChaveAcesso(const QString& chave, int uf, const QString& cnpj, const QDateTime& emissao,
                       int modelo, int serie, int numero, const QString& segundoDocumento, QString& mensagem);

// Message of the refusal to apportion a discount or expenses over an invoice without a
// products-plus-services total.
extern const QString kMsgRateioSemTotalProdutos;

// x% of a value, exact (x / 100 is a shift of the decimal point), not rounded.
core::Decimal PorCento(const core::Decimal& valor, const core::Decimal& percentual);

// What the invoice's other stored items hold of the apportioned discount and expenses, and
// whether the item is the invoice's largest stored item (the one that takes the rounding residue).
struct RateioOutrosItens {
    qint64 itens = 0;
    core::Decimal descontoOutros;
    core::Decimal despesasOutros;
    bool maiorItem = false;
};

// Inputs of the ICMS of an inbound item. The two database facts it may need are given by the
// caller: the other items' apportionment (used when `ajustaRateio`) and the decimals of the
// tax-included computation (`impostoIncluso`: the company's country includes the tax in the price;
// `casasImpostoIncluso`: 0 in the national currency, else 2).
struct IcmsItemEntrada {
    core::Decimal aliquota, reducao, base, valor;
    core::Decimal descontoNota, valorMercadoria, totalProdutosNota, despesasAcessoriasNota;
    core::Decimal valorFrete, valorIpi;
    int tipoTributacao = 0;
    bool ajustaRateio = false;
    bool atualizaBase = false;
    bool calculaValor = false;
    bool naoConsideraDesconto = false;
    // Taxed at the given rate although the type is not 1 (code "090" on a transfer or
    // special-regime category).
    bool cst090Especial = false;
    core::Decimal icmsDiferido, valorDescontoItem;
    int modalidadeIcms = 0;
    core::Decimal valorPauta;
    RateioOutrosItens outros;
    bool impostoIncluso = false;
    int casasImpostoIncluso = 2;
};

// Results; `valor` keeps the input's value when the value is not computed. `mensagem` is set
// when the discount or expenses could not be apportioned (a zero products total): both shares
// are then 0.
struct IcmsItemResultado {
    core::Decimal aliquota, reducao, base, valor;
    core::Decimal descontoRateado, despesasRateadas;
    QString mensagem;
};

// The ICMS of an inbound item, pure: no database, no message.
IcmsItemResultado CalculaIcmsItem(const IcmsItemEntrada& e);

// Whether the computation of `e` needs the apportionment facts, and the tax-included decimals.
bool PrecisaRateioOutrosItens(const IcmsItemEntrada& e);
bool PrecisaCasasImpostoIncluso(const IcmsItemEntrada& e);
// The facts themselves, read from the stored items, the invoice and the configuration.
RateioOutrosItens BuscaRateioOutrosItens(core::Chave sequencialNota, core::Chave sequencialItem);
// Fills `impostoIncluso` and `casasImpostoIncluso` of `e` for the invoice.
void BuscaCasasImpostoIncluso(IcmsItemEntrada& e, core::Chave sequencialNota);

// The stored items of one invoice as the apportionment needs them, read in one statement: each item's
// stored shares of the discount and expenses, their sums and the largest item. Outros gives any item's
// RateioOutrosItens without reading again; what the items hold is what they held when it was read.
class RateioItensNota {
public:
    static RateioItensNota Busca(core::Chave sequencialNota);
    // Busca in two halves, for a caller that opens its statement together with others: the statement,
    // bound and not open, and what it read once open.
    static std::unique_ptr<db::Query> Consulta(core::Chave sequencialNota);
    static RateioItensNota De(db::Query& aberta);
    // The other stored items of `sequencialItem` (all of them for an item not stored).
    RateioOutrosItens Outros(core::Chave sequencialItem) const;

private:
    struct Partes {
        core::Decimal desconto, despesas;
    };
    QHash<core::Chave, Partes> m_itens;
    core::Decimal m_desconto, m_despesas;
    std::optional<core::Chave> m_maior;
};

// Whether the tax is included in the price (the company's country) and the decimals of that computation
// for the invoice.
struct CasasImpostoIncluso {
    bool incluso = false;
    int casas = 2;
    // From the company's country and national currency (the configuration's) and the invoice's
    // currency index, as read.
    static CasasImpostoIncluso De(const QVariant& paisEmpresa, const QVariant& moedaNacional,
                                  const QVariant& indiceNota);
    // Fills `impostoIncluso` and `casasImpostoIncluso` of `e`.
    void Aplica(IcmsItemEntrada& e) const;
};
CasasImpostoIncluso BuscaCasasImpostoIncluso(core::Chave sequencialNota);

// ICMS base and value of an inbound item, with its shares of the invoice discount and accessory
// expenses (outputs `descontoRateado` and `despesasRateadas`). Money and rates are exact decimals,
// rounded to cents with halves to the even neighbour; flags are numbers compared with 1 (or 0).
// Reads the configuration and, when `ajustaRateio` = 1, the invoice's stored items.
// A discount or expenses over a zero products total are not apportioned (shares 0): the user is
// warned and the computation goes on.
void CalculaIcmsItemEntrada(core::Decimal& aliquotaIcms, core::Decimal& reducaoIcms, core::Decimal& baseIcms,
                            const core::Decimal& descontoNota, const core::Decimal& valorMercadoria,
                            const core::Decimal& totalProdutosNota,
                            const core::Decimal& despesasAcessoriasNota, const core::Decimal& valorFrete,
                            const core::Decimal& valorIpi, double tipoTributacao, double ajustaRateio,
                            core::Decimal& descontoRateado, core::Decimal& despesasRateadas,
                            core::Decimal& valorIcms, double atualizaBase, double calculaValor,
                            core::Chave sequencialNota, core::Chave sequencialItem,
                            double naoConsideraDesconto, double cst090Especial,
                            const core::Decimal& icmsDiferido, const core::Decimal& valorDescontoItem,
                            double modalidadeIcms, const core::Decimal& valorPauta);

// Moves the rounding residue of the apportionment onto the item when it is the invoice's largest
// stored item and the invoice has other stored items.
void AplicaAjusteRateio(core::Decimal& descontoRateado, core::Decimal& despesasRateadas,
                        const RateioOutrosItens& outros, const core::Decimal& descontoNota,
                        const core::Decimal& despesasAcessoriasNota);

// Moves the rounding residue of the apportionment onto the invoice's largest stored item, when
// `sequencialItem` is that item. `valorProduto` takes no part.
void AjustaRateioMaiorItem(core::Decimal& descontoRateado, core::Decimal& despesasRateadas,
                           core::Chave sequencialNota, core::Chave sequencialItem,
                           const core::Decimal& despesasAcessoriasNota, const core::Decimal& descontoNota,
                           const core::Decimal& valorProduto);

// Operation code of the state tax declaration for an operation nature of the given kinds
// (`tiposNatureza` is a list of quoted kinds such as "'DE','FE'"): the code without substitution
// when `valorImposto` is 0, else the code with substitution; Null when there is no such nature.
void BuscaOperacaoStDief(const QString& tiposNatureza, QVariant& resultado, core::Chave codigoNatureza,
                         const core::Decimal& valorImposto);

// Enables the deferral edit (white) when the situation code allows deferral (`diferimento` 1; -1
// reads the flag of `cst`); otherwise disables it (menu colour) and sets its field to 0, which
// needs the row in edit or insert state. A code without a row or with a null flag raises
// EConvertError.
void HabilitaCampoDiferimento(const QString& cst, ui::DBEdit* edit, int diferimento);

} // namespace xelpa
