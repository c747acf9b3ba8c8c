// The page printer's preview on screen against its PDF: the picture the clerk sees holds each text
// where the PDF of the same document has it, letters neither spread apart nor run into the next field.

#include "platform/pageprinter/RDprint.h"
#include "platform/ui/ModalRunner.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QImage>
#include <QPrintPreviewWidget>
#include <gtest/gtest.h>

using namespace pageprinter;

namespace {

bool tinta(QRgb c) {
    return qGray(c) < 160;
}

// The white page's rectangle in the picture of the preview.
QRect paginaNaFigura(const QImage& figura) {
    QRect r;
    for (int y = 0; y < figura.height(); ++y)
        for (int x = 0; x < figura.width(); ++x)
            if (figura.pixel(x, y) == qRgb(255, 255, 255))
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST(RDprint, ThePreviewShowsEachTextWhereThePdfHasIt) {
    // A dense form as the layouts print it: 160 columns at 20 an inch, fields side by side, a text
    // at 12 an inch and an expanded one among them.
    TRDprint p;
    p.Destino = TRDprint::Saida::Impressora;
    p.OpcoesPreview.Preview = true;
    p.FonteTamanhoPadrao = Tamanho::S20cpp;
    p.TamanhoQteColunas = 160;
    p.TamanhoQteLinhas = 20;
    p.Abrir();
    p.Imp(2, 2, QStringLiteral("COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO"));
    p.Imp(2, 49, QStringLiteral("1101"));
    p.Imp(4, 2, QStringLiteral("00004321 - FRIGORIFICO FORNECEDOR LTDA"));
    p.Imp(4, 104, QStringLiteral("12.345.678/0001-95"));
    p.Imp(4, 148, QStringLiteral("02/03/2026"));
    p.ImpF(6, 144, QStringLiteral("000001"), comp12);
    p.ImpF(8, 60, QStringLiteral("ABC1D23"), expandido);
    for (int linha = 10; linha <= 14; ++linha) {
        p.Imp(linha, 2, QStringLiteral("9100%1").arg(linha));
        p.Imp(linha, 12, QStringLiteral("EMBALAGEM A VACUO 30X40 COM IMPRESSAO EM"));
        p.Imp(linha, 81, QStringLiteral("UN"));
        p.Imp(linha, 87, QStringLiteral("1000,5"));
        p.Imp(linha, 120, QStringLiteral("500,25"));
        p.Imp(linha, 136, QStringLiteral("12,0"));
    }
    QImage figura;
    ui::ScriptedModals modals;
    modals.Drive(QStringLiteral("RDprintPreview"), [&](QDialog& d) {
        // As the clerk first sees it on a 1366x768 screen: the whole page in view.
        d.resize(1366, 768);
        auto* previa = d.findChild<QPrintPreviewWidget*>();
        ASSERT_TRUE(previa);
        previa->fitInView();
        testsupport::SettleLayouts();
        figura = previa->grab().toImage().convertToFormat(QImage::Format_RGB32);
        testsupport::SavePicture(d, QStringLiteral("pageprinter"), QStringLiteral("previa.png"));
        d.accept();
    });
    ASSERT_TRUE(p.Fechar());
    ASSERT_FALSE(figura.isNull());

    // The PDF of the very document the preview showed (its margin included).
    const QString arquivo =
        testsupport::TestOutputPath(QStringLiteral("pageprinter"), QStringLiteral("previa.pdf"));
    GravaPdf(*p.UltimoDocumento(), arquivo);
    const auto paginas = testsupport::ReadPdf(arquivo);
    ASSERT_EQ(paginas.size(), 1u);
    const testsupport::PdfPage& pdf = paginas[0];
    ASSERT_GE(pdf.words.size(), 30u);

    const QRect pagina = paginaNaFigura(figura);
    ASSERT_GT(pagina.width(), 300);
    const double escala = pagina.width() / pdf.size.width();
    EXPECT_NEAR(pagina.height() / pdf.size.height(), escala, 0.02 * escala);
    constexpr int folga = 2; // pixels
    std::vector<QRect> caixas;
    for (const testsupport::PdfWord& w : pdf.words) {
        SCOPED_TRACE(w.text.toStdString());
        const QRect caixa = QRectF(pagina.left() + w.box.left() * escala, pagina.top() + w.box.top() * escala,
                                   w.box.width() * escala, w.box.height() * escala)
                                .toAlignedRect()
                                .adjusted(-folga, -folga, folga, folga);
        caixas.push_back(caixa);
        // The word's ink in the preview starts and ends where the PDF's word does.
        QRect tintaDaPalavra;
        for (int y = caixa.top(); y <= caixa.bottom(); ++y)
            for (int x = caixa.left(); x <= caixa.right(); ++x)
                if (figura.valid(x, y) && tinta(figura.pixel(x, y)))
                    tintaDaPalavra |= QRect(x, y, 1, 1);
        ASSERT_FALSE(tintaDaPalavra.isEmpty());
        EXPECT_LE(tintaDaPalavra.left() - caixa.left(), 2 * folga + 1);
        EXPECT_LE(caixa.right() - tintaDaPalavra.right(), 2 * folga + 1);
    }
    // No ink of the page lies outside the PDF's words: nothing spread past a field or into the next.
    int fora = 0;
    for (int y = pagina.top(); y <= pagina.bottom(); ++y)
        for (int x = pagina.left(); x <= pagina.right(); ++x)
            if (tinta(figura.pixel(x, y)) &&
                std::none_of(caixas.begin(), caixas.end(), [&](const QRect& c) { return c.contains(x, y); }))
                ++fora;
    EXPECT_LE(fora, 5);
}
