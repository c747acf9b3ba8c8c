// The item editor: the social-security withholding page of the tax tabs.
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "invoice_items/EstadoEdicao.h"
#include "invoice_items/RetencaoPrevidencia.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditLook.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/PageControl.h"

#include <QLabel>
#include <QToolButton>

namespace invoice_items {

namespace {

// The released withholding's edit: light yellow with a black font while released, else the
// button face with a gray font.
void PintaLiberado(QWidget* edit, bool liberado) {
    // The two-argument setColor fills the active, inactive and disabled groups alike, so these
    // colours also show on an edit that liberaRetencao has disabled. The unreleased background is
    // read from the edit's own button colour and therefore follows the current theme.
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, liberado ? QColor(255, 255, 174) : edit->palette().color(QPalette::Button));
    p.setColor(QPalette::Text, liberado ? QColor(Qt::black) : QColor(128, 128, 128));
    edit->setPalette(p);
}

} // namespace

// Must run before the page's other methods: setupUi creates the widgets, and the three lists
// filled here are what HabilitaPrevidencia, edtTipoImpostoExit and tbPrevidenciaShow walk later.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaRetencao() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Previdencia::setupUi(tbPrevidencia);
    m_paineisPrevidencia = {pnlPrevidencia, pnlTotalPrevidencia, tsRetencaoPrincipal, tsRetencaoAdicional};
    m_editsPrevidencia = {edtTipoImposto, edtTipoServico, edtPrevBaseCalculo, edtPrincipalSub,
                          edt15Anos,      edt20anos,      edt25Anos};
    // The rates are kept apart from m_editsPrevidencia because their look follows the tax type's
    // permission, not the contribution box.
    m_aliquotasPrevidencia = {edtPrincipalAliq, edtAliq15Anos, edtAliq20Anos, edtAliq25Anos};
    // Read-only: the rates until the tax type allows typing them, the two computed withholdings
    // until released, the process amounts and the totals.
    for (QWidget* e : std::initializer_list<QWidget*>{
             edtPrincipalAliq, edtAliq15Anos, edtAliq20Anos, edtAliq25Anos, edtPrincipalRetApurada,
             edtAdicionalApurada, edtPrincipalProcesso, edtAdicionalProcesso, edtPrincipalTotal,
             edtAdicionalTotal, edtTotalGeral})
        ui::SetEditableLook(e, false);

    ui::SetLookupButton(edtTipoImposto, btnTipoImposto);
    ui::SetLookupButton(edtTipoServico, btnTipoServico);
    ui::Connect(btnTipoImposto, &QToolButton::clicked, this, [this] { btnTipoImpostoClick(); });
    ui::Connect(btnTipoServico, &QToolButton::clicked, this, [this] { btnTipoServicoClick(); });
    xelpa::SetOnExit(edtTipoImposto, [this](QObject*) { edtTipoImpostoExit(); });
    xelpa::SetOnExit(edtTipoServico, [this](QObject*) { edtTipoServicoExit(); });
    for (QWidget* e :
         std::initializer_list<QWidget*>{edtPrevBaseCalculo, edtPrincipalSub, edt15Anos, edt20anos, edt25Anos,
                                         edtPrincipalAliq, edtAliq15Anos, edtAliq20Anos, edtAliq25Anos})
        xelpa::SetOnExit(e, [this](QObject*) { CalculaRetencaoPrevidencia(); });
    // Leaving a computed withholding only adds up the totals again, while leaving the base, a rate
    // or another input above runs the whole calculation.
    for (QWidget* e : {edtPrincipalRetApurada, edtAdicionalApurada})
        xelpa::SetOnExit(e, [this](QObject*) { TotalizaRetencaoPrevidencia(); });
    ui::Connect(chkPossuiContribuicao, &QCheckBox::clicked, this, [this] { chkPossuiContribuicaoClick(); });
    ui::Connect(chkLiberaRetencaoPrincipal, &QCheckBox::clicked, this,
                [this] { chkLiberaRetencaoClick(TipoRetencao::Principal); });
    ui::Connect(chkLiberaRetencaoAdicional, &QCheckBox::clicked, this,
                [this] { chkLiberaRetencaoClick(TipoRetencao::Adicional); });
    // The type and the field name travel as a pair: AbreProcessosRetencao lists the processes of
    // the type and stores their total in the named field, so a mismatch would put the sum under
    // the other withholding.
    ui::Connect(lblPrevProcessoPrincipal, &QLabel::linkActivated, this, [this] {
        AbreProcessosRetencao(TipoRetencao::Principal, QStringLiteral("PREV_VALOR_PROCESSO_PRINCIPAL"));
    });
    ui::Connect(lblPrevProcessoAdicional, &QLabel::linkActivated, this, [this] {
        AbreProcessosRetencao(TipoRetencao::Adicional, QStringLiteral("PREV_VALOR_PROCESSO_ADICIONAL"));
    });
    // Change is raised for whichever page becomes active, hence the test. The rate edits' look is
    // taken again from the current row each time this page is reached.
    ui::Connect(PageControl4, &ui::PageControl::Change, this, [this] {
        if (PageControl4->ActivePage() == tbPrevidencia)
            tbPrevidenciaShow();
    });
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaRetencao() {
    // Showing the page writes nothing: the totals arrive computed with the row, the recomputation
    // only corrects them, and the base is proposed only on the user's click.
    if (EmEdicao(item()))
        TotalizaRetencaoPrevidencia();
    pcRetencao->SetActivePageIndex(0);
    // The order matters: aplicaPossuiContribuicao sweeps the line edits of the panels through
    // HabilitaPrevidencia, and liberaRetencao then has the last word on the two computed
    // withholdings, according to their release boxes.
    aplicaPossuiContribuicao();
    liberaRetencao(TipoRetencao::Principal);
    liberaRetencao(TipoRetencao::Adicional);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::CalculaRetencaoPrevidencia() {
    // The namespace is spelled out because this member hides the free function of the same name,
    // which does the work on the item row.
    invoice_items::CalculaRetencaoPrevidencia(item());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::TotalizaRetencaoPrevidencia() {
    invoice_items::TotalizaRetencaoPrevidencia(item());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaPrevidencia(bool habilita) {
    // Kept because the search buttons and the process links test it again before they act.
    m_previdenciaHabilitada = habilita;
    // The processes of a closed or analysed invoice are not opened.
    const QString situacao = situacaoNota();
    // With habilita true and situation "F" or "O" the edits are still enabled, but the two process
    // links are not.
    const bool detalhes = habilita && situacao != QLatin1String("F") && situacao != QLatin1String("O");
    for (QWidget* painel : m_paineisPrevidencia)
        for (QWidget* c : painel->findChildren<QWidget*>()) {
            // Only labels, tool buttons and line edits are switched. Containers are skipped
            // because Qt disables the children of a disabled widget, which would take the check
            // boxes down too; the release boxes are set by aplicaPossuiContribuicao instead.
            if (qobject_cast<QCheckBox*>(c) ||
                (!qobject_cast<QLabel*>(c) && !qobject_cast<QToolButton*>(c) && !qobject_cast<QLineEdit*>(c)))
                continue;
            c->setEnabled(c == lblPrevProcessoPrincipal || c == lblPrevProcessoAdicional ? detalhes
                                                                                         : habilita);
        }
    for (QWidget* e : m_editsPrevidencia)
        ui::SetEditableLook(e, habilita);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::aplicaPossuiContribuicao() {
    // A null field converts to 0 and so counts as not marked.
    const bool marcado = campo("PREV_POSSUI_CONTRIBUICAO").toInt() == 1;
    HabilitaPrevidencia(marcado);
    chkLiberaRetencaoPrincipal->setEnabled(marcado);
    chkLiberaRetencaoAdicional->setEnabled(marcado);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::chkPossuiContribuicaoClick() {
    if (!EmEdicao(item()))
        return;
    // The handler judges by the field, not by the box, so it relies on the click having already
    // reached the row.
    db::Field& possui = item().FieldByName(QStringLiteral("PREV_POSSUI_CONTRIBUICAO"));
    if (situacaoNota() == QLatin1String("F")) {
        // A closed invoice keeps the box as it was.
        if (possui.Modified())
            possui.SetValue(possui.OldValue());
        ui::Abort();
    }
    aplicaPossuiContribuicao();
    db::Field& base = item().FieldByName(QStringLiteral("PREV_BASE_CALCULO"));
    // A base is proposed only when the box is now marked and the base is still zero. A base of
    // 150.00 already on the row is left alone, and unmarking the box does not clear it.
    if (possui.AsInteger() != 1 || !base.AsBCD().IsZero())
        return;
    const core::Decimal proposta = BasePropostaPrevidencia(
        base.AsBCD(), item().FieldByName(QStringLiteral("VALOR_MERCADORIA")).AsBCD(),
        item().FieldByName(QStringLiteral("DESPESAS_ACESSORIAS")).AsBCD(),
        item().FieldByName(QStringLiteral("DESCONTO_NOTA")).AsBCD(), cbNaoConsideraDesconto->isChecked());
    // A zero proposal is not written, so the field is not touched for nothing.
    if (!proposta.IsZero())
        base.SetAsBCD(proposta);
}

// Works from the box's present state and changes only the edit, never the row, so it can be called
// both on showing the page and on a click.
void TF_Nota_Entrada_Detalhe_Item_Novo::liberaRetencao(TipoRetencao tipo) {
    const bool principal = tipo == TipoRetencao::Principal;
    QCheckBox* caixa = principal ? chkLiberaRetencaoPrincipal : chkLiberaRetencaoAdicional;
    ui::DBEdit* edit = principal ? edtPrincipalRetApurada : edtAdicionalApurada;
    const bool liberado = caixa->isChecked();
    edit->setEnabled(liberado);
    edit->setReadOnly(!liberado);
    PintaLiberado(edit, liberado);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::chkLiberaRetencaoClick(TipoRetencao tipo) {
    liberaRetencao(tipo);
    QCheckBox* caixa =
        tipo == TipoRetencao::Principal ? chkLiberaRetencaoPrincipal : chkLiberaRetencaoAdicional;
    // Releasing keeps the present amount as the starting point for typing; only taking the release
    // back calculates again. The calculation works on the item row, so the query must be open.
    if (!caixa->isChecked() && Nota().Q_Item_Entrada().Active())
        CalculaRetencaoPrevidencia();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnTipoImpostoClick() {
    if (!m_previdenciaHabilitada)
        return;
    // Focus goes to the code edit before the search opens, so that leaving it afterwards runs
    // edtTipoImpostoExit, which checks the code and fills in the description.
    edtTipoImposto->setFocus();
    // The search is limited to the entry category of the invoice header, the same category
    // edtTipoImpostoExit uses to look the code up.
    const QVariant codigo = xelpa::PesquisaGlobal2(
        this, SqlPesquisaTipoImposto(),
        {{QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), cabecalhoCampo("SEQUENCIAL_CATEGORIA_ENTRADA")}}, 1,
        2);
    gravaEscolha(codigo, "CODIGO_TIPO_IMPOSTO", edtTipoImposto);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnTipoServicoClick() {
    if (!m_previdenciaHabilitada)
        return;
    edtTipoServico->setFocus();
    gravaEscolha(xelpa::PesquisaGlobal2(this, SqlPesquisaTipoServico(), {}, 1, 2), "CODIGO_TIPO_SERVICO",
                 edtTipoServico);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtTipoImpostoExit() {
    if (!EmEdicao(item()))
        return;
    db::Field& descricao = item().FieldByName(QStringLiteral("DESCRICAO_TIPO_IMPOSTO"));
    const QVariant codigo = campo("CODIGO_TIPO_IMPOSTO");
    // An empty code is accepted: the description is cleared and no warning is shown.
    if (db::IsNull(codigo)) {
        descricao.Clear();
        return;
    }
    const auto tipo = LeTipoImpostoPrevidencia(codigo, cabecalhoCampo("SEQUENCIAL_CATEGORIA_ENTRADA"));
    if (!tipo) {
        descricao.Clear();
        ui::MessageDlg(
            QStringLiteral("Código tipo imposto informado não foi encontrado.\n Verifique o cadastro de Tipo "
                           "Imposto!"),
            ui::mtWarning, ui::mbOK);
        // With the focus back here, the check runs again on the next exit, so an unknown code
        // keeps warning until it is corrected or cleared.
        edtTipoImposto->setFocus();
        return;
    }
    AplicaTipoImposto(item(), *tipo, FornecedorSobreReceitaBruta(cabecalhoCampo("CODIGO_FORNECEDOR")));
    // The permission comes straight from the tax type just read; tbPrevidenciaShow takes it from
    // the row when the page is shown again.
    for (QWidget* e : m_aliquotasPrevidencia)
        ui::SetEditableLook(e, tipo->permitirAliquotasDiversas);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtTipoServicoExit() {
    if (!EmEdicao(item()))
        return;
    db::Field& descricao = item().FieldByName(QStringLiteral("DESCRICAO_TIPO_SERVICO"));
    const QVariant codigo = campo("CODIGO_TIPO_SERVICO");
    if (db::IsNull(codigo)) {
        descricao.Clear();
        return;
    }
    const QVariant texto = DescricaoTipoServico(codigo);
    // Written before the test so that an unknown code, which yields a null text, also wipes the
    // description of the previous one.
    descricao.SetValue(texto);
    if (db::IsNull(texto)) {
        ui::MessageDlg(QStringLiteral("Código tipo serviço informado não foi encontrado."), ui::mtWarning,
                       ui::mbOK);
        edtTipoServico->setFocus();
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::tbPrevidenciaShow() {
    // A row with no value here converts to 0, which leaves the rates read-only.
    const bool diversas = campo("PERMITIR_ALIQUOTAS_DIVERSAS").toInt() != 0;
    for (QWidget* e : m_aliquotasPrevidencia)
        ui::SetEditableLook(e, diversas);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::AbreProcessosRetencao(TipoRetencao tipo, const QString& campoValor) {
    if (!m_previdenciaHabilitada)
        return;
    // The item is stored first: its own checks run here, the post skips them.
    Nota().BeforePostItemEntrada();
    // Undoes the suspension and puts the row back in edit mode. It has to run whether the post
    // succeeds or fails, or later posts would go on skipping the item's checks. The row may still
    // be in edit mode after a failed post, hence the test before Edit.
    auto devolve = [this] {
        Nota().SuspendeValidacaoItem(false);
        if (!EmEdicao(item()))
            item().Edit();
    };
    Nota().SuspendeValidacaoItem(true);
    try {
        Grava();
    } catch (...) {
        devolve();
        // The failure is passed on, so the process window does not open for an item that was not
        // stored.
        throw;
    }
    devolve();
    const core::Decimal total = ProcessosRetencao(this, campo("SEQUENCIAL_ITEM_ENTRADA"),
                                                  SiglaTipoRetencao(tipo), cabecalhoCampo("CODIGO_EMPRESA"));
    // Needs the edit mode that devolve restored. The amount is written before the calculation so
    // that the calculation sees the new process total.
    item().FieldByName(campoValor).SetAsBCD(total);
    CalculaRetencaoPrevidencia();
}

} // namespace invoice_items
