/*
 * Drives the form with simulated clicks and keys, then checks the outcome with SQL against the
 * database table itself. SetUp rebuilds the table with two rows for each test, and scripted
 * dialogs answer the form's questions in place of a user. The answers are queued before the click
 * that needs them, and Verify at the end reports what did not go as scripted.
 */
#include "ShowcaseForm.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"

#include <QDir>
#include <QTest>

namespace {

class ShowcaseTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp ends only that function, so this one has to return by itself
        // before it runs SQL.
        if (IsSkipped())
            return;
        // The table is rebuilt but the sequence is kept, so ids go on rising from test to test.
        // The checks therefore look rows up by name or count, not by id.
        Sql("DROP TABLE IF EXISTS tst_produto");
        Sql("CREATE SEQUENCE IF NOT EXISTS tst_sq_produto");
        Sql("CREATE TABLE tst_produto (id numeric(12) primary key, nome varchar(40) not null, valor "
            "numeric(15,2), "
            "ativo numeric(1))");
        Sql("INSERT INTO tst_produto VALUES (nextval('tst_sq_produto'), 'PICANHA', 89.9, 1), "
            "(nextval('tst_sq_produto'), 'FRALDINHA', 54.5, 0)");
    }
};

TEST_F(ShowcaseTest, TypingAndSavingWritesTheRow) {
    ui::ScriptedDialogs dialogs;
    TF_Showcase form;
    form.show();
    QTest::mouseClick(form.B_Novo, Qt::LeftButton);
    form.E_Nome->setFocus();
    QTest::keyClicks(form.E_Nome, "alcatra");
    form.E_Valor->setFocus(); // leaving the edit writes its text into the field
    QTest::keyClicks(form.E_Valor, "1.234,5");
    QTest::mouseClick(form.B_Grava, Qt::LeftButton);

    // ALCATRA comes from the upper-case edit, 1234.50 from the two decimals of the column, and the
    // 1 from the form's OnNewRecord.
    EXPECT_EQ(Scalar("select nome || ' ' || valor || ' ' || ativo from tst_produto where nome = 'ALCATRA'"),
              "ALCATRA 1234.50 1");
    EXPECT_EQ(form.Grid->FooterText(1), "Total:3");
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join("\n").toStdString();

    // A screenshot for review.
    const QString dir = QStringLiteral(XELPA_BINARY_DIR "/test-output/platform");
    QDir().mkpath(dir);
    EXPECT_TRUE(form.grab().save(dir + "/showcase.png"));
}

TEST_F(ShowcaseTest, RefusalShowsItsMessageOnceAndAbortsSilently) {
    ui::ScriptedDialogs dialogs;
    dialogs.Expect("Informe o nome do produto.", ui::mrOk);
    TF_Showcase form;
    form.show();
    QTest::mouseClick(form.B_Novo, Qt::LeftButton);
    QTest::mouseClick(form.B_Grava, Qt::LeftButton); // refused in BeforePost: no error dialog follows
    // The record is still being inserted, so the user can type the name and save again.
    EXPECT_EQ(form.Q_Produto->State(), db::DataSetState::Insert);
    EXPECT_EQ(Scalar("select count(*) from tst_produto"), "2");
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join("\n").toStdString();
}

TEST_F(ShowcaseTest, DeleteAsksFirst) {
    ui::ScriptedDialogs dialogs;
    dialogs.Expect("Deseja excluir registro?", ui::mrNo);
    dialogs.Expect("Deseja excluir registro?", ui::mrYes);
    TF_Showcase form;
    form.show();
    QTest::mouseClick(form.B_Exclui, Qt::LeftButton);
    EXPECT_EQ(Scalar("select count(*) from tst_produto"), "2");
    QTest::mouseClick(form.B_Exclui, Qt::LeftButton);
    // The query is ordered by id and the cursor is on the first row, so PICANHA is the one
    // deleted.
    EXPECT_EQ(Scalar("select string_agg(nome, ',') from tst_produto"), "FRALDINHA");
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join("\n").toStdString();
}

} // namespace
