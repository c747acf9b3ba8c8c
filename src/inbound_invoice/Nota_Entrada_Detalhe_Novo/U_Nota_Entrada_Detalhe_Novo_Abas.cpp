// Tab changes of the main page control: each tab reopens what it shows, and the items, taxes and
// cost rows the server generates are generated when their tab is first opened.
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/U_XELPA.h"
#include "inbound_invoice/FechamentoNota.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlName.h"
#include "platform/db/Types.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace xelpa {

void TF_Nota_Entrada_Detalhe_Novo::PageControl1Change() {
    QWidget* ativa = PageControl1->ActivePage();
    // The referenced-note state, which several tabs read.
    reabreDaNota(*Q_VerificaNotasReferenciadas);
    if (ativa == TabSheetImpostos && GrIcmsIpi->isVisibleTo(this))
        preparaAbaImpostos();
    if (ativa == TabSheetItens)
        preparaAbaItens();
    // The reception list keeps its description column's width.
    view_RecepcaoFisica->SetColumnWidth(
        view_RecepcaoFisica->ColumnByField(QStringLiteral("DESCRICAO_MATERIAL")), v_larguracoluna);
    habilitaDesabilitaCampos();
    if (ativa == TabSheetConferencia)
        preparaAbaConferencia();
    if (ativa == TabSheetEquipamento)
        reabreDaNota(*Q_HistoricoEquip);
    if (ativa == TabSheetCusto)
        preparaAbaFinanceiro();
    // Generated tax rows are not deleted by hand.
    const bool comTributos = Q_Grid_Tributacao->Active() && !Q_Grid_Tributacao->IsEmpty();
    if (abaVisivel(TabSheetItens)) {
        if (comTributos)
            b_exclui_tributacao->setEnabled(
                Q_Grid_Tributacao->FieldByName(QStringLiteral("ORIGEM")).AsString() != QLatin1String("A"));
    } else if (comTributos) {
        b_exclui_tributacao->setEnabled(true);
        if (GERAR_ITEM_ENTRADA == 1 && Q_Item_Entrada->IsEmpty())
            geraItensDaNota();
    } else {
        b_adiciona_tributacao->setEnabled(true);
        b_exclui_tributacao->setEnabled(true);
    }
    // A new invoice's entry date is fixed once it has payables.
    if (auxT == 0) {
        const bool comTitulos = Q_Titulo_Pagar->Active() && !Q_Titulo_Pagar->IsEmpty();
        DBDateEdit1->setEnabled(!comTitulos);
        DBDateEdit1->setReadOnly(comTitulos);
    }
    if (ativa == TabSheetImpostos)
        reabreDaNota(*Q_Outra_Tributacao);
    // Editability for the invoice's state.
    ativaDesativaTela(ehEditavel());
    Panel13->hide();
    if (ativa == TabSheetCusto) {
        reabreDaNota(*Q_Titulo_Pagar);
        controlaBotoesTitulosPagar();
    }
    if (ativa == tsDocumentosRelacionados) {
        if (!Q_Parametros->Active()) {
            Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(campo("CODIGO_EMPRESA"));
            Q_Parametros->Open();
        }
        if (!q_DocumentosRelacionados->IsEmpty()) {
            dbcomboTipo->setEnabled(false);
            checkRateioManual->setEnabled(false);
        }
        mostraColunaFreteDocumentos();
        const bool cte = campo("TIPO_DOCUMENTOS_RELACIONADOS").toString() == QLatin1String("CT");
        grd_DocRelacionados->SetColumnVisible(
            grd_DocRelacionados->ColumnByField(QStringLiteral("DATA_EMISSAO")), cte);
        grd_DocRelacionados->SetColumnVisible(
            grd_DocRelacionados->ColumnByField(QStringLiteral("DATA_ENTRADA")), !cte);
    }
    // Only the invoice's own attachments are changed here.
    if (ativa == tabAnexos && ehEditavel())
        preparaAbaAnexos();
    verificaWorkflow();
}

void TF_Nota_Entrada_Detalhe_Novo::preparaAbaImpostos() {
    auto existe = AbreConsulta(QStringLiteral("SELECT COUNT(*) QTDE FROM XELPA_MAT.TRIBUTACAO_ENTRADA "
                                              "WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL"),
                               {{QStringLiteral("SEQUENCIAL"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    if (existe->FieldByName(QStringLiteral("QTDE")).AsInteger() == 0)
        geraNoServidor(QStringLiteral("xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item"));
    auto cfops = AbreConsulta(
        QStringLiteral("SELECT DISTINCT CODIGO_NATUREZA_OPERACAO FROM XELPA_MAT.TRIBUTACAO_ENTRADA "
                       "WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL ORDER BY 1"),
        {{QStringLiteral("SEQUENCIAL"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    Edit1->clear();
    QString ultimo;
    for (cfops->First(); !cfops->Eof(); cfops->Next()) {
        ultimo = cfops->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO")).AsString();
        Edit1->addItem(ultimo);
    }
    Edit1->setCurrentText(ultimo);
    mostraNomeCfop(ultimo);
    reabreDaNota(*Q_Grid_Tributacao);
}

// The tax book's CFOP shows its name beside it.
void TF_Nota_Entrada_Detalhe_Novo::mostraNomeCfop(const QString& cfop) {
    Label32->clear();
    if (!cfop.isEmpty())
        Label32->setText(BuscaCampo(QStringLiteral("XELPA_MAT.NATUREZA_OPERACAO"), QStringLiteral("NOME"),
                                    QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QString(), cfop)
                             .toString());
}

void TF_Nota_Entrada_Detalhe_Novo::preparaAbaItens() {
    reabreDaNota(*Q_Item_Entrada);
    if (Q_Item_Entrada->IsEmpty() && GERAR_ITEM_ENTRADA == 1)
        geraItensDaNota();
    cbCampoPesq->setCurrentIndex(0);
    edtPesq->clear();
    if (TabSheetItens->isEnabled() && edtPesq->isVisible())
        edtPesq->setFocus(Qt::OtherFocusReason);
    grd_ItensEntrada->SetColumnVisible(grd_ItensEntrada->ColumnByField(QStringLiteral("NOTA_REMESSA")),
                                       vRealizaApontamentoRetornoNotaRemessa == 1);
}

// The items the server generates from the invoice's purchase orders: the header is saved first,
// so that the routine reads the invoice as the screen shows it.
void TF_Nota_Entrada_Detalhe_Novo::geraItensDaNota() {
    if (!rotinaInstalada(QStringLiteral("xelpa_mat_pkg_item_entrada.gera_item_entrada")))
        return;
    gravaCabecalhoAntesDeGerar();
    geraNoServidor(QStringLiteral("xelpa_mat_pkg_item_entrada.gera_item_entrada"));
    reabreDaNota(*Q_Item_Entrada);
}

void TF_Nota_Entrada_Detalhe_Novo::preparaAbaConferencia() {
    // The purchase divergences and the resolved ones belong to the divergence console.
    const bool console = usaConsoleDivergencia();
    for (QWidget* aba : {tbsDivergenciaCompra, tbsDivergenciaResolvida})
        pgcConferencia->SetTabVisible(aba, console);
    Q_Compra->Close();
    Q_Compra->ParamByName(QStringLiteral("CONSOLE")).SetValue(console ? 1 : 0);
    reabreDaNota(*Q_Compra);
    reabreDaNota(*Q_DivergenciaCompra);
    reabreDaNota(*Q_ItensOcorencias);
    abreRecepcaoFisica();
}

void TF_Nota_Entrada_Detalhe_Novo::preparaAbaFinanceiro() {
    if (situacao() != QLatin1String("F"))
        gravaCabecalhoAntesDeGerar();
    configuraPainelCusto();
    if (GrCusto->isVisibleTo(this))
        geraNoServidor(QStringLiteral("xelpa_mat_pkg_nota_entrada_custo.gera_custo_nota_frete"));
    reabreDaNota(*Q_DistribuicaoCusto);
    reabreDaNota(*Q_Total_Custo);
    if (abaVisivel(tbsTituloReceber))
        reabreDaNota(*Q_Titulo_Compensacao);
}

bool rotinaInstalada(const QString& routine) {
    return RotinaInstalada(routine);
}

bool TF_Nota_Entrada_Detalhe_Novo::geraNoServidor(const QString& routine) {
    // Generation routines come with the items, taxes and cost areas; until one is installed its
    // tab shows what the invoice already has.
    if (!rotinaInstalada(routine))
        return false;
    // The routine's name is one of this unit's constants; the invoice key is bound.
    db::Query q;
    q.SQL().SetText(QStringLiteral("SELECT ") + db::CheckSqlName(routine, db::SqlNameKind::Qualified) +
                    QStringLiteral("(:SEQUENCIAL_NOTA)"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA")).SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    db::UnitOfWork::Run(*q.Database(), [&](db::UnitOfWork&) {
        q.Open();
        q.Close();
    });
    return true;
}

// Unless the invoice is closed, the header is saved before the server generates rows for it, and
// is left in edit state again.
void TF_Nota_Entrada_Detalhe_Novo::gravaCabecalhoAntesDeGerar() {
    if (situacao() == QLatin1String("F"))
        return;
    db::Query& cab = cabecalho();
    if (cab.State() == db::DataSetState::Browse)
        cab.Edit();
    Grava();
    if (cab.State() == db::DataSetState::Browse)
        cab.Edit();
}

} // namespace xelpa
