/*
 * Reads whole tables as sorted text rows, once at construction and again in Unchanged, and
 * compares the two readings table by table. Both go through take on the shared connection, so they
 * see the same uncommitted rows, and positions in m_before match those in m_tables.
 */
#include "support/RowPicture.h"

#include "platform/db/SqlName.h"
#include "support/DbFixture.h"

#include <libpq-fe.h>

namespace testsupport {

RowPicture::RowPicture(QStringList tables)
    : m_tables(std::move(tables)) {
    // The names go into the SQL text as they are, so they must pass this check before take runs.
    for (const QString& table : m_tables)
        db::CheckSqlName(table, db::SqlNameKind::Qualified);
    m_before = take();
}

QList<RowPicture::Table> RowPicture::take() const {
    QList<Table> out;
    for (const QString& table : m_tables) {
        // Sorting by the row's text makes two readings of the same rows equal, whatever order the
        // server returns them in.
        const db::ResultPtr r = SharedConnection().Exec(
            QStringLiteral(
                "SELECT count(*), coalesce(string_agg(t::text, E'\\n' ORDER BY t::text), '') FROM %1 t")
                .arg(table));
        Table t;
        t.count = QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong();
        // Splitting an empty text would give one empty row, so a table without rows keeps an empty
        // list.
        if (t.count > 0)
            t.rows = QString::fromUtf8(PQgetvalue(r.get(), 0, 1)).split(QLatin1Char('\n'));
        out << t;
    }
    return out;
}

::testing::AssertionResult RowPicture::Unchanged() const {
    const QList<Table> now = take();
    QStringList changes;
    for (int i = 0; i < m_tables.size(); ++i) {
        const Table& a = m_before[i];
        const Table& b = now[i];
        if (a.rows == b.rows)
            continue;
        changes << QStringLiteral("%1: %2 rows before, %3 after").arg(m_tables[i]).arg(a.count).arg(b.count);
        // Looks for the text only: when one of two identical rows goes, the counts differ but no
        // row is listed.
        for (const QString& row : a.rows)
            if (!b.rows.contains(row))
                changes << QStringLiteral("  - ") + row;
        for (const QString& row : b.rows)
            if (!a.rows.contains(row))
                changes << QStringLiteral("  + ") + row;
    }
    if (changes.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rows written:\n"
                                         << changes.join(QLatin1Char('\n')).toStdString();
}

} // namespace testsupport
