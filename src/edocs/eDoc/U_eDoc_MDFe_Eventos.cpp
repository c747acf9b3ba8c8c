// The MDF-e page's events and outputs: cancellation (the justification comes from the cancellation
// dialog), closing, driver inclusion, observation (edited in the observation dialog), e-mail, XML
// export, the merged DAMDFE preview and the printed DAMDFE. Each works on the ticked manifests in
// their order with the buttons disabled, and ends with the list read again.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocObservacao.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/manager/EstradaMDFe.h"
#include "framework/EntryGridBase.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA_Arquivos.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/os/Folders.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>

namespace edocs {

using namespace interno;

namespace {

// Enables the action buttons again however the operation ends.
void mostraAviso(const QString& texto) {
    ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
}

// The selection's warning, when there is one, ends the operation.
bool recusada(const QString& aviso) {
    // An empty text means there is no objection, so the caller goes on. Any other text is shown
    // here, and true tells the caller to stop.
    if (aviso.isEmpty())
        return false;
    mostraAviso(aviso);
    return true;
}

core::Chave idDe(const db::DataSet& d) {
    return d.FieldByName(QStringLiteral("ID_MDFE")).AsChave();
}

// The employees of the configured driver function, with their party's tax id.
const char* const kSqlCondutores =
    R"(SELECT F.CODIGO_FUNCIONARIO "Código", E.CPF_CNPJ "CPF", E.NOME "Nome"
  FROM XELPA_RH.FUNCIONARIO F
  JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE
 WHERE F.CODIGO_FUNCAO = (SELECT C.CODIGO_FUNCAO_MOTORISTA FROM XELPA.CONFIG_XELPA C LIMIT 1)
 ORDER BY F.CODIGO_FUNCIONARIO)";

} // namespace

// ------------------------------------------------------------------ cancellation

db::Query* TF_eDoc::selecaoMDFeConfirmada(QString (*verifica)(), const QString& pergunta) {
    // The selection is fetched before the check, because verifica takes no argument and cannot be
    // handed it. The question is asked only when the check raised no warning, so the user sees one
    // box or the other, not both. A null result covers both a refused selection and a declined
    // question, and callers must test it before dereferencing.
    db::Query* selecao = selecionarMDFe();
    return recusada(verifica()) || !confirma(pergunta) ? nullptr : selecao;
}

void TF_eDoc::cancelarMDFeFacade() {
    db::Query* selecao = selecaoMDFeConfirmada(verificaSelecaoCancelamentoMDFe,
                                               QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"));
    if (!selecao)
        return;
    // The parameters are opened only once the user has confirmed, ahead of the justification and
    // the cancellation itself.
    abreParametrosVendas();
    if (!justificativaCancelamentoMDFe) {
        ui::MessageDlg(xelpa::kRecursoIndisponivel, ui::mtInformation, ui::mbOK);
        return;
    }
    RichProgresso->clear();
    QString justificativa;
    // The callback fills the text by reference and returns whether to go on; false leaves every
    // manifest as it was.
    if (!justificativaCancelamentoMDFe(justificativa))
        return;
    cancelarMDFeSelecionadas(*selecao, justificativa);
}

void TF_eDoc::cancelarMDFeSelecionadas(db::DataSet& selecao, const QString& justificativa) {
    // Blanks at the ends do not count towards the length: 12 letters followed by 5 spaces measure
    // 12 and are refused, while 15 characters pass. The trimming serves this test alone, and the
    // text goes on as typed.
    if (justificativa.trimmed().size() < 15) {
        mostraAviso(QStringLiteral("A justificativa deve conter mais de 15 caracteres!"));
        return;
    }
    // A named local, so that it spans the whole operation below, exceptions included; an unnamed
    // temporary would end on this same line.
    const BotoesDesabilitados botoes(*this);
    acaoMDFe(selecao, [&] {
        consultarStatusServicoMDFe();
        const EstradaMDFe estrada = estradaMDFe();
        for (selecao.First(); !selecao.Eof(); selecao.Next()) {
            // Built anew for each manifest, so nothing cancelarMDFe may write into it carries over
            // to the next one.
            CancelamentoMDFe dados{justificativa, {}};
            cancelarMDFe(estrada, idDe(selecao), dados, mostraAviso);
        }
    });
}

// ------------------------------------------------------------------ closing

void TF_eDoc::btnEncerraClick() {
    if (abaMDFeAtiva())
        encerrarFacade();
}

void TF_eDoc::encerrarFacade() {
    // The page is tested here as well, since this method can be called without passing through the
    // button. Unlike cancellation, the question comes before the selection is fetched, and no
    // selection check stands between them.
    if (!abaMDFeAtiva() || !confirma(QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?")))
        return;
    RichProgresso->clear();
    const BotoesDesabilitados botoes(*this);
    db::Query& selecao = *selecionarMDFe();
    acaoMDFe(
        selecao,
        [&] {
            consultarStatusServicoMDFe();
            const EstradaMDFe estrada = estradaMDFe();
            for (selecao.First(); !selecao.Eof(); selecao.Next()) {
                // Both handlers rethrow, so the first failure ends the loop: with three manifests
                // and an error on the second, the first has been through the closing and the third
                // is not attempted. The abort handler stands first so that an abort leaves without
                // the error box.
                try {
                    encerrarMDFe(estrada, idDe(selecao), mostraAviso);
                } catch (const core::EAbort&) {
                    throw;
                } catch (const core::Exception&) {
                    ui::MessageDlg(
                        QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a "
                                       "mensagem destacada em vermelho no campo \"Progresso\" !"),
                        ui::mtError, ui::mbOK);
                    throw;
                }
            }
        },
        true);
}

// ------------------------------------------------------------------ driver inclusion

QVariant TF_eDoc::pesquisarCondutor() {
    // A caller's own search replaces the built-in one entirely. Either way a null value means that
    // no driver was chosen.
    if (pesquisaCondutorMDFe)
        return pesquisaCondutorMDFe();
    return xelpa::PesquisaGlobal5(QString::fromUtf8(kSqlCondutores), {}, 1, QString(), 2);
}

void TF_eDoc::btnInserirCondutorClick() {
    inserirCondutorMDFeFacade();
}

void TF_eDoc::inserirCondutorMDFeFacade() {
    db::Query& selecao = *selecionarMDFe();
    const QVariant codigo = pesquisarCondutor();
    // Giving up the search ends here, before anything is logged or any button is disabled.
    if (codigo.isNull())
        return;
    exibirLog(QStringLiteral("Configurando a Inserção do Condutor..."), kCorProgresso);
    CondutorMDFe condutor;
    // The driver's data is looked up once, ahead of the loop, and the same record is then used for
    // every selected manifest. A code that is not found stops the operation before any manifest is
    // touched.
    if (!dadosCondutorMDFe(codigo.toString(), condutor)) {
        exibirLog(QStringLiteral("Condutor ") + codigo.toString() + QStringLiteral("não localizado..."),
                  kCorFalha);
        return;
    }
    const BotoesDesabilitados botoes(*this);
    acaoMDFe(selecao, [&] {
        const EstradaMDFe estrada = estradaMDFe();
        for (selecao.First(); !selecao.Eof(); selecao.Next()) {
            // A manifest in another situation stops the loop instead of being skipped. With
            // situations A, A, C, A the first two are given the driver, the third brings the
            // warning and the fourth is not reached. The break ends the action normally, without
            // an exception, so what was done for the first two is not reported as a failure.
            if (texto(selecao, "SITUACAO_MDFE") != u"A") {
                mostraAviso(
                    QStringLiteral("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na "
                                   "situação \"Autorizada\"!"));
                RichProgresso->clear();
                break;
            }
            // The error is shown here and then passed on, which leaves the remaining manifests
            // untouched.
            try {
                inserirCondutorMDFe(estrada, idDe(selecao), condutor);
            } catch (const core::EAbort&) {
                throw;
            } catch (const core::Exception& erro) {
                ui::MessageDlg(erro.Message(), ui::mtError, ui::mbOK);
                throw;
            }
        }
    });
}

// ------------------------------------------------------------------ observation

void TF_eDoc::btnObservacaoMDFeClick() {
    db::Query& selecao = *selecionarMDFe();
    if (recusada(verificaSelecaoObservacoesMDFe()))
        return;
    // Without a caller's editor, the console's observation dialog reads and writes the selected
    // manifests' text.
    if (!editarObservacaoMDFe) {
        // The keys are copied out first, so the dialog gets the whole selection as a list and does
        // not depend on the position of the query.
        QList<core::Chave> ids;
        for (selecao.First(); !selecao.Eof(); selecao.Next())
            ids << idDe(selecao);
        EditarObservacoes(this, TipoObservacao::MDFe, ids, false);
        return;
    }
    // A caller's editor works on one text, so this path takes the first selected manifest and
    // ignores the rest. The editor changes the string in place, and the text is stored only if it
    // returns true.
    selecao.First();
    const core::Chave id = idDe(selecao);
    QString observacao = observacaoMDFe(id);
    if (editarObservacaoMDFe(observacao))
        gravarObservacaoMDFe(id, observacao);
}

// ------------------------------------------------------------------ e-mail and XML export

void TF_eDoc::reenviarEmailMDFeFacade() {
    db::Query* confirmada = selecaoMDFeConfirmada(verificaSelecaoReenviarEmailMDFe,
                                                  QStringLiteral("Deseja reenviar o email da MDFe?"));
    if (!confirmada)
        return;
    db::Query& selecao = *confirmada;
    RichProgresso->clear();
    const BotoesDesabilitados botoes(*this);
    // There is no handler here: an exception in one sending leaves the method, and the manifests
    // after it get no e-mail.
    const EstradaMDFe estrada = estradaMDFe();
    for (selecao.First(); !selecao.Eof(); selecao.Next())
        enviarEmailMDFe(estrada, texto(selecao, "CHAVE_ACESSO"), idDe(selecao),
                        texto(selecao, "NUMERO_MDFE"));
}

void TF_eDoc::exportarXmlMDFeFacade() {
    db::Query* confirmada = selecaoMDFeConfirmada(verificaSelecaoExportaXMLMDFe,
                                                  QStringLiteral("Deseja realmente Exportar o XML?"));
    if (!confirmada)
        return;
    db::Query& selecao = *confirmada;
    const BotoesDesabilitados botoes(*this);
    const QString pasta = escolhePastaMDFe
                              ? escolhePastaMDFe()
                              : QFileDialog::getExistingDirectory(this, QStringLiteral("Selecione a pasta"));
    // QFileDialog returns an empty string when the user cancels. The progress log is cleared after
    // this test, so a cancelled export keeps the earlier messages on screen.
    if (pasta.isEmpty())
        return;
    RichProgresso->clear();
    const EstradaMDFe estrada = estradaMDFe();
    try {
        for (selecao.First(); !selecao.Eof(); selecao.Next())
            exportarXmlMDFe(estrada, texto(selecao, "CHAVE_ACESSO").trimmed(), pasta);
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        // Unlike closing and driver inclusion, the error stops here: it is shown, logged and not
        // passed on. The return keeps the success line below from being written after a partial
        // export.
        ui::MessageDlg(erro.Message(), ui::mtError, ui::mbOK);
        exibirLog(erro.Message(), kCorFalha);
        return;
    }
    exibirLog(QString(), kCorSucesso);
    exibirLog(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta, kCorSucesso);
}

// ------------------------------------------------------------------ DAMDFE

void TF_eDoc::previewMDFe() {
    damdfe(false);
}

void TF_eDoc::imprimeMDFe() {
    damdfe(true);
}

void TF_eDoc::damdfe(bool imprimir) {
    const BotoesDesabilitados botoes(*this);
    db::Query& selecao = *selecionarMDFe();
    // An empty selection gets its own warning, apart from the one below for manifests that were
    // selected but could not be printed.
    if (selecao.IsEmpty()) {
        mostraAviso(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        return;
    }
    try {
        const EstradaMDFe estrada = estradaMDFe();
        QStringList pulados, arquivos;
        int impressos = 0;
        for (selecao.First(); !selecao.Eof(); selecao.Next()) {
            // A manifest that cannot be printed is noted by number and the loop goes on, so one of
            // them does not hold back the others.
            if (!imprimivelMDFe(texto(selecao, "SITUACAO_MDFE"), inteiro(selecao, "FORMA_EMISSAO"))) {
                pulados << texto(selecao, "NUMERO_MDFE");
                continue;
            }
            const QString chave = texto(selecao, "CHAVE_ACESSO").trimmed();
            if (imprimir)
                imprimirDamdfe(estrada, chave);
            else
                arquivos << baixarDamdfe(estrada, chave, os::TempFolder() + QLatin1Char('/'));
            // Counted in both modes, and only after the call above has returned, so it tells how
            // many were really handled.
            ++impressos;
        }
        const QString lista = pulados.join(QStringLiteral(", "));
        // Tells "none" from "some". With three selected and one skipped the count is 2, so the two
        // are delivered and the skipped number is reported at the end. With all three skipped the
        // count is 0, and returning here avoids merging an empty list.
        if (impressos == 0) {
            mostraAviso(avisoNaoImpressos(lista, false));
            return;
        }
        if (!imprimir) {
            // Receives the path of the merged file, which is what gets opened. The name carries
            // the time to the second, for example MDFe05032024140709.pdf for 14:07:09 on 5 March
            // 2024, so previews made at different seconds get different names.
            QString unido;
            ::UneArquivosPdf(arquivos,
                             QStringLiteral("MDFe") +
                                 QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmss")) +
                                 QStringLiteral(".pdf"),
                             unido);
            if (abreArquivoMDFe)
                abreArquivoMDFe(unido);
            else
                ::AbreArquivo(unido);
        }
        if (!pulados.isEmpty())
            mostraAviso(avisoNaoImpressos(lista, true));
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        // Errors end here with a line in the log and no dialog; an abort is passed on to the
        // caller.
        exibirLog(erro.Message(), kCorFalha);
    }
}

} // namespace edocs
