// The in-memory table with 10,000 rows of an importer's item grid (code, description, quantity,
// unit price, value, date): loading them through Append/field/Post (plain, sorted, under a grid
// model; 1,000 and 10,000 rows, so that the growth shows whether a row costs the same however many
// there are), and scrolling them, First..Next to Eof reading every field, and through the grid
// model's data() of every cell, page by page as a grid shows them. Peers in the same program: a
// std::vector of the same rows, the same texts made from it on every ask, and a QStandardItemModel
// whose cells hold those texts. And the cost of a value written through its field into a row as
// wide as an item grid, beside a QVector<QVariant> write. Every run ends with the ratios to the
// peers, the figures to read.
// Needs no database.
#include "BenchStart.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/DataSetModel.h"

#include <QStandardItemModel>
#include <array>
#include <benchmark/benchmark.h>
#include <span>
#include <thread>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kPage = 30; // rows a grid shows at once

struct Row {
    int id;
    QString code;
    QString description;
    core::Decimal quantity;
    core::Decimal price;
    core::Decimal value;
    QDate date;
};

// The same rows for every side, made once.
const std::vector<Row>& source() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> out;
        out.reserve(kRows);
        for (int i = 1; i <= kRows; ++i) {
            const core::Decimal quantity = core::Decimal::FromString(QString::number(i % 97) + ".125");
            const core::Decimal price = core::Decimal::FromString(QString::number(i % 31) + ".9");
            out.push_back({i, QStringLiteral("P%1").arg(i * 7919 % 10007),
                           QStringLiteral("Corte bovino resfriado lote %1").arg(i), quantity, price,
                           (quantity * price).Round(2, core::RoundingMode::HalfEven),
                           QDate(2026, 1, 1).addDays(i % 365)});
        }
        return out;
    }();
    return rows;
}

void declare(db::MemDataSet& m) {
    m.AddField(QStringLiteral("id_item"), db::FieldType::Integer);
    m.AddField(QStringLiteral("ProdutoDe"), db::FieldType::String, 20);
    m.AddField(QStringLiteral("ProdutoDescricao"), db::FieldType::String, 40);
    m.AddField(QStringLiteral("ProdutoQtde"), db::FieldType::BCD).DisplayFormat =
        QStringLiteral("#,###,##0.00");
    m.AddField(QStringLiteral("ProdutoUnitario"), db::FieldType::BCD).DisplayFormat =
        QStringLiteral("###,###,###,##0.00");
    m.AddField(QStringLiteral("ProdutoValor"), db::FieldType::BCD).DisplayFormat =
        QStringLiteral("###,###,###,##0.00");
    m.AddField(QStringLiteral("DataEmissao"), db::FieldType::Date);
}

// The table's fields, looked up once.
struct Fields {
    explicit Fields(db::MemDataSet& m)
        : id(m.FieldByName(QStringLiteral("id_item")))
        , code(m.FieldByName(QStringLiteral("ProdutoDe")))
        , description(m.FieldByName(QStringLiteral("ProdutoDescricao")))
        , quantity(m.FieldByName(QStringLiteral("ProdutoQtde")))
        , price(m.FieldByName(QStringLiteral("ProdutoUnitario")))
        , value(m.FieldByName(QStringLiteral("ProdutoValor")))
        , date(m.FieldByName(QStringLiteral("DataEmissao"))) {}
    db::Field &id, &code, &description, &quantity, &price, &value, &date;
};

// Loads the first `rows` rows.
void load(db::MemDataSet& m, int rows = kRows) {
    Fields f(m);
    for (const Row& r : std::span(source()).first(size_t(rows))) {
        m.Append();
        f.id.SetAsInteger(r.id);
        f.code.SetAsString(r.code);
        f.description.SetAsString(r.description);
        f.quantity.SetAsBCD(r.quantity);
        f.price.SetAsBCD(r.price);
        f.value.SetAsBCD(r.value);
        f.date.SetAsDate(r.date);
        m.Post();
    }
}

// The texts a grid shows for a row, cell by cell.
std::array<QString, 7> shownTexts(const Row& r) {
    const auto number = [](const core::Decimal& d, const char* mask) {
        return db::FormatNumber(QLatin1String(mask), QVariant::fromValue(d));
    };
    return {QString::number(r.id),
            r.code,
            r.description,
            number(r.quantity, "#,###,##0.00"),
            number(r.price, "###,###,###,##0.00"),
            number(r.value, "###,###,###,##0.00"),
            r.date.toString(QStringLiteral("dd/MM/yyyy"))};
}

// The peer grid: its cells hold the texts shown, made once.
void fillPeerModel(QStandardItemModel& model) {
    model.setColumnCount(7);
    for (const Row& r : source()) {
        QList<QStandardItem*> items;
        for (const QString& text : shownTexts(r))
            items << new QStandardItem(text);
        model.appendRow(items);
    }
}

// ---------------------------------------------------------------- loading

// state.range(0): 0 plain, 1 sorted by the supplier's code (each row posted into its place),
// 2 watched by a grid model; state.range(1): rows.
void Load_MemDataSet(benchmark::State& state) {
    for (auto _ : state) {
        db::MemDataSet m;
        declare(m);
        m.Open();
        if (state.range(0) == 1)
            m.SetIndexFieldNames(QStringLiteral("ProdutoDe"));
        ui::DataSetModel model;
        if (state.range(0) == 2)
            model.SetDataSet(&m);
        load(m, int(state.range(1)));
        benchmark::DoNotOptimize(m.RecordCount());
    }
}
BENCHMARK(Load_MemDataSet)->ArgsProduct({{0, 1, 2}, {1000, kRows}})->Unit(benchmark::kMillisecond);

void Load_Vector(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Row> rows;
        for (const Row& r : source())
            rows.push_back(r);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(Load_Vector)->Unit(benchmark::kMillisecond);

void Load_StandardItemModel(benchmark::State& state) {
    for (auto _ : state) {
        QStandardItemModel model;
        fillPeerModel(model);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(Load_StandardItemModel)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- scrolling

// The loaded table the scrolling benchmarks read, made by main.
db::MemDataSet* g_table = nullptr;

db::MemDataSet& loadedTable() {
    return *g_table;
}

// First..Next to Eof, every field read as a program reads it.
void Scroll_MemDataSet(benchmark::State& state) {
    db::MemDataSet& m = loadedTable();
    Fields f(m);
    for (auto _ : state) {
        core::Decimal total;
        qint64 n = 0;
        for (m.First(); !m.Eof(); m.Next()) {
            n += f.id.AsInteger() + f.code.AsString().size() + f.description.AsString().size() +
                 f.date.AsDate().day();
            total += f.quantity.AsBCD() + f.price.AsBCD() + f.value.AsBCD();
        }
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(Scroll_MemDataSet)->Unit(benchmark::kMillisecond);

void Scroll_Vector(benchmark::State& state) {
    const std::vector<Row>& rows = source();
    for (auto _ : state) {
        core::Decimal total;
        qint64 n = 0;
        for (const Row& r : rows) {
            n += r.id + r.code.size() + r.description.size() + r.date.day();
            total += r.quantity + r.price + r.value;
        }
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(Scroll_Vector)->Unit(benchmark::kMillisecond);

// The display text of every cell, a page at a time, as a grid scrolled to the end asks for them.
qint64 showEveryCell(const QAbstractItemModel& model) {
    qint64 chars = 0;
    const int rows = model.rowCount(), columns = model.columnCount();
    for (int first = 0; first < rows; first += kPage)
        for (int row = first; row < std::min(rows, first + kPage); ++row)
            for (int column = 0; column < columns; ++column)
                chars += model.data(model.index(row, column), Qt::DisplayRole).toString().size();
    return chars;
}

void Scroll_GridModel(benchmark::State& state) {
    ui::DataSetModel model;
    model.SetDataSet(&loadedTable());
    for (auto _ : state)
        benchmark::DoNotOptimize(showEveryCell(model));
}
BENCHMARK(Scroll_GridModel)->Unit(benchmark::kMillisecond);

void Scroll_StandardItemModel(benchmark::State& state) {
    QStandardItemModel model;
    fillPeerModel(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(showEveryCell(model));
}
BENCHMARK(Scroll_StandardItemModel)->Unit(benchmark::kMillisecond);

// The same texts made from the rows on every ask, as the grid model makes them: what is left of
// the grid's figure beside this one is the dataset's and the model's own work.
void Scroll_VectorFormatted(benchmark::State& state) {
    const std::vector<Row>& rows = source();
    for (auto _ : state) {
        qint64 chars = 0;
        for (const Row& r : rows)
            for (const QString& text : shownTexts(r))
                chars += text.size();
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(Scroll_VectorFormatted)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- writing values

// One row as wide as an importer's item grid (texts of a size, decimals of scale 2, integers), every
// value written through its field into the insert buffer, as the item mapping writes a row
// (state.range(0) 1: a tenth of the fields with a rule, an OnValidate and an OnChange that count
// their calls). The peer writes the same values, the decimals rounded to the column's scale, into a
// QVector<QVariant>.
constexpr int kWideFields = 60;

struct WideValues {
    std::vector<QString> texts;
    std::vector<core::Decimal> decimals;
    std::vector<qint64> integers;
};

const WideValues& wideValues() {
    static const WideValues values = [] {
        WideValues v;
        for (int i = 0; i < kWideFields; ++i) {
            v.texts.push_back(QStringLiteral("Valor %1 do item").arg(i));
            v.decimals.push_back(core::Decimal::FromString(QStringLiteral("%1.2375").arg(i * 37)));
            v.integers.push_back(i * 1009);
        }
        return v;
    }();
    return values;
}

db::FieldType wideType(int i) {
    return i % 3 == 0 ? db::FieldType::String : i % 3 == 1 ? db::FieldType::BCD : db::FieldType::Integer;
}

void Write_MemDataSet(benchmark::State& state) {
    db::MemDataSet m;
    for (int i = 0; i < kWideFields; ++i)
        m.AddField(QStringLiteral("Campo%1").arg(i), wideType(i),
                   wideType(i) == db::FieldType::String ? 60 : 0)
            .SetPrecision(15, 2);
    qint64 calls = 0;
    if (state.range(0) == 1)
        for (int i = 0; i < kWideFields; i += 10) {
            m.Fields(i).OnValidate += [&calls](db::Field&) {
                ++calls;
            };
            m.Fields(i).OnChange += [&calls](db::Field&) {
                ++calls;
            };
        }
    m.Open();
    m.Append();
    const WideValues& v = wideValues();
    for (auto _ : state)
        for (int i = 0; i < kWideFields; ++i) {
            db::Field& f = m.Fields(i);
            switch (wideType(i)) {
            case db::FieldType::String:
                f.SetAsString(v.texts[size_t(i)]);
                break;
            case db::FieldType::BCD:
                f.SetAsBCD(v.decimals[size_t(i)]);
                break;
            default:
                f.SetAsInteger(v.integers[size_t(i)]);
            }
        }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * kWideFields);
}
BENCHMARK(Write_MemDataSet)->Arg(0)->Arg(1);

void Write_Vector(benchmark::State& state) {
    QVector<QVariant> row(kWideFields);
    const WideValues& v = wideValues();
    for (auto _ : state) {
        for (int i = 0; i < kWideFields; ++i) {
            switch (wideType(i)) {
            case db::FieldType::String:
                row[i] = QVariant(v.texts[size_t(i)]);
                break;
            case db::FieldType::BCD:
                row[i] =
                    QVariant::fromValue(v.decimals[size_t(i)].Round(2, core::RoundingMode::HalfAwayFromZero));
                break;
            default:
                row[i] = QVariant(v.integers[size_t(i)]);
            }
        }
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * kWideFields);
}
BENCHMARK(Write_Vector);

class RatioReporter : public bench::RatioReporterBase {
public:
    RatioReporter() { m_cpuTime = true; }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios of CPU time (in-memory table / peer; below 1 is faster), %u cores\n",
                    std::thread::hardware_concurrency());
        static_assert(kRows == 10000);
        const std::string all = "/10000";
        ratio("load 10,000 rows / std::vector", "Load_MemDataSet/0" + all, "Load_Vector");
        ratio("load 10,000 rows / QStandardItemModel", "Load_MemDataSet/0" + all, "Load_StandardItemModel");
        ratio("load 10,000 rows sorted / QStandardItemModel", "Load_MemDataSet/1" + all,
              "Load_StandardItemModel");
        ratio("load 10,000 rows under a grid model / QStandardItemModel", "Load_MemDataSet/2" + all,
              "Load_StandardItemModel");
        // Ten times the rows: about 10 when a row costs the same however many there are.
        for (const char* mode : {"0", "1", "2"}) {
            const std::string name = std::string("Load_MemDataSet/") + mode;
            ratio(std::string("growth 1,000 -> 10,000 rows, load ") + mode, name + all, name + "/1000");
        }
        ratio("First..Next, every field / std::vector", "Scroll_MemDataSet", "Scroll_Vector");
        ratio("grid data() of every cell / QStandardItemModel", "Scroll_GridModel",
              "Scroll_StandardItemModel");
        ratio("grid data() of every cell / texts made from a vector", "Scroll_GridModel",
              "Scroll_VectorFormatted");
        ratio("a value written through its field / into a QVector<QVariant>", "Write_MemDataSet/0",
              "Write_Vector");
        ratio("the same, a tenth of the fields with a rule / QVector<QVariant>", "Write_MemDataSet/1",
              "Write_Vector");
    }
};

} // namespace

int main(int argc, char** argv) {
    const auto app = bench::WidgetApplication(argc, argv, "bench_memdataset");
    db::MemDataSet table;
    declare(table);
    table.Open();
    load(table);
    g_table = &table;
    RatioReporter reporter;
    bench::RunWithMedians(argc, argv, reporter);
    return 0;
}
