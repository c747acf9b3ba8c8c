// The CT-e road's follow-ups with the document manager: resolving the CT-e left in processing,
// the service status ("Atualiza"), the mode change and the mode read at opening, and the panel that
// replaces the work area when the manager cannot be reached or its certificate has expired.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/cte/ModoCTe.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTimer>

namespace edocs {

using namespace interno;

namespace {

// The states of a consult in which the manager is asked to resolve the CT-e.
bool aResolverCTe(const QString& situacao) {
    // The null QString entry compares equal to an empty one, so a consult that brought no state at
    // all also leads to a resolve. The match is exact: "P" is in the list, while "A" or a
    // lower-case "p" is not.
    static const QStringList kEstados{QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"),
                                      QStringLiteral("ENVIADA"), QStringLiteral("REJEITADA")};
    return kEstados.contains(situacao);
}

// Dynamic property of comboModo holding the last position known to be in force at the manager. The
// status reading, an accepted mode change and the reading at opening each write it.
const char* const kModoAceito = "modoAceito";

} // namespace

// ------------------------------------------------------------------ resolve

void TF_eDoc::resolverCTeFacade(db::DataSet& selecao) {
    RichProgresso->clear();
    if (retornaFormaEmissaoCTe().codigo != 1) {
        ui::MessageDlg(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    if (!validarSelecaoCTe(QStringLiteral("R")))
        return;
    // statusServicoCTe empties the log box, so it runs once ahead of the loop; called between
    // CT-es it would wipe the lines of those already resolved. What it throws is not caught here,
    // so a refused status reply ends the run before any CT-e is touched.
    naSelecaoCTe(selecao, [&] {
        if (!selecao.IsEmpty())
            statusServicoCTe();
        // resolverCTe logs an ordinary failure itself and returns, so one failing CT-e does not
        // keep the next from being tried. An EAbort does end the walk.
        for (; !selecao.Eof(); selecao.Next()) {
            resolverCTe(selecao.FieldByName(QStringLiteral("ID_CTE")).AsChave(),
                        texto(selecao, "CHAVE_ACESSO").trimmed());
            exibirLog(QString(), kCorProgresso);
        }
        averbarCTe(*selecionarCTe());
    });
}

// Consults first and lets the state found decide whether a resolve is sent. An ordinary failure is
// logged, not thrown, so the caller gets r back with whatever had been filled in by then.
TRetornoManager TF_eDoc::resolverCTe(core::Chave id, const QString& chave) {
    TRetornoManager r;
    try {
        exibirLog(QStringLiteral("Consultando CTe ..."), kCorProgresso);
        consultarCTe(chave, r, id);
        if (aResolverCTe(r.situacao)) {
            exibirLog(QStringLiteral("Setando parâmetros ..."), kCorProgresso);
            exibirLog(QStringLiteral("Resolvendo CTe..."), kCorProgresso);
            QString resposta;
            try {
                resposta =
                    manager.Envia(Documento::CTe, Operacao::Resolve, {{QStringLiteral("chaveNota"), chave}});
                // A paralysed service is logged by its check; the CT-e stays as it is.
                if (ServicoSefazParalisado(resposta))
                    return r;
                manager.validaException(resposta);
            } catch (const core::EAbort&) {
                // An abort skips the discard, the state change and the log line below; it travels
                // untouched to the caller.
                throw;
            } catch (const core::Exception& erro) {
                // A CT-e the manager does not hold has nothing to discard.
                if (!erro.Message().contains(QLatin1String("DuzoManCTeHandleNotFoundException")))
                    descartarCTe(chave);
                // Done whether or not the manager held the CT-e. The rethrow then lands in the
                // outer handler, which logs the message, and processarRetornoCTe is not reached.
                setarSituacaoCTeDigitacao(id);
                throw;
            }
            // The callback hands over consultarCTe, so a new reading of the CT-e goes through the
            // same method as the first consult.
            montarRetornoManager(
                id, chave, r, true, QString(), resposta, leituraCTe(),
                [this](const QString& k, TRetornoManager& lido, core::Chave i) { consultarCTe(k, lido, i); });
        } else if (r.descricaoRetorno.isEmpty()) {
            // The stock text only fills a gap: a CT-e in a state outside the list, such as "A",
            // keeps the description its consult brought and gets this one only when that is empty.
            r.descricaoRetorno = QStringLiteral("CTe Resolvido, faça as correções e transmita novamente");
        }
        exibirLog(QStringLiteral("Processando retorno..."), kCorProgresso);
        processarRetornoCTe(r, true);
        exibirRetornoCTe(r);
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        exibirLog(erro.Message(), kCorFalha);
    }
    return r;
}

// ------------------------------------------------------------------ service status

void TF_eDoc::statusServicoFacade() {
    // A setting that is missing or not a number converts to 0, so the status is still asked for.
    if (xelpa::BuscaConfig(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860)
        return;
    try {
        if (paginaCTeAtiva())
            statusServicoCTe();
        else if (abaNFSeAtiva())
            atualizarStatusNFSe();
        else if (abaMDFeAtiva())
            consultarStatusServicoMDFe();
        else
            statusServicoNFe();
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        exibirLog(erro.Message(), kCorFalha);
    }
}

void TF_eDoc::statusServicoCTe() {
    // The disabled button doubles as a lock: while it is off, a further call returns without
    // troubling the manager. That lets the resolve and the mode change call this method without
    // checking first.
    if (!btnAtualizaStatus->isEnabled())
        return;
    btnAtualizaStatus->setEnabled(false);
    exibirLog(QStringLiteral("Consultando Status do Serviço..."), kCorProgresso);
    const QString resposta = manager.Envia(Documento::CTe, Operacao::Status, {});
    // Tested before validaException so that an expired certificate shows in the panel instead of
    // surfacing as an exception. The test also works the other way: a reply without expiry hides a
    // panel left over from an earlier failure.
    if (verificarCertificadoVencido(resposta))
        return;
    manager.validaException(resposta);
    exibirStatusServicoCTe(resposta);
    RichProgresso->clear();
    // The button comes back with the timer.
    TimerAtualizaStatus->start();
}

void TF_eDoc::exibirStatusServicoCTe(const QString& retorno) {
    const cte::StatusCTe status = cte::LeStatusCTe(retorno);
    lblAmbiente->setText(status.ambiente);
    // A position the selector does not have leaves it alone: with three items, 2 is applied, while
    // 3 and -1 are ignored. The signal blocker keeps setCurrentIndex from emitting its change
    // signals, which would look like the user choosing a mode.
    if (status.posicao >= 0 && status.posicao < comboModo->count()) {
        const QSignalBlocker quieto(comboModo);
        comboModo->setCurrentIndex(status.posicao);
        comboModo->setProperty("Tag", status.posicao);
        comboModo->setProperty(kModoAceito, status.posicao);
    }
    // Read from the selector, not from the reply, so the group box matches what is displayed even
    // when the reply's position was ignored.
    GroupBoxMotivoContingencia->setVisible(comboModo->currentIndex() == kPosicaoFSDA);
    lblScan->setText(status.sitScan);
    lblSefaz->setText(status.sitSefaz);
}

// ------------------------------------------------------------------ modes

void TF_eDoc::alterarModoCTe(const QString& descricao) {
    try {
        RichProgresso->clear();
        exibirLog(QStringLiteral("Solicitando alteração de modo ..."), kCorProgresso);
        const QString retorno = manager.Envia(Documento::CTe, Operacao::Modo,
                                              {{QStringLiteral("Modo"), cte::ModoManagerCTe(descricao)}});
        exibirLog(QStringLiteral("recuperando retorno ..."), kCorProgresso);
        // Both checks must pass before the position is recorded as accepted; either may throw, and
        // the handler below then gives the message to recusaModo.
        manager.validaException(retorno);
        validarModo(retorno);
        // Accepted: the selector shows the mode in force.
        comboModo->setProperty(kModoAceito, comboModo->currentIndex());
        if (comboModo->currentIndex() != kPosicaoFSDA)
            statusServicoCTe();
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        // The manager kept its mode: so does the selector.
        recusaModo(erro.Message());
        return;
    }
    // Compared in upper case, so "fs-da" counts as well. Set again here from the requested mode
    // because the status query above may have changed the group box.
    const bool fsda = descricao.toUpper() == u"FS-DA";
    GroupBoxMotivoContingencia->setVisible(fsda);
    ui::MessageDlg(MensagemModoAlterado(descricao), ui::mtInformation, ui::mbOK);
}

// Uses the same manager operation as the mode change, but with the bare name "getconfig" instead
// of a "Modo" value. Only contingency moves the selector here; for other modes the caller decides.
QString TF_eDoc::retornaModoCTe() {
    const QString resposta =
        manager.Envia(Documento::CTe, Operacao::Modo, {SoNome(QStringLiteral("getconfig"))});
    manager.validaException(resposta);
    const cte::ModoCTe modo = cte::LeModoCTe(resposta);
    if (modo.contingencia()) {
        lblAmbiente->setText(modo.ambiente);
        const QSignalBlocker quieto(comboModo);
        comboModo->setCurrentIndex(kPosicaoFSDA);
        GroupBoxMotivoContingencia->setVisible(true);
    }
    return modo.modo;
}

void TF_eDoc::atualizarModoEmissaoCTe() {
    try {
        const QString modo = retornaModoCTe();
        if (modo == u"NORMAL") {
            const QSignalBlocker quieto(comboModo);
            comboModo->setCurrentIndex(0);
        }
        // Recorded after both possible moves of the selector, the one to FS-DA inside
        // retornaModoCTe and the one to position 0 above. Any other mode records the position
        // already displayed.
        comboModo->setProperty("Tag", comboModo->currentIndex());
        comboModo->setProperty(kModoAceito, comboModo->currentIndex());
        GroupBoxMotivoContingencia->setVisible(comboModo->currentIndex() != 0);
        exibirFalhaComunicacao(false, QString());
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        FSemControle = true;
        exibirFalhaComunicacao(
            true, QStringLiteral(
                      "Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo. [") +
                      erro.Message() + QLatin1Char(']'));
    }
}

// ------------------------------------------------------------------ the failure panel

void TF_eDoc::exibirFalhaComunicacao(bool mostrar, const QString& texto) {
    // The formatter decides the look as well as the text: a highlighted message is 12 point, bold
    // and centred, any other 8 point, plain and left-aligned.
    const cte::TextoFalha falha = cte::FormataFalhaComunicacao(texto);
    QFont fonte = MemoMensagemFalhaComunicacao->font();
    fonte.setPointSize(falha.destacado ? 12 : 8);
    fonte.setBold(falha.destacado);
    MemoMensagemFalhaComunicacao->setFont(fonte);
    MemoMensagemFalhaComunicacao->setPlainText(falha.texto);
    // Alignment belongs to the text blocks, not to the widget, so it is merged over the whole
    // document once the new text is in place.
    QTextCursor todo(MemoMensagemFalhaComunicacao->document());
    todo.select(QTextCursor::Document);
    QTextBlockFormat alinhamento;
    alinhamento.setAlignment(falha.destacado ? Qt::AlignCenter : Qt::AlignLeft);
    todo.mergeBlockFormat(alinhamento);
    pnlStatusComunicacaoManager->setVisible(mostrar);
    // The status button keeps its own state: only its timer gives it back.
    const bool status = btnAtualizaStatus->isEnabled();
    // During a status query the button is already off when this runs with mostrar false. The saved
    // false is put back after habilitaBotoes, so hiding the panel does not release the button
    // early.
    habilitaBotoes(!mostrar, mostrar);
    if (!mostrar)
        btnAtualizaStatus->setEnabled(status);
    GroupBoxProgresso->setVisible(!mostrar);
    GroupBoxEdoc->setVisible(!mostrar);
}

// An empty text from CertificadoVencido means no expiry. The panel is updated on both outcomes, so
// calling this is never a mere test.
bool TF_eDoc::verificarCertificadoVencido(const QString& retorno) {
    const QString vencido = cte::CertificadoVencido(retorno);
    exibirFalhaComunicacao(!vencido.isEmpty(), vencido);
    return !vencido.isEmpty();
}

} // namespace edocs
