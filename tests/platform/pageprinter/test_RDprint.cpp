// The character-grid page printer: its text pages, raw ESC/P bytes and PDF, what a discarded
// document leaves (nothing), the set-up dialog and the recognition of the caller's object.

#include "platform/core/Exception.h"
#include "platform/pageprinter/RDprint.h"
#include "platform/ui/ModalRunner.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QComboBox>
#include <QSpinBox>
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
    const QString arquivo =
        testsupport::TestOutputPath(QStringLiteral("pageprinter"), QStringLiteral("pagina.pdf"));
    QFile::remove(arquivo);
    p.Destino = TRDprint::Saida::Pdf;
    p.Arquivo = arquivo;
    p.TamanhoQteColunas = 160;
    p.TamanhoQteLinhas = 66;
    p.Abrir();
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
