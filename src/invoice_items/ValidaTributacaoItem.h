#pragma once
// Checks of an inbound item's tax codes (ICMS, IPI and PIS/COFINS situation codes, CFOP, the
// PIS/COFINS credit type and base allowed for a CFOP, the PIS/COFINS code for a natural-person
// supplier), the two release-box helpers and the split of an ICMS amount by a relief percentage.
//
// Each check is written once, headless: it returns its result, the message to show and the states
// it wants for the related controls (ResultadoValidacao). Screens apply a result to their own
// controls with Aplica; importers and the batch import read it directly. Each check comes in three
// layers: Avalia* (pure, over the facts already read), Valida* (reads the facts) and the control
// overload of Valida* (reads the values from the controls' fields, applies the states, shows the
// message).

#include "platform/core/Decimal.h"
#include "platform/ui/Dialogs.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Query;
}

namespace ui {
class DBEdit;
class DBCheckBox;
class DBText;
} // namespace ui

namespace invoice_items {

// The controls a check acts on. For PIS/COFINS, Aliquota/Valor/Caixa are the PIS ones; for the
// dependent-field helper, Valor is the dependent edit.
enum class Controle { Aliquota, Valor, Caixa, AliquotaCofins, ValorCofins, CaixaCofins };

enum class EstadoControle {
    Aberto,       // edit enabled, window colour
    Travado,      // edit disabled, menu colour, its field set to 0
    Zerado,       // its field set to 0, nothing else
    Liberado,     // released for manual entry: editable, pale yellow, black font
    NaoLiberado,  // follows the computation: read-only, button face, grey font
    Habilitada,   // release box enabled
    Desabilitada, // release box disabled and unchecked
};

struct PedidoControle {
    Controle controle;
    EstadoControle estado;
    friend bool operator==(const PedidoControle&, const PedidoControle&) = default;
};

struct ResultadoValidacao {
    bool ok = true;
    QString mensagem; // empty: nothing to show
    ui::MsgDlgType tipo = ui::mtError;
    QString titulo; // a warning box's caption; empty for an error message
    std::vector<PedidoControle> pedidos;
    std::optional<QString> descricao; // the description text control's new value

    // The last state requested for a control, if any.
    std::optional<EstadoControle> Estado(Controle c) const;
};

// True when the value is a number greater than 0 (Null and texts never are).
bool MaiorQueZero(const QVariant& valor);

// A statement of the tax checks and computations (a few rows at most): read at once, without a cursor,
// and kept prepared on the session (they run for every item).
std::unique_ptr<db::Query> ConsultaPreparada(const QString& sql);

// --- ICMS situation code
struct CstIcms {
    int tipoTributacao = 0;
    int diferimento = 0;
};
struct EntradaIcms {
    QString cst;
    bool mensagens = false;
    QVariant aliquota, valor;
    int transferenciaIcms = 0;
    QString categoria; // read as a number; not a number reads as 0
    int regimeEspecial = 0;
    std::optional<bool> caixa; // the release box's state; none: no box
};
ResultadoValidacao AvaliaSituacaoTributariaIcms(const EntradaIcms& e, const std::optional<CstIcms>& cst,
                                                int ressarcimentoSt);
ResultadoValidacao ValidaSituacaoTributariaIcms(const EntradaIcms& e);

// --- IPI situation code
struct CstIpiPisCofins {
    QString operacao;
    int tipoTributacao = 0;
    int tributadoAliquotaZero = 0;
};
struct EntradaIpi {
    QString cst;
    bool mensagens = false;
    QVariant aliquota, valor;
    std::optional<bool> caixa;
};
ResultadoValidacao AvaliaSituacaoTributariaIpi(const EntradaIpi& e,
                                               const std::optional<CstIpiPisCofins>& cst);
ResultadoValidacao ValidaSituacaoTributariaIpi(const EntradaIpi& e);

// --- PIS/COFINS situation code
struct EntradaPisCofins {
    QString cst;
    bool mensagens = false;
    QVariant aliquotaPis, valorPis, aliquotaCofins, valorCofins;
    std::optional<bool> caixaPis, caixaCofins;
};
ResultadoValidacao AvaliaSituacaoTributariaPisCofins(const EntradaPisCofins& e,
                                                     const std::optional<CstIpiPisCofins>& cst);
ResultadoValidacao ValidaSituacaoTributariaPisCofins(const EntradaPisCofins& e);

// --- CFOP and its PIS/COFINS credit type and base
// `operacao`: the CFOP's operation, none when the CFOP is not registered.
ResultadoValidacao AvaliaCfopEntrada(const std::optional<QString>& operacao);
ResultadoValidacao ValidaCfopEntrada(const QVariant& cfop);
// `descricao`: the description of the code among those linked to the CFOP, none when not linked.
ResultadoValidacao AvaliaTipoCreditoCfop(const QVariant& cfop, const std::optional<QString>& descricao);
ResultadoValidacao AvaliaBaseCreditoCfop(const QVariant& cfop, const std::optional<QString>& descricao);
ResultadoValidacao ValidaTipoCreditoCfop(const QVariant& cfop, const QVariant& codigo);
ResultadoValidacao ValidaBaseCreditoCfop(const QVariant& cfop, const QVariant& codigo);

// --- PIS/COFINS code for a natural-person supplier
// `fatos`: the supplier entity's type and the code's permission, none when there is no such row.
struct PessoaFisicaCst {
    QString tipoEntidade;
    QVariant permitePessoaFisica;
};
ResultadoValidacao AvaliaPisCofinsPessoaFisica(const QString& cst,
                                               const std::optional<PessoaFisicaCst>& fatos);
ResultadoValidacao ValidaPisCofinsPessoaFisica(const QString& cst, const QVariant& fornecedor);

// --- Release-box helpers (always true)
ResultadoValidacao AvaliaCampoLiberado(std::optional<bool> caixa);
ResultadoValidacao AvaliaCampoDependente(const QVariant& primeiro, const QVariant& segundo,
                                         std::optional<bool> caixa);

// --- ICMS split by a relief percentage: due = B x (1 - P/100) x A/100, relieved = B x A/100 - due,
// both to cents, halves to even.
struct IcmsDiferido {
    core::Decimal devido;
    core::Decimal desonerado;
};
IcmsDiferido CalculaIcmsDiferido(const core::Decimal& base, const core::Decimal& aliquota,
                                 const core::Decimal& percentual);

// --- Screens: the controls of a check (any may be null) and the overloads that act on them.
struct ControlesValidacao {
    ui::DBEdit* aliquota = nullptr;
    ui::DBEdit* valor = nullptr;
    ui::DBCheckBox* caixa = nullptr;
    ui::DBEdit* aliquotaCofins = nullptr;
    ui::DBEdit* valorCofins = nullptr;
    ui::DBCheckBox* caixaCofins = nullptr;
};
// Applies the states to the controls, writes the description into the text control's field and
// shows the message; returns the result's ok.
bool Aplica(const ResultadoValidacao& r, const ControlesValidacao& c, ui::DBText* descricao = nullptr);

// `silencioso`: nothing is shown, an unregistered code included (the states of a shown item).
bool ValidaSituacaoTributariaIcms(const QString& cst, bool mensagens, ui::DBEdit* aliquota,
                                  double transferenciaIcms, ui::DBEdit* valor, ui::DBCheckBox* caixa,
                                  const QString& categoria, double regimeEspecial, bool silencioso = false);
bool ValidaSituacaoTributariaIpi(const QString& cst, bool mensagens, ui::DBEdit* aliquota, ui::DBEdit* valor,
                                 ui::DBCheckBox* caixa, bool silencioso = false);
bool ValidaSituacaoTributariaPisCofins(const QString& cst, bool mensagens, ui::DBEdit* aliquotaPis,
                                       ui::DBEdit* valorPis, ui::DBEdit* aliquotaCofins,
                                       ui::DBEdit* valorCofins, ui::DBCheckBox* caixaPis,
                                       ui::DBCheckBox* caixaCofins, bool silencioso = false);
bool ValidaTipoCreditoCfop(ui::DBText* descricao, const QVariant& cfop, const QVariant& codigo);
bool ValidaBaseCreditoCfop(ui::DBText* descricao, const QVariant& cfop, const QVariant& codigo);
bool HabilitaCampoLiberado(ui::DBEdit* edit, ui::DBCheckBox* caixa);
bool HabilitaCampoDependente(ui::DBEdit* primeiro, ui::DBEdit* segundo, ui::DBEdit* dependente,
                             ui::DBCheckBox* caixa);
// Shows the message of a result that has one (error box, or a warning box with its caption).
void MostraMensagem(const ResultadoValidacao& r);

} // namespace invoice_items
