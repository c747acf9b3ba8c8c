#include "platform/db/Connection.h"
#include "platform/db/Connection_p.h"

#include "platform/core/ConnInfo.h"

#include "platform/db/BoundTexts.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlParser.h"

#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <unordered_set>

namespace db {
namespace {

std::vector<Connection*>& registry() {
    static std::vector<Connection*> list;
    return list;
}

// Leaves pipeline mode on a session lost in it: what the session still holds (its error, the
// queued statements' ends) is read and dropped.
void leavePipeline(PGconn* conn) {
    for (int idle = 0, reads = 0; idle < 2 && reads < 10000; ++reads) {
        if (PQpipelineStatus(conn) == PQ_PIPELINE_OFF || PQexitPipelineMode(conn))
            return;
        ResultPtr r(PQgetResult(conn));
        idle = r ? 0 : idle + 1;
    }
}

const char* kSavepoint = "SAVEPOINT xelpa_stmt";
const char* kRollbackToSavepoint = "ROLLBACK TO SAVEPOINT xelpa_stmt";
const char* kRelease = "RELEASE SAVEPOINT xelpa_stmt";
// The session's plan choice kept aside and the generic plan forced, in one statement (the subquery's
// row, which keeps the choice, comes before the generic plan is set); the generic plan forced again,
// and the choice put back.
const char* kKeepPlanModeForGeneric =
    "SELECT set_config('plan_cache_mode', 'force_generic_plan', false) FROM (SELECT "
    "set_config('xelpa.plan_cache_mode', current_setting('plan_cache_mode'), false)) xelpa_kept";
const char* kGenericPlan = "SET plan_cache_mode = force_generic_plan";
const char* kRestorePlanMode =
    "SELECT set_config('plan_cache_mode', current_setting('xelpa.plan_cache_mode'), false)";

QByteArray floatText(double v) {
    if (!std::isfinite(v))
        throw DataSetError(QStringLiteral("Valor numérico inválido para o banco de dados"));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(r.ptr - buf));
}

// Bound values laid out as libpq takes them.
struct ParamArrays {
    std::vector<Oid> oids;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;

    explicit ParamArrays(const std::vector<BoundValue>* params) {
        if (!params)
            return;
        oids.reserve(params->size());
        values.reserve(params->size());
        lengths.reserve(params->size());
        formats.reserve(params->size());
        for (const BoundValue& b : *params) {
            oids.push_back(b.oid);
            values.push_back(b.null ? nullptr : b.data.constData());
            lengths.push_back(int(b.data.size()));
            formats.push_back(b.binary ? 1 : 0);
        }
    }
    int count() const { return int(values.size()); }
};

} // namespace

namespace detail {

// SQLSTATE of a lock not granted (lock_timeout, NOWAIT).
constexpr const char* kLockNotAvailable = "55P03";
DatabaseError transacaoCancelada() {
    return DatabaseError(QStringLiteral("A transação foi cancelada pelo servidor; nada foi gravado."),
                         QStringLiteral("25P02"));
}

DatabaseError conexaoPerdida(PGconn* conn) {
    return DatabaseError(QStringLiteral("Conexão com o banco de dados perdida; nada foi gravado."),
                         QStringLiteral("08006"), QString::fromUtf8(PQerrorMessage(conn)).trimmed());
}

DatabaseError serverError(const PGresult* res) {
    QString msg = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
    if (msg.isEmpty())
        msg = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    const QString state = QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE));
    QString detail = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL));
    if (state == QLatin1String(kLockNotAvailable)) {
        detail = detail.isEmpty() ? msg : msg + QLatin1Char('\n') + detail;
        msg =
            QStringLiteral("O registro está sendo gravado por outro usuário e não foi liberado a tempo; nada "
                           "foi gravado. Tente novamente em instantes.");
    }
    return DatabaseError(msg, state, detail);
}

bool succeeded(const PGresult* res) {
    const auto st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

} // namespace detail

using detail::conexaoPerdida;
using detail::serverError;
using detail::succeeded;
using detail::transacaoCancelada;

namespace {

// The connections of this thread whose last batch's rows were all accepted and whose savepoint is
// still to be released: then with the next statement sent, in its round trip. A later statement's
// savepoint is its own, and the unit's end (its savepoint's release or rollback, the commit, the
// rollback) drops this one with the rest.
std::unordered_set<const Connection*>& releasePending() {
    thread_local std::unordered_set<const Connection*> pending;
    return pending;
}

// Whether a release is to go first (once), in a transaction still usable; an aborted one's rollback
// drops the savepoint.
bool takePendingRelease(const Connection* c, PGconn* conn) {
    return releasePending().erase(c) > 0 && conn && PQtransactionStatus(conn) == PQTRANS_INTRANS;
}

} // namespace

void ResultDeleter::operator()(PGresult* r) const {
    PQclear(r);
}

QByteArray BoundTexts::Keep(const char* text, qsizetype size) {
    if (size + 1 > m_left) {
        // Blocks of 16 KB: an apply's values of ten rows of two hundred columns fit in a few.
        const qsizetype block = std::max<qsizetype>(16 * 1024, size + 1);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size_t(block)));
        m_free = m_blocks.back().get();
        m_left = block;
    }
    char* const kept = m_free;
    std::memcpy(kept, text, size_t(size));
    kept[size] = '\0';
    m_free += size + 1;
    m_left -= size + 1;
    return QByteArray::fromRawData(kept, size);
}

namespace {

BoundValue bindValue(ParamType type, const QVariant& v, BoundTexts* texts) {
    BoundValue b;
    if (IsNull(v))
        return b;
    b.null = false;
    const auto text = [texts](const char* data, qsizetype size) {
        return texts ? texts->Keep(data, size) : QByteArray(data, size);
    };
    switch (type) {
    case ParamType::Unknown:
    case ParamType::String: {
        // An empty text is Null.
        const QString s = VariantToText(v);
        if (s.isEmpty()) {
            b.null = true;
            return b;
        }
        // Plain ASCII, nearly every text, is its own UTF-8.
        char ascii[256];
        const qsizetype size = s.size();
        qsizetype i = 0;
        if (texts && size <= qsizetype(sizeof ascii))
            for (const QChar* c = s.constData(); i < size && c[i].unicode() < 0x80; ++i)
                ascii[i] = char(c[i].unicode());
        if (texts && i == size) {
            b.data = texts->Keep(ascii, size);
        } else {
            const QByteArray utf8 = s.toUtf8();
            b.data = texts ? texts->Keep(utf8.constData(), utf8.size()) : utf8;
        }
        break;
    }
    case ParamType::Integer: {
        b.oid = 20; // int8
        char digits[24];
        const qlonglong n =
            IsDecimal(v) ? v.value<core::Decimal>().ToInt64(core::RoundingMode::HalfEven) : v.toLongLong();
        b.data = text(digits, std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
        break;
    }
    case ParamType::Float:
    case ParamType::BCD: {
        b.oid = 1700; // numeric: a decimal's exact digits, a double's shortest decimal text
        if (type == ParamType::Float && !IsDecimal(v)) {
            b.data = floatText(v.toDouble());
            break;
        }
        char digits[core::Decimal::kMaxChars];
        b.data = text(digits, VariantToDecimal(v).ToChars(digits));
        break;
    }
    case ParamType::Boolean:
        b.oid = 16;
        b.data = text(v.toBool() ? "t" : "f", 1);
        break;
    case ParamType::Date:
    case ParamType::DateTime: {
        // An invalid date is Null.
        const QDateTime t = v.toDateTime();
        if (!t.isValid()) {
            b.null = true;
            return b;
        }
        if (type == ParamType::Date) {
            b.oid = 1082;
            b.data = t.date().toString(Qt::ISODate).toLatin1();
        } else {
            b.oid = 1114;
            b.data = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        }
        break;
    }
    case ParamType::Blob:
        b.oid = 17;
        b.data = v.toByteArray();
        b.binary = true;
        break;
    }
    return b;
}

} // namespace

BoundValue BindValue(ParamType type, const QVariant& v) {
    return bindValue(type, v, nullptr);
}

BoundValue BindValue(ParamType type, const QVariant& v, BoundTexts& texts) {
    return bindValue(type, v, &texts);
}

BoundValue BindParam(const Param& p) {
    return BindValue(p.DataType(), p.Value());
}

Connection::Connection(QObject* parent, const QString& databaseName)
    : QObject(parent)
    , m_name(databaseName) {
    registry().push_back(this);
}

Connection::~Connection() {
    try {
        Close();
    } catch (...) {
        // Nothing can be reported from a destructor; the handle is released below regardless.
    }
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

Connection* Connection::Find(const QString& databaseName) {
    for (Connection* c : registry())
        if (c->m_name.compare(databaseName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

Connection* Connection::Default() {
    return Find(QStringLiteral("Data_Base"));
}

void Connection::checkThread() const {
    // One session serves one thread: libpq handles and datasets are not shared between threads.
    if (QThread::currentThread() != thread())
        throw DataSetError(
            QStringLiteral("A conexão %1 só pode ser usada pela thread da interface, que a criou.")
                .arg(m_name));
}

void Connection::Attach(PGconn* handle) {
    checkThread();
    Detach();
    m_conn = handle;
}

void Connection::Detach() {
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK) {
        try {
            settle(); // a handle given back carries no transaction or cursor of ours
            if (!m_owned)
                deallocatePrepared(); // nor statements of ours
        } catch (const core::Exception&) {
            // The handle goes back as the server left it; nothing is pending on our side.
        }
    }
    delete m_commitNotifier.data();
    if (m_conn && m_owned)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_owned = false;
    m_lostInTransaction = false;
    releasePending().erase(this);
    m_readTxn = m_commitPending = false;
    m_readCursors.clear();
    m_readClosing.clear();
    m_deferredCursors.clear();
    m_lostCursors.clear();
    m_prepared.clear(); // a new session knows none of them
    m_arrayTypes.clear();
    m_unused.clear();
    m_readAhead.clear();
    m_inFlight.clear();
}

bool Connection::Connected() const {
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

QString Connection::ParamValue(const QString& name) const {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : m_params)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return {};
}

void Connection::Open() {
    QString ci = ParamValue(QStringLiteral("SERVER NAME"));
    const QString user = ParamValue(QStringLiteral("USER NAME"));
    const QString pass = ParamValue(QStringLiteral("PASSWORD"));
    if (!user.isEmpty())
        ci += QStringLiteral(" user=") + core::ConnInfoValue(user);
    if (!pass.isEmpty())
        ci += QStringLiteral(" password=") + core::ConnInfoValue(pass);
    Open(ci);
}

void Connection::Open(const QString& connInfo) {
    checkThread();
    Close();
    PGconn* c = PQconnectdb(connInfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados: %1").arg(msg),
                            QStringLiteral("08001"));
    }
    PQsetClientEncoding(c, "UTF8");
    m_conn = c;
    m_owned = true;
    m_lostInTransaction = false;
    if (AfterConnect)
        AfterConnect(*this);
}

void Connection::Close() {
    CloseDataSets();
    Detach();
}

void Connection::CloseDataSets() {
    const auto list = m_dataSets;
    for (const QPointer<DataSet>& ds : list)
        if (ds)
            ds->Close();
}

bool Connection::InTransaction() const {
    if (!m_conn)
        return false;
    if (m_lostInTransaction)
        return true;
    return !m_readTxn && !m_commitPending && m_inFlight.isEmpty() && inServerTransaction();
}

bool Connection::inServerTransaction() const {
    const auto st = PQtransactionStatus(m_conn);
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}

void Connection::requireNoWork(const char* op) const {
    if (m_work)
        throw DataSetError(QStringLiteral("%1: uma unidade de trabalho está aberta nesta conexão; só ela "
                                          "encerra a transação que começou.")
                               .arg(QLatin1String(op)));
}

void Connection::StartTransaction() {
    requireNoWork("StartTransaction");
    beginTransaction();
}

void Connection::beginTransaction() {
    checkThread();
    if (InTransaction())
        throw DataSetError(QStringLiteral("Transaction already active"));
    Exec(QStringLiteral("BEGIN"));
}

void Connection::savepoint(const QByteArray& name) {
    checkThread();
    Exec(QStringLiteral("SAVEPOINT ") + QString::fromLatin1(name));
}

void Connection::releaseSavepoint(const QByteArray& name) {
    checkThread();
    if (m_lostInTransaction)
        throw DatabaseError(QStringLiteral("Conexão com o banco de dados perdida; nada foi gravado."),
                            QStringLiteral("08006"));
    Exec(QStringLiteral("RELEASE SAVEPOINT ") + QString::fromLatin1(name));
}

void Connection::rollbackToSavepoint(const QByteArray& name) {
    checkThread();
    if (m_lostInTransaction || !InTransaction())
        return; // the server undid the work when the session ended
    // Cursors declared after the savepoint are dropped with it: their queries read their rows first.
    if (PQtransactionStatus(m_conn) != PQTRANS_INERROR)
        readCursorsBeforeRollback();
    Exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + QString::fromLatin1(name));
    Exec(QStringLiteral("RELEASE SAVEPOINT ") + QString::fromLatin1(name));
}

void Connection::readCursorsBeforeRollback() {
    const auto list = m_dataSets;
    for (const QPointer<DataSet>& ds : list) {
        auto* q = qobject_cast<Query*>(ds.data());
        if (q && q->HasOpenCursorInTransaction())
            q->FetchRemainingForRollback(); // a rollback drops cursors declared in the transaction
    }
}

void Connection::Commit() {
    requireNoWork("Commit");
    commitTransaction();
}

void Connection::commitTransaction() {
    checkThread();
    if (!InTransaction())
        return;
    if (m_lostInTransaction) {
        m_lostInTransaction = false;
        throw DatabaseError(QStringLiteral("Conexão com o banco de dados perdida; nada foi gravado."),
                            QStringLiteral("08006"));
    }
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        rollbackTransaction();
        throw transacaoCancelada();
    }
    ResultPtr r;
    try {
        r = Exec(QStringLiteral("COMMIT"));
    } catch (...) {
        m_lostInTransaction = false; // the failure is reported here; nothing is left to end
        throw;
    }
    // The server answers a COMMIT of a failed transaction with ROLLBACK: never report that as saved.
    if (qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
        throw transacaoCancelada();
    flushDeferredCursors();
}

void Connection::Rollback() {
    requireNoWork("Rollback");
    rollbackTransaction();
}

void Connection::rollbackTransaction() {
    checkThread();
    if (!InTransaction())
        return;
    if (m_lostInTransaction) {
        m_lostInTransaction = false; // the server undid the work when the session ended
        return;
    }
    if (PQtransactionStatus(m_conn) != PQTRANS_INERROR)
        readCursorsBeforeRollback();
    try {
        Exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
        m_lostInTransaction = false;
        throw;
    }
    flushDeferredCursors();
}

// ---------------------------------------------------------------- running statements

// One message of a pipeline: a statement, a statement to prepare, a prepared statement's execution, or
// the end of a unit (an error skips the rest of its unit only).
struct Connection::Step {
    enum Kind { Query, Prepare, Execute, Sync } kind = Query;
    QByteArray sql;  // the statement (Query, Prepare)
    QByteArray name; // the prepared statement's name (Prepare, Execute)
    const std::vector<BoundValue>* params = nullptr;
    std::vector<Oid> types; // Prepare: the parameters' types (0: inferred by the server)

    static Step query(QByteArray sql, const std::vector<BoundValue>* params = nullptr) {
        Step s;
        s.sql = std::move(sql);
        s.params = params;
        return s;
    }
    static Step prepare(QByteArray name, QByteArray sql) {
        Step s = query(std::move(sql));
        s.kind = Prepare;
        s.name = std::move(name);
        return s;
    }
    static Step execute(QByteArray name, const std::vector<BoundValue>* params) {
        Step s = query({}, params);
        s.kind = Execute;
        s.name = std::move(name);
        return s;
    }
    static Step sync() {
        Step s;
        s.kind = Sync;
        return s;
    }
};

bool Connection::sendStep(const Step& s) {
    const ParamArrays p(s.params);
    switch (s.kind) {
    case Step::Query:
        return PQsendQueryParams(m_conn, s.sql.constData(), p.count(), p.oids.data(), p.values.data(),
                                 p.lengths.data(), p.formats.data(), 0);
    case Step::Prepare:
        return PQsendPrepare(m_conn, s.name.constData(), s.sql.constData(), int(s.types.size()),
                             s.types.data());
    case Step::Execute:
        return PQsendQueryPrepared(m_conn, s.name.constData(), p.count(), p.values.data(), p.lengths.data(),
                                   p.formats.data(), 0);
    case Step::Sync:
        return PQpipelineSync(m_conn);
    }
    return false;
}

bool Connection::streamPipeline(const std::vector<Step>& steps,
                                const std::function<void(size_t, ResultPtr)>& each) {
    // All steps are sent before any answer is read: one round trip. libpq reads the answers while it waits
    // to send, so a long pipeline cannot block on a full socket.
    if (!PQenterPipelineMode(m_conn))
        throw conexaoPerdida(m_conn);
    bool sent = true;
    for (const Step& s : steps)
        if (!(sent = sendStep(s)))
            break;
    for (size_t i = 0; sent && i < steps.size(); ++i) {
        ResultPtr r(PQgetResult(m_conn));
        if (!r || PQstatus(m_conn) == CONNECTION_BAD) {
            sent = false;
            break;
        }
        if (steps[i].kind == Step::Sync)
            continue; // PGRES_PIPELINE_SYNC, not followed by an end marker
        while (ResultPtr(PQgetResult(m_conn))) {
            // The statement's end marker; a statement of ours never answers twice.
        }
        each(i, std::move(r));
    }
    if (!sent) {
        // A session lost on the way: the statements' work went with it. The handle leaves pipeline
        // mode all the same, so that what comes next reports the lost session, not the pipeline.
        leavePipeline(m_conn);
        return false;
    }
    PQexitPipelineMode(m_conn);
    return true;
}

std::vector<ResultPtr> Connection::runPipeline(const std::vector<Step>& steps) {
    std::vector<ResultPtr> results;
    if (!streamPipeline(steps, [&results](size_t, ResultPtr r) { results.push_back(std::move(r)); }))
        results.resize(steps.size());
    return results;
}

std::vector<ResultPtr> Connection::run(const std::vector<Statement>& statements, bool guarded) {
    const bool inTxn = InTransaction();
    static const std::vector<BoundValue> none;
    const bool release = takePendingRelease(this, m_conn);
    if (!guarded && !release && statements.size() == 1) {
        ResultPtr res =
            execRaw(statements.front().sql, statements.front().params ? *statements.front().params : none);
        if (!succeeded(res.get()))
            throwError(res.get(), inTxn);
        std::vector<ResultPtr> out;
        out.push_back(std::move(res));
        return out;
    }
    std::vector<Step> steps;
    if (release)
        steps.push_back(Step::query(kRelease));
    if (guarded)
        steps.push_back(Step::query(kSavepoint));
    for (const Statement& st : statements)
        steps.push_back(Step::query(st.sql, st.params));
    if (guarded)
        steps.push_back(Step::query(kRelease));
    steps.push_back(Step::sync());
    std::vector<ResultPtr> results = runPipeline(steps);
    for (const ResultPtr& r : results) {
        if (succeeded(r.get()))
            continue;
        if (guarded && PQstatus(m_conn) == CONNECTION_OK) {
            // Undo only these statements: the transaction stays usable.
            runPipeline({Step::query(kRollbackToSavepoint), Step::query(kRelease), Step::sync()});
        }
        // The first failure; the statements after it were skipped. A session lost right after the
        // statements (at the release) took their work with it.
        throwError(r.get(), inTxn);
    }
    if (release)
        results.erase(results.begin());
    if (guarded) {
        results.erase(results.begin());
        results.pop_back();
    }
    return results;
}

ResultPtr Connection::execRaw(const QByteArray& sql, const std::vector<BoundValue>& params) {
    const ParamArrays p(&params);
    return ResultPtr(PQexecParams(m_conn, sql.constData(), p.count(), p.oids.data(), p.values.data(),
                                  p.lengths.data(), p.formats.data(), 0));
}

void Connection::throwError(const PGresult* res, bool wasInTransaction) {
    if (!res || PQstatus(m_conn) == CONNECTION_BAD) {
        if (wasInTransaction)
            m_lostInTransaction = true;
        throw conexaoPerdida(m_conn);
    }
    throw serverError(res);
}

void Connection::requireHandle() const {
    checkThread();
    if (!m_conn)
        throw DatabaseError(QStringLiteral("Banco de dados %1 não está conectado").arg(m_name),
                            QStringLiteral("08003"));
    // A session already lost is reported as such, before libpq is asked for anything.
    if (PQstatus(m_conn) == CONNECTION_BAD)
        throw conexaoPerdida(m_conn);
}

ResultPtr Connection::Exec(const QString& sql, const std::vector<BoundValue>& params) {
    requireHandle();
    settle();
    const bool guarded = PQtransactionStatus(m_conn) == PQTRANS_INTRANS && !IsTransactionStatement(sql);
    return std::move(run({{sql.toUtf8(), &params}}, guarded).front());
}

qint64 Connection::ExecCount(const QString& sql, const std::vector<BoundValue>& params) {
    ResultPtr r = Exec(sql, params);
    return QByteArray(PQcmdTuples(r.get())).toLongLong();
}

ResultPtr Connection::ExecRead(const QString& sql, const std::vector<BoundValue>& params) {
    requireHandle();
    awaitPending();
    if (!m_readTxn)
        return Exec(sql, params);
    return std::move(run({{sql.toUtf8(), &params}}, true).front());
}

QByteArray Connection::preparedName() {
    // Unique on the session even when another connection object of the process (a module loaded again on
    // the host's session) prepared statements there before.
    if (m_preparedTag.isEmpty())
        m_preparedTag = QByteArray::number(QRandomGenerator::global()->generate(), 36);
    return "xelpa_stmt_" + m_preparedTag + '_' + QByteArray::number(++m_preparedSeq);
}

QByteArray Connection::statementKey(const QByteArray& text, const std::vector<unsigned>& types) {
    // The types are part of the statement: a Null (untyped) and a typed value prepare two statements, so
    // that the server infers exactly what it infers for the statement run unprepared.
    QByteArray key;
    key.reserve(text.size() + 1 + qsizetype(types.size()) * 5);
    key += text;
    key += '\0';
    char digits[16];
    for (const unsigned t : types) {
        const auto end = std::to_chars(digits, digits + sizeof digits, t).ptr;
        key.append(digits, end - digits).append(',');
    }
    return key;
}

void Connection::giveUpStatement(const QByteArray& key) {
    const auto it = m_prepared.constFind(key);
    if (it == m_prepared.constEnd())
        return;
    m_unused << it->name;
    m_prepared.erase(it);
}

QByteArray Connection::keptStep(const char* text, std::vector<Step>& steps,
                                std::vector<Preparation>& prepared) {
    QByteArray key = statementKey(text, {});
    if (const QByteArray* kept = keptStatement(key))
        return *kept;
    for (const Preparation& p : prepared)
        if (p.key == key)
            return p.name;
    Preparation p{steps.size(), std::move(key), preparedName()};
    steps.push_back(Step::prepare(p.name, text));
    prepared.push_back(p);
    return p.name;
}

void Connection::keepPrepared(const std::vector<Preparation>& prepared,
                              const std::vector<ResultPtr>& results) {
    for (const Preparation& p : prepared)
        if (p.step < results.size() && succeeded(results[p.step].get()))
            keepStatement(p.key, p.name);
}

void Connection::giveUpPlanMode() {
    for (const char* text : {kKeepPlanModeForGeneric, kRestorePlanMode})
        giveUpStatement(statementKey(text, {}));
}

namespace {

// No read (a step of the unit's own).
constexpr size_t kNone = size_t(-1);

// The server no longer runs a kept statement as it was prepared: it lost it (a new session behind the
// same handle, DISCARD ALL, DEALLOCATE), or a table it reads changed the shape of its result.
bool preparedStatementLost(const PGresult* res) {
    const QByteArray state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    return state == "26000" ||
           (state == "0A000" && QByteArray(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY))
                                    .startsWith("cached plan must not change result type"));
}

} // namespace

void Connection::deallocatePrepared() {
    for (const Kept& k : std::as_const(m_prepared))
        m_unused << k.name;
    m_prepared.clear();
    dropUnusedStatements();
}

const QByteArray* Connection::keptStatement(const QByteArray& key) {
    const auto it = m_prepared.find(key);
    if (it == m_prepared.end())
        return nullptr;
    it->used = ++m_useClock;
    return &it->name;
}

void Connection::keepStatement(const QByteArray& key, const QByteArray& name) {
    m_prepared.insert(key, {name, ++m_useClock});
    if (m_prepared.size() <= kKeptStatements)
        return;
    // The one run least recently is given up, never one that the running call uses.
    auto oldest = m_prepared.end();
    for (auto it = m_prepared.begin(); it != m_prepared.end(); ++it)
        if (it->used <= m_callStart && (oldest == m_prepared.end() || it->used < oldest->used))
            oldest = it;
    if (oldest == m_prepared.end())
        return;
    m_unused << oldest->name;
    m_prepared.erase(oldest);
}

void Connection::dropUnusedStatements() {
    // Outside a transaction only, each on its own: one already gone (DISCARD ALL) fails alone.
    if (m_unused.isEmpty() || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    std::vector<Step> steps;
    for (const QByteArray& name : std::exchange(m_unused, {})) {
        steps.push_back(Step::query("DEALLOCATE " + name));
        steps.push_back(Step::sync());
    }
    runPipeline(steps);
}

ResultPtr Connection::ExecPrepared(const QString& sql, const std::vector<BoundValue>& params,
                                   PlanChoice plan) {
    if (IsTransactionStatement(sql))
        return Exec(sql, params);
    requireHandle();
    settle();
    dropUnusedStatements();
    m_callStart = m_useClock;
    const QByteArray text = sql.toUtf8();
    std::vector<Oid> types;
    types.reserve(params.size());
    for (const BoundValue& b : params)
        types.push_back(b.oid);
    const QByteArray key = statementKey(text, types);
    for (int attempt = 0;; ++attempt) {
        const bool inTxn = InTransaction();
        // Inside a transaction the statement runs under a savepoint, as every statement does.
        const bool guarded = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
        const QByteArray* kept = keptStatement(key);
        const bool prepare = !kept;
        const QByteArray name = prepare ? preparedName() : *kept;
        std::vector<Step> steps;
        if (takePendingRelease(this, m_conn))
            steps.push_back(Step::query(kRelease));
        if (guarded)
            steps.push_back(Step::query(kSavepoint));
        const size_t first = steps.size(); // the preparation, when there is one
        if (prepare) {
            Step p = Step::prepare(name, text);
            p.types = types;
            steps.push_back(std::move(p));
        }
        // The generic plan is forced around the execution alone, by statements kept like this one. A
        // failure skips the putting back, but the setting goes with the failed transaction or the
        // rollback to the savepoint.
        std::vector<Preparation> planMode;
        size_t keepAt = kNone, restoreAt = kNone;
        if (plan == PlanChoice::Generic) {
            const QByteArray keep = keptStep(kKeepPlanModeForGeneric, steps, planMode);
            keepAt = steps.size();
            steps.push_back(Step::execute(keep, nullptr));
        }
        const size_t execution = steps.size();
        steps.push_back(Step::execute(name, &params));
        if (plan == PlanChoice::Generic) {
            const QByteArray restore = keptStep(kRestorePlanMode, steps, planMode);
            restoreAt = steps.size();
            steps.push_back(Step::execute(restore, nullptr));
        }
        if (guarded)
            steps.push_back(Step::query(kRelease));
        steps.push_back(Step::sync());
        std::vector<ResultPtr> results = runPipeline(steps);
        // A statement prepared is kept whatever becomes of its execution or of the transaction.
        if (prepare && results.size() > first && succeeded(results[first].get()))
            keepStatement(key, name);
        keepPrepared(planMode, results);
        const auto failed = std::find_if(results.begin(), results.end(),
                                         [](const ResultPtr& r) { return !succeeded(r.get()); });
        if (failed == results.end())
            return std::move(results[execution]);
        const PGresult* r = failed->get();
        if (guarded && PQstatus(m_conn) == CONNECTION_OK) {
            // Undo only this statement: the transaction stays usable.
            runPipeline({Step::query(kRollbackToSavepoint), Step::query(kRelease), Step::sync()});
        }
        const size_t at = size_t(failed - results.begin());
        const bool planModeLost = (at == keepAt || at == restoreAt) && r && preparedStatementLost(r);
        if (planModeLost && attempt == 0 && PQstatus(m_conn) == CONNECTION_OK) {
            // The server lost the kept statements (all of them, as a rule): they are prepared anew, and
            // the statement runs again once.
            giveUpPlanMode();
            if (!prepare)
                giveUpStatement(key);
            continue;
        }
        if (!r || prepare || attempt > 0 || PQstatus(m_conn) != CONNECTION_OK || !preparedStatementLost(r))
            throwError(r, inTxn);
        // Prepared again, once. A statement whose plan the server refuses still holds its name there.
        m_prepared.remove(key);
        if (qstrcmp(PQresultErrorField(r, PG_DIAG_SQLSTATE), "26000") != 0)
            execRaw("DEALLOCATE " + name, {});
    }
}

void Connection::ExecReads(const std::vector<Read>& reads,
                           const std::function<void(size_t, ResultPtr)>& take) {
    requireHandle();
    settle();
    if (reads.empty())
        return;
    dropUnusedStatements();
    const bool inTxn = InTransaction();
    // Inside a transaction the reads run under a savepoint, as every statement does; a transaction the
    // server already aborted refuses them all.
    const bool guarded = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    std::vector<QByteArray> texts(reads.size()), keys(reads.size());
    std::vector<std::vector<Oid>> types(reads.size());
    for (size_t i = 0; i < reads.size(); ++i) {
        texts[i] = reads[i].sql.toUtf8();
        if (!reads[i].kept)
            continue;
        for (const BoundValue& b : reads[i].params)
            types[i].push_back(b.oid);
        keys[i] = statementKey(texts[i], types[i]);
    }
    // The reads from `from` on; a kept statement lost on the server runs them again once from its read.
    for (size_t from = 0, attempt = 0;; ++attempt) {
        m_callStart = m_useClock;
        std::vector<Step> steps;
        std::vector<size_t> readOf;  // per step: the read it belongs to (its preparation or run)
        std::vector<bool> execution; // per step: the read's run, whose rows go to `take`
        std::vector<bool> preparedNow(reads.size(), false);
        std::vector<std::pair<size_t, size_t>> prepares; // (step, read) of the ones prepared now
        QHash<QByteArray, QByteArray> named;             // kept statements prepared by this attempt
        const auto add = [&](Step s, size_t read = kNone, bool run = false) {
            steps.push_back(std::move(s));
            readOf.push_back(read);
            execution.push_back(run);
        };
        if (takePendingRelease(this, m_conn))
            add(Step::query(kRelease));
        if (!inTxn)
            add(Step::query("BEGIN"));
        if (guarded)
            add(Step::query(kSavepoint));
        bool generic = false, modeKept = false;
        for (size_t i = from; i < reads.size(); ++i) {
            const Read& r = reads[i];
            if (!r.kept) {
                if (generic) {
                    add(Step::query(kRestorePlanMode));
                    generic = false;
                }
                add(Step::query(texts[i], &r.params), i, true);
                continue;
            }
            QByteArray name;
            if (const QByteArray* k = keptStatement(keys[i])) {
                name = *k;
            } else if (const auto it = named.constFind(keys[i]); it != named.constEnd()) {
                name = *it;
            } else {
                name = preparedName();
                Step p = Step::prepare(name, texts[i]);
                p.types = types[i];
                prepares.emplace_back(steps.size(), i);
                preparedNow[i] = true;
                named.insert(keys[i], name);
                add(std::move(p), i);
            }
            // The generic plan is forced around the runs that ask for it; a failure skips the putting
            // back, but the setting goes with the unit undone.
            const bool wantGeneric = r.plan == PlanChoice::Generic;
            if (wantGeneric != generic) {
                if (wantGeneric && !modeKept) {
                    add(Step::query(kKeepPlanModeForGeneric));
                    modeKept = true;
                } else {
                    add(Step::query(wantGeneric ? kGenericPlan : kRestorePlanMode));
                }
                generic = wantGeneric;
            }
            add(Step::execute(name, &r.params), i, true);
        }
        if (generic)
            add(Step::query(kRestorePlanMode));
        if (guarded)
            add(Step::query(kRelease));
        else if (!inTxn)
            add(Step::query("COMMIT"));
        add(Step::sync());

        // The answers are read one by one: each read's rows go to `take` while the next ones run.
        std::exception_ptr failure;
        bool refused = false;  // by the server: the unit is to be undone
        size_t lostAt = kNone; // the read whose kept statement the server lost or refuses
        const bool kept = streamPipeline(steps, [&](size_t i, ResultPtr r) {
            // A statement prepared is kept whatever becomes of the unit: it is no part of the transaction.
            for (const auto& [step, read] : prepares)
                if (step == i && succeeded(r.get()))
                    keepStatement(keys[read], named.value(keys[read]));
            // A refusal undoes the unit even when a failed `take` came before it.
            if (!succeeded(r.get()))
                refused = true;
            if (failure)
                return; // skipped by the server after a refusal, or not handed after a failed `take`
            const size_t read = readOf[i];
            if (!succeeded(r.get())) {
                if (read != kNone && execution[i] && reads[read].kept && !preparedNow[read] &&
                    preparedStatementLost(r.get()))
                    lostAt = read;
                const DatabaseError e = serverError(r.get());
                QString detail = e.Detail();
                if (read != kNone)
                    detail += (detail.isEmpty() ? QString() : QStringLiteral("\n")) + reads[read].sql;
                failure = std::make_exception_ptr(DatabaseError(e.Message(), e.SqlState(), detail));
                return;
            }
            if (execution[i]) {
                try {
                    take(read, std::move(r));
                } catch (...) {
                    failure = std::current_exception();
                }
            }
        });
        if (!kept)
            throwError(nullptr, inTxn); // a session lost on the way took the unit with it
        if (!failure)
            return;
        if (refused && PQstatus(m_conn) == CONNECTION_OK) {
            // The savepoint, or the transaction of their own, is still open: the reads are undone.
            if (guarded)
                runPipeline({Step::query(kRollbackToSavepoint), Step::query(kRelease), Step::sync()});
            else if (!inTxn)
                runPipeline({Step::query("ROLLBACK"), Step::sync()});
        }
        if (lostAt == kNone || attempt > 0 || PQstatus(m_conn) != CONNECTION_OK)
            std::rethrow_exception(failure);
        // The kept statements of the reads left are prepared anew; their old names are given up.
        for (size_t i = lostAt; i < reads.size(); ++i)
            if (reads[i].kept)
                giveUpStatement(keys[i]);
        from = lostAt;
    }
}

std::vector<unsigned> Connection::ArrayParamTypes(const QString& sql, const std::vector<unsigned>& types) {
    requireHandle();
    const QByteArray text = sql.toUtf8();
    const QByteArray key = statementKey(text, types);
    if (const auto kept = m_arrayTypes.constFind(key); kept != m_arrayTypes.constEnd())
        return *kept;
    std::vector<unsigned> arrays = askArrayParamTypes(text, types);
    if (!arrays.empty()) {
        // Kept as many as the statements of one session's screens write; past that, asked again.
        if (m_arrayTypes.size() >= 1024)
            m_arrayTypes.clear();
        m_arrayTypes.insert(key, arrays);
    }
    return arrays;
}

std::vector<unsigned> Connection::askArrayParamTypes(const QByteArray& text,
                                                     const std::vector<unsigned>& types) {
    settle();
    // Inside a transaction a statement that cannot be prepared must not abort it.
    const bool guarded = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    static const std::vector<BoundValue> none;
    if (guarded && !succeeded(execRaw(kSavepoint, none).get()))
        return {};
    std::vector<unsigned> elements;
    ResultPtr prepared(PQprepare(m_conn, "", text.constData(), int(types.size()),
                                 reinterpret_cast<const Oid*>(types.data())));
    ResultPtr described(succeeded(prepared.get()) ? PQdescribePrepared(m_conn, "") : nullptr);
    if (succeeded(described.get()))
        for (int i = 0; i < PQnparams(described.get()); ++i)
            elements.push_back(PQparamtype(described.get(), i));
    if (guarded) {
        if (!succeeded(prepared.get()) || !succeeded(described.get()))
            execRaw(kRollbackToSavepoint, none);
        execRaw(kRelease, none);
    }
    if (elements.size() != types.size())
        return {};
    QByteArray list = "{";
    for (unsigned e : elements)
        list += (list.size() > 1 ? "," : "") + QByteArray::number(e);
    list += '}';
    BoundValue oids;
    oids.null = false;
    oids.data = list;
    ResultPtr res = Exec(QStringLiteral("SELECT t.typarray FROM unnest($1::oid[]) WITH ORDINALITY e(oid, n) "
                                        "LEFT JOIN pg_catalog.pg_type t ON t.oid = e.oid ORDER BY e.n"),
                         {oids});
    std::vector<unsigned> arrays;
    for (int r = 0; r < PQntuples(res.get()); ++r) {
        const unsigned a = QByteArray(PQgetvalue(res.get(), r, 0)).toUInt();
        if (!a)
            return {};
        arrays.push_back(a);
    }
    return arrays.size() == types.size() ? arrays : std::vector<unsigned>{};
}

void Connection::ExecBatch(const QStringList& statements, const std::vector<Execution>& executions,
                           const std::function<void(qsizetype, qint64)>& accept) {
    requireHandle();
    settle();
    if (executions.empty())
        return;
    dropUnusedStatements();
    const bool inTxn = InTransaction();
    // Each statement's parameters are typed after the first value given for each (its executions bind
    // values of the same fields); its text and those types are its key among the kept statements.
    const size_t count = size_t(statements.size());
    std::vector<std::vector<Oid>> types(count);
    std::vector<bool> used(count, false);
    for (const Execution& e : executions) {
        std::vector<Oid>& t = types[size_t(e.statement)];
        used[size_t(e.statement)] = true;
        t.resize(std::max(t.size(), e.params.size()), 0);
        for (size_t i = 0; i < e.params.size(); ++i)
            if (!t[i] && !e.params[i].null)
                t[i] = e.params[i].oid;
    }
    std::vector<QByteArray> texts(count), keys(count);
    for (size_t s = 0; s < count; ++s) {
        if (!used[s])
            continue;
        texts[s] = statements[qsizetype(s)].toUtf8();
        keys[s] = statementKey(texts[s], types[s]);
    }
    for (int attempt = 0;; ++attempt) {
        m_callStart = m_useClock;
        std::vector<Step> steps;
        if (takePendingRelease(this, m_conn))
            steps.push_back(Step::query(kRelease));
        steps.push_back(Step::query(inTxn ? kSavepoint : "BEGIN"));
        std::vector<QByteArray> names(count);
        std::vector<std::pair<size_t, size_t>> prepares; // (step, statement) of the ones prepared now
        for (size_t s = 0; s < count; ++s) {
            if (!used[s])
                continue;
            if (const QByteArray* kept = keptStatement(keys[s])) {
                names[s] = *kept;
                continue;
            }
            Step p = Step::prepare(preparedName(), texts[s]);
            p.types = types[s];
            names[s] = p.name;
            prepares.emplace_back(steps.size(), s);
            steps.push_back(std::move(p));
        }
        // The rows are written by key: each statement goes by its generic plan, planned once, instead of
        // a plan for the values of each of its first rows; the plan is forced by kept statements.
        std::vector<Preparation> planMode;
        const QByteArray keep = keptStep(kKeepPlanModeForGeneric, steps, planMode);
        const QByteArray restore = keptStep(kRestorePlanMode, steps, planMode);
        steps.push_back(Step::execute(keep, nullptr));
        const size_t firstExecution = steps.size();
        for (const Execution& e : executions)
            steps.push_back(Step::execute(names[size_t(e.statement)], &e.params));
        const size_t lastExecution = steps.size();
        steps.push_back(Step::execute(restore, nullptr));
        steps.push_back(Step::sync());
        std::vector<ResultPtr> results = runPipeline(steps);
        // A statement prepared is kept whatever becomes of the unit: it is no part of the transaction.
        for (const auto& [step, s] : prepares)
            if (succeeded(results[step].get()))
                keepStatement(keys[s], names[s]);
        keepPrepared(planMode, results);

        // Checks first, in order: the first failure (a server error or a refused row count) undoes the
        // unit.
        std::exception_ptr failure;
        const PGresult* failed = nullptr;
        bool lost = false;
        for (size_t i = 0; i < results.size() && !failure && !lost; ++i) {
            const PGresult* r = results[i].get();
            if (!r) {
                lost = true;
            } else if (!succeeded(r)) {
                failed = r;
                failure = std::make_exception_ptr(serverError(r));
            } else if (i >= firstExecution && i < lastExecution) {
                try {
                    accept(qsizetype(i - firstExecution),
                           QByteArray(PQcmdTuples(results[i].get())).toLongLong());
                } catch (...) {
                    failure = std::current_exception();
                }
            }
        }
        if (lost)
            throwError(nullptr, inTxn);
        if (!failure && inTxn) {
            // Every row accepted: the batch's savepoint is released with the next statement, in its
            // round trip (a later statement's savepoint is its own; the unit's end drops this one too).
            releasePending().insert(this);
            return;
        }
        std::vector<Step> end;
        if (failure)
            end = inTxn ? std::vector<Step>{Step::query(kRollbackToSavepoint), Step::query(kRelease)}
                        : std::vector<Step>{Step::query("ROLLBACK")};
        else
            end = {Step::query(inTxn ? kRelease : "COMMIT")};
        end.push_back(Step::sync());
        const std::vector<ResultPtr> ended = runPipeline(end);
        // A session that ended on the way (its last words are an error result) took the unit with it.
        if (PQstatus(m_conn) == CONNECTION_BAD)
            throwError(nullptr, inTxn);
        if (failure && failed && attempt == 0 && preparedStatementLost(failed)) {
            // A kept statement the server lost or whose plan it refuses: the unit was undone, and runs
            // again once with this batch's statements prepared anew; the old names are given up.
            for (size_t s = 0; s < count; ++s)
                if (used[s])
                    giveUpStatement(keys[s]);
            giveUpPlanMode();
            continue;
        }
        if (failure)
            std::rethrow_exception(failure);
        if (!succeeded(ended.front().get()))
            throwError(ended.front().get(), inTxn);
        // A transaction of its own that the server could not commit was not saved.
        if (!inTxn && qstrcmp(PQcmdStatus(ended.front().get()), "ROLLBACK") == 0)
            throw transacaoCancelada();
        return;
    }
}

} // namespace db
