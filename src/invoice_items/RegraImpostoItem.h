#pragma once
// The automatic entry tax rules applied to one item of the item editor: whether they apply to the
// invoice, which controls they fill and lock, what each rule column writes, and the rule step of
// the product entry (look the three rules up, apply them, or report the missing ones).
//
// The rule-filled controls are found by the item field they are bound to (their `dataField`), the
// search buttons and credit boxes by name, so the step works on any form that holds them.

#include "invoice_items/U_RegraImpostoEntrada.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QWidget;

namespace db {
class DataSet;
}

namespace invoice_items {

// --- Whether the rules apply
struct DecisaoRegraImposto {
    bool aplica = false;      // vImpostoEntradaAutomatico
    bool mostraBotao = false; // "Visualizar Regras de Impostos"
    QDate inicio;             // vDataImpostoEntradaAutomatico, when the switch is on
};
// Pure: a return category never applies them; an invoice entered before the start date neither.
DecisaoRegraImposto AvaliaRegraImpostoItem(int devolucao, bool automatico, const QVariant& inicio,
                                           const QDate& dataEntrada);
// Reads the category's return flag, the switch and the start date. Database errors reach the caller.
DecisaoRegraImposto VerificaRegraImpostoItem(const QVariant& categoria, const QDate& dataEntrada);

// --- The rule-filled controls
struct CampoRegra {
    const char* campo;    // the item field its edit is bound to
    const char* controle; // the edit's name; nullptr: every control bound to the field
    const char* botao;    // its search button, or nullptr
    bool caixa;           // a credit box: locked, never cleared
};
const std::vector<CampoRegra>& CamposRegraImposto();

// The controls of `form` bound to an item field (any data-aware control).
std::vector<QWidget*> ControlesDoCampo(QWidget* form, const QString& campo);
// Enables or disables a field's controls and its search button.
void HabilitaCampoRegra(QWidget* form, const CampoRegra& c, bool habilitado);

// Background of the rule-filled edits; the retained-ST format box takes no colour, the IPI code's
// description (bound to DESCRICAO_SITUACAO_IPI) takes it instead.
void CorCamposRegraImposto(QWidget* form, const QColor& cor);
// Disables every rule-filled control, then the button-face colour.
void BloqueiaCamposRegraImposto(QWidget* form);
// Clears and disables the rule-filled fields (not the credit boxes), then the button-face colour.
void LimpaCamposRegraImposto(QWidget* form, db::DataSet& item);

// The edit of the ICMS on the supplier's document: enabled only on an open invoice for a known
// code whose tax type is not 1 (`tipoTributacao` -1: no code); read-only when disabled.
bool IcmsDestacadoNfeHabilitado(const QString& situacaoNota, int tipoTributacao);
void HabilitaIcmsDestacadoNfe(QWidget* edit, const QString& situacaoNota, int tipoTributacao);

// --- What the rules write
enum class ModoRegra {
    ComEventos,  // the edit's enter handler, the value, its exit handler
    ValorESaida, // the value, then the exit handler
    Valor,       // only the value
};
enum class TravaRegra { Trava, Abre, Mantem };

struct AcaoRegra {
    QString campo;
    QVariant valor;
    bool escreve = true; // false: the field keeps its value (only the lock applies)
    ModoRegra modo = ModoRegra::Valor;
    TravaRegra trava = TravaRegra::Trava;
    bool valorUnitario = false; // a credit above 0: the stock unit cost is recomputed
    bool fechaFormato = false;  // the retained-ST format combo's close-up handler runs
};

std::vector<AcaoRegra> PlanoRegraIcms(const TRetornaRegra& regra);
std::vector<AcaoRegra> PlanoRegraIpi(const TRetornaRegra& regra);
std::vector<AcaoRegra> PlanoRegraPisCofins(const TRetornaRegra& regra);

// What the item editor runs while a plan is applied.
class EditorRegras {
public:
    virtual ~EditorRegras() = default;
    virtual void Entra(const QString& campo) = 0;
    virtual void Sai(const QString& campo) = 0;
    virtual void FechaFormatoIcmsSt() = 0;
    virtual void ValorUnitario() = 0;
    virtual void MostraRegrasNaoLocalizadas(bool faltaIcms, bool faltaIpi, bool faltaPisCofins) = 0;
    virtual void FocaProduto() = 0;
};

// Writes the plan into the item and applies the locks; the editor's handlers run as the plan says.
void AplicaPlanoRegra(const std::vector<AcaoRegra>& plano, QWidget* form, db::DataSet& item,
                      EditorRegras& editor);

// --- The rule step of the product entry
using FatosRegraItem = ChavesRegraItem;
enum class PassoRegra {
    NaoAplica, // the rules are not in force: the product entry goes on
    Aplicada,  // the three rules were applied: the product entry goes on
    Faltou,    // a rule is missing: notice shown, fields cleared, the product entry ends
    Erro,      // applying a rule failed: message shown, fields cleared, the product entry is aborted
};
extern const QString kMsgErroRegraIcms, kMsgErroRegraIpi, kMsgErroRegraPisCofins;

// The rules must be decided (VerificaRegraImpostoItem) and the controls locked beforehand when
// they apply. The lookups are a parameter so that tests give fixed rules.
struct BuscaRegras {
    std::function<void(const FatosRegraItem&, TRetornaRegra&)> icms, ipi, pisCofins;
    // The three together, when given (the database's: one round trip); else each of the above.
    std::function<RegrasItemEntrada(const FatosRegraItem&)> juntas;
    static BuscaRegras Banco();
};
PassoRegra AplicaRegrasImpostoItem(const FatosRegraItem& fatos, QWidget* form, db::DataSet& item,
                                   EditorRegras& editor, const BuscaRegras& busca = BuscaRegras::Banco());

} // namespace invoice_items
