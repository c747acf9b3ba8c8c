// The register's "eDoc" button on the demo installation: it opens the electronic-document console on
// the current invoice's NF-e (through the port the module fills), and a picture of it.
#include "support/DemoFixture.h"

#include "edocs/SimuladoNoLoopback.h"
#include "edocs/eDoc/U_eDoc.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "module/PortaEDocNota.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/FormDriver.h"
#include "support/LoopbackHttp.h"
#include "support/TestOutput.h"

#include <QTabWidget>

using namespace xelpa;

namespace registro {
namespace {

class EDocRegistroTest : public DemoTest {
protected:
    void TearDown() override {
        modulo::DesligaEDoc();
        DemoTest::TearDown();
    }
};

TEST_F(EDocRegistroTest, OBotaoEDocAbreOConsoleNaNotaAtual) {
    // The demo's manager is the stand-in, here on a port of this test's own.
    edocs::ManagerSimulado simulado;
    testsupport::LoopbackHttpServer peer;
    edocstest::Serve(peer, simulado);
    Sql(QStringLiteral("UPDATE xelpa_nfe.parametros SET edoc_porta = '%1' WHERE edoc_host = '127.0.0.1'")
            .arg(peer.Port()));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    auto form = Abre();
    db::Query& q = *form->Q_Nota_Entrada;
    // The first invoice of the list with an NF-e of its own.
    bool achou = false;
    for (q.First(); !q.Eof() && !achou; q.Next())
        achou = !q.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).IsNull();
    ASSERT_TRUE(achou) << "the demo lists an invoice with an NF-e";
    q.Prior();
    const int idNota = q.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsInteger();
    const QString importada =
        Scalar(QStringLiteral(
                   "SELECT coalesce(max(importada), 0) FROM xelpa_mat.nota_entrada WHERE id_nota_fiscal = %1")
                   .arg(idNota));

    // Without the console wired in, the button says so.
    dialogs.Expect(QStringLiteral("Recurso ainda não disponível nesta versão."));
    testsupport::Clica(*form, QStringLiteral("BtneDoc"));

    modulo::LigaEDoc();
    bool aberto = false;
    modals.Drive(QStringLiteral("F_eDoc"), [&](QDialog& janela) {
        auto& console = dynamic_cast<edocs::TF_eDoc&>(janela);
        aberto = true;
        EXPECT_EQ(console.vIdentificador, edocs::kOrigemNotaEntrada);
        if (importada == u"1") {
            EXPECT_TRUE(console.ehDFe());
            EXPECT_EQ(console.DBText18->text().size(), 44);
        } else {
            EXPECT_EQ(console.Q_NFe->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsInteger(), idNota);
            EXPECT_EQ(console.DBTextIdNotaFiscal->text(), QString::number(idNota));
        }
        console.resize(1366, 768);
        EXPECT_TRUE(console.grab().save(testsupport::TestOutputPath(QStringLiteral("inbound_invoice"),
                                                                    QStringLiteral("edoc_registro.png"))));
        console.close();
    });
    testsupport::Clica(*form, QStringLiteral("BtneDoc"));
    EXPECT_TRUE(aberto);
}

} // namespace
} // namespace registro
