// The NF-e road of the console from "Envia" to the document's final state: the selection built
// into one TX2 batch, posted to the document manager and consulted at once, each reply moving its
// row (D -> P -> A, G, C, P or D); "Resolve" follows up the documents left in processing. Each
// transition is committed on its own (SituacaoNFe.h), so a failure later in the road leaves every
// row in a state a resolve can take up.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/manager/SituacaoNFe.h"
#include "edocs/tx2/DataFaturamento.h"
#include "edocs/tx2/MontaNFe.h"
#include "edocs/tx2/TextoTX2.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QHash>
#include <QRegularExpression>
#include <QToolButton>

namespace edocs {

using namespace interno;

namespace {

// The states of a consult in which the manager is asked to resolve the document.
bool aResolver(const QString& situacao) {
    // Compared exactly and with case. "P" or "ENVIADA" makes resolverNFe send a resolve request;
    // "A" or "D" is already an answer and goes straight to processarRetornoNFe.
    static const QStringList kEstados{QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"),
                                      QStringLiteral("ENVIADA"), QStringLiteral("RECEBIDA")};
    return kEstados.contains(situacao);
}

} // namespace

void TF_eDoc::ligaEnvio() {
    ui::Connect(btnEnvia, &QToolButton::clicked, this, [this] { btnEnviaClick(); });
    ui::Connect(btnResolve, &QToolButton::clicked, this, [this] { btnResolveClick(); });
}

// The one description of how a reply line is read, shared by send, resend, consult and resolve, so
// that all four split and translate it alike.
LeituraRetorno TF_eDoc::leituraNFe() const {
    return LeituraRetorno{manager.delimitador(), PaginaConsole::NFe, [](const QString& situacao) {
                              return descricaoSituacaoNFe(situacao);
                          }};
}

tx2::ContextoNFe TF_eDoc::contextoNFe() {
    tx2::ContextoNFe c;
    c.ambiente = lblAmbiente->text().trimmed();
    // A function rather than a value: the manager is asked for its status only if the build calls
    // it. It captures the console, as the log below does, so the context must not outlive it.
    c.ambienteDoManager = [this] {
        TStatusNFCe status;
        ValidarStatusNFeParametros(ConsultarStatusNFeParametros(manager), status);
        return status.Ambiente;
    };
    // The last argument is true for combo index -1, nothing selected, and for 0, the first entry;
    // it is false from 1 on. The first is true only for a preference that was loaded and has an
    // id.
    c.impressoraEdoc = tx2::impressoraEdocDaPreferencia(
        m_preferenciaCarregada && !m_preferencia.id.isNull(), m_preferencia.utilizaEdoc ? 1 : 0,
        m_preferencia.impressora, ComboBoxImpressoras->currentIndex() <= 0);
    c.log = [this](const QString& linha, tx2::CorLog cor) {
        exibirLog(linha, cor == tx2::CorLog::Falha     ? kCorFalha
                         : cor == tx2::CorLog::Sucesso ? kCorSucesso
                                                       : kCorProgresso);
    };
    return c;
}

// With no load open or an empty one there is no date to check and the action may go on. An empty
// text from the check means accepted; any other text is the refusal shown to the user.
bool TF_eDoc::validarDataFaturamento() {
    if (!Q_Romaneio->Active() || Q_Romaneio->IsEmpty())
        return true;
    const QString recusa = tx2::validarDataFaturamentoRomaneio(
        conexao(), vParametroDataFaturamento, vDataFaturamento,
        Q_Romaneio->FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsLargeInt(), *Q_Romaneio);
    if (recusa.isEmpty())
        return true;
    ui::MessageDlg(recusa, ui::mtError, ui::mbOK);
    return false;
}

// ------------------------------------------------------------------ the buttons

bool TF_eDoc::acaoControlada(const QString& acao) {
    // Send and resolve pass here before their buttons are disabled, so a refusal leaves the
    // console as it was. The invoicing date is checked before the control flag, and only the first
    // failure is shown.
    if (!validarDataFaturamento())
        return false;
    if (FSemControle) {
        ui::MessageDlg(QStringLiteral("Atenção! \"") + acao + QStringLiteral("\"! Processo sem Controle."),
                       ui::mtWarning, ui::mbOK);
        return false;
    }
    return true;
}

void TF_eDoc::btnEnviaClick() {
    if (!acaoControlada(QStringLiteral("Não poder ser efetuado o Envio do Documento Fiscal")))
        return;
    // It has a name so that it lives until the method ends; an unnamed temporary would be
    // destroyed before the send even started.
    const BotoesDesabilitados botoes(*this);
    enviarFacade();
}

void TF_eDoc::btnResolveClick() {
    if (!acaoControlada(QStringLiteral("Não poder ser efetuado o Evento de Resolver")))
        return;
    const BotoesDesabilitados botoes(*this);
    resolverFacade();
}

// The first active page in this order takes the action. NF-e has no test of its own and is the
// road for whatever remains, the load and purchase-order pages included.
void TF_eDoc::enviarFacade() {
    if (paginaCTeAtiva())
        return enviarCTeFacade(*selecionarCTe());
    if (abaNFSeAtiva())
        return enviarNFSe(*selecionarNFSe());
    if (abaMDFeAtiva())
        return enviarMDFeFacade(*selecionarMDFe());
    enviarNFeFacade(*selecionarNFe());
}

// Tests the pages in the same order as enviarFacade, so a document is resolved on the road that
// sent it. A page added to one must be added to the other.
void TF_eDoc::resolverFacade() {
    if (paginaCTeAtiva())
        return resolverCTeFacade(*selecionarCTe());
    if (abaNFSeAtiva())
        return resolverNFSe(*selecionarNFSe());
    if (abaMDFeAtiva())
        return resolverMDFeFacade(*selecionarMDFe());
    resolverNFeFacade(*selecionarNFe());
}

void TF_eDoc::mostraNFeAtualizada() {
    // The NF-e page shows the row as the road left it.
    if (PageControl1->currentWidget() == TabSheetNFe && Q_NFe->Active() && !Q_NFe->IsEmpty())
        abreNFe(Q_NFe->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsInteger());
}

// ------------------------------------------------------------------ send

void TF_eDoc::enviarNFeFacade(db::DataSet& selecao) {
    if (!validarSelecaoNFe(QStringLiteral("E")))
        return;
    RichProgresso->clear();
    try {
        // The pallet-voucher follow-up of the load page comes with its road.
        const bool romaneio = naPaginaRomaneio();
        // Read once, so the steps after the send belong to the same page as the pre-authorisation
        // checks before it.
        if (romaneio) {
            // The pre-authorisations are checked before anything is posted: an exception here
            // leaves the rows in the state they had. Billing, slips and card capture wait until
            // the batch's replies have been applied.
            SupplierPayValidarPreAutorizacoes();
            validarPreAutorizacoesCartao();
        }
        enviarLoteNFe(selecao);
        if (romaneio) {
            SupplierPayEnviarFaturamento();
            SupplierPaySolicitarBoletos();
            capturarVendasCartao();
        }
        posEnvioNFe(selecao);
        exibirLog(QString(), kCorProgresso);
        remarcarSelecionados(selecao);
        integracoesAposEnvioNFe();
    } catch (const core::EAbort&) {
        remarcarSelecionados(selecao);
    } catch (const core::Exception& erro) {
        remarcarSelecionados(selecao);
        exibirLog(QString(), kCorFalha);
        exibirLog(erro.Message(), kCorFalha);
    }
    // Reached after a failure too, since the rows may have changed state before the error.
    mostraNFeAtualizada();
}

// Returns the last reply that matched a sent document, or an empty one if none did. The result of
// each single document is in its row and in the log, not in this value.
TRetornoManager TF_eDoc::enviarLoteNFe(db::DataSet& selecao) {
    TRetornoManager retorno;
    // Checked before the first row changes state, so the refusal leaves nothing to resolve.
    if (NumeracaoAutomaticaManager(manager, QStringLiteral("NFE")) == u"1")
        throw core::Exception(
            QStringLiteral("Atenção! Operação não permitida!\r    O ducumento NF-e está com "
                           "numeração\r      automática ativa no ManagerEdoc."));
    if (PageControl1->currentWidget() == TabSheetOrdemCompra) {
        bool entrada = false, devolucao = false;
        // Type 1 sets one flag and any other type the other. Types 1 and 1 pass, while 0 and 1 set
        // both and the batch is refused.
        for (selecao.First(); !selecao.Eof(); selecao.Next())
            (inteiro(selecao, "TIPO_DOCUMENTO") == 1 ? devolucao : entrada) = true;
        if (entrada && devolucao) {
            ui::MessageDlg(
                QStringLiteral("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de "
                               "Devolução!"),
                ui::mtError, ui::mbOK);
            core::Abort();
        }
    }

    exibirLog(QStringLiteral("Montando lote de envio NFe..."), kCorProgresso);
    // One number for the whole batch: it is written into the posted text and is also the filter by
    // which consultaLote finds the replies.
    const qint64 numero = tx2::ProximoNumeroLote(conexao());
    const tx2::ContextoNFe contexto = contextoNFe();
    std::vector<QStringList> blocos;
    // The reply lines carry the access key and not the row's id. The build fills in the key, and
    // this map leads from it back to the row.
    QHash<QString, core::Chave> porChave;
    for (selecao.First(); !selecao.Eof(); selecao.Next()) {
        TNFe nfe;
        nfe.id_nota = selecao.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave();
        if (inteiro(selecao, "FORMA_EMISSAO") == 1)
            aplicarFormaEmissaoNFe(nfe);
        // In processing before the build: a failure from here on leaves the row to a resolve.
        setarSituacaoNFeProcessamento(nfe.id_nota);
        // Nothing is posted until the loop is over. If the third of five rows fails here, the
        // first three are in processing, the last two are untouched and no batch has gone out.
        validarRegraTransportadora(nfe.id_nota);
        tx2::BlocoNFe bloco;
        bloco.id_nota = nfe.id_nota;
        tx2::montarTX2NFe(bloco, conexao(), contexto);
        blocos.push_back(bloco.NFe);
        porChave.insert(bloco.chave_acesso, bloco.id_nota);
        exibirLog(QStringLiteral("NFe ") + texto(selecao, "NUMERO_DOCUMENTO") +
                      QStringLiteral(" adicionado ao lote."),
                  kCorProgresso);
    }

    exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), kCorProgresso);
    const QString enviado =
        manager.Envia(Documento::NFe, Operacao::Envia,
                      {{QStringLiteral("arquivo"), tx2::TextoDasLinhas(tx2::LinhasDoLote(numero, blocos))}});
    // An error reply must stop the road here: consulting a batch the manager refused would bring
    // nothing to apply.
    manager.validaException(enviado);

    exibirLog(QStringLiteral("Processando retorno..."), kCorProgresso);
    const QString modo = retornaFormaEmissaoNFe().descricao;
    for (const QString& linha : linhasDe(consultaLote(numero))) {
        // The key stands between the first and the second delimiter; a line for a key not sent
        // in this batch is left alone.
        const QString chave = linha.section(manager.delimitador(), 1, 1);
        // With a comma as the delimiter, the line "7,3519,A" would give the key "3519". A line
        // without a delimiter gives an empty key and is skipped below.
        const auto achada = porChave.constFind(chave);
        if (chave.isEmpty() || achada == porChave.constEnd())
            continue;
        TRetornoManager r;
        montarRetornoManager(*achada, chave, r, false, modo, linha, leituraNFe());
        processarRetornoNFe(r, true);
        exibirRetornoNFe(r, QStringLiteral("NFe"));
        retorno = r;
    }
    return retorno;
}

// Returns the manager's raw reply; the callers split it into lines. It does not check for an error
// reply itself.
QString TF_eDoc::consultaLote(qint64 numero) {
    return manager.Envia(Documento::NFe, Operacao::Consulta,
                         {{QStringLiteral("Campos"), QString::fromLatin1(kCamposConsultaLote)},
                          {QStringLiteral("Visao"), Visao(Documento::NFe)},
                          {QStringLiteral("Filtro"), QStringLiteral("lote=") + QString::number(numero)}});
}

// Sends one document again under a new batch number, after processarRetornoNFe has discarded the
// earlier one. The two methods call each other, and the false passed to the second
// processarRetornoNFe ends the chain after one resend.
TRetornoManager TF_eDoc::reenviarNFe(core::Chave id, const QString& chave) {
    exibirLog(QStringLiteral("Envio NFe..."), kCorProgresso);
    const qint64 numero = tx2::ProximoNumeroLote(conexao());
    setarSituacaoNFeProcessamento(id);
    tx2::BlocoNFe bloco;
    bloco.id_nota = id;
    tx2::montarTX2NFe(bloco, conexao(), contextoNFe());
    exibirLog(QStringLiteral("Enviando NFe...aguardando retorno da SEFAZ"), kCorProgresso);
    const QString enviado = manager.Envia(
        Documento::NFe, Operacao::Envia,
        {{QStringLiteral("arquivo"), tx2::TextoDasLinhas(tx2::LinhasDoLote(numero, {bloco.NFe}, true))}});
    manager.validaException(enviado);

    exibirLog(QStringLiteral("Processando retorno..."), kCorProgresso);
    TRetornoManager r;
    // A batch of one, so the first line is taken without looking up its key. An empty reply is
    // passed on as an empty line.
    const QStringList linhas = linhasDe(consultaLote(numero));
    montarRetornoManager(id, chave, r, false, retornaFormaEmissaoNFe().descricao,
                         linhas.isEmpty() ? QString() : linhas.first(), leituraNFe());
    // Sent once more only: a second "in processing" stays in processing.
    processarRetornoNFe(r, false);
    exibirRetornoNFe(r, QStringLiteral("NFe"));
    return r;
}

// Applies a reply's state to the row and is shared by send, resend and resolve. A state other than
// A, G, C, P or D changes nothing, so a sent document then stays in processing, where a resolve
// finds it.
void TF_eDoc::processarRetornoNFe(const TRetornoManager& r, bool reenviarEPEC) {
    const core::Chave id = r.id_documento;
    if (r.situacao == u"A") {
        // Recorded before the XML is fetched, so a failed fetch cannot leave an authorised
        // document looking unsent.
        setarSituacaoNFeAutorizada(r);
        // An XML the manager could not hand back is fetched again by a resolve; the other replies
        // of the batch are applied all the same.
        XmlSalvo xml;
        try {
            xml = salvarXMLNFe(manager, r);
        } catch (const core::EAbort&) {
            throw;
        } catch (const core::Exception& erro) {
            xml.erro = erro.Message();
        }
        // Covers both ways of failing: an exception, whose message was copied above, and a fetch
        // that returned without saving.
        if (!xml.salvo)
            exibirLog(QStringLiteral("NFe ") + r.numero_documento +
                          QStringLiteral(": o XML autorizado não foi obtido do Manager eDoc (") + xml.erro +
                          QStringLiteral("). Utilize o botão Resolve para buscá-lo novamente."),
                      kCorFalha);
    } else if (r.situacao == u"G") {
        setarSituacaoNFeDenegada(id);
    } else if (r.situacao == u"C") {
        setarSituacaoNFeCancelada(r.chaveAcesso, r.protocoloCancelamento, r.dataCancelamento, id);
    } else if (r.situacao == u"P") {
        setarSituacaoNFeProcessamento(id);
        validarRegraTransportadora(id);
        // The document is discarded at the manager before it is sent again. If the discard fails,
        // its exception skips the resend and the row stays in processing.
        if (r.EPEC && reenviarEPEC) {
            descartarNFe(r.chaveAcesso);
            reenviarNFe(id, r.chaveAcesso);
        }
    } else if (r.situacao == u"D") {
        // The discard comes first: if it throws, the row is not put back in typing while the
        // manager still holds the document. The emission form then returns to 1, and enviarLoteNFe
        // applies the console's current form to such a row at the next send.
        descartarNFe(r.chaveAcesso);
        setarSituacaoNFeDigitacao(id);
        setarFormaEmissaoNFe(id, 1, QString());
    }
}

// ------------------------------------------------------------------ resolve

void TF_eDoc::resolverNFeFacade(db::DataSet& Q_Notas) {
    RichProgresso->clear();
    // Only emission forms 1 and 3 may resolve; any other is refused before a row is read.
    const int codigo = retornaFormaEmissaoNFe().codigo;
    if (codigo != 1 && codigo != 3) {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    if (!validarSelecaoNFe(QStringLiteral("R")))
        return;
    try {
        for (Q_Notas.First(); !Q_Notas.Eof(); Q_Notas.Next()) {
            const core::Chave id = Q_Notas.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave();
            const QString chave = texto(Q_Notas, "CHAVE_ACESSO").trimmed();
            if (!chave.isEmpty()) {
                // resolverNFe logs a core::Exception itself and returns, so one document's error
                // does not keep the next from being resolved. An abort does pass through and ends
                // the loop.
                resolverNFe(id, chave);
            } else {
                // Never reached the manager: back to typing without asking it.
                exibirLog(QStringLiteral("Resolvendo NFe..."), kCorProgresso);
                setarSituacaoNFeDigitacao(id);
                exibirLog(QStringLiteral("NFe Resolvida!!"), kCorProgresso);
            }
            exibirLog(QString(), kCorProgresso);
        }
        remarcarSelecionados(Q_Notas);
        if (naPaginaRomaneio()) {
            SupplierPayEnviarFaturamento();
            SupplierPaySolicitarBoletos();
            // Asked for each selected document, whatever state the resolve left it in, and after
            // billing and slips.
            for (Q_Notas.First(); !Q_Notas.Eof(); Q_Notas.Next())
                SupplierPaySolicitarCancelamento(
                    Q_Notas.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave());
        }
        capturarVendasCartao();
    } catch (const core::EAbort&) {
        remarcarSelecionados(Q_Notas);
    } catch (const core::Exception& erro) {
        remarcarSelecionados(Q_Notas);
        exibirLog(erro.Message(), kCorFalha);
    }
    mostraNFeAtualizada();
}

// Consults first and sends a resolve request only if the document is still open, then applies the
// answer as a send does. After an error the returned reply holds just what had been read until
// then.
TRetornoManager TF_eDoc::resolverNFe(core::Chave id, const QString& chave) {
    TRetornoManager r;
    try {
        exibirLog(QStringLiteral("Consultando NFe ..."), kCorProgresso);
        consultarNFe(chave, r, id);
        if (aResolver(r.situacao)) {
            exibirLog(QStringLiteral("Setando parâmetros ..."), kCorProgresso);
            exibirLog(QStringLiteral("Resolvendo NFe..."), kCorProgresso);
            QString resposta;
            // This inner try handles only the resolve request. A failure there puts the row back
            // in typing before the error is thrown on to the outer catch, which logs it.
            try {
                resposta =
                    manager.Envia(Documento::NFe, Operacao::Resolve, {{QStringLiteral("chaveNota"), chave}});
                manager.validaException(resposta);
            } catch (const core::Exception& erro) {
                const QString m = erro.Message();
                // A document the manager does not hold, or a certificate out of date, is not discarded.
                if (!m.contains(QLatin1String("DuzoManNFeHandleNotFoundException")) &&
                    !m.toUpper().contains(QLatin1String("CERTIFICADO VENCIDO"))) {
                    // If the discard itself fails, its exception goes to the outer catch at once,
                    // and the row is neither given form 1 nor put back in typing.
                    descartarNFe(chave);
                    setarFormaEmissaoNFe(id, 1, QString());
                }
                setarSituacaoNFeDigitacao(id);
                throw;
            }
            // The consult is handed over as a function, so the reply can be completed with a fresh
            // reading of the document; the lambda only reorders the arguments to suit
            // consultarNFe.
            montarRetornoManager(
                id, chave, r, true, QString(), resposta, leituraNFe(),
                [this](const QString& k, TRetornoManager& lido, core::Chave i) { consultarNFe(k, lido, i); });
        }
        exibirLog(QStringLiteral("Processando retorno..."), kCorProgresso);
        processarRetornoNFe(r, true);
        exibirRetornoNFe(r, QStringLiteral("NFe"));
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        exibirLog(erro.Message(), kCorFalha);
    }
    return r;
}

// Asks by access key with a limit of one and reads the first line into the caller's reply. With no
// line an empty text is read instead.
void TF_eDoc::consultarNFe(const QString& chave, TRetornoManager& retorno, core::Chave id) {
    const QString resposta =
        manager.Envia(Documento::NFe, Operacao::Consulta,
                      {{QStringLiteral("limite"), QStringLiteral("1")},
                       {QStringLiteral("Campos"), QString::fromLatin1(kCamposConsultaChave)},
                       {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
    const QStringList linhas = linhasDe(resposta);
    lerRetornoManager(linhas.isEmpty() ? QString() : linhas.first(), retorno, id, leituraNFe());
}

void TF_eDoc::descartarNFe(const QString& chave) {
    try {
        manager.validaException(
            manager.Envia(Documento::NFe, Operacao::Descarta, {{QStringLiteral("chaveNota"), chave}}));
    } catch (const core::Exception& erro) {
        // Thrown again with a prefix that tells the failed discard apart from a failed send or
        // resolve in the log.
        throw core::Exception(QStringLiteral("Problemas ao descartar NFe do Manager e-Doc!") +
                              erro.Message());
    }
}

// ------------------------------------------------------------------ cancelled at the manager

void TF_eDoc::buscarXMLCancelamentoNFe(const QString& chave, QString& xml) {
    try {
        const QString resposta =
            manager.Envia(Documento::NFe, Operacao::Consulta,
                          {{QStringLiteral("limite"), QStringLiteral("1")},
                           {QStringLiteral("Campos"), QStringLiteral("xmlcancdestinatario")},
                           {QStringLiteral("Visao"), Visao(Documento::NFe)},
                           {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
        manager.validaException(resposta);
        const QString corpo = resposta.mid(9);
        const QLatin1String fim("</procCancNFe>");
        const qsizetype i = corpo.indexOf(fim);
        // Keeps the text up to and including the closing tag and drops what the manager adds after
        // it. With the 14-character tag found at 500, the first 514 characters stay; without the
        // tag the whole body is kept.
        xml = i < 0 ? corpo : corpo.left(i + fim.size());
    } catch (const core::Exception&) {
        // Left as it was.
    }
}

void TF_eDoc::setarSituacaoNFeCancelada(const QString& chave, const QString& protocolo, const QString& data,
                                        core::Chave id) {
    // A document found cancelled at the manager: its database cancellation and its row change
    // together.
    QString xml;
    // The manager and the cancellation record are read before the unit of work opens, so the
    // transaction does not wait for the manager's answer. If the XML cannot be read it stays empty
    // and the cancellation is recorded without it.
    buscarXMLCancelamentoNFe(chave, xml);
    abreCancelamento(id);
    // The date of a cancellation already on record wins; the current time is used only when there
    // is none.
    const QDateTime quando =
        Q_cancelamento->IsEmpty()
            ? QDateTime::currentDateTime()
            : Q_cancelamento->FieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE")).AsDateTime();
    db::UnitOfWork unidade;
    cancelarNFeBanco(id, quando);
    // The namespace is needed: inside this member the bare name would find the member itself and
    // hide the free function that updates the row.
    edocs::setarSituacaoNFeCancelada(id, protocolo, data, xml);
    // The last step: an exception from either write skips it, so neither change is committed
    // alone.
    unidade.Commit();
}

} // namespace edocs
