// The trip page's neighbours: the closed MDF-e of a load (through its master load) or of a trip
// shown on the MDF-e page, the page set-up that the buttons, the manager's connection and the
// emission modes follow when the user turns to another page, and what the CT-e actions allow after
// a tick changes in the trip or the CT-e grid.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "framework/Rotinas.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

namespace edocs {

using namespace interno;

namespace {

// The MDF-e of a load, reached through its master load when it has one, or of a trip.
const char* const kFiltroRomaneioViagem =
    "(M.SEQUENCIAL_ROMANEIO = COALESCE((SELECT R.SEQUENCIAL_ROMANEIO_MESTRE FROM XELPA_VEN.ROMANEIO R "
    "WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO), :SEQUENCIAL_ROMANEIO) "
    "OR M.ID_CTE_VIAGEM = :ID_CTE_VIAGEM)";

// The manifests the MDF-e page was opened for, in the page's own list.
const QString kFiltroManifestos =
    QStringLiteral("M.ID_MDFE IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 16)");

QString substitui(QString texto, const QString& de, const QString& para) {
    if (!texto.contains(de))
        throw core::Exception(QStringLiteral("A lista de MDFe da viagem não pôde ser montada."));
    return texto.replace(de, para);
}

void bindRomaneioViagem(db::Query& q, int sequencial_romaneio, core::Chave id_cte_viagem) {
    q.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).SetAsInteger(sequencial_romaneio);
    q.ParamByName(QStringLiteral("ID_CTE_VIAGEM")).SetAsChave(id_cte_viagem);
}

void mostra(std::initializer_list<QWidget*> botoes, bool visivel) {
    for (QWidget* b : botoes)
        b->setVisible(visivel);
}

void habilita(std::initializer_list<QWidget*> botoes, bool habilitado) {
    for (QWidget* b : botoes)
        b->setEnabled(habilitado);
}

} // namespace

void TF_eDoc::ligaViagemMDFe() {
    Q_VerificaFatVia_MDFe = new db::Query(this);
    Q_VerificaFatVia_MDFe->setObjectName(QStringLiteral("Q_VerificaFatVia_MDFe"));
    Q_VerificaFatVia_MDFe->SQL().SetText(QStringLiteral("SELECT M.ID_MDFE FROM XELPA_FIS.MDFE M WHERE ") +
                                         QString::fromUtf8(kFiltroRomaneioViagem));
    // The page's list of a load or trip: the closed manifests, none ticked, in number order.
    m_sqlMDFeRomaneioViagem = substitui(
        substitui(Q_MDFe->SQL().Text(), kFiltroManifestos, QString::fromUtf8(kFiltroRomaneioViagem)),
        QStringLiteral("SELECT 1 SEL"), QStringLiteral("SELECT 0 SEL"));
    Q_Viagem->AfterScroll += [this](db::DataSet& d) {
        Q_ViagemAfterScroll(d);
    };
    ui::Connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // Only the user turns pages on a console on screen; the entries choose theirs before.
        if (isVisible())
            PageControl1Change();
    });
    const auto marcacao = [this](ui::DBGrid* grade, void (TF_eDoc::*handler)()) {
        ui::Connect(&grade->Model(), &ui::DataSetModel::cellEdited, this,
                    [this, grade, handler](const QModelIndex& i) {
                        if (i.column() == grade->ColumnByField(QStringLiteral("SEL")))
                            (this->*handler)();
                    });
    };
    marcacao(cxGridDBTViagem, &TF_eDoc::cxGridDBTViagemSelPropertiesEditValueChanged);
    marcacao(cxGridDBTCTeAvulso, &TF_eDoc::cxGridDBTCTeAvulsoSelPropertiesEditValueChanged);
}

// ------------------------------------------------------------------ the MDF-e of a load or trip

void TF_eDoc::verificarFaturamentoViaMDFe(int sequencial_romaneio, core::Chave id_cte_viagem) {
    Q_VerificaFatVia_MDFe->Close();
    bindRomaneioViagem(*Q_VerificaFatVia_MDFe, sequencial_romaneio, id_cte_viagem);
    Q_VerificaFatVia_MDFe->Open();
    if (!Q_VerificaFatVia_MDFe->IsEmpty())
        habilitaEdocViagem(sequencial_romaneio, id_cte_viagem);
}

void TF_eDoc::habilitaEdocViagem(int sequencial_romaneio, core::Chave id_cte_viagem) {
    Q_MDFe->Close();
    Q_MDFe->SQL().SetText(m_sqlMDFeRomaneioViagem);
    bindRomaneioViagem(*Q_MDFe, sequencial_romaneio, id_cte_viagem);
    Q_MDFe->Open();
    if (!Q_MDFe->IsEmpty())
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheetMDFe), true);
}

void TF_eDoc::Q_ViagemAfterScroll(db::DataSet& lista) {
    // A walk over the list (the selection, the re-ticking) leaves the user's row where it was.
    if (lista.ControlsDisabled() || PageControl1->isTabVisible(PageControl1->indexOf(TabSheetRomaneio)))
        return;
    const core::Chave viagem = lista.FieldByName(QStringLiteral("ID_CTE_VIAGEM")).AsChave();
    if (viagem == v_sequencial_viagem_selecionada)
        return;
    v_sequencial_viagem_selecionada = viagem;
    verificarFaturamentoViaMDFe(0, viagem);
}

// ------------------------------------------------------------------ the page set-up

void TF_eDoc::PageControl1Change() {
    configurarPaginaAtiva();
}

bool TF_eDoc::configuraManagerDaPagina(const QVariant& cnpj) {
    m_managerConfigurado = false;
    try {
        abreParametros();
        manager.configurarParametrosEDoc(*Q_Parametros, cnpj);
        m_managerConfigurado = true;
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        ui::MessageDlg(erro.Message(), ui::mtWarning, ui::mbOK);
    }
    return m_managerConfigurado;
}

void TF_eDoc::configurarPaginaAtiva() {
    QWidget* pagina = PageControl1->currentWidget();
    // The service status of the page's road, once the manager is known; a failure is logged.
    const auto status = [this](void (TF_eDoc::*consulta)()) {
        if (!m_managerConfigurado)
            return;
        try {
            (this->*consulta)();
        } catch (const core::EAbort&) {
            throw;
        } catch (const core::Exception& erro) {
            exibirLog(erro.Message(), kCorFalha);
        }
    };
    if (pagina == TabSheetViagem) {
        if (v_sequencial_romaneio_viagem != 0)
            habilitaEdoc_Nfe_Cte(v_sequencial_romaneio_viagem);
        if (!Q_Viagem->Active() || Q_Viagem->IsEmpty())
            return;
        mostra({btnDocumentos, btnPreview, btnExporta, btnInutiliza}, true);
        // The load's export below the pages belongs to the load page.
        mostra({btnComprovante, btnTermoCompromisso, btnEncerra, BtnCertificados, btnExportaRomaneioExcel},
               false);
        LblDanfeDacte->setText(QStringLiteral("DACTE"));
        configuraManagerDaPagina(xelpa::SoNumeros(texto(*Q_Viagem, "CNPJ")));
        carregarModosCTe();
        status(&TF_eDoc::statusServicoCTe);
    } else if (pagina == TabSheetRomaneio) {
        mostra({btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnExporta, btnInutiliza,
                btnExportaRomaneioExcel},
               true);
        mostra({btnEncerra, BtnCertificados}, false);
        // The load page prints the NF-e of its invoices.
        LblDanfeDacte->setText(QStringLiteral("DANFE"));
        configuraManagerDaPagina(QVariant());
        carregarModosNFe();
    } else if (pagina == TabSheetMDFe) {
        Q_MDFe->Close();
        Q_MDFe->Open();
        if (Q_MDFe->IsEmpty())
            return;
        mostra({btnEncerra, btnExporta}, true);
        mostra({btnInserirCondutor, btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview,
                btnInutiliza, BtnCertificados, btnExportaRomaneioExcel},
               false);
        LblDanfeDacte->setText(QStringLiteral("DAMDFE"));
        // The MDF-e has no SCAN: the CT-e's reading goes.
        lblScan->clear();
        configuraManagerDaPagina(texto(*Q_MDFe, "EMITENTE_CNPJ"));
        carregarMotivosContingencia(Q_Parametros->Active() && !Q_Parametros->IsEmpty()
                                        ? texto(*Q_Parametros, "EDOC_MOTIVOS_CONTINGENCIA")
                                        : QString());
        carregarModosMDFe();
        status(&TF_eDoc::consultarStatusServicoMDFe);
    }
}

// ------------------------------------------------------------------ ticks

void TF_eDoc::cxGridDBTViagemSelPropertiesEditValueChanged() {
    acoesDaMarcacaoCTe();
}

void TF_eDoc::cxGridDBTCTeAvulsoSelPropertiesEditValueChanged() {
    acoesDaMarcacaoCTe();
}

void TF_eDoc::acoesDaMarcacaoCTe() {
    // The ticked grid is the one of the page in view, which the selection reads.
    db::Query& lista = PageControl1->currentWidget() == TabSheetCTe ? *Q_Cte : *Q_Viagem;
    lista.CheckBrowseMode();
    db::Query& selecao = *selecionarCTe();
    selecao.Last();
    const QString especie = selecao.IsEmpty() ? QString() : texto(selecao, "ESPECIE").trimmed();
    // The status button keeps its own state: only its timer gives it back.
    const bool status = btnAtualizaStatus->isEnabled();
    if (especie == u"CTe") {
        habilitaBotoes(true, false);
    } else if (especie == u"CT") {
        // A paper CT is only printed.
        habilita({btnImprime, btnPreview}, true);
        habilita({btnEnvia, btnResolve, btnCancela, btnEncerra, btnReenvia, btnExporta, btnInutiliza,
                  btnDocumentos, BtnCertificados},
                 false);
        btnTermoCompromisso->setVisible(false);
    } else {
        habilitaBotoes(false, false);
    }
    btnAtualizaStatus->setEnabled(status);
    // A document issued outside the system is cancelled in the database alone.
    if (!selecao.IsEmpty() && inteiro(selecao, "DOCUMENTO_EMITIDO_FORA_SISTEMA") == 1)
        btnCancela->setEnabled(true);
}

} // namespace edocs
