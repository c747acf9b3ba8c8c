// The MDF-e page: the console opened on the manifests its caller put in IN-list key 16, their list
// with its ticks, the MDF-e service status, the batch send and its replies, the resolve of the
// manifests left in processing, the mode change and the list's refresh. The road's manager calls
// and row states are headless (manager/EstradaMDFe.h).
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/manager/EstradaMDFe.h"
#include "edocs/tx2/MontaMDFe.h"
#include "edocs/tx2/TextoTX2.h"
#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QHash>
#include <QTimer>

namespace edocs {

using namespace interno;

namespace {

// The IN-list key of the manifests the console is opened for.
constexpr int kChaveManifestos = 16;

// The columns of the list and of the selection; %1 is the IN-list filter.
const char* const kSqlMDFe =
    R"(SELECT 1 SEL, M.ID_MDFE, M.CODIGO_EMPRESA, M.MODELO_CODIGO_DOCUMENTO, 'MDF' ESPECIE,
       M.SERIE, M.NUMERO_MDFE, M.SITUACAO_MDFE,
       SUBSTR(xelpa_fis_pkg_mdfe.descricao_situacao(M.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO,
       M.FORMA_EMISSAO, SUBSTR(xelpa_fis_pkg_mdfe.descricao_forma_emissao(M.FORMA_EMISSAO), 1, 100) MODO,
       SUBSTR(xelpa_fis_pkg_mdfe.descricao_tipo_emitente(M.TIPO_EMITENTE), 1, 100) DESCRICAO_TIPO_EMITENTE,
       M.EMITENTE_ID_ENTIDADE, xelpa.so_numero(COALESCE(M.EMITENTE_CNPJ, E.CGC)) EMITENTE_CNPJ,
       COALESCE(M.EMITENTE_RAZAO_SOCIAL, E.RAZAO_SOCIAL) EMITENTE_RAZAO_SOCIAL, M.VEICULO1_PLACA, M.DATA_EMISSAO,
       M.TOTAL_VALOR_MERCADORIA_TRANSP, M.USUARIO_CRIACAO,
       COALESCE(M.TOTAL_QUANTIDADE_CTE, 0) + COALESCE(M.TOTAL_QUANTIDADE_CT, 0) + COALESCE(M.TOTAL_QUANTIDADE_NFE, 0)
         + COALESCE(M.TOTAL_QUANTIDADE_NF, 0) TOTAL_QUANTIDADE_DOC,
       M.USUARIO_CANCELAMENTO, M.DATA_CANCELAMENTO, M.CHAVE_ACESSO, M.SEQUENCIAL_ROMANEIO%2
  FROM XELPA_FIS.MDFE M
  LEFT JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = M.CODIGO_EMPRESA
 WHERE M.ID_MDFE IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = %1)%3
 ORDER BY M.NUMERO_MDFE, M.ID_MDFE)";

// Fills the three places in order. For the list: key 16, no extra columns, and only manifests with
// SITUACAO_FECHAMENTO 'F'. For the selection: key 1, the protocol and authorisation time added,
// and no such filter, so a ticked manifest is found whatever its closing state.
QString sqlMDFe(bool selecao) {
    return QString::fromUtf8(kSqlMDFe)
        .arg(selecao ? 1 : kChaveManifestos)
        .arg(selecao ? QStringLiteral(", M.NUMERO_PROTOCOLO, TO_CHAR(M.DATA_AUTORIZACAO, "
                                      "'YYYY-MM-DD\"T\"HH24:MI:SS') DATA_HORA_EVENTO")
                     : QString())
        .arg(selecao ? QString() : QStringLiteral(" AND M.SITUACAO_FECHAMENTO = 'F'"));
}

// Shows every warning of a check; true when the action must not run.
bool recusaSelecao(const QStringList& avisos, const db::DataSet& selecao) {
    // Every warning is shown, not just the first. An empty selection is refused too, without a
    // message of its own when the check gave none.
    for (const QString& aviso : avisos)
        ui::MessageDlg(aviso, ui::mtWarning, ui::mbOK);
    return !avisos.isEmpty() || selecao.IsEmpty();
}

// Any value other than failure and success takes the progress colour.
QColor cor(tx2::CorLog c) {
    return c == tx2::CorLog::Falha ? kCorFalha : c == tx2::CorLog::Sucesso ? kCorSucesso : kCorProgresso;
}

} // namespace

// Whether the MDF-e page is active is read when the object is built, so a later change of tab does
// not alter it. The log function refers to the console.
EstradaMDFe TF_eDoc::estradaMDFe() {
    return EstradaMDFe{manager, [this](const QString& linha, tx2::CorLog c) { exibirLog(linha, cor(c)); },
                       abaMDFeAtiva()};
}

void TF_eDoc::criaMDFe() {
    // Two queries share one text: the list the user ticks, and the selection the actions walk.
    // Being separate, the selection can still be read while atualizarGridMDFe closes and reopens
    // the list.
    Q_MDFe = new db::Query(this);
    Q_MDFe->setObjectName(QStringLiteral("Q_MDFe"));
    Q_MDFe->SQL().SetText(sqlMDFe(false));
    // The ticks live in the list; nothing is written back.
    Q_MDFe->SetCachedUpdates(true);
    DS_MDFe = new db::DataSource(this, Q_MDFe);
    DS_MDFe->setObjectName(QStringLiteral("DS_MDFe"));
    Q_MDFeSelecionado = new db::Query(this);
    Q_MDFeSelecionado->setObjectName(QStringLiteral("Q_MDFeSelecionado"));
    Q_MDFeSelecionado->SQL().SetText(sqlMDFe(true));
    RegistraListaSelecao(TabSheetMDFe, Q_MDFe);
    // SEL is marked as editable because the user's ticks are entered there and selecionarMDFe
    // reads them back. The field names must match the columns of kSqlMDFe.
    xelpa::ColunasGrade(
        *cxGridDBTVMDFe,
        {{.campo = "SEL", .titulo = " ", .largura = 24, .somenteLeitura = false, .caixa = true},
         {"MODELO_CODIGO_DOCUMENTO", "Mod", 35},
         {"ESPECIE", "Esp", 35},
         {"SERIE", "Série", 40},
         {"NUMERO_MDFE", "Documento", 70},
         {.campo = "ID_MDFE", .titulo = "ID", .visivel = false},
         {"DESCRICAO_SITUACAO", "Situação", 100},
         {"MODO", "Modo", 80},
         {"DESCRICAO_TIPO_EMITENTE", "Tipo MDFe", 160},
         {.campo = "EMITENTE_ID_ENTIDADE", .titulo = "Emitente", .visivel = false},
         {"EMITENTE_RAZAO_SOCIAL", "Emitente", 200},
         {"VEICULO1_PLACA", "Placa", 70},
         {"DATA_EMISSAO", "Emissão", 80, "dd/mm/yyyy"},
         {"TOTAL_VALOR_MERCADORIA_TRANSP", "Valor Carga", 90, "#,0.00"},
         {"USUARIO_CRIACAO", "Usuário Criação", 100},
         {"TOTAL_QUANTIDADE_DOC", "Qtd Doc.", 60, "#,0"},
         {"USUARIO_CANCELAMENTO", "Usuário Cancelamento", 110},
         {"DATA_CANCELAMENTO", "Data Cancelamento", 100, "dd/mm/yyyy"},
         {"CHAVE_ACESSO", "Chave Acesso", 300}});
    btnInserirCondutor->setVisible(false);
    ui::Connect(btnEncerra, &QToolButton::clicked, this, [this] { btnEncerraClick(); });
    ui::Connect(btnInserirCondutor, &QToolButton::clicked, this, [this] { btnInserirCondutorClick(); });
    ui::Connect(btnObservacaoMDFe, &QToolButton::clicked, this, [this] { btnObservacaoMDFeClick(); });
}

// Both tests are needed: the tab can be the current widget of the page control while its tab is
// hidden.
bool TF_eDoc::abaMDFeAtiva() const {
    return PageControl1->currentWidget() == TabSheetMDFe &&
           PageControl1->isTabVisible(PageControl1->indexOf(TabSheetMDFe));
}

// Signals are blocked so that filling the combo does not pass for a mode change by the user. The
// positions carry meaning for the whole page: 0 is normal, 1 is contingency.
void TF_eDoc::carregarModosMDFe() {
    const QSignalBlocker quieto(comboModo);
    comboModo->clear();
    comboModo->addItems({QStringLiteral("Normal"), QStringLiteral("Contingência")});
    comboModo->setCurrentIndex(0);
    comboModo->setProperty("Tag", 0);
    comboModo->setProperty("modoAceito", 0);
}

// Sets up the page and returns false only when the list has no manifest. A manager that cannot be
// configured is reported, but the page still opens, without the certificate check and the status
// query.
bool TF_eDoc::preparaMDFe() {
    mostraSoAPagina(TabSheetMDFe);
    Panel4->setVisible(true);
    btnExportaRomaneioExcel->setVisible(false);
    for (QWidget* mostra : std::initializer_list<QWidget*>{btnEncerra, btnPreview, btnExporta})
        mostra->setVisible(true);
    for (QWidget* some : std::initializer_list<QWidget*>{btnInserirCondutor, btnComprovante, btnInutiliza,
                                                         btnDocumentos, btnTermoCompromisso, BtnCertificados})
        some->setVisible(false);
    LblDanfeDacte->setText(QStringLiteral("DAMDFE"));

    // Closed before it is opened so that the manifests now in key 16 are read, not rows from an
    // earlier opening.
    Q_MDFe->Close();
    Q_MDFe->Open();
    // Has to come before the manager's configuration, which takes the issuer's CNPJ from the
    // list's current row.
    if (Q_MDFe->IsEmpty()) {
        ui::MessageDlg(kNenhumDocumento, ui::mtWarning, ui::mbOK);
        return false;
    }
    m_dfe = false;
    GroupCancelamento->setVisible(false);
    Panel1->setVisible(true);
    Pnl_Impressao->setVisible(false);
    abreParametrosVendas();
    // Cleared first and set only after the configuration returns, so an exception leaves it false
    // and the later manager calls are skipped.
    m_managerConfigurado = false;
    try {
        abreParametros();
        manager.configurarParametrosEDoc(*Q_Parametros,
                                         Q_MDFe->FieldByName(QStringLiteral("EMITENTE_CNPJ")).Value());
        m_managerConfigurado = true;
    } catch (const core::Exception& erro) {
        ui::MessageDlg(erro.Message(), ui::mtWarning, ui::mbOK);
    }
    if (m_managerConfigurado)
        VerificaVencimentoCertificado(QStringLiteral("mdfe"));
    vPermiteContigenciaFSDA = permiteContingenciaFSDA(empresaAtual());
    // The parameter query may be closed when the step above failed, hence the test before a field
    // is read.
    carregarMotivosContingencia(Q_Parametros->Active() ? texto(*Q_Parametros, "EDOC_MOTIVOS_CONTINGENCIA")
                                                       : QString());
    // Both modes must be in the combo before the status query, which selects position 1 when the
    // service reports contingency.
    carregarModosMDFe();
    if (m_managerConfigurado) {
        try {
            consultarStatusServicoMDFe();
        } catch (const core::Exception& erro) {
            // A failed status query is only logged, and the console opens all the same.
            exibirLog(erro.Message(), kCorFalha);
        }
    }
    return true;
}

void TF_eDoc::gerenciarMDFe() {
    // The caller's manifests are forgotten and the lists closed however the console ends.
    struct Fim {
        TF_eDoc* form;
        ~Fim() {
            ui::Run([this] {
                xelpa::LimpaClausulaIn(kChaveManifestos);
                xelpa::FechaConsultasForm(form);
            });
        }
    } fim{this};
    // The guard above already exists at this point, so key 16 is also emptied when the preparation
    // returns false or throws.
    if (preparaMDFe())
        ui::ShowModal(this);
}

// ------------------------------------------------------------------ selection

db::Query* TF_eDoc::selecionarMDFe() {
    // Copies the ticked ids into key 1 and opens the selection over them. The key is emptied even
    // when the list is closed or empty, so the selection then has no rows instead of those of an
    // earlier action.
    xelpa::LimpaClausulaIn(1);
    if (Q_MDFe->Active() && !Q_MDFe->IsEmpty()) {
        // Ends a row edit still open, so that a tick just set is counted in the walk.
        Q_MDFe->CheckBrowseMode();
        const db::Bookmark onde = Q_MDFe->GetBookmark();
        Q_MDFe->DisableControls();
        for (Q_MDFe->First(); !Q_MDFe->Eof(); Q_MDFe->Next())
            if (inteiro(*Q_MDFe, "SEL") == 1)
                xelpa::InsereClausulaIn(1, Q_MDFe->FieldByName(QStringLiteral("ID_MDFE")).AsChave());
        // The bookmark is tested first, as the row may no longer be there; otherwise the user
        // stays on the row where the action was started.
        if (Q_MDFe->BookmarkValid(onde))
            Q_MDFe->GotoBookmark(onde);
        Q_MDFe->EnableControls();
    }
    // Reopened to read key 1 as just filled. The returned query belongs to the console and is
    // shared: a second call reopens it under anyone still holding the first result.
    Q_MDFeSelecionado->Close();
    Q_MDFeSelecionado->Open();
    Q_MDFeSelecionado->First();
    return Q_MDFeSelecionado;
}

void TF_eDoc::atualizarGridMDFe(db::DataSet& selecao) {
    // The list is read again; a transaction someone else began is theirs to end.
    try {
        // Reopening shows the states the action has written. If it fails, the message is logged
        // and the row walk is left out, as there is no list to search.
        Q_MDFe->Close();
        Q_MDFe->Open();
    } catch (const core::Exception& erro) {
        exibirLog(erro.Message(), kCorProgresso);
        return;
    }
    try {
        for (selecao.First(); !selecao.Eof(); selecao.Next()) {
            // A manifest that the list's own filter no longer returns is passed over and the walk
            // goes on.
            if (!Q_MDFe->Locate(QStringLiteral("ID_MDFE"),
                                selecao.FieldByName(QStringLiteral("ID_MDFE")).Value()))
                continue;
            Q_MDFe->Edit();
            Q_MDFe->FieldByName(QStringLiteral("SEL")).SetAsInteger(1);
            Q_MDFe->Post();
        }
    } catch (const core::Exception&) {
        // The first failure ends the walk.
    }
}

// The frame around the send and the resolve. The list is refreshed after success, after an abort
// and after a failure, because part of the work may already have been done. EAbort is caught first
// so that it is not logged as an error.
void TF_eDoc::acaoMDFe(db::DataSet& selecao, const std::function<void()>& acao, bool linhaVazia) {
    try {
        acao();
    } catch (const core::EAbort&) {
        // Its message was shown.
    } catch (const core::Exception& erro) {
        // The refresh comes before the message, so a line the refresh itself logs cannot end up
        // below the action's own error.
        atualizarGridMDFe(selecao);
        if (linhaVazia)
            exibirLog(QString(), kCorFalha);
        exibirLog(erro.Message(), kCorFalha);
        return;
    }
    atualizarGridMDFe(selecao);
}

// ------------------------------------------------------------------ service status

void TF_eDoc::consultarStatusServicoMDFe() {
    // With the button disabled the query is skipped without an error. Callers that query first,
    // such as the send and the resolve, then go on with the environment and mode already shown.
    if (!btnAtualizaStatus->isEnabled())
        return;
    btnAtualizaStatus->setEnabled(false);
    exibirLog(QStringLiteral("Consultando Status do Serviço..."), kCorProgresso);
    try {
        const QString retorno = manager.Envia(Documento::MDFe, Operacao::Status, {});
        // An expired certificate ends the query quietly, before the reply is validated: labels and
        // mode keep their values and the timer is not started.
        if (retorno.toUpper().contains(QLatin1String("CERTIFICADO VENCIDO")))
            return;
        manager.validaException(retorno);
        const StatusServicoMDFe status = lerStatusServicoMDFe(retorno);
        lblAmbiente->setText(status.ambiente);
        {
            // The mode comes from the service here, so the combo must not react as if the user had
            // changed it.
            const QSignalBlocker quieto(comboModo);
            comboModo->setCurrentIndex(status.contingencia ? 1 : 0);
            comboModo->setProperty("Tag", comboModo->currentIndex());
            // Tag and modoAceito follow the combo, so the mode the service reported counts as the
            // accepted one.
            comboModo->setProperty("modoAceito", comboModo->currentIndex());
        }
        GroupBoxMotivoContingencia->setVisible(status.contingencia);
        lblSefaz->setText(status.sefaz);
        // Clears the log only after a good reply, so lines leading up to a failure remain
        // readable.
        RichProgresso->clear();
        TimerAtualizaStatus->start();
    } catch (const core::EAbort&) {
        // An abort passes unchanged so that acaoMDFe can still tell it from a failure; other
        // errors go on as a plain core::Exception with the same message.
        throw;
    } catch (const core::Exception& erro) {
        throw core::Exception(erro.Message());
    }
}

// ------------------------------------------------------------------ send

void TF_eDoc::enviarMDFeFacade(db::DataSet& selecao) {
    // Gets the manifest with a pending invoice, if there is one, and stops before the general
    // checks and before the manager is called.
    const QString pendente = manifestoComNotaPendente();
    if (!pendente.isEmpty()) {
        ui::MessageDlg(avisoNotaPendente(pendente), ui::mtWarning, ui::mbOK);
        return;
    }
    // The check depends on the mode: it receives whether contingency is on and the reason given
    // for it.
    if (recusaSelecao(validaSelecaoMDFe(QStringLiteral("E"), comboModo->currentIndex() == 1,
                                        retornaMotivoContingencia()),
                      selecao))
        return;
    acaoMDFe(selecao, [&] {
        // Must run before the batch is built: it may change the environment label and the mode,
        // and enviarLoteMDFe reads both.
        consultarStatusServicoMDFe();
        RichProgresso->clear();
        enviarLoteMDFe(selecao);
        exibirLog(QString(), kCorProgresso);
    });
}

TRetornoManager TF_eDoc::enviarLoteMDFe(db::DataSet& selecao) {
    db::Connection& conexao = *db::Connection::Default();
    tx2::ContextoMDFe contexto;
    // The environment is taken from the label that the status query fills, not asked of the
    // service again.
    contexto.ambiente = lblAmbiente->text().trimmed();
    contexto.contingencia = comboModo->currentIndex() == 1;
    // Reason and automatic numbering are handed over as functions, so they are worked out only if
    // the batch asks for them.
    contexto.motivoContingencia = [this] {
        return retornaMotivoContingencia();
    };
    contexto.numeracaoAutomatica = [this] {
        return NumeracaoAutomaticaManager(manager, QStringLiteral("MDFE"));
    };

    exibirLog(QStringLiteral("Montando lote de envio MDFe..."), kCorProgresso);
    std::vector<tx2::TMDFe> mdfes;
    QStringList numeros;
    // mdfes and numeros are filled in the same pass and order, so index i means the same manifest
    // in both; the log loop below relies on it.
    for (selecao.First(); !selecao.Eof(); selecao.Next()) {
        tx2::TMDFe m;
        m.id_mdfe = selecao.FieldByName(QStringLiteral("ID_MDFE")).AsChave();
        mdfes.push_back(m);
        numeros << texto(selecao, "NUMERO_MDFE");
    }
    // Only the ids are filled in before this call. It has to come before the loop below, which
    // reads each manifest's access key from the same vector.
    const QStringList lote = tx2::montarLoteMDFe(conexao, mdfes, contexto);
    // Leads from an access key back to the manifest's id when the reply is processed.
    QHash<QString, core::Chave> chaves;
    for (std::size_t i = 0; i < mdfes.size(); ++i) {
        chaves.insert(mdfes[i].chave_acesso, mdfes[i].id_mdfe);
        exibirLog(QStringLiteral("MDFe ") + numeros[qsizetype(i)] + QStringLiteral(" adicionado ao lote."),
                  kCorProgresso);
    }
    // One number stands for the whole batch in the log and in the reply's processing: with
    // manifests 10, 11 and 12 it is "12". An empty batch gives an empty text.
    const QString numero = numeros.isEmpty() ? QString() : numeros.last();

    exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), kCorProgresso);
    const QString resposta = manager.Envia(Documento::MDFe, Operacao::Envia,
                                           {{QStringLiteral("arquivo"), tx2::TextoDasLinhas(lote)}});
    // Recorded before the reply is validated, so a refused reply is kept as well. Only its first
    // 1800 characters are stored: a reply of 2500 loses the last 700.
    Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                         QStringLiteral("Retorno MDFE - ") + numero + QStringLiteral(" - ") +
                             resposta.left(1800).trimmed());
    manager.validaException(resposta);
    // Derived from the mode the batch was built with, not from the combo again, so the recorded
    // form matches what was sent.
    const TFormaEmissao forma = tx2::formaEmissaoMDFe(contexto.contingencia);
    return processarRetornoEnvioMDFe(
        estradaMDFe(), resposta, chaves, numero, forma.descricao, [&](core::Chave id) {
            // The callback gets only an id, so it builds a manifest carrying just that; the reason
            // is read when the callback runs.
            tx2::TMDFe m;
            m.id_mdfe = id;
            tx2::setarFormaEmissaoMDFe(conexao, m, forma, retornaMotivoContingencia());
        });
}

// ------------------------------------------------------------------ resolve

void TF_eDoc::resolverMDFeFacade(db::DataSet& selecao) {
    RichProgresso->clear();
    // Resolving is allowed only at combo position 0. The progress box has already been cleared,
    // also when the request is refused here.
    if (comboModo->currentIndex() != 0) {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    // The mode is known to be normal at this point, hence no contingency and no reason in the
    // check.
    if (recusaSelecao(validaSelecaoMDFe(QStringLiteral("R"), false, QString()), selecao))
        return;
    acaoMDFe(selecao, [&] {
        consultarStatusServicoMDFe();
        // One object serves the whole walk, built after the status query.
        const EstradaMDFe estrada = estradaMDFe();
        for (selecao.First(); !selecao.Eof(); selecao.Next()) {
            // Each manifest has its own handler: if the second of three fails, its message is
            // logged and the third is still resolved. An abort is passed on instead; it ends the
            // walk, and acaoMDFe then refreshes the list.
            try {
                resolverMDFe(estrada, selecao.FieldByName(QStringLiteral("ID_MDFE")).AsChave(),
                             texto(selecao, "CHAVE_ACESSO").trimmed(), texto(selecao, "NUMERO_MDFE"));
            } catch (const core::EAbort&) {
                throw;
            } catch (const core::Exception& erro) {
                exibirLog(erro.Message(), kCorFalha);
            }
            exibirLog(QString(), kCorProgresso);
        }
    });
}

// ------------------------------------------------------------------ mode

bool TF_eDoc::alterarModoMDFe(const QString& modo) {
    // Asks the manager for the new mode and returns true only when the reply passes both checks.
    // An abort goes to the caller; another error is shown and gives false.
    try {
        RichProgresso->clear();
        exibirLog(QStringLiteral("Solicitando alteração de modo ..."), kCorProgresso);
        const QString retorno =
            manager.Envia(Documento::MDFe, Operacao::Modo, {{QStringLiteral("Modo"), modo}});
        exibirLog(QStringLiteral("recuperando retorno ..."), kCorProgresso);
        manager.validaException(retorno);
        validarModo(retorno);
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        ui::MessageDlg(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo "
                                      "Progresso!\r") +
                           erro.Message(),
                       ui::mtError, ui::mbOK);
        // Asks the service for its real mode after the failure, which puts the combo back to it. A
        // failure of this second query is only logged, so the method still returns false.
        try {
            consultarStatusServicoMDFe();
        } catch (const core::Exception& falha) {
            exibirLog(falha.Message(), kCorFalha);
        }
        return false;
    }
    // Set only once the change is accepted; on a refusal it keeps its value or takes the one the
    // status query reports.
    comboModo->setProperty("modoAceito", comboModo->currentIndex());
    // Compared without regard to case: "Normal" and "NORMAL" hide the reason box, and any other
    // text counts as contingency and shows it.
    const bool contingencia = modo.toUpper() != u"NORMAL";
    GroupBoxMotivoContingencia->setVisible(contingencia);
    ui::MessageDlg(contingencia
                       ? QStringLiteral("Modo de Emissão alterado com sucesso para Contingência \rInforme o "
                                        "Motivo da Contingência.")
                       : QStringLiteral("Modo de Emissão alterado com sucesso para Normal"),
                   ui::mtInformation, ui::mbOK);
    return true;
}

} // namespace edocs
