// The console's shared buttons ("Inutiliza", "Exporta XML", "Reenvia Email", "Cancela",
// "Atualiza") and the NF-e services behind them: each facade decides by the page in view which
// selection, check, question and walk apply, and keeps the action buttons disabled while the walk
// runs; the e-mail, the XML export and the service status are one manager request each.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/cte/SituacaoCTe.h"
#include "edocs/eDoc/U_Inutilizacao_CTe.h"
#include "edocs/eDoc/U_Inutilizacao_eDoc.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/net/Http.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimer>
#include <QToolButton>

namespace edocs {

using namespace interno;

namespace {

// Logged in place of the slips' e-mail when the user accepts that question in reenviarEmailFacade.
const QString kRecursoIndisponivel = QStringLiteral("Recurso ainda não disponível nesta versão.");

// Enables the action buttons when the facade ends, whatever happened.
struct BotoesAoFim {
    // Only binds the form and disables nothing: a facade creates the guard before its checks and
    // calls habilitaBotoes(false, false) itself once the walk is about to start.
    explicit BotoesAoFim(TF_eDoc& f)
        : form(f) {}
    // Runs on an early return and on an exception alike, so a facade that has disabled the buttons
    // can leave by any path without enabling them itself.
    ~BotoesAoFim() { form.habilitaBotoes(true, false); }
    // A copy would enable the buttons once more at its own end, possibly while the walk still
    // runs.
    BotoesAoFim(const BotoesAoFim&) = delete;
    BotoesAoFim& operator=(const BotoesAoFim&) = delete;
    TF_eDoc& form;
};

// Writes the text in the workstation's 8-bit code page (Windows-1252), through a file written
// beside its place and moved there.
void gravaTexto(const QString& arquivo, const QString& texto) {
    QSaveFile f(arquivo);
    QStringEncoder cp1252("windows-1252");
    // Opening, writing and committing are tried in this order and the first failure throws. Until
    // commit succeeds the target name keeps its former content, since QSaveFile drops its
    // temporary file when destroyed uncommitted.
    if (!f.open(QIODevice::WriteOnly) || f.write(cp1252.encode(texto)) < 0 || !f.commit())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
}

// The text between `inicio` (taken off with what precedes it) and `fim`, "|" and ";" read as blanks.
QString trecho(QString& s, const QString& inicio, const QString& fim) {
    // The caller's text is shortened in place, so a later call would search only what follows the
    // marker. When the marker is absent nothing is taken off, and the piece then starts at the
    // beginning of the text.
    const qsizetype i = s.indexOf(inicio);
    if (i >= 0)
        s = s.mid(i + inicio.size());
    // An empty or absent end marker gives the whole rest. Example: from "X=1 MODOATUAL=Normal
    // SCAN=0" with the markers "MODOATUAL=" and "SCAN=", s becomes "Normal SCAN=0" and the result,
    // once trimmed, is "Normal".
    const qsizetype f = fim.isEmpty() ? -1 : s.indexOf(fim);
    QString t = f < 0 ? s : s.left(f);
    return t.replace(QLatin1Char('|'), QLatin1Char(' '))
        .replace(QLatin1Char(';'), QLatin1Char(' '))
        .trimmed();
}

} // namespace

void TF_eDoc::ligaFachadas() {
    // The folder question is held in a replaceable function. exportarXmlFacade treats an unset
    // function like a cancelled dialog: both give an empty folder and nothing is exported.
    siSelecionaPasta = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Selecione a pasta"));
    };
    ui::Connect(btnInutiliza, &QToolButton::clicked, this, [this] { inutilizarFacade(); });
    ui::Connect(btnExporta, &QToolButton::clicked, this, [this] { exportarXmlFacade(); });
    ui::Connect(btnReenvia, &QToolButton::clicked, this, [this] { reenviarEmailFacade(); });
    ui::Connect(btnAtualizaStatus, &QToolButton::clicked, this, [this] { btnAtualizaStatusClick(); });
    ui::Connect(btnImprime, &QToolButton::clicked, this, [this] { imprimeFacade(); });
    ui::Connect(btnPreview, &QToolButton::clicked, this, [this] { previewFacade(); });
    ui::Connect(btnComprovante, &QToolButton::clicked, this, [this] { btnComprovanteClick(); });
}

bool TF_eDoc::paginaCTeAtivaNaTela() const {
    return cte::paginaCTeAtiva(TabSheetCTe->isVisible(), TabSheetViagem->isVisible(),
                               TabSheetViagem->isVisible());
}

// ------------------------------------------------------------------ facades

// The selection of the NF-e page, or of the NFS-e page when it is in view.
db::Query* TF_eDoc::selecionarNotas() {
    return abaNFSeAtiva() ? selecionarNFSe() : selecionarNFe();
}

// The page in view picks the dialog: a notice for MDF-e, the CT-e's own form, or the shared form
// for NF-e and NFS-e. The forms live on the stack, so they are destroyed as soon as the modal run
// ends.
void TF_eDoc::inutilizarFacade() {
    if (abaMDFeAtiva()) {
        ui::MessageDlg(QStringLiteral("Falta Desenvolver!"), ui::mtWarning, ui::mbOK);
        return;
    }
    if (paginaCTeAtivaNaTela()) {
        TF_Inutilizacao_CTe F_Inutilizacao_CTe(this);
        ui::ShowModal(&F_Inutilizacao_CTe);
        return;
    }
    TF_Inutilizacao_eDoc F_Inutilizacao_eDoc(this);
    // The form's company is replaced only when the console has a current one; otherwise the form
    // keeps the value it was built with.
    if (const QVariant empresa = empresaAtual(); !empresa.isNull())
        F_Inutilizacao_eDoc.codigo_empresa = empresa;
    // 1 selects the NFS-e kind and 0 the NF-e kind, according to the page in view.
    F_Inutilizacao_eDoc.setarTipoInutilizacao(abaNFSeAtiva() ? 1 : 0);
    ui::ShowModal(&F_Inutilizacao_eDoc);
}

// MDF-e and a received document in view leave for their own roads before the button guard exists.
// The remaining pages go through check, question, folder and walk, in that order, so refusing the
// question or the folder leaves without exporting anything.
void TF_eDoc::exportarXmlFacade() {
    // The received document of the register and the other pages' exports come with their roads.
    if (abaMDFeAtiva())
        return exportarXmlMDFeFacade();
    if (notaDestinadaEmVista()) {
        // gerenciarNotaDestinada takes no argument: the action asked for is passed through vTipo,
        // which must be set before the call.
        vTipo = QStringLiteral("Exportar");
        try {
            gerenciarNotaDestinada();
        } catch (const core::EAbort&) {
        } catch (const core::Exception& erro) {
            exibirLog(erro.Message(), kCorFalha);
        }
        return;
    }
    // Read once, so the check and the choice of selection below agree on the page even though
    // dialogs are shown in between.
    const bool cte = paginaCTeAtivaNaTela();
    const BotoesAoFim botoes(*this);
    if (cte)
        verificaSelecaoExportaXMLCTe(*selecionarCTe());
    else
        verificaSelecaoExportaXml(*selecionarNotas());
    if (!confirma(QStringLiteral("Deseja realmente Exportar o XML?")))
        return;
    try {
        habilitaBotoes(false, false);
        const QString pasta = siSelecionaPasta ? siSelecionaPasta() : QString();
        if (pasta.isEmpty())
            return;
        // The log is cleared only after a folder has been chosen, so a cancelled dialog leaves the
        // earlier messages in place.
        RichProgresso->clear();
        gerenciaExportacao(cte ? *selecionarCTe() : *selecionarNotas(), pasta);
        exibirLog(QString(), kCorSucesso);
        exibirLog(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta, kCorSucesso);
    } catch (const core::EAbort&) {
        // An abort travels on to the caller without a log line, while other failures of the walk
        // are logged below and end here.
        throw;
    } catch (const core::Exception& erro) {
        exibirLog(QString(), kCorFalha);
        exibirLog(erro.Message(), kCorFalha);
    }
}

// Each page has its own sequence: NFS-e goes straight to its walk, while CT-e and NF-e are checked
// and then confirmed. On the NF-e page a second question, about the slips, follows only when the
// parameters query is active and ENVIAR_EMAIL_BOLETO is 1; the field is not read from an inactive
// query.
void TF_eDoc::reenviarEmailFacade() {
    if (abaMDFeAtiva())
        return reenviarEmailMDFeFacade();
    const BotoesAoFim botoes(*this);
    // The service invoices' e-mails: no check and no question.
    if (abaNFSeAtiva()) {
        gerenciaReenvioemailsNFSe(*selecionarNFSe());
        return;
    }
    if (paginaCTeAtivaNaTela()) {
        verificaSelecaoReenviarEmailCTe(*selecionarCTe());
        if (confirma(QStringLiteral("Deseja reenviar o email da CTe?"))) {
            RichProgresso->clear();
            habilitaBotoes(false, false);
            RichProgresso->clear();
            gerenciaReenvioEmailsCte(*selecionarCTe());
        }
        return;
    }
    verificaSelecaoReenviarEmail(*selecionarNFe());
    if (confirma(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"))) {
        RichProgresso->clear();
        habilitaBotoes(false, false);
        RichProgresso->clear();
        gerenciaReenvioemails(*selecionarNFe());
    }
    // Asked whatever the answer above; the slips' e-mail comes with the slip follow-ups.
    if (Q_Parametros->Active() && inteiro(*Q_Parametros, "ENVIAR_EMAIL_BOLETO") == 1 &&
        confirma(QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?")))
        exibirLog(kRecursoIndisponivel, kCorFalha);
}

// Printing and previewing: the received document of the register alone, else by the page in view.
void TF_eDoc::imprimeFacade() {
    // No guard object is used here: the buttons are enabled again only in the failure branch, and
    // an abort ends silently with no change to them. The received document is tested first because
    // it takes precedence over the page in view.
    try {
        if (notaDestinadaEmVista()) {
            vTipo = QStringLiteral("Imprimir");
            return gerenciarNotaDestinada();
        }
        if (abaMDFeAtiva())
            return imprimeMDFe();
        if (paginaCTeAtivaNaTela())
            return imprimirCTe();
        imprimirNFe();
    } catch (const core::EAbort&) {
    } catch (const core::Exception& erro) {
        habilitaBotoes(true, false);
        exibirLog(erro.Message(), kCorFalha);
    }
}

void TF_eDoc::previewFacade() {
    // Same handling of aborts and failures as in imprimeFacade, with a separate branch for NFS-e
    // before the NF-e preview is taken as the default.
    try {
        if (notaDestinadaEmVista()) {
            vTipo = QStringLiteral("Visualizar");
            return gerenciarNotaDestinada();
        }
        if (paginaCTeAtivaNaTela())
            return previewCTe();
        if (abaMDFeAtiva())
            return previewMDFe();
        if (abaNFSeAtiva())
            return previewNFSe();
        previewNFe();
    } catch (const core::EAbort&) {
    } catch (const core::Exception& erro) {
        habilitaBotoes(true, false);
        exibirLog(erro.Message(), kCorFalha);
    }
}

// ------------------------------------------------------------------ the walks

void TF_eDoc::gerenciaExportacao(db::DataSet& query, const QString& caminho) {
    // Settled before the loop, so all rows of one walk are exported by the same road. An exception
    // thrown for one row ends the walk, and the rows after it are not exported.
    const bool cte = paginaCTeAtivaNaTela();
    for (query.First(); !query.Eof(); query.Next()) {
        if (cte)
            exportarXMLCTe(texto(query, "CHAVE_ACESSO"), caminho);
        else
            exportarXMLNFe(texto(query, "CHAVE_ACESSO"), caminho,
                           query.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave());
    }
}

// enviarEmailNFe logs its own failures and returns normally, so a note that cannot be sent does
// not keep the following ones from being tried. An abort does end the walk.
void TF_eDoc::gerenciaReenvioemails(db::DataSet& query) {
    for (query.First(); !query.Eof(); query.Next())
        enviarEmailNFe(texto(query, "CHAVE_ACESSO"), texto(query, "NOME_DEST"),
                       texto(query, "NUMERO_DOCUMENTO"),
                       query.FieldByName(QStringLiteral("ID_ENTIDADE_DEST")).AsChave());
}

// ------------------------------------------------------------------ e-mail

void TF_eDoc::enviarEmailNFe(const QString& chave, const QString& destinatario, const QString& numero,
                             core::Chave id_entidade) {
    const QString assunto = QStringLiteral("NOTA FISCAL ELETRÔNICA : ") + numero;
    const QString corpo = QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica");
    try {
        exibirLog(QStringLiteral("Configurando envio de email..."), kCorProgresso);
        exibirLog(QStringLiteral("Carregando parâmetros..."), kCorProgresso);
        // One request is sent for each address row of the recipient, in ID_CLIENTE_MAIL order. The
        // try block encloses the loop, so a failure on one address skips the note's remaining
        // addresses.
        db::Query Q_email;
        Q_email.SQL().SetText(QStringLiteral(
            "SELECT DISTINCT E.ID_ENTIDADE, E.EMAIL, E.TIPO_MAIL, E.ID_CLIENTE_MAIL FROM "
            "XELPA_VEN.ENTIDADE_EMAIL E "
            "WHERE E.TIPO_MAIL = 'FA' AND E.ID_ENTIDADE = :ID_ENTIDADE ORDER BY E.ID_CLIENTE_MAIL"));
        Q_email.ParamByName(QStringLiteral("ID_ENTIDADE")).SetAsChave(id_entidade);
        Q_email.Open();
        // A recipient without an address is logged but is no exception: the loop below makes no
        // turn and the walk goes on with the next note.
        if (Q_email.IsEmpty())
            exibirLog(QStringLiteral("Não  existe email cadastrado para destinatário: ") + destinatario +
                          QStringLiteral(", nota :") + numero,
                      kCorFalha);
        for (; !Q_email.Eof(); Q_email.Next()) {
            // The request's text is a list of name=value lines, each ended by CR LF, with the
            // address changing from row to row while key, subject and body stay the same.
            const QString linhas = QStringLiteral("EmailDestinatario=") + texto(Q_email, "EMAIL") +
                                   QStringLiteral("\r\nChaveNota=") + chave + QStringLiteral("\r\nAssunto=") +
                                   assunto + QStringLiteral("\r\nTexto=") + corpo +
                                   QStringLiteral("\r\nAnexaPDF=1\r\n");
            exibirLog(QStringLiteral("Enviando email..."), kCorProgresso);
            // The whole text encoded as the body's one line.
            const QString retorno = manager.Envia(Documento::NFe, Operacao::Email, {SoNome(linhas)});
            exibirLog(QStringLiteral("Recuperando retorno..."), kCorProgresso);
            manager.validaException(retorno);
            // The "OK," mark is taken out of the reply before it is shown: "OK,Enviado" for note
            // 123 is logged as "Enviado! Nota: 123 ! Destinatário :" and the name. The reply goes
            // through validaException first, so one that throws there never reaches this success
            // line.
            exibirLog(QString(retorno).remove(QStringLiteral("OK,")) + QStringLiteral("! Nota: ") + numero +
                          QStringLiteral(" ! Destinatário :") + destinatario,
                      kCorSucesso);
        }
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        habilitaBotoes(true, true);
        exibirLog(erro.Message(), kCorFalha);
    }
}

// ------------------------------------------------------------------ XML export

void TF_eDoc::exportarXMLNFe(const QString& chave, const QString& pasta, core::Chave id) {
    try {
        exibirLog(QStringLiteral("Recuperando XML"), kCorProgresso);
        if (abaNFSeAtiva()) {
            // The number and the issue date are read from Q_cancelamento, so it has to be opened
            // for this note's id first. The NF-e road below needs only the key and leaves the id
            // unused.
            abreCancelamento(id);
            const QString numero = texto(*Q_cancelamento, "NUMERO_DOCUMENTO");
            const QString emissao = dataDe(*Q_cancelamento, "DATA_EMISSAO");
            // The selected note's own number and the company's own city.
            const QString linhas =
                QStringLiteral("DtInicial=") + emissao + QStringLiteral("\r\nDtFinal=") + emissao +
                QStringLiteral("\r\nNInicial=") + numero + QStringLiteral("\r\nNFinal=") + numero +
                QStringLiteral("\r\nTipo=EMISSAO\r\nNomeCidade=") + texto(*Q_Parametros, "CIDADE") +
                QStringLiteral("\r\nURL=1\r\nCNPJ=") + manager.Parametros().cnpj + QStringLiteral("\r\n");
            // First and last date are the same, and so are first and last number, which narrows
            // the request to one note. The reply is the address where the XML can be fetched, not
            // the XML itself.
            const QString endereco = manager.Envia(Documento::NFSe, Operacao::ExportaXml, {SoNome(linhas)});
            manager.validaException(endereco);
            // The address comes from a reply, so it is compared with the manager's before the
            // request is made; one outside it throws and nothing is fetched.
            if (!manager.EnderecoDoManager(endereco.trimmed()))
                throw core::Exception(QStringLiteral("Endereço do XML fora do Manager eDoc: ") +
                                      endereco.trimmed());
            net::HttpRequest pedido;
            pedido.url = endereco.trimmed();
            pedido.method = "GET";
            const net::HttpResponse resposta = net::Send(pedido);
            // The body arrives as UTF-8 bytes and is decoded to text here, because gravaTexto
            // encodes it again in Windows-1252. The file takes the note's number as its name.
            gravaTexto(pasta + QLatin1Char('/') + numero + QStringLiteral(".xml"),
                       QStringDecoder(QStringDecoder::Utf8).decode(resposta.body));
        } else {
            // For NF-e the reply already is the XML, so it is written directly once validated,
            // under the access key as its name.
            const QString xml =
                manager.Envia(Documento::NFe, Operacao::Xml, {{QStringLiteral("ChaveNota"), chave}});
            manager.validaException(xml);
            gravaTexto(pasta + QLatin1Char('/') + chave + QStringLiteral(".xml"), xml);
        }
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        const QString texto = QStringLiteral("Problemas ao exportar XML!\r") + erro.Message();
        ui::MessageDlg(texto, ui::mtError, ui::mbOK);
        habilitaBotoes(true, true);
        // Thrown again after the dialog so that the walk stops: gerenciaExportacao lets it pass
        // and exportarXmlFacade logs the same prefixed text.
        throw core::Exception(texto);
    }
}

// ------------------------------------------------------------------ service status

void TF_eDoc::btnAtualizaStatusClick() {
    statusServicoFacade();
}

// Asks the manager for the service state and passes the reply to validarStatus, which sets the
// captions and the mode selector. It returns without a request for the country code tested below,
// while the button is disabled, or when the console's mode is FS-DA or EPEC.
void TF_eDoc::statusServicoNFe() {
    const QString modoConsole = retornaFormaEmissaoNFe().descricao;
    if (xelpa::BuscaConfig(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860 ||
        !btnAtualizaStatus->isEnabled() || modoConsole == u"FS-DA" || modoConsole == u"EPEC")
        return;
    // From here until the button is enabled again, a further call returns at the check above
    // without sending another request.
    btnAtualizaStatus->setEnabled(false);
    exibirLog(QStringLiteral("Consultando Status do Serviço..."), kCorProgresso);
    const QString retorno = manager.Envia(Documento::NFe, Operacao::Status, {});
    // The certificate's failure panel comes with the status road of the other pages.
    if (retorno.toUpper().contains(QLatin1String("CERTIFICADO VENCIDO")))
        return;
    // Comes before validarStatus, which selects an entry of comboModo by position and checks that
    // position against the number of entries.
    carregarModosNFe();
    QString modo;
    validarStatus(retorno, modo);
    // In EPEC the reply is not validated and the timer is stopped. In the other modes validation
    // comes first, so a reply that throws there neither starts the timer nor clears the log.
    if (modo != u"EPEC") {
        manager.validaException(retorno);
        TimerAtualizaStatus->start();
    } else {
        TimerAtualizaStatus->stop();
    }
    RichProgresso->clear();
}

// Besides updating the screen, returns through modo the mode word exactly as cut from the reply;
// statusServicoNFe decides the timer by it.
void TF_eDoc::validarStatus(const QString& retorno, QString& modo) {
    // The captions as every status reading cuts them; the word of the mode for the selector.
    TStatusNFCe status;
    ValidarStatusNFeParametros(retorno, status);
    lblAmbiente->setText(status.Ambiente);
    lblScan->setText(status.SitScan);
    lblSefaz->setText(status.SitSefaz);
    // Line breaks become blanks so that the reply reads as one line: "MODOATUAL=SVCRS" followed by
    // a line "SCAN=" gives "SVCRS", which is position 2 below.
    QString s = QString(retorno).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed();
    modo = trecho(s, QStringLiteral("MODOATUAL="), QStringLiteral("SCAN="));
    // A word not listed below keeps -1, and the selector then stays where it was.
    int posicao = -1;
    if (modo == u"Normal")
        posicao = 0;
    else if (modo == u"FSDA" || modo == u"FS")
        posicao = 1;
    else if (modo == u"SVCAN" || modo == u"SVCRS")
        posicao = 2;
    else if (modo == u"EPEC")
        posicao = 3;
    if (posicao >= 0 && posicao < comboModo->count()) {
        // Signals are held back for this scope, so moving the selector to match the reply does not
        // run handlers as though the user had picked a mode.
        const QSignalBlocker quieto(comboModo);
        comboModo->setCurrentIndex(posicao);
    }
    // Shown for a selection other than the first entry, judged by the selector itself: with an
    // unknown word the earlier selection decides.
    GroupBoxMotivoContingencia->setVisible(comboModo->currentIndex() != 0);
}

} // namespace edocs
