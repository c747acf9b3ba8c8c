// The session's cursors and its read transaction: the rows of a list read through a cursor in a
// read-only transaction of its own, read ahead while a block is handled, and committed when the
// last cursor closes.
#include "platform/db/Connection.h"
#include "platform/db/Connection_p.h"

#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"

#include <QSocketNotifier>
#include <QThread>
#include <libpq-fe.h>
#include <poll.h>

namespace db {
namespace {

// A cursor read on asks the server for about this many rows at most at once (whole blocks, one at least).
const int kReadAheadRows = 4096;
// SQLSTATE of a write refused by a read-only transaction.
const char* kReadOnlyTransaction = "25006";

QByteArray fetchText(const QString& cursor, int count) {
    return "FETCH FORWARD " + QByteArray::number(count) + " FROM " + cursor.toLatin1();
}

} // namespace

using detail::conexaoPerdida;
using detail::serverError;
using detail::succeeded;
using detail::transacaoCancelada;

ResultPtr Connection::OpenCursor(const QString& name, const QString& sql,
                                 const std::vector<BoundValue>& params, int count) {
    requireHandle();
    awaitPending(); // a read transaction being committed takes no new cursor
    const QByteArray declare =
        "DECLARE " + name.toLatin1() + " NO SCROLL CURSOR WITH HOLD FOR " + sql.toUtf8();
    const QByteArray fetch = fetchText(name, count);
    if (!m_readTxn && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
        // In a transaction of the system: the rows include its own writes; the cursor outlives its commit.
        const bool guarded = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
        return std::move(run({{declare, &params}, {fetch}}, guarded).back());
    }
    try {
        ResultPtr res = openReadCursor(declare, fetch, params);
        m_readCursors << name;
        scheduleIdleWork();
        return res;
    } catch (const DatabaseError& e) {
        if (e.SqlState() != QLatin1String(kReadOnlyTransaction))
            throw;
    }
    // A query that writes (a sequence, a routine) runs on its own and is committed at once; the server
    // keeps its remaining rows.
    settle();
    return std::move(run({{declare, &params}, {fetch}}, false).back());
}

ResultPtr Connection::openReadCursor(const QByteArray& declare, const QByteArray& fetch,
                                     const std::vector<BoundValue>& params) {
    if (m_readTxn) // beside the other cursors: a failure undoes this one alone
        return std::move(run({{declare, &params}, {fetch}}, true).back());
    try {
        ResultPtr res = std::move(run({{"BEGIN READ ONLY"}, {declare, &params}, {fetch}}, false).back());
        m_readTxn = true;
        return res;
    } catch (...) {
        if (Connected() && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            ResultPtr(PQexec(m_conn, "ROLLBACK"));
        throw;
    }
}

CursorRows Connection::FetchCursor(const QString& name, int count) {
    requireHandle();
    readCommitResults(true);
    // The rows asked for ahead are waited for only when none of them are at hand yet.
    const auto ahead = m_readAhead.find(name);
    const bool atHand = ahead != m_readAhead.end() && !ahead->chunks.empty();
    collectReadAhead(m_inFlight != name || !atHand);
    const auto lost = m_lostCursors.constFind(name);
    if (lost != m_lostCursors.constEnd()) {
        const DatabaseError e = *lost;
        m_lostCursors.erase(lost);
        m_readAhead.remove(name);
        throw e;
    }
    CursorRows rows;
    ReadAhead& ra = m_readAhead[name];
    if (!ra.chunks.empty()) {
        // Requests are whole multiples of `count`: only the last rows of the cursor come short.
        ReadAhead::Chunk& chunk = ra.chunks.front();
        const int left = PQntuples(chunk.result.get()) - chunk.next;
        rows = CursorRows{chunk.result, chunk.next, std::min(count, left)};
        chunk.next += rows.count;
        if (chunk.next >= PQntuples(chunk.result.get()))
            ra.chunks.pop_front();
    } else {
        const QByteArray fetch = fetchText(name, count);
        std::shared_ptr<PGresult> res;
        if (m_readCursors.size() == 1 && m_readCursors.contains(name)) {
            // Alone in the read transaction: a failure ends it.
            try {
                res = std::move(run({{fetch}}, false).front());
            } catch (...) {
                m_readAhead.remove(name);
                rollBackReadTransaction();
                throw;
            }
        } else {
            res = std::move(
                run({{fetch}}, m_readTxn || PQtransactionStatus(m_conn) == PQTRANS_INTRANS).front());
        }
        const int n = PQntuples(res.get());
        ra.ended = n < count;
        ra.asked = count;
        rows = CursorRows{std::move(res), 0, n};
    }
    // A reader that asks for more rows reads on, as a rule: one request for the next ones, larger each
    // time, is kept in flight while the caller handles these; the caller still gets `count` rows at a time.
    if (!ra.ended && m_inFlight.isEmpty() && canReadAhead(name))
        sendReadAhead(name, std::min(ra.asked * 2, std::max(1, kReadAheadRows / count) * count));
    if (ra.chunks.empty() && m_inFlight != name)
        m_readAhead.remove(name);
    return rows;
}

bool Connection::canReadAhead(const QString& name) const {
    // Only where a failure cannot take other work with it: the cursor alone in the read transaction, or
    // a cursor kept by the server outside any transaction.
    if (m_readTxn)
        return m_readCursors.size() == 1 && m_readCursors.contains(name);
    return !m_commitPending && PQtransactionStatus(m_conn) == PQTRANS_IDLE;
}

void Connection::TakeReadAhead(const QString& name) {
    // Only on the session's thread: rows already loaded may be moved through on another one, which
    // must not touch the libpq handle (the next fetch refuses it there).
    if (QThread::currentThread() != thread() || m_inFlight != name)
        return;
    // libpq reads a socket's data a buffer at a time: it is asked again while more has come. A socket
    // closed or failing (the connection lost) stops it: the next fetch waits and reports why.
    pollfd socket{PQsocket(m_conn), POLLIN, 0};
    while (m_inFlight == name && poll(&socket, 1, 0) > 0 && socket.revents == POLLIN) {
        if (!PQconsumeInput(m_conn))
            break;
        collectReadAhead(false);
    }
    // An answer complete before its rows are needed: the server goes on with the next ones at once.
    const auto ahead = m_readAhead.constFind(name);
    if (m_inFlight.isEmpty() && ahead != m_readAhead.constEnd() && !ahead->ended &&
        ahead->chunks.size() == 1 && canReadAhead(name))
        sendReadAhead(name, ahead->asked);
}

void Connection::CloseCursor(const QString& name) {
    checkThread();
    collectReadAhead(true);
    m_readAhead.remove(name);
    if (m_lostCursors.remove(name))
        return;
    const bool inRead = m_readCursors.removeAll(name) > 0;
    if (!Connected())
        return;
    if (inRead && !m_commitPending) {
        // Closed before the read transaction commits, the cursor costs the commit nothing. The last one
        // ends the transaction without waiting for its answer: the next statement reads it first.
        m_readClosing << name;
        if (m_readCursors.isEmpty())
            sendReadCommitInBackground();
        return;
    }
    if (m_commitPending || PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        m_deferredCursors << name; // closed when the session can run statements again
        return;
    }
    try {
        run({{"CLOSE " + name.toLatin1()}}, m_readTxn || PQtransactionStatus(m_conn) == PQTRANS_INTRANS);
    } catch (const DatabaseError&) {
        // Already dropped by a rollback.
    }
}

QString Connection::NewCursorName() {
    return QLatin1String("xelpa_cur_") + QString::number(++m_cursorSeq);
}

void Connection::RegisterDataSet(DataSet* ds) {
    checkThread();
    for (const auto& p : m_dataSets)
        if (p == ds)
            return;
    m_dataSets.erase(std::remove(m_dataSets.begin(), m_dataSets.end(), nullptr), m_dataSets.end());
    m_dataSets.emplace_back(ds);
}

void Connection::UnregisterDataSet(DataSet* ds) {
    m_dataSets.erase(std::remove_if(m_dataSets.begin(), m_dataSets.end(),
                                    [ds](const QPointer<DataSet>& p) { return !p || p == ds; }),
                     m_dataSets.end());
}

void Connection::settle() {
    awaitPending();
    endReadTransaction();
    flushDeferredCursors();
}

void Connection::flushDeferredCursors() {
    // Only outside a transaction: closing a cursor that a rollback already dropped fails, and inside
    // a transaction that failure would abort it.
    if (!m_conn || m_deferredCursors.isEmpty() || m_readTxn || m_commitPending ||
        PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    std::vector<Step> steps;
    for (const QString& n : std::exchange(m_deferredCursors, {})) {
        steps.push_back(Step::query("CLOSE " + n.toLatin1()));
        steps.push_back(Step::sync()); // each on its own: one already dropped does not stop the others
    }
    runPipeline(steps); // a cursor dropped by a rollback is already gone; nothing to report
}

void Connection::awaitPending() {
    collectReadAhead(true);
    readCommitResults(true);
}

void Connection::sendReadAhead(const QString& name, int count) {
    if (!PQsendQueryParams(m_conn, fetchText(name, count).constData(), 0, nullptr, nullptr, nullptr, nullptr,
                           0))
        return; // the next fetch asks for itself
    m_inFlight = name;
    m_readAhead[name].asked = count;
}

void Connection::collectReadAhead(bool wait) {
    if (m_inFlight.isEmpty())
        return;
    if (!wait && (!PQconsumeInput(m_conn) || PQisBusy(m_conn)))
        return;
    const QString name = std::exchange(m_inFlight, QString());
    ResultPtr r(PQgetResult(m_conn));
    while (ResultPtr(PQgetResult(m_conn))) {
        // The statement's end marker.
    }
    ReadAhead& ra = m_readAhead[name];
    if (succeeded(r.get())) {
        ra.ended = PQntuples(r.get()) < ra.asked;
        ra.chunks.push_back({std::shared_ptr<PGresult>(r.release(), ResultDeleter()), 0});
        return;
    }
    // The cursor cannot be read on; its query learns why at its next fetch.
    m_readAhead.remove(name);
    m_lostCursors.insert(name, !r || PQstatus(m_conn) == CONNECTION_BAD ? conexaoPerdida(m_conn)
                                                                        : serverError(r.get()));
    if (m_readCursors.contains(name))
        rollBackReadTransaction(); // the failure aborted the read transaction it was alone in
}

// ---------------------------------------------------------------- the read transaction

void Connection::endReadTransaction() {
    if (!m_readTxn || m_commitPending)
        return;
    sendReadCommit();
    readCommitResults(true);
}

void Connection::sendReadCommit() {
    // Cursors closed meanwhile go first; the commit keeps the remaining rows of the others on the server.
    QByteArray sql;
    for (const QString& n : std::exchange(m_readClosing, {}))
        sql += "CLOSE " + n.toLatin1() + ";";
    sql += "COMMIT";
    m_commitPending = true;
    m_commitFailure.reset();
    if (!PQsendQuery(m_conn, sql.constData())) {
        m_commitFailure = conexaoPerdida(m_conn);
        finishReadCommit();
    }
}

void Connection::readCommitResults(bool wait) {
    while (m_commitPending) {
        if (!wait) {
            if (!PQconsumeInput(m_conn)) {
                m_commitFailure = conexaoPerdida(m_conn);
                finishReadCommit();
                return;
            }
            if (PQisBusy(m_conn))
                return; // the rest comes with the next notice
        }
        ResultPtr r(PQgetResult(m_conn));
        if (!r) {
            finishReadCommit();
            return;
        }
        if (m_commitFailure)
            continue;
        if (!succeeded(r.get()))
            m_commitFailure =
                PQstatus(m_conn) == CONNECTION_BAD ? conexaoPerdida(m_conn) : serverError(r.get());
        else if (qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
            m_commitFailure = transacaoCancelada();
    }
}

void Connection::finishReadCommit() {
    m_commitPending = false;
    if (m_commitNotifier)
        m_commitNotifier->setEnabled(false);
    if (Connected() && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        ResultPtr(PQexec(m_conn, "ROLLBACK")); // a close that failed left the transaction aborted
    if (m_commitFailure) {
        // The cursors' remaining rows are lost: their queries report why at their next fetch.
        for (const QString& n : m_readCursors)
            m_lostCursors.insert(n, *m_commitFailure);
    }
    m_commitFailure.reset();
    m_readTxn = false;
    m_readCursors.clear();
    m_readClosing.clear();
}

void Connection::rollBackReadTransaction() {
    if (Connected() && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        ResultPtr(PQexec(m_conn, "ROLLBACK"));
    m_readTxn = false;
    m_readCursors.clear();
    m_readClosing.clear();
}

void Connection::scheduleIdleWork() {
    if (m_idleQueued)
        return;
    m_idleQueued = true;
    QMetaObject::invokeMethod(this, &Connection::onIdle, Qt::QueuedConnection);
}

void Connection::onIdle() {
    // The event loop runs: the screen shows the first rows. The commit of the read transaction now
    // releases its snapshot and locks while the server keeps the remaining rows, without waiting here.
    m_idleQueued = false;
    if (!m_readTxn || m_commitPending || !Connected())
        return;
    collectReadAhead(true);
    if (m_readTxn)
        sendReadCommitInBackground();
}

void Connection::sendReadCommitInBackground() {
    sendReadCommit();
    if (!m_commitPending)
        return;
    // One notifier serves every commit of the session: it is made again only for another socket.
    if (m_commitNotifier && m_commitNotifier->socket() == PQsocket(m_conn)) {
        m_commitNotifier->setEnabled(true);
        return;
    }
    delete m_commitNotifier.data();
    m_commitNotifier = new QSocketNotifier(PQsocket(m_conn), QSocketNotifier::Read, this);
    connect(m_commitNotifier.data(), &QSocketNotifier::activated, this, [this] { readCommitResults(false); });
}

} // namespace db
