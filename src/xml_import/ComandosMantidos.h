#pragma once
// The import's own statements, sent again at every import: kept prepared on the session
// (db::Query::Prepare), so the server parses each once per session. Each reads or writes its rows by
// key or from unnested arrays, so the server soon runs it by its generic plan, planned once; the
// generic plan forced from the first run costs more in the statements that force and restore it than
// it saves. The values are bound by name as xelpa::AbreConsulta and xelpa::ExecutaSql bind them.

#include <QString>
#include <QVariantMap>
#include <memory>

namespace db {
class Query;
}

namespace xml_import {

// The statement's rows, read at once.
std::unique_ptr<db::Query> AbreMantida(const QString& sql, const QVariantMap& valores = {});
// Runs a statement that returns no rows; the number of rows it touched.
qint64 ExecutaMantido(const QString& sql, const QVariantMap& valores = {});

} // namespace xml_import
