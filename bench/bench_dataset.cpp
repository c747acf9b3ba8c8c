// Opening a large list: the first screenful must come fast whatever the result's size.
// Run through the test cluster: XELPA_TEST_PGHOST/XELPA_TEST_PGPORT as ./test sets them.
#include "platform/core/Environment.h"
#include "platform/db/Query.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

const char* kRows = "select g id, 'fornecedor ' || g nome, g * 1.5 valor, localtimestamp(0) data "
                    "from generate_series(1, 100000) g";

void OpenAndReadFirst100(benchmark::State& state) {
    auto& db = testsupport::SharedConnection();
    for (auto _ : state) {
        db::Query q(nullptr, &db);
        q.SQL().Add(kRows);
        q.Open();
        for (int i = 0; i < 100 && !q.Eof(); ++i) {
            benchmark::DoNotOptimize(q.FieldByName("NOME").AsString());
            q.Next();
        }
        q.Close();
    }
}
BENCHMARK(OpenAndReadFirst100)->Unit(benchmark::kMillisecond);

void ReadAll100000(benchmark::State& state) {
    auto& db = testsupport::SharedConnection();
    for (auto _ : state) {
        db::Query q(nullptr, &db);
        q.SetFetchBlockSize(state.range(0));
        q.SQL().Add(kRows);
        q.Open();
        double sum = 0;
        for (; !q.Eof(); q.Next())
            sum += q.FieldByName("VALOR").AsFloat();
        benchmark::DoNotOptimize(sum);
        q.Close();
    }
}
BENCHMARK(ReadAll100000)->Arg(500)->Arg(5000)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    core::PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_dataset"));
    if (testsupport::TestConnInfo().isEmpty()) {
        fprintf(stderr, "set XELPA_TEST_PGHOST / XELPA_TEST_PGPORT to a running test cluster\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    testsupport::DropTestDatabase();
    return 0;
}
