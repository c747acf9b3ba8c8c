// Lots of an item: the checks of a lot, the write that never leaves a refused lot behind, the
// total with transferred lots, the product search and the server's first lot.
#include "ItemPatrimonioDb.h"
#include "framework/U_XELPA_Banco.h"
#include "invoice_items/LotesItemEntrada.h"
#include "platform/db/Field.h"
#include "support/Decimals.h"

#include <gtest/gtest.h>

using namespace invoice_items;
using testsupport::D;

namespace {

// Each test starts with item 900101 and two products of material 900001: 800001 counts single
// units, 800002 boxes of 12. The lots and their total are separate datasets opened over that same
// item. A test fills the current lot row, hands both datasets to GravaLote, and then compares the
// answer, the dataset state and the table itself.
class LotesTest : public invoice_items_test::ItemPatrimonioDb {
protected:
    void SetUp() override {
        ItemPatrimonioDb::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        // Product 1 in the material's unit (box of 1), product 2 a box of 12.
        Varias(QStringLiteral(
            "INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_produto, codigo_material, descricao, "
            "codigo_unidade_medida, quantidade_caixa) VALUES (800001, 'P1', 900001, 'PARAFUSO UN', 'UN', 1), "
            "(800002, 'P12', 900001, 'PARAFUSO CX12', 'CX', 12)"));
        lotes.reset(CriaLoteValidade(nullptr));
        total.reset(CriaTotalLote(nullptr));
        AbreLoteValidade(*lotes, 900101);
        AbreTotalLote(*total, 900101);
    }
    // A new lot of the product typed in full: quantity, expiry in `dias` days, factory lot.
    void NovoLote(int produto, const char* quantidade, int dias,
                  const QString& loteFabrica = QStringLiteral("L1")) {
        // AdicionaLote leaves the row in insert state, so the values typed here stay in the
        // dataset until the test calls GravaLote.
        AdicionaLote(*lotes, 900101, produto);
        lotes->FieldByName(QStringLiteral("QUANTIDADE")).SetAsBCD(D(quantidade));
        lotes->FieldByName(QStringLiteral("DATA_VALIDADE"))
            .SetAsDateTime(xelpa::DataHoraServidor().addDays(dias));
        lotes->FieldByName(QStringLiteral("NUMERO_LOTE_FABRICA")).SetAsString(loteFabrica);
    }
    // Reads the table and not the dataset, so a typed but unwritten lot does not show. Lots come
    // in id order as product x quantity with four decimals, such as 800001x4.0000. string_agg over
    // no rows gives null, which coalesce turns into the empty string the tests compare with.
    QString Gravados() {
        return Scalar(
            QStringLiteral("SELECT coalesce(string_agg(sequencial_produto || 'x' || quantidade, ' ' "
                           "ORDER BY id_lote_validade), '') FROM xelpa_mat.lote_validade"));
    }
    std::unique_ptr<db::Query> lotes;
    std::unique_ptr<db::Query> total;
};

TEST_F(LotesTest, EveryLotIsCheckedBeforeItIsWritten) {
    const QString zero = QStringLiteral("Quantidade do Lote não pode ser zero! ");
    const QString semData = QStringLiteral("Data de Validade não pode ser nula! ");
    const QString semLote = QStringLiteral("Número do Lote não pode ser nulo! ");
    const QString vencido = QStringLiteral("Data de Validade tem que ser maior que a Data Atual !");
    // An empty dias leaves the expiry null. An empty mensagem marks the accepted lot, whose coluna
    // is not compared.
    struct Caso {
        const char* nome;
        const char* quantidade;
        std::optional<int> dias; // expiry date: today plus days, at midnight
        QString loteFabrica;
        QString mensagem;
        int coluna;
    };
    // The first row lacks quantity, expiry and factory lot at once and expects the quantity
    // message, which fixes the order of the checks. The third shows that a factory lot of two
    // blanks counts as missing. The accepted lot comes last, so the table must still be empty at
    // each refusal before it.
    const Caso casos[] = {
        {"new lot as added", "0", std::nullopt, QString(), zero, kColunaQtde},
        {"no expiry date", "2", std::nullopt, QStringLiteral("L1"), semData, kColunaValidade},
        {"no factory lot", "2", 1, QStringLiteral("  "), semLote, kColunaLoteFabrica},
        {"expires today", "2", 0, QStringLiteral("L1"), vencido, kColunaValidade},
        {"expired yesterday", "2", -1, QStringLiteral("L1"), vencido, kColunaValidade},
        {"expires tomorrow", "2", 1, QStringLiteral("L1"), QString(), -1},
    };
    // Read once from the server, so all the cases count their days from the same date even if
    // midnight passes during the loop.
    const QDateTime agora = xelpa::DataHoraServidor();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AdicionaLote(*lotes, 900101, 800001);
        lotes->FieldByName(QStringLiteral("QUANTIDADE")).SetAsBCD(D(c.quantidade));
        // An invalid time with a valid date gives midnight. With 0 days the expiry therefore is
        // the start of today, which is not later than now, while 1 day is the first value
        // accepted.
        if (c.dias)
            lotes->FieldByName(QStringLiteral("DATA_VALIDADE"))
                .SetAsDateTime(QDateTime(agora.date().addDays(*c.dias), {}));
        lotes->FieldByName(QStringLiteral("NUMERO_LOTE_FABRICA")).SetAsString(c.loteFabrica);
        // An empty result means the lot was written. A filled one carries the message and the grid
        // column to correct. The last argument is the item's quantity, the ceiling for the sum of
        // its lots.
        const auto r = GravaLote(*lotes, *total, D("10"));
        EXPECT_EQ(r ? r->mensagem : QString(), c.mensagem);
        if (r) {
            EXPECT_EQ(r->coluna, c.coluna);
            EXPECT_EQ(lotes->State(), db::DataSetState::Insert) << "the typed values stay for correction";
            EXPECT_EQ(Gravados(), QString()) << "a refused lot writes nothing";
            // The refused row is still in insert state and has to go before the next case adds its
            // own.
            lotes->Cancel();
        }
    }
    EXPECT_EQ(Gravados(), QStringLiteral("800001x2.0000"));
    // The total is not reopened here, so GravaLote itself must have brought it up to date after
    // the write.
    EXPECT_EQ(total->FieldByName(QStringLiteral("QUANTIDADE")).AsBCD(), D("2"));
}

// Follows one item of 10 units through a fitting lot, a refused one, a change, a row without
// product and a deletion. The steps build on each other: the lot of 4 written first is the one
// changed to 10 and deleted at the end.
TEST_F(LotesTest, LotsMayNotExceedTheItemsQuantity) {
    NovoLote(800001, "4", 30);
    ASSERT_FALSE(GravaLote(*lotes, *total, D("10")));
    // A box of 12 counts 12 units: 4 + 12 exceeds 10 and is refused without a write.
    NovoLote(800002, "1", 30, QStringLiteral("L2"));
    const auto r = GravaLote(*lotes, *total, D("10"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mensagem,
              QStringLiteral("Quantidade do Lote não pode ser maior que a Quantidade da Nota !"));
    EXPECT_EQ(Gravados(), QStringLiteral("800001x4.0000"));
    // The refused box must not linger in the total, which stays at 4 and not 16.
    EXPECT_EQ(total->FieldByName(QStringLiteral("QUANTIDADE")).AsBCD(), D("4"));
    lotes->Cancel();

    // Changing the written lot counts its new quantity, not the old one as well.
    ASSERT_TRUE(lotes->Locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 800001));
    lotes->Edit();
    lotes->FieldByName(QStringLiteral("QUANTIDADE")).SetAsBCD(D("10"));
    // The ceiling is inclusive: 10 of 10 passes. Had the old 4 been counted too, the sum would be
    // 14 and the lot refused.
    EXPECT_FALSE(GravaLote(*lotes, *total, D("10")));
    EXPECT_EQ(Gravados(), QStringLiteral("800001x10.0000"));

    // A lot without product is dropped, not written.
    lotes->Append();
    lotes->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).SetAsInteger(900101);
    // Here the result is filled but its message is empty, a third outcome beside written and
    // refused: the row is gone and there is nothing to tell the user.
    const auto semProduto = GravaLote(*lotes, *total, D("10"));
    ASSERT_TRUE(semProduto);
    EXPECT_TRUE(semProduto->mensagem.isEmpty());
    EXPECT_EQ(lotes->State(), db::DataSetState::Browse);

    ExcluiLote(*lotes);
    EXPECT_EQ(Gravados(), QString());
}

// Item 777 owns lot 2 with 5 boxes, of which 2 are transferred to item 900101. The lots of 900101
// must list that lot next to its own, with the transferred 2 as its quantity and not the 5 of the
// lot's row.
TEST_F(LotesTest, TransferredLotsShowAndCountTheTransferredQuantity) {
    Varias(QStringLiteral(
        "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada) "
        "SELECT 777, sequencial_nota_entrada FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada = "
        "900101;"
        "INSERT INTO xelpa_mat.lote_validade (id_lote_validade, sequencial_item_entrada, sequencial_produto, "
        "quantidade, numero_lote_fabrica) VALUES (1, 900101, 800001, 3, 'PROPRIO'), (2, 777, 800002, 5, 'DE "
        "OUTRO');"
        "INSERT INTO xelpa_mat.lote_validade_transferencia VALUES (2, 900101, 2)"));
    // SetUp opened both datasets before these rows existed, so they are opened again.
    AbreLoteValidade(*lotes, 900101);
    AbreTotalLote(*total, 900101);
    ASSERT_EQ(lotes->RecordCount(), 2);
    ASSERT_TRUE(lotes->Locate(QStringLiteral("ID_LOTE_VALIDADE"), 2));
    EXPECT_EQ(lotes->FieldByName(QStringLiteral("QUANTIDADE")).AsBCD(), D("2"));
    EXPECT_EQ(lotes->FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString(), QStringLiteral("P12"));
    // 3 units of the own lot + 2 boxes of 12 transferred.
    EXPECT_EQ(total->FieldByName(QStringLiteral("QUANTIDADE")).AsBCD(), D("27"));
}

// The count from ContaProdutoCaixaUnitaria selects the search text that SqlPesquisaProdutoLote
// builds. A count of 1 finds P1, 2 finds just the box of 12, and 0 finds both products.
TEST_F(LotesTest, ProductSearchDependsOnUnitBoxProducts) {
    struct Caso {
        const char* nome;
        const char* preparo;
        int contagem;
        QStringList produtos;
    };
    const Caso casos[] = {
        {"one product in its own unit",
         "DELETE FROM xelpa_ven.produto WHERE sequencial_produto = 800002",
         1,
         {QStringLiteral("P1")}},
        {"two products, one in its own unit", "", 2, {QStringLiteral("P12")}},
        {"none in its own unit",
         "UPDATE xelpa_ven.produto SET quantidade_caixa = 6 WHERE sequencial_produto = 800001",
         0,
         {QStringLiteral("P1"), QStringLiteral("P12")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case changes the products inside its own transaction, and the rollback at the end
        // gives the next case the two original rows again.
        Db().StartTransaction();
        Varias(QLatin1String(c.preparo));
        const int n = ContaProdutoCaixaUnitaria(900001);
        EXPECT_EQ(n, c.contagem);
        db::Query q;
        q.SQL().SetText(SqlPesquisaProdutoLote(n));
        q.ParamByName(QStringLiteral("MATERIAL")).SetAsInteger(900001);
        // The pattern fits both descriptions, so a product missing from the result was left out
        // because of the count and not the text.
        q.ParamByName(QStringLiteral("wordsearch")).SetAsString(QStringLiteral("%PARAFUSO%"));
        q.Open();
        QStringList achados;
        for (q.First(); !q.Eof(); q.Next())
            achados << q.Fields(0).AsString();
        achados.sort();
        EXPECT_EQ(achados, c.produtos);
        q.Close();
        Db().Rollback();
    }
}

// The second call finds the lot of the first and adds none. The lot takes the product with a box
// of 1, and no transaction may stay open after the calls.
TEST_F(LotesTest, ServerMakesTheFirstLotOnlyOnce) {
    GeraLoteValidade(900101, 900001);
    GeraLoteValidade(900101, 900001);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Gravados(), QStringLiteral("800001x10.0000"));
}

// SaidaColuna answers what leaving a column should lead to. It is asked five times about the same
// row, so the expectations rely on it neither writing nor dropping the lot itself.
TEST_F(LotesTest, LeavingAGridColumnWritesOnlyACompleteLot) {
    using S = SaidaColunaLote;
    // No lot at all: no column may be left.
    EXPECT_EQ(SaidaColuna(*lotes, kColunaQtde), S::Recusa);
    struct Caso {
        const char* nome;
        int produto;   // 0: none
        bool completo; // quantity, expiry and factory lot typed
        bool gravado;  // the lot is written and back in browse state
        S qtde, validade, loteFabrica, germinacao, outra;
    };
    // Without an expiry, the quantity and expiry columns may be left freely, while the two later
    // columns already ask for the write. Without a product, those later columns ask for the row to
    // be dropped.
    const Caso casos[] = {
        {"complete new lot", 800001, true, false, S::Grava, S::Grava, S::Grava, S::Grava, S::Livre},
        {"new lot without expiry", 800001, false, false, S::Livre, S::Livre, S::Grava, S::Grava, S::Livre},
        {"lot without product", 0, true, false, S::Grava, S::Grava, S::DescartaSemProduto,
         S::DescartaSemProduto, S::Livre},
        {"written lot, not being edited", 800001, true, true, S::Livre, S::Livre, S::Livre, S::Livre,
         S::Livre},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.produto)
            AdicionaLote(*lotes, 900101, c.produto);
        else
            lotes->Append();
        if (c.completo) {
            lotes->FieldByName(QStringLiteral("QUANTIDADE")).SetAsBCD(D("1"));
            lotes->FieldByName(QStringLiteral("DATA_VALIDADE"))
                .SetAsDateTime(xelpa::DataHoraServidor().addDays(5));
            lotes->FieldByName(QStringLiteral("NUMERO_LOTE_FABRICA")).SetAsString(QStringLiteral("L9"));
        }
        // Writing puts the row back in browse state, where leaving a column has nothing left to
        // do. The quantity of 1 fits within 10 because the earlier cases were cancelled.
        if (c.gravado) {
            ASSERT_FALSE(GravaLote(*lotes, *total, D("10")));
        }
        EXPECT_EQ(SaidaColuna(*lotes, kColunaQtde), c.qtde);
        EXPECT_EQ(SaidaColuna(*lotes, kColunaValidade), c.validade);
        EXPECT_EQ(SaidaColuna(*lotes, kColunaLoteFabrica), c.loteFabrica);
        EXPECT_EQ(SaidaColuna(*lotes, kColunaGerminacao), c.germinacao);
        // Column 2 is none of the four above: in the first case they all answer Grava while this
        // one stays free.
        EXPECT_EQ(SaidaColuna(*lotes, 2), c.outra);
        if (lotes->State() != db::DataSetState::Browse)
            lotes->Cancel();
    }
}

} // namespace
