// "Imprime" and "Preview" of the NF-e, NFS-e and CT-e, and the received document's print, preview
// and XML export. The manager prints a document on one of its printers or renders it as a PDF,
// which is fetched only from the manager's own host and only as a PDF, merged into one file and
// printed through the CUPS queue or opened; a document the manager cannot render is shown or
// printed from the conference DANFE with the stamp of its own state, and a CT-e it cannot render is
// shown in the conference DACTE.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/eDoc/U_eDoc_Impressao_Comprovantes.h"
#include "edocs/eDoc/U_eDoc_Impressao_Dacte.h"
#include "edocs/eDoc/U_eDoc_Impressao_Recibos.h"
#include "edocs/manager/EstradaMDFe.h"
#include "edocs/manager/ImpressaoDocumentos.h"
#include "edocs/nfetxt/DanfeConferencia.h"
#include "edocs/tx2/DataFaturamento.h"
#include "framework/U_Preview.h"
#include "framework/U_XELPA_Arquivos.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/os/Folders.h"
#include "platform/report/PrinterChoice.h"
#include "platform/report/Render.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHash>
#include <QPrinter>
#include <QSaveFile>

namespace edocs {

using namespace interno;

namespace {

// The IN-lists of the documents printed or shown from the console's own reports.
constexpr int kConferenciaImpressao = 5;
// Must stay equal to the key that AbreDacteConferencia reads when `manual` is true; previewCTe
// fills it and the report reads it back from the database.
constexpr int kManualImpressao = 25;
// imprimeRelacaoCanhotos reads this list with the key written as a literal 1 in its SQL, so the
// constant and that text change together.
constexpr int kSelecaoImpressao = 1;
// The IN-list of the receipts' stubs.
constexpr int kRecibosImpressao = 13;

// Shared by the NF-e, NFS-e and CT-e paths, both print and preview; each returns right after
// showing it, before any request goes to the manager.
const QString kNadaParaImprimir = QStringLiteral("Nenhum Documento Selecionado para ser Impresso!");
// Shown once at the end of previewNotas, however many cancelled documents were turned down in the
// loop.
const QString kSoNaoCancelada =
    QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!");

// Returns nothing, which lets callers write `return avisoImpressao(...)` to warn and leave a void
// method in one statement.
void avisoImpressao(const QString& texto) {
    ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
}

// Whether the company prints a cancelled NF-e as a stamped copy, and whether its NF-e are printed
// from the manager's PDF; both 0 when the company has no sales parameters.
struct ImpressaoDaEmpresa {
    bool tarjaCancelada = false;
    bool documentoPdf = false;
};

// Runs one query per call and keeps no result, so a loop that calls it for each cancelled document
// goes to the database each time. COALESCE turns a null parameter into 0, so both settings are off
// unless the company has them switched on.
ImpressaoDaEmpresa impressaoDaEmpresa(const QVariant& empresa) {
    const auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT COALESCE(P.NFE_TARJA_CANCELADA, 0) TARJA, COALESCE(P.IMPRIME_DOCUMENTO_PDF, 0) PDF "
            "FROM XELPA_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), empresa}});
    if (q->IsEmpty())
        return {};
    // The values are matched to the struct by position: TARJA fills tarjaCancelada and PDF fills
    // documentoPdf. Reordering the fields of ImpressaoDaEmpresa without this line would swap two
    // settings of the same type with no compile error.
    return {inteiro(*q, "TARJA") != 0, inteiro(*q, "PDF") != 0};
}

// Counts the rows held under an IN-list key. imprimirNFe asks this after its loop to learn whether
// any cancelled document was set aside for a stamped copy.
bool temConferencia(int chave) {
    return xelpa::AbreConsulta(
               QStringLiteral("SELECT COUNT(*) FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = :CHAVE"),
               {{QStringLiteral("CHAVE"), chave}})
               ->Fields(0)
               .AsInteger() > 0;
}

// The field name goes through fromLatin1, so names have to stay plain ASCII; the value is already
// a QString and may hold accented text such as a city name.
Campo campoImpressao(const char* nome, const QString& valor) {
    return Campo{QString::fromLatin1(nome), valor};
}

// The request of the manager's print on a printer, for an NF-e or (with the city) an NFS-e.
Campos pedidoImpressora(const db::DataSet& nota, const QString& impressora, const QString& cidade,
                        bool nfse) {
    // An NFS-e request is the NF-e one with the city, the number and the series placed in front,
    // so a change to the fields below affects both kinds of document.
    Campos c;
    if (nfse)
        c << campoImpressao("NomeCidade", cidade) << campoImpressao("NumRPS", texto(nota, "NUMERO_DOCUMENTO"))
          << campoImpressao("SerieRPS", texto(nota, "SERIE"));
    c << campoImpressao("ChaveNota", texto(nota, "CHAVE_ACESSO").trimmed())
      << campoImpressao("Impressora", impressora)
      << campoImpressao("ModoImpressao", QStringLiteral("Impressora"))
      << campoImpressao("quantidade", QStringLiteral("1")) << campoImpressao("Url", QStringLiteral("0"));
    return c;
}

// The request of the rendered PDF of an NF-e or (with the city) an NFS-e.
Campos pedidoPdf(const db::DataSet& nota, const QString& cidade, bool nfse) {
    // Unlike the printer request, the two kinds are built separately: the NFS-e one carries no
    // ModoImpressao, while the NF-e one asks for the PDF mode explicitly.
    if (nfse)
        return {campoImpressao("NomeCidade", cidade),
                campoImpressao("NumRPS", texto(nota, "NUMERO_DOCUMENTO")),
                campoImpressao("SerieRPS", texto(nota, "SERIE")),
                campoImpressao("ChaveNota", texto(nota, "CHAVE_ACESSO").trimmed()),
                campoImpressao("url", QStringLiteral("1"))};
    return {campoImpressao("ChaveNota", texto(nota, "CHAVE_ACESSO").trimmed()),
            campoImpressao("url", QStringLiteral("1")),
            campoImpressao("ModoImpressao", QStringLiteral("PDF"))};
}

// The file an NF-e's PDF goes into: its key; an NFS-e's: its number.
QString arquivoDaNota(const db::DataSet& nota, bool nfse) {
    // Only the local name in the temporary folder is decided here; nothing is downloaded until
    // baixarImpressao receives this path along with the request from pedidoPdf.
    return arquivoDaImpressao(os::TempFolder(), nfse ? texto(nota, "NUMERO_DOCUMENTO").trimmed()
                                                     : texto(nota, "CHAVE_ACESSO").trimmed());
}

// The merged file's path comes back through the last argument of UneArquivosPdf. Callers test for
// an empty list first, and even a single PDF passes through here, so the file opened or printed is
// always the merged one.
QString unePdfs(const QStringList& arquivos, const QString& prefixo) {
    QString unido;
    ::UneArquivosPdf(arquivos, nomeArquivoUnido(prefixo), unido);
    return unido;
}

// mensagemFinalImpressao chooses both the text and the severity from the count and the refused
// numbers; this only maps its `aviso` flag to the warning or the information icon.
void mostraMensagemFinal(int impressos, const QStringList& naoImpressos) {
    const MensagemImpressao m = mensagemFinalImpressao(impressos, naoImpressos);
    ui::MessageDlg(m.texto, m.aviso ? ui::mtWarning : ui::mtInformation, ui::mbOK);
}

} // namespace

// ------------------------------------------------------------------ the console's outputs

QString TF_eDoc::impressoraEdoc() const {
    // The choice of printer is left to tx2::impressoraSelecionadaEdoc, which gets the check box,
    // the index and the text together, so the controls are read in this one place for both the
    // selected notes and a received NF-e.
    return tx2::impressoraSelecionadaEdoc(CheckUtilizaImpressaoEdoc->isChecked(),
                                          ComboBoxImpressoras->currentIndex(),
                                          ComboBoxImpressoras->currentText());
}

// When the abreArquivoEdoc hook is set it replaces the opening of the file altogether, and
// ::AbreArquivo is not called.
void TF_eDoc::abrePdfEdoc(const QString& arquivo) {
    if (abreArquivoEdoc)
        abreArquivoEdoc(arquivo);
    else
        ::AbreArquivo(arquivo);
}

// Same arrangement as abrePdfEdoc, with a hook of its own, so that opening and printing can be
// replaced independently.
void TF_eDoc::imprimePdfEdoc(const QString& arquivo) {
    if (imprimeArquivoEdoc)
        imprimeArquivoEdoc(arquivo);
    else
        ::ImprimeArquivo(arquivo);
}

// Single way out for the console's own reports. The hook, when set, receives the report and the
// `imprimir` flag and nothing else runs; otherwise false leads to the preview and true to the
// printer dialog.
void TF_eDoc::relatorioEdoc(report::Report& relatorio, bool imprimir) {
    if (mostraRelatorioEdoc)
        return mostraRelatorioEdoc(relatorio, imprimir);
    if (!imprimir)
        return xelpa::Preview(relatorio);
    // The report is printed only if ChoosePrinter returns true; dismissing the dialog ends the
    // method quietly, with no message and no exception.
    QPrinter impressora;
    if (report::ChoosePrinter(impressora, 0, this))
        report::Print(relatorio, impressora);
}

// Works from whatever IN-list key 5 holds, so the caller must clear and fill that key beforehand.
// An empty list ends it without a message, which lets previewNotas call it unconditionally.
void TF_eDoc::danfeConferencia(bool imprimir) {
    const auto documentos = AbreConferencia(kConferenciaImpressao);
    if (documentos->IsEmpty())
        return;
    // Situations are read for the whole list in one query and kept by document id, so the stamp of
    // each page is a lookup in memory. The 5 inside the SQL is the same key as
    // kConferenciaImpressao.
    QHash<qint64, QString> situacoes;
    const auto q = xelpa::AbreConsulta(QStringLiteral(
        "SELECT N.ID_NOTA_FISCAL, N.SITUACAO FROM XELPA_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL IN "
        "(SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 5)"));
    for (; !q->Eof(); q->Next())
        situacoes.insert(q->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsLargeInt(),
                         texto(*q, "SITUACAO"));
    // The lambda holds its own copy of the map, so it does not depend on the local variable. An id
    // absent from the map yields an empty text, which is what tarjaDoDocumento then receives.
    // `documentos` is declared before the report and therefore destroyed after it.
    const auto relatorio = CriaDanfeConferencia(
        *documentos, [situacoes](qint64 id) { return tarjaDoDocumento(situacoes.value(id)); });
    relatorioEdoc(*relatorio, imprimir);
}

// ------------------------------------------------------------------ printing

void TF_eDoc::imprimirNFe() {
    const BotoesDesabilitados botoes(*this);
    // Key 5 is emptied first because the end of this method prints everything found in it; rows
    // left by an earlier print or preview would come out again as stamped copies.
    xelpa::LimpaClausulaIn(kConferenciaImpressao);
    try {
        // The active tab is read once and then fixes the request fields, the file name and the
        // document type for the whole run.
        const bool nfse = abaNFSeAtiva();
        db::Query& selecao = *selecionarNotas();
        if (selecao.IsEmpty())
            return avisoImpressao(kNadaParaImprimir);
        selecao.First();
        // The first document's company chooses between the manager's printer and the merged PDF.
        const bool pdf = impressaoDaEmpresa(selecao.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsVariant())
                             .documentoPdf;
        // With the parameters query closed the city is left empty instead of being read from an
        // inactive data set. pedidoImpressora and pedidoPdf use it for NFS-e only.
        const QString cidade = Q_Parametros->Active() ? texto(*Q_Parametros, "CIDADE") : QString();
        const QString impressora = impressoraEdoc();
        const Documento documento = nfse ? Documento::NFSe : Documento::NFe;
        // `arquivos` gathers PDFs that still have to be merged and printed, while `naoImpressos`
        // holds the document numbers named in the closing message.
        QStringList naoImpressos, arquivos;
        int impressos = 0;
        for (; !selecao.Eof(); selecao.Next()) {
            const QString numero = texto(selecao, "NUMERO_DOCUMENTO");
            const QString situacao = texto(selecao, "SITUACAO");
            // Documents that cannot be printed through the manager never reach it: they are either
            // set aside in key 5 or listed as not printed, and the `continue` below skips the
            // request.
            if (!imprimivelNFe(situacao, inteiro(selecao, "FORMA_EMISSAO"))) {
                // Each cancelled NF-e by its own company's stamp setting.
                if (situacao == u"C" &&
                    impressaoDaEmpresa(selecao.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsVariant())
                        .tarjaCancelada) {
                    xelpa::InsereClausulaIn(kConferenciaImpressao,
                                            selecao.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave());
                    // Counted now although the stamped copy is printed by danfeConferencia only
                    // after the closing message, since that message needs the final total.
                    ++impressos;
                } else {
                    naoImpressos << numero;
                }
                continue;
            }
            // One try per document, so a refusal is logged and the loop goes on to the next.
            // EAbort is caught first and rethrown to the outer handler, which ends the whole run
            // without logging anything.
            try {
                if (pdf) {
                    arquivos << baixarImpressao(manager, documento, pedidoPdf(selecao, cidade, nfse),
                                                arquivoDaNota(selecao, nfse));
                } else {
                    // imprimirNoManager reports a refusal as text, empty meaning success. The text
                    // is raised as an exception so that refusals and failed downloads share the
                    // handler below, which records the number and logs the reason.
                    const QString erro = imprimirNoManager(
                        manager, documento, pedidoImpressora(selecao, impressora, cidade, nfse));
                    if (!erro.isEmpty())
                        throw core::Exception(erro);
                    ++impressos;
                }
            } catch (const core::EAbort&) {
                throw;
            } catch (const core::Exception& erro) {
                // The manager refused it or handed back what is not its PDF: not printed.
                naoImpressos << numero;
                exibirLog(erro.Message(), kCorFalha);
            }
        }
        // In PDF mode nothing has been printed until here: all downloads go out as one merged job
        // that adds one to the count. Three PDFs and one cancelled copy thus give `impressos` = 1
        // + 1 = 2. If every download failed, the list is empty and no merge is attempted.
        if (!arquivos.isEmpty()) {
            imprimePdfEdoc(unePdfs(arquivos, QStringLiteral("Danfe")));
            ++impressos;
        }
        // Comes after the merged job on purpose: an exception while merging or printing jumps to
        // the outer handler, so neither this message nor the stamped copies follow.
        mostraMensagemFinal(impressos, naoImpressos);
        if (temConferencia(kConferenciaImpressao))
            danfeConferencia(true);
    } catch (const core::EAbort&) {
    } catch (const core::Exception& erro) {
        exibirLog(erro.Message(), kCorFalha);
    }
}

void TF_eDoc::imprimirCTe() {
    const BotoesDesabilitados botoes(*this);
    db::Query& selecao = *selecionarCTe();
    if (selecao.IsEmpty())
        return avisoImpressao(kNadaParaImprimir);
    // CT-e have no PDF mode and no stamped copy on this path: each one ends up either in
    // `impressos` or by number in this list.
    QStringList naoImpressos;
    int impressos = 0;
    for (selecao.First(); !selecao.Eof(); selecao.Next()) {
        const QString numero = texto(selecao, "NUMERO_DOCUMENTO");
        if (!imprimivelCTe(texto(selecao, "SITUACAO"), inteiro(selecao, "FORMA_EMISSAO"))) {
            naoImpressos << numero;
            continue;
        }
        // The manager's default printer.
        const QString erro = imprimirNoManager(
            manager, Documento::CTe,
            {campoImpressao("ChaveNota", texto(selecao, "CHAVE_ACESSO").trimmed()),
             campoImpressao("Url", QStringLiteral("2")), campoImpressao("Impressora", QString()),
             campoImpressao("ModoImpressao", QStringLiteral("impressora")),
             campoImpressao("quantidade", QStringLiteral("1"))});
        // An empty reply is the only sign of success. A refusal is logged and its number kept, and
        // the loop carries on with the remaining CT-e.
        if (erro.isEmpty()) {
            ++impressos;
        } else {
            naoImpressos << numero;
            exibirLog(erro, kCorFalha);
        }
    }
    mostraMensagemFinal(impressos, naoImpressos);
}

// ------------------------------------------------------------------ previews

void TF_eDoc::previewNFe() {
    previewNotas(false);
}

void TF_eDoc::previewNFSe() {
    previewNotas(true);
}

// The NF-e (the NFS-e with `nfse`) the manager renders are fetched, merged and opened; the others
// are shown in the conference DANFE, a cancelled one only when its company has the stamped copy.
void TF_eDoc::previewNotas(bool nfse) {
    // The conference shown at the end reads key 5, so documents from an earlier run must be gone
    // before this loop adds its own.
    xelpa::LimpaClausulaIn(kConferenciaImpressao);
    // Declared outside the block because it is read after the block has closed and its button
    // guard has been released.
    bool recusada = false;
    {
        // The guard lasts only for this inner block, so it is gone by the time the warning about
        // cancelled documents appears; a second guard covers the conference afterwards.
        const BotoesDesabilitados botoes(*this);
        try {
            db::Query& selecao = nfse ? *selecionarNFSe() : *selecionarNFe();
            if (selecao.IsEmpty())
                return avisoImpressao(kNadaParaImprimir);
            const QString cidade =
                nfse && Q_Parametros->Active() ? texto(*Q_Parametros, "CIDADE") : QString();
            if (!nfse)
                exibirLog(QStringLiteral("Buscando documentos eletrônicos..."), kCorProgresso);
            QStringList arquivos;
            for (selecao.First(); !selecao.Eof(); selecao.Next()) {
                const QString situacao = texto(selecao, "SITUACAO");
                // Three outcomes for each document: the manager can render it and it is
                // downloaded; it is cancelled and its company has no stamped copy, so only the
                // flag is set; anything else goes into key 5. A document that is neither printable
                // nor cancelled is therefore shown here, whereas imprimirNFe lists it as not
                // printed.
                if (imprimivelNFe(situacao, inteiro(selecao, "FORMA_EMISSAO"))) {
                    if (!nfse)
                        exibirLog(QStringLiteral("Realizando download da NF-e ") +
                                      QString::number(inteiro(selecao, "NUMERO_DOCUMENTO")) +
                                      QStringLiteral(" ..."),
                                  kCorProgresso);
                    // A failed download is logged and the document left out of the merged file; it
                    // is not moved to key 5, so it does not turn up in the conference either.
                    try {
                        arquivos << baixarImpressao(manager, nfse ? Documento::NFSe : Documento::NFe,
                                                    pedidoPdf(selecao, cidade, nfse),
                                                    arquivoDaNota(selecao, nfse));
                    } catch (const core::EAbort&) {
                        throw;
                    } catch (const core::Exception& erro) {
                        exibirLog(erro.Message(), kCorFalha);
                    }
                } else if (situacao == u"C" &&
                           !impressaoDaEmpresa(
                                selecao.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsVariant())
                                .tarjaCancelada) {
                    // Its company shows no cancelled copy.
                    recusada = true;
                } else {
                    xelpa::InsereClausulaIn(kConferenciaImpressao,
                                            selecao.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave());
                }
                // Lets Qt handle pending events between documents so that the log lines appear
                // during a long run. Other handlers can run at this point too, which is why the
                // guard above has to be alive throughout the loop.
                QCoreApplication::processEvents();
            }
            if (!arquivos.isEmpty()) {
                if (!nfse)
                    exibirLog(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."),
                              kCorProgresso);
                abrePdfEdoc(unePdfs(arquivos, QStringLiteral("Danfe")));
            }
        } catch (const core::EAbort&) {
        } catch (const core::Exception& erro) {
            exibirLog(erro.Message(), kCorFalha);
        }
    }
    if (recusada)
        avisoImpressao(kSoNaoCancelada);
    // Reached even when the block above logged a failure, so documents already placed in key 5 are
    // still shown. An empty selection has returned before this point.
    const BotoesDesabilitados botoes(*this);
    nfse ? conferenciaNFSe() : danfeConferencia(false);
}

// The CT-e the manager renders are fetched, merged and opened; the others are shown in the
// conference DACTE, or in the manual print when their category is a manual document.
void TF_eDoc::previewCTe() {
    // Both lists are emptied because either report may follow: a single selection can hold manual
    // and ordinary CT-e, and each kind is read back from its own key.
    xelpa::LimpaClausulaIn(kConferenciaImpressao);
    xelpa::LimpaClausulaIn(kManualImpressao);
    // Each flag is set only after its insert has succeeded, so the matching report is opened only
    // if this run added something to its key.
    bool conferencia = false;
    bool manual = false;
    const BotoesDesabilitados botoes(*this);
    try {
        db::Query& selecao = *selecionarCTe();
        if (selecao.IsEmpty())
            return avisoImpressao(kNadaParaImprimir);
        QStringList arquivos;
        for (selecao.First(); !selecao.Eof(); selecao.Next()) {
            // The test is renderizavelCTe, not the imprimivelCTe used by imprimirCTe, so whether a
            // CT-e can be previewed is decided apart from whether it can be printed.
            if (renderizavelCTe(texto(selecao, "SITUACAO"), inteiro(selecao, "FORMA_EMISSAO"))) {
                try {
                    arquivos << baixarImpressao(
                        manager, Documento::CTe,
                        {campoImpressao("ChaveNota", texto(selecao, "CHAVE_ACESSO").trimmed()),
                         campoImpressao("url", QStringLiteral("1"))},
                        arquivoDaImpressao(os::TempFolder(), texto(selecao, "CHAVE_ACESSO").trimmed()));
                } catch (const core::EAbort&) {
                    throw;
                } catch (const core::Exception& erro) {
                    exibirLog(erro.Message(), kCorFalha);
                }
            } else {
                // DOCUMENTO_MANUAL picks both the key and the flag. With values 0, 1 and 0 on
                // three CT-e the manager cannot render, two ids go to key 5 and one to key 25, and
                // both reports are shown.
                const bool documentoManual = inteiro(selecao, "DOCUMENTO_MANUAL") != 0;
                xelpa::InsereClausulaIn(documentoManual ? kManualImpressao : kConferenciaImpressao,
                                        selecao.FieldByName(QStringLiteral("ID_CTE")).AsChave());
                (documentoManual ? manual : conferencia) = true;
            }
        }
        if (!arquivos.isEmpty())
            abrePdfEdoc(unePdfs(arquivos, QStringLiteral("Dactes")));
    } catch (const core::EAbort&) {
    } catch (const core::Exception& erro) {
        exibirLog(erro.Message(), kCorFalha);
    }
    // What was put into keys 5 and 25 before a failure is still shown.
    if (conferencia)
        dacteConferencia(false);
    if (manual)
        dacteConferencia(true);
}

// `manual` has to be passed to both calls, as it selects the key that is read and then the report
// laid over it. The output is always a preview; there is no printing variant as in
// danfeConferencia.
void TF_eDoc::dacteConferencia(bool manual) {
    const auto ctes = AbreDacteConferencia(manual);
    if (ctes->IsEmpty())
        return;
    // The report reads from `ctes` while it renders, so the query is declared first and stays open
    // until relatorioEdoc returns.
    const auto relatorio = CriaDacteConferencia(*ctes, manual);
    relatorioEdoc(*relatorio, false);
}

// ------------------------------------------------------------------ delivery receipts

// The receipts of the selected NF-e that are authorised, cancelled, sent in contingency or papers
// without fiscal value; the others are named in a warning after the rest was produced.
void TF_eDoc::btnComprovanteClick() {
    // comprovantesDaSelecao handles its own failures; this try is needed for those raised by
    // selecionarNFe before that method is entered.
    try {
        comprovantesDaSelecao(*selecionarNFe());
    } catch (const core::EAbort&) {
    } catch (const core::Exception& erro) {
        exibirLog(erro.Message(), kCorFalha);
    }
}

void TF_eDoc::comprovantesDaSelecao(db::DataSet& selecao) {
    try {
        if (selecao.IsEmpty())
            return avisoImpressao(
                QStringLiteral("Nenhum Documento Selecionado para Impressão do Comprovante!"));
        QStringList recusados;
        QList<core::Chave> aceitos;
        // Ids are gathered in a list first, so IN-list key 1 is rewritten only once the walk
        // through `selecao` is over.
        for (selecao.First(); !selecao.Eof(); selecao.Next()) {
            const QString situacao = texto(selecao, "SITUACAO");
            const core::Chave id = selecao.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave();
            // Refused only if all four conditions hold. Situation A or C is accepted at once; with
            // another situation, FORMA_EMISSAO 2 is accepted without the lookup, while
            // FORMA_EMISSAO 1 depends on retornaDocSemValidadeFiscal, where 0 means refused. Being
            // last, that call is skipped whenever an earlier condition has already settled the
            // matter.
            if (situacao != u"A" && situacao != u"C" && inteiro(selecao, "FORMA_EMISSAO") == 1 &&
                retornaDocSemValidadeFiscal(id) == 0)
                recusados << texto(selecao, "NUMERO_DOCUMENTO");
            else
                aceitos << id;
        }
        // Remains false when no document was accepted or the dialog was dismissed;
        // avisoNaoImpressos takes it into account when wording the warning about the refused
        // numbers.
        bool produzidos = false;
        if (!aceitos.isEmpty()) {
            // The receipts read the selection: only the documents that may have one.
            xelpa::LimpaClausulaIn(kSelecaoImpressao);
            for (core::Chave id : aceitos)
                xelpa::InsereClausulaIn(kSelecaoImpressao, id);
            // Key 13 is emptied before the dialog is created, so the receipts printed afterwards
            // cannot include lines left from an earlier run.
            xelpa::LimpaClausulaIn(kRecibosImpressao);
            TF_eDoc_Impressao_Comprovantes F_eDoc_Impressao_Comprovantes(this);
            if (ui::ShowModal(&F_eDoc_Impressao_Comprovantes) == QDialog::Accepted) {
                const bool visualiza = F_eDoc_Impressao_Comprovantes.vVisualiza;
                // The receipts must come before the list of stubs: both use key 13, and
                // imprimeRelacaoCanhotos empties it and refills it with the plain selection.
                if (F_eDoc_Impressao_Comprovantes.cbxComprovanteEntrega->isChecked())
                    imprimeComprovante(kRecibosImpressao, visualiza);
                if (F_eDoc_Impressao_Comprovantes.cbxRelacaoCanhotos->isChecked())
                    imprimeRelacaoCanhotos(visualiza);
                produzidos = true;
            }
        }
        // Outside the test on `aceitos`, so the refused numbers are reported even when no document
        // was accepted and the dialog never opened.
        if (!recusados.isEmpty())
            avisoImpressao(avisoNaoImpressos(recusados.join(QStringLiteral(", ")), produzidos));
    } catch (const core::EAbort&) {
    } catch (const core::Exception& erro) {
        exibirLog(erro.Message(), kCorFalha);
    }
}

// `linhas` is the IN-list key to read, not a number of lines. The flag is inverted on the way out,
// because relatorioEdoc expects true for printing and Visualiza is true for the preview.
void TF_eDoc::imprimeComprovante(int linhas, bool Visualiza) {
    const auto quebras = AbreQuebrasComprovante(linhas);
    if (quebras->IsEmpty())
        return;
    const auto relatorio = CriaComprovanteEntrega(*quebras);
    relatorioEdoc(*relatorio, !Visualiza);
}

// Depends on key 1 holding the accepted documents, which comprovantesDaSelecao writes beforehand.
// They are copied into key 13 in ascending order of id, replacing what was there, and AbreCanhotos
// runs only after the copy is complete.
void TF_eDoc::imprimeRelacaoCanhotos(bool visualiza) {
    xelpa::LimpaClausulaIn(kRecibosImpressao);
    const auto selecionadas = xelpa::AbreConsulta(
        QStringLiteral("SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 1 ORDER BY C.NUMERO"));
    for (; !selecionadas->Eof(); selecionadas->Next())
        xelpa::InsereClausulaIn(kRecibosImpressao, selecionadas->Fields(0).AsChave());
    const auto canhotos = AbreCanhotos();
    if (canhotos->IsEmpty())
        return;
    const auto relatorio = CriaRelacaoCanhotos(*canhotos);
    relatorioEdoc(*relatorio, !visualiza);
}

// ------------------------------------------------------------------ the received document

bool TF_eDoc::notaDestinadaEmVista() const {
    // The order of the tests matters: the query has to be active before IsEmpty is asked, and to
    // have a row before IMPORTADA is read. `&&` stops at the first that fails.
    return vIdentificador == kOrigemNotaEntrada && Q_NotasDestinadas->Active() &&
           !Q_NotasDestinadas->IsEmpty() && inteiro(*Q_NotasDestinadas, "IMPORTADA") == 1;
}

// Acts on the current row of Q_NotasDestinadas without testing that there is one, so the query
// must be open and positioned, as notaDestinadaEmVista checks. vTipo selects the export, the
// preview or the print. There is no try here: exceptions reach the caller.
void TF_eDoc::gerenciarNotaDestinada() {
    RichProgresso->clear();
    const QString chave = texto(*Q_NotasDestinadas, "CHAVE_ACESSO_NFE").trimmed();
    // The export takes the XML from the database and returns before the species is examined, so it
    // involves neither the manager nor the NFE/CTE restriction below.
    if (vTipo == u"Exportar") {
        const auto xml = xelpa::AbreConsulta(
            QStringLiteral("SELECT X.CHAVE, X.ARQUIVO_ZIP_NOME, X.ARQUIVO_XML FROM XELPA_FIS.MDE_XMLNFE X "
                           "WHERE X.CHAVE = :CHAVE AND X.ARQUIVO_XML IS NOT NULL"),
            {{QStringLiteral("CHAVE"), chave}});
        if (xml->IsEmpty())
            return exibirLog(QStringLiteral("Documento eletrônico ainda não disponibilizado pela Sefaz..."),
                             kCorFalha);
        const QString proposto = texto(*xml, "ARQUIVO_ZIP_NOME") + QStringLiteral(".xml");
        const QString arquivo = SalvarXMLDFe
                                    ? SalvarXMLDFe(proposto)
                                    : QFileDialog::getSaveFileName(this, QString(), proposto,
                                                                   QStringLiteral("Xml Files (*.xml)"));
        // An empty name means the user gave up the save dialog; nothing is written and nothing is
        // logged.
        if (arquivo.isEmpty())
            return;
        // Converted before writing so that the size compared below is in bytes: "São" has 3
        // characters but 4 bytes in UTF-8.
        const QByteArray conteudo = xml->FieldByName(QStringLiteral("ARQUIVO_XML")).AsString().toUtf8();
        // QSaveFile writes to a temporary file and puts it in place only on commit. If opening,
        // writing or committing fails, an existing file of that name keeps its old content and the
        // exception carries the path.
        QSaveFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
            throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
        return exibirLog(QStringLiteral("Documento eletrônico salvo na pasta selecionada..."), kCorSucesso);
    }
    // Trimmed and upper-cased before comparing, so " nfe " counts as NFE. Any other species leaves
    // the method without a request or a message.
    const QString especie = texto(*Q_NotasDestinadas, "ESPECIE").trimmed().toUpper();
    if (especie != u"NFE" && especie != u"CTE")
        return;
    const bool nfe = especie == u"NFE";
    exibirLog(QStringLiteral("Buscando documento eletrônico..."), kCorProgresso);
    exibirLog(QStringLiteral("Realizando download da ") +
                  (nfe ? QStringLiteral("NF-e ") : QStringLiteral("CT-e ")) +
                  QString::number(inteiro(*Q_NotasDestinadas, "NOTA_ENTRADA")) + QStringLiteral(" ..."),
              kCorProgresso);
    const Documento documento = nfe ? Documento::NFe : Documento::CTe;
    if (vTipo == u"Visualizar") {
        // The CT-e request stops at these two fields, as in previewCTe; only the NF-e gets the PDF
        // mode added.
        Campos pedido{campoImpressao("ChaveNota", chave), campoImpressao("url", QStringLiteral("1"))};
        if (nfe)
            pedido << campoImpressao("ModoImpressao", QStringLiteral("PDF"));
        // An error reply, an address off the manager's host or a file that is not a PDF raises.
        const QString arquivo =
            baixarImpressao(manager, documento, pedido, arquivoDaImpressao(os::TempFolder(), chave));
        exibirLog(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."), kCorSucesso);
        abrePdfEdoc(unePdfs({arquivo}, nfe ? QStringLiteral("Danfe") : QStringLiteral("Dactes")));
    } else if (vTipo == u"Imprimir") {
        // A received CT-e goes to the manager's default printer.
        const Campos pedido =
            nfe ? Campos{campoImpressao("ChaveNota", chave), campoImpressao("Impressora", impressoraEdoc()),
                         campoImpressao("ModoImpressao", QStringLiteral("Impressora")),
                         campoImpressao("quantidade", QStringLiteral("1")),
                         campoImpressao("Url", QStringLiteral("0"))}
                : Campos{campoImpressao("ChaveNota", chave), campoImpressao("Url", QStringLiteral("2")),
                         campoImpressao("Impressora", QString()),
                         campoImpressao("ModoImpressao", QStringLiteral("impressora")),
                         campoImpressao("quantidade", QStringLiteral("1"))};
        // A refusal is logged and ends the method here, so the confirmation below appears only
        // after an empty reply from the manager.
        if (const QString erro = imprimirNoManager(manager, documento, pedido); !erro.isEmpty())
            return exibirLog(erro, kCorFalha);
        ui::MessageDlg(QStringLiteral("Documento impresso na impressora padrão!"), ui::mtInformation,
                       ui::mbOK);
    }
}

} // namespace edocs
