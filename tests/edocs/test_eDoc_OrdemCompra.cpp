// The purchase-order page: the console on the NF-e of one cattle purchase order's settlements, and
// the order's flags that the cancellation checks read.
#include "edocs/eDoc/U_eDoc.h"

#include "edocs/EDocDbTest.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

// Seeds one cattle purchase order and drives the console form against it. Order 601 is linked to
// two NF-e through settlement 611 and its entry invoices, and through the same settlement to lot
// 621, whose slaughter day has a closed assessment. Order 602 has nothing but its own row, so it
// serves as the negative case throughout. The first test opens the page and reads the flags it
// leaves on the form; the second calls the two checks behind those flags directly and changes one
// condition at a time.
class OrdemCompraTest : public edocstest::EDocDbTest {
protected:
    OrdemCompraTest()
        : EDocDbTest(1) {}
    void SetUp() override {
        EDocDbTest::SetUp();
        // A skip in the base SetUp only leaves that function, so without this check the inserts
        // would still run.
        if (IsSkipped())
            return;
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.ordem_compra_gado (id_ordem_compra_gado) VALUES (601), (602)"));
        // Only 601 gets a settlement. The NF-e, the lot and the assessment are all tied to an
        // order through this row, which is why 602 has none of them.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.acerto (id_acerto, id_ordem_compra_gado) VALUES (611, 601)"));
        // The settlement's entry invoices, whose NF-e the console shows.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa) VALUES "
            "(5001, 9901), (5002, 9901)"));
        Sql(QStringLiteral("INSERT INTO xelpa_pec.acerto_nota_fiscal (id_acerto, sequencial_nota_entrada) "
                           "VALUES (611, 5001), "
                           "(611, 5002)"));
        // Two settlement NF-e of the order; another NF-e of the same number but another origin.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, origem, sequencial_nota, "
            "numero_documento, situacao, forma_emissao, nome_dest, visualizar) VALUES "
            "(7101, 9901, 'FE', 5001, 11, 'A', 1, 'Pecuarista', 1), (7102, 9901, 'FE', 5002, 12, 'D', 1, "
            "'Pecuarista', 1), (7103, 9901, 'F', 5001, 13, 'A', 1, 'Cliente', 1)"));
        // The lot carries a time, 06:00, while the assessment below holds a bare date. The check
        // for 601 still succeeds, so the two are matched by day.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.lote_abate (id_lote_abate, data) VALUES (621, '2026-12-10 06:00')"));
        Sql(QStringLiteral("INSERT INTO xelpa_pec.acerto_lote (id_acerto, id_lote_abate) VALUES (611, 621)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pcp.sigsif_apuracao_abate (id_sigsif_apuracao_abate, data_abate, "
            "fechamento_data, situacao) VALUES (631, '2026-12-10', '2026-12-11', 'F')"));
        Sql(QStringLiteral("INSERT INTO xelpa_pcp.sigsif_apuracao_abate_lote (id_sigsif_apuracao_abate, "
                           "id_lote_abate) VALUES (631, 621)"));
        // The setting belongs to company 9901 alone, so the same order asked about for company
        // 9902 has no guide.
        Sql(QStringLiteral("INSERT INTO xelpa_pec.parametro_ordem_compra_gado (codigo_empresa, "
                           "informar_guia_recolhimento) VALUES (9901, 1)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_pec.ordem_compra_guia_rec_icms (id_ordem_compra_gado, numero_guia) "
            "VALUES (601, 'G-1')"));
    }
};

} // namespace

TEST_F(OrdemCompraTest, AsNotasDaOrdemEAsSuasMarcas) {
    // Each form below needs its own expected box, registered before the call that raises it.
    TF_eDoc form;
    // The company has no manager settings: the configuration box, and the console still opens.
    dialogs.ExpectContaining(QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc."));
    ASSERT_TRUE(form.preparaOrdemCompra(601));
    // The two rows are 7101 and 7102. NF-e 7103 has the same sequencial_nota as 7101, 5001, but
    // its origin is 'F' and not 'FE', so it stays out.
    EXPECT_EQ(form.Q_OrdemCompra->RecordCount(), 2);
    EXPECT_EQ(form.documentoAtual(), form.Q_OrdemCompra);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheetOrdemCompra);
    EXPECT_TRUE(form.Panel4->isVisibleTo(&form));
    EXPECT_FALSE(form.btnComprovante->isVisibleTo(&form));
    EXPECT_FALSE(form.DBTVOrdemCompra->isColumnHidden(0));
    EXPECT_TRUE(form.DBTVOrdemCompra->isColumnHidden(1));
    EXPECT_TRUE(form.V_ValidaSigSifApuracaoFechamentoAbate);
    EXPECT_TRUE(form.V_ExistGuiaRecolhimento);
    form.b_SelecionarTodosClick();
    // Looking at the last row shows that the ticking went past the first one.
    form.Q_OrdemCompra->Last();
    EXPECT_EQ(form.Q_OrdemCompra->FieldByName(QStringLiteral("SEL")).AsInteger(), 1);

    // The console on one settlement NF-e knows the order's guides too.
    TF_eDoc nfe;
    dialogs.ExpectContaining(QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc."));
    // 7102 leads to the order by way of entry invoice 5002 and settlement 611, so guide G-1 of
    // order 601 is found from the NF-e alone.
    ASSERT_TRUE(nfe.preparaNFe(7102));
    EXPECT_TRUE(nfe.V_ExistGuiaRecolhimento);
    TF_eDoc outra;
    dialogs.ExpectContaining(QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc."));
    // 7103 shares number 5001 with a settlement invoice, yet the flag stays false: the origin has
    // to match as well as the number.
    ASSERT_TRUE(outra.preparaNFe(7103));
    EXPECT_FALSE(outra.V_ExistGuiaRecolhimento);

    // An order without NF-e is no document.
    TF_eDoc vazia;
    dialogs.Expect(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
    vazia.gerenciarOrdemCompra(602);
    EXPECT_FALSE(vazia.V_ValidaSigSifApuracaoFechamentoAbate);
    EXPECT_FALSE(vazia.V_ExistGuiaRecolhimento);
}

TEST_F(OrdemCompraTest, ApuracaoFechadaEGuiaDeRecolhimento) {
    TF_eDoc form;
    EXPECT_TRUE(form.apuracaoAbateFechada(601));
    EXPECT_FALSE(form.apuracaoAbateFechada(602));
    // An annulled assessment, one not closed, or one of another day does not count.
    const char* casos[] = {"situacao = 'A'", "fechamento_data = NULL", "data_abate = '2026-12-09'"};
    // Each case spoils a single condition of an assessment that otherwise counts, so a failure
    // points at that condition; the clause is printed with it.
    for (const char* c : casos) {
        // A savepoint needs an open transaction, and the uncommitted update is visible only on the
        // connection that made it, so the form has to query through that same connection.
        Sql(QStringLiteral("SAVEPOINT caso"));
        Sql(QStringLiteral("UPDATE xelpa_pcp.sigsif_apuracao_abate SET %1").arg(QString::fromLatin1(c)));
        EXPECT_FALSE(form.apuracaoAbateFechada(601)) << c;
        // Restores the good assessment before the next case. The savepoint itself survives the
        // rollback; the next round sets a newer one of the same name, and the rollback then goes
        // to that one.
        Sql(QStringLiteral("ROLLBACK TO SAVEPOINT caso"));
    }
    EXPECT_TRUE(form.existeGuiaRecolhimento(601, 9901));
    EXPECT_FALSE(form.existeGuiaRecolhimento(602, 9901));
    EXPECT_FALSE(form.existeGuiaRecolhimento(601, 9902));
    // Guide G-1 is still stored, but with the setting at 0 it no longer counts. This update is not
    // undone, so a check that needs the setting on has to come before it.
    Sql(QStringLiteral("UPDATE xelpa_pec.parametro_ordem_compra_gado SET informar_guia_recolhimento = 0"));
    EXPECT_FALSE(form.existeGuiaRecolhimento(601, 9901));
}
