#pragma once
// Close, reopen and the divergences of an inbound invoice, without a screen.
//
// FechamentoNota runs the rules of the close and the reopen, of the divergence check, of the
// write-off of warnings and of the sending of divergences to analysis on the invoice's header record
// (a dataset over XELPA_MAT.NOTA_ENTRADA with its update object, in browse or edit) and on the facts
// that the caller gives (ContextoFechamento); what it reads from the database comes through a
// FonteFechamento. It shows nothing and touches no control: a question goes to a Perguntador,
// a refusal raises RecusaFechamento with its own text and the kind of message it is, and what an
// action left (the new state, the divergences found, the refund, the control states, the flags of
// the save hook) comes back in a ResultadoFechamento.
//
// The writes of an action are one unit of work: the caller's when one is open (a savepoint inside
// it), else one of their own; the service commits only what it began. Checks and questions come
// before the unit opens; the confirmation manifest is queued after the outermost commit.
//
// The invoice editor is the screen adapter: it gathers the context from its controls, asks the user,
// shows a refusal and applies the result. The importers and the Multi CT-e batch call the service
// with ContextoFechamentoSemTela and PerguntadorSemTela: every question is answered No and
// every refusal raises with its text.

#include "framework/Perguntador.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/ui/Dialogs.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class DataSet;
class UnitOfWork;
} // namespace db

namespace xelpa {

// A refusal of the close, the reopen or the divergence workflow: its own text and how it is shown.
class RecusaFechamento : public core::Exception {
public:
    RecusaFechamento(const QString& texto, ui::MsgDlgType tipo, bool respondida = false)
        : core::Exception(texto)
        , tipo(tipo)
        , respondida(respondida) {}
    ui::MsgDlgType tipo;
    // A question answered No: the user saw its text already, the screen ends the action silently.
    bool respondida;
};

// The rules' questions are Yes/No confirmations (ui::mtConfirmation) asked of a Perguntador: the
// editor's PerguntadorTela, or PerguntadorSemTela without a screen. A caller that answers by the
// question's text alone (fixed answers) derives from PerguntaFechamento.
class PerguntaFechamento : public Perguntador {
public:
    // True for Yes.
    virtual bool Pergunta(const QString& texto) = 0;
    bool Pergunta(const QString& texto, ui::MsgDlgType) final { return Pergunta(texto); }
    void Avisa(const QString&, ui::MsgDlgType) override {}
};

// Without a screen every question is answered No.
using PerguntaFechamentoSemTela = PerguntadorSemTela;

// Closed tax assessments covering the invoice's items.
struct ApuracoesFechadas {
    bool icmsIpi = false;
    bool pisCofins = false;
};

// The invoice's payables for the approval check of the reopen (cancelled ones and those raised by
// advances or transfers left out).
struct TitulosDaNota {
    int quantidade = 0;
    bool necessitaAprovacao = false; // the kind of some payable needs approval
    bool aprovado = false;           // some payable is approved or endorsed
    bool alcadaDoUsuario = false;    // the session user holds an approval level of their kinds
    int aprovaFechamento = 0;        // XELPA_FIN.PARAMETROS.APROVA_TITULO_FECHAMENTO_NOTA
    int aprovacaoCriador = 0;        // XELPA_FIN.PARAMETROS.PERMITE_APROVACAO_CRIADOR
};

// The invoice's divergences by type: pending ones and all of them.
struct DivergenciasNota {
    int obrigatoriasPendentes = 0;
    int advertenciasPendentes = 0;
    int obrigatorias = 0;
    int advertencias = 0;
};

// The header groups that the invoice's category shows.
struct GruposCategoria {
    bool boletim = false;         // occurrence reports of customer returns
    bool regraFinanceira = false; // the settlement rule of the returns
};

// What the rules read from the database.
class FonteFechamento {
public:
    virtual ~FonteFechamento() = default;
    // A column of the configuration row; Null when it has none.
    virtual QVariant Config(const QString& coluna) = 0;
    // The reply of the tax authority's state of the access key.
    virtual QString SituacaoChave(const QVariant& empresa, const QString& especie, const QString& chave) = 0;
    // A return of the invoice's occurrence reports lost weight beyond the company's limit.
    virtual bool QuebraPeso(const QVariant& nota, const QVariant& empresa) = 0;
    // The state of the return invoice linked to the invoice; nothing when none is linked.
    virtual std::optional<QString> SituacaoNotaDevolucao(const QVariant& nota) = 0;
    // The first finished stock count dated after the entry that blocks closing (fechar) or
    // reopening the invoice; nothing when none does.
    virtual std::optional<QString> InventarioFinalizado(const QVariant& nota, bool fechar,
                                                        const QVariant& dataEntrada) = 0;
    virtual ApuracoesFechadas Apuracoes(const QVariant& nota) = 0;
    virtual TitulosDaNota Titulos(const QVariant& nota, const QVariant& empresa) = 0;
    // What the advances (and contract payables) bound to the invoice give it: the part each binding
    // records, or the paid value of one bound by its own key alone; nothing when none is bound.
    virtual std::optional<core::Decimal> AdiantamentosVinculados(const QVariant& nota) = 0;
    virtual DivergenciasNota Divergencias(const QVariant& nota) = 0;
    // The invoice has physical-reception divergences.
    virtual bool DivergenciasRecepcaoFisica(const QVariant& nota) = 0;
    // Some divergence of the invoice is no longer pending (the console resolved it).
    virtual bool DivergenciasTratadas(const QVariant& nota) = 0;
    // How the company writes off warnings: "0" directly, anything else through the workflow.
    virtual QString FormaBaixarDivergencia(const QVariant& empresa) = 0;
    // The invoice's items have composite materials that the reclassification moves.
    virtual bool PossuiItemComposto(const QVariant& nota) = 0;

    // Facts the editor keeps on the screen; without one they are read here.
    virtual bool PossuiBoletim(const QVariant& nota) = 0;
    virtual GruposCategoria Grupos(const QVariant& categoria, const QVariant& dataEntrada) = 0;
    // The company's RESSARCIMENTO_AUTOMATICO ("N" without one).
    virtual QString RessarcimentoAutomatico(const QVariant& empresa) = 0;
};

// The shared connection, one statement per fact.
class FonteFechamentoBanco : public FonteFechamento {
public:
    QVariant Config(const QString& coluna) override;
    QString SituacaoChave(const QVariant& empresa, const QString& especie, const QString& chave) override;
    bool QuebraPeso(const QVariant& nota, const QVariant& empresa) override;
    std::optional<QString> SituacaoNotaDevolucao(const QVariant& nota) override;
    std::optional<QString> InventarioFinalizado(const QVariant& nota, bool fechar,
                                                const QVariant& dataEntrada) override;
    ApuracoesFechadas Apuracoes(const QVariant& nota) override;
    TitulosDaNota Titulos(const QVariant& nota, const QVariant& empresa) override;
    std::optional<core::Decimal> AdiantamentosVinculados(const QVariant& nota) override;
    DivergenciasNota Divergencias(const QVariant& nota) override;
    bool DivergenciasRecepcaoFisica(const QVariant& nota) override;
    bool DivergenciasTratadas(const QVariant& nota) override;
    QString FormaBaixarDivergencia(const QVariant& empresa) override;
    bool PossuiItemComposto(const QVariant& nota) override;
    bool PossuiBoletim(const QVariant& nota) override;
    GruposCategoria Grupos(const QVariant& categoria, const QVariant& dataEntrada) override;
    QString RessarcimentoAutomatico(const QVariant& empresa) override;
};

// A control whose state an action sets, by its objectName (a button or a menu item).
struct ControleFechamento {
    QString controle;
    bool habilitado = true;
    friend bool operator==(const ControleFechamento&, const ControleFechamento&) = default;
};

// What an action left besides the header's fields.
struct ResultadoFechamento {
    QString situacao;                           // the invoice's state afterwards
    bool divergenciasPendentes = false;         // 'D' or 'V': on screen the pending divergences are shown
    bool quebraPeso = false;                    // without a screen: returns lost weight; the close went on
    std::optional<core::Decimal> ressarcimento; // VALOR_RESSARCIMENTO as written
    // The save hook's flags: 'I' close, 'D' reopen; 'S' while the reclassification is still to be
    // queued (a save that queued it leaves 'N').
    QString tipoOperacao = QStringLiteral("N");
    QString enviaWebHooks = QStringLiteral("N");
    std::vector<ControleFechamento> controles;

    // The editor is to open on its conference tab.
    bool EncontrouDivergencia() const { return divergenciasPendentes || quebraPeso; }
    std::optional<bool> Habilitado(const QString& controle) const;
};

// What the rules read of the caller: on screen, of the editor; without one, of the header record
// and the database (ContextoFechamentoSemTela).
struct ContextoFechamento {
    QVariant nota;             // the invoice's key for the server's calls
    bool fechar = true;        // close; false reopens
    bool semTela = false;      // no screen: weight-loss divergences do not stop the close, the emission
                               // date is not asked for
    bool grupoBoletim = false; // the occurrence-report group applies
    bool grupoRegraFinanceira = false; // the settlement-rule group applies
    bool possuiBoletim = false;        // the invoice has occurrence reports
    QString ressarcimentoAutomatico = QStringLiteral("N");
    bool reabrirDivergencias = false; // the re-check of the workflow is enabled (screen)
    // Saves the header inside the action's unit of work and keeps the result's flags up to date;
    // empty: the header's changes are applied and the reclassification queued here.
    std::function<void(db::UnitOfWork&, ResultadoFechamento&)> grava;
    // Recomputes the unit cost of an imported invoice's items (the editor's items area); a failure
    // leaves the invoice with warnings ('V'). Empty without a screen: the importer refreshes the
    // costs after its own commit.
    std::function<void()> atualizaCustoMedio;
};

// The context of a run without a screen: the direction from the invoice's state (a closed,
// cancelled or denied invoice is reopened, any other closed), the groups from its category, its
// reports and the company's refund setting from the database.
ContextoFechamento ContextoFechamentoSemTela(const db::DataSet& cabecalho, const QVariant& nota,
                                             FonteFechamento& fonte);

// What the checks of a close or reopen decided; nothing is written yet.
struct PlanoFechamento {
    bool fechar = true;
    bool zeraImportada = false;                 // the linked return invoice is cancelled
    bool quebraPeso = false;                    // without a screen: found, and the close goes on
    std::optional<core::Decimal> ressarcimento; // the refund to write (closing, automatic refund)
    QString especie, chave;                     // as the close began: the manifest's document
    QVariant empresa;
    // A close of an NF-e whose key the company checks at the tax authority: the confirmation
    // manifest follows the commit.
    bool chaveVerificada = false;
};

class FechamentoNota {
public:
    FechamentoNota(db::DataSet& cabecalho, FonteFechamento& fonte, Perguntador& pergunta);

    // --- close and reopen
    // Every check of the action, and the refund question of a close; nothing is written. A refusal
    // raises RecusaFechamento.
    PlanoFechamento Verifica(const ContextoFechamento& contexto);
    // The writes of a checked action and the save, in one unit of work; a close queues the
    // confirmation manifest after the outermost commit.
    ResultadoFechamento Grava(const PlanoFechamento& plano, const ContextoFechamento& contexto);
    // Verifica, then Grava.
    ResultadoFechamento Executa(const ContextoFechamento& contexto);

    // --- divergences
    // The divergence check of a save: the header's pending changes written, the server's comparison
    // (VALIDAR_NOTA), the state by the divergences still pending, the refund. The refund question
    // comes first; the writes are one unit of work.
    ResultadoFechamento VerificaDivergencias(const ContextoFechamento& contexto);
    // The advance balance to refund; the question when the company asks for it ('P').
    core::Decimal CalculaRessarcimento(const ContextoFechamento& contexto);

    // --- write-off of warnings
    // The server's comparison of the invoice (VALIDAR_NOTA), in a unit of work.
    void ValidaNota(const QVariant& nota);
    // Physical-reception divergences cannot be written off under the stock control version 2.
    void VerificaBaixaRecepcaoFisica(const QVariant& nota);
    // Compares the invoice again and refuses while a mandatory divergence is pending; the
    // workflow's refusal has its own text.
    void VerificaObrigatorias(const QVariant& nota, bool workflow);
    // The invoice has warnings, resolved or not.
    bool PossuiAdvertencias(const QVariant& nota);
    // Direct write-off: the invoice is closed by the user (the confirmed one, else the session's)
    // with the justification, the refund computed, and saved.
    ResultadoFechamento BaixaDireta(const ContextoFechamento& contexto, const QString& usuarioConfirmado,
                                    const QString& justificativa);
    // Workflow write-off: the justification kept on the header and a pending approval request.
    ResultadoFechamento SolicitaAprovacao(const ContextoFechamento& contexto,
                                          const QString& usuarioConfirmado, const QString& justificativa);

    // --- analysis of purchase divergences
    // Sends the invoice's divergences to analysis (the state waits as 'O') or takes them back,
    // after the confirmation; taking back is refused once the console treated a divergence.
    void EnviaParaAnalise(const QVariant& nota, bool enviar);

private:
    QVariant valor(const char* campo) const;
    void poe(const char* campo, const QVariant& valor);
    void emEdicao();
    void gravaPendentes(db::UnitOfWork& unit);
    void apuraDivergencias(const ContextoFechamento& contexto, ResultadoFechamento& r);
    void salva(db::UnitOfWork& unit, const ContextoFechamento& contexto, ResultadoFechamento& r);
    void verificaSituacaoSefaz(const PlanoFechamento& plano);

    db::DataSet& m_cabecalho;
    FonteFechamento& m_fonte;
    Perguntador& m_pergunta;
};

// What follows the last "|" of the tax authority's reply; situacao is kept when the reply has none.
void ExtraiSituacaoChave(const QString& resposta, QString& situacao);

// Queues the stock reclassification of a closed ('I') or reopened ('D') invoice in the caller's
// unit of work, when the save asks for it ('S'), the integration is enabled and the invoice has
// composite items; true when it was queued.
bool EnfileiraReclassificacao(const QVariant& nota, const QString& tipoOperacao, const QString& enviaWebHooks,
                              FonteFechamento& fonte);

// The stored routine ("schema.name") is installed in the database.
bool RotinaInstalada(const QString& rotina);

} // namespace xelpa
