// Edge cases of the screens platform: values kept across state changes, lists over paged
// datasets, grids following re-sorted records, handlers that throw.
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/TNumEdit.h"
#include "support/FormDriver.h"
#include "support/SignalWatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Rows delivered in pages of 10, as a query reads them.
class PagedList : public db::DataSet {
public:
    // Nothing is loaded until the dataset is opened; total is the number of rows all pages give
    // together.
    explicit PagedList(int total)
        : m_total(total) {}

protected:
    // Loads the first page only. m_next goes back to 0 here so that opening again starts from the
    // first row.
    void doOpen() override {
        declareField(QStringLiteral("CODIGO"), db::FieldType::Integer, 0);
        declareField(QStringLiteral("NOME"), db::FieldType::String, 20);
        m_next = 0;
        loadPage();
    }
    bool doFetchMore() override { return loadPage(); }

private:
    // Appends up to ten rows and returns whether rows are left after them, not whether some were
    // added. With 25 rows the pages hold 10, 10 and 5: the third stops at min(25, 30) = 25, marks
    // the list as fully fetched and returns false. A total of 0 opens empty and fully fetched.
    bool loadPage() {
        const int end = std::min(m_total, m_next + 10);
        for (; m_next < end; ++m_next)
            appendRow({m_next + 1, QStringLiteral("Item %1").arg(m_next + 1)});
        setAllFetched(m_next >= m_total);
        return m_next < m_total;
    }
    int m_total;
    int m_next = 0;
};

// An open dataset with one text field and no rows: the first change of a control inserts.
struct EmptyRecord : ::testing::Test {
    QDialog form;
    db::MemDataSet ds;
    // Refers to ds, which must therefore be declared before it.
    db::DataSource source{nullptr, &ds};
    ScriptedDialogs dialogs;

    void SetUp() override {
        dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
        ds.AddField(QStringLiteral("TIPO"), db::FieldType::String, 1);
        ds.Open();
        new QVBoxLayout(&form);
    }
    // Creates a control of type T bound to TIPO. T needs a constructor taking a parent,
    // SetDataSource and SetDataField. The layout made in SetUp must exist by now, and the form
    // owns the control.
    template <typename T> T* bind() {
        auto* control = new T(&form);
        control->SetDataSource(&source);
        control->SetDataField(QStringLiteral("TIPO"));
        form.layout()->addWidget(control);
        return control;
    }
    void showForm() { testsupport::MostraAtiva(form); }
};

} // namespace

TEST_F(EmptyRecord, RadioGroupClickOnAnEmptyDatasetKeepsTheChosenItem) {
    auto* tipo = bind<DBRadioGroup>();
    // The first list is what the user sees, the second what is stored, paired by position. TIPO
    // holds one character, so "Saída" is written as "S".
    tipo->SetItems({QStringLiteral("Entrada"), QStringLiteral("Saída")},
                   {QStringLiteral("E"), QStringLiteral("S")});
    showForm();
    // The click itself puts the dataset, which has no rows, into Insert. The chosen item has to
    // outlast that change to a new, blank record, both in the field and on the screen.
    tipo->Button(1)->click();
    EXPECT_EQ(ds.State(), db::DataSetState::Insert);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("TIPO")).AsString(), QStringLiteral("S"));
    EXPECT_EQ(tipo->ItemIndex(), 1);
}

TEST_F(EmptyRecord, ComboChoiceOnAnEmptyDatasetKeepsTheChosenItem) {
    auto* tipo = bind<DBComboBox>();
    tipo->SetItems({QStringLiteral("Entrada"), QStringLiteral("Saída")},
                   {QStringLiteral("E"), QStringLiteral("S")});
    showForm();
    tipo->setFocus();
    // With nothing chosen yet, Down goes to the first item, index 0, whose stored value is "E". As
    // with the radio group, the key also starts the insert.
    QTest::keyClick(tipo, Qt::Key_Down);
    EXPECT_EQ(ds.State(), db::DataSetState::Insert);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("TIPO")).AsString(), QStringLiteral("E"));
    EXPECT_EQ(tipo->currentIndex(), 0);
}

TEST(DBLookupComboBox, ListsEveryRowOfAPagedListOnce) {
    // 25 rows make two full pages and a partial one, so the list must fetch beyond what opening
    // delivers and also take the short last page.
    PagedList list(25);
    db::DataSource listSource(nullptr, &list);
    DBLookupComboBox combo;
    combo.SetKeyField(QStringLiteral("CODIGO"));
    combo.SetListField(QStringLiteral("NOME"));
    // The source is attached while the list is still closed, so the combo has to fill itself when
    // the dataset opens.
    combo.SetListSource(&listSource);
    list.Open();
    // A count of 10 would mean that only the first page was listed, and more than 25 that rows
    // were added again as later pages arrived.
    ASSERT_EQ(combo.count(), 25);
    EXPECT_EQ(combo.itemText(24), QStringLiteral("Item 25"));
}

TEST(DBGrid, FollowsARecordThatAPostMovedInASortedDataset) {
    db::MemDataSet ds;
    ds.AddField(QStringLiteral("N"), db::FieldType::Integer);
    ds.Open();
    for (int n : {1, 2, 3}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("N")).SetAsInteger(n);
        ds.Post();
    }
    // From here on the rows are kept in the order of N, so a post can move a record to another
    // row.
    ds.SetIndexFieldNames(QStringLiteral("N"));
    ds.First();
    DBGrid grid;
    grid.SetDataSet(&ds);
    grid.show();
    ASSERT_EQ(grid.currentIndex().row(), 0);

    // Changing 1 to 9 turns the order 1, 2, 3 into 2, 3, 9. The edited record moves from row 0 to
    // row 2 and stays current; the grid must move its current cell along and show 2 in row 0.
    ds.Edit();
    ds.FieldByName(QStringLiteral("N")).SetAsInteger(9);
    ds.Post();
    ASSERT_EQ(ds.CurrentRow(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(grid.Model().data(grid.Model().index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("2"));
}

TEST(DBGrid, PostWritesWhatTheOpenCellEditorHolds) {
    ScriptedDialogs dialogs;
    dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
    db::MemDataSet ds;
    ds.AddField(QStringLiteral("NOME"), db::FieldType::String, 20);
    ds.AddField(QStringLiteral("VALOR"), db::FieldType::Float);
    ds.Open();
    ds.Append();
    ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Antes"));
    ds.Post();
    DBGrid grid;
    grid.SetDataSet(&ds);
    grid.show();
    grid.activateWindow();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    grid.setCurrentIndex(grid.Model().index(0, 0));

    // Typing opens the cell editor; a toolbar button (no focus taken) then posts.
    QTest::keyClicks(&grid, QStringLiteral("D"));
    // The first key went to the grid and opened the editor; the remaining keys must go to the
    // editor itself. The check for null stops the test before the pointer is used.
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex()));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("epois"));
    EXPECT_EQ(ds.State(), db::DataSetState::Edit);
    // Nothing has committed the editor at this point: it still has the text and the focus. Post
    // therefore has to fetch "Depois" from it before it writes the record.
    ds.Post();
    EXPECT_EQ(ds.State(), db::DataSetState::Browse);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Depois"));
    EXPECT_EQ(grid.indexWidget(grid.currentIndex()), nullptr); // the editor was closed

    // A cell text the field refuses stops the post, by direct calls only; the dataset keeps its
    // edit state.
    grid.setCurrentIndex(grid.Model().index(0, 1));
    // VALOR is a Float field, so "x" opens the editor with a text that cannot be converted.
    QTest::keyClicks(&grid, QStringLiteral("x"));
    ASSERT_NE(grid.indexWidget(grid.currentIndex()), nullptr);
    // Created after the typing, so that it counts only what the post below causes.
    testsupport::SignalWatch watch;
    EXPECT_THROW(ds.Post(), core::Exception);
    EXPECT_EQ(watch.Crossed(), 0);
    EXPECT_EQ(ds.State(), db::DataSetState::Edit);
    // The refusal went to the caller of Post as an exception; no message was shown to the user as
    // well.
    EXPECT_TRUE(dialogs.Verify().isEmpty());
}

TEST(TNumEdit, AnOutOfRangeHandlerThatThrowsDoesNotCrossTheEventLoop) {
    QDialog form;
    auto* num = new TNumEdit(&form);
    auto* next = new QLineEdit(&form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(num);
    layout->addWidget(next);
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);

    QStringList errors;
    // The handler is global and writes to the local errors list, so the previous one must be put
    // back before this test ends.
    const ExceptionHandler previous =
        SetExceptionHandler([&](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    num->SetMinValue(1);
    num->SetMaxValue(10);
    num->OnOutOfRange = [](TNumEdit&) {
        throw core::Exception(QStringLiteral("Valor inválido"));
    };
    num->setFocus();
    num->SetValue(11);
    // The out-of-range handler runs inside this call. Its exception must end up in the installed
    // handler and not unwind through Qt's focus handling to this line.
    EXPECT_NO_THROW(next->setFocus());
    // Lets events that the focus change queued run while the test's own handler is still
    // installed.
    QCoreApplication::processEvents();
    SetExceptionHandler(previous);
    EXPECT_EQ(errors.size(), 1);
    // The focus returns to the edit even though its handler threw.
    EXPECT_EQ(form.focusWidget(), num);
}
