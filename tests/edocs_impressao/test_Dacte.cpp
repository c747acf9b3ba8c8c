// The conference DACTE and the manual CT-e print over the demo's own CT-e of two trips: the values
// in the system's masks, each CT-e its own documents, components and vehicles, the stamp on the
// conference only, a paper document by its issuer and series/number; pictures of every page.
#include "edocs/eDoc/U_eDoc_Impressao_Dacte.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Printables.h"
#include "platform/report/Render.h"
#include "support/DemoFixture.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

using namespace edocs;

namespace {

class DacteDemoTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped())
            return;
        Sessao();
    }
    static void Chave(int chave, std::initializer_list<int> ids) {
        xelpa::LimpaClausulaIn(chave);
        for (int id : ids)
            xelpa::InsereClausulaIn(chave, id);
    }
    // The pages' texts; each page saved as a picture `figura`_N.png.
    static std::vector<testsupport::PdfPage> Paginas(report::Report& r, const QString& figura) {
        report::PreparedReport paginas(r);
        for (int i = 0; i < paginas.PageCount(); ++i)
            EXPECT_TRUE(paginas.PageImage(i, 110).save(testsupport::TestOutputPath(
                QStringLiteral("edocs_impressao"), QStringLiteral("%1_%2.png").arg(figura).arg(i + 1))));
        const QString pdf =
            testsupport::TestOutputPath(QStringLiteral("edocs_impressao"), figura + QStringLiteral(".pdf"));
        EXPECT_EQ(paginas.SaveToPdf(pdf), paginas.PageCount());
        return testsupport::ReadPdf(pdf);
    }
};

bool Contem(const testsupport::PdfPage& p, const QString& t) {
    return p.text().contains(t);
}

} // namespace

TEST_F(DacteDemoTest, ConferenciaDasViagensDaDemonstracao) {
    Chave(5, {920202, 920201});
    Chave(25, {});
    const auto ctes = AbreDacteConferencia(false);
    ASSERT_EQ(ctes->RecordCount(), 2);
    EXPECT_EQ(ctes->FieldByName(QStringLiteral("VALOR_TOTAL_CARGA")).DisplayText(), u"98.500,00");
    EXPECT_EQ(ctes->FieldByName(QStringLiteral("ICMS_ALIQUOTA")).DisplayText(), u"12,00");
    EXPECT_TRUE(AbreDacteConferencia(true)->IsEmpty());

    const auto relatorio = CriaDacteConferencia(*ctes, false);
    EXPECT_EQ(relatorio->Name, u"DacteConferencia");
    const auto paginas = Paginas(*relatorio, QStringLiteral("dacte_conferencia"));
    ASSERT_EQ(paginas.size(), 2u);
    const testsupport::PdfPage& p1 = paginas[0];
    const testsupport::PdfPage& p2 = paginas[1];
    // CT-e 101 by number first: its two components and the tariff they leave of the total, its
    // tractor and trailer, its driver; the stamp; each CT-e on a sheet of its own.
    for (const char* t : {"DACTE", "Frigorífico Demonstração Ltda", "CNPJ: 11.222.333/0001-81", "101",
                          "Frete peso 1.700,00", "Pedágio 150,00", "TARIFA 0,00", "1.850,00", "98.500,00",
                          "222,00", "12,00", "Cavalo Mecânico FRG1D23", "Reboque Não Aplicável FRG9K88",
                          "Carlos Estradeiro - CPF: 529.982.247-25", "Supermercado Bom Preço Londrina Ltda",
                          "Conferência", "1/1", "18.250,5000 KG", "CARNE BOVINA CONGELADA"})
        EXPECT_TRUE(Contem(p1, QString::fromUtf8(t))) << t << "\n" << p1.text().toStdString();
    EXPECT_FALSE(Contem(p1, QStringLiteral("FRG4R56")));
    for (const char* t : {"102", "Frete valor 2.310,40", "FRG4R56", "Paulo Rodoviário", "1/1"})
        EXPECT_TRUE(Contem(p2, QString::fromUtf8(t))) << t << "\n" << p2.text().toStdString();
    EXPECT_FALSE(Contem(p2, QStringLiteral("FRG1D23")));
    // The NF-e carried, by its key and number.
    const QString chave =
        Scalar(QStringLiteral("SELECT chave_acesso FROM xelpa_fis.cte_documento WHERE id_cte = 920202"));
    ASSERT_EQ(chave.size(), 44);
    EXPECT_TRUE(Contem(p2, QStringLiteral("CHAVE: %1 NF %2").arg(chave, chave.mid(25, 9))))
        << p2.text().toStdString();
}

TEST_F(DacteDemoTest, OImpressoManualNaoLevaATarja) {
    // A paper invoice carried: its issuer (the sender) and series/number, no key line.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.cte_documento (id_cte, modelo, numero_documento, serie, valor_total) "
        "VALUES (920201, '01', 4321, '2', 500)"));
    Chave(25, {920201});
    const auto ctes = AbreDacteConferencia(true);
    ASSERT_EQ(ctes->RecordCount(), 1);
    const auto relatorio = CriaDacteConferencia(*ctes, true);
    EXPECT_EQ(relatorio->Name, u"ppRCT");
    const auto paginas = Paginas(*relatorio, QStringLiteral("dacte_manual"));
    ASSERT_EQ(paginas.size(), 1u);
    const QString t = paginas[0].text();
    EXPECT_TRUE(t.contains(u"CONHECIMENTO DE TRANSPORTE")) << t.toStdString();
    EXPECT_TRUE(t.contains(u"NF 11.222.333/0001-81 2/4321")) << t.toStdString();
    EXPECT_FALSE(t.contains(u"CHAVE:"));
    EXPECT_FALSE(t.contains(u"Conferência"));

    // Sixty documents take two sheets, each saying which of the two it is.
    Sql(QStringLiteral("INSERT INTO xelpa_fis.cte_documento (id_cte, modelo, numero_documento, serie) "
                       "SELECT 920201, '01', 5000 + g, '2' FROM generate_series(1, 60) g"));
    const auto mais = AbreDacteConferencia(true);
    const auto longo = CriaDacteConferencia(*mais, true);
    report::PreparedReport folhas(*longo);
    ASSERT_EQ(folhas.PageCount(), 2);
    QStringList rotulos;
    longo->FindBand(report::BandKind::PageHeader)->AfterPrint += [&rotulos](report::Band& b) {
        for (const auto& p : b.Printables())
            if (auto* l = dynamic_cast<report::Label*>(p.get()); l && l->Caption.contains(u'/'))
                rotulos << l->Caption;
    };
    report::PreparedReport outra(*longo);
    EXPECT_EQ(rotulos, (QStringList{"1/2", "2/2"}));
}
