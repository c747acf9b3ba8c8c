// A post refused while the user edits a grid: the refusal reaches the user as a message, the row
// stays in edit with what was typed, and no exception passes through a Qt signal on the way.
#include "platform/db/MemDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/SignalWatch.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// A form with a grid over two names and a tool button that posts, as a tool bar's does (it takes
// no focus, so a cell editor stays open while it is clicked).
struct GridForm {
    QDialog form;
    db::MemDataSet ds;
    DBGrid* grid = new DBGrid(&form);
    QToolButton* grava = new QToolButton(&form);

    GridForm() {
        ds.AddField(QStringLiteral("NOME"), db::FieldType::String, 20);
        ds.Open();
        for (const char* nome : {"Ana", "Bruno"}) {
            ds.Append();
            ds.FieldByName(QStringLiteral("NOME")).SetAsString(QString::fromLatin1(nome));
            ds.Post();
        }
        ds.First();
        ds.BeforePost += [](db::DataSet& d) {
            if (d.FieldByName(QStringLiteral("NOME")).AsString().size() < 3)
                throw core::Exception(QStringLiteral("Nome muito curto."));
        };
        grid->SetDataSet(&ds);
        grava->setFocusPolicy(Qt::NoFocus);
        Connect(grava, &QToolButton::clicked, &form, [this] { ds.Post(); });
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(grid);
        layout->addWidget(grava);
        form.show();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        grid->setFocus();
        grid->setCurrentIndex(grid->Model().index(0, 0));
    }

    // Types into the first row's cell: the editor opens and the record goes into edit state.
    void typeInFirstRow(const QString& text) {
        QTest::keyClicks(grid, text.left(1));
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text.mid(1));
    }
};

TEST(GridRefusal, ARefusedPostIsShownAndTheRowStaysInEdit) {
    struct Case {
        const char* how;
        std::function<void(GridForm&)> post;
    };
    const Case cases[] = {
        {"the tool button posts with the cell editor open",
         [](GridForm& f) {
             f.grava->click();
         }},
        {"a click on the next row posts",
         [](GridForm& f) {
             const QRect next = f.grid->visualRect(f.grid->Model().index(1, 0));
             QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, next.center());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ScriptedDialogs dialogs;
        dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
        GridForm f;
        f.typeInFirstRow(QStringLiteral("Jo"));
        ASSERT_EQ(f.ds.State(), db::DataSetState::Edit);

        dialogs.Expect(QStringLiteral("Nome muito curto."));
        testsupport::SignalWatch watch;
        c.post(f);
        EXPECT_EQ(watch.Crossed(), 0);
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(f.ds.State(), db::DataSetState::Edit);
        EXPECT_EQ(f.ds.CurrentRow(), 0);
        EXPECT_EQ(f.grid->currentIndex().row(), 0);
        EXPECT_EQ(f.ds.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Jo"));

        // Corrected, the same action posts.
        f.ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("João"));
        c.post(f);
        EXPECT_EQ(f.ds.State(), db::DataSetState::Browse);
        EXPECT_EQ(f.ds.RowValue(0, 0).toString(), QStringLiteral("João"));
    }
}

} // namespace
