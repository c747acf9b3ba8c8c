// The detail editors' protocol with a master query: save and delete in one transaction with the
// commit hook, the read-only view, the unsaved-changes question and the exit rule before a save.
// Every case runs on both bases.
#include "test_C_Amostra.h"

#include "framework/C_Global_Form.h"
#include "platform/core/Exception.h"
#include "platform/ui/LangDispatcher.h"

using namespace amostra;
using namespace xelpa;

namespace {

// What differs between the two bases.
template <class Base> struct Protocolo;
// This base takes just the data set to delete from, and its question is a literal here, so the
// typed delete tests hold for the Portuguese text.
template <> struct Protocolo<TF_DetailGrid2> {
    static void Exclui(TF_DetailGrid2& f, db::DataSet& t) { f.ExcluiRegistro(t); }
    static QString PerguntaExclusao() { return QStringLiteral("Deseja excluir registro?"); }
};
// The second argument asks for the question; the third is the answer taken when no question is
// put, so 0 plays no part here. IDS_0() is read at the call because its text follows the active
// language.
template <> struct Protocolo<TF_DetailGrid5> {
    static void Exclui(TF_DetailGrid5& f, db::DataSet& t) { f.ExcluiRegistro(t, true, 0); }
    static QString PerguntaExclusao() { return TF_DetailGrid5::IDS_0(); }
};

// Expected from both bases. It equals TF_DetailGrid5::IDS_1() under language 1, so tests that wait
// for it need that language active.
const QString kPerguntaGravar = QStringLiteral("Dados alterados. Deseja gravar o registro?");

template <class Base> class DetalheTest : public MestreDetalheTest<Base> {
protected:
    // Asks the table with a query of its own. The master may hold a typed value the database
    // refused, so comparing the two tells a saved change from a pending one.
    QString NomeNoBanco(int id) {
        return this->Scalar(QStringLiteral("SELECT nome FROM tst_mestre WHERE id = %1").arg(id));
    }
};

using Bases = ::testing::Types<TF_DetailGrid2, TF_DetailGrid5>;
// Instantiates each TYPED_TEST once per base. The fixture's base class depends on the type
// parameter, which is why inherited members are reached through this-> in those tests.
TYPED_TEST_SUITE(DetalheTest, Bases);

TYPED_TEST(DetalheTest, SaveWritesTheRowInsideOneTransactionWithTheHook) {
    // Counting the calls matters: the expectations inside the hook would pass unnoticed if the
    // hook never ran. The final value of 1 also rules out a second call for the same save.
    int hooks = 0;
    this->form->OnCommit = [&](bool excluindo) {
        ++hooks;
        EXPECT_FALSE(excluindo);
        // Inside the transaction, after the rows were written.
        EXPECT_TRUE(this->Db().InTransaction());
        EXPECT_EQ(this->Conta(QStringLiteral("id = 4")), 1);
    };
    // The driver is registered before NovoRegistro because that call runs the dialog modally. The
    // lambda works the open form, and the checks after the call see what is left once it has
    // closed.
    this->modals.Drive(QStringLiteral("F_Cadastro_Teste_Detalhe"), [&](QDialog& f) {
        EXPECT_EQ(f.focusWidget(), this->form->DBEdit2); // FirstTabField
        Digita(f, QStringLiteral("DBEdit1"), QStringLiteral("4"));
        Digita(f, QStringLiteral("DBEdit2"), QStringLiteral("Carla"));
        Digita(f, QStringLiteral("DBEdit3"), QStringLiteral("40.25"));
        this->form->B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    this->form->NovoRegistro(*this->master);
    EXPECT_EQ(hooks, 1);
    EXPECT_FALSE(this->Db().InTransaction());
    EXPECT_EQ(this->NomeNoBanco(4), QStringLiteral("Carla"));
    EXPECT_EQ(this->Scalar("SELECT valor FROM tst_mestre WHERE id = 4"), QStringLiteral("40.25"));
    // With nothing pending and the state back to Browse, the master has taken the new row as its
    // own: three sample rows plus id 4 give a count of 4.
    EXPECT_FALSE(this->master->UpdatesPending());
    EXPECT_EQ(this->master->State(), db::DataSetState::Browse);
    EXPECT_EQ(this->master->RecordCount(), 4);
}

TYPED_TEST(DetalheTest, HookFailingAfterASaveRollsBackAndKeepsTheUserEditing) {
    bool recusa = true;
    // The hook captures recusa by reference, so the same hook refuses the first save and accepts
    // the second once the flag is flipped inside the open dialog.
    this->form->OnCommit = [&](bool) {
        if (recusa)
            throw core::Exception(QStringLiteral("Webhook recusado"));
    };
    // The exception text has to be expected before the click, since the message appears while
    // B_Grava is still being handled. During a save the exception ends as a message and does not
    // reach the caller.
    this->dialogs.Expect(QStringLiteral("Webhook recusado"));
    this->modals.Drive(QStringLiteral("F_Cadastro_Teste_Detalhe"), [&](QDialog& f) {
        Digita(f, QStringLiteral("DBEdit1"), QStringLiteral("4"));
        Digita(f, QStringLiteral("DBEdit2"), QStringLiteral("Carla"));
        this->form->B_Grava->click();
        // Nothing of the save stays; the form is open with what the user typed, the record still
        // a new one.
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(this->Db().InTransaction());
        EXPECT_EQ(this->Conta(QStringLiteral("id = 4")), 0);
        // The rollback undoes the database side only. The master must stay in Insert with its
        // values; in Browse, the second click below would have no record to save.
        EXPECT_EQ(this->master->State(), db::DataSetState::Insert);
        EXPECT_EQ(this->master->FieldByName("NOME").AsString(), QStringLiteral("Carla"));
        EXPECT_EQ(this->form->DBEdit2->text(), QStringLiteral("Carla"));
        // Corrected, the same record saves.
        recusa = false;
        this->form->B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    this->form->NovoRegistro(*this->master);
    EXPECT_EQ(this->NomeNoBanco(4), QStringLiteral("Carla"));
    EXPECT_EQ(this->Conta(), 4);

    // A change refused the same way leaves the database row as it was.
    recusa = true;
    // AlteraRegistro edits the current record, so the cursor has to be on id 2 (Bruno) before the
    // call.
    ASSERT_TRUE(this->master->Locate("ID", 2));
    this->dialogs.Expect(QStringLiteral("Webhook recusado"));
    this->modals.Drive([&](QDialog& f) {
        Digita(f, QStringLiteral("DBEdit2"), QStringLiteral("Bruna"));
        this->form->B_Grava->click();
        EXPECT_TRUE(f.isVisible());
        // The two sides differ on purpose at this point: the table is back to Bruno after the
        // rollback, while the master still carries the typed Bruna for another try.
        EXPECT_EQ(this->NomeNoBanco(2), QStringLiteral("Bruno"));
        EXPECT_EQ(this->master->FieldByName("NOME").AsString(), QStringLiteral("Bruna"));
        // The refused change still counts as unsaved, so leaving asks the question. Answering No
        // is what discards Bruna and puts Bruno back in the master, as checked after the dialog
        // closes.
        this->dialogs.Expect(kPerguntaGravar, ui::mrNo);
        this->form->B_Sair->click();
    });
    this->form->AlteraRegistro(*this->master);
    EXPECT_EQ(this->master->FieldByName("NOME").AsString(), QStringLiteral("Bruno"));
    EXPECT_FALSE(this->master->UpdatesPending());
}

TYPED_TEST(DetalheTest, HookFailingAfterADeleteBringsTheRowBack) {
    // The flag is true for a delete and false for a save, so one hook can serve both. Here it
    // refuses deletes alone.
    this->form->OnCommit = [](bool excluindo) {
        if (excluindo)
            throw core::Exception(QStringLiteral("Exclusão recusada"));
    };
    ASSERT_TRUE(this->master->Locate("ID", 2));
    this->dialogs.Expect(Protocolo<TypeParam>::PerguntaExclusao(), ui::mrYes);
    // Unlike a refused save, a refused delete passes its exception on to the caller. There is no
    // open editor in which the user could correct something.
    EXPECT_THROW(Protocolo<TypeParam>::Exclui(*this->form, *this->master), core::Exception);
    EXPECT_FALSE(this->Db().InTransaction());
    EXPECT_EQ(this->Conta(QStringLiteral("id = 2")), 1);
    // The row has to return on both sides: the rollback restores the table, and the master must
    // also take back the row it had removed, or its count would be 2 instead of 3.
    EXPECT_EQ(this->master->RecordCount(), 3);
    EXPECT_TRUE(this->master->Locate("ID", 2));
    EXPECT_FALSE(this->master->UpdatesPending());

    // Declined: nothing happens; accepted with a willing hook: the row goes.
    this->form->OnCommit = [](bool) {
    };
    this->dialogs.Expect(Protocolo<TypeParam>::PerguntaExclusao(), ui::mrNo);
    // The Locate above left the cursor on id 2. A declined delete must not move it, because the
    // accepted call below removes whichever record is current.
    Protocolo<TypeParam>::Exclui(*this->form, *this->master);
    EXPECT_EQ(this->Conta(), 3);
    this->dialogs.Expect(Protocolo<TypeParam>::PerguntaExclusao(), ui::mrYes);
    Protocolo<TypeParam>::Exclui(*this->form, *this->master);
    EXPECT_EQ(this->Conta(QStringLiteral("id = 2")), 0);
    EXPECT_EQ(this->master->RecordCount(), 2);
}

TYPED_TEST(DetalheTest, ReadOnlyViewDisablesCommandsAndTheNextNewRecordRestoresThem) {
    auto& f = *this->form;
    f.Modifica1->setEnabled(false); // a state of its own, to be given back as it was
    // Enabled by hand so that finding it disabled in the view, and enabled again afterwards, can
    // only come from the form's saving and restoring of states.
    f.B_Pesquisa->setEnabled(true);
    // A 1 withholds a right and a 0 grants it, in the order insert, update, delete. This call
    // takes away the update right alone.
    this->Direitos(0, 1, 0);
    ASSERT_TRUE(this->master->Locate("ID", 1));
    this->modals.Drive([&](QDialog&) {
        for (QToolButton* b : {f.B_Novo, f.B_Grava, f.B_Pesquisa})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(f.B_Sair->isEnabled());
        EXPECT_TRUE(f.B_Especial->isEnabled()); // derived class: not a speed button of its own
        for (QAction* a : {f.Novo1, f.Grava1, f.Adiciona1, f.Modifica1, f.Exclui1})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_TRUE(f.Sair1->isEnabled());
        EXPECT_TRUE(f.DBGrid1->ReadOnly());
        EXPECT_FALSE(f.ShowHandlerAtivo());
        // Without the update right the editor closes without the question.
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    f.AlteraRegistro(*this->master);
    EXPECT_TRUE(f.NO_Update);
    // The earlier states are kept after the view closes, since the controls stay disabled until a
    // new record is opened. The count falls to 0 once NovoRegistro has given them back.
    EXPECT_GT(f.SavedObjectsCount(), 1);
    EXPECT_FALSE(f.B_Grava->isEnabled()); // until the next new record

    this->Direitos(0, 0, 0);
    this->modals.Drive([&](QDialog&) {
        for (QToolButton* b : {f.B_Novo, f.B_Grava, f.B_Pesquisa, f.B_Sair})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        for (QAction* a : {f.Novo1, f.Grava1, f.Adiciona1, f.Exclui1, f.Sair1})
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        // Restoring means giving back the saved state, not enabling everything: this action was
        // disabled before the view and stays so, while Novo1 and Grava1 return enabled.
        EXPECT_FALSE(f.Modifica1->isEnabled());
        EXPECT_FALSE(f.DBGrid1->ReadOnly());
        EXPECT_TRUE(f.ShowHandlerAtivo());
        f.B_Sair->click();
    });
    f.NovoRegistro(*this->master);
    EXPECT_EQ(f.SavedObjectsCount(), 0);
    EXPECT_EQ(this->master->RecordCount(), 3); // the empty new record was cancelled
}

TYPED_TEST(DetalheTest, UnsavedChangesQuestionAnswers) {
    // One row per answer: fechou tells whether the first Esc closed the form, and noBanco is the
    // name of id 1 in the table when the round is over.
    struct Caso {
        int resposta;
        bool fechou;
        const char* noBanco;
    };
    const Caso casos[] = {
        {ui::mrCancel, false, "Ana"},
        {ui::mrYes, true, "Ana Maria"},
        {ui::mrNo, true, "Ana"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        // The Yes round really changes the row, so each round resets it. Closing and opening makes
        // the master read the reset name and puts it on its first row, the one edited below.
        this->Sql("UPDATE tst_mestre SET nome = 'Ana' WHERE id = 1");
        this->master->Close();
        this->master->Open();
        bool fechou = false;
        this->modals.Drive([&](QDialog& f) {
            Digita(f, QStringLiteral("DBEdit2"), QStringLiteral("Ana Maria"));
            // Moves the focus off the name, so the edit has been left in the normal way before Esc
            // arrives.
            this->form->DBEdit3->setFocus(Qt::OtherFocusReason);
            this->dialogs.Expect(kPerguntaGravar, c.resposta);
            QTest::keyClick(&f, Qt::Key_Escape); // Esc runs B_Sair
            // Taken inside the driver, because by the time AlteraRegistro returns the form is
            // closed in every round, the Cancel one included.
            fechou = !f.isVisible();
            // After Cancel the dialog is still running with the typed text, and AlteraRegistro
            // would not return. A second exit answered No ends it, which is why the table keeps
            // Ana in that round.
            if (!fechou) {
                EXPECT_EQ(this->form->DBEdit2->text(), QStringLiteral("Ana Maria"));
                this->dialogs.Expect(kPerguntaGravar, ui::mrNo);
                this->form->B_Sair->click();
            }
        });
        this->form->AlteraRegistro(*this->master);
        EXPECT_EQ(fechou, c.fechou);
        EXPECT_EQ(this->NomeNoBanco(1), QString::fromUtf8(c.noBanco));
        EXPECT_FALSE(this->master->UpdatesPending());
        EXPECT_EQ(this->master->State(), db::DataSetState::Browse);
    }
}

TYPED_TEST(DetalheTest, ExitRuleOfTheFocusedEditRunsOnceBeforeTheSave) {
    auto& f = *this->form;
    QStringList vistos;
    SetOnExit(f.DBEdit2, [&](QObject* sender) {
        EXPECT_EQ(sender, f.DBEdit2);
        // The rule reads the field, not the edit, so the typed text must have reached the record
        // before the rule runs.
        const QString nome = this->master->FieldByName("NOME").AsString();
        vistos.append(nome);
        if (nome == QStringLiteral("X")) {
            ui::MessageDlg(QStringLiteral("Nome inválido!"), ui::mtWarning, ui::mbOK);
            // Abort stops the command that set off the rule. The message above is the one dialog
            // expected; the abort itself shows none.
            ui::Abort();
        }
    });
    this->modals.Drive([&](QDialog& d) {
        Digita(d, QStringLiteral("DBEdit1"), QStringLiteral("5"));
        Digita(d, QStringLiteral("DBEdit2"), QStringLiteral("X"));
        // The rule refuses: nothing is saved.
        this->dialogs.Expect(QStringLiteral("Nome inválido!"));
        // click() does not move the focus in Qt, so DBEdit2 is not left by itself. The command has
        // to run the focused edit's rule before saving, or X would be written.
        f.B_Novo->click();
        EXPECT_EQ(this->Conta(QStringLiteral("id = 5")), 0);
        EXPECT_EQ(d.focusWidget(), f.DBEdit2);

        // The refusal left the focus on DBEdit2, so typing again leaves no edit. The single "Zé"
        // in vistos therefore comes from the save alone.
        Digita(d, QStringLiteral("DBEdit2"), QStringLiteral("Zé"));
        f.B_Novo->click(); // save, then a new record
        EXPECT_EQ(this->NomeNoBanco(5), QStringLiteral("Zé"));
        EXPECT_EQ(d.focusWidget(), f.DBEdit2);
        EXPECT_EQ(this->master->State(), db::DataSetState::Insert);
        // Leaving the empty name for the code ran it too, as any move of the focus does.
        EXPECT_EQ(vistos, (QStringList{QString(), QStringLiteral("X"), QStringLiteral("Zé")}));
        f.B_Sair->click();
    });
    f.NovoRegistro(*this->master);
}

TYPED_TEST(DetalheTest, ViewOnlyDisablesSaveAndNewWhileShown) {
    auto& f = *this->form;
    ASSERT_TRUE(this->master->Locate("ID", 3));
    this->modals.Drive([&](QDialog&) {
        for (QToolButton* b : {f.B_Novo, f.B_Grava})
            EXPECT_FALSE(b->isEnabled());
        for (QAction* a : {f.Novo1, f.Grava1})
            EXPECT_FALSE(a->isEnabled());
        EXPECT_EQ(f.DBEdit2->text(), QStringLiteral("O'Brien"));
        f.B_Sair->click();
    });
    // Save and New come back as soon as this view closes, unlike the view without the update
    // right, where they wait for the next new record.
    f.ConsultaRegistro(*this->master);
    for (QToolButton* b : {f.B_Novo, f.B_Grava})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(this->master->State(), db::DataSetState::Browse);
}

using Detalhe5Test = DetalheTest<TF_DetailGrid5>;

TEST_F(Detalhe5Test, DeleteWithoutQuestionTakesTheGivenAnswer) {
    ASSERT_TRUE(master->Locate("ID", 1));
    // With the question switched off no dialog is expected and the third argument decides. No
    // keeps the three rows and the cursor on id 1, so the Yes that follows removes that row.
    form->ExcluiRegistro(*master, false, ui::mrNo);
    EXPECT_EQ(Conta(), 3);
    form->ExcluiRegistro(*master, false, ui::mrYes);
    EXPECT_EQ(Conta(QStringLiteral("id = 1")), 0);
}

TEST_F(Detalhe5Test, ViewOnlyGivesSaveAndNewBackTheStateOfTheirMenuItems) {
    // Only the menu item is disabled; the button is left alone. Afterwards both are disabled, so
    // the button takes its state from its menu item and not from what it was before the view.
    form->Grava1->setEnabled(false);
    modals.Drive([&](QDialog&) { form->B_Sair->click(); });
    form->ConsultaRegistro(*master);
    EXPECT_FALSE(form->B_Grava->isEnabled());
    EXPECT_FALSE(form->Grava1->isEnabled());
    EXPECT_TRUE(form->B_Novo->isEnabled());
    EXPECT_TRUE(form->Novo1->isEnabled());
}

TEST_F(Detalhe5Test, TitleClickSortsAtTheMarkers) {
    auto& q = *master;
    q.Close();
    q.SQL().Clear();
    // The text has no marker lines, so the first click has to add both before it can place its
    // ORDER BY. The query is closed too, and the click opens it.
    q.SQL().Add(QStringLiteral("SELECT ID, NOME, VALOR FROM TST_MESTRE"));
    form->CliqueTitulo(*form->DBGrid1, 1);
    EXPECT_EQ(q.SQL().Lines(),
              (QStringList{QStringLiteral("SELECT ID, NOME, VALOR FROM TST_MESTRE"),
                           QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                           QStringLiteral("ORDER BY \"nome\"")}));
    EXPECT_EQ(q.FieldByName("NOME").AsString(), QStringLiteral("Ana"));
    // Columns count from zero: 1 is NOME and 2 is VALOR. The second click replaces the line at
    // index 3, so the text stays at four lines instead of gaining another ORDER BY.
    form->CliqueTitulo(*form->DBGrid1, 2);
    EXPECT_EQ(q.SQL().Count(), 4);
    EXPECT_EQ(q.SQL()[3], QStringLiteral("ORDER BY \"valor\""));
    EXPECT_TRUE(q.Active());
}

TEST_F(Detalhe5Test, QuestionsFollowTheInterfaceLanguage) {
    ui::SetActiveLanguage(3);
    EXPECT_EQ(TF_DetailGrid5::IDS_0(), QStringLiteral("Do you delete record?"));
    EXPECT_EQ(TF_DetailGrid5::IDS_1(), QStringLiteral("Do you save record?"));
    // The form is built after the language is set because its captions are checked in that
    // language. The IDS texts need no form and follow each switch.
    Detalhe<TF_DetailGrid5> ingles(*master);
    EXPECT_EQ(ingles.B_Novo->text(), QStringLiteral("&New"));
    EXPECT_EQ(ingles.Sair1->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(ingles.B_Grava->text(), QStringLiteral("&Grava"));
    ui::SetActiveLanguage(2);
    EXPECT_EQ(TF_DetailGrid5::IDS_0(), QStringLiteral("Desea borrar el registro?"));
    // The active language is shared state. Going back to 1 leaves the Portuguese texts that the
    // other tests expect.
    ui::SetActiveLanguage(1);
    EXPECT_EQ(TF_DetailGrid5::IDS_1(), kPerguntaGravar);
}

} // namespace
