// What the payables' add action sets against the invoice: the supplier group's advances (listed
// with what is free of them, bound when chosen or per purchase order, an unpaid one refused, an
// invoice already covered binding nothing more), unbinding an advance asking and a contract payable
// not, and the client's receivables recorded for compensation; with the dialogs' pictures.
#include "test_Nota_Entrada_Detalhe_Abas.h"

#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Titulos_Compensacao.h"
#include "module/PortaTitulosNota.h"
#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/ui/DBGrid.h"
#include "support/TestOutput.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace adiantamentos_nota {

using Adiantamentos = xelpa::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento;
using Compensacao = xelpa::TF_Nota_Entrada_Detalhe_Titulos_Compensacao;

// Binds supplier advances and client receivables to a test invoice and reads the result back from
// the database. The base fixture lays down five payables with fixed keys, each standing for one
// situation, and the derived ones add the payables module's hooks or a client's receivables. Tests
// work the dialogs directly or through the editor's buttons, then compare short texts such as
// "990001:300.00" built from the stored rows. The rows have to be in place before Entra, which
// starts the session and makes the register again.
class AdiantamentosNotaTest : public abas_nota::AbaNotaTest {
protected:
    void SetUp() override {
        AbaNotaTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so each
        // derived SetUp has to test for it before using the invoice.
        if (HasFatalFailure() || IsSkipped())
            return;
        // A second invoice, there only to use up 100 of advance 990004, so that 400 of its 500
        // remain free.
        outra = NovaNota(8, QStringLiteral("A"), false);
        // A round total with room for the advances: the three bound in the first test come to 300
        // + 150 + 400 = 850.
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET valor_total = 1000 WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        // Supplier and company are read from the copied invoice, so the payables inserted below
        // belong to the same pair the dialogs are opened with.
        fornecedor = Conta(
            QStringLiteral(
                "SELECT codigo_fornecedor FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        empresa =
            Conta(QStringLiteral(
                      "SELECT codigo_empresa FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                      .arg(nota));
        cgc = Scalar(QStringLiteral("SELECT cgc FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = %1")
                         .arg(fornecedor));
        // This tax id ties the group together: the dialog is opened with it and the branch names
        // it as its head office. Empty, it would identify no supplier.
        ASSERT_FALSE(cgc.isEmpty());
        // A branch of the supplier (its head office's tax id is the invoice supplier's).
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz, "
                "situacao) VALUES (990001, 'Filial do Fornecedor Ltda', '99888777000155', '%1', 'A')")
                .arg(cgc));
        // 990001 paid, of order 2026/77; 990002 not paid, of order 2026/78; 990003 the branch's;
        // 990004 partly used by another invoice; 990005 a contract payable.
        Executa(
            QStringLiteral("INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
                           "codigo_fornecedor, "
                           "numero_titulo, origem, data_emissao, data_vencimento, valor, data_baixa) VALUES "
                           "(990001, %1, %2, 'ADT-77', 'A', current_date - 20, current_date - 10, 300, "
                           "current_date - 10),"
                           "(990002, %1, %2, 'ADT-78', 'A', current_date - 5, current_date + 5, 200, NULL),"
                           "(990003, %1, 990001, 'ADT-FIL', 'A', current_date - 30, current_date - 25, 150, "
                           "current_date - 25),"
                           "(990004, %1, %2, 'ADT-PARC', 'A', current_date - 40, current_date - 35, 500, "
                           "current_date - 35),"
                           "(990005, %1, %2, 'CTR-1', 'T', current_date - 3, current_date + 27, 120, NULL);"
                           "INSERT INTO xelpa_fin.adiantamento_fornecedor VALUES (990001, 990001, 2026, 77), "
                           "(990002, 990002, 2026, 78);"
                           "INSERT INTO xelpa_mat.vencimentos_nota VALUES (%3, 990004, %2, 100)")
                .arg(empresa)
                .arg(fornecedor)
                .arg(outra));
    }

    // The advances listed as "key:free", in list order.
    static QString Lista(Adiantamentos& d) {
        // Walks the dialog's own query, so the text shows the order the clerk sees, and leaves the
        // cursor past the last row. For 990004 it gives "990004:400", the 500 less the 100 used by
        // the other invoice.
        db::Query& q = *d.Q_Titulo_Adiantamento;
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsString() + QLatin1Char(':') +
                          q.FieldByName(QStringLiteral("VALOR_ABERTO")).AsString();
        return linhas.join(QLatin1Char(' '));
    }
    // Selects rows in the grid by payable key, without moving the query's cursor. The earlier
    // selection is cleared first and each match is added to it. Only loaded rows are searched, and
    // a key that is not among them is passed over silently.
    static void Seleciona(Adiantamentos& d, std::initializer_list<int> chaves) {
        db::Query& q = *d.Q_Titulo_Adiantamento;
        d.DBGrid1->clearSelection();
        // Rows are read by position here, so the field's index is looked up once and used for each
        // of them.
        const int coluna = q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Index();
        for (int linha = 0; linha < q.LoadedRowCount(); ++linha)
            for (const int chave : chaves)
                if (q.RowValue(linha, coluna).toInt() == chave)
                    d.DBGrid1->selectionModel()->select(d.DBGrid1->model()->index(linha, 0),
                                                        QItemSelectionModel::Select |
                                                            QItemSelectionModel::Rows);
    }
    // What the invoice uses of each bound payable, "key:value" by key.
    QString Vinculados() {
        // string_agg gives NULL over no rows, so coalesce turns an invoice without bindings into
        // an empty text. The amounts keep their two decimals here, as in "300.00", while the
        // dialog's list shows "300".
        return Scalar(
            QStringLiteral("SELECT coalesce(string_agg(sequencial_titulo_pagar || ':' || valor_pago, ' ' "
                           "ORDER BY sequencial_titulo_pagar), '') FROM xelpa_mat.vencimentos_nota "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(nota));
    }

    int outra = 0, fornecedor = 0, empresa = 0;
    QString cgc;
};

// Uses the dialog without showing it, calling the button's method directly, and goes through three
// clicks in turn: nothing selected, a paid and an unpaid advance together, then two that can both
// be bound. Each starts from what the one before left stored.
TEST_F(AdiantamentosNotaTest, TheSupplierGroupsAdvancesAreListedWithWhatIsFreeAndAnUnpaidOneStopsTheBinding) {
    Entra();
    Adiantamentos d;
    d.vSequencialNotaEntrada = nota;
    int reaberturas = 0;
    // Counts how often the dialog reports a binding. It must have run once even when the click
    // ended in an abort, because one advance was bound before the refusal.
    d.AposVincular = [&] {
        ++reaberturas;
    };
    d.Abre(cgc, empresa);
    // In order of purchase order; the branch's advance, the one partly used elsewhere and the
    // contract payable too.
    EXPECT_EQ(Lista(d), "990001:300 990002:200 990003:150 990004:400 990005:120");

    d.DBGrid1->clearSelection();
    // The message is expected first and the abort second: the click shows the text and then leaves
    // by EAbort.
    dialogs.Expect(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Titulo(s) !"));
    EXPECT_THROW(d.SpeedButton1Click(), core::EAbort);

    // The paid one before the unpaid one stays bound.
    Seleciona(d, {990001, 990002});
    // 990001 comes first in the list and has a settlement date; 990002 has none, so the click
    // stops there and names its title number.
    dialogs.Expect(
        QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título (ADT-78) "
                       "para poder inclui-lo nos Vencimentos desta Nota!"));
    EXPECT_THROW(d.SpeedButton1Click(), core::EAbort);
    EXPECT_EQ(Vinculados(), "990001:300.00");
    EXPECT_EQ(reaberturas, 1);

    // The branch's advance, and the one partly used by another invoice for what is free of it.
    Seleciona(d, {990003, 990004});
    // Both are settled, so no message is queued. The branch's 150 goes in whole, and 990004 goes
    // in for the 400 that is free.
    d.SpeedButton1Click();
    EXPECT_EQ(Vinculados(), "990001:300.00 990003:150.00 990004:400.00");
    // The list is fresh without another call to Abre: what was bound has gone, and the unpaid
    // advance and the contract payable remain.
    EXPECT_EQ(Lista(d), "990002:200 990005:120");
}

// Calls the editor's automatic binding by purchase order, where no clerk selects anything, once
// with room on the invoice and once with none.
TEST_F(AdiantamentosNotaTest, EachPurchaseOrderBindsItsPaidAdvanceUntilTheInvoiceIsCovered) {
    // The total is kept as text because it goes both into the SQL and through Decimal::FromString.
    const struct {
        const char* nome;
        const char* total;
        bool coberta; // the advance 990004 already covers the invoice
        const char* vinculados;
    } casos[] = {
        {"order 77 paid, order 78 not", "1000", false, "990001:300.00"},
        {"an invoice already covered binds nothing more", "400", true, "990004:400.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The second case would otherwise start with the 300 bound by the first. Only this
        // invoice's rows go; the other invoice's 100 of 990004 stays and keeps 400 free.
        Sql(QStringLiteral("DELETE FROM xelpa_mat.vencimentos_nota WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        // The payable holds a link of its own to the invoice, which has to be cleared along with
        // the rows deleted above.
        Sql(QStringLiteral("UPDATE xelpa_fin.titulo_pagar SET sequencial_nota_entrada = NULL WHERE "
                           "sequencial_titulo_pagar BETWEEN 990001 AND 990005"));
        // The markers are filled by number and not by position in the text, so the invoice goes to
        // %1 although %2 comes first.
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET valor_total = %2 WHERE sequencial_nota_entrada = %1")
                .arg(nota)
                .arg(QLatin1String(c.total)));
        if (c.coberta)
            Sql(QStringLiteral("UPDATE xelpa_fin.titulo_pagar SET sequencial_nota_entrada = %1 WHERE "
                               "sequencial_titulo_pagar = 990004")
                    .arg(nota));
        Entra();
        // An empty page function leaves the editor on whatever page it opened with.
        NaNota({}, [&](QDialog&) {
            Adiantamentos d;
            d.vSequencialNotaEntrada = nota;
            d.Abre(cgc, empresa);
            // Two literal rows stand for the invoice's purchase orders. The first SELECT names the
            // columns for both.
            auto ordens = xelpa::AbreConsulta(QStringLiteral(
                "SELECT 2026 ANO_ORDEM_COMPRA, 77 NUMERO_ORDEM_COMPRA UNION ALL SELECT 2026, 78"));
            // Only order 77 is announced. Order 78's advance is unpaid and is passed over without
            // a message, whereas choosing it by hand is refused with one.
            if (!c.coberta)
                dialogs.Expect(
                    QStringLiteral("Atenção! Adiantamento gerado a partir da Ordem de Compra 2026/77 "
                                   "incluído automaticamente.\rTítulo: ADT-77 Valor Compensado: 300,00"));
            // With a total of 1000 the 300 of order 77 fits. With 400 the advance already linked
            // covers 400 - 400 = 0, so 990001 stays unbound although it is paid.
            editor->vinculaAdiantamentosOrdemCompra(d, *ordens, core::Decimal::FromString(c.total), nota);
            EXPECT_EQ(Vinculados(), c.vinculados);
        });
    }
}

// Adds the connection to the payables module for the tests that unbind or add through the editor's
// buttons.
class DesvinculoTest : public AdiantamentosNotaTest {
protected:
    void SetUp() override {
        AdiantamentosNotaTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        modulo::LigaTitulosDaNota();
        Config(QStringLiteral("data_sistema_custo_ne"), QStringLiteral("NULL"));
    }
    void TearDown() override {
        // Undone before the base TearDown, in the reverse order of SetUp. The framework runs
        // TearDown even when SetUp returned early, so this can be called without its counterpart
        // having run.
        modulo::DesligaTitulosDaNota();
        AdiantamentosNotaTest::TearDown();
    }
};

TEST_F(DesvinculoTest, UnbindingAnAdvanceAsksAndUnbindingAContractPayableDoesNot) {
    // Binds without the dialog, which lets 990005 in although it has no settlement date.
    xelpa::VinculaAdiantamento(990001, nota);
    xelpa::VinculaAdiantamento(990005, nota);
    // Makes sure both bindings exist, since the later checks for their absence would prove nothing
    // otherwise.
    ASSERT_EQ(Vinculados(), "990001:300.00 990005:120.00");
    Entra();
    NaNota(
        [this] { return editor->TabSheetCusto; },
        [&](QDialog&) {
            db::Query& titulos = *editor->Q_Titulo_Pagar;
            // Finds the row again on each call, as the list may have changed since the last one.
            // If the row is missing, the ASSERT leaves before the button is clicked.
            auto desvincula = [&](int chave) {
                ASSERT_TRUE(titulos.Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), chave));
                // click() does nothing on a disabled button, so it is enabled by hand; this test
                // does not check when the editor itself enables it.
                editor->b_exclui_vencimento->setEnabled(true);
                editor->b_exclui_vencimento->click();
            };
            // Refused first, to show that No leaves both bindings as they were; the same row is
            // then used for Yes.
            dialogs.Expect(QStringLiteral("Deseja DESVINCULAR o título de adiantamento da Nota?"), ui::mrNo);
            desvincula(990001);
            EXPECT_EQ(Vinculados(), "990001:300.00 990005:120.00");
            dialogs.Expect(QStringLiteral("Deseja DESVINCULAR o título de adiantamento da Nota?"), ui::mrYes);
            desvincula(990001);
            EXPECT_EQ(Vinculados(), "990005:120.00");
            // A contract payable goes without a question.
            desvincula(990005);
            EXPECT_EQ(Vinculados(), "");
            // Checks the other side of the link: neither payable may still point to an invoice.
            EXPECT_EQ(
                Conta("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar IN (990001, "
                      "990005) AND sequencial_nota_entrada IS NOT NULL"),
                0);
        });
}

// Adds four receivables of one client, two that can be offered and two that must be left out, one
// settled and one already compensated on this invoice.
class CompensacaoTest : public AdiantamentosNotaTest {
protected:
    void SetUp() override {
        AdiantamentosNotaTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        cliente = Conta(QStringLiteral("SELECT min(codigo_cliente) FROM xelpa_fin.cliente"));
        ASSERT_GT(cliente, 0);
        // 990011 due in 10 days, 990012 in 5, 990013 settled, 990014 already compensated here.
        Executa(QStringLiteral("INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, "
                               "codigo_empresa, codigo_cliente, "
                               "numero_titulo, data_emissao, data_vencimento, valor, data_baixa) VALUES "
                               "(990011, %1, %2, 'REC-11', current_date, current_date + 10, 100, NULL),"
                               "(990012, %1, %2, 'REC-12', current_date, current_date + 5, 50, NULL),"
                               "(990013, %1, %2, 'REC-13', current_date, current_date + 1, 70, current_date),"
                               "(990014, %1, %2, 'REC-14', current_date, current_date + 2, 80, NULL);"
                               "INSERT INTO xelpa_mat.nota_entrada_compensacao (sequencial_nota_entrada, "
                               "sequencial_titulo_receber) VALUES (%3, 990014)")
                    .arg(empresa)
                    .arg(cliente)
                    .arg(nota));
    }
    // Ordered by the record's own key and not by receivable, so the text follows the order of
    // insertion: the fixture's 990014 comes before the 990011 added by the test.
    QString Compensados() {
        return Scalar(QStringLiteral("SELECT string_agg(sequencial_titulo_receber::text, ' ' ORDER BY "
                                     "id_nota_entrada_compensacao) FROM xelpa_mat.nota_entrada_compensacao "
                                     "WHERE sequencial_nota_entrada = %1")
                          .arg(nota));
    }
    int cliente = 0;
};

// Follows the ticks from the dialog's rows to the stored compensation, starting with a click that
// has nothing ticked and must abort.
TEST_F(CompensacaoTest, TheTickedReceivablesAreRecordedAndListedForThePayable) {
    Entra();
    Compensacao d;
    d.vSequencialNotaEntrada = nota;
    ASSERT_TRUE(d.Abre(cliente, 0, empresa));
    db::Query& q = *d.Q_Titulo_Compensacao;
    QStringList chaves;
    for (q.First(); !q.Eof(); q.Next())
        chaves << q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsString();
    // Neither the settled one nor the one compensated on the invoice; the earliest due first.
    EXPECT_EQ(chaves.join(QLatin1Char(' ')), "990012 990011");

    dialogs.Expect(QStringLiteral("Não há Títulos selecionados!"));
    EXPECT_THROW(d.btnAdicionaClick(), core::EAbort);
    // Ticking both rows and then inverting brings the count from 2 back to 0, so the single tick
    // below starts from a clean list.
    d.b_MarcarTodos->click();
    EXPECT_EQ(d.contaSelecionados(), 2);
    d.b_InverterSelecao->click();
    EXPECT_EQ(d.contaSelecionados(), 0);

    // Ticks the second row in the list, so recording just the first row would not pass.
    ASSERT_TRUE(q.Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), 990011));
    q.Edit();
    q.FieldByName(QStringLiteral("SELECIONADO")).SetAsString(QStringLiteral("1"));
    q.Post();
    // Still false after the refused click; it turns true only once something has been recorded.
    EXPECT_FALSE(d.InseriuCompensacao);
    d.btnAdicionaClick();
    EXPECT_TRUE(d.InseriuCompensacao);
    EXPECT_EQ(Compensados(), "990014 990011");
    // The ticked keys are also left in this table under key 3. It must hold 990011 alone, without
    // the receivable compensated earlier.
    EXPECT_EQ(Scalar("SELECT string_agg(numero::text, ' ') FROM xelpa.clausula_in WHERE chave = 3"),
              "990011");
}

TEST_F(CompensacaoTest, PicturesOfTheAdvancesAndCompensationDialogs) {
    Entra();
    Adiantamentos a;
    a.vSequencialNotaEntrada = nota;
    a.Abre(cgc, empresa);
    // The handler is set before ShowModal, which returns only once the handler has closed the
    // dialog.
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento"), [&](QDialog& f) {
        EXPECT_TRUE(a.DBGrid1->Column(a.DBGrid1->ColumnByField(QStringLiteral("OC"))).visible);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("dialogo_adiantamentos.png")));
        a.B_Sair->click();
    });
    ui::ShowModal(&a);

    Compensacao c;
    c.vSequencialNotaEntrada = nota;
    ASSERT_TRUE(c.Abre(cliente, 0, empresa));
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Titulos_Compensacao"), [&](QDialog& f) {
        // Everything is ticked for the picture, but the dialog is left by B_Sair, so the flag
        // checked at the end must still be false.
        c.b_MarcarTodos->click();
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("dialogo_compensacao.png")));
        c.B_Sair->click();
    });
    ui::ShowModal(&c);
    EXPECT_FALSE(c.InseriuCompensacao);
}

// The add action offers the advances left to choose before it raises the payable of the rest.
TEST_F(DesvinculoTest, TheAddActionOffersTheAdvancesAndRaisesThePayableOfWhatIsLeft) {
    // Gives the demo user the title species still lacking, and skips those already given so none
    // is doubled. It comes before Entra, which opens the session as that user.
    Sql("INSERT INTO xelpa_fin.especie_titulo_usuario (id_especie_titulo, usuario)"
        " SELECT e.sequencial_especie_titulo, 'XELPA_DEMO' FROM xelpa_fin.especie_titulo e"
        " WHERE NOT EXISTS (SELECT 1 FROM xelpa_fin.especie_titulo_usuario u"
        " WHERE u.id_especie_titulo = e.sequencial_especie_titulo AND u.usuario = 'XELPA_DEMO')");
    Entra();
    NaNota([this] { return editor->TabSheetCusto; },
           [&](QDialog&) {
               // One click on the add button opens two dialogs in turn, so both handlers are in
               // place beforehand: the advances, then the payable for the rest.
               modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento"), [&](QDialog& f) {
                   auto& d = static_cast<Adiantamentos&>(f);
                   Seleciona(d, {990003});
                   d.SpeedButton1->click();
                   d.B_Sair->click();
               });
               modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& f) {
                   auto* e = static_cast<payables::EditorTituloPagar*>(&f);
                   // What is left to pay is the invoice's 1000 less the 150 just bound, so the new
                   // payable is proposed at 850.
                   EXPECT_EQ(e->MainTable->FieldByName(QStringLiteral("VALOR")).AsString(), "850");
                   // The proposal counts as a change, so leaving asks about saving. With No the
                   // payable of 850 is dropped and only the advance stays bound.
                   dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
                   e->B_Sair->click();
               });
               // A disabled button would ignore the click and leave both handlers unused, so this
               // is checked first.
               ASSERT_TRUE(editor->b_add_vencimento->isEnabled());
               editor->b_add_vencimento->click();
               EXPECT_EQ(Vinculados(), "990003:150.00");
               // The editor's list has to show the advance after the add action, although it was
               // issued by the branch and not by the invoice's own supplier.
               EXPECT_TRUE(editor->Q_Titulo_Pagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 990003));
           });
}

} // namespace adiantamentos_nota
