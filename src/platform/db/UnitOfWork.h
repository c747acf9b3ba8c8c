#pragma once
// One user action's writes on one connection, done as a whole or not at all.
//
// The outermost unit begins the transaction; a unit opened while another is open on the same
// connection (or inside a transaction that someone else began) takes a savepoint instead. A unit
// commits only what it began and rolls back only to where it began: a nested unit's Commit
// releases its savepoint and hands its datasets and its queued work to the unit around it.
//
// Every dataset of the connection that is edited, posted, deleted, applied or confirmed while a
// unit is open is enlisted in it: the unit keeps the dataset's records and edit state as they
// were when it first touched them, and a rollback puts them back (pending changes, edit or insert
// state and the values typed in it), so a refused or failed action loses nothing of what the user
// typed and the user is asked again. A dataset opened or refreshed while a unit is open is enlisted
// too: its rows may hold the unit's writes, and a rollback reads it again. Applied changes are confirmed in the cache at once
// (`Apply`), so that a later apply inside the same unit writes only what changed since.
//
// Work that must follow the commit (messages of success, opening another form, outbox senders,
// requests to outside services) is queued with `AfterCommit` and runs only after the outermost
// commit; a rollback drops it. Any exception ends the unit by rollback, the silent abort of a
// question answered No included, and is passed on.

#include <functional>
#include <vector>

#include <QPointer>

namespace db {

class Connection;
class DataSet;

class UnitOfWork {
public:
    // On the default connection; raises when there is none.
    UnitOfWork();
    explicit UnitOfWork(Connection& connection);
    // On the connection of the dataset (the default one when it has none).
    explicit UnitOfWork(DataSet& onConnectionOf);
    // Rolls back when the unit was neither committed nor rolled back.
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    Connection& connection() const { return *m_connection; }
    // True when this unit began the transaction (no unit and no transaction was open).
    bool Outermost() const { return m_parent == nullptr && !m_joined; }
    // The unit around this one, or null.
    UnitOfWork* Parent() const { return m_parent; }

    // Posts the dataset when it is in edit or insert state, writes its cached changes and confirms
    // them in the cache; a rollback of the unit makes them pending again.
    void Apply(DataSet& ds);
    // Enlists a dataset now, so that a rollback puts it back as it is at this moment.
    void Keep(DataSet& ds);
    // Runs after the outermost commit, in the order queued; dropped on rollback.
    void AfterCommit(std::function<void()> work);
    // Runs when this unit rolls back, after its datasets are put back: for state that lives
    // outside the datasets (a form's flags).
    void OnRollback(std::function<void()> undo);

    // Commits (outermost) or releases the savepoint (nested). A failure rolls the unit back and
    // raises. The outermost unit then runs the work queued after the commit: every piece runs, and
    // the first exception among them is raised afterwards (the data stays committed).
    void Commit();
    // Rolls back to where the unit began and puts its datasets back. Errors of the rollback itself
    // are swallowed when the transaction is gone anyway (a lost connection).
    void Rollback();

    bool Finished() const { return m_finished; }

    // The innermost unit open on the connection, or null.
    static UnitOfWork* Current(const Connection& connection);

    // Runs `work` in a unit of work on the default connection and commits it.
    static void Run(const std::function<void(UnitOfWork&)>& work);
    static void Run(Connection& connection, const std::function<void(UnitOfWork&)>& work);

private:
    friend class DataSet;
    void begin();
    void enlist(DataSet& ds);
    void end();

    Connection* m_connection = nullptr;
    UnitOfWork* m_parent = nullptr;
    bool m_joined = false; // inside a transaction that no unit began: a savepoint, never a commit
    int m_depth = 0;
    bool m_finished = false;
    std::vector<QPointer<DataSet>> m_dataSets;
    std::vector<std::function<void()>> m_afterCommit;
    std::vector<std::function<void()>> m_onRollback;
};

} // namespace db
