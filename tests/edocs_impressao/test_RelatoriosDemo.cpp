// The console's own reports over the demo installation, with pictures of every page. The conference
// DACTE and the manual CT-e print of the demo's CT-e of two trips: the values in the system's
// masks, each CT-e its own documents, components and vehicles, the stamp on the conference only, a
// paper document by its issuer and series/number. The delivery receipt of the head office's sale:
// its receivables, the payment receipt at the foot and the traceability of its slaughter lots.
#include "PaginasRelatorio.h"
#include "edocs/eDoc/U_eDoc_Impressao_Dacte.h"
#include "edocs/eDoc/U_eDoc_Impressao_Recibos.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Printables.h"
#include "platform/report/Render.h"
#include "support/DemoFixture.h"

using namespace edocs;

namespace {

class RelatoriosDemoTest : public registro::DemoTest {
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
};

bool Contem(const testsupport::PdfPage& p, const QString& t) {
    return p.text().contains(t);
}

} // namespace

TEST_F(RelatoriosDemoTest, ConferenciaDasViagensDaDemonstracao) {
    Chave(5, {920202, 920201});
    Chave(25, {});
    const auto ctes = AbreDacteConferencia(false);
    ASSERT_EQ(ctes->RecordCount(), 2);
    EXPECT_EQ(ctes->FieldByName(QStringLiteral("VALOR_TOTAL_CARGA")).DisplayText(), u"98.500,00");
    EXPECT_EQ(ctes->FieldByName(QStringLiteral("ICMS_ALIQUOTA")).DisplayText(), u"12,00");
    EXPECT_TRUE(AbreDacteConferencia(true)->IsEmpty());

    const auto relatorio = CriaDacteConferencia(*ctes, false);
    EXPECT_EQ(relatorio->Name, u"DacteConferencia");
    const auto paginas = impressaotest::Paginas(*relatorio, QStringLiteral("dacte_conferencia"));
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

TEST_F(RelatoriosDemoTest, OImpressoManualNaoLevaATarja) {
    // A paper invoice carried: its issuer (the sender) and series/number, no key line.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.cte_documento (id_cte, modelo, numero_documento, serie, valor_total) "
        "VALUES (920201, '01', 4321, '2', 500)"));
    Chave(25, {920201});
    const auto ctes = AbreDacteConferencia(true);
    ASSERT_EQ(ctes->RecordCount(), 1);
    const auto relatorio = CriaDacteConferencia(*ctes, true);
    EXPECT_EQ(relatorio->Name, u"ppRCT");
    const auto paginas = impressaotest::Paginas(*relatorio, QStringLiteral("dacte_manual"));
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

TEST_F(RelatoriosDemoTest, ComprovanteComTitulosReciboDePagamentoERastreabilidade) {
    Chave(1, {9000101});
    Chave(13, {});
    const auto quebras = AbreQuebrasComprovante(13);
    ASSERT_EQ(quebras->RecordCount(), 2);
    const auto relatorio = CriaComprovanteEntrega(*quebras);
    const auto paginas = impressaotest::Paginas(*relatorio, QStringLiteral("comprovante_demo"));
    ASSERT_EQ(paginas.size(), 2u);
    const QString vence1 = QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy"));
    const QString vence2 = QDate::currentDate().addDays(60).toString(QStringLiteral("dd/MM/yyyy"));
    // Both copies with the receivables; one payment receipt at the foot of the page.
    const QString p1 = paginas[0].text();
    for (const QString& t :
         {QStringLiteral("1a. Via"), QStringLiteral("2a. Via"), QStringLiteral("Valor Total: 2.150,00"),
          QStringLiteral("Títulos a receber: 1/1 %1 1.075,00 1/2 %2 1.075,00").arg(vence1, vence2),
          QStringLiteral("RECIBO DE PAGAMENTO Recebemos de Supermercado Bom Preço Londrina Ltda "
                         "(23.678.901/0001-32) a importância de R$ 2.150,00, referente à NF-e 2.")})
        EXPECT_TRUE(p1.contains(t)) << t.toStdString() << "\n" << p1.toStdString();
    EXPECT_EQ(p1.count(u"Títulos a receber:"), 2);
    EXPECT_EQ(p1.count(u"RECIBO DE PAGAMENTO"), 1);
    EXPECT_FALSE(p1.contains(u"RASTREABILIDADE"));
    // The lots on a page of their own, without the payment receipt: per lot and product, the
    // weight of its boxes at the order's unit value.
    const QString p2 = paginas[1].text();
    for (const char* t : {"RASTREABILIDADE DOS LOTES DE ABATE", "Supermercado Bom Preço Londrina Ltda",
                          "BOVINO 87", "CARNE BOVINA DIANTEIRO CONGELADO 160,000 4,50 720,00",
                          "PICANHA BOVINA RESFRIADA 200,000 4,00 800,00", "BOVINO 88",
                          "CARNE BOVINA DIANTEIRO CONGELADO 140,000 4,50 630,00"})
        EXPECT_TRUE(p2.contains(QString::fromUtf8(t))) << t << "\n" << p2.toStdString();
    EXPECT_FALSE(p2.contains(u"RECIBO DE PAGAMENTO"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(DISTINCT numero) FROM xelpa.clausula_in WHERE chave = 13 "
                                   "AND numero = 940001")),
              1);

    // A company that prints neither: the receipts alone.
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET imp_rastreab_comprov_entrega = 0, "
                       "imprime_recibo_pgto_entrega = 0 WHERE codigo_empresa = 1"));
    Chave(13, {});
    const auto sem = CriaComprovanteEntrega(*quebras);
    const auto so = impressaotest::Paginas(*sem, QStringLiteral("comprovante_demo_sem_recibo"));
    ASSERT_EQ(so.size(), 1u);
    EXPECT_FALSE(so[0].text().contains(u"RECIBO DE PAGAMENTO"));
    EXPECT_TRUE(so[0].text().contains(u"Títulos a receber:"));
}
