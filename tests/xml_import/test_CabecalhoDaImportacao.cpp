// The header's checks every road keeps, on the import road: a document whose total is negative is
// refused with the register's own text before anything is written, on screen and on the batch.

#include "GravacaoTeste.h"
#include "inbound_invoice/VerificacaoCabecalho.h"

using namespace xml_import_teste;

TEST_F(GravacaoTest, UmTotalNegativoERecusadoComoNoCadastro) {
    QByteArray xml = Fixture("42220575277525000178550030000292481295366801-procNFe.xml");
    ASSERT_TRUE(xml.contains("<vNF>64237.04</vNF>"));
    xml.replace("<vNF>64237.04</vNF>", "<vNF>-64237.04</vNF>");
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "screen");
        ImportadorXml& i = Carrega(true, batch, xml);
        GravacaoImportacaoXml gravacao(i);
        if (!batch)
            dialogs.Expect(xelpa::kTotalNegativo);
        EXPECT_EQ(S(Recusa([&] { gravacao.B_GravaClick(Tela()); })),
                  batch ? S(xelpa::kTotalNegativo) : std::string("<abort>"));
        EXPECT_EQ(Notas(), 0);
    }
    EXPECT_EQ(dialogs.Pending(), 0);
}
