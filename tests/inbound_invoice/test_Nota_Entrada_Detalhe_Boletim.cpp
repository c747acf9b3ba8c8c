// The header's occurrence reports of customer returns: when the link and unlink buttons work, what
// the search offers, the report's key and flag written at once, the totals following the reports,
// and the refusals that write nothing.
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "platform/ui/DBRadioGroup.h"
#include "support/TestOutput.h"

#include <QGroupBox>
#include <QToolButton>

using namespace xelpa;

namespace itens {
namespace {

// NotaDevolucao has to run before Boletim in a test, because it sets `cliente`, which the tests
// pass on as the report's client. Estado and Totais read the database, while Cabecalho reads the
// open dataset, so comparing them shows what is already written and what is only on the screen.
class BoletimTest : public ItensTest {
protected:
    // A copy of the demo's first editable sales return of company 1, in a copy of its category with
    // these flags; its client is `cliente`.
    int NotaDevolucao(const QString& flags) {
        const int modelo =
            Scalar(QStringLiteral("SELECT min(sequencial_nota_entrada) FROM xelpa_mat.nota_entrada "
                                  "WHERE sequencial_categoria_entrada = 11 AND codigo_empresa = 1 "
                                  "AND situacao NOT IN ('F', 'C', 'R', 'O') AND codigo_cliente IS NOT NULL"))
                .toInt();
        // `flags` is the text of an SQL assignment list, such as "solicitar_boletim_ocorrencia =
        // 1, imprime_nota_devolucao = 0", applied to the copied category. The invoice is moved to
        // that copy below, so the demo's category 11 keeps its own settings.
        const int categoria = NovaCategoria(11, flags);
        const int nota = Copia(modelo);
        // Typed by hand: a save of an imported invoice would recompute its items through their checks.
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %1, importada = 0 "
                "WHERE sequencial_nota_entrada = %2")
                .arg(categoria)
                .arg(nota));
        // The copy has left category 11 by now, so a further call finds the same model again.
        // Several invoices made in one test therefore share this client, and a report can be
        // offered to each of them.
        cliente = Scalar(QStringLiteral("SELECT codigo_cliente FROM xelpa_mat.nota_entrada WHERE "
                                        "sequencial_nota_entrada = %1")
                             .arg(nota))
                      .toInt();
        return nota;
    }

    // A report of company `empresa` and client `codCliente` on its own order and exit note (both of the
    // report's id), with items "(unit, weight, quantity, unit price), ...", none when empty.
    void Boletim(int id, int codCliente, const QString& operacao, int notaEntrada, const QString& itens,
                 int empresa = 1) {
        // One id serves as key of the exit note, the order and the report. A test that needs the
        // report's order, as the card payment test does, can use the report's id directly.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, codigo_empresa, "
                "codigo_cliente, sequencial_pedido) VALUES (%1, %1 + 50000, %2, %3, %1)")
                .arg(id)
                .arg(empresa)
                .arg(codCliente));
        Sql(QStringLiteral("INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente) "
                           "VALUES (%1, %2, %3)")
                .arg(id)
                .arg(empresa)
                .arg(codCliente));
        // `notaEntrada` fills only the flag nota_entrada. The link sequencial_nota_entrada is not
        // set here, so a report starts without an invoice even when its flag is 1; tests that need
        // a link write it with a separate UPDATE.
        Sql(QStringLiteral("INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, data, "
                           "codigo_empresa, codigo_cliente, sequencial_pedido, sequencial_nota_saida, "
                           "gera_recepcao_fisica, operacao, opcao_devolucao, nota_entrada) VALUES (%1, DATE "
                           "'2026-03-01', %2, %3, %1, %1, 1, '%4', 'D', %5)")
                .arg(id)
                .arg(empresa)
                .arg(codCliente)
                .arg(operacao)
                .arg(notaEntrada));
        // The text goes straight into VALUES, which cannot be empty in SQL. Skipping the insert is
        // what produces a report without items.
        if (!itens.isEmpty())
            Sql(QStringLiteral(
                    "INSERT INTO xelpa_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev, "
                    "codigo_unidade_medida, peso, quantidade, valor_unitario) SELECT %1, v.u, v.p, "
                    "v.q, v.vu FROM (VALUES %2) v (u, p, q, vu)")
                    .arg(id)
                    .arg(itens));
    }

    // "invoice:flag" of the report, a free one's invoice as "-".
    QString Estado(int id) {
        // A free, unflagged report gives "-:0"; one linked to invoice 17 and flagged gives "17:1".
        // Only the link needs the coalesce, since a null there would make the whole concatenation
        // null.
        return Scalar(
            QStringLiteral("SELECT coalesce(CAST(sequencial_nota_entrada AS varchar), '-') || ':' || "
                           "nota_entrada FROM xelpa_ven.boletim_ocorrencia_dev WHERE "
                           "id_boletim_ocorrencia_dev = %1")
                .arg(id));
    }

    // The stored product total and total value of the invoice.
    QString Totais(int nota) {
        return Scalar(
            QStringLiteral("SELECT total_produtos || '/' || valor_total FROM xelpa_mat.nota_entrada "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(nota));
    }

    // This is the value in the list's current record, including changes not yet saved; Totais
    // gives the stored one.
    QString Cabecalho(const char* nome) {
        return lista->Q_Nota_Entrada->FieldByName(QLatin1String(nome)).AsString();
    }

    // The list is taken by value, so sorting leaves the caller's list alone. The order is that of
    // text, which suits keys differing only in their last digit.
    static QString Ordenados(QStringList l) {
        l.sort();
        return l.join(QLatin1Char(','));
    }

    int cliente = 0;
};

TEST_F(BoletimTest, TheButtonsWorkOnlyWhileEditingAnInvoiceWhoseCategoryAsksForReports) {
    struct Caso {
        int solicita;
        const char* situacao;
        bool habilitado;
    };
    // Each condition fails once: the category does not ask for reports, both conditions hold, and
    // the category asks but the invoice has status F.
    for (const Caso& c : {Caso{0, "A", false}, Caso{1, "A", true}, Caso{1, "F", false}}) {
        SCOPED_TRACE(testing::Message() << c.solicita << c.situacao);
        const int nota = NotaDevolucao(QStringLiteral("solicitar_boletim_ocorrencia = %1").arg(c.solicita));
        // The status is set after the copy is made, because the model itself is chosen among
        // invoices that are not in status F.
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET situacao = '%1' WHERE sequencial_nota_entrada = %2")
                .arg(QLatin1String(c.situacao))
                .arg(nota));
        // A report the search could offer exists in every case, so a disabled button cannot be
        // explained by a lack of reports.
        Boletim(nota, cliente, QStringLiteral("I"), 0, QStringLiteral("('KG', 1, 1, 5)"));
        Altera(nota, [&](QDialog&) {
            EXPECT_EQ(editor->SpeedButton8->isEnabled(), c.habilitado);
            EXPECT_EQ(editor->SpeedButton9->isEnabled(), c.habilitado);
            // Answers are prepared only where the buttons work. In the other cases the same two
            // clicks must raise nothing, as a disabled button ignores click().
            if (c.habilitado) {
                // The search shows and is cancelled; the question is answered No.
                modals.Drive(QStringLiteral("F_PesquisaGlobal5"),
                             [](QDialog& d) { testsupport::Clica(d, QStringLiteral("B_Cancela")); });
                dialogs.Expect(QStringLiteral("Deseja excluir o registro selecionado?"), ui::mrNo);
            }
            editor->SpeedButton8->click();
            editor->SpeedButton9->click();
            lista->Q_Nota_Entrada->Cancel();
            editor->B_Sair->click();
        });
        // All cases end alike: the cancelled search links nothing, the No unlinks nothing, and
        // disabled buttons do nothing.
        EXPECT_EQ(Estado(nota), QStringLiteral("-:0"));
    }
}

TEST_F(BoletimTest, LinkingMovesTheReportIntoTheTotalsAndFlagsItWhenTheCategoryPrintsNoReturnNote) {
    struct Caso {
        int imprime; // IMPRIME_NOTA_DEVOLUCAO of the category
        const char* marca;
    };
    // The flag is the opposite of the category's setting: 0 for printing gives flag 1, and 1 gives
    // flag 0. The link to the invoice is written in both cases.
    for (const Caso& c : {Caso{0, "1"}, Caso{1, "0"}}) {
        SCOPED_TRACE(c.imprime);
        // The reports of an earlier case are out of the search.
        Sql(QStringLiteral("UPDATE xelpa_ven.boletim_ocorrencia_dev SET operacao = 'R'"));
        const int nota = NotaDevolucao(
            QStringLiteral("solicitar_boletim_ocorrencia = 1, imprime_nota_devolucao = %1").arg(c.imprime));
        // Ten times the invoice's key leaves room for the ids base + 1 to base + 6 without
        // touching those of another invoice: 120 gives 1201 to 1206, and 121 starts at 1211.
        const int base = nota * 10;
        // 1: KG, weight times price, and a unit item, quantity times price: each rounded, 2.01 + 4.01.
        // 2: 10.00. Not offered: 3 excluded, 4 attached elsewhere, 5 of another client, 6 of
        // another company.
        Boletim(base + 1, cliente, QStringLiteral("I"), 0,
                QStringLiteral("('KG', 1.0025, 99, 2), ('UN', 99, 3, 1.335)"));
        // The missing unit counts by weight: 5 times 2 gives the 10.00, where quantity times price
        // would give 2.
        Boletim(base + 2, cliente, QStringLiteral("P"), 0, QStringLiteral("(NULL, 5, 1, 2)"));
        Boletim(base + 3, cliente, QStringLiteral("R"), 0, QStringLiteral("('KG', 1, 1, 1)"));
        // This report has no link, only its flag is 1, so the flag alone must keep it out of the
        // search.
        Boletim(base + 4, cliente, QStringLiteral("I"), 1, QStringLiteral("('KG', 1, 1, 1)"));
        Boletim(base + 5, cliente + 1, QStringLiteral("I"), 0, QStringLiteral("('KG', 1, 1, 1)"));
        Boletim(base + 6, cliente, QStringLiteral("I"), 0, QStringLiteral("('KG', 1, 1, 1)"), 2);
        const QString oferecidos = QStringLiteral("%1,%2").arg(base + 1).arg(base + 2);
        const QString ligado = QStringLiteral("%1:%2").arg(nota).arg(QLatin1String(c.marca));
        Altera(nota, [&](QDialog&) {
            EXPECT_EQ(Ordenados(Pesquisa5(editor->SpeedButton8, 0, QString::number(base + 1))), oferecidos);
            // B_Grava has not been clicked yet; link and flag are already in the table as soon as
            // the search closes.
            EXPECT_EQ(Estado(base + 1), ligado);
            // The amounts tell rounding per item from rounding the sum: 1.0025 x 2 = 2.005 becomes
            // 2.01 and 3 x 1.335 = 4.005 becomes 4.01, together 6.02. The unrounded sum, 6.010,
            // would give 6.01. The 99 in each item is the measure that must not be used.
            EXPECT_EQ(Totais(nota), QStringLiteral("6.02/6.02"));
            EXPECT_EQ(Cabecalho("CODIGO_CLIENTE"), QString::number(cliente));
            EXPECT_EQ(editor->Q_BO->RecordCount(), 1);
            EXPECT_EQ(editor->Q_BO->FieldByName(QStringLiteral("TIPO_DEVOLUCAO")).AsString(),
                      QStringLiteral("Integral"));
            // A linked report leaves the search, flagged or not.
            EXPECT_EQ(Ordenados(Pesquisa5(editor->SpeedButton8, 0, QString::number(base + 2))),
                      QString::number(base + 2));
            // 6.02 from the first report plus 10.00 from the second.
            EXPECT_EQ(Cabecalho("TOTAL_PRODUTOS"), QStringLiteral("16.02"));
            EXPECT_EQ(editor->Q_BO->RecordCount(), 2);
            // Unlinking the second report takes its value off again.
            editor->Q_BO->Locate(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), base + 2);
            dialogs.Expect(QStringLiteral("Deseja excluir o registro selecionado?"), ui::mrYes);
            editor->SpeedButton9->click();
            // Unlinking clears both columns at once. Where the category prints the note the flag
            // was 0 already, so there only the link changes.
            EXPECT_EQ(Estado(base + 2), QStringLiteral("-:0"));
            EXPECT_EQ(Cabecalho("TOTAL_PRODUTOS"), QStringLiteral("6.02"));
            EXPECT_EQ(Cabecalho("VALOR_TOTAL"), QStringLiteral("6.02"));
            EXPECT_EQ(editor->Q_BO->RecordCount(), 1);
            editor->B_Grava->click();
            editor->B_Sair->click();
        });
        // Saving the header must neither add the report's value a second time nor lose it, so the
        // stored totals are compared again after the editor has closed.
        EXPECT_EQ(Totais(nota), QStringLiteral("6.02/6.02"));
        EXPECT_EQ(Estado(base + 1), ligado);
    }
}

TEST_F(BoletimTest, RefusalsLeaveTheReportsAndTheInvoiceAsTheyWere) {
    const int nota = NotaDevolucao(QStringLiteral("solicitar_boletim_ocorrencia = 1"));
    const int base = nota * 10;
    Boletim(base + 1, cliente, QStringLiteral("I"), 1, QStringLiteral("('KG', 10, 1, 3)"));
    // The link is written past the editor, so no totals are recomputed: the invoice keeps those of
    // its model, and the report's 10 x 3 = 30 is not in them. `antes` below is taken after this,
    // as the state the refusals must preserve.
    Sql(QStringLiteral("UPDATE xelpa_ven.boletim_ocorrencia_dev SET sequencial_nota_entrada = %1 WHERE "
                       "id_boletim_ocorrencia_dev = %2")
            .arg(nota)
            .arg(base + 1));
    Boletim(base + 2, cliente, QStringLiteral("I"), 0, QString());
    const QString antes = Totais(nota);
    Altera(nota, [&](QDialog&) {
        // A report without items.
        dialogs.Expect(QStringLiteral(
            "Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. "));
        // The message is queued before the search runs, since it appears once the chosen report
        // turns out to have no items.
        Pesquisa5(editor->SpeedButton8, 0, QString::number(base + 2));
        // Unlinking answered No.
        dialogs.Expect(QStringLiteral("Deseja excluir o registro selecionado?"), ui::mrNo);
        editor->SpeedButton9->click();
        // One row proves both refusals: the empty report did not join the list, and the linked one
        // did not leave it.
        EXPECT_EQ(editor->Q_BO->RecordCount(), 1);
        lista->Q_Nota_Entrada->Cancel();
        editor->B_Sair->click();
    });
    EXPECT_EQ(Estado(base + 1), QStringLiteral("%1:1").arg(nota));
    EXPECT_EQ(Estado(base + 2), QStringLiteral("-:0"));
    EXPECT_EQ(Totais(nota), antes);
}

// A report that a live invoice holds (its flag unset, as a category that prints the return note
// leaves it) is not offered, and one linked by another invoice while the search was open is refused
// with that invoice's number; a cancelled invoice's report is free again.
TEST_F(BoletimTest, AReportHeldByAnotherLiveInvoiceIsNeitherOfferedNorLinked) {
    const QString flags = QStringLiteral("solicitar_boletim_ocorrencia = 1, imprime_nota_devolucao = 1");
    const int nota = NotaDevolucao(flags);
    const int outra = NotaDevolucao(flags);
    const int cancelada = NotaDevolucao(flags);
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET situacao = 'C' WHERE sequencial_nota_entrada = %1")
            .arg(cancelada));
    const int base = nota * 10;
    // All three reports have flag 0, so the flag cannot hide any of them. What differs is only the
    // link and the status of the invoice holding it.
    for (int i = 1; i <= 3; ++i)
        Boletim(base + i, cliente, QStringLiteral("I"), 0, QStringLiteral("('KG', 1, 1, 5)"));
    // Takes the report first, then the invoice. The flag is left as it is, so Estado shows
    // "invoice:0" afterwards.
    const auto liga = [&](int bo, int a) {
        Sql(QStringLiteral("UPDATE xelpa_ven.boletim_ocorrencia_dev SET sequencial_nota_entrada = %1 WHERE "
                           "id_boletim_ocorrencia_dev = %2")
                .arg(a)
                .arg(bo));
    };
    liga(base + 1, outra);
    liga(base + 2, cancelada);
    const QString antes = Totais(nota);
    // The refusal names the invoice by its number nota_entrada, not by the key used everywhere
    // else in the test.
    const QString numeroOutra = Scalar(
        QStringLiteral("SELECT nota_entrada FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
            .arg(outra));
    Altera(nota, [&](QDialog&) {
        QStringList oferecidos;
        modals.Drive(QStringLiteral("F_PesquisaGlobal5"), [&](QDialog& d) {
            // The cast relies on the driven window being the search form of that name; its query
            // is read to see what the user is offered.
            db::Query& q = *static_cast<TF_PesquisaGlobal5&>(d).Query;
            for (q.First(); !q.Eof(); q.Next())
                oferecidos << q.Fields(0).AsString();
            // Another session links report 3 meanwhile; the user chooses it.
            liga(base + 3, outra);
            // The search's rows were fetched before the link was written, so report 3 is still
            // among them and can be chosen. The Eof test ends the loop if it is not.
            q.First();
            while (!q.Eof() && q.Fields(0).AsString() != QString::number(base + 3))
                q.Next();
            testsupport::Clica(d, QStringLiteral("B_OK"));
        });
        dialogs.Expect(QStringLiteral("Este B.O. já está cadastrado para a Nota Fiscal de Nº ") +
                       numeroOutra +
                       QStringLiteral(". Verifique esta Nota Fiscal ou selecione um novo B.O. !"));
        editor->SpeedButton8->click();
        // Report 1 is missing because a live invoice holds it. Report 2 is offered although it has
        // a link, since its invoice is cancelled, and report 3 was still free when the list was
        // read.
        EXPECT_EQ(Ordenados(oferecidos), QStringLiteral("%1,%2").arg(base + 2).arg(base + 3));
        EXPECT_EQ(editor->Q_BO->RecordCount(), 0);
        lista->Q_Nota_Entrada->Cancel();
        editor->B_Sair->click();
    });
    // The other session's link stands: the refusal came before anything was written over it.
    EXPECT_EQ(Estado(base + 3), QStringLiteral("%1:0").arg(outra));
    EXPECT_EQ(Totais(nota), antes);
}

TEST_F(BoletimTest, AReportOfACardPaidOrderIsSettledByRefundOnly) {
    Config(QStringLiteral("INICIO_NOVA_DEV_FINANCEIRA"), QStringLiteral("DATE '2000-01-01'"));
    const int nota = NotaDevolucao(QStringLiteral("solicitar_boletim_ocorrencia = 1"));
    const int base = nota * 10;
    Boletim(base + 1, cliente, QStringLiteral("I"), 0, QStringLiteral("('KG', 10, 1, 3)"));
    // The payment kind gets its own key, taken from `base`; its type 'CT' is what marks the order
    // below as paid by card.
    Sql(QStringLiteral("INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES "
                       "(%1, 'Cartão', 'CT')")
            .arg(base));
    // Boletim gave the order the same id as the report, so base + 1 is the order's key here.
    Sql(QStringLiteral("UPDATE xelpa_ven.pedido SET id_especie_cobranca = %1 WHERE sequencial_pedido = %2")
            .arg(base)
            .arg(base + 1));
    Altera(nota, [&](QDialog& f) {
        // In Qt isVisible() is true only when the window around the control is shown too, so the
        // form is shown before the group is checked.
        f.showNormal();
        ASSERT_TRUE(editor->GRB_RegraFinanceira->isVisible());
        Pesquisa5(editor->SpeedButton8, 0, QString::number(base + 1));
        EXPECT_EQ(Cabecalho("REGRA_FINANCEIRA_DEVOLUCAO"), QStringLiteral("R"));
        EXPECT_FALSE(editor->cxDB_RegraFinanceira->isEnabled());
        // Cancel drops the header's edits, but the link was written during the search and stays.
        // The next showing therefore finds the report attached.
        lista->Q_Nota_Entrada->Cancel();
        editor->B_Sair->click();
    });
    // Shown again, the invoice keeps the rule locked; the next invoice, of an order paid otherwise,
    // has it free.
    Altera(nota, [&](QDialog& f) {
        f.showNormal();
        // Nothing is linked in this showing, so the lock has to come from the stored report and
        // not from the search button's action.
        EXPECT_FALSE(editor->cxDB_RegraFinanceira->isEnabled());
        lista->Q_Nota_Entrada->Cancel();
        editor->B_Sair->click();
    });
    const int outra = NotaDevolucao(QStringLiteral("solicitar_boletim_ocorrencia = 1"));
    // This invoice has no report of a card-paid order, so the control must be enabled again: a
    // lock set for the invoice shown before may not remain.
    Altera(outra, [&](QDialog& f) {
        f.showNormal();
        ASSERT_TRUE(editor->GRB_RegraFinanceira->isVisible());
        EXPECT_TRUE(editor->cxDB_RegraFinanceira->isEnabled());
        lista->Q_Nota_Entrada->Cancel();
        editor->B_Sair->click();
    });
}

TEST_F(BoletimTest, PictureOfTheDemoReturnWithItsReport) {
    const int nota =
        Scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM xelpa_ven.boletim_ocorrencia_dev "
                              "WHERE id_boletim_ocorrencia_dev = 880001"))
            .toInt();
    // toInt() gives 0 when the demo report is missing or has no invoice, so the test stops here
    // instead of opening the editor on no invoice.
    ASSERT_GT(nota, 0);
    Altera(nota, [&](QDialog& f) {
        f.showNormal();
        f.resize(1500, 950);
        EXPECT_TRUE(editor->GroupBox6->isVisible());
        EXPECT_EQ(editor->Q_BO->RecordCount(), 1);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_boletim.png")));
        // The edit is cancelled before leaving, so taking the picture does not change the demo
        // invoice.
        lista->Q_Nota_Entrada->Cancel();
        editor->B_Sair->click();
    });
}

} // namespace
} // namespace itens
