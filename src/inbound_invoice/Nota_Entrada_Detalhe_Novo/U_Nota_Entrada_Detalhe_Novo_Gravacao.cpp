// New, save and close of the editor, and the save hook that queues the stock reclassification of
// a closed or reopened invoice.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "platform/db/Questions.h"

#include "framework/U_XELPA.h"
#include "inbound_invoice/FechamentoNota.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "inbound_invoice/RegrasCabecalhoNota.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QPalette>
#include <QTimer>
#include <QToolButton>

namespace xelpa {

namespace {

bool fechadaOuCancelada(const QString& s) {
    return s == QLatin1String("F") || s == QLatin1String("C") || s == QLatin1String("R");
}

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::B_NovoClick() {
    if (!fechadaOuCancelada(situacao())) {
        DBEdit1->setEnabled(true);
        DBEdtCNPJPessoa->setEnabled(true);
        DBEdtCNPJPessoa->setFocus(Qt::OtherFocusReason);
        Edit1->setCurrentText(QString());
        if (db::IsNull(campo("DATA_BAIXA_DIVERGENCIA")) && b_conferir_nota->isEnabled())
            FecharNota();
        // Divergences found by the close keep the user on this invoice (the close said why).
        if (situacao() == QLatin1String("D")) {
            if (cabecalho().State() == db::DataSetState::Browse)
                cabecalho().Edit();
            ui::Abort();
        }
    }
    ativaDesativaTela(true);
    TF_DetailGrid2::B_NovoClick();
    QPalette p = DBEdit5->palette();
    p.setColor(QPalette::Base, Qt::white);
    DBEdit5->setPalette(p);
}

void TF_Nota_Entrada_Detalhe_Novo::Novo() {
    m_lista.EsqueceImportacao();
    TF_DetailGrid2::Novo();
}

void TF_Nota_Entrada_Detalhe_Novo::B_GravaClick() {
    // The save's checks and its number audit go by the state the user saved in: the divergence
    // check below may close the invoice.
    const bool editavel = !fechadaOuCancelada(situacao());
    if (editavel && GroupBox1->isVisible() && panel_Solicitante->isVisible() &&
        Q_Ordem_Compra_Entregue->IsEmpty() && db::IsNull(campo("CODIGO_FUNCIONARIO"))) {
        PageControl1->SetActivePage(TabSheetItens);
        DBEdit11->setFocus(Qt::OtherFocusReason);
        ui::MessageDlg(QStringLiteral("Informe o solicitante da ordem de compra!"), ui::mtError, ui::mbOK);
        ui::Abort();
    }
    if (editavel)
        preparaGravacao();
    // One unit of work: the divergence check, the close and the save. A refusal anywhere undoes
    // all of it and leaves the screen as the user left it. A question of the header's rules undoes
    // it too, is asked, and the save runs again with the answer: nothing waits for the user while
    // the save holds the invoice's rows.
    db::RunAsking([&] {
        db::UnitOfWork acao(cabecalho());
        Verifica_Divergencia();
        if (!fechadaOuCancelada(situacao()) && db::IsNull(campo("DATA_BAIXA_DIVERGENCIA")) &&
            b_conferir_nota->isEnabled())
            FecharNota();
        // Only an invoice that existed when the editor was shown can have its number changed.
        const bool numeroMudou = editavel && auxT == 1 && campo("NOTA_ENTRADA").toDouble() != numero_antigo;
        const QString numeroNovo = campo("NOTA_ENTRADA").toString();
        Grava();
        // The audit line of a changed number is the database's own, written by the update itself
        // (xelpa_mat.log_numero_nota_entrada), so a refused save leaves none.
        if (numeroMudou) {
            const double antigo = numero_antigo;
            acao.OnRollback([this, antigo] { numero_antigo = antigo; });
            numero_antigo = numeroNovo.toDouble();
        }
        acao.Commit();
    });
    close();
}

void TF_Nota_Entrada_Detalhe_Novo::preparaGravacao() {
    // The party field (the form, when the party is locked) takes the focus so that a pending exit
    // check runs; a refusal there ends the save, with the focus back on the control that refused.
    FocaParaGravar(this, DBEdit1->isEnabled() ? static_cast<QWidget*>(DBEdit1) : this);
    // Implausible dates are confirmed before the unit of work opens; No ends the save.
    PerguntadorTela tela;
    try {
        ConfirmaDatasCabecalho(cabecalho(), tela);
    } catch (const RecusaCabecalho&) {
        ui::Abort();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::gravaRegistro() {
    // Leaving saves what "Gravar" would save, with the same checks before the unit of work and the
    // rules' questions never waiting while it holds rows; a refusal keeps the editor open.
    if (!fechadaOuCancelada(situacao()))
        preparaGravacao();
    db::RunAsking([&] { Grava(); });
}

void TF_Nota_Entrada_Detalhe_Novo::Grava() {
    m_reclassificacaoEnfileirada = false;
    const bool rateioPendente = m_rateioPendente;
    const QString enviaWebHooks = EnviaWebHooks;
    TF_DetailGrid2::Grava();
    m_rateioPendente = false;
    // The message is queued exactly when the save committed.
    if (m_reclassificacaoEnfileirada)
        EnviaWebHooks = QStringLiteral("N");
    m_reclassificacaoEnfileirada = false;
    // A unit of work around the save that rolls back takes the flags back with it.
    if (db::UnitOfWork* unit = db::UnitOfWork::Current(*cabecalho().Database()))
        unit->OnRollback([this, rateioPendente, enviaWebHooks] {
            m_rateioPendente = rateioPendente;
            EnviaWebHooks = enviaWebHooks;
        });
}

void TF_Nota_Entrada_Detalhe_Novo::EnviarWebhookReclassificacao(bool deleted) {
    if (deleted)
        return;
    FonteFechamentoBanco fonte;
    if (EnfileiraReclassificacao(campo("SEQUENCIAL_NOTA_ENTRADA"), Tipo_Operacao, EnviaWebHooks, fonte))
        m_reclassificacaoEnfileirada = true;
}

bool TF_Nota_Entrada_Detalhe_Novo::possuiItemComposto() {
    return FonteFechamentoBanco().PossuiItemComposto(campo("SEQUENCIAL_NOTA_ENTRADA"));
}

bool TF_Nota_Entrada_Detalhe_Novo::FormClose() {
    // The commercial invoices' expenses should add up to the invoice total.
    if (abaVisivel(TabInvoice)) {
        const auto invoices = core::DecimalFromVariant(valor_total_invoice);
        const auto total = core::DecimalFromVariant(campo("VALOR_TOTAL"));
        if (invoices && total && *invoices != *total &&
            ui::MessageDlg(
                QStringLiteral("A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! "
                               "Deseja continuar?"),
                ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            return false;
    }
    // Leaving an invoice with open divergences is confirmed.
    if (!m_lista.v_AprovacaoTituloPagar && situacao() == QLatin1String("D") &&
        ui::MessageDlg(
            QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
            ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) {
        if (cabecalho().State() == db::DataSetState::Browse)
            cabecalho().Edit();
        return false;
    }
    if (!TF_DetailGrid2::FormClose())
        return false;
    // The register refreshes its list itself once the editor returns, on the invoice just saved.
    Q_Item_Entrada->Close();
    Q_DivergenciaRecepcaoFisica->Close();
    Q_DivergenciaRecepcaoFisicaDet->Close();
    TimerSefaz->stop();
    return true;
}

} // namespace xelpa
