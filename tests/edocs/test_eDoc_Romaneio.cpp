// The load page: the console on the invoices of the loads in IN-list key 14, the offer to tick only
// the first 50 of them, and the selection ticked again after an operation.
#include "edocs/eDoc/U_eDoc.h"

#include "edocs/EDocDbTest.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

// Seeds 53 invoices over three loads and takes the load page through opening, ticking, ticking
// again and handing over a selection. The loads to show are passed through IN-list key 14 in the
// database rather than as arguments, so the key must be filled before the page is prepared. Ticks
// live in the SEL field of the form's dataset, and the selection of NF-e is built from them. The
// tests also check what is left in the IN-list keys afterwards.
class RomaneioTest : public edocstest::EDocDbTest {
protected:
    RomaneioTest()
        : EDocDbTest(0) {}
    void SetUp() override {
        EDocDbTest::SetUp();
        if (IsSkipped())
            return;
        // Load 501 with 51 invoices, load 502 with one, load 503 (not asked for) with one.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, numero_documento, situacao, "
            "forma_emissao, nome_dest, valor_total, visualizar) "
            "SELECT 7000 + g, 9901, 100 + g, CASE WHEN g = 2 THEN 'C' ELSE 'A' END, 1, 'Cliente ' || g, g, 1 "
            "  FROM generate_series(1, 53) g"));
        // Rows 1 to 51 go to load 501, row 52 to load 502 and row 53 to load 503, so invoice 7052
        // is the only one of its load.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, "
            "sequencial_romaneio) SELECT 8000 + g, 9901, 7000 + g, CASE WHEN g <= 51 THEN 501 WHEN g = "
            "52 THEN 502 ELSE 503 END FROM generate_series(1, 53) g"));
        // Emptied first, so that the key holds these two loads and nothing left from before.
        xelpa::LimpaClausulaIn(14);
        xelpa::InsereClausulaIn(14, 501);
        xelpa::InsereClausulaIn(14, 502);
    }
    // Adds up SEL, which is 1 on a ticked row and 0 on the others. It leaves the dataset at its
    // end, so a caller must move to a row before reading a field.
    int Marcadas(TF_eDoc& form) {
        int n = 0;
        for (form.Q_Romaneio->First(); !form.Q_Romaneio->Eof(); form.Q_Romaneio->Next())
            n += form.Q_Romaneio->FieldByName(QStringLiteral("SEL")).AsInteger();
        return n;
    }
};

} // namespace

TEST_F(RomaneioTest, AsNotasDosRomaneiosEAOfertaDasCinquentaPrimeiras) {
    TF_eDoc form;
    ASSERT_TRUE(form.preparaRomaneio());
    // 51 invoices of load 501 plus one of load 502; invoice 7053 belongs to load 503, which is not
    // in the key.
    EXPECT_EQ(form.Q_Romaneio->RecordCount(), 52);
    EXPECT_EQ(form.v_sequencial_romaneio_selecionado, 501);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheetRomaneio);
    EXPECT_FALSE(form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.TabSheetNFe)));
    EXPECT_TRUE(form.Panel4->isVisibleTo(&form));
    EXPECT_TRUE(form.btnExportaRomaneioExcel->isVisibleTo(&form));
    // A company without NF-e: the print panel.
    EXPECT_TRUE(form.Pnl_Impressao->isVisibleTo(&form));
    EXPECT_EQ(form.documentoAtual(), form.Q_Romaneio);

    // The answer is registered before the click, because the question is raised inside it.
    dialogs.Expect(QStringLiteral("Deseja selecionar apenas as 50 primeiras NFe´s ?"), ui::mrYes);
    form.b_SelecionarTodosClick();
    EXPECT_EQ(Marcadas(form), 50);
    // Row 52 lies beyond the first 50, so it must still be unticked.
    form.Q_Romaneio->Last();
    EXPECT_EQ(form.Q_Romaneio->FieldByName(QStringLiteral("SEL")).AsInteger(), 0);
    // Answering no ticks the whole list, including the two rows the first answer left out.
    dialogs.Expect(QStringLiteral("Deseja selecionar apenas as 50 primeiras NFe´s ?"), ui::mrNo);
    form.b_SelecionarTodosClick();
    EXPECT_EQ(Marcadas(form), 52);
    // Unticking and inverting ask nothing.
    form.b_DesmarcarTodosClick();
    EXPECT_EQ(Marcadas(form), 0);
    form.b_InverterSelecaoClick();
    // Inverting a list with no ticks gives all 52.
    EXPECT_EQ(Marcadas(form), 52);
    // Nothing was written back.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal > 7000")),
              53);

    // After an operation the selection is ticked again in the list read afresh.
    db::MemDataSet selecao;
    selecao.AddField(QStringLiteral("ID_NOTA_FISCAL"), db::FieldType::Integer);
    selecao.Open();
    // 7002 is in load 501 and 7052 in load 502; 4242 is not in the list and must be passed over
    // without an error.
    for (int id : {7002, 7052, 4242}) {
        selecao.Append();
        selecao.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsInteger(id);
        selecao.Post();
    }
    form.remarcarSelecionados(selecao);
    // All 52 rows were ticked before the call, so a count of 2 also shows that the old ticks did
    // not survive.
    EXPECT_EQ(Marcadas(form), 2);
    ASSERT_TRUE(form.Q_Romaneio->Locate(QStringLiteral("ID_NOTA_FISCAL"), 7052));
    EXPECT_EQ(form.Q_Romaneio->FieldByName(QStringLiteral("SEL")).AsInteger(), 1);
}

TEST_F(RomaneioTest, SemNotasAvisaEAChaveFicaVazia) {
    // Replaces the loads from SetUp with 999, which no seeded invoice belongs to.
    xelpa::LimpaClausulaIn(14);
    xelpa::InsereClausulaIn(14, 999);
    TF_eDoc form;
    dialogs.Expect(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
    form.gerenciarRomaneio();
    // The key held one row, 999, before the call. It must be emptied even when there is nothing to
    // show.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave = 14")), 0);
}

TEST_F(RomaneioTest, AsLinhasMarcadasSaoASelecaoDeNFe) {
    TF_eDoc form;
    ASSERT_TRUE(form.preparaRomaneio());
    EXPECT_EQ(form.gridAtiva(), form.DBTVRomaneio);
    // Puts a row in key 10 beforehand, so that the count of 0 further down proves the selection
    // cleared it.
    xelpa::InsereClausulaIn(10, 1);
    for (int id : {7010, 7003}) {
        ASSERT_TRUE(form.Q_Romaneio->Locate(QStringLiteral("ID_NOTA_FISCAL"), id));
        // The dataset has to be in edit mode before the field is set, and Post keeps the tick when
        // Locate moves to the next row.
        form.Q_Romaneio->Edit();
        form.Q_Romaneio->FieldByName(QStringLiteral("SEL")).SetAsInteger(1);
        form.Q_Romaneio->Post();
    }
    // The pointer is the form's own dataset, so it is not deleted here.
    db::Query* selecao = form.selecionarNFe();
    ASSERT_EQ(selecao, form.Q_NFeSelecionada);
    QList<int> ids;
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        ids << selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsInteger();
    // In number order, whatever order they were ticked in.
    EXPECT_EQ(ids, (QList<int>{7003, 7010}));
    // One row in key 1 for each ticked invoice.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave = 1")), 2);
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave = 10")), 0);
    EXPECT_EQ(form.V_QtdeReentradaSelecionado, 0);

    // On the NF-e page the selection is the NF-e in view, and there is no grid.
    TF_eDoc nfe;
    ASSERT_TRUE(nfe.preparaNFe(7005));
    EXPECT_EQ(nfe.gridAtiva(), nullptr);
    ids.clear();
    // There is no First() here: the loop relies on the selection being returned already at its
    // first row.
    for (selecao = nfe.selecionarNFe(); !selecao->Eof(); selecao->Next())
        ids << selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsInteger();
    EXPECT_EQ(ids, QList<int>{7005});
}
