/*
 * Turns a stored template and its parameter values into a preview, a print or PDF files. The
 * template's type picks the path: a report is built in memory and handed to the preview or a
 * printer, while another type is written to disk as documents that the word processor then opens,
 * prints or converts. The data come from DadosModelo, whose constructor already runs the
 * template's queries, so it is created before the documents. ExecutaModelo shows a core::Exception
 * from the run as a message box; PdfsDoModelo and GeraDocumentosTexto let it reach their caller.
 */
#include "printing/modelos/ImpressaoModelo.h"

#include "framework/U_Preview.h"
#include "platform/core/Exception.h"
#include "platform/report/PrinterChoice.h"
#include "platform/report/Render.h"
#include "platform/ui/Dialogs.h"
#include "printing/modelos/DocumentoOdt.h"
#include "printing/modelos/ProcessadorTexto.h"
#include "printing/modelos/RelatorioModelo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

namespace printing::modelos {

namespace {

void aviso(const QString& texto) {
    ui::MessageBox(texto, ui::kCaptionAviso, ui::MB_ICONINFORMATION);
}
void advertencia(const QString& texto, unsigned icone = ui::MB_ICONWARNING) {
    ui::MessageBox(texto, ui::kCaptionAdvertencia, icone);
}

QString arquivoDoModelo(const Modelo& modelo, const QString& pasta) {
    // With an empty name filePath would give back the folder itself, which then would be opened as
    // the file to write.
    if (modelo.NomeArquivo.isEmpty())
        throw core::Exception(QStringLiteral("O modelo não tem nome de arquivo cadastrado."));
    return QDir(pasta).filePath(modelo.NomeArquivo);
}

void estradaTexto(const Modelo& modelo, const ValoresParametros& valores, Estrada estrada, QWidget* parent) {
    ProcessadorTexto& processador = ProcessadorTexto::Atual();
    // Tested before the queries run, so that without a word processor no IN-list is changed and no
    // file is written.
    if (!processador.Disponivel()) {
        advertencia(kSemProcessador, ui::MB_ICONERROR);
        return;
    }
    QStringList documentos;
    // Reading the data, filling the documents and opening them share one message, with the
    // exception's own text below it; printing has its own handler, because by then the template
    // was read.
    try {
        DadosModelo dados(modelo.Id, valores);
        documentos = GeraDocumentosTexto(modelo, dados, PastaDocumentos());
        if (estrada == Estrada::Visualiza)
            processador.Abre(documentos);
    } catch (const core::Exception& e) {
        advertencia(kModeloInacessivel + QStringLiteral("\n\n") + e.Message());
        return;
    }
    if (estrada == Estrada::Imprime) {
        QPrinter impressora;
        // The printer is asked for once the documents exist. A cancelled choice ends without the
        // closing message and leaves the files in the folder.
        if (!report::ChoosePrinter(impressora, 0, parent))
            return;
        try {
            processador.Imprime(documentos, impressora.printerName(), impressora.copyCount());
        } catch (const core::Exception& e) {
            advertencia(e.Message());
            return;
        }
    }
    aviso(kProcessoConcluido);
}

} // namespace

void EstradaRelatorio(const Modelo& modelo, DadosModelo& dados, Estrada estrada, bool pergunta) {
    auto relatorio = MontaRelatorio(modelo.Conteudo, dados, modelo.Descricao);
    if (estrada == Estrada::Visualiza) {
        xelpa::Preview(*relatorio);
        return;
    }
    QPrinter impressora(QPrinter::HighResolution);
    // The short circuit keeps the dialog from opening when `pergunta` is false; the printer then
    // stays as QPrinter built it, on the system's default.
    if (!pergunta || report::ChoosePrinter(impressora, 0))
        report::Print(*relatorio, impressora);
}

void GravaArquivo(const QString& arquivo, const QByteArray& bytes) {
    QFile f(arquivo);
    // A write that stores fewer bytes than given counts as a failure, as does one that returns -1.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
}

QString PastaDocumentos() {
    const QString pasta = QDir::temp().filePath(QStringLiteral("xelpa-modelos"));
    QDir().mkpath(pasta);
    return pasta;
}

QStringList GeraDocumentosTexto(const Modelo& modelo, DadosModelo& dados, const QString& pasta) {
    const QString arquivo = arquivoDoModelo(modelo, pasta);
    // The template's own file is written even when filled copies follow; without a master it is
    // the whole result, in whatever format it has.
    GravaArquivo(arquivo, modelo.Conteudo);
    const std::vector<db::DataSet*> masters = dados.Masters();
    if (masters.empty())
        return {arquivo};
    // Filling needs an ODT, so this is tested only once there is a master query.
    if (!EhOdt(modelo.Conteudo))
        throw core::Exception(
            QStringLiteral("O modelo %1 não é um documento ODT: só documentos ODT são preenchidos.")
                .arg(modelo.NomeArquivo));
    const QFileInfo info(arquivo);
    QStringList documentos;
    for (db::DataSet* master : masters) {
        for (master->First(); !master->Eof(); master->Next()) {
            // The number is the count of documents so far and runs on across masters, so no copy
            // overwrites another of the run: "carta.odt" with masters of 2 rows and 1 row gives
            // carta0.odt, carta1.odt and carta2.odt.
            const QString nome = info.dir().filePath(QStringLiteral("%1%2.%3")
                                                         .arg(info.completeBaseName())
                                                         .arg(documentos.size())
                                                         .arg(info.suffix()));
            GravaArquivo(nome, PreencheOdt(modelo.Conteudo, CamposDaLinha(*master)));
            documentos << nome;
        }
    }
    return documentos;
}

void ExecutaModelo(qint64 id, const ValoresParametros& valores, Estrada estrada, QWidget* parent) {
    std::optional<Modelo> modelo;
    // A failed read leaves `modelo` empty, so it ends in the same message as a template that does
    // not exist or is not allowed.
    try {
        modelo = LeModelo(id);
    } catch (const core::Exception&) {
    }
    if (!modelo) {
        advertencia(kProblemasModelo, ui::MB_ICONERROR);
        return;
    }
    if (!modelo->Relatorio()) {
        estradaTexto(*modelo, valores, estrada, parent);
        return;
    }
    try {
        DadosModelo dados(id, valores);
        EstradaRelatorio(*modelo, dados, estrada);
    } catch (const core::Exception& e) {
        advertencia(e.Message());
    }
}

QStringList PdfsDoModelo(qint64 id, const ValoresParametros& valores, const QString& pasta) {
    const std::optional<Modelo> modelo = LeModelo(id);
    if (!modelo)
        throw core::Exception(kProblemasModelo);
    DadosModelo dados(id, valores);
    if (modelo->Relatorio()) {
        auto relatorio = MontaRelatorio(modelo->Conteudo, dados, modelo->Descricao);
        const QString pdf =
            QDir(pasta).filePath(QFileInfo(modelo->NomeArquivo).completeBaseName() + QStringLiteral(".pdf"));
        // The path is returned only when printing gave a positive result, so an empty list means
        // that no PDF came out.
        return report::PrintToPdf(*relatorio, pdf) > 0 ? QStringList{pdf} : QStringList{};
    }
    ProcessadorTexto& processador = ProcessadorTexto::Atual();
    if (!processador.Disponivel())
        throw core::Exception(kSemProcessador);
    QStringList pdfs;
    for (const QString& d : GeraDocumentosTexto(*modelo, dados, pasta))
        pdfs << processador.ParaPdf(d);
    return pdfs;
}

ValoresParametros ValoresDoPainel(qint64 id, const ValoresParametros& params) {
    ValoresParametros r;
    for (const ParametroModelo& p : Parametros(id, false)) {
        if (!p.Texto() && !p.Data() && !p.Lista())
            continue;
        // Names match in any case, but the value is stored under the parameter's own spelling. If
        // `params` holds the name in two spellings, the later one in its order wins.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            if (it.key().compare(p.Nome, Qt::CaseInsensitive) == 0)
                r.insert(p.Nome, *it);
    }
    return r;
}

namespace {
void semTela(qint64 id, const ValoresParametros& params, Estrada estrada, QWidget* parent) {
    // The permission test comes first, since Parametros reads by id alone.
    if (!DescricaoModelo(id)) {
        ui::MessageDlg(kDocumentoNaoLocalizado, ui::mtWarning, ui::mbOK);
        return;
    }
    ExecutaModelo(id, ValoresDoPainel(id, params), estrada, parent);
}
} // namespace

void VisualizaDocumentoSemTela(qint64 id, const ValoresParametros& params, QWidget* parent) {
    semTela(id, params, Estrada::Visualiza, parent);
}

void ImprimeDocumentoSemTela(qint64 id, const ValoresParametros& params, QWidget* parent) {
    semTela(id, params, Estrada::Imprime, parent);
}

} // namespace printing::modelos
