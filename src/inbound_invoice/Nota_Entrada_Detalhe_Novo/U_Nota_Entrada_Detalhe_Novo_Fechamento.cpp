// Close and reopen of an invoice on the screen: the editor is the adapter of FechamentoNota. It
// gives the service what the screen shows (the close button's direction, the header groups, the
// occurrence reports, the company's refund setting), asks the user, shows a refusal and ends the
// action silently, and applies the result: the save hook's flags, the control states, the pending
// divergences' window and the screen's refresh after the commit.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "inbound_invoice/FechamentoNota.h"
#include "platform/db/Query.h"
#include "platform/db/Questions.h"
#include "platform/db/Types.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QGroupBox>
#include <QToolButton>

namespace xelpa {

struct TF_Nota_Entrada_Detalhe_Novo::ServicoFechamento {
    FonteFechamentoBanco fonte;
    PerguntadorTela pergunta;
    FechamentoNota servico;
    explicit ServicoFechamento(db::DataSet& cabecalho)
        : servico(cabecalho, fonte, pergunta) {}
};

FechamentoNota& TF_Nota_Entrada_Detalhe_Novo::fechamento() {
    if (!m_servicoFechamento)
        m_servicoFechamento = std::make_shared<ServicoFechamento>(cabecalho());
    return m_servicoFechamento->servico;
}

FonteFechamento& TF_Nota_Entrada_Detalhe_Novo::fonteFechamento() {
    fechamento();
    return m_servicoFechamento->fonte;
}

void naTela(const std::function<void()>& regra) {
    try {
        regra();
    } catch (const RecusaFechamento& r) {
        // Shown once the save around the close is undone.
        if (!r.respondida)
            db::Tell([texto = r.Message(), tipo = r.tipo] { ui::MessageDlg(texto, tipo, ui::mbOK); });
        ui::Abort();
    }
}

ContextoFechamento TF_Nota_Entrada_Detalhe_Novo::contextoFechamento() {
    ContextoFechamento c;
    c.nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    c.fechar = b_conferir_nota->text() == QLatin1String("&Fechar Nota");
    c.grupoBoletim = GroupBox6->isVisibleTo(this);
    c.grupoRegraFinanceira = GRB_RegraFinanceira->isVisibleTo(this);
    c.possuiBoletim = Q_BO->Active() && !Q_BO->IsEmpty();
    c.ressarcimentoAutomatico = V_Ressarcimento_Automatico;
    c.reabrirDivergencias = b_reabrir->isEnabled();
    c.atualizaCustoMedio = [this] {
        atualizaDadosCustoMedioUnitario();
    };
    // The editor's save, whose hook reads the flags and may queue the reclassification; the flags
    // go back with a rollback.
    c.grava = [this](db::UnitOfWork& unit, ResultadoFechamento& r) {
        unit.OnRollback([this, tipo = Tipo_Operacao, envia = EnviaWebHooks] {
            Tipo_Operacao = tipo;
            EnviaWebHooks = envia;
        });
        Tipo_Operacao = r.tipoOperacao;
        EnviaWebHooks = r.enviaWebHooks;
        Grava();
        r.enviaWebHooks = EnviaWebHooks;
    };
    return c;
}

void TF_Nota_Entrada_Detalhe_Novo::aplicaControles(const ResultadoFechamento& r) {
    for (const ControleFechamento& c : r.controles) {
        if (auto* w = findChild<QWidget*>(c.controle))
            w->setEnabled(c.habilitado);
        else if (auto* a = findChild<QAction*>(c.controle))
            a->setEnabled(c.habilitado);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::extraiSituacaoChave(const QString& resposta, QString& situacao) {
    ExtraiSituacaoChave(resposta, situacao);
}

void TF_Nota_Entrada_Detalhe_Novo::FecharNota() {
    b_conferir_notaClick();
}

void TF_Nota_Entrada_Detalhe_Novo::b_conferir_notaClick() {
    Tipo_Operacao = QStringLiteral("N");
    EnviaWebHooks = QStringLiteral("N");
    const ContextoFechamento contexto = contextoFechamento();
    PlanoFechamento plano;
    naTela([&] { plano = fechamento().Verifica(contexto); });

    // The writes are one unit of work with the save. A refusal or a failure rolls it back: the
    // header is back in edit as the user left it (state columns included) and no webhook is sent.
    {
        db::UnitOfWork unit(cabecalho());
        unit.OnRollback([this] { EnviaWebHooks = QStringLiteral("N"); });
        const ResultadoFechamento r = fechamento().Grava(plano, contexto);
        // After the commit (the service queued the confirmation manifest first): the divergences
        // of a close, then the screen's refresh.
        if (plano.fechar)
            unit.AfterCommit([this, pendentes = r.divergenciasPendentes] { mostraDivergencias(pendentes); });
        unit.AfterCommit([this, r] { atualizaAposFechamento(r); });
        // Each piece after the commit runs even when an earlier one (the manifest request) failed:
        // the screen shows the committed state and the header is back in edit; that failure is
        // then reported.
        unit.AfterCommit([this] { cabecalho().Edit(); });
        unit.Commit();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::atualizaAposFechamento(const ResultadoFechamento& r) {
    Q_DivergenciaRecepcaoFisica->Close();
    Q_DivergenciaRecepcaoFisicaDet->Close();
    if (PageControl1->ActivePage() == TabSheetConferencia)
        PageControl1Change();
    ativaDesativaTela(ehEditavel());
    if (PageControl1->ActivePage() == TabSheetCusto)
        PageControl1Change();
    aplicaControles(r);
    controlaBotoesTitulosPagar();
    exibeConsultaChaveAcesso();
}

} // namespace xelpa
