// Files, folders, processes and the PDF merge.
#include "framework/U_XELPA_Arquivos.h"

#include "platform/core/Exception.h"
#include "platform/os/Folders.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#ifndef POINTERHOLDER_TRANSITION
// The qpdf headers read this macro while they are being included, so it has to be set before them.
// The guard lets a value from the build take precedence.
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace {

// Points TMPDIR at a fresh folder for the life of the object.
class TempFolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // qgetenv gives an empty value both for an unset and for an empty variable. This flag
        // keeps the two apart, so TearDown can remove the variable or put its old value back.
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tempFolder()));
    }
    void TearDown() override {
        if (m_hadTmp)
            qputenv("TMPDIR", m_oldTmp);
        else
            qunsetenv("TMPDIR");
    }
    QString tempFolder() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Where the module writes its temporary files: its own folder under TMPDIR.
    static QString saida(const QString& name) { return QDir(os::TempFolder()).filePath(name); }

    // A PDF of `pages` pages of the given size.
    QString makePdf(const QString& name, int pages, QPageSize::PageSizeId size) const {
        // The page size is set before the painter starts, so it already applies to the first page.
        // Starting the painter opens that page, which is why newPage is skipped for i = 0: two
        // pages need one call. Ending the painter completes the file before its path is returned.
        const QString file = path(name);
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(size));
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(200, 200, QStringLiteral("%1 página %2").arg(name).arg(i + 1));
        }
        painter.end();
        return file;
    }

private:
    QTemporaryDir m_dir;
    bool m_hadTmp = false;
    QByteArray m_oldTmp;
};

// Page widths in points, in document order.
std::vector<int> pageWidths(const QString& file) {
    QPDF pdf;
    pdf.processFile(QFile::encodeName(file).constData());
    std::vector<int> widths;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        // Adding 0.5 before the cut to int rounds to the nearest point: 419.53 becomes 420 and
        // 595.28 becomes 595.
        const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
        widths.push_back(int(box.urx - box.llx + 0.5));
    }
    return widths;
}

// A4 is 210 mm wide and A5 148 mm, which is 595.28 and 419.53 points, rounded as pageWidths does
// it.
constexpr int kA4Width = 595;
constexpr int kA5Width = 420;

TEST(NomeArquivoValido, ReplacesWhatAFileNameCannotHold) {
    // Each forbidden character becomes one hyphen, so the length does not change. Spaces, accents,
    // ampersands and parentheses stay, and an empty text gives an empty name.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"12/05/2024 10:30", "12-05-2024 10-30"},
        {"a\"b*c/d:e<f>g?h\\i|j", "a-b-c-d-e-f-g-h-i-j"},
        {"Açúcar & Cia. (nº 5).pdf", "Açúcar & Cia. (nº 5).pdf"},
        {"", ""},
    };
    for (const auto& c : cases) {
        QString result;
        NomeArquivoValido(QString::fromUtf8(c.text), result);
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.text;
    }
}

using UneArquivosPdfTest = TempFolderFixture;

TEST_F(UneArquivosPdfTest, MergesInListOrderIntoTheTemporaryFolder) {
    const QString a = makePdf(QStringLiteral("a.pdf"), 2, QPageSize::A4);
    const QString b = makePdf(QStringLiteral("b.pdf"), 1, QPageSize::A5);
    QString output;
    // The list runs against the alphabet and the creation order, and the sizes differ, so the
    // widths 420, 595, 595 can only come from following the list.
    UneArquivosPdf({b, a}, QStringLiteral("Merge.pdf"), output);
    EXPECT_EQ(output, saida(QStringLiteral("Merge.pdf")));
    EXPECT_EQ(pageWidths(output), (std::vector<int>{kA5Width, kA4Width, kA4Width}));

    // The same name again replaces the older file.
    UneArquivosPdf({a, a}, QStringLiteral("Merge.pdf"), output);
    // Two copies of the two-page file make 4 pages. The older result had 3, so keeping it or
    // appending to it would give 3 or 7.
    EXPECT_EQ(pageWidths(output).size(), 4u);
}

TEST_F(UneArquivosPdfTest, SingleFileGivesACopyUnderTheNewName) {
    const QString a = makePdf(QStringLiteral("a.pdf"), 2, QPageSize::A4);
    QString output;
    UneArquivosPdf({a}, QStringLiteral("Danfe12052024103000.pdf"), output);
    EXPECT_EQ(output, saida(QStringLiteral("Danfe12052024103000.pdf")));
    EXPECT_EQ(pageWidths(output).size(), 2u);
}

TEST_F(UneArquivosPdfTest, OutputNameCannotLeaveTheTemporaryFolder) {
    const QString a = makePdf(QStringLiteral("a.pdf"), 1, QPageSize::A4);
    QString output;
    // The slash turns into a hyphen, so the name becomes ..-fora.pdf, a plain file name inside the
    // folder. A bare .. has no character to replace and still means the parent folder, so it has
    // to be refused.
    UneArquivosPdf({a}, QStringLiteral("../fora.pdf"), output);
    EXPECT_EQ(QFileInfo(output).absolutePath(), QFileInfo(os::TempFolder()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(output).fileName(), QStringLiteral("..-fora.pdf"));
    EXPECT_THROW(UneArquivosPdf({a}, QStringLiteral(".."), output), core::Exception);
}

TEST_F(UneArquivosPdfTest, FailureRaisesAndLeavesNothing) {
    // The valid file comes first in the lists below, so the merge meets the bad input only after a
    // good one.
    const QString a = makePdf(QStringLiteral("a.pdf"), 1, QPageSize::A4);
    QFile notPdf(path(QStringLiteral("texto.pdf")));
    ASSERT_TRUE(notPdf.open(QIODevice::WriteOnly));
    notPdf.write("isto não é um PDF");
    // Closing writes the text out before the merge reads the file.
    notPdf.close();

    // A recognisable value shows that the output argument is left alone when the merge fails. The
    // three failures are a missing input, an input that is not a PDF and an empty list.
    const QString untouched = QStringLiteral("(não alterado)");
    QString output = untouched;
    EXPECT_THROW(UneArquivosPdf({a, path(QStringLiteral("falta.pdf"))}, QStringLiteral("M1.pdf"), output),
                 core::Exception);
    EXPECT_THROW(UneArquivosPdf({a, notPdf.fileName()}, QStringLiteral("M2.pdf"), output), core::Exception);
    EXPECT_THROW(UneArquivosPdf({}, QStringLiteral("M3.pdf"), output), core::Exception);
    EXPECT_EQ(output, untouched);
    for (const char* name : {"M1.pdf", "M2.pdf", "M3.pdf"})
        EXPECT_FALSE(QFileInfo::exists(saida(QString::fromLatin1(name)))) << name;
}

// QDesktopServices calls the handler by its slot name, so this class needs Q_OBJECT and the moc
// include at the end of the file.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

using ArquivoTest = TempFolderFixture;

TEST_F(ArquivoTest, AbreArquivoOnlyWhenTheFileExists) {
    UrlRecorder recorder;
    // From here on file URLs go to the recorder and no desktop program starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    const QString file = makePdf(QStringLiteral("nota.pdf"), 1, QPageSize::A4);
    EXPECT_FALSE(AbreArquivo(path(QStringLiteral("falta.pdf"))));
    EXPECT_FALSE(AbreArquivo(tempFolder())); // a folder is not a file
    EXPECT_TRUE(AbreArquivo(file));
    // The handler is global and points to a local object. It is removed before the ASSERT, whose
    // early return would otherwise leave it registered for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.first().toLocalFile(), file);
}

// A small script named lp stands in for the print command and writes down the arguments it gets,
// one per line.
TEST_F(ArquivoTest, ImprimeArquivoSendsTheFileToLp) {
    const QString record = path(QStringLiteral("lp-args.txt"));
    const QString bin = path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile lp(QDir(bin).filePath(QStringLiteral("lp")));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    // QString::arg fills every %1 with the record path and leaves %s to printf. The script writes
    // to a .part file and renames it, so once the record exists it is complete.
    lp.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                 .arg(record)
                 .toUtf8());
    // The script is closed before use because Linux refuses to execute a file that is still open
    // for writing.
    lp.close();
    lp.setPermissions(lp.permissions() | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The folder goes in front so that this lp is found first. The old path stays behind it
    // because the script itself needs mv.
    qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);

    const QString file = makePdf(QStringLiteral("boleto.pdf"), 1, QPageSize::A4);
    EXPECT_FALSE(ImprimeArquivo(path(QStringLiteral("falta.pdf"))));
    EXPECT_TRUE(ImprimeArquivo(file));
    // Printing may return before lp has finished, so the record is polled every 20 ms for up to 5
    // seconds. If it never appears, the open below fails the test.
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(record) && timer.elapsed() < 5000)
        QThread::msleep(20);
    // Restored before the ASSERT, so a failure cannot leave the changed PATH to later tests.
    qputenv("PATH", oldPath);
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // The whole record is one line, so the path was the only argument.
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()), file + QLatin1Char('\n'));
}

TEST_F(ArquivoTest, ExecutaComoAdministradorRunsAndWaits) {
    const QString marker = path(QStringLiteral("feito"));
    // The quoted part must reach sh as a single argument after -c. The sleep delays the marker by
    // 0.2 seconds, so it can exist on return only if the call waited. Exit code 3 still counts as
    // success; false is for a program that cannot be started.
    EXPECT_TRUE(ExecutaComoAdministrador(QStringLiteral("/bin/sh"),
                                         QStringLiteral("-c \"sleep 0.2; touch '%1'; exit 3\"").arg(marker)));
    EXPECT_TRUE(QFileInfo::exists(marker)); // it was waited for; its exit code does not matter
    EXPECT_FALSE(ExecutaComoAdministrador(path(QStringLiteral("nao-existe")), QString()));
}

TEST(DllCarregavel, LoadsRealLibrariesAndKnowsTheBuiltInMerge) {
    // The first two names count as loadable without any such file being set up here. libm.so.6 is
    // found by the system loader, and the absolute path points to nothing.
    EXPECT_TRUE(DllCarregavel(QStringLiteral("PDFSplitMerge.DLL")));
    EXPECT_TRUE(DllCarregavel(QStringLiteral("pdfkit.dll")));
    EXPECT_TRUE(DllCarregavel(QStringLiteral("libm.so.6")));
    EXPECT_FALSE(DllCarregavel(QStringLiteral("/nao/existe/libnada.so")));
    InstalaComponentesPdf(true); // nothing to install: no message, no error
}

TEST(PastaEspecial, KnownAndUnknownFolders) {
    QString common;
    PastaDadosComuns(common);
    EXPECT_TRUE(QDir::isAbsolutePath(common));
    // Starts with text so that an empty result proves the string was cleared and not merely left
    // alone.
    QString unknown = QStringLiteral("x");
    PastaEspecial(0x7777, unknown);
    EXPECT_TRUE(unknown.isEmpty());
}

} // namespace

#include "test_Arquivos.moc"
