// The base form shells and the small dialog bases: the tool bars their .ui files declare, Esc runs
// the leave button, Enter moves on or stays in a memo as each base says, FormAtual/FormCriado, the
// OK protocol of TFilter and TFilter5, exit rules, and the numeric edit inside a form.
#include "framework/C_DetailGrid2.h"
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid2.h"
#include "framework/C_EntryGrid5.h"
#include "framework/C_Filter.h"
#include "framework/C_Global_Form.h"
#include "framework/DetailEditorBase.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/TNumEdit.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace xelpa;

namespace {

// The scripted services, failing the test on anything unexpected or left unused.
struct Roteiro {
    // Tests do not pass these two to ui::ShowModal or ui::MessageDlg, so a Roteiro has to be alive
    // before the first form opens. The tests that use one declare it first, which also makes it
    // the last local destroyed, after the forms.
    ui::ScriptedModals modals;
    ui::ScriptedDialogs dialogs;
    Roteiro() {
        modals.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
        dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
    }
    ~Roteiro() {
        EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(' ').toStdString();
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(' ').toStdString();
    }
};

// The widgets of a form's tool bar, in their order.
QStringList Barra(const BaseForm& form) {
    QStringList names;
    QLayout* layout = form.ToolBar1->layout();
    // Walking the layout instead of the child list gives the order on the bar, as children come in
    // creation order. Layout items that hold no widget, such as spacers, return null and are
    // skipped.
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget())
            names.append(w->objectName());
    return names;
}

TEST(BaseForms, EachToolBarHoldsItsButtonsInOrderAndNoneTakesTheFocus) {
    struct Caso {
        std::function<BaseForm*()> cria;
        QStringList barra;
    };
    const Caso casos[] = {
        {[] { return new TF_Global_Form; }, {}},
        {[] { return new TF_Single_Form; }, {"B_Sair"}},
        {[] { return new TF_Global_Form5; }, {"Panel_Separator_1"}},
        {[] { return new TF_Single_Form5; }, {"Panel_Separator_1", "B_Sair"}},
        {[] { return new TFilter; }, {"B_OK", "B_Cancela"}},
        {[] { return new TFilter5; }, {"SpeedButton2", "SpeedButton1"}},
        {[] { return new TF_EntryGrid2; },
         {"B_Novo", "B_Altera", "B_Exclui", "ToolButton5", "B_Filtro", "B_Print", "ToolButton6", "B_Sair"}},
        {[] { return new TF_EntryGrid5; },
         {"Template_Separator1", "B_Novo", "B_Altera", "B_Exclui", "Template_Separator2", "B_Localiza",
          "B_Pesquisa_Principal", "B_Filtro", "B_Print", "Template_Separator3", "B_Sair"}},
        {[] { return new TF_DetailGrid2; }, {"B_Novo", "B_Grava", "B_Sair"}},
        {[] { return new TF_DetailGrid5; },
         {"Template_Separator1", "B_Novo", "B_Grava", "Template_Separator2", "B_Sair"}},
    };
    for (const Caso& c : casos) {
        std::unique_ptr<BaseForm> form(c.cria());
        SCOPED_TRACE(form->objectName().toStdString());
        EXPECT_EQ(Barra(*form), c.barra);
        EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("Panel_ToolBar")));
        // A tool button without focus leaves the cursor in the edit when pressed, so the press
        // alone causes no exit. A handler that needs the typed value must commit it itself, as the
        // OK of TFilter5 does below.
        for (auto* b : form->ToolBar1->findChildren<QToolButton*>())
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
    }
}

// A heir of a shell with a memo, a line edit and its own leave handler.
template <class Base> class Tela : public Base {
public:
    // The object name set here is the one that Drive matches and FormAtual reports. Memo1 is
    // created before Edit1, which makes Edit1 the next stop in the default tab order, where Enter
    // lands when it leaves the memo. The form owns both as their Qt parent.
    Tela() {
        this->setObjectName(QStringLiteral("F_Tela_Teste"));
        Memo1 = new QPlainTextEdit(this);
        Memo1->setObjectName(QStringLiteral("Memo1"));
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        this->ClientLayout()->addWidget(Memo1);
        this->ClientLayout()->addWidget(Edit1);
    }
    void B_SairClick() override { ++saidas; } // replaces the close
    QPlainTextEdit* Memo1;
    QLineEdit* Edit1;
    int saidas = 0;
};

template <class Base> class ShellTest : public ::testing::Test {};
using Shells = ::testing::Types<TF_Single_Form, TF_Single_Form5>;
TYPED_TEST_SUITE(ShellTest, Shells);

TYPED_TEST(ShellTest, EscRunsWhatTheLeaveButtonRunsAndEnterFollowsTheBase) {
    Roteiro roteiro;
    auto& modals = roteiro.modals;
    Tela<TypeParam> tela;
    EXPECT_TRUE(FormCriado);
    EXPECT_EQ(tela.B_Sair->text(), QStringLiteral("&Sair"));
    // Drive only queues the callback. It runs inside ui::ShowModal at the end of the test, when a
    // dialog with this name opens, so the expectations about the open form sit in here and the
    // captured locals must live until then.
    modals.Drive(QStringLiteral("F_Tela_Teste"), [&](QDialog& d) {
        EXPECT_EQ(FormAtual, QStringLiteral("F_Tela_Teste"));
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(tela.saidas, 1);
        // A plain QDialog rejects itself on Esc. Being still visible shows that Esc ran the
        // overridden handler and nothing closed the dialog behind it.
        EXPECT_TRUE(d.isVisible());
        tela.B_Sair->click();
        EXPECT_EQ(tela.saidas, 2);

        tela.Memo1->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(tela.Memo1, Qt::Key_Return);
        // With TF_Single_Form5 Enter stays in the memo, which then holds one line break and keeps
        // the focus. With TF_Single_Form the memo stays empty and the focus goes to Edit1.
        const bool memoKeepsEnter = std::is_same_v<TypeParam, TF_Single_Form5>;
        EXPECT_EQ(tela.Memo1->toPlainText(), memoKeepsEnter ? QStringLiteral("\n") : QString());
        EXPECT_EQ(d.focusWidget() == tela.Edit1, !memoKeepsEnter);
        // The leave handler of Tela does not close, so the callback hides the dialog itself to let
        // ShowModal return.
        d.hide();
    });
    ui::ShowModal(&tela);
}

TEST(Shells, FormAtualIsEmptiedWhenABaseFormIsDestroyed) {
    ui::ScriptedModals modals;
    {
        // The inner block ends the form's life at a known point: FormAtual still holds the name
        // after the dialog has closed and is emptied by the destruction.
        TF_Single_Form5 form;
        form.setObjectName(QStringLiteral("F_Interna"));
        modals.Drive([](QDialog& d) { d.hide(); });
        ui::ShowModal(&form);
        EXPECT_EQ(FormAtual, QStringLiteral("F_Interna"));
    }
    EXPECT_EQ(FormAtual, QString());
    TF_Single_Form form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(form.Sair1->text(), QStringLiteral("&Salir"));
    EXPECT_EQ(form.B_Sair->toolTip(), QStringLiteral("Cerra la pantalla"));
    EXPECT_EQ(form.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("Panel_ToolBar")));
    EXPECT_TRUE(TF_Single_Form5().findChild<QWidget*>(QStringLiteral("Panel_Separator_1")));
}

// A dialog that accepts a name only.
class NomeFilter : public TFilter {
public:
    NomeFilter() {
        setObjectName(QStringLiteral("F_Nome"));
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        ClientLayout()->addWidget(Edit1);
    }
    // The base handler runs first and the result is set last, since with TFilter's own OK the
    // dialog ends in Cancel. ui::Abort throws, so with an empty name SetModalResult is not reached
    // and the dialog stays open with the focus on the field to fill.
    void B_OKClick() override {
        TFilter::B_OKClick();
        if (Edit1->text().isEmpty()) {
            ui::MessageDlg(QStringLiteral("Informe o nome!"), ui::mtWarning, ui::mbOK);
            Edit1->setFocus(Qt::OtherFocusReason);
            ui::Abort();
        }
        SetModalResult(ui::mrOk);
    }
    QLineEdit* Edit1;
};

TEST(Filters, TFilterOkRefusalKeepsTheDialogOpenAndAcceptanceReturnsOk) {
    Roteiro roteiro;
    auto& modals = roteiro.modals;
    auto& dialogs = roteiro.dialogs;
    NomeFilter f;
    modals.Drive([&](QDialog& d) {
        // A second edit takes the focus beforehand; otherwise Edit1 might hold it from the start
        // and the focus check after the refusal would prove nothing.
        QWidget* outro = new QLineEdit(&d);
        f.ClientLayout()->addWidget(outro);
        outro->setFocus(Qt::OtherFocusReason);
        // Queued before the click, because the message is raised while click() is still running.
        dialogs.Expect(QStringLiteral("Informe o nome!"));
        f.B_OK->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), f.Edit1);
        QTest::keyClicks(f.Edit1, QStringLiteral("Maria"));
        f.B_OK->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(ui::ShowModal(&f), ui::mrOk);

    // The base OK alone closes with Cancel; Esc does not close.
    TFilter base;
    modals.Drive([&](QDialog& d) {
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        base.B_OK->click();
    });
    EXPECT_EQ(ui::ShowModal(&base), ui::mrCancel);
}

TEST(Filters, TFilter5OkWritesThePendingValueAndRunsItsExitRuleFirst) {
    Roteiro roteiro;
    auto& modals = roteiro.modals;
    auto& dialogs = roteiro.dialogs;
    db::MemDataSet tabela;
    tabela.AddField(QStringLiteral("NOME"), db::FieldType::String, 30);
    tabela.Open();
    // Append leaves the table in insert state on a blank record, which gives the bound edit
    // something to write into.
    tabela.Append();
    db::DataSource ds(nullptr, &tabela);

    TFilter5 f;
    auto* edit = new ui::DBEdit(&f);
    edit->setObjectName(QStringLiteral("DBEdit1"));
    edit->SetDataSource(&ds);
    edit->SetDataField(QStringLiteral("NOME"));
    f.ClientLayout()->addWidget(edit);
    QStringList vistos;
    // The rule reads the field and not the edit, so finding Jose there shows that the value was
    // written before the rule ran.
    SetOnExit(edit, [&](QObject* sender) {
        EXPECT_EQ(sender, edit);
        vistos.append(tabela.FieldByName(QStringLiteral("NOME")).AsString());
    });
    modals.Drive([&](QDialog&) {
        edit->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(edit, QStringLiteral("Jose"));
        EXPECT_TRUE(tabela.FieldByName(QStringLiteral("NOME")).IsNull()); // still in the edit
        // click() does not move the focus, so no focus change commits the text: the handler has to
        // write the value, run the rule and then close.
        f.SpeedButton2->click();
    });
    EXPECT_EQ(ui::ShowModal(&f), ui::mrOk);
    EXPECT_EQ(vistos, QStringList{QStringLiteral("Jose")});

    // A rule that refuses keeps the dialog open.
    core::EventHandle recusa = SetOnExit(edit, [&](QObject*) {
        ui::MessageDlg(QStringLiteral("Nome inválido!"), ui::mtWarning, ui::mbOK);
        ui::Abort();
    });
    modals.Drive([&](QDialog& d) {
        edit->setFocus(Qt::OtherFocusReason);
        dialogs.Expect(QStringLiteral("Nome inválido!"));
        f.SpeedButton2->click();
        EXPECT_TRUE(d.isVisible());
        recusa.Remove();
        f.SpeedButton1->click();
    });
    EXPECT_EQ(ui::ShowModal(&f), ui::mrCancel);
}

// A base form with an exit rule on its edit, and a screen derived from it that adds its own.
struct FormaComSaida : TF_Single_Form5 {
    // Member initialisers create the edits before the constructor body, so the rule can use them
    // at once. ordem is a reference: the list must outlive the form, and the test declares it
    // first.
    QLineEdit* edit = new QLineEdit(this);
    QLineEdit* outro = new QLineEdit(this);
    QStringList& ordem;
    explicit FormaComSaida(QStringList& o)
        : ordem(o) {
        ClientLayout()->addWidget(edit);
        ClientLayout()->addWidget(outro);
        SetOnExit(edit, [this](QObject* sender) {
            EXPECT_EQ(sender, edit);
            // The name is recorded before the refusal, so a refused exit still shows base in the
            // list, and the missing tela tells where the chain stopped.
            ordem.append(QStringLiteral("base"));
            if (edit->text() == QLatin1String("recusado"))
                ui::Abort();
        });
    }
};
struct TelaComSaida : FormaComSaida {
    explicit TelaComSaida(QStringList& o)
        : FormaComSaida(o) {
        // The base constructor has already registered its rule on the same edit, so this one comes
        // second; rules run in the order of registration.
        SetOnExit(edit, [this](QObject*) { ordem.append(QStringLiteral("tela")); });
    }
};

TEST(ExitRule, RulesComposeBaseFirstAndARefusalEndsTheExit) {
    Roteiro roteiro;
    QStringList ordem;
    TelaComSaida form(ordem);
    const int recusadasAntes = SaidasRecusadas();
    roteiro.modals.Drive([&](QDialog& d) {
        // Leaving the edit runs the base's rule, then the screen's; so does running its exit.
        form.edit->setFocus(Qt::OtherFocusReason);
        form.outro->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(ordem, (QStringList{"base", "tela"}));
        ordem.clear();
        ExecutaOnExitDe(form.edit);
        EXPECT_EQ(ordem, (QStringList{"base", "tela"}));

        // The base's refusal ends the exit: the screen's rule does not run.
        ordem.clear();
        form.edit->setText(QStringLiteral("recusado"));
        form.edit->setFocus(Qt::OtherFocusReason);
        form.outro->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(ordem, QStringList{"base"});
        // When the exit comes from a focus change, the abort ends there and shows up as one more
        // refused exit. When ExecutaOnExitDe is called directly, the same abort reaches the caller
        // as core::EAbort, so code that runs an exit by hand must expect it.
        EXPECT_EQ(SaidasRecusadas(), recusadasAntes + 1);
        ordem.clear();
        EXPECT_THROW(ExecutaOnExitDe(form.edit), core::EAbort);
        EXPECT_EQ(ordem, QStringList{"base"});
        d.reject();
    });
    ui::ShowModal(&form);

    // A rule leaves through its handle; an empty rule is refused, as it could take none out.
    ordem.clear();
    // If the text were still recusado, the base rule would refuse and neither of the later rules
    // would run.
    form.edit->clear();
    core::EventHandle extra = SetOnExit(form.edit, [&](QObject*) { ordem.append(QStringLiteral("extra")); });
    ExecutaOnExitDe(form.edit);
    EXPECT_EQ(ordem, (QStringList{"base", "tela", "extra"}));
    extra.Remove();
    ordem.clear();
    ExecutaOnExitDe(form.edit);
    EXPECT_EQ(ordem, (QStringList{"base", "tela"}));
    EXPECT_THROW(SetOnExit(form.edit, nullptr), core::Exception);
}

TEST(ExitRule, AFocusedControlThatIsDestroyedRunsNoExit) {
    // Closing a form (or the module) destroys its controls; the one holding the focus loses it on
    // the way, which is no exit of the user's: its rule would read a form half gone.
    Roteiro roteiro;
    auto& modals = roteiro.modals;
    TF_Single_Form5 form;
    auto* edit = new QLineEdit(&form);
    auto* outro = new QLineEdit(&form);
    form.ClientLayout()->addWidget(edit);
    form.ClientLayout()->addWidget(outro);
    int saidas = 0;
    SetOnExit(edit, [&](QObject*) { ++saidas; });
    modals.Drive([&](QDialog& d) {
        // A real exit first, counted as 1, proves that the rule is attached; without it, an
        // unchanged count after the deletion could mean a rule that never worked.
        edit->setFocus(Qt::OtherFocusReason);
        outro->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(saidas, 1);
        edit->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(d.focusWidget(), edit);
        delete edit;
        EXPECT_EQ(saidas, 1);
        d.reject();
    });
    ui::ShowModal(&form);
}

TEST(NumEditInAForm, DecimalsAreCompletedAndAnOutOfRangeValueKeepsTheFocus) {
    Roteiro roteiro;
    auto& modals = roteiro.modals;
    TF_Single_Form5 form;
    auto* num = new ui::TNumEdit(&form);
    num->setObjectName(QStringLiteral("NumEdit1"));
    auto* proximo = new QLineEdit(&form);
    proximo->setObjectName(QStringLiteral("Edit1"));
    form.ClientLayout()->addWidget(num);
    form.ClientLayout()->addWidget(proximo);
    int saidas = 0;
    int foraDaFaixa = 0;
    SetOnExit(num, [&](QObject*) { ++saidas; });
    num->OnOutOfRange = [&](ui::TNumEdit&) {
        ++foraDaFaixa;
    };
    modals.Drive([&](QDialog& d) {
        num->setFocus(Qt::OtherFocusReason);
        // Typed with a decimal comma. On leaving, 12,5 is completed to 12,50 while Value is 12.5,
        // and coming back keeps the completed text.
        QTest::keyClicks(num, QStringLiteral("12,5"));
        QTest::keyClick(num, Qt::Key_Return); // Enter moves to the next field
        EXPECT_EQ(d.focusWidget(), proximo);
        EXPECT_EQ(saidas, 1);
        EXPECT_DOUBLE_EQ(num->Value(), 12.5);
        EXPECT_EQ(num->DisplayText(), QStringLiteral("12,50"));
        num->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(num->text(), QStringLiteral("12,50"));

        // The range is set while the edit holds 12,50, already above 10. selectAll makes the typed
        // 11 replace that text instead of being added to it.
        num->SetMinValue(1);
        num->SetMaxValue(10);
        num->selectAll();
        QTest::keyClicks(num, QStringLiteral("11"));
        QTest::keyClick(num, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(d.focusWidget(), num);
        // The refused text is selected whole, so the 9 typed next replaces 11. Being within 1 to
        // 10, it leaves the edit and runs the exit rule, taking saidas from 1 to 2.
        EXPECT_EQ(num->selectedText(), num->text());
        EXPECT_EQ(foraDaFaixa, 1);
        EXPECT_EQ(saidas, 1); // the exit rule did not run

        QTest::keyClicks(num, QStringLiteral("9"));
        QTest::keyClick(num, Qt::Key_Return);
        EXPECT_EQ(d.focusWidget(), proximo);
        EXPECT_EQ(saidas, 2);

        // A click on the unfocused box selects its whole text.
        QTest::mouseClick(num, Qt::LeftButton, {}, QPoint(5, num->height() / 2));
        EXPECT_EQ(d.focusWidget(), num);
        EXPECT_EQ(num->selectedText(), QStringLiteral("9,00"));
        d.hide();
    });
    ui::ShowModal(&form);
}

// Field names written into the forms' SQL (sorts, filter criteria): quoted in the server's
// case; anything but a plain name is refused before it reaches a statement.
TEST(CampoSQL, QuotesPlainNamesAndRefusesTheRest) {
    // A name all in capitals is folded to lower case before quoting, while a mixed-case one such
    // as Data keeps its letters, since quoting makes case count in SQL.
    EXPECT_EQ(CampoSQL(QStringLiteral("VALOR_TOTAL")), QStringLiteral("\"valor_total\""));
    EXPECT_EQ(CampoSQL(QStringLiteral("Data")), QStringLiteral("\"Data\""));
    // Refused are a quote, a space, a dot and the empty name. The last name prints like plain NOME
    // but ends in a zero-width space, so the check cannot go by appearance.
    for (const QString& name : {QStringLiteral("NOME\" desc; --"), QStringLiteral("NOME DESC"),
                                QStringLiteral("x.y"), QString(), QStringLiteral("NOME\u200B")})
        EXPECT_THROW(CampoSQL(name), db::DataSetError) << name.toStdString();
}

} // namespace
