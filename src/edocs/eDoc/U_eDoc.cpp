/*
 * Sets up the electronic documents form, finds the document it is working on and handles its
 * opening and closing. The constructor creates the queries and data sources, then the parts for
 * each kind of document, and connects the buttons last. documentoAtual picks the data set in use
 * from the invoice query, the registered lists and the received invoices, and empresaAtual and
 * abreParametros take the company from it. FormShow adjusts the buttons to the visible page and
 * starts the status timer, which done stops again.
 */
#include "edocs/eDoc/U_eDoc.h"

#include "edocs/eDoc/U_eDocCancelamento.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/manager/ParametrosEDoc.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataBinding.h"

#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace edocs {

using namespace interno;

TF_eDoc::TF_eDoc(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_eDoc"));
    SetupClient(static_cast<Ui::TF_eDoc&>(*this));
    resize(1000, 605);

    // The queries and data sources are children of the form, which deletes them with itself.
    Q_NFe = new db::Query(this);
    Q_NFe->setObjectName(QStringLiteral("Q_NFe"));
    DS_NFe = new db::DataSource(this, Q_NFe);
    DS_NFe->setObjectName(QStringLiteral("DS_NFe"));
    Q_NotasDestinadas = new db::Query(this);
    Q_NotasDestinadas->setObjectName(QStringLiteral("Q_NotasDestinadas"));
    Q_ParametrosVendas = new db::Query(this);
    Q_ParametrosVendas->setObjectName(QStringLiteral("Q_ParametrosVendas"));
    Q_Parametros = new db::Query(this);
    Q_Parametros->setObjectName(QStringLiteral("Q_Parametros"));
    criaRomaneio();
    criaOrdemCompra();
    criaSelecao();
    criaCancelamento();
    ligaFachadas();
    criaCTe();
    criaNFSe();
    criaMDFe();
    // The manifests' cancellation asks the reason dialog every road uses.
    justificativaCancelamentoMDFe = [this](QString& justificativa) {
        // The reason is handed back even when the dialog was refused; the returned flag alone
        // tells whether to go on with the cancellation.
        const DadosCancelamento d = PerguntaCancelamento(this, PedidoCancelamento{});
        justificativa = d.justificativa;
        return d.cancelamento_nota;
    };
    // Placed after the creation of the form's queries and data sources, so that they exist when
    // the controls are bound.
    ui::BindDataControls(this);

    // The received-documents page shows only for an imported invoice.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetDFe), false);

    // A click on an access key offers its copy.
    auto* ppChaveAcesso = new QMenu(this);
    ppChaveAcesso->setObjectName(QStringLiteral("ppChaveAcesso"));
    QAction* copia = ppChaveAcesso->addAction(QStringLiteral("Copiar Chave Acesso"));
    copia->setObjectName(QStringLiteral("CopiarChaveAcesso1"));
    ui::Connect(copia, &QAction::triggered, this, [this] { CopiarChaveAcesso1Click(); });
    // The signal gives the point in the label's own coordinates while popup expects screen
    // coordinates, hence mapToGlobal.
    for (QLabel* chave : {DBText4, DBText18}) {
        chave->setContextMenuPolicy(Qt::CustomContextMenu);
        chave->setCursor(Qt::PointingHandCursor);
        connect(chave, &QLabel::customContextMenuRequested, this,
                [chave, ppChaveAcesso](const QPoint& p) { ppChaveAcesso->popup(chave->mapToGlobal(p)); });
    }

    ui::Connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    ui::Connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    ui::Connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });
    ligaObservacoes();
    ui::Connect(btnImprimeNota, &QToolButton::clicked, this, [this] { btnImprimeNotaClick(); });
    ui::Connect(BtnCancelaIntegral, &QToolButton::clicked, this, [this] { BtnCancelaIntegralClick(); });
    ui::Connect(BtnCancelaFormulario, &QToolButton::clicked, this, [this] { BtnCancelaFormularioClick(); });

    TimerAtualizaStatus = new QTimer(this);
    TimerAtualizaStatus->setObjectName(QStringLiteral("TimerAtualizaStatus"));
    // 180000 ms is three minutes. The timer does not run yet; FormShow starts it.
    TimerAtualizaStatus->setInterval(180000);
    TimerStandBy = new QTimer(this);
    TimerStandBy->setObjectName(QStringLiteral("TimerStandBy"));
    // 60000 ms is one minute; setting the interval does not start the timer.
    TimerStandBy->setInterval(60000);
    ligaModo();
    ligaEnvio();
    ligaCTe();
    ligaDocumentos();
    ui::Connect(CheckUtilizaImpressaoEdoc, &QCheckBox::clicked, this,
                [this] { CheckUtilizaImpressaoEdocClick(); });
    ui::Connect(ComboBoxImpressoras, &QComboBox::activated, this, [this] { ComboBoxImpressorasCloseUp(); });
    ui::Connect(BtnCertificados, &QToolButton::clicked, this, [this] { BtnCertificadosClick(); });
    ligaIntegracoes();
}

// The order sets the priority: an open invoice query with rows wins, then the first registered
// list with rows, in order of registration. The received invoices count only when vIdentificador
// is kOrigemNotaEntrada. Returns null when none of them has a row, so callers must test the
// result.
db::DataSet* TF_eDoc::documentoAtual() const {
    if (Q_NFe->Active() && !Q_NFe->IsEmpty())
        return Q_NFe;
    for (const auto& [pagina, lista] : m_listasSelecao)
        if (lista->Active() && !lista->IsEmpty())
            return lista;
    if (vIdentificador == kOrigemNotaEntrada && Q_NotasDestinadas->Active() && !Q_NotasDestinadas->IsEmpty())
        return Q_NotasDestinadas;
    return nullptr;
}

// Keeps one list per page. Registering a page again replaces its list in place, so the page keeps
// its rank in documentoAtual. The pointer is stored as it is and used there without a null test,
// so the list must exist as long as the form may ask for it.
void TF_eDoc::RegistraListaSelecao(QWidget* pagina, db::DataSet* lista) {
    for (auto& [p, l] : m_listasSelecao)
        if (p == pagina) {
            l = lista;
            return;
        }
    m_listasSelecao.emplace_back(pagina, lista);
}

// Without a current document the result is an invalid QVariant. Each registered list needs a
// CODIGO_EMPRESA column, because any of them can be the current document.
QVariant TF_eDoc::empresaAtual() const {
    const db::DataSet* atual = documentoAtual();
    return atual ? atual->FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value() : QVariant();
}

// The parameters follow the current document's company, so they have to be opened again when a
// document of another company becomes current.
void TF_eDoc::abreParametros() {
    AbreParametrosEDoc(*Q_Parametros, empresaAtual());
}

void TF_eDoc::FormShow() {
    TF_Single_Form5::FormShow();
    pnlAlerta->setVisible(false);
    pnlAlerta->setEnabled(false);
    // In this mode the opening ends here: the print preferences, the page buttons and the status
    // timer below are skipped.
    if (m_dfe) {
        GroupBoxEdoc->setVisible(false);
        return;
    }
    carregarPreferenciasImpressao();
    // The emission mode is refreshed only once the manager is configured, and not while the
    // manifest page is active.
    if (m_managerConfigurado && !abaMDFeAtiva())
        atualizarModoEmissao();
    const bool naNFe = PageControl1->currentWidget() == TabSheetNFe;
    // The order of the tests matters: ORIGEM and SITUACAO are read only once the query is known to
    // be open and to have a row.
    BtnCertificados->setVisible(naNFe && Q_NFe->Active() && !Q_NFe->IsEmpty() &&
                                texto(*Q_NFe, "ORIGEM") == u"A" && texto(*Q_NFe, "SITUACAO") == u"A");
    const QWidget* pagina = PageControl1->currentWidget();
    btnDocumentos->setVisible(pagina == TabSheetNFe || pagina == TabSheetRomaneio ||
                              pagina == TabSheetViagem || pagina == TabSheetCTe || pagina == TabSheetNFSe);
    btnTermoCompromisso->setVisible(pagina == TabSheetRomaneio);
    btnImprimeNota->setEnabled(true);
    BtnMonitoramento->setVisible(utilizaSistemaMonitoramento);

    // The EPEC watch; without an interval the rest of the opening is cut short.
    TimerAtualizaStatus->start();
    // The timer is already running at this point, so it keeps ticking even when this returns false
    // and the contingency indicators are left untouched.
    if (!HabilitarControleContingenciaEPEC(true))
        return;
    TrataIndicadoresContingencia(retornaFormaEmissaoNFe());
}

// Stops both timers before anything else, so no tick arrives for a closing form, and calls the
// base class last, once the preferences are saved and the progress text is cleared.
void TF_eDoc::done(int r) {
    TimerStandBy->stop();
    TimerAtualizaStatus->stop();
    ui::Run([this] { salvarPreferenciasImpressao(); });
    RichProgresso->clear();
    TF_Single_Form5::done(r);
}

} // namespace edocs
