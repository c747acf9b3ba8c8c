// What the benchmark programs do before their first figure.
#pragma once

#include "platform/core/Environment.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

// The application of a program that builds widgets: the local time zone pinned, the offscreen
// platform unless one is set, and the program's name. argc must outlive the application.
inline std::unique_ptr<QApplication> WidgetApplication(int& argc, char** argv, const char* name) {
    core::PinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(name));
    return app;
}

// The program's arguments, with five repetitions of each benchmark interleaved at random (so that a
// change in the machine's load touches a figure and its peer alike) and only their aggregates reported,
// unless repetitions are given.
inline std::vector<char*> RepeatedInterleaved(int argc, char** argv) {
    static std::string repetitions = "--benchmark_repetitions=5";
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    static std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args(argv, argv + argc);
    const bool given = std::any_of(args.begin(), args.end(),
                                   [](const char* a) { return std::strstr(a, "--benchmark_repetitions"); });
    if (!given)
        args.insert(args.end(), {repetitions.data(), interleave.data(), aggregates.data()});
    return args;
}

// Whether a test cluster is set (connInfo, as the test support names it, not empty); when not,
// says so on stderr.
inline bool ClusterGiven(const QString& connInfo) {
    if (!connInfo.isEmpty())
        return true;
    std::fprintf(stderr, "set XELPA_TEST_PGHOST / XELPA_TEST_PGPORT to a running test cluster\n");
    return false;
}

// The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg gives it.
inline std::string LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() < 3 ? std::string("?") : (parts[0] + ' ' + parts[1] + ' ' + parts[2]).toStdString();
}

// The console output, and each figure kept (the median of the repetitions when there are several,
// else the one run) so that an heir's Finalize can print ratios of a figure to its peer's.
class RatioReporterBase : public benchmark::ConsoleReporter {
public:
    // The load average beside the figures: at the start here, at the end in the heirs' ratio tables.
    bool ReportContext(const Context& context) override {
        std::printf("Load average at the start: %s\n", LoadAverage().c_str());
        return ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.error_occurred || (r.run_type != Run::RT_Iteration && !median))
                continue;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Iteration && m_fromMedian.count(name))
                continue;
            if (median)
                m_fromMedian.insert(name);
            m_time[name] = m_cpuTime ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
            const auto held = r.counters.find("held_MB");
            if (held != r.counters.end())
                m_held[name] = held->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

protected:
    // Prints the figure `mine` divided by the figure `peer`, when both ran.
    void ratio(const std::string& label, const std::string& mine, const std::string& peer) {
        const auto x = m_time.find(mine), y = m_time.find(peer);
        if (x != m_time.end() && y != m_time.end() && y->second > 0)
            std::printf("  %-56s %6.2f\n", label.c_str(), x->second / y->second);
    }

    std::map<std::string, double> m_time;
    std::map<std::string, double> m_held;
    // Ratios of CPU time instead of wall time: for work that waits on nothing (no server, no
    // disk), whose wall time on a shared machine mostly measures the other programs.
    bool m_cpuTime = false;

private:
    std::set<std::string> m_fromMedian;
};

// Runs the benchmarks into `reporter`. Unless the command line says otherwise: five repetitions of
// each, interleaved at random so that a change in the machine's load touches a figure and its peer
// alike, and the medians compared.
inline void RunWithMedians(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    std::vector<char*> args = RepeatedInterleaved(argc, argv);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// Runs a statement on a libpq session of the program's own; a failure ends the program.
inline void ExecOrDie(PGconn* conn, const QByteArray& sql) {
    std::unique_ptr<PGresult, decltype(&PQclear)> res(PQexec(conn, sql.constData()), &PQclear);
    const auto st = PQresultStatus(res.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(res.get()));
        std::exit(1);
    }
}

// The demo user on the cluster of `admin` (a superuser session): created without a login when missing,
// and a member of xelpa_user, as the installation makes it (the demo data grants the membership only
// to a user that exists when it is loaded).
inline void DemoUser(PGconn* admin) {
    ExecOrDie(admin, "DO $$BEGIN "
                     "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'xelpa_demo') THEN "
                     "CREATE ROLE xelpa_demo NOLOGIN; END IF; "
                     "IF NOT pg_has_role('xelpa_demo', 'xelpa_user', 'MEMBER') THEN "
                     "GRANT xelpa_user TO xelpa_demo; END IF; "
                     "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END$$");
}

// The connection text of one database of the test cluster.
inline QString ClusterConnInfo(const QString& database) {
    return testsupport::AdminConnInfo().replace(QStringLiteral("dbname=postgres"),
                                                QStringLiteral("dbname=") + database);
}

// A new database of the test cluster, named `prefix` and the process id, holding the template and
// the demo installation with `notas` demo invoices (the installation's own number when 0); its name.
inline QString CreateDemoDatabase(const char* prefix, int notas) {
    const QString name = QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(getpid());
    const QString templ = qEnvironmentVariable("XELPA_TEST_TEMPLATE", QStringLiteral("xelpa_template"));
    std::unique_ptr<PGconn, decltype(&PQfinish)> admin(
        PQconnectdb(testsupport::AdminConnInfo().toUtf8().constData()), &PQfinish);
    ExecOrDie(admin.get(),
              QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(name, templ).toUtf8());
    DemoUser(admin.get());
    std::unique_ptr<PGconn, decltype(&PQfinish)> demo(PQconnectdb(ClusterConnInfo(name).toUtf8().constData()),
                                                      &PQfinish);
    if (notas > 0)
        ExecOrDie(demo.get(), QStringLiteral("SET xelpa.demo_notas = '%1'").arg(notas).toUtf8());
    const QDir dir(QStringLiteral(XELPA_SOURCE_DIR "/db/demo"));
    for (const QString& file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            std::exit(1);
        ExecOrDie(demo.get(), f.readAll());
    }
    ExecOrDie(demo.get(), "ANALYZE");
    return name;
}

// Drops a database of the test cluster.
inline void DropDatabase(const QString& name) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> admin(
        PQconnectdb(testsupport::AdminConnInfo().toUtf8().constData()), &PQfinish);
    ExecOrDie(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name).toUtf8());
}

} // namespace bench
