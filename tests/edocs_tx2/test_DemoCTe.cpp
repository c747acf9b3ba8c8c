// The demo's own CT-e of trips (one per layout) build into their texts, with the batch block of the
// company's layout.
#include "edocs/tx2/MontaCTe.h"

#include "support/DemoFixture.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {
class DemoCTeTest : public registro::DemoTest {};
} // namespace

TEST_F(DemoCTeTest, CTeDasViagensDaDemonstracao) {
    for (const auto& [id, versao, placas] :
         {std::tuple{qint64(920201), "3.00", 2}, std::tuple{qint64(920202), "4.00", 1}}) {
        SCOPED_TRACE(versao);
        tx2::TCTe cte;
        cte.id_cte = core::Chave(id);
        tx2::montarTX2CTe(cte, Db());
        EXPECT_EQ(cte.chave_acesso.size(), 44);
        ASSERT_GE(cte.CTe.size(), 3);
        EXPECT_EQ(cte.CTe.at(1), QStringLiteral("versao_2=") + QLatin1String(versao));
        EXPECT_EQ(cte.CTe.count(QStringLiteral("xCampo_89=PLACA")), placas);
        EXPECT_EQ(cte.CTe.last(), QStringLiteral("emaildestinatario=faturamento@frigodemo.example"));
    }
    tx2::TextoTX2 lote;
    tx2::montarLoteCTe(lote, Db(), qint64(1));
    EXPECT_TRUE(lote.Vazio());
}
