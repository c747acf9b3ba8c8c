// Edges of the base forms: repeated read-only views, the title-click sort after a filter of a
// query that carries its own markers, and forms closed or destroyed while a dataset is being
// edited or one of its handlers refuses.
#include "test_C_Amostra.h"

#include "framework/C_Global_Form.h"
#include "framework/U_FiltroGlobal2.h"
#include "platform/core/Exception.h"

using namespace amostra;
using namespace xelpa;

namespace {

// Reads the names in the current order of the dataset. It moves the cursor and leaves it on the
// first record, so a position set before the call is lost.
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

// Gives the shared fixture a suite name of its own; each typed test below runs once per detail
// base. The base depends on the template parameter, so inherited members are reached through
// this->.
template <class Base> class EdgesDetalheTest : public MestreDetalheTest<Base> {};

using Bases = ::testing::Types<TF_DetailGrid2, TF_DetailGrid5>;
TYPED_TEST_SUITE(EdgesDetalheTest, Bases);

TYPED_TEST(EdgesDetalheTest, TwoReadOnlyViewsInARowThenANewRecordGivesEveryCommandBack) {
    auto& f = *this->form;
    this->Direitos(0, 1, 0);
    // Two views in a row would show a saved state taken while the commands were still disabled, as
    // the third opening would then get them back disabled.
    for (int id : {1, 2}) {
        ASSERT_TRUE(this->master->Locate("ID", id));
        // The steps are handed over before the call that opens the dialog, and they must end with
        // a click that closes it.
        this->modals.Drive([&](QDialog&) {
            EXPECT_FALSE(f.B_Grava->isEnabled());
            f.B_Sair->click();
        });
        f.AlteraRegistro(*this->master);
    }

    // With the rights back, each command that the views could have disabled is checked while the
    // editor is open, and saving once more after it closes.
    this->Direitos(0, 0, 0);
    this->modals.Drive([&](QDialog&) {
        for (QToolButton* b : {f.B_Novo, f.B_Grava, f.B_Pesquisa})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        for (QAction* a : {f.Novo1, f.Grava1, f.Adiciona1, f.Modifica1, f.Exclui1})
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_FALSE(f.DBGrid1->ReadOnly());
        EXPECT_TRUE(f.ShowHandlerAtivo());
        f.B_Sair->click();
    });
    f.NovoRegistro(*this->master);
    EXPECT_TRUE(f.B_Grava->isEnabled());
}

TYPED_TEST(EdgesDetalheTest, ViewOnlyLeavesNoTypedChangeBehindInTheMaster) {
    auto& f = *this->form;
    this->Direitos(0, 1, 0); // view-only users close without the question
    this->modals.Drive([&](QDialog&) { f.B_Sair->click(); });
    ASSERT_TRUE(this->master->Locate("ID", 1));
    f.AlteraRegistro(*this->master);

    ASSERT_TRUE(this->master->Locate("ID", 2));
    this->modals.Drive([&](QDialog& d) {
        // The view shows record 2, Bruno. The typed name must reach neither the field nor the
        // state of the master.
        Digita(d, QStringLiteral("DBEdit2"), QStringLiteral("Bruna"));
        f.B_Sair->click();
    });
    f.ConsultaRegistro(*this->master);
    EXPECT_EQ(this->master->State(), db::DataSetState::Browse);
    EXPECT_EQ(this->master->FieldByName("NOME").AsString(), QStringLiteral("Bruno"));

    // A later save of another record writes only that record.
    this->Direitos(0, 0, 0);
    // The updates are cached, so a change left over on record 2 would be written together with new
    // record 9. That is why the table is checked for both.
    this->modals.Drive([&](QDialog& d) {
        Digita(d, QStringLiteral("DBEdit1"), QStringLiteral("9"));
        Digita(d, QStringLiteral("DBEdit2"), QStringLiteral("Nove"));
        f.B_Grava->click();
    });
    f.NovoRegistro(*this->master);
    EXPECT_EQ(this->Scalar("SELECT nome FROM tst_mestre WHERE id = 2"), QStringLiteral("Bruno"));
    EXPECT_EQ(this->Conta(QStringLiteral("id = 9")), 1);
}

TYPED_TEST(EdgesDetalheTest, EditorDestroyedWhileTheMasterIsBeingEdited) {
    auto& f = *this->form;
    f.show();
    this->master->Insert();
    Digita(f, QStringLiteral("DBEdit2"), QStringLiteral("Pendente"));
    // The editor goes away while the insert is pending. The master outlives it and must still be
    // able to cancel, which brings the count back to the 3 stored records.
    this->form.reset();
    EXPECT_FALSE(this->Db().InTransaction());
    this->master->Cancel();
    EXPECT_EQ(this->master->RecordCount(), 3);
}

using EdgesTest = AmostraTest;

TEST_F(EdgesTest, TitleClicksAfterAFilterOfAQueryWithItsOwnOrderMarker) {
    Lista form;
    // Lista has no marker of its own; these lines give its query one, along with a fixed order
    // that the title clicks have to replace.
    form.Q_Lista->SQL().Add(QStringLiteral("/* Clausula ORDER BY */"));
    form.Q_Lista->SQL().Add(QStringLiteral("ORDER BY ID"));
    form.Q_Lista->ParamByName(QStringLiteral("VALOR_MINIMO")).SetAsFloat(0);
    form.show();
    EXPECT_EQ(Nomes(*form.Q_Lista), (QStringList{"Ana", "Bruno", "O'Brien"}));

    // Ana has 10.50 and drops out; Bruno with 20 and O'Brien with 30 stay.
    form.AplicaFiltro(QStringLiteral("VALOR > 15"));
    EXPECT_EQ(Nomes(*form.Q_Lista), (QStringList{"Bruno", "O'Brien"}));

    // The filter stays through every click; the direction toggles.
    const QStringList esperado[] = {{"Bruno", "O'Brien"}, {"O'Brien", "Bruno"}, {"Bruno", "O'Brien"}};
    // Columns count from zero, so 1 is NOME. The first click sorts upwards, the second downwards
    // and the third upwards again.
    for (const QStringList& nomes : esperado) {
        emit form.DBGrid1->titleClicked(1);
        EXPECT_TRUE(form.Q_Lista->Active());
        EXPECT_EQ(Nomes(*form.Q_Lista), nomes) << form.Q_Lista->SQL().Text().toStdString();
    }
    // Column 2 is VALOR. A newly chosen column starts upwards, so 20 comes before 30.
    emit form.DBGrid1->titleClicked(2);
    EXPECT_EQ(Nomes(*form.Q_Lista), (QStringList{"Bruno", "O'Brien"}));
}

// Each form is destroyed at the end of its block with an edit pending and a handler that refuses
// the close. An exception leaving a destructor would end the program, so reaching the last check
// is part of the test.
TEST_F(EdgesTest, BrowseFormsDestroyedWhileTheirQueryRefusesToClose) {
    {
        Lista form;
        form.show();
        form.Q_Lista->Edit();
        form.Q_Lista->BeforeClose += [](db::DataSet&) {
            ui::Abort();
        };
    }
    {
        Cadastro form;
        form.show();
        form.MainTable->Edit();
        form.MainTable->BeforeClose += [](db::DataSet&) {
            ui::Abort();
        };
    }
    EXPECT_FALSE(Db().InTransaction());
}

TEST_F(EdgesTest, EntryGrid5ClosedWhileItsCriteriaRefuseToClose) {
    Cadastro form;
    form.show();
    // The handle is kept so that the handler can be removed before the form is destroyed at the
    // end of the test.
    core::EventHandle presos = form.Q_Criterio_Filtro2->BeforeClose += [](db::DataSet&) {
        throw core::Exception(QStringLiteral("Critérios presos"));
    };
    // The error must end up in a message box, announced here before the close, and must not escape
    // from close().
    dialogs.Expect(QStringLiteral("Critérios presos"));
    EXPECT_NO_THROW(form.close());
    presos.Remove();
}

TEST_F(EdgesTest, CriteriaDialogDestroyedWithARowBeingTyped) {
    Cadastro form;
    form.show();
    modals.Drive(QStringLiteral("F_FiltroGlobal2"), [&](QDialog& d) {
        // The cast relies on the dialog being picked by its object name.
        auto& f = static_cast<TF_FiltroGlobal2&>(d);
        f.DBNavigator1_Insert->click();
        Digita(d, QStringLiteral("DBEdit1"), QStringLiteral("Br"));
        // Cancelling with the new row half typed must leave no criterion behind and the list
        // unfiltered, with all 3 records.
        f.B_Cancela->click();
    });
    form.B_Filtro->click();
    EXPECT_EQ(form.MainTable->RecordCount(), 3);
    EXPECT_EQ(form.Q_Criterio_Filtro2->RecordCount(), 0);
}

} // namespace
