// Opening the search dialog over a large statement: the dialog must show its first page as soon
// as the server gives the first block, whatever the result's size. The peer reads the same first
// block through a bare libpq cursor; the figure to read is the ratio.
// Run through the test cluster: XELPA_TEST_PGHOST/XELPA_TEST_PGPORT as ./test sets them.
#include "BenchStart.h"
#include "framework/U_PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ModalRunner.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"

#include <QToolButton>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

const char* kRows = "select g \"Código\", 'fornecedor ' || g \"Razão Social\", g * 1.5 \"Valor\", "
                    "localtimestamp(0) \"Data\" from generate_series(1, 100000) g";

void SearchDialogFirstPage(benchmark::State& state) {
    testsupport::SharedConnection();
    xelpa::TF_PesquisaGlobal5 dialog;
    ui::ScriptedModals modals;
    for (auto _ : state) {
        modals.Drive([&](QDialog&) {
            // The first page painted: the grid's visible rows read their values.
            benchmark::DoNotOptimize(dialog.DBGrid1->grab());
            dialog.B_Cancela->click();
        });
        benchmark::DoNotOptimize(dialog.Open(QString::fromUtf8(kRows), 1, 2, 3, xelpa::pgWordSearch));
    }
}
BENCHMARK(SearchDialogFirstPage)->Unit(benchmark::kMillisecond);

void BareCursorFirstBlock(benchmark::State& state) {
    PGconn* c = PQconnectdb(testsupport::TestConnInfo().toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        state.SkipWithError(PQerrorMessage(c));
        PQfinish(c);
        return;
    }
    // The least a client can do: a cursor inside a transaction, the first block, nothing kept.
    const QByteArray declare = QByteArray("declare c no scroll cursor for ") + kRows;
    for (auto _ : state) {
        PQclear(PQexec(c, "begin"));
        PQclear(PQexec(c, declare.constData()));
        PGresult* r = PQexec(c, "fetch 500 from c"); // the dataset's block
        for (int i = 0; i < PQntuples(r); ++i)
            benchmark::DoNotOptimize(PQgetvalue(r, i, 1));
        PQclear(r);
        PQclear(PQexec(c, "commit"));
    }
    PQfinish(c);
}
BENCHMARK(BareCursorFirstBlock)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const auto app = bench::WidgetApplication(argc, argv, "bench_search");
    if (!bench::ClusterGiven(testsupport::TestConnInfo()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    testsupport::DropTestDatabase();
    return 0;
}
