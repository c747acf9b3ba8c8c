// The CT-e's XML export into a folder and its e-mail re-send to the payer's billing addresses,
// with the checks of the selection both run first.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace edocs {

using namespace interno;

namespace {

// Shared gate of both checks below, which differ only in the wording put around the refused
// numbers. It returns normally only when at least one CT-e was counted and none was refused;
// otherwise it shows a warning and aborts. One refused CT-e stops the whole selection: with 12 and
// 15 refused, the message lists "12,15" and nothing goes on for the others.
void verificaSelecao(db::DataSet& query, const QString& antes, const QString& depois) {
    QStringList numeros;
    const int contadas = naoAutorizadasNemCanceladas(query, numeros);
    if (!numeros.isEmpty()) {
        ui::MessageDlg(antes + numeros.join(QLatin1Char(',')) + depois, ui::mtWarning, ui::mbOK);
        core::Abort();
    }
    // Reached only with no refused number, so an empty selection gets its own message instead of
    // passing as valid.
    if (contadas == 0) {
        ui::MessageDlg(QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "), ui::mtWarning,
                       ui::mbOK);
        core::Abort();
    }
}

} // namespace

void TF_eDoc::verificaSelecaoExportaXMLCTe(db::DataSet& query) {
    verificaSelecao(
        query, QStringLiteral("A(s) CTe(s) "),
        QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de "
                       "CTes Autorizadas ou Canceladas! "));
}

void TF_eDoc::verificaSelecaoReenviarEmailCTe(db::DataSet& query) {
    verificaSelecao(
        query, QStringLiteral("Para a(s) cte(s) "),
        QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar "
                       "e-mail de CTes Autorizadas ou Canceladas! "));
}

// Exports one CT-e per call, as the key plus ".xml" inside caminho. A failure is both shown here
// and thrown on, so the caller must not take a return from the dialog as success.
void TF_eDoc::exportarXMLCTe(const QString& chave, const QString& caminho) {
    try {
        exibirLog(QStringLiteral("Recuperando XML"), kCorProgresso);
        // The file is named by the key alone: a key that is not one cannot name another path.
        static const QRegularExpression kChave(QStringLiteral("^\\d{44}$"));
        // Tested before the manager is asked: a key of 43 digits, or one holding a slash, ends
        // here with no request and no file.
        if (!kChave.match(chave).hasMatch())
            throw core::Exception(QStringLiteral("Chave de acesso inválida: ") + chave);
        // The request below reads the group and the CNPJ from this query, so it has to be open
        // first.
        if (!Q_Parametros->Active())
            abreParametros();
        const QString resposta = manager.Envia(Documento::CTe, Operacao::Xml,
                                               {{QStringLiteral("Grupo"), texto(*Q_Parametros, "EDOC_GRUPO")},
                                                {QStringLiteral("CNPJ"), texto(*Q_Parametros, "CNPJ")},
                                                {QStringLiteral("chavenota"), chave}});
        // Checked before the file is opened, so a reply refused here is not saved as if it were
        // the XML.
        manager.validaException(resposta);
        // QSaveFile writes to a temporary file and takes the final name only at commit, so a
        // failed write leaves an earlier export of the same key intact.
        QSaveFile arquivo(QDir(caminho).filePath(chave + QStringLiteral(".xml")));
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(resposta.toUtf8()) < 0 || !arquivo.commit())
            throw core::Exception(arquivo.errorString());
    } catch (const core::EAbort&) {
        // An abort goes up unchanged, without the error box or the new message that other failures
        // get.
        throw;
    } catch (const core::Exception& erro) {
        const QString mensagem = QStringLiteral("Problemas ao exportar XML!\r") + erro.Message();
        ui::MessageDlg(mensagem, ui::mtError, ui::mbOK);
        habilitaBotoes(true, false);
        throw core::Exception(mensagem);
    }
}

// Walks the whole selection from its first row and leaves the cursor at the end. It tests no
// situation itself. An ordinary failure is logged inside enviarEmailCTe, so the next CT-e is still
// tried; only an abort ends the loop early.
void TF_eDoc::gerenciaReenvioEmailsCte(db::DataSet& query) {
    static const char* const kPapeis[] = {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "TOMADOR"};
    for (query.First(); !query.Eof(); query.Next()) {
        const int papel = inteiro(query, "TOMADOR_PAPEL");
        // The role picks the column prefix: 3 gives DESTINATARIO, so DESTINATARIO_RAZAO_SOCIAL and
        // DESTINATARIO_ID_ENTIDADE are read. 0, or a value outside 1 to 4 such as 7, falls to
        // REMETENTE. The array order must therefore follow the role codes.
        const QString parte = QString::fromLatin1(kPapeis[papel >= 1 && papel <= 4 ? papel : 0]);
        enviarEmailCTe(texto(query, "CHAVE_ACESSO"),
                       query.FieldByName(parte + QStringLiteral("_RAZAO_SOCIAL")).AsString(),
                       texto(query, "NUMERO_DOCUMENTO"),
                       query.FieldByName(parte + QStringLiteral("_ID_ENTIDADE")).AsChave());
    }
}

void TF_eDoc::enviarEmailCTe(const QString& chave, const QString& razao_social,
                             const QString& numero_documento, core::Chave id_entidade) {
    const QString assunto =
        QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: ") + numero_documento;
    const QString corpo =
        QStringLiteral("Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico");
    try {
        exibirLog(QStringLiteral("Configurando envio de email..."), kCorProgresso);
        exibirLog(QStringLiteral("Carregando parâmetros..."), kCorProgresso);
        // The previous CT-e may have left this query open on another payer; closing it makes the
        // new ID_ENTIDADE take effect on opening.
        Q_email->Close();
        Q_email->ParamByName(QStringLiteral("ID_ENTIDADE")).SetAsChave(id_entidade);
        Q_email->Open();
        if (Q_email->IsEmpty()) {
            exibirLog(QStringLiteral("Não existe email cadastrado para destinatário: ") + razao_social +
                          QStringLiteral(", cte :") + numero_documento,
                      kCorFalha);
            return;
        }
        // One request goes out per address. If the second of three fails, the first stays sent and
        // the third is not tried.
        for (Q_email->First(); !Q_email->Eof(); Q_email->Next()) {
            // The copy and blind-copy addresses are empty, so they are not sent.
            const Campos campos{{QStringLiteral("EmailDestinatario"), texto(*Q_email, "EMAIL")},
                                {QStringLiteral("ChaveNota"), chave},
                                {QStringLiteral("Assunto"), assunto},
                                {QStringLiteral("Texto"), corpo},
                                {QStringLiteral("AnexaPDF"), QStringLiteral("1")}};
            exibirLog(QStringLiteral("Enviando email..."), kCorProgresso);
            const QString resposta = manager.Envia(Documento::CTe, Operacao::Email, campos);
            exibirLog(QStringLiteral("Recuperando retorno..."), kCorProgresso);
            manager.validaException(resposta);
            // Works on a copy, as resposta is const: "OK,Enviado" is logged as "Enviado! CTe: "
            // and the number.
            exibirLog(QString(resposta).remove(QStringLiteral("OK,")) + QStringLiteral("! CTe: ") +
                          numero_documento + QStringLiteral(" ! Destinatário :") + razao_social,
                      kCorSucesso);
        }
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        habilitaBotoes(true, false);
        // Unlike the export, the error ends here as a log line, which lets the caller's loop
        // continue.
        exibirLog(erro.Message(), kCorFalha);
    }
}

} // namespace edocs
