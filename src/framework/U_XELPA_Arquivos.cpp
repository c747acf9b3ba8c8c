/*
 * Carries out the module's file work: merging PDF files, opening and printing documents, running
 * programs, finding special folders and cleaning file names. A merge cleans the output name,
 * builds the whole document in memory and only then writes it to the temporary folder, so a
 * failure while reading cannot touch an older result. Apart from the merge, which raises
 * core::Exception, the routines answer through a bool or an output text. They share no state
 * between calls.
 */
#include "framework/U_XELPA_Arquivos.h"

#include "platform/core/Exception.h"
#include "platform/os/Desktop.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

// Only std::shared_ptr in qpdf's interfaces, not its older pointer holder.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// The merged document, in memory. Raises core::Exception with the reason on any failure.
QByteArray mergePdf(const QStringList& files) {
    // Stands before the try, so this message goes out without the prefix the catch below adds.
    if (files.isEmpty())
        throw core::Exception(QStringLiteral("Nenhum arquivo PDF para unir."));
    try {
        QPDF merged;
        merged.emptyPDF();
        QPDFPageDocumentHelper mergedPages(merged);
        // The source documents must outlive the write: their pages are copied lazily.
        std::vector<std::unique_ptr<QPDF>> sources;
        for (const QString& file : files) {
            auto source = std::make_unique<QPDF>();
            source->setSuppressWarnings(true);
            source->processFile(QFile::encodeName(file).constData());
            // The false argument appends each page at the end, so list order and page order both
            // hold: files of 2 and 3 pages give pages 1-2 from the first and 3-5 from the second.
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source).getAllPages())
                mergedPages.addPage(page, false);
            sources.push_back(std::move(source));
        }
        QPDFWriter writer(merged);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        // QByteArray copies the bytes here, before the writer and its buffer are released.
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Não foi possível unir os arquivos PDF: %1")
                                  .arg(QString::fromLocal8Bit(e.what())));
    }
}

// Writes the whole file or nothing: a reader never sees half a document.
void writeWholeFile(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    // The tests run in this order and stop at the first failure. Without a successful commit
    // QSaveFile discards its temporary file, and an older file of that name stays intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw core::Exception(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
}

bool isMergeComponent(const QString& fileName) {
    // Only the last part of the path counts, with case ignored, so the component is recognised in
    // whatever folder the caller names.
    const QString name = QFileInfo(fileName).fileName();
    return name.compare(QLatin1String("PDFSplitMerge.DLL"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("pdfkit.dll"), Qt::CaseInsensitive) == 0;
}

} // namespace

void UneArquivosPdf(const QStringList& files, const QString& outputName, QString& outputPath) {
    const QString name = NomeArquivoValido(outputName);
    // Cleaning turns "a/b.pdf" into "a-b.pdf", but "." and ".." hold no forbidden character and
    // would name a folder, so they are refused here.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        throw core::Exception(QStringLiteral("Nome de arquivo inválido: %1").arg(outputName));
    const QString path = QDir(os::TempFolder()).filePath(name);
    writeWholeFile(path, mergePdf(files));
    // Set last, so the caller's text changes only after the file is complete.
    outputPath = path;
}

bool AbreArquivo(const QString& fileName) {
    if (!QFileInfo(fileName).isFile())
        return false;
    os::OpenWithDesktop(fileName);
    return true;
}

bool ImprimeArquivo(const QString& fileName) {
    if (!QFileInfo(fileName).isFile())
        return false;
    os::PrintFile(fileName);
    return true;
}

bool ExecutaComoAdministrador(const QString& program, const QString& parameters) {
    // Started says only that the program began; one that starts and then ends with an error still
    // gives true.
    return os::RunAndWait(program, QProcess::splitCommand(parameters)).Started;
}

void PastaEspecial(int csidl, QString& path) {
    switch (csidl) {
    case CSIDL_DESKTOP:
        path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    case CSIDL_PERSONAL:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case CSIDL_APPDATA:
        path = os::UserConfigFolder();
        break;
    case CSIDL_LOCAL_APPDATA:
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    case CSIDL_COMMON_APPDATA:
        path = os::CommonAppDataFolder();
        break;
    default:
        // Clears the text so that the caller's earlier value is not taken for a folder.
        path.clear();
        break;
    }
}

void PastaDadosComuns(QString& path) {
    PastaEspecial(CSIDL_COMMON_APPDATA, path);
}

bool DllCarregavel(const QString& fileName) {
    // Tested before loading, because these files need not exist for the answer to be true.
    if (isMergeComponent(fileName))
        return true;
    QLibrary library(fileName);
    if (!library.load())
        return false;
    // Undoes only this load: a library that another QLibrary holds stays in memory.
    library.unload();
    return true;
}

void InstalaComponentesPdf(bool /*showMessage*/) {}

QString NomeArquivoValido(const QString& text) {
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    QString result = text;
    // Works on a copy and swaps one character for one, so the length never changes: "a:b?.txt"
    // gives "a-b-.txt". Empty text stays empty.
    for (QChar& c : result) {
        if (forbidden.contains(c))
            c = QLatin1Char('-');
    }
    return result;
}

void NomeArquivoValido(const QString& text, QString& result) {
    result = NomeArquivoValido(text);
}
