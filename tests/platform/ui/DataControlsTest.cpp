// Data-aware controls over an in-memory dataset.
#include "platform/db/DataSource.h"
#include "platform/db/HeldNotices.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/EditLook.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/FormDriver.h"
#include "support/SignalWatch.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// A form with an invoice-like record and a few bound controls.
struct Fixture : ::testing::Test {
    QDialog form;
    db::MemDataSet ds;
    // The initializer takes the address of the dataset, so the dataset is declared first; members
    // are destroyed in reverse order, and the source therefore goes before the dataset it refers
    // to.
    db::DataSource source{nullptr, &ds};
    ScriptedDialogs dialogs;

    void SetUp() override {
        // A problem that reaches this handler fails the running test with its text but does not
        // stop it, because ADD_FAILURE is not fatal.
        dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
        ds.AddField(QStringLiteral("NOME"), db::FieldType::String, 40);
        ds.AddField(QStringLiteral("CHAVE_ACESSO_NFE"), db::FieldType::String, 44);
        ds.AddField(QStringLiteral("ATIVO"), db::FieldType::String, 1);
        ds.AddField(QStringLiteral("TIPO"), db::FieldType::String, 1);
        ds.AddField(QStringLiteral("EMISSAO"), db::FieldType::Date);
        ds.AddField(QStringLiteral("CODIGO_EMPRESA"), db::FieldType::Integer);
        ds.AddField(QStringLiteral("OBSERVACAO"), db::FieldType::Memo);
        ds.Open();
        // One posted record with only NOME and ATIVO filled. The tests rely on the rest staying
        // unset: TIPO matches no radio button, EMISSAO shows as an empty date and CODIGO_EMPRESA
        // selects no row.
        ds.Append();
        ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Primeiro"));
        ds.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("S"));
        ds.Post();
        // Giving the layout the form as parent installs it as the form's layout and hands over its
        // ownership, which is why a test can later reach it through form.layout().
        new QVBoxLayout(&form);
    }

    // The field name must be one of those declared in SetUp, and T is the control class the test
    // wants back.
    template <typename T> T* bind(const char* field) {
        return testsupport::LigaControle<T>(form, source, QString::fromLatin1(field));
    }

    // The tests call this after their controls are bound and before any of them is given the
    // focus: in a window that is not active, setFocus does not deliver the focus events on which
    // the writing depends.
    void showForm() { testsupport::MostraAtiva(form); }
};

} // namespace

TEST_F(Fixture, EditWritesTheTypedTextWhenTheFocusLeaves) {
    auto* nome = bind<DBEdit>("NOME");
    auto* other = bind<DBEdit>("TIPO");
    showForm();
    EXPECT_EQ(nome->text(), QStringLiteral("Primeiro"));

    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, QStringLiteral("Segundo"));
    EXPECT_EQ(ds.State(), db::DataSetState::Edit); // typing put the dataset into edit state
    // The typed text lives only in the edit so far; the dataset is in edit state, but its field
    // still holds the old value.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Primeiro"));
    // Moving the focus is what triggers the write. It happens during this call, so the field can
    // be read on the next line without running an event loop.
    other->setFocus();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Segundo"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Segundo"));
}

TEST_F(Fixture, PostWritesWhatTheFocusedEditStillHolds) {
    auto* nome = bind<DBEdit>("NOME");
    // The case is applied to the keys as they arrive, so the edit already shows capitals before
    // anything is written to the field.
    nome->SetCharCase(CharCase::UpperCase);
    showForm();
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, QStringLiteral("terceiro"));
    EXPECT_EQ(nome->text(), QStringLiteral("TERCEIRO"));
    // The post has to ask the bound controls for their pending text before it stores the record;
    // otherwise NOME would be posted as "Primeiro" and the typed text lost.
    ds.Post(); // the focus never left the edit
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("TERCEIRO"));
    EXPECT_EQ(ds.State(), db::DataSetState::Browse);
}

TEST_F(Fixture, AFieldThatRefusesTheTextKeepsThePostFromHappening) {
    // The handler reads the new value through the field itself, so validation runs with the
    // candidate text already in place, and throwing is how it refuses that text.
    ds.FieldByName(QStringLiteral("NOME")).OnValidate += [](db::Field& f) {
        if (f.AsString() == QStringLiteral("X"))
            throw core::Exception(QStringLiteral("Nome inválido."));
    };
    auto* nome = bind<DBEdit>("NOME");
    showForm();
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, QStringLiteral("X"));
    // Created after the typing, so that it watches the post and not the keystrokes before it.
    testsupport::SignalWatch watch;
    EXPECT_THROW(ds.Post(), core::Exception);
    EXPECT_EQ(watch.Crossed(), 0); // the refusal came back by direct calls
    // A refused post leaves the record open for editing, so the user can correct the text or
    // cancel. Cancel then brings the old value back into the edit as well.
    EXPECT_EQ(ds.State(), db::DataSetState::Edit);
    ds.Cancel();
    EXPECT_EQ(nome->text(), QStringLiteral("Primeiro"));
}

TEST_F(Fixture, KeyMaskStoresOnlyTheDigits) {
    // The mask has 44 digit positions and 11 separators. The 0 in its second part keeps the
    // separators out of the value, so the 44 digits exactly fill the 44-character field, while the
    // 55 characters displayed would not fit.
    ds.FieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).EditMask =
        QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_");
    auto* chave = bind<DBEdit>("CHAVE_ACESSO_NFE");
    auto* nome = bind<DBEdit>("NOME");
    showForm();
    const QString key = QStringLiteral("35240612345678000199550010000012341000012345");
    chave->setFocus();
    // In a masked edit typing fills the positions from the cursor onward, so the cursor must stand
    // at the first one for the key to land whole.
    chave->setCursorPosition(0);
    QTest::keyClicks(chave, key);
    EXPECT_EQ(chave->displayText(),
              QStringLiteral("35-2406-12.345.678/0001-99-55-001-000001234-100001234-5"));
    nome->setFocus();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).AsString(), key);

    // Read back from the field, the literals are put in again.
    ds.Post();
    ds.Edit();
    ds.FieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).SetAsString(key);
    EXPECT_EQ(chave->displayText(),
              QStringLiteral("35-2406-12.345.678/0001-99-55-001-000001234-100001234-5"));
}

TEST(EditMask, ConvertsTheOriginalNotation) {
    struct Case {
        // A mask has up to three parts divided by semicolons: the pattern, a flag saying whether
        // the literals are stored, and the character shown for a blank. The qt member is the
        // QLineEdit mask expected from it.
        const char* mask;
        const char* qt;
        bool save;
        const char* shown;
        const char* stored;
    };
    // The digit codes trade places: 9 is an optional digit in the source notation and 0 a required
    // one, while Qt reads them the other way round, so "99/99/0000" becomes "00/00/9999". L turns
    // into A and A into N, a leading "!" is dropped, and an escaped "\." comes out as a plain
    // point. Without a flag the literals are saved, and without a blank character "_" is used. An
    // empty mask lets the text through unchanged.
    const Case cases[] = {
        {"99.999.999/9999-99;0;_", "00.000.000/0000-00;_", false, "12.345.678/0001-99", "12345678000199"},
        {"!99/99/0000;1;_", "00/00/9999;_", true, "05/06/2024", "05/06/2024"},
        {"LLL 0A00", "AAA 9N99;_", true, "ABC 1D23", "ABC 1D23"},
        {"!99/99/0000;0;", "00/00/9999;_", false, "05/06/2024", "05062024"},
        {"9999999\\.99\\.9999\\.9\\.99\\.9999;0;_", "0000000.00.0000.0.00.0000;_", false,
         "0001234.56.2020.4.01.0001", "00012345620204010001"},
        {"", "", true, "livre", "livre"},
    };
    for (const Case& c : cases) {
        // Adds the mask to each failure message, since the checks in the loop are the same for all
        // the cases.
        SCOPED_TRACE(c.mask);
        const EditMask mask{QString::fromLatin1(c.mask)};
        EXPECT_EQ(mask.QtMask(), QString::fromLatin1(c.qt));
        EXPECT_EQ(mask.SaveLiterals(), c.save);
        EXPECT_EQ(mask.ValueOf(QString::fromLatin1(c.shown)), QString::fromLatin1(c.stored));
    }
    // Nothing typed: no value.
    EXPECT_TRUE(EditMask(QStringLiteral("99.999;0;_")).ValueOf(QStringLiteral("__.___")).isEmpty());
}

TEST_F(Fixture, CheckBoxRadioGroupAndComboWriteTheirValuesAtOnce) {
    auto* ativo = bind<DBCheckBox>("ATIVO");
    // The first value is the checked one and the second the unchecked one. The record holds "S",
    // so the box starts checked and one click writes "N".
    ativo->SetValues(QStringLiteral("S"), QStringLiteral("N"));
    auto* tipo = bind<DBRadioGroup>("TIPO");
    // Captions and stored values are paired by position: choosing "Saída", at index 1, writes "S".
    // An unset field matches neither value and gives index -1.
    tipo->SetItems({QStringLiteral("Entrada"), QStringLiteral("Saída")},
                   {QStringLiteral("E"), QStringLiteral("S")});
    auto* nome = bind<DBComboBox>("NOME");
    // With no second list the item text itself is what the field stores and is matched against.
    nome->SetItems({QStringLiteral("Primeiro"), QStringLiteral("Outro")});
    showForm();

    EXPECT_TRUE(ativo->isChecked());
    EXPECT_EQ(tipo->ItemIndex(), -1);
    EXPECT_EQ(nome->currentIndex(), 0);

    ativo->click();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ATIVO")).AsString(), QStringLiteral("N"));
    tipo->Button(1)->click();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("TIPO")).AsString(), QStringLiteral("S"));
    nome->setFocus();
    // The arrow key moves to the next item and the field has it at once, while the combo still has
    // the focus; an edit would have waited for the focus to leave.
    QTest::keyClick(nome, Qt::Key_Down);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Outro"));

    // The three writes belong to one edit of the record, begun by the first click, so a single
    // Cancel undoes them all and each control goes back to what it showed before.
    ds.Cancel();
    EXPECT_TRUE(ativo->isChecked());
    EXPECT_EQ(tipo->ItemIndex(), -1);
    EXPECT_EQ(nome->currentText(), QStringLiteral("Primeiro"));
}

TEST_F(Fixture, LookupComboWritesTheKeyOfTheChosenRow) {
    db::MemDataSet empresas;
    empresas.AddField(QStringLiteral("CODIGO"), db::FieldType::Integer);
    empresas.AddField(QStringLiteral("NOME"), db::FieldType::String, 30);
    empresas.Open();
    for (auto [code, name] : {std::pair{1, "Matriz"}, std::pair{2, "Filial"}}) {
        empresas.Append();
        empresas.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(code);
        empresas.FieldByName(QStringLiteral("NOME")).SetAsString(QString::fromLatin1(name));
        empresas.Post();
    }
    db::DataSource list(nullptr, &empresas);
    auto* empresa = bind<DBLookupComboBox>("CODIGO_EMPRESA");
    // The lookup needs all three settings: the rows come from the list source, the key field is
    // compared with and written to the bound field, and the list field supplies the text shown.
    empresa->SetListSource(&list);
    empresa->SetKeyField(QStringLiteral("CODIGO"));
    empresa->SetListField(QStringLiteral("NOME"));
    showForm();
    ASSERT_EQ(empresa->count(), 2);
    EXPECT_EQ(empresa->currentIndex(), -1);

    empresa->setFocus();
    // From no selection, Down goes to the first row. The bound field receives that row's key, 1,
    // while the combo shows its name.
    QTest::keyClick(empresa, Qt::Key_Down);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger(), 1);
    EXPECT_EQ(empresa->currentText(), QStringLiteral("Matriz"));
    // Delete clears the choice by making the field null, which is not the same as writing a key of
    // 0.
    QTest::keyClick(empresa, Qt::Key_Delete);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("CODIGO_EMPRESA")).IsNull());
}

TEST_F(Fixture, DateEditAndMemoWriteOnLeaving) {
    auto* emissao = bind<DBDateEdit>("EMISSAO");
    auto* memo = bind<DBMemo>("OBSERVACAO");
    auto* nome = bind<DBEdit>("NOME");
    showForm();
    EXPECT_TRUE(emissao->IsEmpty());

    emissao->setFocus();
    emissao->setDate(QDate(2024, 6, 5)); // as typed: through the change signal
    // Focusing the memo takes the focus from the date edit, and that makes it write its date; the
    // memo's own text is written the same way further down.
    memo->setFocus();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("EMISSAO")).AsDate(), QDate(2024, 6, 5));
    QTest::keyClicks(memo, QStringLiteral("linha"));
    nome->setFocus();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("OBSERVACAO")).AsString(), QStringLiteral("linha"));
}

// An empty date edit takes a date typed from the keyboard (ui::TypeDates) and writes it when Tab
// leaves it.
TEST_F(Fixture, AnEmptyDateEditTakesTheTypedDate) {
    auto* emissao = bind<DBDateEdit>("EMISSAO");
    auto* nome = bind<DBEdit>("NOME");
    showForm();
    ASSERT_TRUE(emissao->IsEmpty());
    emissao->setFocus();
    // The keys are day, month and year without separators: 07, 08 and 2026 give 7 August 2026. The
    // day and month are both below 13, so swapping them would yield another valid date and the
    // check would catch it.
    QTest::keyClicks(emissao, QStringLiteral("07082026"));
    // Tab has two effects to check: the date is written, and the focus goes on to the next control
    // instead of to another section of the date.
    QTest::keyClick(emissao, Qt::Key_Tab);
    EXPECT_TRUE(nome->hasFocus());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("EMISSAO")).AsDate(), QDate(2026, 8, 7));
}

// A notice that leaves what a control would show as it is does not give the control its text again:
// the cursor stays where the user put it. A changed value, and a text changed behind the binding,
// are shown anew.
TEST_F(Fixture, AControlIsGivenItsTextAgainOnlyWhenWhatItShowsWouldChange) {
    auto* nome = bind<DBEdit>("NOME");
    auto* memo = bind<DBMemo>("OBSERVACAO");
    ds.Edit();
    ds.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("duas\nlinhas"));
    ds.Post();
    showForm();
    // Both cursors are put in the middle of the text, away from where a fresh load would leave
    // them, so a needless reload would show up as a moved cursor.
    nome->setCursorPosition(3);
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(2);
    memo->setTextCursor(cursor);
    // Edit and post tell every control of the state: each loads its field again.
    ds.Edit();
    ds.Post();
    EXPECT_EQ(nome->cursorPosition(), 3);
    EXPECT_EQ(memo->textCursor().position(), 2);

    ds.Edit();
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Outro"));
    ds.Post();
    EXPECT_EQ(nome->text(), QStringLiteral("Outro"));
    // Only NOME changed, so the memo, told of the same edit and post, must still leave its cursor
    // alone.
    EXPECT_EQ(memo->textCursor().position(), 2);

    // Setting the text from code is not typing, so the controls do not count it as the user's
    // input. The reload after Cancel must compare with the text really on show, not just with the
    // last value loaded, or "mexido" would stay.
    nome->setText(QStringLiteral("mexido"));
    memo->setPlainText(QStringLiteral("mexido"));
    ds.Edit();
    ds.Cancel();
    EXPECT_EQ(nome->text(), QStringLiteral("Outro"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("duas\nlinhas"));

    // On another record of the same text the control starts afresh, as on any other record.
    ds.Append();
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Outro"));
    ds.Post();
    nome->setCursorPosition(2);
    ds.First();
    EXPECT_EQ(nome->text(), QStringLiteral("Outro"));
    // Position 5 is the end of "Outro", where a fresh load leaves the cursor; a control that had
    // skipped the load would still be at 2.
    EXPECT_EQ(nome->cursorPosition(), 5);
}

// On another record of the same text a control starts afresh, whatever was done in it on the record
// it left: the edit's cursor at the text's end and the memo's at its start, nothing selected,
// nothing to undo.
TEST_F(Fixture, OnAnotherRecordOfTheSameTextAControlStartsAfreshWhateverWasDoneInIt) {
    // Both records are given equal texts in both fields, so nothing but the change of record can
    // make the controls start afresh.
    ds.Edit();
    ds.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("duas\nlinhas"));
    ds.Post();
    ds.Append();
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Primeiro"));
    ds.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("duas\nlinhas"));
    ds.Post();
    auto* nome = bind<DBEdit>("NOME");
    auto* memo = bind<DBMemo>("OBSERVACAO");
    auto* outro = new QPushButton(&form);
    form.layout()->addWidget(outro);
    showForm();
    // Each entry pairs a name for the failure message with something done to the controls on the
    // first record, before the move to the second.
    const std::pair<const char*, std::function<void()>> feitos[] = {
        {"nothing",
         [] {
         }},
        {"the cursor moved",
         [&] {
             nome->setCursorPosition(2);
             QTextCursor c = memo->textCursor();
             c.setPosition(3);
             memo->setTextCursor(c);
         }},
        {"a part selected",
         [&] {
             nome->setSelection(1, 3);
             QTextCursor c = memo->textCursor();
             c.setPosition(1);
             c.setPosition(4, QTextCursor::KeepAnchor);
             memo->setTextCursor(c);
         }},
        {"typed and put back",
         [&] {
             for (QWidget* w : std::initializer_list<QWidget*>{nome, memo}) {
                 w->setFocus();
                 // End places the new letter after the existing text of the line, and Backspace
                 // then removes just that letter. The text ends as it began, but an undo history
                 // stays behind, which comparing texts alone would miss.
                 QTest::keyClick(w, Qt::Key_End);
                 QTest::keyClick(w, Qt::Key_X);
                 QTest::keyClick(w, Qt::Key_Backspace);
             }
             outro->setFocus();
         }},
    };
    for (const auto& [feito, faz] : feitos) {
        SCOPED_TRACE(feito);
        // Each round begins on the first record: the setup leaves the dataset on the second, and
        // so does the Next of the round before.
        ds.First();
        outro->setFocus();
        faz();
        // The move is to be tested with neither control focused, so a focus left in one of them
        // stops the test here.
        ASSERT_TRUE(outro->hasFocus());
        ds.Next();
        EXPECT_EQ(nome->text(), QStringLiteral("Primeiro"));
        // Position 8 is the end of "Primeiro".
        EXPECT_EQ(nome->cursorPosition(), 8);
        EXPECT_FALSE(nome->hasSelectedText());
        EXPECT_FALSE(nome->isUndoAvailable());
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("duas\nlinhas"));
        EXPECT_EQ(memo->textCursor().position(), 0);
        EXPECT_FALSE(memo->textCursor().hasSelection());
        EXPECT_FALSE(memo->document()->isUndoAvailable());
    }
}

// While a hold of its notices lives the views hear nothing of the dataset but what a post asks of
// them; when it ends they hear once what the work changed: one values notice naming the fields whose
// values changed and one state notice, instead of a notice per value, post and edit. A text a control
// still held is written when the hold begins, and a value the work sets wins over it. A record added
// is told as a layout; nothing held, nothing told; inside DisableControls the outer one tells.
TEST_F(Fixture, HeldNoticesTellTheViewsOnceWhatTheWorkChanged) {
    auto* nome = bind<DBEdit>("NOME");
    auto* tipo = bind<DBEdit>("TIPO");
    auto* ativo = bind<DBEdit>("ATIVO");
    showForm();
    std::vector<db::DataNotice::Kind> ouvidas;
    QStringList campos;
    // The observer stays attached as long as this handle lives. The handle is declared after the
    // two lists the lambda writes to, so it is destroyed before them. UpdateRecord is left out
    // because it is the post's request for pending text, which still passes during a hold, and the
    // field list is tested because it can be null.
    core::ScopedEventHandle escuta = source.Observers += [&](const db::DataNotice& n) {
        if (n.kind == db::DataNotice::UpdateRecord)
            return;
        ouvidas.push_back(n.kind);
        if (n.kind == db::DataNotice::Values && n.fields)
            for (const db::Field* f : *n.fields)
                campos << f->FieldName();
    };
    // Leaves an "X" typed but not yet written, so that the start of the hold has a pending text to
    // collect.
    tipo->setFocus();
    tipo->selectAll();
    QTest::keyClicks(tipo, QStringLiteral("X"));
    ouvidas.clear();
    {
        db::HeldNotices retidas(ds);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("TIPO")).AsString(), QStringLiteral("X"))
            << "written when the hold began";
        ouvidas.clear(); // that write was told, before the hold
        ds.FieldByName(QStringLiteral("TIPO")).SetAsString(QStringLiteral("Y"));
        ds.FieldByName(QStringLiteral("ATIVO")).SetAsString(QStringLiteral("N"));
        ds.Post();
        // The work ends in edit state on purpose: the state notice expected afterwards has
        // something to report, and the post inside the hold must not have been told separately.
        ds.Edit();
        EXPECT_TRUE(ouvidas.empty());
        EXPECT_EQ(ativo->text(), QStringLiteral("S")) << "nothing heard while held";
    }
    EXPECT_EQ(ouvidas, (std::vector{db::DataNotice::Values, db::DataNotice::State}));
    // TIPO was set first, yet ATIVO comes first here, as in the order the fields were declared.
    // NOME did not change and is not named.
    EXPECT_EQ(campos, (QStringList{QStringLiteral("ATIVO"), QStringLiteral("TIPO")}));
    EXPECT_EQ(tipo->text(), QStringLiteral("Y"));
    EXPECT_EQ(ativo->text(), QStringLiteral("N"));
    EXPECT_EQ(nome->text(), QStringLiteral("Primeiro"));
    // Closes the edit left open above, so the next hold begins with nothing pending.
    ds.Post();

    ouvidas.clear();
    { db::HeldNotices retidas(ds); }
    EXPECT_TRUE(ouvidas.empty()) << "nothing held";

    {
        db::HeldNotices retidas(ds);
        ds.Append();
        ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Segundo"));
        ds.Post();
    }
    // The new row changes the layout, and the current record is now another one, hence the scroll;
    // the value set in NOME gets no notice of its own.
    EXPECT_EQ(ouvidas, (std::vector{db::DataNotice::Layout, db::DataNotice::Scroll, db::DataNotice::State}));
    EXPECT_EQ(nome->text(), QStringLiteral("Segundo"));

    ouvidas.clear();
    // The inner hold ends while this one is still open, so it must pass on its silence.
    // EnableControls then tells of a layout and a scroll, although the work was only an edit and a
    // post.
    ds.DisableControls();
    {
        db::HeldNotices retidas(ds);
        ds.Edit();
        ds.Post();
    }
    EXPECT_TRUE(ouvidas.empty()) << "DisableControls still holds them";
    ds.EnableControls();
    EXPECT_EQ(ouvidas, (std::vector{db::DataNotice::Layout, db::DataNotice::Scroll}));
}

// A control moved to a longer field shows the whole value, then and at every later load.
TEST_F(Fixture, AControlMovedToALongerFieldShowsTheWholeValue) {
    // The field is one character long and the edit takes that as its limit. Were the limit kept
    // after the move, the twelve letters would be cut to "a".
    auto* nome = bind<DBEdit>("TIPO");
    EXPECT_EQ(nome->maxLength(), 1);
    db::MemDataSet outra;
    outra.AddField(QStringLiteral("NOME"), db::FieldType::String, 20);
    outra.Open();
    outra.Append();
    outra.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("abcdefghijkl"));
    outra.Post();
    db::DataSource fonte(nullptr, &outra);
    nome->SetDataSource(&fonte);
    nome->SetDataField(QStringLiteral("NOME"));
    EXPECT_EQ(nome->text(), QStringLiteral("abcdefghijkl"));
    // An edit and a post that change nothing make the control load again, which shows that the
    // limit does not come back with a later load.
    outra.Edit();
    outra.Post();
    EXPECT_EQ(nome->text(), QStringLiteral("abcdefghijkl"));
}

namespace {
class DataControlsDb : public testsupport::DbTest {};
} // namespace

// A control finds its field again whenever the dataset's list of fields is not the one it found it
// in: a reopening can drop the field it had, and declare a new one of the same name.
TEST_F(DataControlsDb, AControlFollowsItsFieldAcrossReopeningsThatChangeTheFields) {
    // The edit is declared last, so it is destroyed before the source and the query it is bound
    // to.
    db::Query q;
    db::DataSource fonte(nullptr, &q);
    DBEdit edit;
    edit.SetDataSource(&fonte);
    edit.SetDataField(QStringLiteral("B"));
    // Closes before replacing the SQL, so each call builds a new result set whose list of fields
    // may differ from the one before.
    const auto abre = [&](const char* sql) {
        q.Close();
        q.SQL().SetText(QString::fromLatin1(sql));
        q.Open();
    };
    abre("select 1 a, 'um' b");
    EXPECT_EQ(edit.text(), QStringLiteral("um"));
    // The column moves from second to first place, so a field remembered by position would be the
    // wrong one.
    abre("select 'dois' b");
    EXPECT_EQ(edit.text(), QStringLiteral("dois"));
    // Compares addresses: the control must hold the field object the query has now, not an earlier
    // one of the same name.
    EXPECT_EQ(edit.Field(), &q.FieldByName(QStringLiteral("B")));
    abre("select 3 c");
    // With the column gone the control has no field and shows empty text. It keeps the field name,
    // though, and the next reopening is enough to bind it again.
    EXPECT_EQ(edit.Field(), nullptr);
    EXPECT_EQ(edit.text(), QString());
    abre("select 4 c, 'quatro' b");
    EXPECT_EQ(edit.Field(), &q.FieldByName(QStringLiteral("B")));
    EXPECT_EQ(edit.text(), QStringLiteral("quatro"));
}

TEST_F(Fixture, ReadOnlyLookAndF3) {
    auto* nome = bind<DBEdit>("NOME");
    auto* memo = bind<DBMemo>("OBSERVACAO");
    auto* button = new QPushButton(QStringLiteral("..."), &form);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // Ties the button to the edit, so that F3 typed in the edit acts as a click on it.
    SetLookupButton(nome, button);
    showForm();

    SetEditableLook(nome, false);
    SetEditableLook(memo, false);
    EXPECT_TRUE(nome->isReadOnly());
    // Read-only takes the edit out of the tab order, and making it editable again must put it
    // back, along with the white background.
    EXPECT_FALSE(nome->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(memo->focusPolicy() & Qt::TabFocus); // memos stay in the tab order
    EXPECT_EQ(nome->palette().color(QPalette::Base), ReadOnlyColor());
    SetEditableLook(nome, true);
    EXPECT_FALSE(nome->isReadOnly());
    EXPECT_TRUE(nome->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(nome->palette().color(QPalette::Base), QColor(Qt::white));

    nome->setFocus();
    QTest::keyClick(nome, Qt::Key_F3);
    EXPECT_EQ(clicks, 1);
    button->setEnabled(false);
    // F3 respects the button's state: a disabled button is not clicked, so the count stays at 1.
    QTest::keyClick(nome, Qt::Key_F3);
    EXPECT_EQ(clicks, 1);
}

TEST(FieldFormats, AFormatSetAfterTheControlsReadTheFieldShowsAtOnce) {
    // As a screen sets its formats in AfterOpen: the controls have already shown the plain value.
    db::MemDataSet ds;
    ds.AddField(QStringLiteral("VALOR"), db::FieldType::BCD);
    ds.AddField(QStringLiteral("CHAVE"), db::FieldType::String, 44);
    ds.Open();
    ds.Append();
    ds.FieldByName(QStringLiteral("VALOR")).SetAsBCD(core::Decimal::FromString("94505.63"));
    ds.FieldByName(QStringLiteral("CHAVE"))
        .SetAsString(QStringLiteral("35240612345678000199550010000012341000012345"));
    ds.Post();
    db::DataSource source(nullptr, &ds);
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* valor = new DBEdit(&form);
    valor->SetDataSource(&source);
    valor->SetDataField(QStringLiteral("VALOR"));
    auto* chave = new DBEdit(&form);
    chave->SetDataSource(&source);
    chave->SetDataField(QStringLiteral("CHAVE"));
    auto* grade = new DBGrid(&form);
    grade->SetDataSource(&source);
    // A width of 20 is deliberately too small for the caption, which the last check of this test
    // depends on.
    grade->AddColumn(
        {.fieldName = QStringLiteral("VALOR"), .caption = QStringLiteral("Valor do Documento"), .width = 20});
    for (QWidget* w : std::initializer_list<QWidget*>{valor, chave, grade})
        layout->addWidget(w);
    form.show();
    // With no format set the value shows a decimal comma and no grouping.
    EXPECT_EQ(valor->text(), QStringLiteral("94505,63"));

    // The assignment alone has to reach the controls, as nothing else touches the dataset here. In
    // the pattern the comma asks for grouping and the point marks the decimals, and the display
    // turns them into "94.505,63".
    ds.FieldByName(QStringLiteral("VALOR")).DisplayFormat = QStringLiteral("###,###,##0.00");
    EXPECT_EQ(valor->text(), QStringLiteral("94.505,63"));
    EXPECT_EQ(grade->Model().DisplayText(0, 0), QStringLiteral("94.505,63"));

    // A key mask: the edit takes it and is as wide as every position of it.
    const int semMascara = chave->minimumSizeHint().width();
    ds.FieldByName(QStringLiteral("CHAVE")).EditMask =
        QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_");
    EXPECT_EQ(chave->displayText(),
              QStringLiteral("35-2406-12.345.678/0001-99-55-001-000001234-100001234-5"));
    EXPECT_GT(chave->minimumSizeHint().width(), semMascara);
    EXPECT_GE(chave->minimumSizeHint().width(), chave->fontMetrics().horizontalAdvance(chave->displayText()));

    // What the user is typing stays when the format changes meanwhile.
    valor->setFocus();
    // Marks the text as the user's, as typing would. A text merely set from code is replaced at
    // the next load, so without this mark the new format would bring the field's value back over
    // "12,5".
    valor->Link().SetModified();
    valor->setText(QStringLiteral("12,5"));
    ds.FieldByName(QStringLiteral("VALOR")).DisplayFormat = QStringLiteral(",0.00");
    EXPECT_EQ(valor->text(), QStringLiteral("12,5"));

    // A column is never narrower than its caption.
    EXPECT_GE(grade->columnWidth(0), grade->horizontalHeader()->fontMetrics().horizontalAdvance(
                                         QStringLiteral("Valor do Documento")));
}
