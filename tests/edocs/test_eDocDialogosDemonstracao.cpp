// The EPEC documents' dialog and the observation dialog over the demo installation, as a clerk
// finds them on a 1366×768 screen: the demo companies' own NF-e waiting in EPEC, and the demo
// sale's note with its delivery instructions.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocContingenciaEPEC.h"
#include "edocs/eDoc/U_eDocObservacao.h"

#include "edocs/SimuladoNoLoopback.h"
#include "platform/db/Query.h"
#include "support/DemoFixture.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

class DialogosDemonstracaoTest : public registro::DemoTest {
protected:
    DialogosDemonstracaoTest() { edocstest::Serve(peer, simulado); }
    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped())
            return;
        Sql(QStringLiteral("UPDATE xelpa_nfe.parametros SET edoc_porta = '%1' WHERE codigo_empresa <= 3")
                .arg(peer.Port()));
    }

    ManagerSimulado simulado;
    testsupport::LoopbackHttpServer peer;
};

} // namespace

TEST_F(DialogosDemonstracaoTest, DocumentosEmContingenciaEPEC) {
    // The demo's three own sales went out in EPEC; the tax authority has not authorised them yet,
    // one was rejected.
    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.nota_fiscal SET forma_emissao = 4, situacao = CASE id_nota_fiscal WHEN "
        "9000002 THEN 'R' ELSE 'P' END WHERE id_nota_fiscal BETWEEN 9000001 AND 9000003"));
    TF_eDoc console;
    ASSERT_TRUE(console.preparaNFe(9000001));
    console.resize(1366, 768);
    TF_eDocContingenciaEPEC dialogo(console);
    dialogo.show();
    EXPECT_GE(dialogo.Q_Nota->RecordCount(), 3);
    EXPECT_EQ(dialogo.lblErrosQTD->text(), QString::number(dialogo.Q_Nota->RecordCount()));
    EXPECT_TRUE(testsupport::SavePicture(dialogo, QStringLiteral("edocs"), QStringLiteral("demo_epec.png")));
}

TEST_F(DialogosDemonstracaoTest, ObservacoesDaNotaDeVenda) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, "
        "observacoes_corpo) "
        "SELECT 9900001, codigo_empresa, id_nota_fiscal, E'Pedido 4471 - entregar na doca 3 entre 6h e 9h.\\n"
        "Produto congelado: manter a -18 °C.\\nLote 2611 - SIF 1234.' FROM xelpa_nfe.nota_fiscal "
        "WHERE id_nota_fiscal = 9000001"));
    TF_eDoc console;
    ASSERT_TRUE(console.preparaNFe(9000001));
    modals.Drive(QStringLiteral("F_eDocObservacao"), [](QDialog& d) {
        auto& f = static_cast<TF_eDocObservacao&>(d);
        EXPECT_TRUE(f.DBMemo1->toPlainText().startsWith(u"Pedido 4471"));
        EXPECT_FALSE(f.DBMemo1->isReadOnly());
        EXPECT_TRUE(
            testsupport::SavePicture(f, QStringLiteral("edocs"), QStringLiteral("demo_observacao.png")));
        f.B_Sair->click();
    });
    console.observacoes();
}
