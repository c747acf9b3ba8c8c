// The service-invoice page of the console: the invoices its caller listed under an IN-list key,
// ticked by SEL in the list only, the selection of the ticked rows, the page's status refresh and
// the e-mail of authorised or cancelled service invoices through the document manager, and the
// conference report of the invoices the manager does not render.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"
#include "edocs/nfetxt/RelatorioNFSe.h"

#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QTimer>
#include <QToolButton>

namespace edocs {

using namespace interno;

namespace {

// IN-list key of the selection.
constexpr int kChaveSelecao = 1;
// IN-list key of the documents of the console's conference reports.
constexpr int kChaveConferencia = 5;

// One row per service invoice listed under the key :ID_NOTA_FISCAL, with its outbound invoice,
// document model (the invoice's own or the order category's), order category, taker and first
// receivable title. 'D' and 'P' rows start ticked.
const char* const kSqlNFSe = R"(SELECT CASE WHEN N.SITUACAO IN ('P', 'D') THEN 1 ELSE 0 END SEL,
       coalesce(M.CODIGO, MC.CODIGO) MODELO, N.ESPECIE, N.SERIE, N.NUMERO_DOCUMENTO,
       SUBSTR(xelpa_nfe.descricao_situacao(N.SITUACAO), 1, 100) SITUACAO_NOTA,
       SUBSTR(xelpa_nfe.descricao_forma_emissao(N.FORMA_EMISSAO), 1, 100) MODO, CP.DESCRICAO CATEGORIA,
       N.ID_ENTIDADE_DEST, E.CODIGO_ENTIDADE CODIGO_ENTIDADE_DEST, N.NOME_DEST, N.DATA_EMISSAO,
       N.DATA_SAIDA_ENTRADA, N.VALOR_TOTAL,
       N.USUARIO_CRIACAO || ' - ' || to_char(N.DATA_CRIACAO, 'DD/MM/YYYY') CRIACAO, N.ID_NOTA_FISCAL,
       N.CHAVE_ACESSO, N.SITUACAO, N.CODIGO_EMPRESA, N.TIPO_DOCUMENTO, N.FORMA_EMISSAO,
       NS.SEQUENCIAL_NOTA_SAIDA, N.USUARIO_CRIACAO, TR.SEQUENCIAL_TITULO_RECEBER,
       NULL::varchar LINHA_DIGITAVEL
  FROM XELPA_NFE.NOTA_FISCAL N
  LEFT JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA
  LEFT JOIN XELPA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO
  LEFT JOIN XELPA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD
  LEFT JOIN XELPA_FIS.MODELO_DOCUMENTO_EFD MC ON MC.ID_MODELO_DOCUMENTO_EFD = CP.ID_MODELO_DOCUMENTO_EFD
  LEFT JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = N.ID_ENTIDADE_DEST
  LEFT JOIN LATERAL (SELECT min(R.SEQUENCIAL_TITULO_RECEBER) SEQUENCIAL_TITULO_RECEBER
                       FROM XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R
                      WHERE R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA) TR ON TRUE
 WHERE N.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = :ID_NOTA_FISCAL)
 ORDER BY N.ESPECIE, N.SERIE, NS.NOTA_SAIDA, N.NUMERO_DOCUMENTO, N.ID_NOTA_FISCAL)";

// The taker's billing addresses.
const char* const kSqlEmail = R"(SELECT M.EMAIL FROM XELPA_VEN.ENTIDADE_EMAIL M
 WHERE M.ID_ENTIDADE = :ID_ENTIDADE AND M.TIPO_MAIL = 'FA' AND coalesce(btrim(M.EMAIL), '') <> ''
 ORDER BY M.ID_ENTIDADE_EMAIL)";

// Enables the console's buttons, the auxiliary ones included, however an e-mail run ends.
struct BotoesDoEmail {
    // Acts as a scope guard: building it disables both groups of buttons, and leaving the block
    // that holds it enables them again.
    explicit BotoesDoEmail(TF_eDoc& f)
        : form(f) {
        form.habilitaBotoes(false, false);
    }
    // Runs on a normal return and also while an exception unwinds, so the EAbort that
    // enviarEmailNFSe rethrows still leaves the buttons enabled. That is why the two e-mail
    // methods have no clean-up of their own.
    ~BotoesDoEmail() { form.habilitaBotoes(true, true); }
    // A reference, not a copy: the guard must not outlive the form, which holds as long as it
    // stays a local of the form's own methods.
    TF_eDoc& form;
};

} // namespace

// Builds the query, its data source and the list's columns but opens nothing. The key is bound and
// the rows are read later, in preparaNFSe.
void TF_eDoc::criaNFSe() {
    Q_NFSe = new db::Query(this);
    Q_NFSe->setObjectName(QStringLiteral("Q_NFSe"));
    Q_NFSe->SQL().SetText(QString::fromUtf8(kSqlNFSe));
    // The ticks live in the list; nothing is written back.
    Q_NFSe->SetCachedUpdates(true);
    DS_NFSe = new db::DataSource(this, Q_NFSe);
    DS_NFSe->setObjectName(QStringLiteral("DS_NFSe"));
    RegistraListaSelecao(TabSheetNFSe, Q_NFSe);
    // The first entry makes SEL an editable check box. The others give field, title, width and,
    // for dates and amounts, a display format. Each field name must match an output column of
    // kSqlNFSe, so a column renamed there has to be renamed here as well.
    xelpa::ColunasGrade(
        *cxGridNFSeDBTb,
        {{.campo = "SEL", .titulo = " ", .largura = 24, .somenteLeitura = false, .caixa = true},
         {"MODELO", "Modelo", 50},
         {"ESPECIE", "Espécie", 60},
         {"SERIE", "Série", 40},
         {"NUMERO_DOCUMENTO", "Número", 70},
         {"SITUACAO_NOTA", "Situação", 110},
         {"MODO", "Modo", 60},
         {"CATEGORIA", "Categoria", 120},
         {"CODIGO_ENTIDADE_DEST", "Código", 60},
         {"NOME_DEST", "Tomador", 220},
         {"DATA_EMISSAO", "Emissão", 80, "dd/mm/yyyy"},
         {"DATA_SAIDA_ENTRADA", "Saída", 80, "dd/mm/yyyy"},
         {"VALOR_TOTAL", "Valor Total", 90, "#,0.00"},
         {"CRIACAO", "Criação", 150}});
}

// Qt counts a widget as visible only when its ancestors are shown too, so this is false while the
// console window is hidden, even after preparaNFSe has made the page current.
bool TF_eDoc::abaNFSeAtiva() const {
    return TabSheetNFSe->isVisible() && PageControl1->currentWidget() == TabSheetNFSe;
}

// Despite its name, id_nota_fiscal is the IN-list key bound to the query, not one invoice: the
// caller fills XELPA.CLAUSULA_IN under that key first. Returns false, after a warning, when the
// key yields no invoice, and gerenciarNFSe then does not open the window.
bool TF_eDoc::preparaNFSe(int id_nota_fiscal) {
    mostraSoAPagina(TabSheetNFSe);
    btnExportaRomaneioExcel->setVisible(false);
    btnComprovante->setVisible(false);

    // Reopening runs the SELECT again, so SEL comes from the invoices' states once more and ticks
    // made by hand earlier are gone.
    Q_NFSe->Close();
    Q_NFSe->ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsInteger(id_nota_fiscal);
    Q_NFSe->Open();
    Panel4->setVisible(true);
    if (Q_NFSe->IsEmpty()) {
        ui::MessageDlg(kNenhumDocumento, ui::mtWarning, ui::mbOK);
        return false;
    }
    // The NF-e pages share this form, and preparaDFe sets the flag to true, so it is cleared here.
    m_dfe = false;
    GroupCancelamento->setVisible(false);
    // configuraManager shows its own message when it fails. Only the certificate check is skipped
    // then, and the page still opens.
    if (configuraManager())
        VerificaVencimentoCertificado(QStringLiteral("nfse"));
    // The parameters may be closed when the configuration failed, and the list of reasons is then
    // loaded from an empty text.
    carregarMotivosContingencia(Q_Parametros->Active() ? texto(*Q_Parametros, "EDOC_MOTIVOS_CONTINGENCIA")
                                                       : QString());
    // Has to come after the list is open, because the company is taken from the current document,
    // and before utilizaNFe, which reads the query opened here.
    abreParametrosVendas();
    const bool usaNFe = utilizaNFe();
    Panel1->setVisible(usaNFe);
    Pnl_Impressao->setVisible(!usaNFe);
    BtnCancelaFormulario->setEnabled(usaNFe);
    // Without Panel1 the window shrinks by that panel's height: a panel 100 pixels high gives 607
    // - 100 = 507.
    resize(width(), usaNFe ? 600 : 607 - Panel1->height());
    return true;
}

void TF_eDoc::gerenciarNFSe(int id_nota_fiscal) {
    if (preparaNFSe(id_nota_fiscal))
        ui::ShowModal(this);
}

// Copies the ticks, which exist only in the list, to the IN list, then reopens the selection
// query. With invoices 10 and 12 ticked and 11 not, the keys 10 and 12 are inserted. The returned
// query belongs to the form, and the next call closes and reopens it under anyone still reading
// it.
db::Query* TF_eDoc::selecionarNFSe() {
    // Stands before the test, so that a closed or empty list leaves no keys of an earlier
    // selection behind.
    xelpa::LimpaClausulaIn(kChaveSelecao);
    if (Q_NFSe->Active() && !Q_NFSe->IsEmpty()) {
        // The walk moves the list's own cursor. The bookmark brings the clerk back to the same
        // row, and the disabled controls keep the grid from following each step.
        const db::Bookmark onde = Q_NFSe->GetBookmark();
        Q_NFSe->DisableControls();
        for (Q_NFSe->First(); !Q_NFSe->Eof(); Q_NFSe->Next())
            if (inteiro(*Q_NFSe, "SEL") == 1)
                xelpa::InsereClausulaIn(kChaveSelecao,
                                        Q_NFSe->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave());
        if (Q_NFSe->BookmarkValid(onde))
            Q_NFSe->GotoBookmark(onde);
        Q_NFSe->EnableControls();
    }
    // Must follow the inserts: a query left open would keep the rows of the previous selection.
    Q_NFeSelecionada->Close();
    Q_NFeSelecionada->Open();
    return Q_NFeSelecionada;
}

void TF_eDoc::atualizarStatusNFSe() {
    // The manager is not asked: the page shows the production environment and the normal mode.
    if (!btnAtualizaStatus->isEnabled())
        return;
    // The disabled button also marks the work as done: further calls return at the test above
    // until something enables it again.
    btnAtualizaStatus->setEnabled(false);
    lblAmbiente->setText(QStringLiteral("Produção"));
    comboModo->setCurrentIndex(0);
    comboModo->setEnabled(false);
    GroupBoxMotivoContingencia->setVisible(false);
    lblSefaz->setText(QStringLiteral("-"));
    lblScan->setText(QStringLiteral("-"));
    TimerAtualizaStatus->stop();
}

// ------------------------------------------------------------------ e-mail

void TF_eDoc::enviarEmailNFSe(core::Chave id_nota_fiscal, const QString& nome_dest,
                              const QString& numero_documento, core::Chave id_entidade_dest) {
    // One request goes out for each billing address, so three addresses mean three e-mails. A
    // failure at one address skips the remaining ones of this invoice, but the caller's loop goes
    // on to the next invoice.
    try {
        const QString assunto = QStringLiteral("Envio de Nota de Serviço Eletronica - ") + numero_documento;
        const QString corpo =
            QStringLiteral("Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: ") +
            numero_documento;
        exibirLog(QStringLiteral("Configurando envio de email..."), kCorProgresso);
        exibirLog(QStringLiteral("Carregando parâmetros..."), kCorProgresso);
        auto q_email = xelpa::NovaConsulta(QString::fromUtf8(kSqlEmail));
        xelpa::DefineParametros(*q_email, {{QStringLiteral("ID_ENTIDADE"), id_entidade_dest.valor()}});
        q_email->Open();
        // A missing address is only logged. The loop below then has no rows, and the method ends
        // normally.
        if (q_email->IsEmpty())
            exibirLog(QStringLiteral("Não existe email cadastrado para destinatário: ") + nome_dest +
                          QStringLiteral(", nota :") + numero_documento,
                      kCorFalha);
        for (; !q_email->Eof(); q_email->Next()) {
            QString handle;
            // Throws when the manager does not find the invoice, which takes control to the
            // handler below before anything is sent.
            buscarHandleNFSe(handle, id_nota_fiscal);
            // The manager reads one encoded text of lines; each only when it has a value.
            QString linhas;
            const std::pair<const char*, QString> campos[] = {{"EmailTomador", q_email->Fields(0).AsString()},
                                                              {"Handle", handle},
                                                              {"CNPJ", manager.Parametros().cnpj},
                                                              {"NomeCidade", cidadeNFSe()},
                                                              {"Assunto", assunto},
                                                              {"Texto", corpo}};
            // A field without a value gets no line at all: when cidadeNFSe returns an empty text,
            // NomeCidade is left out of the request.
            for (const auto& [nome, valor] : campos)
                if (!valor.isEmpty())
                    linhas += QLatin1String(nome) + QLatin1Char('=') + valor + QStringLiteral("\r\n");
            exibirLog(QStringLiteral("Enviando email..."), kCorProgresso);
            const QString resposta = manager.Envia(Documento::NFSe, Operacao::Email, {SoNome(linhas)});
            exibirLog(QStringLiteral("Recuperando retorno..."), kCorProgresso);
            // Checked before the success line is logged, so a reply rejected here shows up as a
            // failure instead.
            manager.validaException(resposta);
            exibirLog(resposta + QStringLiteral("! Nota: ") + numero_documento +
                          QStringLiteral(" ! Destinatário :") + nome_dest,
                      kCorSucesso);
        }
    } catch (const core::EAbort&) {
        // An abort ends the whole run, so it passes through and must be caught ahead of the
        // general handler, which would log it and let the next invoice proceed.
        throw;
    } catch (const core::Exception& erro) {
        habilitaBotoes(true, true);
        exibirLog(erro.Message(), kCorFalha);
    }
}

// Lets the run continue only if every selected invoice is in state A or C; a single other one
// stops them all. With 101 in A, 102 in P and 103 in D, the message names 102,103. It reads from
// the current row onwards, so the query must arrive on its first row, and it is left at the end.
void TF_eDoc::verificaSelecaoReenviarEmailNFSe(db::DataSet& query) {
    QStringList numeros;
    int linhas = 0;
    for (; !query.Eof(); query.Next()) {
        // Counted apart from numeros, which is empty both when all invoices pass and when none is
        // selected.
        ++linhas;
        const QString situacao = texto(query, "SITUACAO");
        if (situacao != u"A" && situacao != u"C")
            numeros << texto(query, "NUMERO_DOCUMENTO");
    }
    if (!numeros.isEmpty()) {
        ui::MessageDlg(
            QStringLiteral("Para a(s) NFSe(s) ") + numeros.join(QLatin1Char(',')) +
                QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido "
                               "enviar e-mail de NFSes Autorizadas ou Canceladas! "),
            ui::mtWarning, ui::mbOK);
        // Raises EAbort, so the caller's question and sending are never reached.
        core::Abort();
    }
    if (linhas == 0) {
        ui::MessageDlg(QStringLiteral("Atenção! Selecione uma NFS-e para prosseguir! "), ui::mtWarning,
                       ui::mbOK);
        core::Abort();
    }
}

void TF_eDoc::emailsDaSelecaoNFSe(db::DataSet& query) {
    // First is needed because the check that precedes a resend leaves the query at its end.
    for (query.First(); !query.Eof(); query.Next())
        enviarEmailNFSe(query.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave(),
                        texto(query, "NOME_DEST"), texto(query, "NUMERO_DOCUMENTO"),
                        query.FieldByName(QStringLiteral("ID_ENTIDADE_DEST")).AsChave());
}

// The check and the question come before any change, so a refusal leaves the log and the buttons
// as they were.
void TF_eDoc::gerenciaReenvioemailsNFSe(db::DataSet& query) {
    verificaSelecaoReenviarEmailNFSe(query);
    if (ui::MessageDlg(QStringLiteral("Deseja reenviar o email da NFS-e?"), ui::mtConfirmation,
                       ui::mbYes | ui::mbNo) != ui::mrYes)
        return;
    RichProgresso->clear();
    const BotoesDoEmail botoes(*this);
    emailsDaSelecaoNFSe(query);
}

// Sends without checking states or asking, and adds to the log instead of clearing it. A caller
// that needs those steps goes through gerenciaReenvioemailsNFSe.
void TF_eDoc::gerenciaEnvioemailsNFSe(db::DataSet& query) {
    const BotoesDoEmail botoes(*this);
    emailsDaSelecaoNFSe(query);
}

void TF_eDoc::conferenciaNFSe() {
    // Uses a key other than the selection's, so neither list overwrites the other. An empty result
    // ends the method without a message.
    const auto documentos = AbreConferenciaNFSe(kChaveConferencia);
    if (documentos->IsEmpty())
        return;
    // The report is built on documentos, which is declared first and is therefore destroyed after
    // it.
    const auto relatorio = CriaRelatorioNFSe(*documentos);
    relatorioEdoc(*relatorio, false);
}

} // namespace edocs
