#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/EntryGridBase.h"
#include "inbound_invoice/U_Nota_Entrada_Novo.h"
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

#include "ui_U_Nota_Entrada_Detalhe_Novo.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Anexos.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Cabecalho.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Conferencia.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Documentos.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Equipamento.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Financeiro.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Frete.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Impostos.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Invoice.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Itens.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace xelpa {

TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Novo(TF_Nota_Entrada_Novo& lista)
    : TF_DetailGrid2(&lista)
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
    ajustaTela();

    // FormCreate. The sub-dialogs of the tabs come with their own areas; none exists yet.
    LblResultadoSefaz->setText(QString());
    LblResultadoSefaz->hide();
    tamanho_form = 0;
    codigo_fornecedor_pesquisa_lupa = 0;
}

TF_Nota_Entrada_Detalhe_Novo::~TF_Nota_Entrada_Detalhe_Novo() {
    // FormDestroy: the sub-dialogs would be released here, in their creation order.
    if (F_Nota_Entrada_Detalhe_Novo == this)
        F_Nota_Entrada_Detalhe_Novo = nullptr;
}

void TF_Nota_Entrada_Detalhe_Novo::criaTela() {
    Ui::TF_Nota_Entrada_Detalhe_Novo tela;
    SetupClient(tela);
    MoveToToolBar(tela.Botoes_ToolBar1);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Cabecalho topo;
    topo.setupUi(tela.Panel1);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Itens itens;
    itens.setupUi(tela.TabSheetItens);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Impostos impostos;
    impostos.setupUi(tela.TabSheetImpostos);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Frete frete;
    frete.setupUi(tela.TabSheetFrete);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Financeiro financeiro;
    financeiro.setupUi(tela.TabSheetCusto);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Equipamento equipamento;
    equipamento.setupUi(tela.TabSheetEquipamento);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Invoice invoice;
    invoice.setupUi(tela.TabInvoice);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Documentos documentos;
    documentos.setupUi(tela.tsDocumentosRelacionados);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Anexos anexos;
    anexos.setupUi(tela.tabAnexos);
    Ui::TF_Nota_Entrada_Detalhe_Novo_Conferencia conferencia;
    conferencia.setupUi(tela.TabSheetConferencia);

    b_conferir_nota = tela.b_conferir_nota;
    btnProtocolo = tela.btnProtocolo;
    Panel1 = tela.Panel1;
    pnTopoEsquerdo = topo.pnTopoEsquerdo;
    pnTopoDireito = topo.pnTopoDireito;
    DBEdit5 = topo.DBEdit5;
    b_empresa = topo.b_empresa;
    Label1 = topo.Label1;
    DBEdit1 = topo.DBEdit1;
    DBEdtCNPJPessoa = topo.DBEdtCNPJPessoa;
    b_fornecedor = topo.b_fornecedor;
    DBDateEdit1 = topo.DBDateEdit1;
    DBEdit28 = topo.DBEdit28;
    b_categoria = topo.b_categoria;
    Panel25 = topo.Panel25;
    DBEdit_ChaveAcessoNFe = topo.DBEdit_ChaveAcessoNFe;
    imgChaveValidaSefaz = topo.imgChaveValidaSefaz;
    imgChaveValidaSefaz->hide(); // shown by the header rules for a key the tax authority confirmed
    PnConsultaChaveAcesso = topo.PnConsultaChaveAcesso;
    SBConsultaSEFAZ = topo.SBConsultaSEFAZ;
    SBSinconizaSEFAZ = topo.SBSinconizaSEFAZ;
    SBResultadoSefazOk = topo.SBResultadoSefazOk;
    SBResultadoSefazErro = topo.SBResultadoSefazErro;
    LblResultadoSefaz = topo.LblResultadoSefaz;
    DBEdit31 = topo.DBEdit31;
    b_moeda = topo.b_moeda;
    DBEdtModeloDocumento = topo.DBEdtModeloDocumento;
    DBEdit3 = topo.DBEdit3;
    DBEdit2 = topo.DBEdit2;
    DBLookupComboBox1 = topo.DBLookupComboBox1;
    dbDataEmissao = topo.dbDataEmissao;
    panel_propriedade = topo.panel_propriedade;
    DBEdit32 = topo.DBEdit32;
    b_propriedade = topo.b_propriedade;
    DBEdit4 = topo.DBEdit4;
    DBEdit25 = topo.DBEdit25;
    Label29 = topo.Label29;
    DBEdit30 = topo.DBEdit30;
    dbNFOrigem = topo.dbNFOrigem;
    b_NF_Origem = topo.b_NF_Origem;
    dbSerieOrigem = topo.dbSerieOrigem;

    PnRecepcao = topo.PnRecepcao;
    grbContratoDespesas = topo.grbContratoDespesas;
    edtContrato = topo.edtContrato;
    btnContrato = topo.btnContrato;
    edtParcela = topo.edtParcela;
    btnParcela = topo.btnParcela;
    edtDataVencimento = topo.edtDataVencimento;
    PnlContaCorrente = topo.PnlContaCorrente;
    DBContaCorrente = topo.DBContaCorrente;
    SbtContaCorrente = topo.SbtContaCorrente;
    Pnl_FechamentoComissaEntidade = topo.Pnl_FechamentoComissaEntidade;
    Lb_ComissaoEntidade = topo.Lb_ComissaoEntidade;
    DBE_ComissaoEntidade = topo.DBE_ComissaoEntidade;
    b_comissaoentidade = topo.b_comissaoentidade;
    gbCartaFrete = topo.gbCartaFrete;
    GroupBox6 = topo.GroupBox6;
    SpeedButton8 = topo.SpeedButton8;
    SpeedButton9 = topo.SpeedButton9;
    GRB_RegraFinanceira = topo.GRB_RegraFinanceira;
    cxDB_RegraFinanceira = topo.cxDB_RegraFinanceira;
    groupOrdemCompraAnimais = topo.groupOrdemCompraAnimais;
    btnAdicionaOc = topo.btnAdicionaOc;
    btnExcluiOc = topo.btnExcluiOc;
    GroupBox1 = topo.GroupBox1;
    b_add_ordem = topo.b_add_ordem;
    b_exclui_ordem = topo.b_exclui_ordem;
    panel_Solicitante = topo.panel_Solicitante;
    DBEdit11 = topo.DBEdit11;
    gbOrdemAbastecimento = topo.gbOrdemAbastecimento;

    pnlPageControl2 = tela.pnlPageControl2;
    PageControl2 = tela.PageControl2;
    tbsTransporte = tela.tbsTransporte;
    tbsContabil = tela.tbsContabil;
    tbsEnergia = tela.tbsEnergia;
    PnlTransporte = tela.PnlTransporte;
    PnlQuantVol = tela.PnlQuantVol;
    PnlOBjCustoEmpenho = tela.PnlOBjCustoEmpenho;
    L_Empenho = tela.L_Empenho;
    pnlNotaEnergiaEletrica = tela.pnlNotaEnergiaEletrica;

    PageControl1 = tela.PageControl1;
    TabSheetItens = tela.TabSheetItens;
    TabSheetImpostos = tela.TabSheetImpostos;
    TabSheetFrete = tela.TabSheetFrete;
    TabSheetCusto = tela.TabSheetCusto;
    TabSheetEquipamento = tela.TabSheetEquipamento;
    TabInvoice = tela.TabInvoice;
    tsDocumentosRelacionados = tela.tsDocumentosRelacionados;
    tabAnexos = tela.tabAnexos;
    TabSheetConferencia = tela.TabSheetConferencia;

    GroupBox2 = itens.GroupBox2;
    cbCampoPesq = itens.cbCampoPesq;
    edtPesq = itens.edtPesq;
    Panel7 = itens.Panel7;
    grd_ItensEntrada = itens.grd_ItensEntrada;
    b_add_item = itens.b_add_item;
    b_modifica_item = itens.b_modifica_item;
    b_exclui_item = itens.b_exclui_item;

    GrIcmsIpi = impostos.GrIcmsIpi;
    Panel8 = impostos.Panel8;
    Edit1 = impostos.Edit1;
    Label32 = impostos.Label32;
    b_gera_tributacao = impostos.b_gera_tributacao;
    b_adiciona_tributacao = impostos.b_adiciona_tributacao;
    b_exclui_tributacao = impostos.b_exclui_tributacao;
    grd_Tributacao = impostos.grd_Tributacao;
    Panel13 = impostos.Panel13;
    grd_OutrosImpostos = impostos.grd_OutrosImpostos;
    b_add_tributacao = impostos.b_add_tributacao;
    b_modifica_tributacao = impostos.b_modifica_tributacao;
    b_del_tributacao = impostos.b_del_tributacao;

    panelFrete = frete.panelFrete;
    Panel12 = frete.Panel12;
    grd_FreteNota = frete.grd_FreteNota;

    GrCusto = financeiro.GrCusto;
    pnDistribuicaoFinanceiraTopo = financeiro.pnDistribuicaoFinanceiraTopo;
    Panel16 = financeiro.Panel16;
    grd_DistribuicaoCusto = financeiro.grd_DistribuicaoCusto;
    b_AdicionaCusto = financeiro.b_AdicionaCusto;
    b_ModificaCusto = financeiro.b_ModificaCusto;
    b_ExcluiCusto = financeiro.b_ExcluiCusto;
    GrTitulo = financeiro.GrTitulo;
    grd_Titulo_Pagar = financeiro.grd_Titulo_Pagar;
    b_add_vencimento = financeiro.b_add_vencimento;
    b_modifica_vencimento = financeiro.b_modifica_vencimento;
    b_exclui_vencimento = financeiro.b_exclui_vencimento;
    pgcTitulos = financeiro.pgcTitulos;
    tbsTituloPagar = financeiro.tbsTituloPagar;
    tbsTituloReceber = financeiro.tbsTituloReceber;

    grd_HistoricoEquip = equipamento.grd_HistoricoEquip;
    grd_NotaEntradaInvoice = invoice.grd_NotaEntradaInvoice;
    dbcomboTipo = documentos.dbcomboTipo;
    checkRateioManual = documentos.checkRateioManual;
    grd_DocRelacionados = documentos.grd_DocRelacionados;
    Panel22 = documentos.Panel22;
    Panel26 = anexos.Panel26;
    grd_Anexos = anexos.grd_Anexos;
    B_ModificaAnexos = anexos.B_ModificaAnexos;
    B_ExcluiAnexos = anexos.B_ExcluiAnexos;

    pgcConferencia = conferencia.pgcConferencia;
    b_baixar = conferencia.b_baixar;
    b_reabrir = conferencia.b_reabrir;
    b_EnviarAnalise = conferencia.b_EnviarAnalise;
    view_RecepcaoFisica = conferencia.view_RecepcaoFisica;

    Panel3 = tela.Panel3;
    Panel35 = tela.Panel35;
    PnlPeso = tela.PnlPeso;
    grpInformacoesfisco = tela.grpInformacoesfisco;

    // What the .ui cannot hold
    setWindowTitle(QStringLiteral("Detalhes Nota Entrada"));
    cbCampoPesq->addItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    Edit1->addItem(QStringLiteral("0"));
    cxDB_RegraFinanceira->SetItems({QStringLiteral("Reembolso"), QStringLiteral("Compensação")},
                                   {QStringLiteral("R"), QStringLiteral("C")});
    cxDB_RegraFinanceira->SetColumns(2);
    tela.DBMemo1->setProperty("maxLength", 512);
    tela.DBMemo2->setProperty("maxLength", 2000);
    // The bottom memos keep two lines: the bottom panel stays low on a small screen.
    for (QWidget* memo : std::initializer_list<QWidget*>{tela.DBMemo1, tela.DBMemo2})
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
    for (const char* nome :
         {"grd_BoletimOcorrencia", "view_OrdCompAnimais", "view_OC", "view_OrdemAbastecimento"})
        ui::SetMinimumRows(findChild<ui::DBGrid*>(QLatin1String(nome)), 2);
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
        {DBEdit11, findChild<QToolButton*>(QStringLiteral("b_solicitante"))},
        {findChild<QWidget*>(QStringLiteral("DBEdit13")),
         findChild<QToolButton*>(QStringLiteral("b_transportadora"))},
        {findChild<QWidget*>(QStringLiteral("DBEdit17")),
         findChild<QToolButton*>(QStringLiteral("b_modalidade"))},
        {DBEdit32, b_propriedade},
        {findChild<QWidget*>(QStringLiteral("DBEdit19")),
         findChild<QToolButton*>(QStringLiteral("btnCidadeOrigem"))},
        {findChild<QWidget*>(QStringLiteral("DBEdit22")),
         findChild<QToolButton*>(QStringLiteral("btnCidadeDestino"))},
        {DBContaCorrente, SbtContaCorrente},
        {DBE_ComissaoEntidade, b_comissaoentidade},
    };
    for (const auto& [campo, botao] : lupas)
        ui::SetLookupButton(campo, botao);

    // The tab actions of areas not built yet.
    // clang-format off
    static const char* const indisponiveis[] = {"btnContrato",
                                                "btnParcela",
                                                "b_add_vencimento",
                                                "b_modifica_vencimento",
                                                "b_exclui_vencimento",
                                                "SpeedButton4",
                                                "SpeedButton6",
                                                "B_AdicionaAnexos",
                                                "B_ModificaAnexos",
                                                "B_ExcluiAnexos"};
    // clang-format on
    for (const char* nome : indisponiveis)
        if (auto* b = findChild<QToolButton*>(QLatin1String(nome)))
            ui::Connect(b, &QToolButton::clicked, this, [this] { recursoIndisponivel(); });
    ligaCabecalho();
}

void TF_Nota_Entrada_Detalhe_Novo::recursoIndisponivel() {
    ui::MessageDlg(kRecursoIndisponivel, ui::mtWarning, ui::mbOK);
}

} // namespace xelpa
