#pragma once
// What the item editor's tax edits decide, headless: the CFOP exit (its checks, the PIS/COFINS
// credit defaults it brings, its description), the DIFAL tab's visibility, the searches of the
// CFOP, tax codes and PIS/COFINS credits, the PIS/COFINS code's defaults, the PIS/COFINS credit
// rate of an item, and the desonerated ICMS of an item.
//
// Each rule is pure over the facts (Avalia*/Calcula*); the facts come from the database through
// small lookups, every value bound.

#include "invoice_items/CalculoImpostoItem.h"
#include "invoice_items/ValidaTributacaoItem.h"
#include "platform/core/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class QCheckBox;
class QWidget;

namespace db {
class DataSet;
}

namespace invoice_items {

// Company country whose items carry IVA instead of the Brazilian taxes.
inline constexpr int kPaisIva = 5860;

// --- CFOP exit

// The smallest credit base and credit type linked to a CFOP, with their descriptions.
struct CreditoCfop {
    QVariant base, descricaoBase, tipo, descricaoTipo;
};
// The CFOP's registry row.
struct NaturezaCfop {
    QString tipo; // "DE" inside the state, "FE" outside, "EI" import/export
    QString nome;
};

class FonteCfop {
public:
    virtual ~FonteCfop() = default;
    virtual ResultadoValidacao ValidaCfop(const QVariant& cfop) = 0;
    virtual std::optional<CreditoCfop> Credito(const QVariant& cfop) = 0;
    virtual std::optional<NaturezaCfop> Natureza(const QVariant& cfop) = 0;
};
class FonteCfopBanco : public FonteCfop {
public:
    ResultadoValidacao ValidaCfop(const QVariant& cfop) override;
    std::optional<CreditoCfop> Credito(const QVariant& cfop) override;
    std::optional<NaturezaCfop> Natureza(const QVariant& cfop) override;
};

struct EntradaCfop {
    QVariant cfop;                 // the item's CFOP (Null when the edit is empty)
    QVariant cfopAnterior;         // the CFOP when the edit was entered
    QVariant baseAtual, tipoAtual; // the item's credit base and type
    bool paisIva = false;          // company country 5860: no Brazilian check
    bool frete = false;            // a freight invoice: no state check, no description
    QString ufEmpresa, ufParceiro;
};

struct ResultadoCfop {
    bool ok = true;
    QString mensagem;             // an error to show (a failed CFOP check shows its own)
    ResultadoValidacao validacao; // the CFOP check's result, when it ran
    bool limpaCfop = false;       // the edit was left empty
    bool limpaCreditos = false;   // the four credit fields are cleared
    bool copiaBase = false, copiaTipo = false;
    CreditoCfop credito;
    std::optional<QString> descricao; // DESCRICAO_NATUREZA_OPERACAO
};

extern const QString kMsgCfopInexistente, kMsgCfopDentroEstado, kMsgCfopExportacao, kMsgCfopForaEstado;
QString MensagemCfopSemCredito(const QVariant& cfop);

ResultadoCfop AvaliaCfopItem(const EntradaCfop& e, FonteCfop& fonte);
// Writes the result into the item (into edit state when a credit is copied) and shows its message;
// returns ok. The caller focuses the edit and aborts when it is false.
bool AplicaCfopItem(db::DataSet& item, const ResultadoCfop& r);

// The DIFAL tab is shown for a CFOP of an operation from another state or from abroad (first digit
// 2 or 3) and for a CT-e with differential.
bool AbaDifalVisivel(const QVariant& cfop, bool cteDifal);

// --- "Imprime na OBS. dos Livros" after the ICMS code (or the IVA rubro) changed
enum class AcaoObservacao { Nenhuma, Clique, Marca, Desmarca };
struct ObservacaoLivros {
    bool habilitada = false;
    AcaoObservacao acao = AcaoObservacao::Nenhuma; // Clique: the box's click handler runs
};
// `bloqueio`: the ICMS rate was unlocked for a special "090" (ICMS code) or the IVA rate edit is
// open (rubro); it disables the box and leaves it unchecked on a change to a taxed code. Closed
// invoice: disabled, nothing else.
ObservacaoLivros AvaliaObservacaoLivros(const QString& situacaoNota, bool bloqueio, bool codigoMudou,
                                        const QString& codigoAnterior, int tipoAnterior, int tipoNovo);
// The tax type of an ICMS code, 0 for an unknown one.
int TipoTributacaoIcms(const QString& cst);
// Opens the print observation's edits and search button, or closes them and, while the item is being
// edited, zeroes the observation fields (a browsing item keeps them).
void HabilitaObservacaoLivros(QWidget* form, db::DataSet& item, bool habilita);

// --- The IVA tab's exits (company country 5860)
enum class EdicaoIva { Rubro, Aliquota, Base, Imposto };
struct SaidaIva {
    bool verifica = true; // the tax computation runs (with `chaves`)
    Chaves chaves;
    bool manual = false; // TRIBUTACAO_ALTERADA_MANUAL := 1
};
// `incisoFocavel`: the "Inciso" edit can take the focus (the rubro recomputes as on a change).
SaidaIva AvaliaSaidaIva(EdicaoIva edicao, bool mudou, bool incisoFocavel = false);

// --- Searches: the SQL of each and the values it binds
struct Pesquisa {
    QString sql;
    QVariantMap valores;
    int resultado = 2;   // the column returned (1-based): the code
    int campoPadrao = 1; // the column searched first
};
// The entry CFOPs; the state condition (none on a freight invoice) follows the two states.
Pesquisa PesquisaCfop(bool frete, const QString& ufEmpresa, const QString& ufParceiro);
Pesquisa PesquisaSituacaoIcms();
Pesquisa PesquisaSituacaoIpi();
Pesquisa PesquisaSituacaoPisCofins();
// The credit bases and types linked to the item's CFOP; the CFOP is bound.
Pesquisa PesquisaBaseCredito(const QVariant& cfop);
Pesquisa PesquisaTipoCredito(const QVariant& cfop);

// --- PIS/COFINS code
struct PadraoPisCofins {
    int tipoTributacao = 0, incideCustoMedio = 0;
    core::Decimal aliquotaPis, aliquotaCofins; // the defaults of the company's regime
    int possuiExcecao = 0, deduzIcmsPis = 0, deduzIcmsCofins = 0, deduzFecpPis = 0, deduzFecpCofins = 0;
    // The credit boxes follow a taxed code that enters the average cost.
    bool Credita() const { return tipoTributacao == 1 && incideCustoMedio == 1; }
};
// The code's row for the company; none when the code or the company has no row.
std::optional<PadraoPisCofins> BuscaPadraoPisCofins(const QString& cst, const QVariant& empresa);
// Writes the five exception fields and, when the code changed, the two default rates.
void AplicaPadraoPisCofins(db::DataSet& item, const PadraoPisCofins& p, bool codigoMudou);

// --- PIS/COFINS credit rate of an item, as a fraction
inline constexpr int kImpostoPis = 3;
inline constexpr int kImpostoCofins = 4;
// rate x presumed-credit percentage / 100 / 100 with a presumed credit, else rate / 100.
core::Decimal AliquotaPisCofins(const core::Decimal& creditoPresumido, const core::Decimal& aliquota);
// Reads the presumed credit of the item's product and the CFOP's rate for the company and tax;
// each lookup reads as 0 on any error. Never raises.
core::Decimal BuscaAliquotaPisCofins(const db::DataSet& item, int imposto);

// --- Desonerated ICMS
struct EntradaDesoneracao {
    QString metodo;  // the configuration's billing method
    QString suframa; // the partner's registration, empty when none
    QDate validadeSuframa, dataEntrada;
    int orgaoPublico = 0;                                   // the partner is a public body
    int tipoTributacao = 0;                                 // T, of the item's ICMS code
    int diferimento = 0;                                    // Df
    int tipoReducao = 0;                                    // Tr
    int resolucao = 0;                                      // R, POSSUI_RESOLUCAO_ICMS_SEFAZ
    bool exigeBeneficio = false;                            // the company needs a registered benefit
    bool possuiBeneficio = false;                           // the company has the benefit for the item's code
    core::Decimal aliquota, base, valorMercadoria, reducao; // A, B, V, Rd
    QString ajuste;                                         // J, the adjustment code
    core::Decimal valorAtual;                               // the stored VALOR_DESONERACAO
};
struct ResultadoDesoneracao {
    enum class Efeito { Nenhum, Define, Limpa, Recusado };
    Efeito efeito = Efeito::Nenhum;
    core::Decimal valor;           // Define: the new VALOR_DESONERACAO
    std::optional<int> motivo;     // Define: the motive, when the value is above 0
    std::optional<QString> ajuste; // Define: the adjustment code, when the rule gives one
    QString mensagem;              // Recusado: why
};
ResultadoDesoneracao CalculaDesoneracaoIcms(const EntradaDesoneracao& e);
// Writes the result into the item and shows a refusal; a refusal leaves the item as it was.
void AplicaDesoneracaoIcms(db::DataSet& item, const ResultadoDesoneracao& r);

// Which desoneration controls are open. The rate is open on an invoice that asks for an occurrence
// bulletin when the item has a motive or the company needs a registered benefit, and otherwise only on
// a special-regime category; the value follows its release box, the box follows the rate. Without
// bulletin, motive or special regime the desoneration fields are zeroed.
struct CamposDesoneracao {
    bool aliquota = false, valor = false, caixa = false;
    bool zera = false; // VALOR_DESONERACAO, ALIQUOTA_DESONERACAO and LIBERA_VALOR_DESONERACAO1 become 0
};
CamposDesoneracao AvaliaCamposDesoneracao(bool solicitaBoletim, bool temMotivo, int exigeBeneficio,
                                          int regimeEspecial, bool caixaMarcada);
// Applies it to the rate edit, the value edit and the release box (window colour when open, menu
// colour when not) and zeroes the item's fields when it says so (only while the row is edited).
void HabilitaCamposDesoneracao(QWidget* aliquota, QWidget* valor, QCheckBox* caixa, db::DataSet& item,
                               bool solicitaBoletim, const QVariant& empresa, int regimeEspecial,
                               bool zeraValores = true);

// Lookups of the desoneration.
bool PossuiBeneficioIcms(const QString& cst, const QVariant& empresa);
int ExigeBeneficioFiscalIcms(const QVariant& empresa);
QString BuscaAjusteIcmsDesonerado(const QString& uf, const QVariant& categoria);

} // namespace invoice_items
