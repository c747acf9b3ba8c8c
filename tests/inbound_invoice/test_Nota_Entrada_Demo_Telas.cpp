// The demo's own invoices as a clerk opens them: the editor's taxes, financial, attachments, freight
// and conference tabs and the item editor's distribution, lots and CIAP tabs list the demo's rows
// of each invoice, and leaving them asks nothing. Their pictures go to the test output.
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "support/TestOutput.h"

#include <QGroupBox>

using invoice_items::F_Nota_Entrada_Detalhe_Item_Novo;

namespace itens {
namespace {

// Opens invoices already in the demo data and checks that each tab shows as many rows as a count
// made straight on the tables. Both tests are driven by a table of cases: a case carries an SQL
// condition, the lowest matching key is opened through Altera, and the work in the lambda
// activates a tab, compares the counts and saves a picture. The tests insert no rows, so they
// depend on the demo data holding a match for each condition. An answer to a question must be
// queued before the click that raises it.
class DemoTelasTest : public ItensTest {
protected:
    // The first demo invoice (by key) that `condicao` (over N, the invoice) picks.
    int Nota(const char* condicao) {
        // min() makes the pick repeatable when several invoices match. The condition is pasted in
        // as SQL text, so it has to name the invoice by the alias n.
        const int nota =
            Conta(QStringLiteral("SELECT min(n.sequencial_nota_entrada) FROM xelpa_mat.nota_entrada n "
                                 "WHERE %1")
                      .arg(QLatin1String(condicao)));
        // A fatal ASSERT cannot be used in a function that returns a value, so a condition without
        // a match is recorded as a failure, with its text, and the caller goes on with the number
        // it got.
        EXPECT_GT(nota, 0) << condicao;
        return nota;
    }

    // Resizing before the grab gives all these pictures one size. save() returns false when the
    // file cannot be written, which fails the test.
    void Foto(QWidget& f, const QString& arquivo) {
        f.resize(1500, 950);
        EXPECT_TRUE(f.grab().save(testsupport::TestOutputPath(QStringLiteral("inbound_invoice"), arquivo)));
    }
};

TEST_F(DemoTelasTest, TheEditorsTabsListTheInvoicesRows) {
    // Cases that give only two strings take the default false; the one with divergences passes
    // true and so gets an answer queued before leaving.
    struct Caso {
        const char* nome;
        const char* condicao;
        bool divergencias = false; // leaving asks whether to leave with divergences pending
    };
    // The checks below demand at least one tax, one cost row and one payable of every case, though
    // only the first condition asks for payables itself. A new case needs an invoice that has all
    // three.
    const Caso casos[] = {
        {"packaging with IPI, paid in instalments",
         "n.sequencial_categoria_entrada = 4 AND n.valor_ipi > 0 AND n.situacao IN ('L', 'F') AND "
         "(SELECT count(*) FROM xelpa_fin.titulo_pagar t WHERE t.sequencial_nota_entrada = "
         "n.sequencial_nota_entrada) > 1"},
        {"consumables of direct application, closed",
         "n.sequencial_categoria_entrada = 6 AND n.situacao = 'F'"},
        {"services with ISS and their report", "n.sequencial_categoria_entrada = 8 AND n.situacao <> 'C'"},
        {"cattle from a producer with divergences and the animal transit permit",
         "n.sequencial_categoria_entrada = 2 AND n.situacao = 'D'", true},
        {"supplies sent for analysis", "n.sequencial_categoria_entrada IN (4, 5) AND n.situacao = 'O'"},
        {"supplies analysed", "n.sequencial_categoria_entrada IN (4, 5) AND n.situacao = 'L'"},
        {"freight CT-e of the goods it carried",
         "n.sequencial_categoria_entrada = 9 AND n.situacao NOT IN ('C', 'R') AND EXISTS (SELECT 1 FROM "
         "xelpa_mat.frete_nota_entrada f WHERE f.sequencial_nota_frete = n.sequencial_nota_entrada)"},
    };
    // Counts up once per case and becomes part of the file names, demo_1 to demo_7. Inserting a
    // case in the middle therefore renames the pictures of those after it.
    int foto = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int nota = Nota(c.condicao);
        // arg() replaces every occurrence of %1, so a statement that names the invoice twice still
        // takes a single argument.
        const auto conta = [&](const QString& sql) {
            return Conta(QString(sql).arg(nota));
        };
        Altera(nota, [&](QDialog& f) {
            f.showNormal();
            ++foto;
            // Taxes: the generated book, a taxed ICMS, IPI, PIS or COFINS row or ISS among them.
            editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
            // Rows of type 11 count only when the invoice's category does not have frete = 1. An
            // invoice with one row each of types 1, 2 and 11 expects 3 rows normally, and 2 under
            // such a category.
            EXPECT_EQ(
                editor->grd_Tributacao->DataSet()->RecordCount(),
                conta("SELECT count(*) FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = %1 "
                      "AND codigo_tipo_imposto IN (1, 2, 3, 4, 11) AND (codigo_tipo_imposto <> 11 OR NOT "
                      "EXISTS (SELECT 1 FROM xelpa_mat.nota_entrada n JOIN xelpa_mat.categoria_nota_entrada "
                      "k USING (sequencial_categoria_entrada) WHERE n.sequencial_nota_entrada = %1 AND "
                      "k.frete = 1))"));
            // Equal counts would also pass at 0 = 0, so this makes sure that there was something
            // to compare.
            EXPECT_GT(editor->grd_Tributacao->DataSet()->RecordCount(), 0);
            Foto(f, QStringLiteral("demo_%1_impostos.png").arg(foto));
            // Financial: the distribution adds up to the invoice, the payables are listed.
            editor->PageControl1->SetActivePage(editor->TabSheetCusto);
            EXPECT_TRUE(editor->GrCusto->isVisibleTo(&f));
            EXPECT_EQ(
                editor->grd_DistribuicaoCusto->DataSet()->RecordCount(),
                conta(
                    "SELECT count(*) FROM xelpa_mat.nota_entrada_custo WHERE sequencial_nota_entrada = %1"));
            EXPECT_GT(editor->grd_DistribuicaoCusto->DataSet()->RecordCount(), 0);
            // Nothing may be left to distribute. The comparison is on text, so a zero written with
            // decimals would fail.
            EXPECT_EQ(editor->Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR")).AsString(),
                      QStringLiteral("0"));
            EXPECT_EQ(
                editor->grd_Titulo_Pagar->DataSet()->RecordCount(),
                conta("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE sequencial_nota_entrada = %1"));
            EXPECT_GT(editor->grd_Titulo_Pagar->DataSet()->RecordCount(), 0);
            Foto(f, QStringLiteral("demo_%1_financeiro.png").arg(foto));
            // Attachments: the invoice's and its payables'.
            editor->PageControl1->SetActivePage(editor->tabAnexos);
            // The grid mixes two sources, so the expected number is a sum: two files on the
            // invoice and one on a payable make 3. Zero is accepted, and no picture is taken then.
            EXPECT_EQ(editor->Q_NotaEntradaAnexos->RecordCount(),
                      conta("SELECT (SELECT count(*) FROM xelpa_mat.nota_entrada_anexos WHERE "
                            "sequencial_nota_entrada "
                            "= %1) + (SELECT count(*) FROM xelpa_fin.titulo_pagar_anexos a JOIN "
                            "xelpa_fin.titulo_pagar t USING (sequencial_titulo_pagar) WHERE "
                            "t.sequencial_nota_entrada = %1)"));
            if (editor->Q_NotaEntradaAnexos->RecordCount() > 0)
                Foto(f, QStringLiteral("demo_%1_anexos.png").arg(foto));
            // Freight apportionment of a CT-e; the conference of an invoice with divergences.
            if (editor->PageControl1->TabVisible(editor->TabSheetFrete)) {
                editor->PageControl1->SetActivePage(editor->TabSheetFrete);
                // The rows are looked up by sequencial_nota_frete, the freight document's side of
                // the link, because the open invoice is the carrier's and not one of those it
                // carried.
                EXPECT_EQ(editor->grd_FreteNota->DataSet()->RecordCount(),
                          conta("SELECT count(*) FROM xelpa_mat.frete_nota_entrada WHERE "
                                "sequencial_nota_frete = %1"));
                Foto(f, QStringLiteral("demo_%1_rateio_frete.png").arg(foto));
            }
            // Conference: the divergences pending on the invoice, those the console holds in an
            // occurrence still open and those it resolved.
            editor->PageControl1->SetActivePage(editor->TabSheetConferencia);
            // Ends just before the comparison so that both checks share it. With three linked
            // divergences, one of them in an occurrence in situation R, the first query must list
            // 2 and the second 1. The inner joins leave out a divergence that no occurrence holds.
            const QString porOcorrencia = QStringLiteral(
                "SELECT count(*) FROM xelpa_mat.nota_entrada_divergencia d JOIN "
                "xelpa_mat.nota_entrada_ocorr_item i "
                "USING (id_nota_entrada_divergencia) JOIN xelpa_mat.nota_entrada_ocorrencia o USING "
                "(id_nota_entrada_ocorrencia) WHERE d.sequencial_nota_entrada = %1 AND o.situacao ");
            EXPECT_EQ(editor->Q_DivergenciaCompra->RecordCount(),
                      conta(porOcorrencia + QStringLiteral("<> 'R'")));
            EXPECT_EQ(editor->Q_ItensOcorencias->RecordCount(),
                      conta(porOcorrencia + QStringLiteral("= 'R'")));
            Foto(f, QStringLiteral("demo_%1_conferencia.png").arg(foto));
            // The question comes up inside the click on B_Sair, so its answer has to be waiting by
            // then; mrYes lets the editor close.
            if (c.divergencias)
                dialogs.Expect(
                    QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
                    ui::mrYes);
            editor->B_Sair->click();
        });
    }
}

// Works from the item back to its invoice: the case finds an item, the item gives the invoice to
// open, and the item editor is reached through the invoice editor's own button.
TEST_F(DemoTelasTest, TheItemEditorListsTheItemsLotsDistributionAndCiap) {
    // The item condition may also use M, the material. The text in aba selects the branch that
    // checks the tab and also ends the picture's file name.
    struct Caso {
        const char* nome;
        const char* item; // condition over I, the item, and N, its invoice
        const char* aba;
        const char* linhas; // the tab's rows of item %1 in the database
    };
    // Distribution rows carry no item key. They are matched by invoice, material and warehouse,
    // while the condition that picks the item counts them by invoice and material alone.
    const Caso casos[] = {
        {"lots of a supplies item", "m.utiliza_lote_validade = 'S' AND n.sequencial_categoria_entrada = 5",
         "lotes", "SELECT count(*) FROM xelpa_mat.lote_validade WHERE sequencial_item_entrada = %1"},
        {"distribution of a consumable over two cost objects",
         "i.aplicacao_direta = 1 AND n.sequencial_categoria_entrada = 6 AND (SELECT count(*) FROM "
         "xelpa_mat.objeto_custo_item_entrada o WHERE o.sequencial_nota_entrada = i.sequencial_nota_entrada "
         "AND "
         "o.codigo_material = i.codigo_material) = 2",
         "distribuicao",
         "SELECT count(*) FROM xelpa_mat.objeto_custo_item_entrada o JOIN xelpa_mat.item_entrada i USING "
         "(sequencial_nota_entrada, codigo_material, codigo_almoxarifado) WHERE i.sequencial_item_entrada = "
         "%1"},
        {"CIAP of a machine", "i.gerar_ciap_bem = 1", "ciap",
         "SELECT count(*) FROM xelpa_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = %1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int item =
            Conta(QStringLiteral("SELECT min(i.sequencial_item_entrada) FROM xelpa_mat.item_entrada i "
                                 "JOIN xelpa_mat.nota_entrada n USING (sequencial_nota_entrada) "
                                 "JOIN xelpa_mat.material m USING (codigo_material) WHERE n.situacao "
                                 "NOT IN ('C', 'R') AND %1")
                      .arg(QLatin1String(c.item)));
        // Stops the whole test, since without an item there is no invoice to open.
        ASSERT_GT(item, 0);
        const int nota = Conta(QStringLiteral("SELECT sequencial_nota_entrada FROM xelpa_mat.item_entrada "
                                              "WHERE sequencial_item_entrada = %1")
                                   .arg(item));
        const int linhas = Conta(QString::fromLatin1(c.linhas).arg(item));
        EXPECT_GT(linhas, 0);
        Altera(nota, [&](QDialog&) {
            // The item editor is expected to open on the current row. A failed ASSERT leaves only
            // this lambda, not the test.
            ASSERT_TRUE(Itens().Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), item));
            // Registered before the button is clicked, because the click does not return while the
            // modal editor is open.
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& f) {
                // The cast checks nothing by itself; the ASSERT after it only catches a null
                // pointer, so the global must point to this editor while the handler runs.
                auto* editorItem = static_cast<invoice_items::TF_Nota_Entrada_Detalhe_Item_Novo*>(
                    F_Nota_Entrada_Detalhe_Item_Novo);
                ASSERT_TRUE(editorItem);
                f.showNormal();
                const QString aba = QLatin1String(c.aba);
                if (aba == QLatin1String("lotes")) {
                    ASSERT_TRUE(editorItem->PageControl1->TabVisible(editorItem->TabLoteValidade));
                    editorItem->PageControl1->SetActivePage(editorItem->TabLoteValidade);
                    EXPECT_EQ(editorItem->Q_LoteValidade->RecordCount(), linhas);
                } else if (aba == QLatin1String("distribuicao")) {
                    ASSERT_TRUE(editorItem->PageControl1->TabVisible(editorItem->TabSheet2));
                    editorItem->PageControl1->SetActivePage(editorItem->TabSheet2);
                    EXPECT_EQ(editorItem->Q_Objeto_Custo_Empenho->RecordCount(), linhas);
                } else {
                    ASSERT_TRUE(editorItem->PageControl1->TabVisible(editorItem->TabSheet1));
                    editorItem->PageControl1->SetActivePage(editorItem->TabSheet1);
                    // This tab sits in a second page control inside the first one's page, so the
                    // outer page is activated before the inner.
                    editorItem->pcPatrimonio->SetActivePage(editorItem->tsCiap);
                    EXPECT_EQ(editorItem->Q_CiapBem->RecordCount(), linhas);
                }
                f.resize(1200, f.height());
                EXPECT_TRUE(f.grab().save(testsupport::TestOutputPath(
                    QStringLiteral("inbound_invoice"), QStringLiteral("demo_item_%1.png").arg(aba))));
                // Closing the item editor lets the click that opened it return; only then can the
                // invoice editor be left.
                editorItem->B_Sair->click();
            });
            editor->b_modifica_item->click();
            editor->B_Sair->click();
        });
    }
}

} // namespace
} // namespace itens
