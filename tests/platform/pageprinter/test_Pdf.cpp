// The page printer's own PDF read back by other programs: a file whose cross-reference table holds
// every object where it is, each text on its page, line and column in the standard Courier font its
// attributes ask for (accented letters kept, a character the font's encoding lacks as '?'), underlined
// texts with a line below, and the writer's failures.

#include "platform/core/Exception.h"
#include "platform/pageprinter/RDprint.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace pageprinter;

namespace {

// A poppler tool's standard output; fails the test when it fails or complains.
QByteArray Ferramenta(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    const QByteArray erros = p.readAllStandardError();
    EXPECT_TRUE(erros.isEmpty()) << programa.toStdString() << ": " << erros.toStdString();
    return p.readAllStandardOutput();
}

// Each text's font, as pdftohtml reads it.
std::map<QString, QString> FontesDosTextos(const QString& arquivo) {
    const QString xml = QString::fromUtf8(Ferramenta(
        QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-stdout"), QStringLiteral("-i"),
                                      QStringLiteral("-fontfullname"), arquivo}));
    std::map<QString, QString> familias, out;
    static const QRegularExpression fonte(
        QStringLiteral(R"re(<fontspec id="(\d+)"[^>]* family="([^"]+)")re"));
    for (auto it = fonte.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        familias[m.captured(1)] = m.captured(2);
    }
    static const QRegularExpression texto(
        QStringLiteral(R"re(<text [^>]*font="(\d+)"[^>]*>(?:<[bi]>)*([^<]*))re"));
    for (auto it = texto.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        out[m.captured(2).trimmed()] = familias[m.captured(1)];
    }
    return out;
}

// Whether some row of the page's picture within the box is ink across nearly all of its width.
bool TemLinhaCorrida(const QImage& pagina, const QRectF& caixaEmPontos, double pixelsPorPonto) {
    const QRect caixa =
        QRectF(caixaEmPontos.topLeft() * pixelsPorPonto, caixaEmPontos.size() * pixelsPorPonto)
            .toAlignedRect()
            .adjusted(0, 0, 0, 2);
    for (int y = caixa.top(); y <= caixa.bottom(); ++y) {
        int tinta = 0;
        for (int x = caixa.left(); x <= caixa.right(); ++x)
            if (pagina.valid(x, y) && qGray(pagina.pixel(x, y)) < 128)
                ++tinta;
        if (tinta >= 0.9 * caixa.width())
            return true;
    }
    return false;
}

} // namespace

TEST(RDprint, TheWrittenPdfIsSoundAndCarriesEveryTextInItsFont) {
    const QString arquivo =
        testsupport::TestOutputPath(QStringLiteral("pageprinter"), QStringLiteral("textos.pdf"));
    QFile::remove(arquivo);
    TRDprint p;
    p.Destino = TRDprint::Saida::Pdf;
    p.Arquivo = arquivo;
    p.TamanhoQteColunas = 80;
    p.TamanhoQteLinhas = 12;
    p.Abrir();
    p.Imp(1, 1, QStringLiteral("Ação São João ÇÃÕÉÊÍÓÚÜ"));
    p.ImpF(2, 1, QStringLiteral("NEGRITO"), negrito);
    p.ImpF(2, 20, QStringLiteral("ITALICO"), italico);
    p.ImpF(2, 40, QStringLiteral("AMBOS"), negrito | italico);
    p.ImpF(3, 1, QStringLiteral("SUBLINHADO"), sublinhado);
    p.Imp(3, 20, QStringLiteral("LIVRE"));
    p.Imp(4, 1, QStringLiteral("(67) C:\\temp €5"));
    // A letter outside the encoding is '?'; one whose accent comes apart is composed first.
    p.Imp(5, 1, QStringLiteral("Łódź Jose\u0301"));
    p.ImpF(6, 1, QStringLiteral("LARGO"), expandido);
    p.ImpF(6, 30, QStringLiteral("ESTREITO"), comp17);
    p.Novapagina();
    p.Imp(12, 3, QStringLiteral("SEGUNDA página"));
    ASSERT_TRUE(p.Fechar());

    // The file as written: a header, every object where the cross-reference table says it starts,
    // and that table where the trailer points.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-1.4\n"));
    EXPECT_TRUE(pdf.endsWith("%%EOF\n"));
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    ASSERT_GT(startxref, 0);
    const qsizetype xref = pdf.mid(startxref + 10).split('\n').value(0).toLongLong();
    ASSERT_TRUE(pdf.mid(xref).startsWith("xref\n0 "));
    const QList<QByteArray> linhas = pdf.mid(xref).split('\n');
    const int objetos = linhas.value(1).split(' ').value(1).toInt();
    ASSERT_GT(objetos, 10);
    EXPECT_EQ(linhas.value(2), QByteArray("0000000000 65535 f "));
    for (int i = 1; i < objetos; ++i) {
        const QByteArray entrada = linhas.value(2 + i);
        ASSERT_EQ(entrada.size(), 19) << i; // 20 bytes with the line's end
        EXPECT_TRUE(entrada.endsWith(" 00000 n ")) << i;
        EXPECT_TRUE(pdf.mid(entrada.left(10).toLongLong()).startsWith(QByteArray::number(i) + " 0 obj\n"))
            << i;
    }
    EXPECT_TRUE(pdf.contains("/Size " + QByteArray::number(objetos) + " /Root 1 0 R"));
    // Every stream's length is its bytes'.
    static const QRegularExpression stream(QStringLiteral("/Length (\\d+) >>\nstream\n"));
    const QString latin = QString::fromLatin1(pdf);
    int streams = 0;
    for (auto it = stream.globalMatch(latin); it.hasNext(); ++streams) {
        const auto m = it.next();
        EXPECT_EQ(latin.mid(m.capturedEnd() + m.captured(1).toInt(), 10), QStringLiteral("\nendstream"));
    }
    EXPECT_EQ(streams, 2);

    // Read back: two pages of 8 x 2 inches, each text at its line and column, as wide as its
    // characters in its pitch.
    const auto paginas = testsupport::ReadPdf(arquivo);
    ASSERT_EQ(paginas.size(), 2u);
    for (const auto& pagina : paginas) {
        EXPECT_NEAR(pagina.size.width(), 576, 0.5);
        EXPECT_NEAR(pagina.size.height(), 144, 0.5);
    }
    struct Esperado {
        std::size_t pagina;
        const char* palavra;
        int linha, coluna;
        double largura; // points
    };
    const Esperado esperados[] = {
        {0, "Ação", 1, 1, 4 * 7.2},
        {0, "João", 1, 10, 4 * 7.2},
        {0, "ÇÃÕÉÊÍÓÚÜ", 1, 15, 9 * 7.2},
        {0, "NEGRITO", 2, 1, 7 * 7.2},
        {0, "AMBOS", 2, 40, 5 * 7.2},
        {0, "SUBLINHADO", 3, 1, 10 * 7.2},
        {0, "(67)", 4, 1, 4 * 7.2},
        {0, "C:\\temp", 4, 6, 7 * 7.2},
        {0, "€5", 4, 14, 2 * 7.2},
        {0, "?ód?", 5, 1, 4 * 7.2},
        {0, "José", 5, 6, 4 * 7.2},
        {0, "LARGO", 6, 1, 5 * 14.4},
        {0, "ESTREITO", 6, 30, 8 * 72 / 17.0},
        {1, "página", 12, 11, 6 * 7.2},
    };
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(e.palavra);
        const auto* w = paginas[e.pagina].find(QString::fromUtf8(e.palavra));
        ASSERT_TRUE(w);
        EXPECT_NEAR(w->box.left(), (e.coluna - 1) * 7.2, 0.05);
        EXPECT_NEAR(w->box.width(), e.largura, 0.05);
        EXPECT_GE(w->box.top(), (e.linha - 1) * 12.0 - 0.5);
        EXPECT_LE(w->box.bottom(), e.linha * 12.0 + 0.5);
    }

    // The standard fonts, none embedded, each text in the one its attributes ask for.
    const QString fontes = QString::fromUtf8(Ferramenta(QStringLiteral("pdffonts"), {arquivo}));
    for (const char* nome : {"Courier ", "Courier-Bold ", "Courier-Oblique ", "Courier-BoldOblique "}) {
        static const QRegularExpression espacos(QStringLiteral(" +"));
        const QString linha = fontes.split(u'\n')
                                  .filter(QRegularExpression(QStringLiteral("^") + QLatin1String(nome)))
                                  .value(0);
        EXPECT_EQ(linha.split(espacos).mid(1, 5).join(u' '), QStringLiteral("Type 1 WinAnsi no no")) << nome;
    }
    auto familias = FontesDosTextos(arquivo);
    EXPECT_EQ(familias[QStringLiteral("NEGRITO")].toStdString(), "Courier-Bold");
    EXPECT_EQ(familias[QStringLiteral("ITALICO")].toStdString(), "Courier-Oblique");
    EXPECT_EQ(familias[QStringLiteral("AMBOS")].toStdString(), "Courier-BoldOblique");
    EXPECT_EQ(familias[QStringLiteral("LIVRE")].toStdString(), "Courier");

    // The underlined text has a line across it; the plain one beside it has none.
    QTemporaryDir dir;
    Ferramenta(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-gray"), QStringLiteral("-f"),
                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                arquivo, dir.filePath(QStringLiteral("pagina"))});
    const QImage imagem(dir.filePath(QStringLiteral("pagina.pgm")));
    ASSERT_FALSE(imagem.isNull());
    EXPECT_TRUE(TemLinhaCorrida(imagem, paginas[0].find(QStringLiteral("SUBLINHADO"))->box, 2));
    EXPECT_FALSE(TemLinhaCorrida(imagem, paginas[0].find(QStringLiteral("LIVRE"))->box, 2));
}

TEST(RDprint, APdfThatCannotBeWrittenSaysSoAndLeavesNoFile) {
    Documento doc;
    doc.paginas = {Pagina{{Texto{1, 1, QStringLiteral("x")}}}};
    QTemporaryDir dir;
    const QString semPasta = dir.filePath(QStringLiteral("nenhuma/pasta.pdf"));
    try {
        GravaPdf(doc, semPasta);
        ADD_FAILURE() << "no error";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não foi possível gravar o PDF %1.").arg(semPasta));
    }
    EXPECT_FALSE(QFile::exists(semPasta));

    Documento semLinhas = doc;
    semLinhas.linhas = 0;
    const QString arquivo = dir.filePath(QStringLiteral("vazio.pdf"));
    try {
        GravaPdf(semLinhas, arquivo);
        ADD_FAILURE() << "no error";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Tamanho de página inválido para o PDF."));
    }
    EXPECT_FALSE(QFile::exists(arquivo));
}
