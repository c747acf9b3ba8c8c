// The in-memory table as the importers use it: declared fields with sizes and formats, field rules,
// calculated fields, Locate, record filter and filter text, index order, EmptyTable and the copy
// of its rows into another table or into a query with cached updates.
#include "platform/core/Exception.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "support/DbFixture.h"
#include "support/Decimals.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <functional>
#include <memory>

using namespace db;
using testsupport::D;

namespace {

QVariant dec(const char* text) {
    return QVariant::fromValue(D(text));
}

// A few fields of the importer's item grid.
void declareItems(MemDataSet& m) {
    m.setObjectName(QStringLiteral("RxMemoryData"));
    m.AddField("id_item", FieldType::Integer);
    m.AddField("ProdutoDe", FieldType::String, 20);
    m.AddField("ProdutoPara", FieldType::String, 20);
    m.AddField("ProdutoDescricao", FieldType::String, 40);
    m.AddField("ProdutoQtde", FieldType::BCD).DisplayFormat = "#,###,##0.00";
    m.AddField("FatorConversao", FieldType::BCD);
    m.AddField("QuantidadeConvertida", FieldType::BCD).DisplayFormat = "#,0.000";
    m.AddField("AliquotaIPI", FieldType::BCD);
    m.AddField("AgruparMaterial", FieldType::String, 20);
    m.AddField("CfopPara", FieldType::String, 20);
}

// Appends a row: field name, value.
void appendRow(DataSet& ds, const QVariantMap& values) {
    ds.Append();
    for (auto it = values.begin(); it != values.end(); ++it)
        ds.FieldByName(it.key()).SetValue(it.value());
    ds.Post();
}

// One field's values over the visible rows, in order, as text.
QStringList column(DataSet& ds, const QString& field) {
    QStringList out;
    const int index = ds.FieldByName(field).Index();
    for (int row = 0; row < ds.LoadedRowCount(); ++row)
        out << VariantToText(ds.RowValue(row, index));
    return out;
}

TEST(MemDataSet, FieldsHoldTheirSizeAndShowTheirDisplayFormat) {
    MemDataSet m;
    declareItems(m);
    m.AddField("Livre", FieldType::String);
    m.AddField("Aliquota", FieldType::Float);
    m.AddField("Vencimento", FieldType::Date);
    m.Open();
    // Formats given after opening, as an AfterOpen handler gives them.
    m.FieldByName("Aliquota").DisplayFormat = ",00.00";
    m.FieldByName("Vencimento").DisplayFormat = "dd/mm/yyyy";

    const QString longText = QString(45, QLatin1Char('x')) + QStringLiteral("fim");
    struct Case {
        const char* field;
        QVariant value;
        QVariant stored;
        const char* shown;
    } cases[] = {
        {"ProdutoDescricao", longText, QString(40, QLatin1Char('x')), ""},
        {"ProdutoDe", QStringLiteral("ABC-1 "), QStringLiteral("ABC-1 "), "ABC-1 "},
        {"Livre", longText, longText, ""},          // no size: nothing is cut
        {"ProdutoPara", QString(), QVariant(), ""}, // an empty text is Null
        {"ProdutoQtde", dec("1234567.891"), dec("1234567.891"), "1.234.567,89"},
        {"QuantidadeConvertida", dec("1234.5"), dec("1234.5"), "1.234,500"},
        {"Aliquota", 5.5, 5.5, "05,50"},
        {"Vencimento", QDate(2026, 3, 9), QDateTime(QDate(2026, 3, 9), QTime(0, 0)), "09/03/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        m.Append();
        Field& f = m.FieldByName(c.field);
        f.SetValue(c.value);
        m.Post();
        EXPECT_EQ(f.Value(), c.stored);
        if (*c.shown) {
            EXPECT_EQ(f.DisplayText(), QString::fromUtf8(c.shown));
        }
    }
}

TEST(MemDataSet, FieldRulesOfAnImportedRowRunAsTheRowIsFilled) {
    MemDataSet m;
    declareItems(m);
    QStringList log;
    m.OnNewRecord += [&](DataSet& ds) {
        ds.FieldByName("AliquotaIPI").SetAsBCD(core::Decimal());
        log << "OnNewRecord";
    };
    m.FieldByName("CfopPara").OnValidate += [&](Field& f) {
        log << "validate " + f.AsString();
        if (!f.IsNull() && !f.AsString().startsWith(QLatin1Char('1')))
            throw core::Exception(QStringLiteral("CFOP inválido."));
    };
    // The converted quantity follows the factor, rounded to three decimals, halves to even.
    m.FieldByName("FatorConversao").OnChange += [&](Field& f) {
        DataSet& ds = *f.Owner();
        log << "change " + f.AsString();
        ds.FieldByName("QuantidadeConvertida")
            .SetAsBCD(
                (ds.FieldByName("ProdutoQtde").AsBCD() * f.AsBCD()).Round(3, core::RoundingMode::HalfEven));
    };
    m.BeforePost += [&](DataSet&) {
        log << "BeforePost";
    };
    m.AfterPost += [&](DataSet&) {
        log << "AfterPost";
    };
    m.Open();

    m.Append();
    EXPECT_FALSE(m.Modified()); // defaults of a new row are not the user's changes
    EXPECT_EQ(m.FieldByName("AliquotaIPI").AsBCD(), D("0"));
    m.FieldByName("ProdutoQtde").SetAsBCD(D("2.5"));
    m.FieldByName("FatorConversao").SetAsBCD(D("0.001"));
    EXPECT_EQ(m.FieldByName("QuantidadeConvertida").AsBCD(), D("0.002")); // 0.0025
    m.FieldByName("CfopPara").SetAsString("1102");
    EXPECT_THROW(m.FieldByName("CfopPara").SetAsString("5102"), core::Exception);
    EXPECT_EQ(m.FieldByName("CfopPara").AsString(), "1102");
    m.Post();
    EXPECT_EQ(log, QStringList({"OnNewRecord", "change 0.001", "validate 1102", "validate 5102", "BeforePost",
                                "AfterPost"}));

    // Editing the stored row: a refused post leaves the row in edit with what was typed.
    m.BeforePost += [](DataSet& ds) {
        if (ds.FieldByName("ProdutoQtde").AsBCD() > D("100"))
            throw core::Exception(QStringLiteral("Quantidade maior que a da nota."));
    };
    m.Edit();
    m.FieldByName("ProdutoQtde").SetAsBCD(D("150"));
    EXPECT_THROW(m.Post(), core::Exception);
    EXPECT_EQ(m.State(), DataSetState::Edit);
    EXPECT_EQ(m.FieldByName("ProdutoQtde").AsBCD(), D("150"));
    m.Cancel();
    EXPECT_EQ(m.FieldByName("ProdutoQtde").AsBCD(), D("2.5"));
    EXPECT_EQ(m.RecordCount(), 1);
}

// The payables grid: a calculated caption from the row's values.
struct Payables {
    MemDataSet m;
    Payables() {
        m.setObjectName(QStringLiteral("RxMTitulos"));
        m.AddField("Sequencial", FieldType::Integer);
        m.AddField("Valor", FieldType::BCD).DisplayFormat = "###,###,###,##0.00";
        m.AddField("Adiantamento", FieldType::Integer);
        m.AddField("AdiantamentoDescricao", FieldType::String, 40, FieldKind::Calculated);
        m.OnCalcFields += [](DataSet& ds) {
            ds.FieldByName("AdiantamentoDescricao")
                .SetAsString(ds.FieldByName("Adiantamento").AsInteger() == 1 ? QStringLiteral("Adiantamento")
                                                                             : QString());
        };
        m.Open();
        for (int i = 1; i <= 4; ++i)
            appendRow(m, {{"Sequencial", i}, {"Valor", dec("100.10")}, {"Adiantamento", i % 2}});
    }
};

TEST(MemDataSet, CalculatedFieldsFollowTheRowAndServeOrderFilterAndLocate) {
    Payables p;
    Field& desc = p.m.FieldByName("AdiantamentoDescricao");
    EXPECT_EQ(column(p.m, "AdiantamentoDescricao"), QStringList({"Adiantamento", "", "Adiantamento", ""}));

    p.m.Locate("Sequencial", 2);
    p.m.Edit();
    p.m.FieldByName("Adiantamento").SetAsInteger(1);
    EXPECT_EQ(desc.AsString(), "Adiantamento"); // computed in the edit buffer already
    p.m.Cancel();
    EXPECT_TRUE(desc.IsNull());
    EXPECT_THROW(desc.SetAsString("x"), DataSetError);

    p.m.SetIndexFieldNames("AdiantamentoDescricao;Sequencial");
    EXPECT_EQ(column(p.m, "Sequencial"), QStringList({"2", "4", "1", "3"}));
    p.m.SetFilter("AdiantamentoDescricao = Adiantamento");
    p.m.SetFiltered(true);
    EXPECT_EQ(column(p.m, "Sequencial"), QStringList({"1", "3"}));
    EXPECT_TRUE(p.m.Locate("AdiantamentoDescricao;Sequencial", QVariantList({"adiant", 3}),
                           LocateOption::CaseInsensitive | LocateOption::PartialKey));
    EXPECT_EQ(p.m.RecNo(), 2);
}

// Moving to a row posts the record in edit first; when that post moves records in the index order,
// the move still lands on the record the row named (the one the user clicked), not on whatever
// took its place.
TEST(MemDataSet, AMoveToARowLandsOnItsRecordWhenThePostBeforeReordersTheRows) {
    MemDataSet m;
    declareItems(m);
    m.Open();
    for (const auto& [id, de] : {std::pair{1, "QH-0450"}, std::pair{2, "QH-0712"}, std::pair{3, "QH-0900"}})
        appendRow(m, {{"id_item", id}, {"ProdutoDe", de}, {"ProdutoPara", ""}});
    m.SetIndexFieldNames("ProdutoPara;id_item");
    m.SetCurrentRow(0);
    m.Edit();
    m.FieldByName("ProdutoPara").SetAsString("3003"); // moves the first row to the end once posted
    m.SetCurrentRow(1);                               // the row of QH-0712 as shown
    EXPECT_EQ(m.FieldByName("ProdutoDe").AsString(), "QH-0712");
    EXPECT_EQ(column(m, "ProdutoDe"), QStringList({"QH-0712", "QH-0900", "QH-0450"}));
}

TEST(MemDataSet, LocateFindsTheFirstMatchInTheCurrentOrderAndFilter) {
    MemDataSet m;
    declareItems(m);
    m.Open();
    const struct {
        int id;
        const char* de;
        const char* para;
        const char* qtde;
    } rows[] = {
        {1, "A-1", "300", "1.5"}, {2, "a-10", "100", "2"}, {3, "B-1", "100", "1.50"}, {4, "b-2", "", "3"}};
    for (const auto& r : rows)
        appendRow(
            m,
            {{"id_item", r.id}, {"ProdutoDe", r.de}, {"ProdutoPara", r.para}, {"ProdutoQtde", dec(r.qtde)}});

    const struct {
        const char* fields;
        QVariant keys;
        LocateOptions options;
        int found; // id_item, 0 when not found
    } cases[] = {
        {"ProdutoDe", "B-1", {}, 3},
        {"ProdutoDe", "b-1", {}, 0},
        {"ProdutoDe", "b-1", LocateOption::CaseInsensitive, 3},
        {"ProdutoDe", "a-1", LocateOption::CaseInsensitive | LocateOption::PartialKey, 1},
        {"produtopara;ProdutoQtde", QVariantList({"100", dec("1.5")}), {}, 3}, // 1.50 is 1.5
        {"ProdutoQtde", 2, {}, 2},
        {"ProdutoPara", QVariant(), {}, 4}, // Null finds the row without a value
        {"ProdutoPara", "999", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        m.Locate("id_item", 2); // a known position first
        EXPECT_EQ(m.Locate(c.fields, c.keys, c.options), c.found != 0);
        EXPECT_EQ(m.FieldByName("id_item").AsInteger(), c.found ? c.found : 2); // not found: stays
    }

    // In the current order and among the visible rows only.
    m.SetIndexFieldNames("ProdutoPara;id_item");
    ASSERT_TRUE(m.Locate("ProdutoPara", "100"));
    EXPECT_EQ(m.FieldByName("id_item").AsInteger(), 2);
    m.SetFilter("id_item <> 2");
    m.SetFiltered(true);
    ASSERT_TRUE(m.Locate("ProdutoPara", "100"));
    EXPECT_EQ(m.FieldByName("id_item").AsInteger(), 3);
    EXPECT_THROW(m.Locate("ProdutoPara;id_item", "100"), DataSetError); // one value per field
    EXPECT_THROW(m.Locate("Nada", 1), DataSetError);
}

// The cost distribution: rows of several items, shown for the current item's material.
struct Distribution {
    MemDataSet m;
    QString currentMaterial; // the item grid's current row, read by the record filter
    Distribution() {
        m.setObjectName(QStringLiteral("RxMDistribuicaoCusto"));
        m.AddField("CodigoContaContabil", FieldType::BCD);
        m.AddField("CodigoObjetoCusto", FieldType::String, 7);
        m.AddField("Valor", FieldType::BCD);
        m.AddField("ProdutoPara", FieldType::String, 20);
        m.AddField("id_item", FieldType::Integer);
        m.Open();
        const struct {
            int item;
            const char* material;
            const char* valor;
            const char* objeto;
        } rows[] = {{1, "10", "50.00", "A1"},
                    {1, "10", "25.50", nullptr},
                    {2, "0020", "10", "B'2"},
                    {3, "30", "7.25", "A1"},
                    {3, "30", "0.75", "C3"}};
        for (const auto& r : rows)
            appendRow(m, {{"id_item", r.item},
                          {"ProdutoPara", r.material},
                          {"Valor", dec(r.valor)},
                          {"CodigoContaContabil", dec("3.1")},
                          {"CodigoObjetoCusto", r.objeto ? QString::fromUtf8(r.objeto) : QString()}});
    }
};

TEST(MemDataSet, RecordFilterAndFilterTextBothDecideWhatShows) {
    Distribution d;
    // The record filter compares the materials as integers ("0020" is 20).
    d.m.OnFilterRecord += [&](DataSet& ds) {
        return ds.FieldByName("ProdutoPara").AsString().toInt() == d.currentMaterial.toInt();
    };
    QSignalSpy layout(&d.m, &DataSet::layoutChanged);
    d.currentMaterial = "20";
    d.m.SetFilter("ProdutoPara = 0020");
    EXPECT_EQ(layout.count(), 0); // Filtered is still off: nothing runs
    d.m.SetFiltered(true);
    EXPECT_EQ(column(d.m, "id_item"), QStringList({"2"}));

    // The item grid moved: setting the text again runs both again, even when it is the same.
    d.currentMaterial = "10";
    d.m.SetFilter("ProdutoPara = 10");
    EXPECT_EQ(column(d.m, "Valor"), QStringList({"50", "25.5"}));
    EXPECT_EQ(d.m.RecNo(), 1);
    d.m.SetFilter("ProdutoPara = 10 and Valor < 30");
    EXPECT_EQ(column(d.m, "Valor"), QStringList({"25.5"}));
    // Both must accept: the text alone would show material 30.
    d.m.SetFilter("ProdutoPara = 30");
    EXPECT_TRUE(d.m.IsEmpty());

    // A bad text changes nothing.
    d.m.SetFilter("ProdutoPara = 10");
    for (const char* bad : {"ProdutoPara =", "Nada = 1", "Valor = abc", "ProdutoPara = 10 or Valor = 1",
                            "ProdutoPara = 'aberto", "= 10", "ProdutoPara ! 10"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(d.m.SetFilter(QString::fromUtf8(bad)), DataSetError);
        EXPECT_EQ(d.m.Filter(), "ProdutoPara = 10");
        EXPECT_EQ(d.m.RecordCount(), 2);
    }

    // The filter off (and the text cleared): every row, new rows included.
    d.m.SetFiltered(false);
    EXPECT_EQ(d.m.RecordCount(), 5);
    d.m.SetFilter(QString());
    d.currentMaterial = "99";
    d.m.SetFiltered(true);
    EXPECT_TRUE(d.m.IsEmpty());
}

TEST(MemDataSet, FilterTextReadsEachValueInItsFieldsType) {
    Distribution d;
    d.m.SetFiltered(true);
    const struct {
        const char* filter;
        const char* items; // id_item of the rows shown
    } cases[] = {
        {"ProdutoPara = '0020'", "2"},
        {"ProdutoPara = 20", ""}, // a text field compares texts
        {"produtopara <> 10", "2 3 3"},
        {"CodigoObjetoCusto = 'B''2'", "2"},
        {"CodigoObjetoCusto = ''", "1"}, // an empty text is Null
        {"Valor >= 10 AND Valor <= 50", "1 1 2"},
        {"Valor > 0.75", "1 1 2 3"},
        {"Valor = 50.000", "1"},
        {"id_item < 2", "1 1"},
        {"  id_item=3   and   CodigoObjetoCusto=C3 ", "3"},
        {"", "1 1 2 3 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        d.m.SetFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(column(d.m, "id_item").join(' '), QString::fromUtf8(c.items));
    }
}

TEST(MemDataSet, IndexOrderPlacesEveryPostedRowAsAFullSortWould) {
    MemDataSet m;
    declareItems(m);
    m.Open();
    m.SetIndexFieldNames("ProdutoPara; AgruparMaterial");
    QRandomGenerator random(26);
    const auto some = [&](int n) {
        const int v = int(random.bounded(n + 1));
        return v == n ? QVariant() : QVariant(QString::number(v));
    };
    int nextId = 1;
    for (int step = 0; step < 400; ++step) {
        const int action = int(random.bounded(10));
        if (action < 5 || m.IsEmpty()) {
            appendRow(m, {{"id_item", nextId++}, {"ProdutoPara", some(6)}, {"AgruparMaterial", some(2)}});
        } else if (action < 6) {
            m.SetRecNo(1 + int(random.bounded(m.RecordCount())));
            m.Insert(); // before the current row until posted
            m.FieldByName("id_item").SetAsInteger(nextId++);
            m.FieldByName("ProdutoPara").SetValue(some(6));
            m.Post();
        } else if (action < 9) {
            m.SetRecNo(1 + int(random.bounded(m.RecordCount())));
            m.Edit();
            m.FieldByName(random.bounded(2) ? "ProdutoPara" : "AgruparMaterial").SetValue(some(6));
            m.Post();
        } else {
            m.SetRecNo(1 + int(random.bounded(m.RecordCount())));
            m.Delete();
        }
        const QString posted = m.FieldByName("id_item").AsString();
        const QStringList order = column(m, "id_item");
        m.SetIndexFieldNames("ProdutoPara;AgruparMaterial"); // sorts every row again
        ASSERT_EQ(column(m, "id_item"), order) << "step " << step;
        ASSERT_EQ(m.FieldByName("id_item").AsString(), posted); // the posted row stays current
    }
    EXPECT_GT(m.RecordCount(), 100);
}

// The order's fields are those it names now, after a change of its text and after a reopening.
TEST(MemDataSet, IndexOrderFollowsItsNewFieldsAndAReopening) {
    MemDataSet m;
    declareItems(m);
    m.Open();
    m.SetIndexFieldNames("ProdutoPara");
    appendRow(m, {{"id_item", 1}, {"ProdutoPara", "B"}, {"CfopPara", "1102"}});
    appendRow(m, {{"id_item", 2}, {"ProdutoPara", "A"}, {"CfopPara", "1403"}});
    EXPECT_EQ(column(m, "id_item"), QStringList({"2", "1"}));
    m.SetIndexFieldNames("CfopPara");
    EXPECT_EQ(column(m, "id_item"), QStringList({"1", "2"}));
    appendRow(m, {{"id_item", 3}, {"ProdutoPara", "0"}, {"CfopPara", "1101"}});
    EXPECT_EQ(column(m, "id_item"), QStringList({"3", "1", "2"}));
    m.Close();
    m.Open();
    appendRow(m, {{"id_item", 4}, {"ProdutoPara", "A"}, {"CfopPara", "2102"}});
    appendRow(m, {{"id_item", 5}, {"ProdutoPara", "B"}, {"CfopPara", "1102"}});
    EXPECT_EQ(column(m, "id_item"), QStringList({"5", "4"}));
}

// A typed setter stores what the same value given loose stores: the field's own type, rounded to
// its scale, cut to its size, Null for an empty text; a value the type cannot hold is refused alike.
TEST(MemDataSet, TypedSettersStoreWhatTheLooseValueWould) {
    MemDataSet m;
    m.AddField("Texto", FieldType::String, 5);
    m.AddField("Memo", FieldType::Memo);
    m.AddField("Inteiro", FieldType::Integer);
    m.AddField("Grande", FieldType::LargeInt);
    m.AddField("Real", FieldType::Float);
    m.AddField("Valor", FieldType::BCD).SetPrecision(15, 2);
    m.AddField("Livre", FieldType::BCD);
    m.AddField("Sim", FieldType::Boolean);
    m.Open();
    m.Append();
    const QVariantList values = {QString("abcdefg"), QString(""),      QString(" 12,5 "),
                                 QString("S"),       qint64(-7),       2.5,
                                 dec("2.345"),       dec("-1234.565"), true};
    // The setter of the value's own type.
    const auto typed = [](Field& f, const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::QString:
            f.SetAsString(v.toString());
            break;
        case QMetaType::LongLong:
            f.SetAsInteger(v.toLongLong());
            break;
        case QMetaType::Double:
            f.SetAsFloat(v.toDouble());
            break;
        case QMetaType::Bool:
            f.SetAsBoolean(v.toBool());
            break;
        default:
            f.SetAsBCD(v.value<core::Decimal>());
        }
    };
    // The stored value as its type and text, or the refusal.
    const auto stored = [](Field& f, const std::function<void(Field&)>& set) {
        f.Clear();
        try {
            set(f);
        } catch (const std::exception&) {
            return QString("refused");
        }
        const QVariant v = f.Value();
        return IsNull(v) ? QString("Null") : QString("%1 %2").arg(v.metaType().name(), VariantToText(v));
    };
    for (const QVariant& v : values)
        for (int i = 0; i < m.FieldCount(); ++i) {
            Field& f = m.Fields(i);
            const QString loose = stored(f, [&](Field& g) { g.SetValue(v); });
            EXPECT_EQ(stored(f, [&](Field& g) { typed(g, v); }), loose)
                << f.FieldName().toStdString() << " <- " << VariantToText(v).toStdString();
        }
    m.FieldByName("Texto").SetAsString("abcdefg");
    EXPECT_EQ(m.FieldByName("Texto").AsString(), "abcde");
    m.FieldByName("Valor").SetAsBCD(D("-1234.565"));
    EXPECT_EQ(m.FieldByName("Valor").AsBCD(), D("-1234.57"));
    m.FieldByName("Memo").SetAsString("");
    EXPECT_TRUE(m.FieldByName("Memo").IsNull());
}

// A view that starts listening after values were set (a grid opened on a filled table) hears every
// change from then on, however it connected.
TEST(MemDataSet, AViewConnectedLaterHearsEveryNextChange) {
    for (const bool spy : {false, true}) {
        MemDataSet m;
        declareItems(m);
        m.Open();
        m.Append();
        m.FieldByName("ProdutoDe").SetAsString("A1");
        QStringList heard;
        std::unique_ptr<QSignalSpy> spied;
        if (spy)
            spied = std::make_unique<QSignalSpy>(&m, &DataSet::fieldChanged);
        else
            QObject::connect(&m, &DataSet::fieldChanged, [&](Field* f) { heard << f->FieldName(); });
        m.FieldByName("ProdutoDe").SetAsString("A2");
        m.FieldByName("ProdutoQtde").SetAsBCD(D("3"));
        m.Post();
        m.Edit();
        m.FieldByName("ProdutoDe").Clear();
        if (spy)
            EXPECT_EQ(spied->count(), 3);
        else
            EXPECT_EQ(heard, QStringList({"ProdutoDe", "ProdutoQtde", "ProdutoDe"}));
    }
}

TEST(MemDataSet, AScrollReceiverHearsEveryMoveFromItsConnectionOn) {
    // Moves send their signal only once a receiver has connected: one connected after moves no one
    // heard hears every move from then on, by any kind of connection, and still after another left.
    MemDataSet m;
    declareItems(m);
    m.Open();
    for (int i = 1; i <= 3; ++i)
        appendRow(m, {{"id_item", i}});
    m.First();
    m.Next();
    QList<int> heard;
    const QMetaObject::Connection byLambda =
        QObject::connect(&m, &DataSet::scrolled, [&] { heard << m.FieldByName("id_item").AsInteger(); });
    QSignalSpy byName(&m, SIGNAL(scrolled()));
    m.Next();
    m.Prior();
    m.Last();
    m.First();
    m.SetRecNo(2);
    m.MoveBy(5); // one step to the last row, then the end
    m.Next();    // at the end: no step, still a move's notice
    EXPECT_EQ(heard, QList<int>({3, 2, 3, 1, 2, 3, 3}));
    EXPECT_EQ(byName.count(), 7);
    QObject::disconnect(byLambda);
    m.Prior();
    EXPECT_EQ(heard.size(), 7);
    EXPECT_EQ(byName.count(), 8);
}

TEST(MemDataSet, EmptyTableDropsEveryRowAndStaysOpen) {
    Payables p;
    QStringList log;
    for (auto* e : {&p.m.BeforeClose, &p.m.AfterClose, &p.m.BeforeOpen, &p.m.AfterOpen})
        *e += [&](DataSet&) {
            log << "open or close";
        };
    p.m.First();
    const Bookmark mark = p.m.GetBookmark();
    p.m.Append(); // a pending row goes with the rest
    p.m.FieldByName("Sequencial").SetAsInteger(9);
    QSignalSpy layout(&p.m, &DataSet::layoutChanged);

    p.m.EmptyTable();
    EXPECT_TRUE(p.m.Active());
    EXPECT_EQ(p.m.State(), DataSetState::Browse);
    EXPECT_TRUE(p.m.IsEmpty());
    EXPECT_TRUE(p.m.Eof() && p.m.Bof());
    EXPECT_EQ(p.m.RecordCount(), 0);
    EXPECT_FALSE(p.m.BookmarkValid(mark));
    EXPECT_GE(layout.count(), 1);
    EXPECT_TRUE(log.isEmpty());

    appendRow(p.m, {{"Sequencial", 1}, {"Adiantamento", 1}});
    EXPECT_EQ(p.m.RecordCount(), 1);
    EXPECT_EQ(p.m.FieldByName("AdiantamentoDescricao").AsString(), "Adiantamento");

    // Closing drops the rows too; the fields and their settings stay for the next opening.
    p.m.Close();
    p.m.Open();
    EXPECT_TRUE(p.m.IsEmpty());
    EXPECT_EQ(p.m.FieldByName("Valor").DisplayFormat.Text(), "###,###,###,##0.00");
    EXPECT_EQ(log, QStringList({"open or close", "open or close", "open or close", "open or close"}));
}

TEST(MemDataSet, HasNoWriterAndNoCachedUpdatesOfItsOwn) {
    Payables p;
    EXPECT_EQ(p.m.Database(), nullptr);
    EXPECT_FALSE(p.m.CachedUpdates());
    EXPECT_FALSE(p.m.UpdatesPending()); // posted rows are simply the table's rows
    EXPECT_THROW(p.m.ApplyUpdates(), DataSetError);
    p.m.Last();
    p.m.Delete();
    EXPECT_EQ(p.m.RecordCount(), 3);
    EXPECT_FALSE(p.m.UpdatesPending());
}

TEST(CopyRecords, CopiesTheVisibleRowsByFieldNameThroughTheTargetsFields) {
    Distribution d;
    d.m.SetIndexFieldNames("Valor");
    d.m.SetFilter("id_item <> 2");
    d.m.SetFiltered(true);
    d.m.Locate("Valor", dec("50"));
    const Bookmark sourceAt = d.m.GetBookmark();

    MemDataSet aux; // the scratch copy: fewer fields, other sizes and types
    aux.setObjectName(QStringLiteral("RxMDistribuicaoCustoAux"));
    aux.AddField("id_item", FieldType::LargeInt);
    aux.AddField("produtopara", FieldType::String, 1);
    aux.AddField("Valor", FieldType::Float);
    aux.AddField("CodigoObjetoCusto", FieldType::String, 7);
    aux.AddField("CodigoContaContabil", FieldType::BCD).ReadOnly = true; // the target's own to fill
    aux.AddField("Dobro", FieldType::Float, 0, FieldKind::Calculated);
    aux.OnCalcFields += [](DataSet& ds) {
        ds.FieldByName("Dobro").SetAsFloat(ds.FieldByName("Valor").AsFloat() * 2);
    };
    aux.OnNewRecord += [](DataSet& ds) {
        ds.FieldByName("CodigoObjetoCusto").SetAsString("NOVO");
    };
    QStringList checked;
    aux.FieldByName("CodigoObjetoCusto").OnChange += [&](Field& f) {
        checked << f.AsString();
    };
    aux.Open();
    appendRow(aux, {{"id_item", 7}});
    QSignalSpy layout(&aux, &DataSet::layoutChanged);

    EXPECT_EQ(CopyRecords(d.m, aux), 4);
    EXPECT_EQ(layout.count(), 1); // the grid redraws once
    EXPECT_EQ(column(aux, "id_item"), QStringList({"7", "3", "3", "1", "1"}));
    EXPECT_EQ(column(aux, "produtopara"), QStringList({"", "3", "3", "1", "1"})); // cut to its size
    EXPECT_EQ(column(aux, "Valor"), QStringList({"", "0.75", "7.25", "25.5", "50"}));
    EXPECT_EQ(column(aux, "Dobro"), QStringList({"0", "1.5", "14.5", "51", "100"}));
    EXPECT_EQ(column(aux, "CodigoContaContabil"), QStringList({"", "", "", "", ""}));
    // A Null source value is not assigned: the new row keeps its default and no rule runs for it.
    EXPECT_EQ(column(aux, "CodigoObjetoCusto"), QStringList({"NOVO", "C3", "A1", "NOVO", "A1"}));
    EXPECT_EQ(checked, QStringList({"NOVO", "NOVO", "C3", "NOVO", "A1", "NOVO", "NOVO", "A1"}));
    EXPECT_EQ(aux.State(), DataSetState::Browse);
    EXPECT_EQ(aux.RecNo(), 5);
    // The source did not move.
    EXPECT_EQ(d.m.GetBookmark(), sourceAt);

    EXPECT_THROW(CopyRecords(aux, aux), DataSetError);
    MemDataSet closed;
    EXPECT_THROW(CopyRecords(closed, aux), DataSetError);
}

TEST(CopyRecords, AFailureLeavesTheTargetAsItWas) {
    Distribution d;
    MemDataSet aux;
    aux.AddField("id_item", FieldType::Integer);
    aux.AddField("Valor", FieldType::BCD);
    aux.Open();
    appendRow(aux, {{"id_item", 100}, {"Valor", dec("1")}});
    QStringList events;
    aux.AfterPost += [&](DataSet& ds) {
        events << "post " + ds.FieldByName("id_item").AsString();
    };
    aux.AfterDelete += [&](DataSet&) {
        events << "delete";
    };
    aux.AfterCancel += [&](DataSet&) {
        events << "cancel";
    };

    for (const char* where : {"BeforePost", "OnValidate"}) {
        SCOPED_TRACE(where);
        events.clear();
        core::ScopedEventHandle refusal;
        const auto refuse = [](const Field& valor) {
            if (valor.AsBCD() == D("7.25"))
                throw core::Exception(QStringLiteral("Valor recusado"));
        };
        if (QLatin1String(where) == QLatin1String("BeforePost"))
            refusal = aux.BeforePost += [&](DataSet& ds) {
                refuse(ds.FieldByName("Valor"));
            };
        else
            refusal = aux.FieldByName("Valor").OnValidate += refuse;
        EXPECT_THROW(CopyRecords(d.m, aux), core::Exception);
        EXPECT_EQ(aux.State(), DataSetState::Browse);
        EXPECT_EQ(column(aux, "id_item"), QStringList({"100"}));
        EXPECT_EQ(aux.FieldByName("id_item").AsInteger(), 100);
        EXPECT_EQ(events, QStringList({"post 1", "post 1", "post 2"})); // no delete or cancel event
        aux.Edit();                                                     // the table is usable
        aux.FieldByName("Valor").SetAsBCD(D("2"));
        aux.Post();
    }
}

class CopyIntoQueryTest : public testsupport::DbTest {};

TEST_F(CopyIntoQueryTest, RowsCopiedIntoACachedQueryAreWrittenByItsApply) {
    Sql("DROP TABLE IF EXISTS tst_custo");
    Sql("CREATE TABLE tst_custo (seq integer primary key, id_item integer not null, "
        "produtopara varchar(20), valor numeric(15,2), codigoobjetocusto varchar(7))");
    Distribution d;
    Query q;
    q.setObjectName("Q_Custo");
    q.SQL().Add("select seq, id_item, produtopara, valor, codigoobjetocusto from tst_custo");
    UpdateSql upd;
    upd.InsertSQL.Add(
        "insert into tst_custo values (:SEQ, :ID_ITEM, :PRODUTOPARA, :VALOR, :CODIGOOBJETOCUSTO)");
    q.SetUpdateObject(&upd);
    q.SetCachedUpdates(true);
    int seq = 0;
    q.OnNewRecord += [&](DataSet& ds) {
        ds.FieldByName("SEQ").SetAsInteger(++seq);
    };
    q.Open();

    EXPECT_EQ(CopyRecords(d.m, q), 5);
    EXPECT_EQ(Scalar("select count(*) from tst_custo"), "0"); // cached: nothing written yet
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_EQ(
        Scalar("select string_agg(seq || ':' || id_item || ':' || produtopara || ':' || valor || ':' || "
               "coalesce(codigoobjetocusto, '-'), ' ' order by seq) from tst_custo"),
        "1:1:10:50.00:A1 2:1:10:25.50:- 3:2:0020:10.00:B'2 4:3:30:7.25:A1 5:3:30:0.75:C3");

    // A refused row: nothing of the copy stays pending.
    q.BeforePost += [](DataSet& ds) {
        if (ds.FieldByName("ID_ITEM").AsInteger() == 3)
            throw core::Exception(QStringLiteral("Item recusado"));
    };
    EXPECT_THROW(CopyRecords(d.m, q), core::Exception);
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(q.RecordCount(), 5);
}

} // namespace
