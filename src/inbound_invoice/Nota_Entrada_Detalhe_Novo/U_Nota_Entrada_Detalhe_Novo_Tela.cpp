// Screen state of the editor: editability by the invoice's state, the identifying-field lock, the
// analysis lock, the lower page control, the energy tab, and the small header rules the header
// record reads.
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/U_XELPA.h"
#include "inbound_invoice/FechamentoNota.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBText.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QToolButton>

namespace xelpa {

namespace {

void somenteLeitura(QWidget* w, bool ro) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(ro);
    else if (auto* d = qobject_cast<ui::DBDateEdit*>(w))
        d->setReadOnly(ro);
}

} // namespace

// --- the header record

db::Query& TF_Nota_Entrada_Detalhe_Novo::cabecalho() const {
    return *m_lista.Q_Nota_Entrada;
}

QVariant TF_Nota_Entrada_Detalhe_Novo::campo(const char* name) const {
    const db::Query& q = cabecalho();
    if (!q.Active())
        return {};
    db::Field* f = q.FindField(QLatin1String(name));
    return f ? f->Value() : QVariant();
}

QString TF_Nota_Entrada_Detalhe_Novo::situacao() const {
    return campo("SITUACAO").toString();
}

bool TF_Nota_Entrada_Detalhe_Novo::ehEditavel() const {
    static const QStringList fechadas = {QStringLiteral("F"), QStringLiteral("C"), QStringLiteral("R"),
                                         QStringLiteral("O")};
    return !fechadas.contains(situacao());
}

void TF_Nota_Entrada_Detalhe_Novo::reabreDaNota(db::Query& q) {
    q.Close();
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    q.Open();
}

void TF_Nota_Entrada_Detalhe_Novo::releItensGravados() {
    // Read again in place: the list's fields, formats and views stay, and inside the save's unit of
    // work a rollback reads the list again. Only what the save can change is read, unless a row was
    // added or taken away or a code the list's descriptions, supplier's code, exporter or average
    // cost are joined by changed: then the whole list is read again.
    static const QString codigos = QStringLiteral(
        "CODIGO_MATERIAL;CODIGO_ALMOXARIFADO;CODIGO_NATUREZA_OPERACAO;CODIGO_SITUACAO_TRIBUTARIA;"
        "IMPRIME_OBS_CST_ICMS_NOTA;SITUACAO_TRIBUTARIA_IPI;SITUACAO_TRIBUTARIA_PIS;SEQUENCIAL_NOTA_SAIDA;"
        "ID_AGREGADO;CODIGO_BASE_CREDITO;CODIGO_TIPO_CREDITO;UNIDADE_ENTRADA;UF_DESEMBARACO;"
        "IMPORT_ID_ENTIDADE_INTER;CODIGO_TIPO_IMPOSTO;CODIGO_TIPO_SERVICO;ID_BEM;ID_MARCA_BEM;ID_MODELO_BEM;"
        "ID_CATEGORIA_BEM;ID_ENTIDADE_EXPORTADOR;ID_BOLETIM_OCORRENCIA_DEV;CODIGO_OBJETO_CUSTO_BEM;"
        "ID_LOCAL_BEM;CODIGO_FORNECEDOR;CODIGO_EMPRESA");
    db::Query& it = *Q_Item_Entrada;
    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    it.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(nota);
    Q_Item_Valores->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(nota);
    it.RefreshValues(*Q_Item_Valores, QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), codigos);
}

void TF_Nota_Entrada_Detalhe_Novo::reabreItens() {
    vSelecao = true;
    try {
        reabreDaNota(*Q_Item_Entrada);
    } catch (...) {
        vSelecao = false;
        throw;
    }
    vSelecao = false;
}

QVariant TF_Nota_Entrada_Detalhe_Novo::config(const char* column) const {
    return BuscaConfig(QLatin1String(column));
}

int TF_Nota_Entrada_Detalhe_Novo::paisEmpresa() const {
    if (!m_paisEmpresa)
        m_paisEmpresa = config("CODIGO_PAIS_EMPRESA").toInt();
    return *m_paisEmpresa;
}

bool TF_Nota_Entrada_Detalhe_Novo::abaVisivel(QWidget* page) const {
    for (auto* pc : {PageControl1, PageControl2, pgcTitulos, pgcConferencia})
        if (pc->indexOf(page) >= 0)
            return pc->TabVisible(page);
    return false;
}

// --- screen state

void TF_Nota_Entrada_Detalhe_Novo::ativaDesativaTela(bool status) {
    // The close button: closing an editable invoice, reopening a closed one; an invoice awaiting
    // analysis is still to be closed.
    const bool fechar = status || situacao() == QLatin1String("O");
    b_conferir_nota->setText(fechar ? QStringLiteral("&Fechar Nota") : QStringLiteral("&Reabrir Nota"));
    FecharNota1->setText(fechar ? QStringLiteral("Fechar Nota") : QStringLiteral("Reabrir Nota"));

    // The header, the totals and the tabs' grids and buttons.
    for (QWidget* w : std::initializer_list<QWidget*>{
             Panel1, Panel7, GroupBox2, grd_ItensEntrada, Panel8, grd_Tributacao, Panel13, grd_OutrosImpostos,
             Panel12, grd_FreteNota, panelFrete, pnDistribuicaoFinanceiraTopo, Panel16, grd_DistribuicaoCusto,
             grd_Titulo_Pagar, pgcTitulos, Panel35, Panel3})
        HabilitaControles(w, status);
    for (QWidget* w : std::initializer_list<QWidget*>{cbCampoPesq, b_del_tributacao, Edit1})
        w->setEnabled(status);
    habilitaBotoesBoletim(status);

    // Payables raised by the permanent-asset credit are locked.
    if (status && v_credito_icms_ativo_permanente == 1)
        for (QToolButton* b : {b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento})
            b->setEnabled(false);

    // Conference, asset history, commercial invoices and the attachment buttons.
    for (QWidget* w :
         std::initializer_list<QWidget*>{TabSheetConferencia, TabSheetEquipamento, TabInvoice, Panel26})
        HabilitaControles(w, status);

    // Referenced documents may be typed by hand only where the category allows it.
    if (situacao() != QLatin1String("F")) {
        const QVariant manual = campo("SEQUENCIAL_CATEGORIA_ENTRADA").isValid()
                                    ? BuscaCampo(QStringLiteral("XELPA_MAT.CATEGORIA_NOTA_ENTRADA"),
                                                 QStringLiteral("PERMITIR_DIGITACAO_MANUAL"),
                                                 QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), QString(),
                                                 campo("SEQUENCIAL_CATEGORIA_ENTRADA"))
                                    : QVariant();
        HabilitaControles(tsDocumentosRelacionados, manual.toString() == QLatin1String("1"));
    }

    // The header's left panel and the document buttons.
    pnTopoEsquerdo->setEnabled(status);
    HabilitaControles(Panel22, status);

    // Rows can still be opened for viewing.
    if (!status) {
        b_modifica_item->setEnabled(true);
        b_ModificaCusto->setEnabled(true);
        b_modifica_vencimento->setEnabled(v_credito_icms_ativo_permanente == 0);
    }

    // Divergence, protocol and menu buttons.
    configuraBotoesSituacao();

    // The expense contract is chosen while the invoice is open.
    const bool contrato = contratoAberto();
    for (QWidget* w : std::initializer_list<QWidget*>{btnContrato, btnParcela})
        w->setEnabled(contrato);
    for (QWidget* w : std::initializer_list<QWidget*>{edtContrato, edtParcela, edtDataVencimento}) {
        w->setEnabled(contrato);
        somenteLeitura(w, !contrato);
    }

    // Generated tax rows are neither changed nor deleted by hand.
    if (Q_Outra_Tributacao->Active() && !Q_Outra_Tributacao->IsEmpty()) {
        const bool gerada =
            Q_Outra_Tributacao->FieldByName(QStringLiteral("ORIGEM")).AsString() == QLatin1String("A");
        b_modifica_tributacao->setEnabled(!gerada);
        if (gerada)
            b_del_tributacao->setEnabled(false);
    }

    // An imported invoice keeps what its XML said.
    if (campo("IMPORTADA").toInt() == 1 && cabecalho().State() != db::DataSetState::Insert) {
        for (QWidget* w : std::initializer_list<QWidget*>{panel_propriedade, Panel25, PnlTransporte,
                                                          PnlOBjCustoEmpenho, PnlPeso, pnlNotaEnergiaEletrica,
                                                          PnRecepcao, PnlContaCorrente, PnlQuantVol})
            HabilitaControles(w, false);
        b_add_item->setEnabled(false);
        static const QStringList semIpi = {QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("O"),
                                           QStringLiteral("R")};
        if (!semIpi.contains(situacao())) {
            DBEdit27->setEnabled(true);
            DBEdit27->setReadOnly(false);
        }
        b_add_ordem->setEnabled(false);
        groupOrdemCompraAnimais->setEnabled(true);
    } else {
        b_add_ordem->setEnabled(contrato);
    }

    // The cattle-order buttons follow their group.
    btnAdicionaOc->setEnabled(groupOrdemCompraAnimais->isEnabled());
    btnExcluiOc->setEnabled(groupOrdemCompraAnimais->isEnabled());

    // The settlement rule of the returns.
    configuraRegraFinanceira(status);

    // Making the header editable does not unlock the identifying fields of an invoice that has
    // items or payables.
    if (status)
        habilitaDesabilitaCampos();
}

void TF_Nota_Entrada_Detalhe_Novo::configuraBotoesSituacao() {
    const QString s = situacao();
    b_baixar->setEnabled(s == QLatin1String("V"));
    b_reabrir->setEnabled(false);
    BaixarDivergncias1->setEnabled(s == QLatin1String("V"));
    ReabrirDivergncias1->setEnabled(false);
    b_conferir_nota->setEnabled(s != QLatin1String("C") && s != QLatin1String("R"));
    FecharNota1->setEnabled(b_conferir_nota->isEnabled());
    btnProtocolo->setEnabled(s == QLatin1String("F"));
    Protocolo1->setEnabled(s == QLatin1String("F"));
}

void TF_Nota_Entrada_Detalhe_Novo::habilitaDesabilitaCampos() {
    if (!Q_Item_Entrada->Active())
        reabreDaNota(*Q_Item_Entrada);
    if (!Q_Titulo_Pagar->Active())
        reabreDaNota(*Q_Titulo_Pagar);
    const bool livre = Q_Item_Entrada->IsEmpty() && Q_Titulo_Pagar->IsEmpty();
    for (QWidget* w :
         std::initializer_list<QWidget*>{DBEdit4, DBEdit25, DBEdit30, DBEdit1, DBEdtCNPJPessoa, DBEdit31,
                                         DBEdit2, DBEdit3, DBDateEdit1, dbDataEmissao}) {
        w->setEnabled(livre);
        somenteLeitura(w, !livre);
    }
    // The number changes only while the category may still change.
    if (livre)
        DBEdit4->setEnabled(DBEdit28->isEnabled());
}

void TF_Nota_Entrada_Detalhe_Novo::exibePageControlInferior() {
    pnlPageControl2->setVisible(abaVisivel(tbsTransporte) || abaVisivel(tbsContabil) ||
                                abaVisivel(tbsEnergia));
}

void TF_Nota_Entrada_Detalhe_Novo::liberaTelaAnalise(bool enabled) {
    pnTopoEsquerdo->setEnabled(enabled);
    B_Grava->setEnabled(enabled);
    b_conferir_nota->setEnabled(enabled);
    btnProtocolo->setEnabled(enabled);
    static const QStringList livres = {QStringLiteral("TabSheetConferencia"),
                                       QStringLiteral("tbsDivergenciaCompra"),
                                       QStringLiteral("TabSheetItens")};
    for (auto* pc : findChildren<ui::PageControl*>())
        for (int i = 0; i < pc->PageCount(); ++i)
            if (!livres.contains(pc->Pages(i)->objectName()))
                pc->Pages(i)->setEnabled(enabled);
    for (auto* g : findChildren<QGroupBox*>())
        g->setEnabled(enabled);
    b_EnviarAnalise->setEnabled(true);
}

void TF_Nota_Entrada_Detalhe_Novo::configuraAbaEnergia() {
    static const QStringList energia = {QStringLiteral("06"), QStringLiteral("28"), QStringLiteral("29"),
                                        QStringLiteral("66")};
    db::Query& cab = cabecalho();
    const bool editando = cab.State() == db::DataSetState::Edit || cab.State() == db::DataSetState::Insert;
    auto grava = [&](const char* name, const QVariant& v) {
        db::Field* f = cab.FindField(QLatin1String(name));
        if (f && editando && f->Value() != v)
            f->SetValue(v);
    };
    if (energia.contains(campo("CODIGO_MODELO_DOCUMENTO").toString())) {
        PageControl2->SetTabVisible(tbsEnergia, true);
        auto q =
            AbreConsulta(QStringLiteral("SELECT CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO "
                                        "FROM XELPA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :EMPRESA"),
                         {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")}});
        if (q->IsEmpty())
            return;
        // A parameter fills the field while the invoice has none of its own.
        auto preenche = [&](const char* name) {
            const QVariant atual = campo(name);
            const QVariant padrao = q->FieldByName(QLatin1String(name)).Value();
            if ((db::IsNull(atual) || atual.toString().toDouble() == 0) && padrao.toString().toDouble() > 0)
                grava(name, padrao);
        };
        preenche("CODIGO_TIPO_LIGACAO");
        preenche("CODIGO_GRUPO_TENSAO");
    } else {
        // Null already means none: only a code of its own is cleared, so the record is not changed
        // just by being shown.
        for (const char* name : {"CODIGO_TIPO_LIGACAO", "CODIGO_GRUPO_TENSAO"})
            if (!db::IsNull(campo(name)) && campo(name).toString() != QLatin1String("0"))
                grava(name, QStringLiteral("0"));
        PageControl2->SetTabVisible(tbsEnergia, false);
    }
}

QString TF_Nota_Entrada_Detalhe_Novo::retornaRessarcimentoAutomatico() {
    return fonteFechamento().RessarcimentoAutomatico(campo("CODIGO_EMPRESA"));
}

void TF_Nota_Entrada_Detalhe_Novo::TimerSefazTimer() {
    if (!LblResultadoSefaz->isVisible())
        return;
    LblResultadoSefaz->setText(QString());
    LblResultadoSefaz->hide();
    LblResultadoSefaz->setPalette(QPalette());
}

// --- rules the header record reads

void TF_Nota_Entrada_Detalhe_Novo::HabilitaFornecedorOuCliente(int devolucao) {
    const bool cliente = devolucao == 1;
    Label1->setText(cliente ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"));
    DBEdit1->SetDataField(cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"));
    DBEdtCNPJPessoa->SetDataField(cliente ? QStringLiteral("CGC_CLIENTE") : QStringLiteral("CGC_FORNECEDOR"));
    DBText1->SetDataField(cliente ? QStringLiteral("RAZAO_SOCIAL_CLIENTE")
                                  : QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"));
}

bool TF_Nota_Entrada_Detalhe_Novo::validar_emissao_compra() {
    const QVariant v = BuscaCampo(
        QStringLiteral("XELPA_MAT.CATEGORIA_NOTA_ENTRADA"), QStringLiteral("VALIDAR_EMISSAO_ORDEM_COMPRA"),
        QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), QString(), campo("SEQUENCIAL_CATEGORIA_ENTRADA"));
    return !db::IsNull(v) && v.toInt() == 1;
}

QString TF_Nota_Entrada_Detalhe_Novo::retornaSituacaoNfe(const QVariant& sequencial) {
    return SituacaoNfeDaNota(sequencial);
}

} // namespace xelpa
