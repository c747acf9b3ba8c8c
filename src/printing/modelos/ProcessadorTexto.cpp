/*
 * Converts, shows and prints filled documents by handing them to outside programs. The
 * command-line ones go through roda, which turns a failed start, a timeout or an error exit into
 * an exception with a message. Printing takes one document at a time: ParaPdf, then lp, then
 * polling the queue until it is empty or the limit is reached. Atual hands out the installed
 * processor or else the built-in one.
 */
#include "printing/modelos/ProcessadorTexto.h"

#include "platform/core/Exception.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

namespace printing::modelos {

namespace {

// Not owned: whoever installs a processor keeps it alive until another one, or null, takes its
// place.
ProcessadorTexto* g_instalado = nullptr;
constexpr int kEsperaConversaoMs = 120000;
// A queue that never empties (a stopped printer) ends the wait after this long.
constexpr int kEsperaFilaMaximaMs = 600000;

QString soffice() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// A profile of our own, so a user's open LibreOffice neither blocks nor takes the conversion.
QString perfil() {
    // The UserInstallation option takes a file URL, hence the conversion; USER in the name keeps
    // apart the profiles of users who share one temp folder.
    return QUrl::fromLocalFile(
               QDir::temp().filePath(QStringLiteral("xelpa-modelos-lo-%1").arg(qgetenv("USER"))))
        .toString();
}

QString roda(const QString& programa, const QStringList& argumentos, int esperaMs) {
    QProcess p;
    // Error output is merged into the normal output so that it reaches the message raised below.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForStarted() || !p.waitForFinished(esperaMs)) {
        // A program past its time is killed, and the second wait lets it end before the QProcess
        // is destroyed.
        p.kill();
        p.waitForFinished();
        throw core::Exception(
            QStringLiteral("Não foi possível executar %1.").arg(QFileInfo(programa).fileName()));
    }
    const QString saida = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw core::Exception(QStringLiteral("%1 falhou: %2").arg(QFileInfo(programa).fileName(), saida));
    return saida;
}

} // namespace

ProcessadorTexto::~ProcessadorTexto() = default;

bool ProcessadorTexto::Disponivel() const {
    return !soffice().isEmpty();
}

QString ProcessadorTexto::ParaPdf(const QString& documento) {
    const QFileInfo info(documento);
    const QString pdf = info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
    // An older PDF goes first, so that the existence check after the run speaks for this
    // conversion and not for an earlier one. "a.b.odt" gives "a.b.pdf".
    QFile::remove(pdf);
    roda(soffice(),
         {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
          QStringLiteral("-env:UserInstallation=") + perfil(), QStringLiteral("--convert-to"),
          QStringLiteral("pdf"), QStringLiteral("--outdir"), info.absolutePath(), info.absoluteFilePath()},
         kEsperaConversaoMs);
    if (!QFileInfo::exists(pdf))
        throw core::Exception(
            QStringLiteral("O documento %1 não foi convertido em PDF.").arg(info.fileName()));
    return pdf;
}

void ProcessadorTexto::Abre(const QStringList& documentos) {
    for (const QString& d : documentos)
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(d)))
            throw core::Exception(
                QStringLiteral("Não foi possível abrir o documento %1.").arg(QFileInfo(d).fileName()));
}

void ProcessadorTexto::Imprime(const QStringList& documentos, const QString& fila, int copias) {
    for (const QString& d : documentos) {
        const QString pdf = ParaPdf(d);
        QStringList args{QStringLiteral("-n"), QString::number(qMax(1, copias))};
        if (!fila.isEmpty())
            args << QStringLiteral("-d") << fila;
        roda(QStringLiteral("lp"), args << pdf, 30000);
        // Without this first pause the queue could be read before the job is listed, ending the
        // wait at once. The loop then sleeps at most 600000 / 500 = 1200 times.
        QThread::msleep(500);
        for (int esperado = 0; esperado < kEsperaFilaMaximaMs && TrabalhosNaFila(fila) > 0; esperado += 500)
            QThread::msleep(500);
    }
}

int ProcessadorTexto::TrabalhosNaFila(const QString& fila) const {
    try {
        QStringList args{QStringLiteral("-o")};
        if (!fila.isEmpty())
            args << fila;
        const QString saida = roda(QStringLiteral("lpstat"), args, 10000);
        // lpstat -o prints a line per job, so lines are jobs.
        return int(saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    } catch (const core::Exception&) {
        // Zero also ends the wait in Imprime, so an unreadable queue does not hold up the next
        // document.
        return 0;
    }
}

ProcessadorTexto& ProcessadorTexto::Atual() {
    static ProcessadorTexto libreOffice;
    return g_instalado ? *g_instalado : libreOffice;
}

ProcessadorTexto* ProcessadorTexto::Instala(ProcessadorTexto* processador) {
    ProcessadorTexto* anterior = g_instalado;
    g_instalado = processador;
    return anterior;
}

} // namespace printing::modelos
