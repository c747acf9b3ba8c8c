// The demo's load waiting for its manifest builds into a batch: two unloading municipalities,
// each with its own NF-e.
#include "edocs/tx2/MontaMDFe.h"

#include "support/DemoFixture.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {
class DemoMDFeTest : public registro::DemoTest {};
} // namespace

TEST_F(DemoMDFeTest, CargaDaDemonstracaoComDoisMunicipios) {
    std::vector<tx2::TMDFe> mdfes(1);
    mdfes[0].id_mdfe = 9100001;
    tx2::ContextoMDFe contexto;
    contexto.ambiente = QStringLiteral("Homologação");
    const QStringList lote = tx2::montarLoteMDFe(Db(), mdfes, contexto);
    EXPECT_EQ(mdfes[0].chave_acesso.size(), 44);
    EXPECT_EQ(lote.count(u"incluirinfMunDescarga"_qs), 2);
    EXPECT_EQ(lote.count(u"incluirinfNFe"_qs), 2);
    const qsizetype londrina = lote.indexOf(u"cMunDescarga_46=4113700"_qs);
    const qsizetype cascavel = lote.indexOf(u"cMunDescarga_46=4104808"_qs);
    ASSERT_GT(londrina, 0);
    ASSERT_GT(cascavel, 0);
    // Each municipality holds one NF-e before its closing line.
    for (const qsizetype inicio : {londrina, cascavel}) {
        const qsizetype fim = lote.indexOf(u"salvarinfMunDescarga"_qs, inicio);
        EXPECT_EQ(lote.mid(inicio, fim - inicio).count(u"incluirinfNFe"_qs), 1);
    }
    EXPECT_TRUE(lote.contains(u"qNFe_71=2"_qs));
    EXPECT_TRUE(lote.contains(u"nAver_159=0615420260000012"_qs));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT situacao_mdfe FROM xelpa_fis.mdfe WHERE id_mdfe = 9100001")),
              u"P"_qs);
}
