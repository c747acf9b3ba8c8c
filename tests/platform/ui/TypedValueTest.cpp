// Typed text that a field's type cannot hold is refused in the session's language, naming the text
// and the field, wherever the user typed it (an edit losing the focus, a post, a grid cell); the
// text stays in the control to be corrected and the field keeps its value.
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/Decimals.h"
#include "support/FormDriver.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;
using testsupport::D;

namespace {

// Each test starts from one posted record with NUMERO 10 and its other fields unset. ds is
// declared before source because source takes its address while the members are built.
struct TypedValueTest : ::testing::Test {
    QDialog form;
    db::MemDataSet ds;
    db::DataSource source{nullptr, &ds};
    ScriptedDialogs dialogs;

    void SetUp() override {
        dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
        ds.AddField(QStringLiteral("NUMERO"), db::FieldType::BCD).SetDisplayLabel(QStringLiteral("Número"));
        // No display label is set here, so messages about this field show its plain name, VOLUMES.
        ds.AddField(QStringLiteral("VOLUMES"), db::FieldType::Integer);
        ds.AddField(QStringLiteral("EMISSAO"), db::FieldType::Date)
            .SetDisplayLabel(QStringLiteral("Emissão"));
        ds.AddField(QStringLiteral("NOME"), db::FieldType::String, 20);
        ds.Open();
        ds.Append();
        ds.FieldByName(QStringLiteral("NUMERO")).SetAsInteger(10);
        ds.Post();
        new QVBoxLayout(&form);
    }
    // The active language outlives a test, so it goes back to 1, the language of the Portuguese
    // messages, even after a test that switched it.
    void TearDown() override { SetActiveLanguage(1); }

    // The helper gives the edit the field's name as object name; the first test finds its edits
    // through findChild with that name.
    DBEdit* bind(const char* field) {
        return testsupport::LigaControle<DBEdit>(form, source, QString::fromLatin1(field));
    }

    void showForm() { testsupport::MostraAtiva(form); }

    // Selecting everything first makes the typed keys replace the old content, including a text
    // that was refused before.
    static void type(DBEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

} // namespace

TEST_F(TypedValueTest, AnEditNamesTheTextAndTheFieldInTheSessionsLanguage) {
    struct Caso {
        int idioma;
        const char* campo;
        const char* digitado;
        const char* mensagem;
    };
    // 31/02/2024 has the form of a date but names a day that does not exist, and it is refused
    // like plain letters. Dates have their own wording. The field's label is data and stays the
    // same in all three languages; only the sentence around it changes.
    const Caso casos[] = {
        {1, "NUMERO", "abc", "'abc' não é um valor válido para o campo Número."},
        {1, "VOLUMES", "1,5x", "'1,5x' não é um valor válido para o campo VOLUMES."},
        {1, "EMISSAO", "31/02/2024", "'31/02/2024' não é uma data válida para o campo Emissão."},
        {2, "NUMERO", "abc", "'abc' no es un valor válido para el campo Número."},
        {2, "EMISSAO", "xx", "'xx' no es una fecha válida para el campo Emissão."},
        {3, "NUMERO", "abc", "'abc' is not a valid value for the field Número."},
        {3, "EMISSAO", "xx", "'xx' is not a valid date for the field Emissão."},
    };
    for (const char* campo : {"NUMERO", "VOLUMES", "EMISSAO"})
        bind(campo);
    // Bound to a field that no case types into; its job is to take the focus away from the edit
    // under test.
    auto* outro = bind("NOME");
    showForm();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        SetActiveLanguage(c.idioma);
        auto* edit = form.findChild<DBEdit*>(QLatin1String(c.campo));
        // Read before typing, so that the check below compares with what the field held, which is
        // 10 for NUMERO and no value for the other two.
        const QVariant antes = ds.FieldByName(QLatin1String(c.campo)).Value();
        type(edit, QString::fromUtf8(c.digitado));
        // The expectation must stand before the focus moves, because the message comes up during
        // setFocus. Pending falling to 0 shows that it was answered there.
        dialogs.Expect(QString::fromUtf8(c.mensagem));
        outro->setFocus();
        EXPECT_EQ(dialogs.Pending(), 0);
        // The text waits in the control to be corrected; the field keeps its value.
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.digitado));
        // Modified stays set because the text was not taken over. That is how the post below still
        // finds it.
        EXPECT_TRUE(edit->Link().Modified());
        EXPECT_EQ(ds.FieldByName(QLatin1String(c.campo)).Value(), antes);
        // A post refuses with the same text and keeps the record in edit.
        try {
            // The post tries the waiting text again. This time the refusal reaches the caller as
            // an exception and not as a dialog, so no further message is expected.
            ds.Post();
            ADD_FAILURE() << "the post took the text";
        } catch (const db::TypedTextError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
        }
        EXPECT_EQ(ds.State(), db::DataSetState::Edit);
        // Reset drops the text waiting in the control and Cancel ends the edit of the record, so
        // the next case starts from the posted values.
        edit->Link().Reset();
        ds.Cancel();
    }
}

TEST_F(TypedValueTest, ACorrectedTextIsWritten) {
    auto* numero = bind("NUMERO");
    auto* outro = bind("NOME");
    showForm();
    type(numero, QStringLiteral("12a"));
    dialogs.Expect(QStringLiteral("'12a' não é um valor válido para o campo Número."));
    outro->setFocus();
    type(numero, QStringLiteral("123"));
    // No message is expected for this second exit; if one came up, the problem handler would fail
    // the test.
    outro->setFocus();
    // The field already has the value when the edit loses the focus; the post afterwards only
    // keeps it.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NUMERO")).AsBCD(), D("123"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NUMERO")).AsBCD(), D("123"));
}

TEST_F(TypedValueTest, AGridCellRefusesInTheSameWords) {
    DataSetModel model;
    model.SetDataSet(&ds);
    // Column 0 is NUMERO, the first field added. The model shows the message itself, and setData
    // returns false to its caller.
    dialogs.Expect(QStringLiteral("'abc' não é um valor válido para o campo Número."));
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NUMERO")).AsBCD(), D("10"));
}
