// The register of inbound invoices on 100,000 demo invoices: opening its list and reading the first
// page, a search by access key, and a company/state/period filter, each through the register's own
// search and beside the same statement and parameters through bare libpq, kept prepared as the
// register keeps it (prepared once on the peer's session, then run with the values) and read as the
// register reads a kept list's first page: the statement limited to a page and one row, or, for a
// list longer than a page, to the rows of the register's first screen.
//
// Run through the test cluster (XELPA_TEST_PGHOST/XELPA_TEST_PGPORT as ./test sets them): the
// program builds the demo installation with 100,000 invoices once (about half a minute), or takes
// the database XELPA_BENCH_DEMO_DB of that cluster when it already holds them (built with
// `PGOPTIONS='-c xelpa.demo_notas=100000' db/cluster.sh demo DIR NAME`; the demo user is made here when
// the cluster has none). Five repetitions of each, interleaved at random, unless
// --benchmark_repetitions is given; medians compared.
#include "BenchStart.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "platform/db/Query.h"
#include "platform/db/SqlParser.h"
#include "platform/ui/DBLookupComboBox.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The demo installation with 100,000 invoices; its name.
QString demoDatabase() {
    const QString given = qEnvironmentVariable("XELPA_BENCH_DEMO_DB");
    if (given.isEmpty())
        return bench::CreateDemoDatabase("b_register", 100000);
    std::unique_ptr<PGconn, decltype(&PQfinish)> admin(
        PQconnectdb(testsupport::AdminConnInfo().toUtf8().constData()), &PQfinish);
    bench::DemoUser(admin.get());
    return given;
}

// The register, shown as the demo user sees it.
struct Registro {
    xelpa::TF_Nota_Entrada_Novo form;
    Registro() { form.show(); }

    void Abertura() {
        form.Combo_Empresa->SetKeyValue(1);
        form.ComboCampo->setCurrentText(QStringLiteral("Documento"));
        form.Word_Search->clear();
        form.DataInicialEd->setDate(QDate::currentDate().addDays(-60));
        form.DataFinalEd->setDate(QDate::currentDate());
        for (QCheckBox* b : {form.CkbFechadas, form.CkbCanceladas, form.CkbDenegadas})
            b->setChecked(false);
    }
    void PorChave(const QString& chave) {
        Abertura();
        form.ComboCampo->setCurrentText(QStringLiteral("Chave de Acesso"));
        form.ComboOperador->setCurrentText(QStringLiteral("="));
        form.Word_Search->setText(chave);
    }
    void EmpresaSituacaoPeriodo() {
        Abertura();
        form.Combo_Empresa->SetKeyValue(2);
        for (QCheckBox* b : {form.CkbFechadas, form.CkbCanceladas, form.CkbDenegadas})
            b->setChecked(true);
        form.DataInicialEd->setDate(QDate::currentDate().addDays(-365));
        form.DataFinalEd->setDate(QDate::currentDate().addDays(-180));
    }
    // Runs the search and reads the first page the grid shows.
    int Pesquisa() {
        form.btnLocalizaClick();
        return form.Q_Nota_Entrada->LoadedRowCount();
    }
};

Registro* g_registro = nullptr;
QString g_chave;

// The same statement and parameters as the register's last search, through bare libpq: the first
// page, by the statement limited to a page and one row (the register's page; a longer list's first
// screen, as many rows as the register shows first), prepared once on the peer's session.
struct Libpq {
    QByteArray sql;
    std::vector<QByteArray> values;
    std::vector<Oid> types;

    explicit Libpq(db::Query& q) {
        const db::ParsedSql parsed = db::ParseSql(q.SQL().Text());
        // A list longer than a page is read by the register through a cursor, its first screen first:
        // the peer reads as many rows.
        const int limit = q.CanFetchMore() ? q.LoadedRowCount() : 501;
        sql = "SELECT * FROM (" + parsed.text.toUtf8() + "\n) pagina LIMIT " + QByteArray::number(limit);
        for (const QString& name : parsed.names) {
            const db::Param& p = q.ParamByName(name);
            switch (p.DataType()) {
            case db::ParamType::Float:
            case db::ParamType::BCD:
                types.push_back(1700);
                values.push_back(p.AsBCD().ToString().toUtf8());
                break;
            case db::ParamType::Integer:
                types.push_back(20);
                values.push_back(QByteArray::number(p.AsInteger()));
                break;
            case db::ParamType::Date:
                types.push_back(1082);
                values.push_back(p.AsDateTime().date().toString(Qt::ISODate).toUtf8());
                break;
            default:
                types.push_back(0);
                values.push_back(p.AsString().toUtf8());
                break;
            }
            if (p.IsNull())
                values.back() = QByteArray();
        }
    }
    // The statement's name on the session, prepared the first time its text runs there.
    std::string Prepared(PGconn* conn) const {
        static std::map<QByteArray, std::string> names;
        auto [it, added] = names.try_emplace(sql, "bench_page_" + std::to_string(names.size()));
        if (added) {
            ResultPtr p(PQprepare(conn, it->second.c_str(), sql.constData(), int(types.size()), types.data()),
                        &PQclear);
            if (PQresultStatus(p.get()) != PGRES_COMMAND_OK) {
                fprintf(stderr, "%s\n", PQresultErrorMessage(p.get()));
                std::exit(1);
            }
        }
        return it->second;
    }
    int FirstPage(PGconn* conn, const std::string& name) const {
        std::vector<const char*> v;
        for (const QByteArray& b : values)
            v.push_back(b.isNull() ? nullptr : b.constData());
        ResultPtr r(PQexecPrepared(conn, name.c_str(), int(v.size()), v.data(), nullptr, nullptr, 0),
                    &PQclear);
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            fprintf(stderr, "%s\n", PQresultErrorMessage(r.get()));
            std::exit(1);
        }
        return std::min(PQntuples(r.get()), 500);
    }
};

PGconn* libpqConnection() {
    static std::unique_ptr<PGconn, decltype(&PQfinish)> conn(
        PQconnectdb(testsupport::TestConnInfo().toUtf8().constData()), &PQfinish);
    bench::ExecOrDie(conn.get(), "SET SESSION AUTHORIZATION xelpa_demo");
    bench::ExecOrDie(conn.get(), "SELECT xelpa_pkg_xelpa.set_empresa(1)");
    return conn.get();
}

template <class Prepara> void viaRegistro(benchmark::State& state, Prepara prepara) {
    prepara(*g_registro);
    int rows = 0;
    for (auto _ : state)
        rows = g_registro->Pesquisa();
    state.counters["rows"] = rows;
}

template <class Prepara> void viaLibpq(benchmark::State& state, Prepara prepara) {
    prepara(*g_registro);
    g_registro->Pesquisa();
    const Libpq peer(*g_registro->form.Q_Nota_Entrada);
    PGconn* conn = libpqConnection();
    const std::string name = peer.Prepared(conn);
    int rows = 0;
    for (auto _ : state)
        rows = peer.FirstPage(conn, name);
    state.counters["rows"] = rows;
}

auto abertura = [](Registro& r) {
    r.Abertura();
};
auto porChave = [](Registro& r) {
    r.PorChave(g_chave);
};
auto filtro = [](Registro& r) {
    r.EmpresaSituacaoPeriodo();
};

void OpenFirstPage_Register(benchmark::State& s) {
    viaRegistro(s, abertura);
}
void OpenFirstPage_Libpq(benchmark::State& s) {
    viaLibpq(s, abertura);
}
void KeySearch_Register(benchmark::State& s) {
    viaRegistro(s, porChave);
}
void KeySearch_Libpq(benchmark::State& s) {
    viaLibpq(s, porChave);
}
void CompanyStatePeriod_Register(benchmark::State& s) {
    viaRegistro(s, filtro);
}
void CompanyStatePeriod_Libpq(benchmark::State& s) {
    viaLibpq(s, filtro);
}
BENCHMARK(OpenFirstPage_Register)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenFirstPage_Libpq)->Unit(benchmark::kMillisecond);
BENCHMARK(KeySearch_Register)->Unit(benchmark::kMillisecond);
BENCHMARK(KeySearch_Libpq)->Unit(benchmark::kMillisecond);
BENCHMARK(CompanyStatePeriod_Register)->Unit(benchmark::kMillisecond);
BENCHMARK(CompanyStatePeriod_Libpq)->Unit(benchmark::kMillisecond);

// The console output, then each search through the register divided by its peer.
class RatioReporter : public bench::RatioReporterBase {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (register / bare libpq; below 1 is faster), load average %s\n",
                    bench::LoadAverage().c_str());
        for (const char* busca : {"OpenFirstPage", "KeySearch", "CompanyStatePeriod"})
            ratio(busca, std::string(busca) + "_Register", std::string(busca) + "_Libpq");
    }
};

} // namespace

int main(int argc, char** argv) {
    const auto app = bench::WidgetApplication(argc, argv, "bench_register");
    if (!bench::ClusterGiven(testsupport::AdminConnInfo()))
        return 1;
    // The program's database is a copy of the 100,000-invoice demo.
    const QString demo = demoDatabase();
    qputenv("XELPA_TEST_TEMPLATE", demo.toUtf8());
    db::Connection& db = testsupport::SharedConnection();
    db.Exec(QStringLiteral("SET SESSION AUTHORIZATION xelpa_demo"));
    db.Exec(QStringLiteral("SELECT xelpa_pkg_xelpa.set_empresa(1)"));
    {
        db::Query q;
        q.SQL().SetText(
            QStringLiteral("SELECT chave_acesso_nfe FROM xelpa_mat.nota_entrada WHERE codigo_empresa = 1 "
                           "AND situacao = 'F' AND chave_acesso_nfe IS NOT NULL "
                           "ORDER BY sequencial_nota_entrada LIMIT 1"));
        q.Open();
        g_chave = q.Fields(0).AsString();
    }
    {
        Registro registro;
        g_registro = &registro;
        std::vector<char*> args = bench::RepeatedInterleaved(argc, argv);
        int count = int(args.size());
        benchmark::Initialize(&count, args.data());
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_registro = nullptr;
    }
    testsupport::DropTestDatabase();
    if (qEnvironmentVariableIsEmpty("XELPA_BENCH_DEMO_DB"))
        bench::DropDatabase(demo);
    return 0;
}
