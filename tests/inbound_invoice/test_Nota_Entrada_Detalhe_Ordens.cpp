// The header's cattle purchase orders and supply orders: what the searches offer, the links written
// at once, the deletes and removals after their confirmations.
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "support/FormDriver.h"
#include "support/RowPicture.h"
#include "support/TestOutput.h"

#include <QComboBox>
#include <QGroupBox>
#include <QToolButton>

using namespace xelpa;

namespace itens {
namespace {

// Supplies the rows for the tests of the cattle orders: OrdensGado creates the orders, Liga links
// them behind the editor's back, and Ligadas reads the links of one invoice. Tests prepare all of
// this before Altera opens the editor, press the editor's buttons inside it, and compare the
// database afterwards.
class OrdensTest : public ItensTest {
protected:
    // Cattle orders of one rancher's property: (id, value or NULL, emission day offset).
    void OrdensGado(const QString& valores) {
        // The parents go in first: entity, rancher, property, then the orders that hang on the
        // property. A row (2, 100, 1) becomes order 2 of value 100, emitted on 2 January 2026. The
        // rancher's name shown in the grid comes from the entity.
        Roteiro(
            QStringLiteral(
                "INSERT INTO xelpa_ven.entidade (id_entidade, nome, ativa) VALUES (990001, 'Pecuarista "
                "Teste', 1);"
                "INSERT INTO xelpa_pec.pecuarista (id_pecuarista, id_entidade) VALUES (990001, 990001);"
                "INSERT INTO xelpa_pec.propriedade_rural (id_propriedade_rural, id_pecuarista, descricao) "
                "VALUES (990001, 990001, 'Fazenda Teste');"
                "INSERT INTO xelpa_pec.ordem_compra_gado (id_ordem_compra_gado, valor_total, data_emissao, "
                "id_propriedade_rural) SELECT v.id, v.valor, DATE '2026-01-01' + v.dia, 990001 FROM (VALUES "
                "%1) v (id, valor, dia)")
                .arg(valores));
    }

    // The link has a key of its own, taken from the sequence, so one order can be linked to more
    // than one invoice.
    void Liga(int nota, int ordem) {
        Sql(QStringLiteral("INSERT INTO xelpa_mat.nota_entrada_ordem_compra_gado VALUES "
                           "(nextval('xelpa_mat.sq_nota_entrada_ord_comp_gado'), %1, %2)")
                .arg(nota)
                .arg(ordem));
    }

    // Sorted by order id, such as "2,5", so the text does not depend on when each link was made.
    // An invoice without links gives an empty text.
    QString Ligadas(int nota) {
        return Scalar(QStringLiteral("SELECT string_agg(CAST(id_ordem_compra_gado AS varchar), ',' ORDER BY "
                                     "id_ordem_compra_gado) FROM xelpa_mat.nota_entrada_ordem_compra_gado "
                                     "WHERE sequencial_nota_entrada = %1")
                          .arg(nota));
    }
};

// Runs the same search twice, first cancelled and then with a choice, to show that only the choice
// writes a link.
TEST_F(OrdensTest, TheCattleSearchOffersUnlinkedOrdersOfValueAndLinksTheChoiceAtOnce) {
    const int nota = Copia(4);
    const int outra = Copia(4);
    // 2 linked elsewhere, 3 of value 0, 4 without value, 5 linked here already.
    OrdensGado(QStringLiteral("(1, 200, 3), (2, 100, 1), (3, 0, 5), (4, NULL, 6), (5, 50, 2)"));
    Liga(outra, 2);
    Liga(nota, 5);
    Altera(nota, [&](QDialog&) {
        // An empty choice cancels the search. Order 2 is offered although another invoice has it:
        // only a link to this invoice, a zero value or a missing value keeps an order out, which
        // removes 5, 3 and 4.
        EXPECT_EQ(Pesquisa5(editor->btnAdicionaOc, 0, QString()), (QStringList{"1", "2"}));
        EXPECT_EQ(colunaPesquisada, QStringLiteral("Pecuarista"));
        EXPECT_EQ(Ligadas(nota), QStringLiteral("5"));
        EXPECT_EQ(Pesquisa5(editor->btnAdicionaOc, 0, QStringLiteral("2")), (QStringList{"1", "2"}));
        // The grid already holds 5 and the new 2 while the editor is open, with no save of the
        // header in between.
        EXPECT_EQ(editor->qryOrdCompAnimais->RecordCount(), 2);
        EXPECT_EQ(editor->qryOrdCompAnimais->FieldByName(QStringLiteral("PECUARISTA")).AsString(),
                  QStringLiteral("Pecuarista Teste"));
        editor->B_Sair->click();
    });
    EXPECT_EQ(Ligadas(nota), QStringLiteral("2,5"));
    // The other invoice keeps its link, so order 2 now belongs to both.
    EXPECT_EQ(Ligadas(outra), QStringLiteral("2"));
}

// The add button has to save the header before it can link anything, yet the category refuses a
// header without a cattle order. The test shows that this one save gets past the check and that
// the check is back afterwards.
TEST_F(OrdensTest, AnInvoiceThatNeedsACattleOrderIsSavedByTheAddButtonButNoOtherSave) {
    const int categoria = NovaCategoria(4, QStringLiteral("exige_ordem_compra_animais = 1"));
    const int nota = Copia(4);
    // The notes are emptied so that "antes" in the database can only come from the save made by
    // the add button.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %1, observacoes = NULL "
            "WHERE sequencial_nota_entrada = %2")
            .arg(categoria)
            .arg(nota));
    OrdensGado(QStringLiteral("(1, 200, 3)"));
    Altera(nota, [&](QDialog&) {
        lista->Q_Nota_Entrada->Edit();
        lista->Q_Nota_Entrada->FieldByName(QStringLiteral("OBSERVACOES"))
            .SetAsString(QStringLiteral("antes"));
        // The add's own save goes through, and the cancelled search links nothing.
        Pesquisa5(editor->btnAdicionaOc, 0, QString());
        // The flag must be on again even though the search was cancelled and no order was linked.
        // Left off, it would let the next ordinary save through.
        EXPECT_TRUE(editor->valida_ordem_compra_animais);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT observacoes FROM xelpa_mat.nota_entrada WHERE "
                                        "sequencial_nota_entrada = %1")
                             .arg(nota)),
                  QStringLiteral("antes"));
        // Any other save is refused while the invoice has no cattle order.
        lista->Q_Nota_Entrada->FieldByName(QStringLiteral("OBSERVACOES"))
            .SetAsString(QStringLiteral("depois"));
        dialogs.ExpectContaining(
            QStringLiteral("exige que seja informada ao menos uma ordem de compra de animais"));
        editor->B_Grava->click();
        // Drops "depois", so that leaving the editor has no changes to ask about.
        lista->Q_Nota_Entrada->Cancel();
        editor->B_Sair->click();
    });
    EXPECT_EQ(Scalar(QStringLiteral("SELECT observacoes FROM xelpa_mat.nota_entrada WHERE "
                                    "sequencial_nota_entrada = %1")
                         .arg(nota)),
              QStringLiteral("antes"));
}

// The save fails here for a reason other than the cattle order, and the flag must be restored on
// that path too.
TEST_F(OrdensTest, ARefusedHeaderSaveOffersNoSearchAndKeepsTheCattleOrderCheck) {
    const int nota = Copia(4);
    OrdensGado(QStringLiteral("(1, 200, 3)"));
    Altera(nota, [&](QDialog&) {
        lista->Q_Nota_Entrada->Edit();
        lista->Q_Nota_Entrada->FieldByName(QStringLiteral("VALOR_TOTAL")).SetValue(Dec("-1"));
        dialogs.ExpectContaining(QStringLiteral("O valor total não pode ser negativo!"));
        // Clicking a disabled button does nothing in Qt, so it is enabled by hand to be sure the
        // handler runs.
        editor->btnAdicionaOc->setEnabled(true);
        // Clicked directly and not through Pesquisa5, since the refused save must stop the handler
        // before any search opens.
        editor->btnAdicionaOc->click();
        EXPECT_TRUE(editor->valida_ordem_compra_animais);
        lista->Q_Nota_Entrada->Cancel();
        editor->B_Sair->click();
    });
    EXPECT_TRUE(Ligadas(nota).isEmpty());
}

// Answers the question with No and then Yes on the same row, checking the links after each answer.
TEST_F(OrdensTest, DeletingACattleOrderAsksFirstAndRemovesOnlyTheLink) {
    const int nota = Copia(4);
    OrdensGado(QStringLiteral("(1, 200, 3), (2, 100, 1)"));
    Liga(nota, 1);
    Liga(nota, 2);
    Altera(nota, [&](QDialog&) {
        editor->btnExcluiOc->setEnabled(true);
        // The deletion takes the current row, so the cursor goes to order 2 and order 1 must
        // survive.
        editor->qryOrdCompAnimais->Locate(QStringLiteral("ID_ORDEM_COMPRA_GADO"), 2);
        for (const int resposta : {ui::mrNo, ui::mrYes}) {
            dialogs.Expect(QStringLiteral("Deseja excluir registro?"), resposta);
            editor->btnExcluiOc->click();
            EXPECT_EQ(Ligadas(nota), resposta == ui::mrYes ? QStringLiteral("1") : QStringLiteral("1,2"));
        }
        EXPECT_EQ(editor->qryOrdCompAnimais->RecordCount(), 1);
        editor->B_Sair->click();
    });
    // Both orders still exist, so only the link was removed. The count covers the whole table and
    // holds only while it has no other cattle orders.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM xelpa_pec.ordem_compra_gado")).toInt(), 2);
}

// Builds on the cattle fixture because the picture test needs both kinds of order. A supply order
// carries its invoice in a column of its own, so attaching and detaching change that column and no
// link row is involved.
class AbastecimentoTest : public OrdensTest {
protected:
    // Supply orders (id, code, supplier, cancelled, invoice), each on its own trip of the same id.
    void Ordens(const QString& valores) {
        // The same rows are used twice, first for the trips and then for the orders on them,
        // because an order needs its trip to exist. Row (1, 11, 101, false, NULL) gives trip 1 of
        // 2 February 2026 and order 1 with code 11, not cancelled and free. A true in the fourth
        // place becomes a cancellation date.
        Roteiro(
            QStringLiteral(
                "INSERT INTO xelpa_fis.cte_viagem (id_cte_viagem, data_emissao) SELECT v.id, DATE "
                "'2026-02-01' "
                "+ CAST(v.id AS integer) FROM (VALUES %1) v (id, codigo, fornecedor, cancelada, nota);"
                "INSERT INTO xelpa_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento, id_cte_viagem, "
                "codigo_ordem_abastecimento, codigo_fornecedor, data_cancelamento, sequencial_nota_entrada) "
                "SELECT v.id, v.id, v.codigo, v.fornecedor, CASE WHEN v.cancelada THEN DATE '2026-03-01' "
                "END, "
                "v.nota FROM (VALUES %1) v (id, codigo, fornecedor, cancelada, nota)")
                .arg(valores));
    }

    // "id:invoice" of every supply order, Null invoices as "-".
    QString Situacao() {
        // Lists the whole table and not just one invoice, so an order changed by mistake shows up
        // as well. An example is "1:-,2:-" for two free orders.
        return Scalar(QStringLiteral("SELECT string_agg(id_cte_viagem_abastecimento || ':' || "
                                     "coalesce(CAST(sequencial_nota_entrada AS varchar), '-'), ',' ORDER BY "
                                     "id_cte_viagem_abastecimento) FROM xelpa_fis.cte_viagem_abastecimento"));
    }
};

// Checks both the filter of the search and the row it writes to.
TEST_F(AbastecimentoTest, TheSearchOffersFreeOrdersOfTheSupplierAndAttachesOnlyTheChosenOne) {
    const int nota = Copia(4);
    const int outra = Copia(4);
    // The supplier is read from the invoice so that the orders match it whatever the demo data
    // holds.
    const int fornecedor =
        Scalar(QStringLiteral(
                   "SELECT codigo_fornecedor FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                   .arg(nota))
            .toInt();
    // 1 and 2 free; 3 cancelled; 4 on another invoice; 5 of another supplier under the code of 1.
    Ordens(QStringLiteral("(1, 11, %1, false, NULL), (2, 12, %1, false, NULL), (3, 13, %1, true, NULL), "
                          "(4, 14, %1, false, %2), (5, 11, %1 + 1, false, NULL)")
               .arg(fornecedor)
               .arg(outra));
    Altera(nota, [&](QDialog&) {
        EXPECT_EQ(Pesquisa5(editor->btnAdicionaOrdemAbastecimento, 0, QString()), (QStringList{"11", "12"}));
        EXPECT_EQ(colunaPesquisada, QStringLiteral("Abastecimento"));
        // Code 11 exists twice, on order 1 and on order 5 of the next supplier number. The result
        // below shows that only order 1 was attached, so the write does not go by the code alone.
        EXPECT_EQ(Pesquisa5(editor->btnAdicionaOrdemAbastecimento, 0, QStringLiteral("11")),
                  (QStringList{"11", "12"}));
        EXPECT_EQ(editor->Q_OrdemAbastecimento->RecordCount(), 1);
        editor->B_Sair->click();
    });
    EXPECT_EQ(Situacao(), QStringLiteral("1:%1,2:-,3:-,4:%2,5:-").arg(nota).arg(outra));
}

// Two orders are attached and the cursor is on the second, so the first must still be attached
// after the confirmed removal.
TEST_F(AbastecimentoTest, RemovingAsksFirstAndDetachesTheCurrentOrderOnly) {
    const int nota = Copia(4);
    Ordens(QStringLiteral("(1, 11, 101, false, %1), (2, 12, 101, false, %1)").arg(nota));
    Altera(nota, [&](QDialog&) {
        db::Query& q = *editor->Q_OrdemAbastecimento;
        q.Locate(QStringLiteral("ID_CTE_VIAGEM_ABASTECIMENTO"), 2);
        // Only one of the two clicks is confirmed. Had the No been ignored, both orders could have
        // been detached.
        for (const int resposta : {ui::mrNo, ui::mrYes}) {
            dialogs.Expect(QStringLiteral("Deseja remover a Ordem de Abastecimento selecionada?"), resposta);
            editor->btnExcluiOrdemAbastecimento->click();
        }
        EXPECT_EQ(Situacao(), QStringLiteral("1:%1,2:-").arg(nota));
        // With an empty grid nothing is written.
        Sql(QStringLiteral("UPDATE xelpa_fis.cte_viagem_abastecimento SET sequencial_nota_entrada = NULL"));
        // Taken after the direct update, so that it records the detached state and only what the
        // clicks below write would show as a difference.
        const testsupport::RowPicture antes(
            {QStringLiteral("xelpa_fis.cte_viagem_abastecimento"), QStringLiteral("xelpa_mat.nota_entrada")});
        dialogs.Expect(QStringLiteral("Deseja remover a Ordem de Abastecimento selecionada?"), ui::mrYes);
        editor->btnExcluiOrdemAbastecimento->click();
        // Confirmed a second time to show that repeating the removal neither fails nor touches the
        // orders or the invoice.
        dialogs.Expect(QStringLiteral("Deseja remover a Ordem de Abastecimento selecionada?"), ui::mrYes);
        editor->btnExcluiOrdemAbastecimento->click();
        EXPECT_TRUE(q.IsEmpty());
        EXPECT_TRUE(antes.Unchanged());
        editor->B_Sair->click();
    });
    EXPECT_EQ(Situacao(), QStringLiteral("1:-,2:-"));
}

// Gives each of the two groups one row, so the picture shows filled grids.
TEST_F(AbastecimentoTest, PictureOfTheHeaderOrderGroups) {
    const int nota = Copia(4);
    OrdensGado(QStringLiteral("(1, 200, 3)"));
    Liga(nota, 1);
    Ordens(QStringLiteral("(1, 11, 101, false, %1)").arg(nota));
    Altera(nota, [&](QDialog& f) {
        // The window is brought to its normal state before resizing, so that the picture gets the
        // fixed size.
        f.showNormal();
        f.resize(1500, 950);
        // Both groups are shown by hand, so the picture has them whatever their visibility was
        // when the editor opened.
        editor->groupOrdemCompraAnimais->show();
        editor->gbOrdemAbastecimento->show();
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_ordens_gado_abastecimento.png")));
        editor->B_Sair->click();
    });
}

} // namespace
} // namespace itens
