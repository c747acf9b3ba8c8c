// The conference DANFE of the demo's own sales: one document a page with its recipient, taxes,
// items, instalments and additional data (read back from the PDF, a picture of the first page in
// build/test-output/edocs_nfetxt/danfe_conferencia.png); an id without a visible NF-e is not in
// it; and the web emitter's run shows it before asking to transmit.

#include "NFeFixture.h"

#include "edocs/nfetxt/DanfeConferencia.h"
#include "edocs/nfetxt/U_NFe.h"
#include "framework/U_Preview.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

using namespace nfetexto;

namespace {

// The demo's sales of companies 1 and 2 (NF-e 9000001 and 9000002), and an id without an NF-e.
constexpr int kVendaEmpresa1 = 9000001;
constexpr int kVendaEmpresa2 = 9000002;
constexpr int kSemNFe = 9999991;

} // namespace

TEST_F(NFeTextoTest, TheConferenceDanfeShowsEachVisibleDocumentOnAPageOfItsOwn) {
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    xelpa::LimpaClausulaIn(edocs::kClausulaConferencia);
    for (int id : {kVendaEmpresa2, kSemNFe, kVendaEmpresa1})
        xelpa::InsereClausulaIn(edocs::kClausulaConferencia, id);
    auto documentos = edocs::AbreConferencia();
    ASSERT_EQ(documentos->RecordCount(), 2);

    auto relatorio = edocs::CriaDanfeConferencia(*documentos);
    const QString pdf =
        testsupport::TestOutputPath(QStringLiteral("edocs_nfetxt"), QStringLiteral("danfe.pdf"));
    ASSERT_EQ(report::PrintToPdf(*relatorio, pdf), 2);
    const auto paginas = testsupport::ReadPdf(pdf);
    ASSERT_EQ(paginas.size(), 2u);
    const QString primeira = paginas[0].text();
    for (const char* esperado :
         {"DANFE", "Frigorífico Demonstração Ltda", "Destinatário/Remetente", "CONTRAFILE BOVINO CONGELADO",
          "ACEM BOVINO CONGELADO", "300,0000", "4,5000", "1.350,00", "2.150,00", "1.075,00", "001", "002",
          "Produto inspecionado (SIF).", "Transportadora Rota Sul Ltda", "CAIXA"})
        EXPECT_TRUE(primeira.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                    << primeira.toStdString();
    // The documents by id: company 1's first, then company 2's.
    EXPECT_EQ(paginas[0].after(QStringLiteral("Série:")), QStringLiteral("1"));
    EXPECT_TRUE(paginas[1].text().contains(QStringLiteral("CONTRAFILE BOVINO CONGELADO")));
    EXPECT_NE(paginas[0].text(), paginas[1].text());

    report::PreparedReport prontas(*relatorio);
    EXPECT_TRUE(prontas.PageImage(0, 110).save(testsupport::TestOutputPath(
        QStringLiteral("edocs_nfetxt"), QStringLiteral("danfe_conferencia.png"))));

    xelpa::LimpaClausulaIn(edocs::kClausulaConferencia);
    xelpa::InsereClausulaIn(edocs::kClausulaConferencia, kSemNFe);
    EXPECT_FALSE(edocs::MostraDanfeConferencia()) << "nothing to show: no preview, nothing asked";
}

TEST_F(NFeTextoTest, TheWebEmittersRunShowsTheConferenceDanfeBeforeAskingToTransmit) {
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET id_nota_fiscal = %1 WHERE sequencial_nota_entrada = %2")
            .arg(kVendaEmpresa1)
            .arg(kNotaEmpresa));
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET tipo_emissor = 1, imprime_danfe_conferencia = 1, "
                       "ip_nfe = '10.0.0.5', porta_nfe = '8080' WHERE codigo_empresa = 1"));
    edocs::TF_NFe F_NFe;
    int paginas = 0;
    modals.Drive(QStringLiteral("F_Preview"), [&](QDialog& d) {
        auto& p = static_cast<xelpa::TF_Preview&>(d);
        paginas = p.Pages() ? p.Pages()->PageCount() : 0;
        p.B_Sair->click();
    });
    dialogs.Expect(QStringLiteral("NF-e(s) gerada(s) com sucesso!\rDeseja transmití-la(s)?"), ui::mrNo);
    edocs::TNronf nronf{};
    nronf[0] = kNotaEmpresa;
    F_NFe.gerarNFe(nronf, 1, QStringLiteral("ES"), -1, 1);
    EXPECT_EQ(paginas, 1);
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Arquivos().isEmpty());
}
