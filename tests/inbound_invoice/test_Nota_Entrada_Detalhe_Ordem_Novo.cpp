// The purchase orders of an invoice: the order dialog that links an order to the invoice (its
// lookups in the supplier group, its checks at save), the items it generates from the order, the
// header totals it copies from the linked orders, and the deletion of a link.
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "framework/U_PesquisaGlobal.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Ordem_Novo.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/PageControl.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QLineEdit>
#include <QToolButton>

using namespace xelpa;
using testsupport::Clica;
using testsupport::Digita;

namespace itens {
namespace {

// Raised when the dialog's dataset is posted, even if the number was set in code and the edit's
// exit lookup was bypassed.
const QString kOutroFornecedor =
    QStringLiteral("Ordem compra inexistente ou não pertence ao mesmo fornecedor da nota !");
// Shown when leaving the number edit finds no order to offer. The lookup then leaves the number
// empty, so a following save fails with its own message.
const QString kNaoCadastrada = QStringLiteral("Ordem de Compra não cadastrada ou já baixada!");
// The same text is expected from two places: the add button, which judges by the links in the
// grid, and the dialog's save, which also catches a link present only in the database.
const QString kUmaOrdem =
    QStringLiteral("Operação não permitida! Está configurado nos Parâmetros Nota Entrada que não permite "
                   "Várias Ordens de Compra para a mesma nota fiscal. Por favor verifique.");
// Asked when the dialog closes with an unsaved link. Answering No drops it and answering Yes saves
// it; the tests use both answers.
const QString kDadosAlterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");

// Suppliers of the tests: the invoice's own, a branch of the same head office, another company.
enum class Fornecedor { Proprio, Filial, Outro };

// Runs each test against one item-free invoice, `nota`, that SetUp prepares. Tests insert orders
// with Ordem, then link them either through the real dialog with Adiciona or straight in the table
// with Liga, and read the result back from the database with Ligacoes, OrdensLigadas and
// ItensDaNota. Rows and settings must be in place before the editor opens, unless a test means to
// change them behind its back.
class OrdemCompraTest : public ItensTest {
protected:
    // The order matters: the base prepares the fixture, the copy gives `nota` its value, and the
    // statements after it filter by that value.
    void SetUp() override {
        ItensTest::SetUp();
        // A fatal failure or a skip in the base only returns from the base's own SetUp, so it has
        // to be checked here or the statements below would run on a half-prepared fixture.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Items are generated on save by default here; the save-and-new test switches this back to
        // 0.
        Config(QStringLiteral("gerar_item_entrada"), QStringLiteral("1"));
        // A copy of demo invoice 4 without items, typed by hand (an imported invoice takes no order).
        nota = Copia(4);
        SemOrdensNemItens();
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET importada = 0 WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        // The branch takes its head office from the invoice's supplier, falling back on that
        // supplier's own number when it has no head office, so both fall in one group. The other
        // company is its own head office and shares nothing with them.
        Roteiro(QStringLiteral(R"(
INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz)
SELECT 990001, 'Filial do fornecedor', '99.999.999/0002-91', nvl(f.cgc_matriz, f.cgc)
  FROM xelpa_mat.fornecedor f JOIN xelpa_mat.nota_entrada n ON n.codigo_fornecedor = f.codigo_fornecedor
 WHERE n.sequencial_nota_entrada = %1;
INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz)
VALUES (990002, 'Outra empresa', '88.888.888/0001-88', '88.888.888/0001-88'))")
                    .arg(nota));
    }

    // Order `numero` of 2026 ("OC-<numero>") of the supplier, emitted `dias` days from the invoice's
    // emission, with one approved item of 10 units of which 4 were received, at 2.5 each; `ajuste`
    // changes the order afterwards ("COL = value, ...").
    void Ordem(int numero, Fornecedor fornecedor = Fornecedor::Proprio, int dias = -1,
               const QString& ajuste = {}) {
        // This is a piece of SQL, not a value: for the own supplier it names a column of the
        // invoice being selected, so the order follows whatever supplier the copy has.
        const QString codigo = fornecedor == Fornecedor::Proprio  ? QStringLiteral("n.codigo_fornecedor")
                               : fornecedor == Fornecedor::Filial ? QStringLiteral("990001")
                                                                  : QStringLiteral("990002");
        // Dates are relative to the invoice, so a negative `dias` gives "data_emissao + -1", the
        // day before. The order is sent and approved, and its open part is 10 - 4 = 6 units, or 6
        // x 2.5 = 15 of its total of 25. The item's id is 990000 + `numero`, so order 401 has item
        // 990401, which lets tests change it directly. The material is the lowest code that is not
        // a service.
        Roteiro(QStringLiteral(R"(
INSERT INTO xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, codigo_fornecedor, codigo_empresa,
       data_emissao, previsao_entrega, enviada, aprovado, valor_total, valor_descontos, valor_acrescimos, ipi)
SELECT 2026, %2, 'OC-%2', %3, n.codigo_empresa, n.data_emissao + %4, n.data_emissao + 10, 1, 'S', 25, 0, 0, 1.5
  FROM xelpa_mat.nota_entrada n WHERE n.sequencial_nota_entrada = %1;
INSERT INTO xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade,
       quantidade_recebida, codigo_unidade_medida, valor_unitario, valor_total, aprovado)
SELECT 990000 + %2, 2026, %2, m.codigo_material, 10, 4, m.codigo_unidade_medida, 2.5, 25, 1
  FROM xelpa_mat.material m WHERE NVL(m.tipo_material, 'M') <> 'S' ORDER BY m.codigo_material LIMIT 1)")
                    .arg(nota)
                    .arg(numero)
                    .arg(codigo)
                    .arg(dias));
        // Applied after the insert, so it overrides the defaults above. An empty text is skipped
        // because it would leave a SET clause without assignments.
        if (!ajuste.isEmpty())
            Sql(QStringLiteral("UPDATE xelpa_mat.ordem_compra SET %1 WHERE numero_ordem_compra = %2")
                    .arg(ajuste)
                    .arg(numero));
    }

    // The invoice back without links and items (each case of a table starts so).
    void SemOrdensNemItens() {
        // Both tables have to be emptied: a leftover link would be counted in the next case, and a
        // leftover item would both be counted and mean the invoice no longer starts without items.
        for (const char* tabela : {"ordem_compra_entregue", "item_entrada"})
            Sql(QStringLiteral("DELETE FROM xelpa_mat.%1 WHERE sequencial_nota_entrada = %2")
                    .arg(QLatin1String(tabela))
                    .arg(nota));
    }

    // Writes the link without the dialog, so none of its checks run and no item is generated. The
    // values go by column position: invoice, year, number. The invoice is a parameter because some
    // tests link an order to an invoice other than `nota`.
    void Liga(int invoice, int numero) {
        Sql(QStringLiteral("INSERT INTO xelpa_mat.ordem_compra_entregue VALUES (%1, 2026, %2)")
                .arg(invoice)
                .arg(numero));
    }

    int Ligacoes() {
        return Conta(
            QStringLiteral(
                "SELECT count(*) FROM xelpa_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = %1")
                .arg(nota));
    }
    // Sorted by number so that comparisons do not depend on the order of linking. Without links
    // the aggregate has no rows to join, and skipping empty parts gives an empty list instead of a
    // list holding one empty text.
    QStringList OrdensLigadas() {
        return Scalar(QStringLiteral(
                          "SELECT string_agg(numero_ordem_compra::text, ',' ORDER BY numero_ordem_compra) "
                          "FROM xelpa_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = %1")
                          .arg(nota))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    int ItensDaNota() {
        return Conta(
            QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1")
                .arg(nota));
    }

    // Opens the editor on the invoice and runs `dialogo` in the order dialog opened by b_add_ordem.
    void Adiciona(const std::function<void(TF_Nota_Entrada_Detalhe_Ordem_Novo&)>& dialogo,
                  const std::function<void()>& depois = {}) {
        // The driver is registered before the click because the click itself opens the dialog.
        // `depois` runs once the dialog is closed but before the editor is, so it can still look
        // at the editor's grids.
        Altera(nota, [&](QDialog&) {
            EXPECT_TRUE(editor->b_add_ordem->isEnabled());
            EXPECT_TRUE(editor->PageControl1->TabVisible(editor->TabSheetItens));
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Ordem_Novo"),
                         [&](QDialog& d) { dialogo(static_cast<TF_Nota_Entrada_Detalhe_Ordem_Novo&>(d)); });
            editor->b_add_ordem->click();
            if (depois)
                depois();
            editor->B_Sair->click();
        });
    }

    // Types the order's number and leaves the edit with Enter.
    static void Digita(TF_Nota_Entrada_Detalhe_Ordem_Novo& d, const QString& numero) {
        // The qualification is needed: inside this class the plain name finds this method, which
        // hides the helper imported at the top of the file.
        testsupport::Digita(d, QStringLiteral("DBEdit1"), numero);
        // The lookup of the order hangs on leaving the edit, so typing alone would not fill the
        // rest of the dialog.
        d.Enter1->trigger();
    }

    // Leaves the dialog without saving the refused link.
    void Abandona(TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
        // The answer must be queued before the click, which raises the question at once.
        dialogs.Expect(kDadosAlterados, ui::mrNo);
        d.B_Sair->click();
    }

    // The database computes and formats the date from the same column Ordem uses, so Emissao(3) is
    // the emission of an order created with `dias` 3, and Emissao(0) is the invoice's own.
    QString Emissao(int dias) {
        return Scalar(
            QStringLiteral("SELECT to_char(data_emissao + %2, 'DD/MM/YYYY') FROM xelpa_mat.nota_entrada "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(nota)
                .arg(dias));
    }

    // Zero until SetUp copies the invoice; the helpers filter by it.
    int nota = 0;
};

// Each case takes a fresh order through the dialog and compares the links and generated items with
// what the case expects. The refused cases must leave the database without either.
TEST_F(OrdemCompraTest, SaveLinksAnOrderOfTheSupplierGroupAndGeneratesItsOpenItems) {
    struct Caso {
        const char* nome;
        Fornecedor fornecedor;
        int dias;          // the order's emission from the invoice's
        int validaEmissao; // the category checks the order's emission
        bool ligada;
    };
    // The second case is the boundary: an order emitted on the invoice's own day passes the check,
    // since only a later one is refused. The third and fourth differ in the category's setting
    // alone. The last has the emission check off and an earlier date, so only the supplier can be
    // the reason for its refusal.
    const Caso casos[] = {
        {"own supplier", Fornecedor::Proprio, -1, 1, true},
        {"branch of the same head office", Fornecedor::Filial, 0, 1, true},
        {"emitted after the invoice, not checked", Fornecedor::Proprio, 3, 0, true},
        {"emitted after the invoice, checked", Fornecedor::Proprio, 3, 1, false},
        {"another supplier", Fornecedor::Outro, -1, 0, false},
    };
    int numero = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Orders of earlier cases stay in the table, so every case needs a new number. They run
        // from 101 to 105, with items 990101 to 990105.
        ++numero;
        SemOrdensNemItens();
        // The setting belongs to the category of this invoice and is written before the editor
        // opens.
        Sql(QStringLiteral("UPDATE xelpa_mat.categoria_nota_entrada SET validar_emissao_ordem_compra = %1 "
                           "WHERE sequencial_categoria_entrada = (SELECT sequencial_categoria_entrada FROM "
                           "xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %2)")
                .arg(c.validaEmissao)
                .arg(nota));
        Ordem(numero, c.fornecedor, c.dias);
        const QString documento = QStringLiteral("OC-%1").arg(numero);
        Adiciona([&](TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Detalhes Ordem Compra"));
            if (c.fornecedor == Fornecedor::Outro) {
                // The number's exit does not find an order outside the group; the save refuses the
                // empty number.
                dialogs.Expect(kNaoCadastrada);
                Digita(d, documento);
                // The lookup cleared the field, which is why the save below complains of an
                // invalid order and not of the supplier.
                EXPECT_TRUE(d.MainTable->FieldByName(QStringLiteral("NUMERO_ORDEM")).IsNull());
                dialogs.Expect(QStringLiteral("Ordem de Compra inválida!"));
                d.B_Grava->click();
                Abandona(d);
                return;
            }
            Digita(d, documento);
            // The dialog shows the order's full total, not the 15,00 still open.
            EXPECT_EQ(d.Edit4->text(), QStringLiteral("25,00"));
            if (!c.ligada) {
                // The message names the order's date first and the invoice's second. The refusal
                // keeps the dialog open, so it has to be abandoned explicitly.
                dialogs.Expect(QStringLiteral("A emissão da ordem compra (") + Emissao(c.dias) +
                               QStringLiteral(") não pode ser maior que a emissão da nota (") + Emissao(0) +
                               QStringLiteral(") !"));
                d.B_Grava->click();
                EXPECT_TRUE(d.isVisible());
                Abandona(d);
                return;
            }
            d.B_Grava->click();
        });
        // A linked order gives one item: 10 ordered less 4 received is 6, at 2.5 each makes 15.00.
        // The decimals in the expected text are the scales of the columns. A refused order gives
        // no rows, which reads as an empty text.
        EXPECT_EQ(Ligacoes(), c.ligada ? 1 : 0);
        // The order's open quantity at its price.
        EXPECT_EQ(
            Scalar(
                QStringLiteral(
                    "SELECT string_agg(quantidade || ' x ' || valor_unitario || ' = ' || valor_total, ';') "
                    "FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1")
                    .arg(nota)),
            c.ligada ? QStringLiteral("6.0000 x 2.5000000000 = 15.00") : QString());
    }
}

// Writes the number straight into the dataset, so the edit's lookup has no chance to clear it and
// the check at post is tested on its own.
TEST_F(OrdemCompraTest, PostRefusesAnOrderOutsideTheSupplierGroupAndWritesNothing) {
    Ordem(201, Fornecedor::Outro);
    Adiciona([&](TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
        // The number's exit does not offer it; the check at post refuses it all the same.
        db::DataSet& q = *d.MainTable;
        q.FieldByName(QStringLiteral("NUMERO_ORDEM")).SetAsString(QStringLiteral("OC-201"));
        dialogs.Expect(kOutroFornecedor);
        EXPECT_ANY_THROW(q.Post());
        // The failed post leaves the record being inserted and the order's key unresolved, so
        // nothing reached the table and closing the dialog still has unsaved data to ask about.
        EXPECT_EQ(q.State(), db::DataSetState::Insert);
        EXPECT_TRUE(q.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).IsNull());
        Abandona(d);
    });
    EXPECT_EQ(Ligacoes(), 0);
    EXPECT_EQ(ItensDaNota(), 0);
}

// Covers the limit at both of its gates, first the button and then the save. Order 302 must stay
// unlinked in both.
TEST_F(OrdemCompraTest, OneOrderPerInvoiceWhenTheRegisterAllowsOnlyOne) {
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada_parametros SET permite_varias_ordens_compra = 0"));
    // The parameters were already loaded by the list form, so the query is reopened to pick up the
    // value just written.
    lista->Q_NotaEntradaParametro->Close();
    lista->Q_NotaEntradaParametro->Open();
    Ordem(301);
    Ordem(302);
    // The grid shows a link: the button refuses before the dialog opens.
    Liga(nota, 301);
    Altera(nota, [&](QDialog&) {
        dialogs.Expect(kUmaOrdem);
        editor->b_add_ordem->click();
        editor->B_Sair->click();
    });
    EXPECT_EQ(OrdensLigadas(), QStringList{QStringLiteral("301")});
    // The database holds a link the grid does not show yet: the save refuses it.
    Sql(QStringLiteral("DELETE FROM xelpa_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    // The link is removed first so that the button lets the dialog open. Writing it again from
    // inside the dialog plays another user linking an order in the meantime: the grid still looks
    // empty and only a look at the database can find it.
    Adiciona([&](TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
        Liga(nota, 301);
        Digita(d, QStringLiteral("OC-302"));
        dialogs.Expect(kUmaOrdem);
        d.B_Grava->click();
        Abandona(d);
    });
    EXPECT_EQ(OrdensLigadas(), QStringList{QStringLiteral("301")});
    EXPECT_EQ(ItensDaNota(), 0);
}

// Each order from 404 to 410 fails exactly one condition of the search, so a condition that stops
// working shows up as one extra number in the list.
TEST_F(OrdemCompraTest, SearchOffersOpenOrdersOfTheGroupNotLinkedToAnInvoiceStillOpen) {
    // Two further invoices, one closed ("F") and one open ("A"). Only the link to the open one
    // keeps an order out of the search.
    const int fechada = NovaNota(4, QStringLiteral("F"), false);
    const int aberta = NovaNota(4, QStringLiteral("A"), false);
    Ordem(401);                     // offered
    Ordem(402, Fornecedor::Filial); // offered: same head office
    Ordem(403);                     // offered: only a closed invoice has it
    Liga(fechada, 403);
    Ordem(404); // linked to another open invoice
    Liga(aberta, 404);
    Ordem(405); // linked to this invoice
    Liga(nota, 405);
    Ordem(406, Fornecedor::Outro); // another supplier
    Ordem(407, Fornecedor::Proprio, -1, QStringLiteral("enviada = 0"));
    Ordem(408, Fornecedor::Proprio, -1, QStringLiteral("aprovado = 'N'"));
    Ordem(409, Fornecedor::Proprio, -1, QStringLiteral("data_baixa = current_date"));
    Ordem(410); // everything received
    // With received equal to ordered, nothing is left open on the order although its header still
    // looks like an open one.
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.item_compra SET quantidade_recebida = quantidade WHERE id_item_compra = 990410"));
    Adiciona([&](TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
        QStringList oferecidas;
        modals.Drive(QStringLiteral("F_PesquisaGlobal"), [&](QDialog& p) {
            auto& pesquisa = static_cast<TF_PesquisaGlobal&>(p);
            db::Query& q = *pesquisa.Query;
            // The whole result is read before Locate moves the cursor to the order to choose.
            for (q.First(); !q.Eof(); q.Next())
                oferecidas << q.FieldByName(QStringLiteral("Documento")).AsString();
            ASSERT_TRUE(q.Locate(QStringLiteral("Documento"), QStringLiteral("OC-402")));
            // The search shows what is still to come, 6 x 2.5 = 15,00, while the dialog shows the
            // order's total of 25,00 after the choice.
            EXPECT_EQ(q.FieldByName(QStringLiteral("Vr.Pendente")).AsString(), QStringLiteral("15,00"));
            EXPECT_EQ(p.width(), 750);
            Clica(p, QStringLiteral("B_OK"));
        });
        // The click returns after the search is closed with OK, so the list is already filled when
        // it is compared below.
        Clica(d, QStringLiteral("b_pesquisa"));
        EXPECT_EQ(oferecidas, (QStringList{"OC-401", "OC-402", "OC-403"}));
        EXPECT_EQ(d.DBEdit1->text(), QStringLiteral("OC-402"));
        // Order 402 was created with the default offset, one day before the invoice.
        EXPECT_EQ(d.Edit1->text(), Emissao(-1));
        EXPECT_EQ(d.Edit4->text(), QStringLiteral("25,00"));
        // A fixed size keeps the picture the same from run to run.
        d.resize(420, 160);
        EXPECT_TRUE(testsupport::SavePicture(d, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("ordem_compra_dialogo.png")));
        d.B_Grava->click();
    });
    // 405 is the link written by hand above and 402 the one saved by the dialog. The links of 403
    // and 404 belong to other invoices and are not counted.
    EXPECT_EQ(OrdensLigadas(), (QStringList{"402", "405"}));
}

// Follows the order's discount, additions, tax and total into the invoice's header after a save,
// and shows when the header keeps what it had.
TEST_F(OrdemCompraTest, HeaderDiscountAndExpensesFollowTheOrdersOnlyWithGoodsOrServices) {
    struct Caso {
        const char* nome;
        const char* ordem;     // the order's discount and additions
        bool servico;          // its item is a service
        int itemZerado;        // its item's total is 0
        int consideraDesconto; // the company takes the order's discount
        const char* descontos;
        const char* despesas;
    };
    // A discount of 9.99 in the result means the header was left alone. That happens when the
    // company does not take the discount, or when the order has neither goods nor services of any
    // value, in which case the addition of 2 is not copied either. The last case shows that a
    // discount of zero is still copied: 9.99 becomes 0.00.
    const Caso casos[] = {
        {"goods with discount", "valor_descontos = 3, valor_acrescimos = 2", false, 0, 1, "3.00", "2.00"},
        {"discount not taken", "valor_descontos = 3, valor_acrescimos = 0", false, 0, 0, "9.99", "0.00"},
        {"no goods, no service", "valor_descontos = 3, valor_acrescimos = 2", false, 1, 1, "9.99", "0.00"},
        {"service without discount", "valor_descontos = 0, valor_acrescimos = 0", true, 0, 1, "0.00", "0.00"},
    };
    int numero = 500;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++numero;
        SemOrdensNemItens();
        // None of the orders has a discount of 9.99, so an untouched header can be told from one
        // overwritten with 0.00.
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET descontos = 9.99, despesas_acessorias = 0 "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        Sql(QStringLiteral("UPDATE xelpa_mat.parametro_materiais SET considera_desc_oc_ne = %1")
                .arg(c.consideraDesconto));
        Ordem(numero, Fornecedor::Proprio, -1, QLatin1String(c.ordem));
        // Only the item's total is cleared; its quantity and price stay. The test for goods
        // therefore looks at the value, not at whether an item exists.
        if (c.itemZerado)
            Sql(QStringLiteral("UPDATE xelpa_mat.item_compra SET valor_total = 0 WHERE id_item_compra = %1")
                    .arg(990000 + numero));
        // Ordem picks a material that is not a service, so the service case swaps it after the
        // insert.
        if (c.servico)
            Sql(QStringLiteral(
                    "UPDATE xelpa_mat.item_compra SET codigo_material = (SELECT min(codigo_material) FROM "
                    "xelpa_mat.material WHERE tipo_material = 'S') WHERE id_item_compra = %1")
                    .arg(990000 + numero));
        Adiciona([&](TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
            Digita(d, QStringLiteral("OC-%1").arg(numero));
            d.B_Grava->click();
        });
        auto cab = [&](const char* coluna) {
            return Scalar(
                QStringLiteral(
                    "SELECT %1::text FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %2")
                    .arg(QLatin1String(coluna))
                    .arg(nota));
        };
        EXPECT_EQ(cab("descontos"), QLatin1String(c.descontos));
        EXPECT_EQ(cab("despesas_acessorias"), QLatin1String(c.despesas));
        // The order's tax of 1.5 arrives in every case, including the one whose item is worth
        // nothing.
        EXPECT_EQ(cab("valor_ipi"), QStringLiteral("1.50"));
        // The order's full 25.00 goes to products or to services according to the material, never
        // to both, and to neither when the item's total is zero.
        EXPECT_EQ(cab("total_produtos"),
                  c.servico || c.itemZerado ? QStringLiteral("0.00") : QStringLiteral("25.00"));
        EXPECT_EQ(cab("valor_servico"), c.servico ? QStringLiteral("25.00") : QStringLiteral("0.00"));
    }
}

// Contrasts the two save buttons with the setting off, then deletes one of the two links from the
// grid.
TEST_F(OrdemCompraTest, SaveAndNewGeneratesItemsEvenWhenTheSettingIsOffAndALinkCanBeDeleted) {
    Config(QStringLiteral("gerar_item_entrada"), QStringLiteral("0"));
    Ordem(601);
    Ordem(602);
    Adiciona(
        [&](TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
            Digita(d, QStringLiteral("OC-601"));
            // Saves the link and leaves the dialog open for another number. Its item is generated
            // at once, in spite of the setting.
            d.B_Novo->click();
            EXPECT_EQ(ItensDaNota(), 1);
            // The save button alone generates nothing with the setting off.
            Digita(d, QStringLiteral("OC-602"));
            // The link not saved by the button is saved by the close question.
            dialogs.Expect(kDadosAlterados, ui::mrYes);
            d.B_Grava->click();
        },
        [&] {
            EXPECT_EQ(OrdensLigadas(), (QStringList{"601", "602"}));
            // Still the one item of order 601: neither the save button nor the close question
            // generated one for 602.
            EXPECT_EQ(ItensDaNota(), 1);
            // Deleting the current link asks first.
            db::Query& ligacoes = *editor->Q_Ordem_Compra_Entregue;
            EXPECT_EQ(ligacoes.RecordCount(), 2);
            // The deletion acts on the current row, so the cursor is placed on 601 first.
            // Otherwise the wrong link could go.
            ASSERT_TRUE(ligacoes.Locate(QStringLiteral("NUMERO_ORDEM_COMPRA"), 601));
            dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
            editor->Exclui1->trigger();
        });
    EXPECT_EQ(OrdensLigadas(), QStringList{QStringLiteral("602")});
}

// Types into the header without saving, then lets the items tab generate the items and checks that
// the typed text reached the database on the way.
TEST_F(OrdemCompraTest, GeneratingItemsOnTheItemsTabSavesTheHeaderAsTypedFirst) {
    Ordem(803);
    Liga(nota, 803);
    Altera(nota, [&](QDialog&) {
        // The routine reads the invoice as the screen shows it: what was typed is saved before.
        lista->Q_Nota_Entrada->FieldByName(QStringLiteral("OBSERVACOES"))
            .SetAsString(QStringLiteral("itens da OC-803"));
        EXPECT_EQ(ItensDaNota(), 0);
        // The routine hangs on entering the items tab, so the test leaves for another tab first to
        // make the change of page happen.
        editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
        editor->PageControl1->SetActivePage(editor->TabSheetItens);
        EXPECT_EQ(ItensDaNota(), 1);
        EXPECT_EQ(
            Scalar(QStringLiteral(
                       "SELECT observacoes FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                       .arg(nota)),
            QStringLiteral("itens da OC-803"));
        // The header stays in edit for the clerk; nothing is left to ask on leaving.
        EXPECT_EQ(lista->Q_Nota_Entrada->State(), db::DataSetState::Edit);
        // No answer is queued for this click, because the header has nothing unsaved left to ask
        // about.
        editor->B_Sair->click();
    });
    EXPECT_FALSE(editor->isVisible());
}

} // namespace
} // namespace itens

namespace itens {
namespace {

// Checks the three sources of the payment terms shown in the grid: the quotation, the payment
// plan, or nothing.
TEST_F(OrdemCompraTest, PaymentTermsComeFromTheOwnSuppliersQuotationElseFromThePaymentPlan) {
    Ordem(701); // quotation of its own supplier, and one of another supplier
    Ordem(702); // a payment plan only
    Ordem(703); // neither
    // Order 701 reaches its quotation through process 77 of 2026. The other supplier's answer is
    // inserted first and has different terms, so taking just any answer would show "À vista". The
    // plan of 702 is inserted as 60 and then 30, so the expected "30/60" proves the days are
    // sorted.
    Roteiro(QStringLiteral(R"(
UPDATE xelpa_mat.ordem_compra SET ano_processo = 2026, numero_processo = 77 WHERE numero_ordem_compra = 701;
INSERT INTO xelpa_mat.condicao_pagamento_compra VALUES (7701, '28 DDL'), (7702, 'À vista');
INSERT INTO xelpa_mat.cotacao_compra VALUES (7701, 2026, 77);
INSERT INTO xelpa_mat.cotacao_compra_fornecedor SELECT 7701, 990002, 7702;
INSERT INTO xelpa_mat.cotacao_compra_fornecedor SELECT 7701, codigo_fornecedor, 7701 FROM xelpa_mat.ordem_compra WHERE numero_ordem_compra = 701;
INSERT INTO xelpa_mat.forma_pagamento VALUES (7760, 60), (7730, 30);
INSERT INTO xelpa_mat.pagamento_compra VALUES (2026, 702, 7760), (2026, 702, 7730))"));
    for (int numero : {701, 702, 703})
        Liga(nota, numero);
    Altera(nota, [&](QDialog&) {
        db::Query& q = *editor->Q_Ordem_Compra_Entregue;
        QStringList prazos;
        for (q.First(); !q.Eof(); q.Next())
            prazos << q.FieldByName(QStringLiteral("PRAZO_PAGAMENTO")).AsString();
        // One entry per link, in the order of the numbers. Order 703 has no source and shows an
        // empty text, not an error.
        EXPECT_EQ(prazos, (QStringList{"28 DDL", "30/60", ""}));
        editor->B_Sair->click();
    });
}

// The links are written by hand, so no item exists yet and opening the items tab has to generate
// them.
TEST_F(OrdemCompraTest, ItemsTabGeneratesTheOpenItemsOfEveryLinkedOrderForAnInvoiceWithoutItems) {
    Ordem(801);
    Ordem(802);
    // The order stays approved; only its item is not. Of the two linked orders, just 801
    // contributes an item.
    Sql(QStringLiteral("UPDATE xelpa_mat.item_compra SET aprovado = 0 WHERE id_item_compra = 990802"));
    for (int numero : {801, 802})
        Liga(nota, numero);
    Altera(nota, [&](QDialog&) {
        // Only the approved item; a second visit adds nothing.
        for (int visita = 0; visita < 2; ++visita) {
            editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
            editor->PageControl1->SetActivePage(editor->TabSheetItens);
            EXPECT_EQ(Itens().RecordCount(), 1);
        }
        editor->B_Sair->click();
    });
    // Counted again in the database, since the loop looked only at the editor's dataset.
    EXPECT_EQ(ItensDaNota(), 1);
}

} // namespace
} // namespace itens
