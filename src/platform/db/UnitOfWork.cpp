#include "platform/db/UnitOfWork.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Questions.h"

#include <QHash>
#include <libpq-fe.h>

#include <algorithm>
#include <exception>
#include <optional>

namespace db {
namespace {

Connection& defaultConnection() {
    Connection* c = Connection::Default();
    if (!c)
        throw DataSetError(QStringLiteral("Sem conexão com o banco de dados."));
    return *c;
}

Connection& connectionOf(DataSet& ds) {
    Connection* c = ds.Database();
    if (!c)
        throw DataSetError(QStringLiteral("%1: o conjunto de dados não tem conexão com o banco de dados.")
                               .arg(ds.objectName()));
    return *c;
}

// The outermost units open on this thread's connections.
std::vector<UnitOfWork*>& openUnits() {
    thread_local std::vector<UnitOfWork*> units;
    return units;
}

// The answers of the RunAsking in progress, by question.
std::optional<QHash<QString, bool>>& answers() {
    thread_local std::optional<QHash<QString, bool>> given;
    return given;
}

// Refusals told while a unit was open, shown once the outermost unit ends.
std::vector<std::function<void()>>& toldRefusals() {
    thread_local std::vector<std::function<void()>> told;
    return told;
}

// Shows the refusals told meanwhile once no unit is open any more; a failing one does not stop the
// others.
void showToldRefusals() {
    if (!openUnits().empty())
        return;
    std::vector<std::function<void()>> told;
    told.swap(toldRefusals());
    for (auto& show : told) {
        try {
            show();
        } catch (...) {
        }
    }
}

bool& strictQuestions() {
#ifdef NDEBUG
    thread_local bool strict = false;
#else
    thread_local bool strict = true;
#endif
    return strict;
}

QByteArray savepointName(int depth) {
    return "xelpa_uow_" + QByteArray::number(depth);
}

// Runs every piece; the first exception is raised once all have run.
void runAll(std::vector<std::function<void()>>& work) {
    std::exception_ptr first;
    for (auto& w : work) {
        try {
            w();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    work.clear();
    if (first)
        std::rethrow_exception(first);
}

} // namespace

UnitOfWork::UnitOfWork()
    : UnitOfWork(defaultConnection()) {}

UnitOfWork::UnitOfWork(Connection& connection)
    : m_connection(&connection) {
    begin();
}

UnitOfWork::UnitOfWork(DataSet& onConnectionOf)
    : UnitOfWork(connectionOf(onConnectionOf)) {}

UnitOfWork::~UnitOfWork() {
    if (!m_finished)
        Rollback();
}

UnitOfWork* UnitOfWork::Current(const Connection& connection) {
    return connection.m_work;
}

void UnitOfWork::begin() {
    Connection& c = *m_connection;
    m_parent = c.m_work;
    if (m_parent) {
        m_depth = m_parent->m_depth + 1;
        c.savepoint(savepointName(m_depth));
    } else if (c.InTransaction()) {
        // A transaction that no unit began (a test's fixture, a caller of the platform): a
        // savepoint, and the transaction stays its owner's to end.
        m_joined = true;
        m_depth = 1;
        c.savepoint(savepointName(m_depth));
    } else {
        c.beginTransaction();
    }
    c.m_work = this;
    if (!m_parent)
        openUnits().push_back(this);
}

void UnitOfWork::end() {
    m_finished = true;
    if (!m_parent)
        std::erase(openUnits(), this);
    if (m_connection->m_work == this)
        m_connection->m_work = m_parent;
}

void UnitOfWork::enlist(DataSet& ds) {
    for (const auto& p : m_dataSets)
        if (p == &ds)
            return;
    m_dataSets.emplace_back(&ds);
}

void UnitOfWork::Keep(DataSet& ds) {
    if (ds.Database() != m_connection)
        throw DataSetError(
            QStringLiteral("%1: o conjunto de dados é de outra conexão.").arg(ds.objectName()));
    if (m_connection->m_work != this)
        throw DataSetError(QStringLiteral("Uma unidade de trabalho interna ainda está aberta."));
    ds.touch();
}

void UnitOfWork::Apply(DataSet& ds) {
    Keep(ds);
    if (ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert)
        ds.Post();
    if (ds.CachedUpdates()) {
        ds.ApplyUpdates();
        ds.CommitUpdates();
    }
}

void UnitOfWork::AfterCommit(std::function<void()> work) {
    m_afterCommit.push_back(std::move(work));
}

void UnitOfWork::OnRollback(std::function<void()> undo) {
    m_onRollback.push_back(std::move(undo));
}

void UnitOfWork::Commit() {
    if (m_finished)
        throw DataSetError(QStringLiteral("A unidade de trabalho já foi encerrada."));
    if (m_connection->m_work != this)
        throw DataSetError(QStringLiteral("Uma unidade de trabalho interna ainda está aberta."));
    try {
        if (Outermost())
            m_connection->commitTransaction();
        else
            m_connection->releaseSavepoint(savepointName(m_depth));
    } catch (...) {
        Rollback();
        throw;
    }
    end();
    if (m_parent) {
        // The parent owns what this unit did: its rollback puts the datasets back and undoes the
        // form state, its commit runs the queued work.
        for (const auto& ds : m_dataSets)
            if (ds) {
                ds->mergeJournal(this, m_parent);
                m_parent->enlist(*ds);
            }
        for (auto& w : m_afterCommit)
            m_parent->m_afterCommit.push_back(std::move(w));
        for (auto& u : m_onRollback)
            m_parent->m_onRollback.push_back(std::move(u));
        m_afterCommit.clear();
        m_onRollback.clear();
        return;
    }
    for (const auto& ds : m_dataSets)
        if (ds)
            ds->dropJournal(this);
    m_dataSets.clear();
    m_onRollback.clear();
    showToldRefusals();
    runAll(m_afterCommit);
}

void UnitOfWork::Rollback() {
    if (m_finished)
        return;
    // Inner units end first (an explicit rollback of an outer unit while an inner one is open).
    while (m_connection->m_work && m_connection->m_work != this)
        m_connection->m_work->Rollback();
    try {
        if (Outermost())
            m_connection->rollbackTransaction();
        else
            m_connection->rollbackToSavepoint(savepointName(m_depth));
    } catch (...) {
        // The transaction is gone (a lost connection): the caller's error is the one to report.
    }
    end();
    for (auto it = m_dataSets.rbegin(); it != m_dataSets.rend(); ++it)
        if (*it) {
            try {
                (*it)->restoreJournal(this);
            } catch (...) {
                // A view's handler that fails while refreshing must not hide the caller's error.
            }
        }
    m_dataSets.clear();
    m_afterCommit.clear();
    for (auto it = m_onRollback.rbegin(); it != m_onRollback.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
        }
    }
    m_onRollback.clear();
    if (!m_parent)
        showToldRefusals();
}

void UnitOfWork::Run(const std::function<void(UnitOfWork&)>& work) {
    Run(defaultConnection(), work);
}

void UnitOfWork::Run(Connection& connection, const std::function<void(UnitOfWork&)>& work) {
    UnitOfWork unit(connection);
    work(unit);
    unit.Commit();
}

bool HoldsWrites() {
    for (UnitOfWork* unit : openUnits()) {
        try {
            const ResultPtr r = unit->connection().ExecRead(
                QStringLiteral("SELECT pg_current_xact_id_if_assigned() IS NOT NULL"));
            if (PQntuples(r.get()) == 1 && PQgetvalue(r.get(), 0, 0)[0] == 't')
                return true;
        } catch (const core::Exception&) {
            // A lost session holds nothing.
        }
    }
    return false;
}

bool Ask(const QString& question, const std::function<bool()>& ask) {
    if (answers()) {
        const auto given = answers()->constFind(question);
        if (given != answers()->constEnd())
            return *given;
        if (HoldsWrites())
            throw QuestionDeferred(question, ask);
    }
    const bool yes = ask();
    if (answers())
        answers()->insert(question, yes);
    return yes;
}

void RunAsking(const std::function<void()>& action) {
    // The outermost RunAsking keeps the answers; an inner one runs within it.
    if (answers()) {
        action();
        return;
    }
    answers().emplace();
    struct Reset {
        ~Reset() { answers().reset(); }
    } reset;
    for (;;) {
        try {
            action();
            return;
        } catch (const QuestionDeferred& deferred) {
            // The action's unit rolled back: nothing is locked while the user answers.
            if (!openUnits().empty())
                throw;
            answers()->insert(deferred.Message(), deferred.Ask());
        }
    }
}

void Tell(std::function<void()> show) {
    if (openUnits().empty())
        show();
    else
        toldRefusals().push_back(std::move(show));
}

void SetStrictQuestions(bool strict) {
    strictQuestions() = strict;
}

void CheckQuestion(const QString& question) {
    if (strictQuestions() && HoldsWrites())
        throw QuestionWhileLocked(QStringLiteral("Pergunta feita com a transação segurando registros: ") +
                                  question);
}

} // namespace db
