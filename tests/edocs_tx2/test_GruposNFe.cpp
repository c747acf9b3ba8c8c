// The NF-e's supplementary groups: indirect export and drawback, fuel origins, the payment parts
// with the intermediary, the payment codes' validity and the card brands.
#include "FixtureNFe.h"

#include "platform/core/Exception.h"

#include <gtest/gtest.h>

using namespace edocs::tx2;
using namespace tx2test;

namespace {

// The fixture's NF-e as an outbound sale of an order (with its category), and its first item as
// that order's product.
class GruposNFeTest : public NFeTest {
protected:
    // The rows go in by dependency: category 88601, order 88701, outbound note 88801. The NF-e
    // 880001 is then pointed back at that outbound note. The base SetUp must run first, because
    // the two updates change rows that it inserted.
    void SetUp() override {
        NFeTest::SetUp();
        if (IsSkipped())
            return;
        // The CNPJ and the profile given here are the values expected later in the YB group.
        Sql(QStringLiteral("INSERT INTO xelpa_ven.categoria_pedido (sequencial_categoria_pedido, descricao, "
                           "cnpj_intermediador, "
                           "identificacao_perfil, sub_operacao, venda_exportacao_indireta) "
                           "VALUES (88601, 'VENDA MARKETPLACE', '55666777000190', 'LOJA-XELPA', 'EXP', 1)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, sequencial_categoria_pedido) "
            "VALUES (88701, 8801, 88601)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_pedido, "
            "sequencial_categoria_pedido, id_nota_fiscal) VALUES (88801, 8801, 88701, 88601, 880001)"));
        Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET sequencial_nota = 88801, categoria = '88601' "
                           "WHERE id_nota_fiscal = 880001"));
        // A quantity of 10 does not divide evenly by three, which the container test needs in
        // order to show where the remainder goes.
        Sql(QStringLiteral("UPDATE xelpa_nfe.item_nota SET sequencial_produto = 88901, quantidade = 10 "
                           "WHERE id_item_nota = 880101"));
    }
    // Registers the day on which a version of a technical note takes effect, for model 55 and
    // environment 'H'. The version goes into the SQL without quotes, so it must be a valid number,
    // such as 1.10.
    void Vigencia(const char* nota, const char* versao, const char* data) {
        Sql(QStringLiteral("INSERT INTO xelpa_pdv.nota_tecnica_vigencia (codigo, versao, modelo, ambiente, "
                           "data_vigencia) VALUES ('%1', %2, '55', 'H', '%3')")
                .arg(QLatin1String(nota), QLatin1String(versao), QLatin1String(data)));
    }
    // Sets the flag on the invoice and nothing more. Whether the intermediary is written also
    // depends on a Vigencia row.
    void Intermediador() {
        Sql(QStringLiteral(
            "UPDATE xelpa_nfe.nota_fiscal SET indicador_intermediador = 1 WHERE id_nota_fiscal = 880001"));
    }
    // The first item's block.
    static QStringList Item(const QStringList& linhas) {
        const int inicio = int(linhas.indexOf(kIncluirItem));
        return linhas.mid(inicio, int(linhas.indexOf(kSalvarItem, inicio)) - inicio + 1);
    }
};

} // namespace

// Covers two places for the export data: fields written straight into the item, and one detExport
// group per container marked as indirect export.
TEST_F(GruposNFeTest, ExportacaoIndiretaRepartidaEntreOsConteineres) {
    // Three containers carry the flag 1 and the fourth 0. The fourth is there to be left out, both
    // of the groups and of the referenced invoices.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.container_export_indireta (exportacao_indireta, sequencial_nota_entrada, "
        "chave_acesso_nfe, sequencial_pedido) VALUES "
        "(1, NULL, '41260100000000000001550010000000011000000011', 88701), "
        "(1, NULL, '41260100000000000001550010000000021000000021', 88701), "
        "(1, NULL, '41260100000000000001550010000000031000000031', 88701), "
        "(0, NULL, '41260100000000000001550010000000041000000041', 88701)"));
    // Source of the item's own nDraw_I51 and nRE_I53. The groups use the same registration number
    // padded to twelve digits, so 2601234567 becomes 002601234567.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.container_produto (sequencial_pedido, sequencial_produto, drawback, "
        "numero_re) VALUES (88701, 88901, '20260000123', '2601234567')"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto) "
        "VALUES (88961, 88701, 88901)"));
    // This number, DRW-77, is what the detExport groups show as nDraw_I51, while the item's direct
    // field keeps the container product's 20260000123.
    Sql(QStringLiteral("INSERT INTO xelpa_mat.item_nota_servico (sequencial_item_nota_servico, id_item_nota, "
                       "numero_drawnback) VALUES (88951, 880101, 'DRW-77')"));
    const QStringList item = Item(Monta());
    // The item's export fields go straight into the item.
    EXPECT_TRUE(item.contains(u"nDraw_I51=20260000123"_qs));
    EXPECT_TRUE(item.contains(u"nRE_I53=2601234567"_qs));
    // 10 / 3 at four decimals is 3.3333, and three of those make 9.9999. The missing 0.0001 goes
    // to the first container, so the parts add up to exactly 10.
    const QString quantidades[] = {u"3.3334"_qs, u"3.3333"_qs, u"3.3333"_qs};
    const QString chaves[] = {u"41260100000000000001550010000000011000000011"_qs,
                              u"41260100000000000001550010000000021000000021"_qs,
                              u"41260100000000000001550010000000031000000031"_qs};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Parte(item, QStringLiteral("detExport"), i),
                  (QStringList{u"nDraw_I51=DRW-77"_qs, u"INCLUIRPARTE=ExportInd"_qs,
                               u"nRE_I53=002601234567"_qs, u"chNFe_I54="_qs + chaves[i],
                               u"qExport_I55="_qs + quantidades[i], u"SALVARPARTE=ExportInd"_qs}));
    }
    // No fourth group exists for the container with flag 0. The count below agrees: two references
    // from the fixture itself plus three from the flagged containers.
    EXPECT_TRUE(Parte(item, QStringLiteral("detExport"), 3).isEmpty());
    // The outbound sale also references the containers' inbound invoices.
    EXPECT_EQ(Conta(Monta(), u"INCLUIRPARTE=Nref"_qs), 2 + 3);
}

TEST_F(GruposNFeTest, DrawbackSemExportacaoIndiretaEOrigensDeCombustivel) {
    // The starting point: with no drawback number and no container there is no detExport at all,
    // so the group found later comes from the row inserted next.
    EXPECT_FALSE(Item(Monta()).join(u'\n').contains(u"detExport"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
        "numero_drawnback) VALUES (88961, 88701, 88901, 'DRW-ORDEM')"));
    // A NULL export indicator is written as indImport_LA19=0. The states leave as their numeric
    // codes, PR as 41 and SP as 35, and the percentages with four decimals.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.produto_origem_combustivel (sequencial_produto, indicador_exportacao, "
        "percentual_origem_uf, uf_origem) VALUES (88901, NULL, 60, 'PR'), (88901, 1, 40, 'SP')"));
    const QStringList item = Item(Monta());
    // With a drawback number but no indirect export, the group holds that one line and no nested
    // ExportInd part.
    EXPECT_EQ(Parte(item, QStringLiteral("detExport")), QStringList{u"nDraw_I51=DRW-ORDEM"_qs});
    EXPECT_EQ(Conta(item, u"INCLUIRPARTE=detExport"_qs), 1);
    EXPECT_EQ(Conta(item, u"INCLUIRPARTE=LA18"_qs), 2);
    EXPECT_EQ(Parte(item, QStringLiteral("LA18"), 0),
              (QStringList{u"indImport_LA19=0"_qs, u"cUFOrig_LA20=41"_qs, u"pOrig_LA21=60.0000"_qs}));
    EXPECT_EQ(Parte(item, QStringLiteral("LA18"), 1),
              (QStringList{u"indImport_LA19=1"_qs, u"cUFOrig_LA20=35"_qs, u"pOrig_LA21=40.0000"_qs}));
}

TEST_F(GruposNFeTest, IntermediadorConformeANotaTecnica) {
    Intermediador();
    // Each case gives the date registered for the note and whether the intermediary's data should
    // remain in the text.
    struct Caso {
        const char* vigencia; // Null: the note is not listed
        bool manteve;
    } casos[] = {{"2021-04-01", true}, {"2999-01-01", false}, {"2021-01-01", false}, {nullptr, false}};
    // A date already past is not enough: 2021-01-01 drops the intermediary just as the future
    // 2999-01-01 and the unlisted note do. Of these cases, 2021-04-01 alone keeps it.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.vigencia ? c.vigencia : "sem nota");
        // Leaves the case with its own row alone; otherwise the 2021-04-01 row of the first case
        // would still be there for the others.
        Sql(QStringLiteral("DELETE FROM xelpa_pdv.nota_tecnica_vigencia"));
        if (c.vigencia)
            Vigencia("2020.006", "1", c.vigencia);
        const QStringList linhas = Monta();
        EXPECT_EQ(linhas.contains(u"INDINTERMED_B25C=1"_qs), c.manteve);
        // The payment code stays 15 in all the cases, so the validity affects the intermediary's
        // fields and not the payment itself.
        EXPECT_EQ(Parte(linhas, QStringLiteral("YA")).first(), u"TPAG_YA02=15");
        // The comparison is case-sensitive: the tag ends in a small "a" here, while the card
        // payment's group writes TPINTEGRA_YA04A.
        EXPECT_EQ(Parte(linhas, QStringLiteral("YA")).contains(u"TPINTEGRA_YA04a=1"_qs), c.manteve);
        EXPECT_EQ(Conta(linhas, u"INCLUIRPARTE=YB"_qs), c.manteve ? 1 : 0);
        if (c.manteve) {
            EXPECT_EQ(Parte(linhas, QStringLiteral("YB")),
                      (QStringList{u"CNPJ_YB02=55666777000190"_qs, u"idCadIntTran_YB03=LOJA-XELPA"_qs}));
        }
    }
}

// A payment code used too early aborts the build, logs one red line and puts the note back to 'D'.
// The status is set to 'P' beforehand so that this change can be seen.
TEST_F(GruposNFeTest, CodigoDePagamentoAntesDaValidadeVoltaADigitacao) {
    Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET forma_pgto_sefaz = '17', situacao = 'P' "
                       "WHERE id_nota_fiscal = 880001"));
    // The fixture's clock stands at 10/03/2026 11:00, so a validity from 01/04/2026 is still
    // ahead.
    Vigencia("2020.006", "1", "2026-04-01");
    EXPECT_THROW(Monta(), core::EAbort);
    EXPECT_EQ(log,
              QStringList{u"[vermelho] Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão "
                          "válidos a partir do dia 01/04/2026 00:00:00 para o ambiente de Homologação."_qs});
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT situacao FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = 880001")),
        u"D");

    // From its validity on it is sent.
    log.clear();
    // Midnight of the first day is the boundary itself, and it already counts as valid.
    agora = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
    EXPECT_EQ(Parte(Monta(), QStringLiteral("YA")).first(), u"TPAG_YA02=17");
    EXPECT_TRUE(log.isEmpty());
}

// The invoice has no payment code of its own here, so the group is built from the order's
// collection type and its card transaction.
TEST_F(GruposNFeTest, CartaoComBandeiraEIntermediadorForaDoGrupoYA) {
    Intermediador();
    Vigencia("2020.006", "1", "2021-04-01");
    Vigencia("2020.006", "1.10", "2021-04-01");
    Sql(QStringLiteral("INSERT INTO xelpa_fin.credenciadora_cartao (id_credenciadora_cartao, nome, cnpj) "
                       "VALUES (3, 'ADQUIRENTE', '01.027.058/0001-91')"));
    // Type 'CT' is what leads to payment code 03 in the expected group.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, tipo_integracao_api) "
        "VALUES (88991, 'CARTAO', 'CT', 3)"));
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.pedido SET id_especie_cobranca = 88991 WHERE sequencial_pedido = 88701"));
    // A code typed on the invoice would leave the order's collection type untested, so it is
    // cleared.
    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.nota_fiscal SET forma_pgto_sefaz = NULL WHERE id_nota_fiscal = 880001"));
    // Brands are matched without regard to case ("visa" gives 01), and the spelling "AMEREICAN
    // EXPRESS" is accepted as well. A name that is not recognised, such as "AMEX", falls to 99.
    struct Caso {
        const char* bandeira;
        const char* codigo;
    } casos[] = {{"American Express", "03"},
                 {"AMEREICAN EXPRESS", "03"},
                 {"AMEX", "99"},
                 {"visa", "01"},
                 {"TICKET", "27"}};
    qint64 id = 88971;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bandeira);
        // Transactions pile up on the same order, and the expected code is that of the newest. The
        // id fills both %1 places: the first pass inserts 88971 with AUT88971 and leaves id at
        // 88972, hence the id - 1 in the expectation.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_ven.historico_transacao_cartao (id_historico_transacao_cartao, "
                "sequencial_pedido, bandeira, codigo_autorizacao) VALUES (%1, 88701, '%2', 'AUT%1')")
                .arg(id++)
                .arg(QLatin1String(c.bandeira)));
        const QStringList linhas = Monta();
        const QStringList ya = Parte(linhas, QStringLiteral("YA"));
        // The whole group is compared, so the order of the lines counts as well. CNPJ_YA05 carries
        // the CNPJ of the order's category, not the one of the acquirer inserted above.
        EXPECT_EQ(ya,
                  (QStringList{u"TPAG_YA02=03"_qs, u"VPAG_YA03=1215.50"_qs, u"TPINTEGRA_YA04A=1"_qs,
                               u"CNPJ_YA05=55666777000190"_qs, u"TBAND_YA06="_qs + QLatin1String(c.codigo),
                               QStringLiteral("CAUT_YA07=AUT%1").arg(id - 1), u"VTROCO_YA09=0.00"_qs}));
        // The intermediary's fields stand in the YB group only.
        EXPECT_EQ(Parte(linhas, QStringLiteral("YB")),
                  (QStringList{u"CNPJ_YB02=55666777000190"_qs, u"idCadIntTran_YB03=LOJA-XELPA"_qs}));
    }
}

TEST_F(GruposNFeTest, BoletoNomeiaAAgenciaDoPrimeiroTitulo) {
    Sql(QStringLiteral("INSERT INTO xelpa_fin.agencia (sequencial_agencia, cnpj, uf) VALUES "
                       "(88981, '00.360.305/0001-04', 'PR'), (88982, '60.701.190/0001-04', 'SP')"));
    Sql(QStringLiteral("INSERT INTO xelpa_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia) "
                       "VALUES (88983, 88981), (88984, 88982)"));
    // Title 88986 is inserted before 88985, yet 88985 is the one expected, so the order of
    // insertion in this table does not choose. Its path is account 88983, then agency 88981, in
    // PR.
    Sql(QStringLiteral("INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, "
                       "sequencial_conta_corrente) VALUES (88986, 8801, 88984), (88985, 8801, 88983)"));
    Sql(QStringLiteral("INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, "
                       "sequencial_nota_saida) VALUES (88985, 88801), (88986, 88801)"));
    // Before the note is in force: neither field.
    EXPECT_EQ(Parte(Monta(), QStringLiteral("YA")),
              (QStringList{u"TPAG_YA02=15"_qs, u"VPAG_YA03=1215.50"_qs}));
    // From here on the agency's two fields join the group, the CNPJ reduced to its digits:
    // 00.360.305/0001-04 becomes 00360305000104.
    Vigencia("2023.004", "1.11", "2024-01-01");
    EXPECT_EQ(Parte(Monta(), QStringLiteral("YA")),
              (QStringList{u"TPAG_YA02=15"_qs, u"VPAG_YA03=1215.50"_qs, u"CNPJPag_YA03c=00360305000104"_qs,
                           u"UFPag_YA03d=PR"_qs}));
}
