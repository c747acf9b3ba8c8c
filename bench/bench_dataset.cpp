// Speed and memory of the dataset layer beside its peers, on the same 100,000-row result (integer,
// text, numeric, timestamp) from a generated series and from a table: bare libpq (a cursor in a
// transaction, the same in one round trip, single-row mode, the whole result, COPY out with the
// same conversions, pipeline mode, COPY in) and Qt's PostgreSQL driver.
// Every run ends with a table of ratios to the peers, the figures to read.
// Run through a test cluster: XELPA_TEST_PGHOST/XELPA_TEST_PGPORT as ./test sets them.
#include "BenchStart.h"
#include "platform/core/Environment.h"
#include "platform/db/Query.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <malloc.h>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Both texts give the same four columns in the same order, which the libpq and Qt peers rely on by
// reading them by number, 0 to 3. The row of g = 2 is 2, 'fornecedor 2', 3.0 and two minutes
// before now. The precision 0 of localtimestamp keeps fractions of a second out, so the time's ISO
// text is the 19 characters that textTimestamp cuts up.
const char* kSeries = "select g id, 'fornecedor ' || g nome, g * 1.5 valor, "
                      "localtimestamp(0) - g * interval '1 minute' data from generate_series(1, 100000) g";
// No order is asked for; the sum in Soma comes out the same whatever order the rows arrive in.
const char* kTable = "select id, nome, valor, data from bench_linha";
// Also the stride of nextApplyBase and the base of the result count in Apply_LibpqPipeline, which
// both follow a change here.
const int kApplyRows = 1000;

// ---------------------------------------------------------------- bare libpq

struct PgConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct PgResultCloser {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultCloser>;

// A libpq session of its own on the benchmark's database, opened once.
PGconn* peer() {
    static std::unique_ptr<PGconn, PgConnCloser> conn;
    // The session opens at the first call. The benchmarks call this before their loops, so
    // connecting stays out of the timed figures and out of the heap readings.
    if (!conn) {
        conn.reset(PQconnectdb(testsupport::TestConnInfo().toUtf8().constData()));
        // PQconnectdb hands back an object for a failed connection too, so the status has to be
        // asked.
        if (PQstatus(conn.get()) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn.get()));
    }
    return conn.get();
}

// Runs one command and hands its result to the caller, who owns it. PGRES_COPY_IN passes because
// Apply_Copy starts its COPY here; a COPY out does not, so ReadAll_LibpqCopy calls PQexec itself.
PgResult run(PGconn* c, const std::string& sql) {
    PgResult r(PQexec(c, sql.c_str()));
    const auto st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_COPY_IN)
        throw std::runtime_error(PQresultErrorMessage(r.get()));
    return r;
}

// Runs once, before any benchmark. The table keeps the rows of one evaluation of the series, so
// its timestamps stay fixed while those of the series move with each query.
void setUpTables() {
    testsupport::ExecSql(QStringLiteral("CREATE TABLE bench_linha AS %1").arg(QLatin1String(kSeries)));
    // A statement of its own, since VACUUM cannot run inside a transaction block. The first reads
    // then find a table already vacuumed and with statistics.
    testsupport::ExecSql(QStringLiteral("VACUUM ANALYZE bench_linha"));
    testsupport::ExecSql(QStringLiteral("CREATE TABLE bench_apply (id integer primary key, nome varchar(40), "
                                        "valor numeric(15,2), data timestamp(0))"));
}

// Ids never used by an earlier iteration, so no table is emptied between runs.
int nextApplyBase() {
    // One counter for the three apply benchmarks, so their ids never meet in the primary key: the
    // first call gives 1000 (ids 1000 to 1999), the second 2000. All ids are above zero, which the
    // empty select of Apply_Dataset relies on.
    static int base = 0;
    base += kApplyRows;
    return base;
}

// Heap bytes in use (every arena and the blocks mapped on their own).
size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// ---------------------------------------------------------------- first page

void FirstPage_Dataset(benchmark::State& state, const char* sql) {
    auto& db = testsupport::SharedConnection();
    for (auto _ : state) {
        // The query is made anew in each iteration, so its construction, opening, field lookup and
        // closing are all part of the figure.
        db::Query q(nullptr, &db);
        q.SQL().Add(QString::fromLatin1(sql));
        q.Open();
        // The rows a screen shows: never a step past the last of them, as the peer stops there too.
        db::Field& nome = q.FieldByName("NOME");
        for (int i = 0; i < 100 && !q.Eof(); ++i) {
            benchmark::DoNotOptimize(nome.AsString());
            if (i < 99)
                q.Next();
        }
        q.Close();
    }
}
// The capture's name becomes part of the benchmark's, here FirstPage_Dataset/series. RatioReporter
// looks the figures up by these exact names, and a name it does not find just leaves its line out
// of the table.
BENCHMARK_CAPTURE(FirstPage_Dataset, series, kSeries)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstPage_Dataset, table, kTable)->Unit(benchmark::kMillisecond);

void FirstPage_LibpqCursor(benchmark::State& state, const char* sql) {
    PGconn* c = peer();
    for (auto _ : state) {
        // A cursor declared without HOLD lives only inside a transaction. With the begin, the
        // declaration, the fetch, the close and the commit each sent alone, an iteration costs
        // five round trips.
        run(c, "BEGIN");
        run(c, std::string("DECLARE c NO SCROLL CURSOR FOR ") + sql);
        PgResult r = run(c, "FETCH 100 FROM c");
        // The fetched rows are already in the client, so reading them needs no further trip.
        // Column 1 is the name, the same column the dataset benchmark reads.
        for (int i = 0; i < PQntuples(r.get()); ++i)
            benchmark::DoNotOptimize(
                QString::fromUtf8(PQgetvalue(r.get(), i, 1), PQgetlength(r.get(), i, 1)));
        // Frees the name c, which the next iteration declares again on the same session.
        run(c, "CLOSE c");
        run(c, "COMMIT");
    }
}
BENCHMARK_CAPTURE(FirstPage_LibpqCursor, series, kSeries)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstPage_LibpqCursor, table, kTable)->Unit(benchmark::kMillisecond);

// The floor of a first page through a cursor: the transaction, the cursor, its first rows, its close
// and the commit sent together, one round trip.
void FirstPage_LibpqOneTrip(benchmark::State& state, const char* sql) {
    PGconn* c = peer();
    const std::string trip =
        std::string("BEGIN; DECLARE c NO SCROLL CURSOR FOR ") + sql + "; FETCH 100 FROM c; CLOSE c; COMMIT";
    for (auto _ : state) {
        // The simple query protocol takes several statements in one text and answers with one
        // result for each, five here. Only the FETCH brings rows; for the others PQntuples is 0
        // and the inner loop does nothing.
        if (!PQsendQuery(c, trip.c_str()))
            throw std::runtime_error(PQerrorMessage(c));
        // Reads on until PQgetResult gives null: the session takes no new command before that, and
        // the next iteration sends one at once.
        while (PgResult r{PQgetResult(c)}) {
            const auto st = PQresultStatus(r.get());
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
                throw std::runtime_error(PQresultErrorMessage(r.get()));
            for (int i = 0; i < PQntuples(r.get()); ++i)
                benchmark::DoNotOptimize(
                    QString::fromUtf8(PQgetvalue(r.get(), i, 1), PQgetlength(r.get(), i, 1)));
        }
    }
}
BENCHMARK_CAPTURE(FirstPage_LibpqOneTrip, series, kSeries)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstPage_LibpqOneTrip, table, kTable)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- reading every row

// Every row's four columns, each converted to its type (integer, text, floating point, date and time),
// folded into one number so that nothing is optimised away. Fields and columns are found once.
struct Soma {
    // Needs 64 bits: the ids 1 to 100,000 alone add up to 5,000,050,000.
    qint64 n = 0;
    // Uses something of each column, so no conversion can be dropped: id 2, 'fornecedor 2' (12
    // characters), 3.0 and a time at minute 41 add 2 + 12 + 3 + 41 = 58.
    void add(qint64 id, const QString& nome, double valor, const QDateTime& data) {
        n += id + nome.size() + qint64(valor) + data.time().minute();
    }
};

// The hand-written conversions of a libpq peer: straight from the text, as a program without a dataset
// layer writes them.
qint64 textInteger(const char* s, int len) {
    qint64 v = 0;
    std::from_chars(s, s + len, v);
    return v;
}
double textFloat(const char* s, int len) {
    double v = 0;
    std::from_chars(s, s + len, v);
    return v;
}
// Expects exactly n decimal digits and checks none of them: "2026" goes through 2, 20 and 202 to
// 2026.
int digits(const char* s, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}
// Expects the ISO form, as in 2026-12-17 10:30:00: the year at 0, month at 5, day at 8, hour at
// 11, minute at 14 and second at 17, the separators skipped. Anything after the 19th character is
// ignored, and a shorter text, such as the empty one of a null, gives an invalid date.
QDateTime textTimestamp(const char* s, int len) {
    if (len < 19)
        return {};
    return QDateTime(QDate(digits(s, 4), digits(s + 5, 2), digits(s + 8, 2)),
                     QTime(digits(s + 11, 2), digits(s + 14, 2), digits(s + 17, 2)));
}
// Serves both libpq reads that hold a PGresult: single-row mode passes row 0 of each small result,
// the whole read every row of its one result. The columns arrive as text, since both queries go by
// the simple protocol.
void addRow(Soma& soma, const PGresult* r, int row) {
    soma.add(textInteger(PQgetvalue(r, row, 0), PQgetlength(r, row, 0)),
             QString::fromUtf8(PQgetvalue(r, row, 1), PQgetlength(r, row, 1)),
             textFloat(PQgetvalue(r, row, 2), PQgetlength(r, row, 2)),
             textTimestamp(PQgetvalue(r, row, 3), PQgetlength(r, row, 3)));
}

void ReadAll_Dataset(benchmark::State& state, const char* sql) {
    auto& db = testsupport::SharedConnection();
    for (auto _ : state) {
        db::Query q(nullptr, &db);
        // The block size is the benchmark's argument and is set before the query opens. It also
        // ends the benchmark's name, as in ReadAll_Dataset/table/500, where Finalize expects it.
        q.SetFetchBlockSize(int(state.range(0)));
        q.SQL().Add(QString::fromLatin1(sql));
        q.Open();
        db::Field& id = q.FieldByName("ID");
        db::Field& nome = q.FieldByName("NOME");
        db::Field& valor = q.FieldByName("VALOR");
        db::Field& data = q.FieldByName("DATA");
        Soma soma;
        for (; !q.Eof(); q.Next())
            soma.add(id.AsInteger(), nome.AsString(), valor.AsFloat(), data.AsDateTime());
        benchmark::DoNotOptimize(soma.n);
        q.Close();
    }
}
BENCHMARK_CAPTURE(ReadAll_Dataset, series, kSeries)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAll_Dataset, table, kTable)->Arg(500)->Arg(5000)->Arg(0)->Unit(benchmark::kMillisecond);

void ReadAll_LibpqSingleRow(benchmark::State& state, const char* sql) {
    PGconn* c = peer();
    for (auto _ : state) {
        // Single-row mode can be chosen only after the query is sent and before its first result
        // is read.
        if (!PQsendQuery(c, sql) || !PQsetSingleRowMode(c))
            throw std::runtime_error(PQerrorMessage(c));
        Soma soma;
        // Each row comes as a PGresult of its own, freed before the next is taken, so the client
        // never holds the whole set. After the last row comes a result with no rows and another
        // status, which the test passes over.
        while (PgResult r{PQgetResult(c)}) {
            if (PQresultStatus(r.get()) == PGRES_SINGLE_TUPLE)
                addRow(soma, r.get(), 0);
        }
        benchmark::DoNotOptimize(soma.n);
    }
}
BENCHMARK_CAPTURE(ReadAll_LibpqSingleRow, series, kSeries)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAll_LibpqSingleRow, table, kTable)->Unit(benchmark::kMillisecond);

// A text of COPY's text format, its escapes read (a backslash and the character it escapes).
QString copyText(const char* s, int len) {
    // Most texts have no escape, so those are decoded straight from the line without a copy.
    if (!std::memchr(s, '\\', size_t(len)))
        return QString::fromUtf8(s, len);
    QByteArray plain;
    plain.reserve(len);
    for (int i = 0; i < len; ++i) {
        // A backslash at the very end has nothing after it to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == len) {
            plain += s[i];
            continue;
        }
        // Steps onto the escaped character, so the loop's own increment then passes both. The
        // letters t, n and r become a tab, a line feed and a carriage return; a second backslash
        // stands for itself.
        const char e = s[++i];
        plain += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    }
    return QString::fromUtf8(plain);
}

// COPY's floor of a whole read: the rows as one stream, each line split at its tabs and its four
// columns converted as the other libpq peers convert them.
void ReadAll_LibpqCopy(benchmark::State& state, const char* sql) {
    PGconn* c = peer();
    const std::string copy = std::string("COPY (") + sql + ") TO STDOUT";
    for (auto _ : state) {
        PgResult start(PQexec(c, copy.c_str()));
        if (PQresultStatus(start.get()) != PGRES_COPY_OUT)
            throw std::runtime_error(PQresultErrorMessage(start.get()));
        Soma soma;
        char* line = nullptr;
        int len = 0;
        // Waits for a whole line and gives its length, or a negative number when there is none: -1
        // at the end of the stream, -2 on an error. Each line is a new buffer from libpq, which
        // PQfreemem gives back once its columns are converted.
        while ((len = PQgetCopyData(c, &line, 0)) > 0) {
            const char* col[4];
            int size[4];
            const char* p = line;
            const char* end = line + len - 1; // the line's newline left out
            for (int k = 0; k < 4; ++k) {
                // A tab inside a value is sent escaped, so a raw tab always parts two columns. The
                // last column has none after it and runs to the end: the line of id 2 splits into
                // sizes 1, 12, 3 and 19.
                const char* tab =
                    k < 3 ? static_cast<const char*>(std::memchr(p, '\t', size_t(end - p))) : end;
                if (!tab)
                    throw std::runtime_error("a COPY line of fewer than four columns");
                col[k] = p;
                size[k] = int(tab - p);
                p = tab + 1;
            }
            soma.add(textInteger(col[0], size[0]), copyText(col[1], size[1]), textFloat(col[2], size[2]),
                     textTimestamp(col[3], size[3]));
            PQfreemem(line);
        }
        if (len == -2)
            throw std::runtime_error(PQerrorMessage(c));
        // The end of the stream does not yet say that the COPY succeeded; its final status comes
        // as a result. Reading up to null also frees the session for the next COPY.
        while (PgResult r{PQgetResult(c)})
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
                throw std::runtime_error(PQresultErrorMessage(r.get()));
        benchmark::DoNotOptimize(soma.n);
    }
}
BENCHMARK_CAPTURE(ReadAll_LibpqCopy, series, kSeries)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAll_LibpqCopy, table, kTable)->Unit(benchmark::kMillisecond);

void ReadAll_LibpqWholeResult(benchmark::State& state, const char* sql) {
    PGconn* c = peer();
    for (auto _ : state) {
        // The whole set is in the client's memory before the first row is converted.
        PgResult r = run(c, sql);
        Soma soma;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            addRow(soma, r.get(), i);
        benchmark::DoNotOptimize(soma.n);
    }
}
BENCHMARK_CAPTURE(ReadAll_LibpqWholeResult, series, kSeries)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAll_LibpqWholeResult, table, kTable)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- Qt's PostgreSQL driver

QSqlDatabase qtDatabase() {
    const QString name = QStringLiteral("bench_qpsql");
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    // Splits the libpq text into its options, so that Qt's driver connects to the same database as
    // the others. The array ends at a null keyword, and an option without a value is passed over.
    PQconninfoOption* opts = PQconninfoParse(testsupport::TestConnInfo().toUtf8().constData(), nullptr);
    for (PQconninfoOption* o = opts; o && o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString v = QString::fromUtf8(o->val);
        if (qstrcmp(o->keyword, "host") == 0)
            qdb.setHostName(v);
        else if (qstrcmp(o->keyword, "port") == 0)
            qdb.setPort(v.toInt());
        else if (qstrcmp(o->keyword, "user") == 0)
            qdb.setUserName(v);
        else if (qstrcmp(o->keyword, "dbname") == 0)
            qdb.setDatabaseName(v);
    }
    PQconninfoFree(opts);
    if (!qdb.open())
        throw std::runtime_error(qdb.lastError().text().toStdString());
    return qdb;
}

// A forward-only query of Qt's driver, run.
std::unique_ptr<QSqlQuery> qtRun(const char* sql) {
    auto q = std::make_unique<QSqlQuery>(qtDatabase());
    // Set before exec, because it governs how the result that exec makes is read.
    q->setForwardOnly(true);
    if (!q->exec(QString::fromLatin1(sql)))
        throw std::runtime_error(q->lastError().text().toStdString());
    return q;
}

void ReadAll_QtDriver(benchmark::State& state, const char* sql) {
    for (auto _ : state) {
        const auto q = qtRun(sql);
        Soma soma;
        while (q->next())
            soma.add(q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toDouble(),
                     q->value(3).toDateTime());
        benchmark::DoNotOptimize(soma.n);
    }
}
BENCHMARK_CAPTURE(ReadAll_QtDriver, series, kSeries)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAll_QtDriver, table, kTable)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- memory held by 100,000 rows

void Memory_Dataset(benchmark::State& state) {
    auto& db = testsupport::SharedConnection();
    double held = 0;
    for (auto _ : state) {
        // Taken before the query exists, so the figure counts the dataset's own structures as well
        // as the rows.
        const size_t before = heapInUse();
        db::Query q(nullptr, &db);
        q.SQL().Add(QString::fromLatin1(kTable));
        q.Open();
        // Brings every row into the client, so that the reading below covers all 100,000; it has
        // to come before Close, while they are still held.
        q.FetchAll();
        held = double(heapInUse() - before);
        q.Close();
    }
    // The figure is the last iteration's, in millions of bytes. The reporter finds the counter by
    // this name.
    state.counters["held_MB"] = held / 1e6;
}
// A fixed iteration count adds /iterations:3 to the benchmark's name, and Finalize looks the
// figure up with that suffix; changing the 3 here means changing it there.
BENCHMARK(Memory_Dataset)->Iterations(3)->Unit(benchmark::kMillisecond);

void Memory_LibpqWholeResult(benchmark::State& state) {
    PGconn* c = peer();
    double held = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        PgResult r = run(c, kTable);
        // Read while the result is still alive; it is freed at the end of the iteration, before
        // the next one takes its own starting point.
        held = double(heapInUse() - before);
    }
    state.counters["held_MB"] = held / 1e6;
}
BENCHMARK(Memory_LibpqWholeResult)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- applying 1,000 cached inserts

void Apply_Dataset(benchmark::State& state) {
    auto& db = testsupport::SharedConnection();
    for (auto _ : state) {
        // Opening the query and filling its cache with 1,000 rows stays outside the figure, which
        // covers the transaction, the apply and the query's destruction at the end of the
        // iteration.
        state.PauseTiming();
        db::Query q(nullptr, &db);
        // Matches no row, as every id written is above zero: it gives the dataset its four columns
        // and starts it empty.
        q.SQL().Add("select id, nome, valor, data from bench_apply where id < 0");
        db::UpdateSql upd;
        upd.InsertSQL.Add(
            "insert into bench_apply (id, nome, valor, data) values (:ID, :NOME, :VALOR, :DATA)");
        q.SetUpdateObject(&upd);
        q.SetCachedUpdates(true);
        q.Open();
        const int base = nextApplyBase();
        const QDateTime when(QDate(2026, 12, 17), QTime(10, 30));
        for (int i = 0; i < kApplyRows; ++i) {
            q.Append();
            q.FieldByName("ID").SetAsInteger(base + i);
            q.FieldByName("NOME").SetAsString(QStringLiteral("fornecedor %1").arg(i));
            q.FieldByName("VALOR").SetAsFloat(i * 1.5);
            q.FieldByName("DATA").SetAsDateTime(when);
            q.Post();
        }
        state.ResumeTiming();
        db.StartTransaction();
        q.ApplyUpdates();
        db.Commit();
        q.CommitUpdates();
    }
}
BENCHMARK(Apply_Dataset)->Unit(benchmark::kMillisecond);

void Apply_LibpqPipeline(benchmark::State& state) {
    PGconn* c = peer();
    for (auto _ : state) {
        const std::string base = std::to_string(nextApplyBase());
        // Sent and answered before the pipeline starts, so it costs a round trip of its own.
        run(c, "BEGIN");
        PQenterPipelineMode(c);
        // No parameter types are given, so the server takes them from the columns of the insert.
        // The statement is only queued here; its outcome is read with the others below.
        PQsendPrepare(c, "ins", "insert into bench_apply (id, nome, valor, data) values ($1, $2, $3, $4)", 4,
                      nullptr);
        std::vector<std::string> texts(4);
        for (int i = 0; i < kApplyRows; ++i) {
            texts[0] = std::to_string(std::stoi(base) + i);
            texts[1] = "fornecedor " + std::to_string(i);
            // Gives six decimals, 4.500000 for i = 3, which the numeric(15,2) column stores as
            // 4.50.
            texts[2] = std::to_string(i * 1.5);
            texts[3] = "2026-12-17 10:30:00";
            const char* values[4] = {texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str()};
            // libpq copies the values into its send buffer during the call, so the four texts can
            // be overwritten for the next row.
            PQsendQueryPrepared(c, "ins", 4, values, nullptr, nullptr, 0);
        }
        // Pipeline mode refuses PQsendQuery, so even a command without parameters goes through the
        // extended protocol.
        PQsendQueryParams(c, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
        // A prepared statement lasts as long as the session, and the next iteration prepares the
        // same name again.
        PQsendQueryParams(c, "DEALLOCATE ins", 0, nullptr, nullptr, nullptr, nullptr, 0);
        PQpipelineSync(c);
        // The count is the 1,000 inserts plus four: the prepare, the COMMIT, the DEALLOCATE and
        // the sync. A null only marks the end of one command's results, so it is passed over
        // without being counted.
        for (int done = 0; done < kApplyRows + 4;) {
            PgResult r(PQgetResult(c));
            if (!r)
                continue;
            const auto st = PQresultStatus(r.get());
            if (st != PGRES_COMMAND_OK && st != PGRES_PIPELINE_SYNC)
                throw std::runtime_error(PQresultErrorMessage(r.get()));
            // A command that counts no rows gives an empty text, whose first character already
            // fails the test, so the second is never read past its end.
            if (st == PGRES_COMMAND_OK && PQcmdTuples(r.get())[0] == '1' && PQcmdTuples(r.get())[1] == 0)
                benchmark::DoNotOptimize(r.get()); // one row written, as the dataset checks
            ++done;
        }
        // Allowed only once every queued result has been read, which the count above ensures. The
        // next iteration's BEGIN needs the ordinary mode back.
        PQexitPipelineMode(c);
    }
}
BENCHMARK(Apply_LibpqPipeline)->Unit(benchmark::kMillisecond);

void Apply_Copy(benchmark::State& state) {
    PGconn* c = peer();
    for (auto _ : state) {
        const int base = nextApplyBase();
        run(c, "BEGIN");
        // Leaves the session in its COPY state: until the data is ended, it takes COPY data and no
        // other statement.
        run(c, "COPY bench_apply (id, nome, valor, data) FROM STDIN");
        std::string data;
        // Builds all the rows as one text, inside the timing: with base 1000, the row of i = 3 is
        // 1003, fornecedor 3, 4.500000 and the time, parted by tabs.
        for (int i = 0; i < kApplyRows; ++i)
            data += std::to_string(base + i) + "\tfornecedor " + std::to_string(i) + '\t' +
                    std::to_string(i * 1.5) + "\t2026-12-17 10:30:00\n";
        if (PQputCopyData(c, data.data(), int(data.size())) != 1 || PQputCopyEnd(c, nullptr) != 1)
            throw std::runtime_error(PQerrorMessage(c));
        // An error in the rows, such as an id already present, shows only in this final result, so
        // the commit waits for it.
        while (PgResult r{PQgetResult(c)}) {
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
                throw std::runtime_error(PQresultErrorMessage(r.get()));
        }
        run(c, "COMMIT");
    }
}
BENCHMARK(Apply_Copy)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the ratio table

// The console output, then each figure of the dataset layer divided by its peer's.
class RatioReporter : public bench::RatioReporterBase {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        printf("\nRatios (dataset layer / peer; below 1 is faster or smaller), %u cores, load average %s\n",
               std::thread::hardware_concurrency(), bench::LoadAverage().c_str());
        for (const std::string src : {"series", "table"}) {
            ratio("first page, " + src + " / libpq cursor", "FirstPage_Dataset/" + src,
                  "FirstPage_LibpqCursor/" + src);
            ratio("first page, " + src + " / libpq cursor in one trip", "FirstPage_Dataset/" + src,
                  "FirstPage_LibpqOneTrip/" + src);
            // These are the arguments given to ReadAll_Dataset, as text; a block size added there
            // appears in the table only when added here too.
            for (const std::string block : {"500", "5000", "0"}) {
                const std::string mine = "ReadAll_Dataset/" + src + "/" + block;
                ratio("read all, block " + block + ", " + src + " / libpq single-row", mine,
                      "ReadAll_LibpqSingleRow/" + src);
                ratio("read all, block " + block + ", " + src + " / COPY", mine, "ReadAll_LibpqCopy/" + src);
                ratio("read all, block " + block + ", " + src + " / Qt driver", mine,
                      "ReadAll_QtDriver/" + src);
            }
            // Sets two peers against each other, without the dataset: what holding the whole
            // result costs against taking it row by row.
            ratio("libpq whole result, " + src + " / libpq single-row", "ReadAll_LibpqWholeResult/" + src,
                  "ReadAll_LibpqSingleRow/" + src);
        }
        ratio("apply 1,000 inserts / libpq pipeline", "Apply_Dataset", "Apply_LibpqPipeline");
        ratio("apply 1,000 inserts / COPY", "Apply_Dataset", "Apply_Copy");
        // Uses find, so that a benchmark left out by the command line's filter gives no entry and
        // its line is not printed.
        const auto ds = m_held.find("Memory_Dataset/iterations:3");
        const auto pq = m_held.find("Memory_LibpqWholeResult/iterations:3");
        if (ds != m_held.end() && pq != m_held.end() && pq->second > 0)
            printf("  %-56s %6.2f  (%.1f MB / %.1f MB)\n", "memory of 100,000 rows / libpq whole result",
                   ds->second / pq->second, ds->second, pq->second);
    }
};

} // namespace

int main(int argc, char** argv) {
    // Comes before the application and before any date is converted, so that every side turns
    // timestamps into dates in the same zone.
    core::PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_dataset"));
    if (!bench::ClusterGiven(testsupport::TestConnInfo()))
        return 1;
    int status = 0;
    // A failure in the setup is reported and turns the exit status to 1, and the cleanup below
    // still runs.
    try {
        setUpTables();
        RatioReporter reporter;
        bench::RunWithMedians(argc, argv, reporter);
    } catch (const std::exception& e) {
        fprintf(stderr, "bench_dataset: %s\n", e.what());
        status = 1;
    }
    // Closes the Qt driver's session before the test database it is connected to is dropped. By
    // now no query of that connection is alive, as each iteration destroys its own; if the Qt
    // benchmarks never ran, the name is unknown and nothing happens.
    QSqlDatabase::removeDatabase(QStringLiteral("bench_qpsql"));
    testsupport::DropTestDatabase();
    return status;
}
