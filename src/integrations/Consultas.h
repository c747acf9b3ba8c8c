#pragma once
// Statements of the integrations on a given connection (the integration connection's own one or
// the session's shared one), with every value bound by name.

#include <QString>
#include <QVariantMap>
#include <memory>

namespace db {
class Connection;
class Query;
} // namespace db

namespace integrations {

// A query of the text on `conexao` with `valores` bound (a name the statement lacks raises), not
// opened.
std::unique_ptr<db::Query> Consulta(db::Connection& conexao, const QString& sql,
                                    const QVariantMap& valores = {});

} // namespace integrations
