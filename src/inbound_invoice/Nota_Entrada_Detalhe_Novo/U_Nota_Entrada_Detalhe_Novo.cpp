#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/AnexoArquivo.h"
#include "framework/Perguntador.h"
#include "inbound_invoice/AnexosNotaEntrada.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Sizing.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace xelpa {

EditorNotaEntrada* F_Nota_Entrada_Detalhe_Novo = nullptr;

EditorNotaEntrada* CriaEditorNota(TF_Nota_Entrada_Novo& lista) {
    return new TF_Nota_Entrada_Detalhe_Novo(lista);
}

TF_Nota_Entrada_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Novo(TF_Nota_Entrada_Novo& lista)
    : EditorNotaEntrada(&lista)
    , m_lista(lista) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"));
    MainTable = lista.Q_Nota_Entrada;
    DS_Nota_Entrada = new db::DataSource(this, lista.Q_Nota_Entrada);
    DS_Nota_Entrada->setObjectName(QStringLiteral("DS_Nota_Entrada"));
    criaTela();
    criaConsultas();
    ui::BindDataControls(this);
    criaColunas();
    criaMenus();
    ligaEventos();
    criaEditorItem();
    ligaChaveAcesso();
    criaConferencia();
    criaItens();
    criaTributacao();
    criaTotais();
    criaOrdens();
    criaHistoricoBem();
    criaRateioFrete();
    criaDocumentos();
    criaCusto();
    criaOrdemCompra();
    criaBoletim();
    criaTitulos();
    criaAnexos();
    criaInvoices();
    criaContrato();
    ajustaTela();

    // FormCreate. The sub-dialogs of the tabs come with their own areas; none exists yet.
    LblResultadoSefaz->setText(QString());
    LblResultadoSefaz->hide();
    tamanho_form = 0;
    codigo_fornecedor_pesquisa_lupa = {};
}

TF_Nota_Entrada_Detalhe_Novo::~TF_Nota_Entrada_Detalhe_Novo() {
    // FormDestroy: the sub-dialogs would be released here, in their creation order.
    if (F_Nota_Entrada_Detalhe_Novo == this)
        F_Nota_Entrada_Detalhe_Novo = nullptr;
}

void TF_Nota_Entrada_Detalhe_Novo::criaTela() {
    // The form's frame, then each tab's own layout into its page.
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Novo&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Cabecalho::setupUi(Panel1);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Itens::setupUi(TabSheetItens);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Impostos::setupUi(TabSheetImpostos);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Frete::setupUi(TabSheetFrete);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Financeiro::setupUi(TabSheetCusto);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Equipamento::setupUi(TabSheetEquipamento);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Invoice::setupUi(TabInvoice);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Documentos::setupUi(tsDocumentosRelacionados);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Anexos::setupUi(tabAnexos);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Conferencia::setupUi(TabSheetConferencia);

    imgChaveValidaSefaz->hide(); // shown by the header rules for a key the tax authority confirmed

    // What the .ui cannot hold
    setWindowTitle(QStringLiteral("Detalhes Nota Entrada"));
    cbCampoPesq->addItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    Edit1->addItem(QStringLiteral("0"));
    cxDB_RegraFinanceira->SetItems({QStringLiteral("Reembolso"), QStringLiteral("Compensação")},
                                   {QStringLiteral("R"), QStringLiteral("C")});
    cxDB_RegraFinanceira->SetColumns(2);
    DBMemo1->setProperty("maxLength", 512);
    DBMemo2->setProperty("maxLength", 2000);
    // The bottom memos keep two lines: the bottom panel stays low on a small screen.
    for (QWidget* memo : std::initializer_list<QWidget*>{DBMemo1, DBMemo2})
        memo->setMinimumHeight(2 * memo->fontMetrics().lineSpacing() + 2 * 6);
    pnlPageControl2->setFixedHeight(95);
    // The tabs take the height the header and the bottom panels leave.
    if (auto* coluna = qobject_cast<QBoxLayout*>(PageControl1->parentWidget()->layout()))
        coluna->setStretchFactor(PageControl1, 1);

    TimerSefaz = new QTimer(this);
    TimerSefaz->setObjectName(QStringLiteral("TimerSefaz"));
    TimerSefaz->setInterval(6000);
}

void TF_Nota_Entrada_Detalhe_Novo::ajustaTela() {
    // The header's right column holds up to seven groups: each keeps a usable row of its grid and
    // the column scrolls when they need more than the header's height.
    for (ui::DBGrid* grade : {grd_BoletimOcorrencia, view_OrdCompAnimais, view_OC, view_OrdemAbastecimento})
        ui::SetMinimumRows(grade, 2);
    // The payables of an invoice paid in instalments show at least three.
    ui::SetMinimumRows(grd_Titulo_Pagar, 3);
    ui::ScrollContents(pnTopoDireito);
    // The tabs keep a few rows of their grids, a tall page scrolling inside; a window lower than
    // the whole form scrolls.
    for (int i = 0; i < PageControl1->count(); ++i)
        ui::ScrollContents(PageControl1->widget(i));
    PageControl1->setMinimumHeight(PageControl1->tabBar()->sizeHint().height() +
                                   8 * DBEdit1->sizeHint().height());
    ui::ScrollContents(ClientArea());
}

void TF_Nota_Entrada_Detalhe_Novo::criaMenus() {
    auto item = [this](const char* name, const QString& caption) {
        auto* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        addAction(a);
        return a;
    };
    auto separador = [this](const char* name) {
        auto* a = PopupMenu1->addSeparator();
        a->setObjectName(QLatin1String(name));
        return a;
    };
    N2 = separador("N2");
    FecharNota1 = item("FecharNota1", QStringLiteral("Fechar Nota"));
    N3 = separador("N3");
    BaixarDivergncias1 = item("BaixarDivergncias1", QStringLiteral("Baixar Divergências"));
    ReabrirDivergncias1 = item("ReabrirDivergncias1", QStringLiteral("Reabrir Divergências"));
    N4 = separador("N4");
    Protocolo1 = item("Protocolo1", QStringLiteral("Protocolo"));
}

void TF_Nota_Entrada_Detalhe_Novo::ligaEventos() {
    ui::Connect(b_conferir_nota, &QToolButton::clicked, this, [this] { b_conferir_notaClick(); });
    ui::Connect(FecharNota1, &QAction::triggered, this, [this] { b_conferir_notaClick(); });
    ui::Connect(PageControl1, &ui::PageControl::Change, this, [this] { PageControl1Change(); });
    ui::Connect(TimerSefaz, &QTimer::timeout, this, [this] { TimerSefazTimer(); });

    // F3 in a lookup field clicks its lookup button.
    const std::pair<QWidget*, QToolButton*> lupas[] = {
        {DBEdit1, b_fornecedor},
        {DBEdtCNPJPessoa, b_fornecedor},
        {DBEdit5, b_empresa},
        {DBEdit28, b_categoria},
        {DBEdit31, b_moeda},
        {dbNFOrigem, b_NF_Origem},
        {DBEdit11, b_solicitante},
        {DBEdit13, b_transportadora},
        {DBEdit17, b_modalidade},
        {DBEdit32, b_propriedade},
        {DBEdit19, btnCidadeOrigem},
        {DBEdit22, btnCidadeDestino},
        {DBContaCorrente, SbtContaCorrente},
        {DBE_ComissaoEntidade, b_comissaoentidade},
    };
    for (const auto& [campo, botao] : lupas)
        ui::SetLookupButton(campo, botao);

    ligaCabecalho();
}

} // namespace xelpa
