// The demo's load waiting for its manifest builds into a batch: two unloading municipalities,
// each with its own NF-e; the demo's two manifests go the whole road through the stand-in.
#include "edocs/SimuladoNoLoopback.h"
#include "edocs/manager/EstradaMDFe.h"
#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/standin/ManagerSimulado.h"
#include "edocs/tx2/MontaMDFe.h"
#include "edocs/tx2/TextoTX2.h"

#include "support/DemoFixture.h"
#include "support/LoopbackHttp.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {
class DemoMDFeTest : public registro::DemoTest {};
} // namespace

// Builds the batch without sending it, then checks how the invoices are spread over the
// municipalities and that the manifest's status still reads 'P'.
TEST_F(DemoMDFeTest, CargaDaDemonstracaoComDoisMunicipios) {
    std::vector<tx2::TMDFe> mdfes(1);
    // The id is all the caller supplies. The build writes the 44-digit access key back into the
    // same element, which is why the vector is read again afterwards.
    mdfes[0].id_mdfe = core::Chave(9100001);
    tx2::ContextoMDFe contexto;
    contexto.ambiente = QStringLiteral("Homologação");
    const QStringList lote = tx2::montarLoteMDFe(Db(), mdfes, contexto);
    EXPECT_EQ(mdfes[0].chave_acesso.size(), 44);
    EXPECT_EQ(lote.count(u"incluirinfMunDescarga"_qs), 2);
    EXPECT_EQ(lote.count(u"incluirinfNFe"_qs), 2);
    // indexOf gives -1 for a missing line, so the two assertions below must stop the test before
    // these positions serve as starting points.
    const qsizetype londrina = lote.indexOf(u"cMunDescarga_46=4113700"_qs);
    const qsizetype cascavel = lote.indexOf(u"cMunDescarga_46=4104808"_qs);
    ASSERT_GT(londrina, 0);
    ASSERT_GT(cascavel, 0);
    // Each municipality holds one NF-e before its closing line.
    for (const qsizetype inicio : {londrina, cascavel}) {
        // The first closing marker after the municipality's code ends its group. One invoice found
        // in each slice, with two in the whole batch, rules out both sitting under the same
        // municipality.
        const qsizetype fim = lote.indexOf(u"salvarinfMunDescarga"_qs, inicio);
        EXPECT_EQ(lote.mid(inicio, fim - inicio).count(u"incluirinfNFe"_qs), 1);
    }
    EXPECT_TRUE(lote.contains(u"qNFe_71=2"_qs));
    EXPECT_TRUE(lote.contains(u"nAver_159=0615420260000012"_qs));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT situacao_mdfe FROM xelpa_fis.mdfe WHERE id_mdfe = 9100001")),
              u"P"_qs);
}

// The demo's road through the manager's stand-in: both manifests sent and authorised, the first
// closed and the second cancelled.
TEST_F(DemoMDFeTest, EnviadosAutorizadosEncerradoECancelado) {
    ManagerSimulado simulado;
    testsupport::LoopbackHttpServer peer;
    edocstest::Serve(peer, simulado);
    GerenciadorDocumentos cliente;
    edocstest::ConfiguraCliente(cliente, peer.Port(), QStringLiteral("s1"));
    const EstradaMDFe estrada{cliente, {}};

    std::vector<tx2::TMDFe> mdfes(2);
    mdfes[0].id_mdfe = core::Chave(9100001);
    mdfes[1].id_mdfe = core::Chave(9100002);
    tx2::ContextoMDFe contexto;
    contexto.ambiente = QStringLiteral("Homologação");
    const QStringList lote = tx2::montarLoteMDFe(Db(), mdfes, contexto);
    // Maps access key to manifest id, so that the manager's answer can be tied to the rows. It has
    // to be filled after the batch is built: before that the keys are still empty, and both
    // manifests would land on one entry.
    QHash<QString, core::Chave> chaves;
    for (const tx2::TMDFe& m : mdfes)
        chaves.insert(m.chave_acesso, m.id_mdfe);
    const QString resposta = cliente.Envia(Documento::MDFe, Operacao::Envia,
                                           {{QStringLiteral("arquivo"), tx2::TextoDasLinhas(lote)}});
    // The answer is checked for an error before it is processed as a result.
    cliente.validaException(resposta);
    processarRetornoEnvioMDFe(estrada, resposta, chaves, QStringLiteral("2"), QStringLiteral("NORMAL"));
    // Reads the status from the table at each call, so the assertions see what was stored and not
    // what a function returned.
    const auto situacao = [this](int id) {
        return Scalar(QStringLiteral("SELECT situacao_mdfe FROM xelpa_fis.mdfe WHERE id_mdfe = %1").arg(id));
    };
    // Closing and cancelling start from an authorised manifest, so a status other than 'A' ends
    // the test here.
    ASSERT_EQ(situacao(9100001), u"A"_qs);
    ASSERT_EQ(situacao(9100002), u"A"_qs);

    // Turns any warning into a test failure, but lets the test run on so that the later statuses
    // are still reported.
    const auto semAviso = [](const QString& aviso) {
        ADD_FAILURE() << aviso.toStdString();
    };
    EXPECT_TRUE(encerrarMDFe(estrada, core::Chave(9100001), semAviso));
    EXPECT_EQ(situacao(9100001), u"E"_qs);
    CancelamentoMDFe dados{QStringLiteral("Carga transferida para outro veículo"), {}};
    EXPECT_TRUE(cancelarMDFe(estrada, core::Chave(9100002), dados, semAviso));
    EXPECT_EQ(situacao(9100002), u"C"_qs);
}
