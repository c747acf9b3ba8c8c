// The grid model under Qt's model tester, over an in-memory table and over a query: opening,
// appending, editing, deleting, filtering, reordering, fetching more, emptying and closing. The
// tester checks every answer and every change notice the model gives; what it reports fails the test.
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/DataSetModel.h"
#include "support/DbFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Collects the model tester's reports (warnings of its logging category) while it lives.
class TesterReports {
public:
    TesterReports() {
        s_reports = &m_reports;
        m_previous = qInstallMessageHandler(&TesterReports::handler);
    }
    ~TesterReports() {
        qInstallMessageHandler(m_previous);
        s_reports = nullptr;
    }
    const QStringList& Reports() const { return m_reports; }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (s_reports && type >= QtWarningMsg && context.category &&
            QLatin1String(context.category).startsWith(QLatin1String("qt.modeltest")))
            *s_reports << message;
    }
    static inline QStringList* s_reports = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_reports;
};

// A model with the tester watching it, and a view over it as a grid has.
struct Watched {
    TesterReports reports;
    DataSetModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
    QTableView view;
    Watched() {
        view.setModel(&model);
        view.resize(400, 200);
        view.show();
    }
    // Lets the view lay out and paint what changed.
    void settle() {
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }
};

void append(db::DataSet& ds, int id, const QString& nome, const char* valor) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(id);
    ds.FieldByName("NOME").SetAsString(nome);
    ds.FieldByName("VALOR").SetAsBCD(core::Decimal::FromString(valor));
    ds.Post();
}

TEST(DataSetModelTester, InMemoryTableThroughItsWholeLife) {
    Watched w;
    db::MemDataSet ds;
    ds.AddField("ID", db::FieldType::Integer);
    ds.AddField("NOME", db::FieldType::String, 20);
    ds.AddField("VALOR", db::FieldType::BCD).DisplayFormat = ",0.00";
    ds.AddField("ATIVO", db::FieldType::Boolean);
    w.model.SetDataSet(&ds); // closed: no rows, no columns
    w.model.OnCustomDraw = [&](int row, int, CellStyle& style) {
        if (w.model.Value(row, "ATIVO").toBool())
            style.background = Qt::yellow;
    };
    w.settle();

    ds.Open();
    for (int i = 1; i <= 30; ++i)
        append(ds, i, QStringLiteral("linha %1").arg(i), i % 2 ? "10.5" : "2");
    w.settle();
    EXPECT_EQ(w.model.rowCount(), 30);

    // Edited through the model as a grid cell is, and from code.
    ASSERT_TRUE(w.model.setData(w.model.index(4, 1), QStringLiteral("quinta"), Qt::EditRole));
    ds.FieldByName("ATIVO").SetAsBoolean(true);
    ds.Post();
    ds.Edit();
    ds.FieldByName("VALOR").SetAsBCD(core::Decimal::FromString("99"));
    ds.Cancel();
    // An insert in the middle, cancelled, then posted.
    ds.SetRecNo(10);
    ds.Insert();
    ds.Cancel();
    ds.Insert();
    ds.FieldByName("ID").SetAsInteger(100);
    ds.Post();
    w.settle();

    ds.SetRecNo(3);
    ds.Delete();
    ds.Last();
    ds.Delete();
    w.settle();

    ds.SetFilter("VALOR > 5");
    ds.SetFiltered(true);
    w.settle();
    ds.SetIndexFieldNames("NOME");
    append(ds, 0, "aaa", "7"); // takes its place in the order
    w.settle();
    ds.SetFiltered(false);
    ds.SetIndexFieldNames("VALOR;ID");
    w.settle();

    // Columns given by the screen, one a check box.
    GridColumn ativo;
    ativo.fieldName = "ATIVO";
    ativo.checkBox = true;
    ativo.valueChecked = "True";
    w.model.SetColumns({GridColumn{"NOME"}, ativo, GridColumn{"VALOR"}});
    ASSERT_TRUE(w.model.setData(w.model.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    ds.Post();
    w.settle();

    ds.EmptyTable();
    w.settle();
    EXPECT_EQ(w.model.rowCount(), 0);
    append(ds, 1, "de novo", "1");
    ds.Close();
    w.settle();
    ds.Open();
    append(ds, 2, "reaberta", "1");
    w.settle();

    EXPECT_EQ(w.reports.Reports().join(QLatin1Char('\n')).toStdString(), "");
}

class DataSetModelTesterDb : public testsupport::DbTest {};

TEST_F(DataSetModelTesterDb, QueryFetchedInPagesEditedFilteredSortedAndClosed) {
    Watched w;
    db::Query q;
    q.SetFetchBlockSize(25);
    q.SQL().Add("select g id, 'nome ' || (g % 7) nome, (g % 5) * 1.25 valor "
                "from generate_series(1, 120) g order by g");
    w.model.SetDataSet(&q);
    q.Open();
    w.settle();
    // Pages as the grid scrolls down.
    while (w.model.canFetchMore({}))
        w.model.fetchMore({});
    w.settle();
    EXPECT_EQ(w.model.rowCount(), 120);

    // Rows kept in memory (no update object): appended, edited in a cell, deleted, filtered.
    q.Append();
    q.FieldByName("ID").SetAsInteger(500);
    q.Post();
    ASSERT_TRUE(w.model.setData(w.model.index(0, 1), QStringLiteral("primeiro"), Qt::EditRole));
    q.SetRecNo(60);
    q.Delete();
    q.OnFilterRecord += [](db::DataSet& ds) {
        return ds.FieldByName("ID").AsInteger() % 3 == 0;
    };
    q.SetFiltered(true);
    w.settle();
    EXPECT_EQ(w.model.rowCount(), 39); // 3, 6 ... 120 but 60
    q.SetFiltered(false);
    w.settle();
    EXPECT_EQ(w.model.rowCount(), 120);

    q.Close();
    // Sorted before opening: the order is of the whole result.
    q.SetIndexFieldNames("VALOR;NOME");
    q.Open();
    w.settle();
    EXPECT_EQ(w.model.rowCount(), 120);
    EXPECT_EQ(db::VariantToText(w.model.Value(0, "VALOR")), "0");
    EXPECT_EQ(db::VariantToText(w.model.Value(119, "VALOR")), "5");

    // Sorted after opening, with pages still to come.
    q.Close();
    q.SetIndexFieldNames(QString());
    q.Open();
    q.SetIndexFieldNames("NOME;ID");
    w.settle();
    EXPECT_EQ(w.model.rowCount(), 120);
    q.Close();
    w.settle();
    EXPECT_EQ(w.model.rowCount(), 0);

    EXPECT_EQ(w.reports.Reports().join(QLatin1Char('\n')).toStdString(), "");
}

// Values read again in place (Query::RefreshValues): the grid hears that every row's values changed,
// with no reset (its columns are not measured again), and a bound control shows the new value.
TEST_F(DataSetModelTesterDb, ValuesReadAgainInPlaceChangeTheCellsOnly) {
    Sql("DROP TABLE IF EXISTS tst_valores");
    Sql("CREATE TABLE tst_valores AS SELECT g id, 'nome ' || g nome, g * 1.25 valor FROM generate_series(1, "
        "20) g");
    Watched w;
    db::Query q;
    q.SQL().Add("select id, nome, valor from tst_valores order by id");
    db::DataSource fonte(nullptr, &q);
    ui::DBEdit edit;
    edit.SetDataSource(&fonte);
    edit.SetDataField(QStringLiteral("VALOR"));
    // A control of a field the values read did not change does not load it again.
    QObject controle;
    ui::DataLink nome(&controle);
    nome.SetDataSource(&fonte);
    nome.SetFieldName(QStringLiteral("NOME"));
    int nomeCarregado = 0;
    nome.OnDataChange = [&] {
        ++nomeCarregado;
    };
    w.model.SetDataSet(&q);
    q.Open();
    q.SetRecNo(5);
    w.settle();
    nomeCarregado = 0;
    QSignalSpy resets(&w.model, &QAbstractItemModel::modelReset);
    QSignalSpy cells(&w.model, &QAbstractItemModel::dataChanged);
    Sql("UPDATE tst_valores SET valor = valor * 100");
    db::Query valores;
    valores.SQL().Add("select id, nome, valor from tst_valores order by id");
    EXPECT_TRUE(q.RefreshValues(valores, "ID"));
    w.settle();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(cells.count(), 1);
    EXPECT_EQ(cells.at(0).at(0).value<QModelIndex>(), w.model.index(0, 0));
    EXPECT_EQ(cells.at(0).at(1).value<QModelIndex>(), w.model.index(19, 2));
    EXPECT_EQ(q.RecNo(), 5);
    EXPECT_EQ(db::VariantToText(w.model.Value(19, "VALOR")), "2500");
    EXPECT_EQ(edit.text(), q.FieldByName("VALOR").DisplayText());
    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 625.0);
    EXPECT_EQ(nomeCarregado, 0);
    EXPECT_EQ(w.reports.Reports().join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace
