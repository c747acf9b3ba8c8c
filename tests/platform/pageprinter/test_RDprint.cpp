// The character-grid page printer: its text pages, raw ESC/P bytes (and their road through `lp`)
// and painted pages (width, pitch, left margin), what a discarded document leaves (nothing), the
// set-up dialog and the recognition of the caller's object.

#include "platform/core/Exception.h"
#include "platform/pageprinter/RDprint.h"
#include "platform/ui/ModalRunner.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pageprinter;

namespace {

TRDprint& AbrePagina(TRDprint& p, int colunas = 20, int linhas = 4) {
    p.Destino = TRDprint::Saida::Memoria;
    p.TamanhoQteColunas = colunas;
    p.TamanhoQteLinhas = linhas;
    p.Abrir();
    return p;
}

// Opens a document of that size that Fechar writes to a PDF of the tests' output; its path.
QString AbrePdf(TRDprint& p, const QString& nome, int colunas, int linhas) {
    const QString arquivo = testsupport::TestOutputPath(QStringLiteral("pageprinter"), nome);
    QFile::remove(arquivo);
    p.Destino = TRDprint::Saida::Pdf;
    p.Arquivo = arquivo;
    p.TamanhoQteColunas = colunas;
    p.TamanhoQteLinhas = linhas;
    p.Abrir();
    return arquivo;
}

QString TextoDe(const TRDprint& p) {
    return QString::fromUtf8(PaginasTexto(*p.UltimoDocumento()));
}

} // namespace

TEST(RDprint, TextPagesPlaceEachTextAtItsLineAndColumn) {
    TRDprint p;
    AbrePagina(p);
    p.Imp(1, 3, QStringLiteral("abc"));
    p.Imp(1, 4, QStringLiteral("XY")); // a later text covers the cells it shares
    p.ImpF(3, 1, QStringLiteral("Ação"), expandido | negrito);
    p.Imp(3, 10, QString()); // nothing
    p.Novapagina();
    p.Imp(2, 2, QStringLiteral("p2"));
    p.Novapagina(); // the empty page after the last is no page
    p.Fechar();
    EXPECT_EQ(TextoDe(p), QStringLiteral("  aXY\n\nAção\n\n\f\n p2\n\n\n\f"));
    EXPECT_EQ(p.UltimoDocumento()->paginas.size(), 2u);
    EXPECT_EQ(p.Entregues(), 1);
    EXPECT_FALSE(p.Aberto());
}

TEST(RDprint, OnlyFecharDeliversADiscardedDocumentLeavesNothing) {
    TRDprint p;
    AbrePagina(p);
    p.Imp(1, 1, QStringLiteral("metade"));
    p.Descartar();
    EXPECT_FALSE(p.Aberto());
    EXPECT_EQ(p.Entregues(), 0);
    EXPECT_THROW(p.Fechar(), core::Exception);
    EXPECT_THROW(p.Imp(1, 1, QStringLiteral("x")), core::Exception);

    // A new Abrir starts from an empty page: nothing of the abandoned one comes along.
    AbrePagina(p);
    p.Imp(1, 1, QStringLiteral("velho"));
    AbrePagina(p);
    p.Imp(2, 1, QStringLiteral("novo"));
    p.Fechar();
    EXPECT_EQ(TextoDe(p), QStringLiteral("\nnovo\n\n\n\f"));
}

TEST(RDprint, TextOutsideThePageIsRefusedNotLost) {
    TRDprint p;
    AbrePagina(p, 20, 4);
    EXPECT_THROW(p.Imp(5, 1, QStringLiteral("x")), core::Exception);
    EXPECT_THROW(p.Imp(0, 1, QStringLiteral("x")), core::Exception);
    EXPECT_THROW(p.Imp(1, 0, QStringLiteral("x")), core::Exception);
}

TEST(RDprint, RawBytesPositionTheHeadInThePagesPitch) {
    TRDprint p;
    p.FonteTamanhoPadrao = Tamanho::S20cpp;
    p.TamanhoQteLPP = Espacamento::Oito;
    AbrePagina(p, 160, 10);
    p.Imp(2, 21, QStringLiteral("São"));
    p.ImpF(2, 1, QStringLiteral("N"), expandido);
    p.Fechar();
    const QByteArray b = EscP(*p.UltimoDocumento());
    EXPECT_TRUE(b.startsWith(QByteArray("\x1b@\x1b\x30\x1b"
                                        "C\x0a",
                                        7)));
    // Line 2: one line feed, then column 1 (head at 0) expanded, then column 21 at one inch (60/60).
    const int n = b.indexOf(QByteArray("\x1b$\x00\x00", 4));
    const int s = b.indexOf(QByteArray("\x1b$\x3c\x00", 4));
    ASSERT_GT(n, 0);
    ASSERT_GT(s, n);
    EXPECT_EQ(b.count("\r\n"), 1);
    EXPECT_TRUE(b.mid(n, s - n).contains(QByteArray("\x1bW\x01", 3)));
    EXPECT_TRUE(b.mid(s).contains("Sao")); // accents dropped for the printer's table
    EXPECT_TRUE(b.endsWith(QByteArray("\r\f\x1b@")));
}

TEST(RDprint, PdfPageHasTheFormsSizeAndItsTexts) {
    TRDprint p;
    p.FonteTamanhoPadrao = Tamanho::S20cpp;
    const QString arquivo = AbrePdf(p, QStringLiteral("pagina.pdf"), 160, 66);
    p.Imp(1, 1, QStringLiteral("PRIMEIRA"));
    p.Imp(66, 141, QStringLiteral("ULTIMA"));
    p.Fechar();
    const auto paginas = testsupport::ReadPdf(arquivo);
    ASSERT_EQ(paginas.size(), 1u);
    // 160 columns at 20 an inch, 66 lines at 6 an inch: 8 x 11 inches.
    EXPECT_NEAR(paginas[0].size.width(), 576, 1);
    EXPECT_NEAR(paginas[0].size.height(), 792, 1);
    const auto* primeira = paginas[0].find(QStringLiteral("PRIMEIRA"));
    const auto* ultima = paginas[0].find(QStringLiteral("ULTIMA"));
    ASSERT_TRUE(primeira && ultima);
    EXPECT_LT(primeira->box.top(), 12);
    // Column 141 starts at 140/20 inches; six characters of 1/20 inch.
    EXPECT_NEAR(ultima->box.left(), 140 * 72.0 / 20, 2);
    EXPECT_NEAR(ultima->box.width(), 6 * 72.0 / 20, 2);
    EXPECT_GT(ultima->box.top(), 780);
}

TEST(RDprint, SetupTakesThePrinterAndCopiesOrChangesNothing) {
    TRDprint p;
    p.Impressora = QStringLiteral("antiga");
    {
        ui::ScriptedModals modals;
        modals.Drive(QStringLiteral("RDprintSetup"), [](QDialog& d) {
            d.findChild<QComboBox*>(QStringLiteral("CbImpressora"))
                ->setCurrentText(QStringLiteral("matricial"));
            d.findChild<QSpinBox*>(QStringLiteral("SpCopias"))->setValue(2);
            d.reject();
        });
        EXPECT_FALSE(p.Setup());
        EXPECT_TRUE(modals.Verify().isEmpty());
    }
    EXPECT_EQ(p.Impressora, QStringLiteral("antiga"));
    EXPECT_EQ(p.Copias, 1);
    {
        ui::ScriptedModals modals;
        modals.Drive(QStringLiteral("RDprintSetup"), [](QDialog& d) {
            d.findChild<QComboBox*>(QStringLiteral("CbImpressora"))
                ->setCurrentText(QStringLiteral("matricial"));
            d.findChild<QSpinBox*>(QStringLiteral("SpCopias"))->setValue(2);
            d.accept();
        });
        EXPECT_TRUE(p.Setup());
        EXPECT_TRUE(modals.Verify().isEmpty());
    }
    EXPECT_EQ(p.Impressora, QStringLiteral("matricial"));
    EXPECT_EQ(p.Copias, 2);
}

TEST(RDprint, TheCallersObjectIsRecognisedOnlyWhenItIsAPagePrinter) {
    TRDprint p;
    QObject outro;
    EXPECT_EQ(TRDprint::DoChamador(&p), &p);
    EXPECT_EQ(TRDprint::DoChamador(&outro), nullptr);
    EXPECT_EQ(TRDprint::DoChamador(nullptr), nullptr);
}

namespace {

// A stand-in `lp` first on PATH for the object's lifetime: it records its arguments (one a line)
// and the bytes it reads, and fails with a message when `falha` is set.
class LpDeTeste {
public:
    explicit LpDeTeste(bool falha = false) {
        const QString script = m_dir.filePath(QStringLiteral("lp"));
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/argumentos'\ncat > '%1/bytes'\n%2")
                    .arg(m_dir.path(),
                         falha ? QStringLiteral("echo 'lp: fila inexistente' >&2\nexit 1\n") : QString())
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~LpDeTeste() { qputenv("PATH", m_path); }
    QStringList Argumentos() const {
        return QString::fromUtf8(Le(QStringLiteral("argumentos"))).split(u'\n', Qt::SkipEmptyParts);
    }
    QByteArray Bytes() const { return Le(QStringLiteral("bytes")); }

private:
    QByteArray Le(const QString& nome) const {
        QFile f(m_dir.filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// The ink of a painted text: its bounding box on a white image, in pixels.
QRect Tinta(const QImage& imagem) {
    QRect caixa;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            if (qGray(imagem.pixel(x, y)) < 128)
                caixa |= QRect(x, y, 1, 1);
    return caixa;
}

QRect TintaDe(const Documento& doc, const Texto& texto, double dpi) {
    QImage imagem(int(doc.Largura() * dpi) + 1, int(doc.Altura() * dpi) + 1, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter painter(&imagem);
    Pagina pagina;
    pagina.textos.push_back(texto);
    PintaPagina(painter, doc, pagina, dpi);
    painter.end();
    return Tinta(imagem);
}

} // namespace

TEST(RDprint, TheRawRoadSendsTheEscPBytesToLp) {
    LpDeTeste lp;
    TRDprint p;
    p.Impressora = QStringLiteral("matricial");
    p.Copias = 2;
    p.TamanhoQteColunas = 20;
    p.TamanhoQteLinhas = 4;
    p.Abrir();
    p.Imp(2, 3, QStringLiteral("Razão"));
    EXPECT_TRUE(p.Fechar());
    EXPECT_EQ(lp.Argumentos(),
              (QStringList{QStringLiteral("-o"), QStringLiteral("raw"), QStringLiteral("-n"),
                           QStringLiteral("2"), QStringLiteral("-d"), QStringLiteral("matricial")}));
    EXPECT_EQ(lp.Bytes(), EscP(*p.UltimoDocumento()));
    EXPECT_TRUE(lp.Bytes().contains("Razao"));
    EXPECT_EQ(p.Entregues(), 1);

    // A queue that refuses the job: the error says so, and nothing counts as delivered.
    LpDeTeste recusa(true);
    p.Abrir();
    p.Imp(1, 1, QStringLiteral("x"));
    try {
        p.Fechar();
        ADD_FAILURE() << "no error";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("matricial"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("fila inexistente"))) << e.Message().toStdString();
    }
    EXPECT_EQ(p.Entregues(), 1);
    EXPECT_FALSE(p.Aberto());
}

TEST(RDprint, ThePaintedPageHoldsTextsPastTheDeclaredColumns) {
    // 80 columns at 17 an inch, with fields up to column 141 (as a form may have).
    TRDprint p;
    p.Destino = TRDprint::Saida::Memoria;
    p.FonteTamanhoPadrao = Tamanho::S17cpp;
    p.TamanhoQteColunas = 80;
    p.TamanhoQteLinhas = 10;
    p.Abrir();
    p.Imp(1, 130, QStringLiteral("001501"));
    p.ImpF(2, 141, QStringLiteral("XY"), expandido);
    p.Fechar();
    const Documento& d = *p.UltimoDocumento();
    // Column 141 starts at 140/17 inch; two expanded characters take 2/8.5 inch.
    EXPECT_NEAR(d.Largura(), 140 / 17.0 + 2 / 8.5, 1e-9);
    // A page whose texts stay within its columns keeps its declared width.
    Documento estreito = d;
    estreito.paginas = {Pagina{{Texto{1, 1, QStringLiteral("abc")}}}};
    EXPECT_NEAR(estreito.Largura(), 80 / 17.0, 1e-9);
}

TEST(RDprint, ExpandedAndCondensedTextsAreTheFontScaledToTheirPitch) {
    // On a page of 10 characters an inch: each character of a text fills its cell (the font
    // stretched or narrowed, not letter-spaced), and every pitch has the height of the page's.
    Documento doc;
    doc.colunas = 40;
    doc.linhas = 3;
    const double dpi = 300;
    const QRect normal = TintaDe(doc, Texto{1, 1, QStringLiteral("HHHH")}, dpi);
    const QRect expandidoH = TintaDe(doc, Texto{1, 1, QStringLiteral("H"), expandido}, dpi);
    const QRect condensado = TintaDe(doc, Texto{1, 1, QStringLiteral("HHHH"), comp20}, dpi);
    const QRect umNormal = TintaDe(doc, Texto{1, 1, QStringLiteral("H")}, dpi);
    ASSERT_FALSE(normal.isEmpty());
    // An expanded "H" is twice as wide as an ordinary one.
    EXPECT_NEAR(double(expandidoH.width()) / umNormal.width(), 2.0, 0.15);
    // Four condensed characters at 20 an inch take half the width of four ordinary ones.
    EXPECT_NEAR(double(condensado.width()) / normal.width(), 0.5, 0.08);
    // The same height in every pitch.
    EXPECT_NEAR(expandidoH.height(), normal.height(), 2);
    EXPECT_NEAR(condensado.height(), normal.height(), 2);
}

TEST(RDprint, TheLeftMarginMovesColumnOneOffThePapersEdge) {
    TRDprint p;
    // The default: none on a PDF file and a raw queue, a few millimetres through the spooler.
    p.Destino = TRDprint::Saida::Pdf;
    EXPECT_EQ(p.MargemEsquerdaEfetivaMm(), 0);
    p.Destino = TRDprint::Saida::Impressora;
    EXPECT_EQ(p.MargemEsquerdaEfetivaMm(), 0);
    p.UsaGerenciadorImpr = true;
    EXPECT_EQ(p.MargemEsquerdaEfetivaMm(), TRDprint::kMargemEsquerdaSpoolerMm);
    EXPECT_GT(TRDprint::kMargemEsquerdaSpoolerMm, 2);

    // Set: the PDF's column 1 starts that far from the edge and the page grows by it.
    p.MargemEsquerdaMm = 10;
    const QString arquivo = AbrePdf(p, QStringLiteral("margem.pdf"), 20, 6);
    p.Imp(1, 1, QStringLiteral("PRIMEIRA"));
    p.Fechar();
    const auto paginas = testsupport::ReadPdf(arquivo);
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_NEAR(paginas[0].size.width(), 2 * 72 + 10 * testsupport::kPointsPerMm, 1);
    const auto* primeira = paginas[0].find(QStringLiteral("PRIMEIRA"));
    ASSERT_TRUE(primeira);
    EXPECT_NEAR(primeira->box.left(), 10 * testsupport::kPointsPerMm, 2);

    // Raw bytes: every head position moves by the margin (10 mm is 24 sixtieths of an inch).
    Documento doc = *p.UltimoDocumento();
    EXPECT_TRUE(EscP(doc).contains(QByteArray("\x1b$\x18\x00", 4)));
    // Text pages know no margin.
    EXPECT_TRUE(PaginasTexto(doc).startsWith("PRIMEIRA\n"));

    // The set-up dialog shows the margin and takes a new one.
    ui::ScriptedModals modals;
    modals.Drive(QStringLiteral("RDprintSetup"), [](QDialog& d) {
        auto* margem = d.findChild<QDoubleSpinBox*>(QStringLiteral("SpMargem"));
        EXPECT_EQ(margem->value(), 10);
        margem->setValue(3.5);
        d.accept();
    });
    EXPECT_TRUE(p.Setup());
    EXPECT_EQ(p.MargemEsquerdaMm, 3.5);
}
