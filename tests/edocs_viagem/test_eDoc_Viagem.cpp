// The trip page on the demo installation: the trip tab of a load, the undo of CT-e invoicing and
// the observations of a CT-e being typed.
#include "edocs/eDoc/U_eDoc.h"

#include "edocs_envio/SimuladoDemo.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

constexpr qint64 kCTe1 = 920201;
constexpr qint64 kCTe2 = 920202;

class ViagemTest : public edocstest::SimuladoDemoTest {
protected:
    void SetUp() override {
        SimuladoDemoTest::SetUp();
        if (IsSkipped())
            return;
        Sql(QStringLiteral("INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES "
                           "(929501, 1), (929502, 1)"));
        Sql(QStringLiteral("INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, "
                           "numero_documento, serie, situacao) "
                           "VALUES (929601, 1, 9001, '1', 'A'), (929602, 1, 9002, '1', 'A')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, "
            "sequencial_romaneio) VALUES (929701, 1, 929601, 929501), (929702, 1, 929602, 929502)"));
        // The first load's invoice travels on the second CT-e's trip order.
        Sql(QStringLiteral(
                "UPDATE xelpa_fis.cte_viagem_pedido SET sequencial_nota_saida = 929701 WHERE id_cte = %1")
                .arg(kCTe2));
        Sql(QStringLiteral("UPDATE xelpa_fis.cte SET fechado = 1 WHERE id_cte IN (%1, %2)")
                .arg(kCTe1)
                .arg(kCTe2));
    }
    bool Visivel(TF_eDoc& form) {
        return form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.TabSheetViagem));
    }
    void AbreViagens(TF_eDoc& form) {
        xelpa::LimpaClausulaIn(14);
        for (qint64 viagem : {920101, 920102})
            xelpa::InsereClausulaIn(14, double(viagem));
        ASSERT_TRUE(form.preparaViagem());
        form.show();
    }
    static void Marca(TF_eDoc& form, const QList<qint64>& ids) {
        db::Query& lista = *form.Q_Viagem;
        for (lista.First(); !lista.Eof(); lista.Next()) {
            lista.Edit();
            lista.FieldByName(QStringLiteral("SEL"))
                .SetAsInteger(ids.contains(lista.FieldByName(QStringLiteral("ID_CTE")).AsLargeInt()));
            lista.Post();
        }
    }
    QString Situacao(qint64 id) {
        return Scalar(
            QStringLiteral("SELECT situacao || fechado FROM xelpa_fis.cte WHERE id_cte = %1").arg(id));
    }
    void Permissao() {
        Sql(QStringLiteral(
            "INSERT INTO xelpa_rh.funcionario (codigo_funcionario, nome, username, cte_permitir_faturar) "
            "VALUES (929801, 'CLERK', trim(upper(session_user)), 1)"));
    }
};

} // namespace

TEST_F(ViagemTest, TheTripTabOfALoad) {
    TF_eDoc form;
    xelpa::LimpaClausulaIn(14);
    xelpa::InsereClausulaIn(14, 929502);
    ASSERT_TRUE(form.preparaRomaneio());
    // A load without trip CT-e keeps the trip tab hidden.
    EXPECT_FALSE(Visivel(form));
    EXPECT_TRUE(form.Q_VerificaFat_NFe_CTe->IsEmpty());
    EXPECT_EQ(form.v_sequencial_romaneio_viagem, 0);

    TF_eDoc comViagem;
    xelpa::LimpaClausulaIn(14);
    xelpa::InsereClausulaIn(14, 929501);
    ASSERT_TRUE(comViagem.preparaRomaneio());
    EXPECT_TRUE(Visivel(comViagem));
    EXPECT_EQ(comViagem.v_id_viagem_romaneio, 920102);
    EXPECT_EQ(comViagem.v_sequencial_romaneio_viagem, 929501);
    ASSERT_EQ(comViagem.Q_Viagem->RecordCount(), 1);
    EXPECT_EQ(comViagem.Q_Viagem->FieldByName(QStringLiteral("ID_CTE")).AsLargeInt(), kCTe2);
}

TEST_F(ViagemTest, UndoOfInvoicingOfTheTickedCTe) {
    Permissao();
    TF_eDoc form;
    AbreViagens(form);
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'A' WHERE id_cte = %1").arg(kCTe2));
    Marca(form, {kCTe1, kCTe2});
    dialogs.Expect(QStringLiteral("Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!"),
                   ui::mrOk);
    form.btnDesfazerFaturamentoCTe->click();
    EXPECT_EQ(Situacao(kCTe1), u"D1");

    Marca(form, {kCTe1});
    dialogs.Expect(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"), ui::mrNo);
    form.btnDesfazerFaturamentoCTe->click();
    EXPECT_EQ(Situacao(kCTe1), u"D1");

    dialogs.Expect(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"), ui::mrYes);
    dialogs.Expect(QStringLiteral("Processamento Concluído!"), ui::mrOk);
    form.btnDesfazerFaturamentoCTe->click();
    EXPECT_EQ(Situacao(kCTe1), u"D0");
    EXPECT_EQ(Situacao(kCTe2), u"A1");
    // Not a load's trip: the trip's own undo, with the trip of the current trip row.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.log_xelpa WHERE action = 'DESFATURAR_CTE' "
                                   "AND observacao LIKE 'CTe %1 viagem 9201%'")
                        .arg(kCTe1)),
              1);

    Marca(form, {});
    dialogs.Expect(QStringLiteral("Selecione um CTe para prosseguir!"), ui::mrOk);
    form.btnDesfazerFaturamentoCTe->click();
}

TEST_F(ViagemTest, ObservationsOnlyOfCTeBeingTyped) {
    TF_eDoc form;
    AbreViagens(form);
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'A' WHERE id_cte = %1").arg(kCTe2));
    Marca(form, {kCTe1, kCTe2});
    int aberto = 0;
    form.editarObservacaoCTe = [&](QString& obs) {
        ++aberto;
        obs = QStringLiteral("Entregar pela doca 3");
        return true;
    };
    dialogs.Expect(
        QStringLiteral("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!"),
        ui::mrOk);
    form.btnObservacoesViagem->click();
    EXPECT_EQ(aberto, 0);
    Marca(form, {});
    dialogs.Expect(QStringLiteral("Selecione um conhecimento para prosseguir!"), ui::mrOk);
    form.btnObservacoesViagem->click();
    Marca(form, {kCTe1});
    form.btnObservacoesViagem->click();
    EXPECT_EQ(aberto, 1);
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT observacoes_gerais FROM xelpa_fis.cte WHERE id_cte = %1").arg(kCTe1)),
        u"Entregar pela doca 3");
}
