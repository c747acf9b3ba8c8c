// The service-invoice conference report over the demo's NFS-e: one page with the issuer and its
// logo, the taker, the services with their ISS, the instalments, the values and the observations,
// every number with its mask (read back from the PDF; a picture of the page in
// build/test-output/edocs_nfse/relatorio_nfse.png); an id without a visible invoice is not in it;
// the logo is loaded once, and only into a printed image.

#include "edocs/nfetxt/RelatorioNFSe.h"
#include "edocs_nfse/FixtureNFSe.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/report/Printables.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "support/DemoFixture.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using nfsetest::kNFSeDemo;
// An id with no invoice.
constexpr int kSemNota = 9999991;
constexpr int kChave = 5;

class RelatorioNFSeTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped())
            return;
        // A logo for the head office: a dark square with a light band.
        QImage logo(120, 120, QImage::Format_RGB32);
        logo.fill(QColor(20, 60, 110));
        QPainter(&logo).fillRect(0, 50, 120, 20, QColor(230, 230, 230));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        db::Query q;
        q.SQL().SetText(
            QStringLiteral("UPDATE XELPA_FIS.EMPRESA SET LOGOTIPO = :LOGO WHERE CODIGO_EMPRESA = 1"));
        q.ParamByName(QStringLiteral("LOGO")).SetAsBlob(png);
        q.ExecSQL();
        xelpa::LimpaClausulaIn(kChave);
        for (int id : {kSemNota, kNFSeDemo})
            xelpa::InsereClausulaIn(kChave, id);
    }
    static report::Image& Logo(report::Report& r) {
        for (const auto& p : r.FindBand(report::BandKind::PageHeader)->Printables())
            if (p->Name == u"ppImage5")
                return static_cast<report::Image&>(*p);
        throw std::runtime_error("no ppImage5");
    }
};

} // namespace

TEST_F(RelatorioNFSeTest, UmaPaginaPorNotaComTomadorServicosParcelasEValores) {
    auto documentos = edocs::AbreConferenciaNFSe(kChave);
    ASSERT_EQ(documentos->RecordCount(), 1);
    auto relatorio = edocs::CriaRelatorioNFSe(*documentos);
    const QString pdf =
        testsupport::TestOutputPath(QStringLiteral("edocs_nfse"), QStringLiteral("relatorio_nfse.pdf"));
    ASSERT_EQ(report::PrintToPdf(*relatorio, pdf), 1);
    const auto paginas = testsupport::ReadPdf(pdf);
    ASSERT_EQ(paginas.size(), 1u);
    const QString texto = paginas[0].text();
    for (const char* esperado : {"NFS-e",
                                 "Frigorífico Demonstração Ltda",
                                 "11.222.333/0001-81",
                                 "123456",
                                 "85900-000 - Toledo - PR",
                                 "Supermercado Bom Preço Londrina Ltda",
                                 "23.678.901/0001-32",
                                 "86070-000",
                                 "Londrina",
                                 "MANUTENÇÃO PREVENTIVA DE CÂMARA FRIA",
                                 "SUBSTITUIÇÃO DE VEDAÇÃO DE PORTA FRIGORÍFICA",
                                 "8,00",
                                 "180,00",
                                 "1.440,00",
                                 "2,50",
                                 "36,00",
                                 "24,00",
                                 "2.400,00",
                                 "60,00",
                                 "15,60",
                                 "72,00",
                                 "001",
                                 "002",
                                 "003",
                                 "800,00",
                                 "1401",
                                 "contrato 18/2026."})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_TRUE(texto.contains(u"101 Série: 1")) << texto.toStdString();
    // Nothing raw: no column name and no number without its mask.
    for (const char* cru : {"VALOR_", "TOMADOR_", "1440.00", "2400"})
        EXPECT_FALSE(texto.contains(QString::fromLatin1(cru))) << cru << "\n" << texto.toStdString();

    report::PreparedReport prontas(*relatorio);
    EXPECT_TRUE(prontas.PageImage(0, 110).save(
        testsupport::TestOutputPath(QStringLiteral("edocs_nfse"), QStringLiteral("relatorio_nfse.png"))));

    xelpa::LimpaClausulaIn(kChave);
    xelpa::InsereClausulaIn(kChave, kSemNota);
    EXPECT_TRUE(edocs::AbreConferenciaNFSe(kChave)->IsEmpty());
}

TEST_F(RelatorioNFSeTest, OLogoECarregadoUmaVezESoNumaImagemImpressa) {
    const QImage esperado = xelpa::LogotipoEmpresa();
    ASSERT_FALSE(esperado.isNull());
    for (const bool impressa : {true, false}) {
        auto documentos = edocs::AbreConferenciaNFSe(kChave);
        auto relatorio = edocs::CriaRelatorioNFSe(*documentos);
        report::Image& logo = Logo(*relatorio);
        logo.Enabled = impressa;
        report::PreparedReport primeira(*relatorio);
        EXPECT_EQ(logo.Tag, impressa ? 1 : 0);
        EXPECT_EQ(logo.Picture.isNull(), !impressa);
        if (!impressa)
            continue;
        EXPECT_EQ(logo.Picture.size(), esperado.size());
        // Printed again, the picture already loaded stays (a cleared one is not read anew).
        logo.Picture = QImage();
        report::PreparedReport segunda(*relatorio);
        EXPECT_TRUE(logo.Picture.isNull());
    }
}
