// The master browse forms: rights read at every show, buttons in step with rights and rows, the
// title-click sort, the filter memory, the row refresh, and the sample register end to end.
#include "test_C_Amostra.h"

#include "framework/C_Global_Form.h"
#include "framework/U_FiltroGlobal2.h"
#include "framework/U_Preview.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/report/Render.h"
#include "platform/ui/LangDispatcher.h"
#include "support/FormDriver.h"
#include "support/PdfPrinter.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace amostra;
using namespace xelpa;

namespace {

using EntryGridTest = AmostraTest;

int Ocorrencias(const QString& text, const QString& part) {
    return int(text.count(part));
}

// Walks the whole set and leaves the cursor on the first row, so a caller that needs a certain
// record must Locate it afterwards. An empty set gives an empty list.
QStringList Nomes(db::DataSet& q) {
    QStringList out;
    q.First();
    while (!q.Eof()) {
        out.append(q.FieldByName("NOME").AsString());
        q.Next();
    }
    q.First();
    return out;
}

TEST_F(EntryGridTest, EntryGrid2ButtonsFollowTheRightsReadAtShow) {
    // The three numbers withhold a right when 1 and grant it when 0. The remaining members are
    // what the buttons should look like after the show.
    struct Caso {
        int ins, upd, del;
        bool novo;
        const char* altera;
        bool exclui;
    };
    // For example, {0, 1, 0} withholds the update right: New and Delete stay enabled and the
    // change button reads "&Visualiza", since it then opens the record for reading.
    const Caso casos[] = {
        {0, 0, 0, true, "&Altera", true},      {1, 0, 0, false, "&Altera", true},
        {0, 1, 0, true, "&Visualiza", true},   {0, 0, 1, true, "&Altera", false},
        {1, 1, 1, false, "&Visualiza", false},
    };
    // One form serves all the cases, so a show must give rights back as well as take them: B_Novo
    // is disabled in the second case and has to be enabled again in the third.
    Lista form;
    EXPECT_TRUE(AuditoriaHabilitada);
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.ins << c.upd << c.del);
        Direitos(c.ins, c.upd, c.del);
        form.show(); // rights are read at every show
        EXPECT_EQ(form.B_Novo->isEnabled(), c.novo);
        EXPECT_EQ(form.B_Altera->text(), QString::fromUtf8(c.altera));
        EXPECT_TRUE(form.B_Altera->isEnabled()); // without the right the record opens read-only
        EXPECT_EQ(form.B_Exclui->isEnabled(), c.exclui);
        EXPECT_EQ(form.Novo1->isEnabled(), c.novo);
        EXPECT_EQ(form.Exclui1->isEnabled(), c.exclui);
        EXPECT_TRUE(form.Q_Lista->Active());
        EXPECT_EQ(FormAtual, QStringLiteral("F_Lista_Teste"));
        // Qt sends no new show event to a form that is already visible. Without hiding it, the
        // next case would be judged by the rights of this one.
        form.hide();
    }
}

TEST_F(EntryGridTest, EntryGrid2TitleClickTogglesTheDirectionAndWrapsOnce) {
    Lista form;
    form.show();
    // Keeps the text the list was opened with. The sort wraps this text as a subquery, so the
    // checks below look for it unchanged inside the new SQL.
    const QString base = form.SQL_INICIAL_Filtro;
    EXPECT_EQ(base, form.Q_Lista->SQL().Text());

    // Emits the grid's signal directly in place of a mouse click. Columns count from zero, so 1 is
    // the second one.
    emit form.DBGrid1->titleClicked(1); // NOME
    QString sql = form.Q_Lista->SQL().Text();
    EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT * FROM (") + base));
    EXPECT_TRUE(sql.contains(QStringLiteral("ORDER BY \"nome\" ASC /* ORDER ASC */")));
    EXPECT_EQ(Nomes(*form.Q_Lista), (QStringList{"Ana", "Bruno", "O'Brien"}));
    EXPECT_EQ(form.ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"nome\""));

    emit form.DBGrid1->titleClicked(1);
    sql = form.Q_Lista->SQL().Text();
    // The same column again turns ASC into DESC, and the next click turns it back. The trailing
    // comment in the SQL has to change together with the direction.
    EXPECT_TRUE(sql.contains(QStringLiteral("ORDER BY \"nome\" DESC /* ORDER DESC */")));
    EXPECT_EQ(Nomes(*form.Q_Lista), (QStringList{"O'Brien", "Bruno", "Ana"}));

    emit form.DBGrid1->titleClicked(1);
    sql = form.Q_Lista->SQL().Text();
    EXPECT_TRUE(sql.contains(QStringLiteral("ORDER BY \"nome\" ASC /* ORDER ASC */")));
    EXPECT_EQ(Nomes(*form.Q_Lista), (QStringList{"Ana", "Bruno", "O'Brien"}));

    // Another column starts ascending; the wrapper and the marker stay single.
    emit form.DBGrid1->titleClicked(2);
    sql = form.Q_Lista->SQL().Text();
    EXPECT_TRUE(sql.contains(QStringLiteral("ORDER BY \"valor\" ASC /* ORDER ASC */")));
    // Four clicks have gone by. A sort that wrapped the current text instead of rewriting it would
    // show several nested SELECTs here.
    EXPECT_EQ(Ocorrencias(sql, QStringLiteral("SELECT * FROM (")), 1);
    EXPECT_EQ(Ocorrencias(sql, QStringLiteral("/* Clausula ORDER BY */")), 1);
    // The closing quote in the pattern matters: the marker comment also contains ORDER BY, but no
    // quoted column follows it, so this counts real clauses alone.
    EXPECT_EQ(Ocorrencias(sql, QStringLiteral("ORDER BY \"")), 1);
    EXPECT_EQ(form.ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"valor\""));

    // The query's own parameter keeps its value through the rewrites.
    form.Q_Lista->ParamByName("VALOR_MINIMO").SetAsFloat(15);
    // Sorts through the free function, whose clause ends without direction or marker. The minimum
    // of 15 must survive the new SQL text: it drops Ana (10.50) and keeps Bruno (20) and O'Brien
    // (30).
    OrdenaColunaGrid(*form.DBGrid1, 1);
    EXPECT_TRUE(form.Q_Lista->SQL().Text().endsWith(QStringLiteral("ORDER BY \"nome\"\n")));
    EXPECT_EQ(Nomes(*form.Q_Lista), (QStringList{"Bruno", "O'Brien"}));
}

TEST_F(EntryGridTest, EntryGrid2FilterBindsTypedValuesAndKeepsItsMemory) {
    Lista form;
    form.show();
    const QString original = form.Q_Lista->SQL().Text();
    // The cast is unchecked. It relies on the driver being registered under the name
    // F_FiltroGlobal, so that no other dialog gets here.
    auto dialogo = [](QDialog& d) {
        return static_cast<TF_FiltroGlobal*>(&d);
    };
    // ASSERT_EQ returns from this lambda and not from the test, so after a failed lookup the
    // driver goes on without a chosen field.
    auto escolheCampo = [](TF_FiltroGlobal& f, const QString& campo) {
        const auto items = f.ListFieldWhere->findItems(campo, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        f.ListFieldWhere->setCurrentItem(items.first());
    };
    // Registers the answer for an input box that opens later, during the click on an operator
    // button, so it must be called first. The value is captured by copy because the parameter is
    // gone by then.
    auto responde = [this](const QString& valor) {
        modals.Drive(QStringLiteral("InputBox"), [valor](QDialog& box) {
            box.findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(valor);
            box.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        });
    };

    // Cancelled after editing the criterion: SQL and memory stay as they were.
    form.ULTIMO_CRITERIO_Filtro = QStringLiteral("VALOR > 0");
    modals.Drive(QStringLiteral("F_FiltroGlobal"), [&](QDialog& d) {
        TF_FiltroGlobal& f = *dialogo(d);
        // The dialog starts from the remembered criterion. Editing the memo must not touch that
        // memory until OK is pressed, which the checks after the cancel confirm.
        EXPECT_EQ(f.MemoWhere->toPlainText(), QStringLiteral("VALOR > 0"));
        f.MemoWhere->setPlainText(QStringLiteral("VALOR > 1000"));
        f.B_Cancela->click();
    });
    form.B_Filtro->click();
    EXPECT_EQ(form.Q_Lista->SQL().Text(), original);
    EXPECT_EQ(form.ULTIMO_CRITERIO_Filtro, QStringLiteral("VALOR > 0"));

    // A value with a quote is a value: bound, not written into the SQL.
    form.ULTIMO_CRITERIO_Filtro.clear();
    modals.Drive(QStringLiteral("F_FiltroGlobal"), [&](QDialog& d) {
        TF_FiltroGlobal& f = *dialogo(d);
        escolheCampo(f, QStringLiteral("NOME"));
        responde(QStringLiteral("O'Brien"));
        // The click asks for the value, keeps it under a parameter name and writes only that name
        // into the memo.
        f.SpeedButton3->click(); // =
        EXPECT_EQ(f.MemoWhere->toPlainText(), QStringLiteral(" \"nome\" = :FILTRO_1"));
        f.B_OK->click();
    });
    form.B_Filtro->click();
    QString sql = form.Q_Lista->SQL().Text();
    EXPECT_TRUE(
        sql.startsWith(QStringLiteral("SELECT * FROM ( ") + original + QStringLiteral(") X where (")));
    EXPECT_FALSE(sql.contains(QStringLiteral("Brien")));
    EXPECT_EQ(Nomes(*form.Q_Lista), QStringList{"O'Brien"});
    EXPECT_EQ(form.ULTIMO_CRITERIO_Filtro, QStringLiteral(" \"nome\" = :FILTRO_1"));
    // Asserted, not just expected, because the next line reads element 0.
    ASSERT_EQ(form.ULTIMOS_VALORES_Filtro.size(), 1);
    EXPECT_EQ(form.ULTIMOS_VALORES_Filtro[0].Valor.toString(), QStringLiteral("O'Brien"));

    // A typed value that looks like SQL matches nothing instead of everything.
    modals.Drive(QStringLiteral("F_FiltroGlobal"), [&](QDialog& d) {
        TF_FiltroGlobal& f = *dialogo(d);
        f.SpeedButton1->click(); // Limpar
        escolheCampo(f, QStringLiteral("NOME"));
        // Pasted between quotes this text would make the condition true for every row. Bound, it
        // is compared as one whole name, and no row has it.
        responde(QStringLiteral("x' OR '1'='1"));
        f.SpeedButton3->click();
        // The numbering goes on from FILTRO_1 although the memo was cleared, so a new parameter
        // does not reuse an earlier name.
        EXPECT_EQ(f.MemoWhere->toPlainText(), QStringLiteral(" \"nome\" = :FILTRO_2"));
        f.B_OK->click();
    });
    form.B_Filtro->click();
    EXPECT_EQ(form.Q_Lista->RecordCount(), 0);
    // The memory holds the values the current criterion uses: FILTRO_1 went away with its
    // condition and FILTRO_2 alone is left.
    ASSERT_EQ(form.ULTIMOS_VALORES_Filtro.size(), 1);
    EXPECT_EQ(form.ULTIMOS_VALORES_Filtro[0].Nome, QStringLiteral("FILTRO_2"));

    // A period of dates, sorted by a descending column chosen on the second page.
    modals.Drive(QStringLiteral("F_FiltroGlobal"), [&](QDialog& d) {
        TF_FiltroGlobal& f = *dialogo(d);
        f.SpeedButton1->click();
        escolheCampo(f, QStringLiteral("DATA"));
        // A period asks twice, so two answers are lined up in the order the boxes appear: first
        // the start, then the end. They become FILTRO_3 and FILTRO_4.
        responde(QStringLiteral("01/02/2024"));
        responde(QStringLiteral("31/03/2024"));
        f.SpeedButton12->click();
        // Ticked before the column is added, as the entry is stored with its direction: "VALOR
        // desc".
        f.ckDesc->setChecked(true);
        f.ListFieldOrder->setCurrentItem(
            f.ListFieldOrder->findItems(QStringLiteral("VALOR"), Qt::MatchExactly)[0]);
        f.B_adiciona->click();
        // The quotes here enclose the whole list entry because it contains a space. In the SQL
        // they enclose the column alone, giving "valor" desc.
        EXPECT_EQ(f.OrdemTextoVirgula(), QStringLiteral("\"VALOR desc\""));
        f.B_OK->click();
    });
    form.B_Filtro->click();
    sql = form.Q_Lista->SQL().Text();
    EXPECT_TRUE(sql.contains(QStringLiteral("\"data\" BETWEEN :FILTRO_3 AND :FILTRO_4")));
    EXPECT_TRUE(sql.contains(QStringLiteral("/* Clausula ORDER BY */ order by \"valor\" desc")));
    // The period leaves Ana out, and the descending value puts O'Brien (30) before Bruno (20).
    EXPECT_EQ(Nomes(*form.Q_Lista), (QStringList{"O'Brien", "Bruno"}));
    EXPECT_EQ(form.ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"VALOR desc\""));

    // The same filter again: nothing changes, the memory stays.
    const QString antes = form.Q_Lista->SQL().Text();
    // Pressing OK on an untouched dialog must give the same SQL, neither wrapped again nor
    // renumbered, and must keep both dates of the period in memory.
    modals.Drive(QStringLiteral("F_FiltroGlobal"), [&](QDialog& d) { dialogo(d)->B_OK->click(); });
    form.B_Filtro->click();
    EXPECT_EQ(form.Q_Lista->SQL().Text(), antes);
    EXPECT_EQ(form.ULTIMOS_VALORES_Filtro.size(), 2);
}

TEST_F(EntryGridTest, EntryGrid2AppliesAnExtraConditionWithoutTheDialog) {
    Lista form;
    form.show();
    // Sets the remembered criterion by hand, to show that an extra condition is joined to it and
    // does not replace it. Each part gets its own parentheses, so an OR within one could not
    // loosen the other.
    form.ULTIMO_CRITERIO_Filtro = QStringLiteral("NOME <> 'Ana'");
    form.AplicaFiltro(QStringLiteral("VALOR > 15"));
    EXPECT_TRUE(
        form.Q_Lista->SQL().Text().contains(QStringLiteral("where (NOME <> 'Ana') AND (VALOR > 15)")));
    EXPECT_EQ(Nomes(*form.Q_Lista), (QStringList{"Bruno", "O'Brien"}));
    EXPECT_EQ(form.ULTIMA_CONDICAO_EXTRA, QStringLiteral("VALOR > 15"));

    // A condition the database refuses: the filter message, and the list stays as it was.
    const QString antes = form.Q_Lista->SQL().Text();
    // Matches the fixed part of the message only, as the text after it may vary with the database.
    dialogs.ExpectContaining(
        QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r"));
    // The false result tells that the call ended in an error. After it both the SQL and the
    // remembered condition must be the earlier ones, or the next filter would start from the
    // refused text.
    EXPECT_FALSE(ui::Run([&] { form.AplicaFiltro(QStringLiteral("coluna_que_nao_existe = 1")); }));
    EXPECT_EQ(form.Q_Lista->SQL().Text(), antes);
    EXPECT_EQ(form.ULTIMA_CONDICAO_EXTRA, QStringLiteral("VALOR > 15"));
}

TEST_F(EntryGridTest, EntryGrid2RowRefreshShowsTheDatabaseValuesWithoutWriting) {
    Lista form;
    // Any write through the update object would fail here.
    form.Upd_Lista->ModifySQL.SetText(QStringLiteral("UPDATE tabela_que_nao_existe SET x = 1"));
    form.show();
    ASSERT_TRUE(form.Q_Lista->Locate("ID", 2));
    // Changes the row behind the open list, which still holds the values it fetched until the
    // refresh below reads them again by the key given, ID.
    Sql("UPDATE tst_mestre SET nome = 'Bruno Atualizado', valor = 25 WHERE id = 2");
    form.AtualizaValueFields(QStringLiteral("ID"));
    EXPECT_EQ(form.Q_Lista->FieldByName("NOME").AsString(), QStringLiteral("Bruno Atualizado"));
    EXPECT_EQ(form.Q_Lista->FieldByName("VALOR").AsFloat(), 25);
    // The old value has to be refreshed too. If it stayed at Bruno, the row would look edited by
    // the user although nothing was changed in the list.
    EXPECT_EQ(form.Q_Lista->FieldByName("NOME").OldValue().toString(), QStringLiteral("Bruno Atualizado"));
    EXPECT_FALSE(form.Q_Lista->UpdatesPending());
    EXPECT_EQ(form.Q_Lista->State(), db::DataSetState::Browse);
    EXPECT_EQ(form.Q_Lista->RecordCount(), 3);
}

TEST_F(EntryGridTest, ListingButtonPreviewsTheGridsListing) {
    Lista lista;
    Cadastro cadastro;
    // Both forms are handled through their common base, so the same steps check the two listings.
    struct Caso {
        EntryGridBase* form;
        const char* titulo;
        const char* colunas;
    };
    for (const Caso& c : {Caso{&lista, "Listagem Lista de Teste", "Código Nome Valor"},
                          Caso{&cadastro, "Listagem Cadastro de Teste", "Código Nome Valor"}}) {
        SCOPED_TRACE(c.titulo);
        c.form->show();
        // The action and the button both need enabling: in Qt a disabled action ignores trigger(),
        // and a disabled button ignores click().
        c.form->Imprime1->setEnabled(true);
        // Heirs enable the print button when they want the listing.
        c.form->BotaoDoComando(EntryGridBase::ComandoBarra::Print)->setEnabled(true);
        // The form's name is part of the file name, so the second round does not overwrite the
        // first listing.
        const QString pdf = testsupport::TestOutputPath("framework", c.form->objectName() + ".listagem.pdf");
        testsupport::PdfPrinter impressora({pdf});
        modals.Drive("F_Preview", [&](QDialog& d) {
            auto& preview = static_cast<TF_Preview&>(d);
            EXPECT_EQ(preview.Pages()->PageCount(), 1);
            preview.grab().save(
                testsupport::TestOutputPath("framework", c.form->objectName() + ".listagem.png"));
            // Prints first and leaves after; the exit button ends the modal preview, and only then
            // does trigger() return.
            testsupport::Clica(d, "B_Imprime");
            testsupport::Clica(d, "B_Sair");
        });
        c.form->Imprime1->trigger(); // Ctrl+P clicks the print button
        // Asserted because the file is read next: without a print job there would be no PDF to
        // open.
        ASSERT_EQ(impressora.Count(), 1);
        const auto pages = testsupport::ReadPdf(pdf);
        ASSERT_EQ(pages.size(), 1u);
        const QString text = pages[0].text();
        // The values as the grid shows them, with its column's mask.
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.titulo) + " " + QString::fromUtf8(c.colunas) +
                                    " 1 Ana 10,50 2 Bruno 20,00 3 O'Brien 30,00 "))
            << text.toStdString();
        c.form->hide();
    }
}

TEST_F(EntryGridTest, EntryGrid5ButtonsFollowRightsAndRows) {
    // Starts with no rows, so the buttons that need a record are disabled for that reason, even
    // where the right is granted. The delete right is withheld as well, to tell the two causes
    // apart later.
    Sql("DELETE FROM tst_mestre");
    Direitos(0, 0, 1);
    Cadastro form;
    form.show();
    EXPECT_TRUE(form.B_Novo->isEnabled());
    for (QToolButton* b : {form.B_Altera, form.B_Exclui, form.B_Print})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QAction* a : {form.Altera1, form.Exclui1, form.Imprime1})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // Searching stays available with an empty list, unlike changing, deleting and printing.
    EXPECT_TRUE(form.B_Localiza->isEnabled());

    modals.Drive(QStringLiteral("F_Cadastro_Teste_Detalhe"), [&](QDialog& d) {
        Digita(d, QStringLiteral("DBEdit1"), QStringLiteral("7"));
        Digita(d, QStringLiteral("DBEdit2"), QStringLiteral("Primeiro"));
        form.F_Detalhe->B_Grava->click();
    });
    // Opens the detail editor and returns after it closes. The buttons must already reflect the
    // first row here, without another show.
    form.B_Novo->click();
    EXPECT_EQ(Conta(), 1);
    EXPECT_TRUE(form.B_Altera->isEnabled());
    EXPECT_TRUE(form.B_Print->isEnabled());
    EXPECT_FALSE(form.B_Exclui->isEnabled()); // no delete right
    EXPECT_TRUE(form.Altera1->isEnabled());
    EXPECT_FALSE(form.Exclui1->isEnabled());

    // Without the insert right.
    form.hide();
    // Set between hide and show, because that is when the form reads the rights again. Now insert
    // is withheld and delete granted, the reverse of the first half for those two.
    Direitos(1, 0, 0);
    form.show();
    EXPECT_FALSE(form.B_Novo->isEnabled());
    EXPECT_FALSE(form.Novo1->isEnabled());
    EXPECT_TRUE(form.B_Exclui->isEnabled());
    EXPECT_FALSE(form.B_Pesquisa_Principal->isVisibleTo(&form));
}

// The base keeps the buttons in step from its AfterDelete handler; a screen adding its own
// handler keeps the base's, and runs after it.
TEST_F(EntryGridTest, EntryGrid5ScreenHandlersRunAfterTheBaseOnes) {
    // Leaves a single row, so one delete empties the list and the base has a reason to disable its
    // buttons.
    Sql("DELETE FROM tst_mestre WHERE id > 1");
    Cadastro form;
    QList<bool> alteraNaTela;
    // Adds a handler with += next to the base's own. It notes the button as the screen sees it at
    // that moment, which reveals the order in which the two ran.
    form.MainTable->AfterDelete += [&](db::DataSet&) {
        alteraNaTela << form.B_Altera->isEnabled();
    };
    form.show();
    ASSERT_TRUE(form.B_Altera->isEnabled());

    // Deletes straight on the data set, past the detail editor, so no question is asked. The
    // buttons have to follow through the event alone.
    form.MainTable->Delete();
    EXPECT_EQ(alteraNaTela, QList<bool>({false})); // the base had already disabled the button
    EXPECT_FALSE(form.B_Altera->isEnabled());
    EXPECT_FALSE(form.B_Exclui->isEnabled());
}

TEST_F(EntryGridTest, SampleRegisterEndToEnd) {
    Cadastro form;
    form.show();
    EXPECT_EQ(form.MainTable->RecordCount(), 3);

    // New record through the detail editor.
    modals.Drive(QStringLiteral("F_Cadastro_Teste_Detalhe"), [&](QDialog& d) {
        Digita(d, QStringLiteral("DBEdit1"), QStringLiteral("4"));
        Digita(d, QStringLiteral("DBEdit2"), QStringLiteral("Carla"));
        Digita(d, QStringLiteral("DBEdit3"), QStringLiteral("40"));
        form.F_Detalhe->B_Grava->click();
    });
    form.B_Novo->click();
    EXPECT_EQ(Scalar("SELECT nome FROM tst_mestre WHERE id = 4"), QStringLiteral("Carla"));
    EXPECT_EQ(form.MainTable->RecordCount(), 4);

    // Change it.
    ASSERT_TRUE(form.MainTable->Locate("ID", 4));
    modals.Drive(QStringLiteral("F_Cadastro_Teste_Detalhe"), [&](QDialog& d) {
        EXPECT_EQ(form.F_Detalhe->DBEdit2->text(), QStringLiteral("Carla"));
        Digita(d, QStringLiteral("DBEdit2"), QStringLiteral("Carla Dias"));
        // Saves through the menu item this time, where the new record used the button, so both
        // ways to the save are covered.
        form.F_Detalhe->Grava1->trigger();
    });
    form.Altera1->trigger();
    EXPECT_EQ(Scalar("SELECT nome FROM tst_mestre WHERE id = 4"), QStringLiteral("Carla Dias"));

    // Sort by name, then delete Bruno.
    emit form.DBGrid1->titleClicked(1);
    EXPECT_TRUE(form.MainTable->SQL().Text().endsWith(QStringLiteral("ORDER BY \"nome\"\n")));
    // Listing the names leaves the cursor on Ana, the first row. The Locate that follows is what
    // makes the delete hit Bruno.
    EXPECT_EQ(Nomes(*form.MainTable), (QStringList{"Ana", "Bruno", "Carla Dias", "O'Brien"}));
    ASSERT_TRUE(form.MainTable->Locate("ID", 2));
    dialogs.Expect(TF_DetailGrid5::IDS_0(), ui::mrYes);
    form.B_Exclui->click();
    EXPECT_EQ(Conta(QStringLiteral("id = 2")), 0);
    EXPECT_EQ(form.MainTable->RecordCount(), 3);

    const QString dir = QStringLiteral(XELPA_BINARY_DIR "/test-output/framework");
    // QPixmap::save does not create folders, so the path has to exist before the picture is
    // written.
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/F_Cadastro_Teste.png");
    form.resize(560, 260);
    EXPECT_TRUE(form.grab().save(file));
}

TEST_F(EntryGridTest, EntryGrid5CriteriaFilterRewritesTheWhereBlockAndRemembersTheRows) {
    Cadastro form;
    form.show();
    modals.Drive(QStringLiteral("F_FiltroGlobal2"), [&](QDialog& d) {
        auto& f = static_cast<TF_FiltroGlobal2&>(d);
        EXPECT_EQ(f.Q_Criterio->RecordCount(), 0);
        // A new criterion row comes with defaults: the connector E, the operator IGUAL and the
        // field ID. The test then overwrites the field and the operator and leaves the connector.
        f.DBNavigator1_Insert->click();
        EXPECT_EQ(f.Q_Criterio->FieldByName("CONECTOR").AsString(), QStringLiteral("E"));
        EXPECT_EQ(f.Q_Criterio->FieldByName("OPERADOR").AsString(), QStringLiteral("IGUAL"));
        EXPECT_EQ(f.Q_Criterio->FieldByName("CAMPO").AsString(), QStringLiteral("ID"));
        f.Q_Criterio->FieldByName("CAMPO").SetAsString(QStringLiteral("NOME"));
        f.Q_Criterio->FieldByName("OPERADOR").SetAsString(QStringLiteral("CONTENDO"));
        f.Q_Criterio->FieldByName("VALOR1").SetAsString(QStringLiteral("Br"));
        // Posts the row before OK, so the criterion is complete in the set when the filter is
        // built.
        f.Q_Criterio->Post();
        f.B_OK->click();
    });
    form.B_Filtro->click();
    const QStringList lines = form.MainTable->SQL().Lines();
    // Skips the SELECT and FROM lines, which the filter leaves alone. The block goes between them
    // and the ORDER BY marker, with the value bound and not written out.
    EXPECT_EQ(lines.mid(2),
              (QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("WHERE "),
                           QStringLiteral("  \"nome\" LIKE :FILTRO_1"),
                           QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY ID")}));
    // "Br" is found at the start of Bruno and in the middle of O'Brien, so the operator looks
    // anywhere in the name.
    EXPECT_EQ(Nomes(*form.MainTable), (QStringList{"Bruno", "O'Brien"}));
    // This form remembers the criterion rows themselves, not a text, and the next dialog is filled
    // from them.
    EXPECT_EQ(form.Q_Criterio_Filtro2->RecordCount(), 1);

    // The next run starts with the remembered row; without rows the WHERE block goes.
    modals.Drive(QStringLiteral("F_FiltroGlobal2"), [&](QDialog& d) {
        auto& f = static_cast<TF_FiltroGlobal2&>(d);
        EXPECT_EQ(f.Q_Criterio->RecordCount(), 1);
        EXPECT_EQ(f.Q_Criterio->FieldByName("VALOR1").AsString(), QStringLiteral("Br"));
        f.DBNavigator1_Delete->click();
        f.B_OK->click();
    });
    form.B_Filtro->click();
    // Removing the last row takes the WHERE marker away with its block, while the ORDER BY part
    // stays. The text is then as it was before any filter.
    EXPECT_EQ(form.MainTable->SQL().Lines(),
              (QStringList{QStringLiteral("SELECT ID, NOME, VALOR"), QStringLiteral("  FROM TST_MESTRE"),
                           QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY ID")}));
    EXPECT_EQ(form.MainTable->RecordCount(), 3);
    EXPECT_EQ(form.Q_Criterio_Filtro2->RecordCount(), 0);
}

TEST_F(EntryGridTest, EntryGrid5CaptionsFollowTheInterfaceLanguage) {
    // The language is switched just for the construction. The Spanish captions are checked after
    // going back to 1, so an open form keeps the texts it was built with.
    ui::SetActiveLanguage(2);
    Cadastro espanhol;
    ui::SetActiveLanguage(1);
    EXPECT_EQ(espanhol.B_Novo->text(), QStringLiteral("&Nuevo"));
    EXPECT_EQ(espanhol.Altera1->text(), QStringLiteral("&Edita"));
    EXPECT_EQ(espanhol.B_Exclui->text(), QStringLiteral("&Borra"));
    EXPECT_EQ(espanhol.B_Localiza->text(), QStringLiteral("En&contra"));
    EXPECT_EQ(espanhol.Sair1->text(), QStringLiteral("&Salir"));
    EXPECT_EQ(TF_EntryGrid5::IDS_0(), QStringLiteral("Listagem "));
    // A second form built now comes out in Portuguese while the first is still Spanish, so each
    // form takes its language on its own.
    Cadastro portugues;
    EXPECT_EQ(portugues.B_Localiza->text(), QStringLiteral("&Localiza"));
    EXPECT_EQ(portugues.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
}

} // namespace
