#pragma once
// Errors of the dataset layer: the server's own errors and the layer's misuse errors.

#include "platform/core/Exception.h"

namespace db {

// An error reported by the database server (or a lost connection), with its SQLSTATE.
class DatabaseError : public core::Exception {
public:
    DatabaseError(QString message, QString sqlState, QString detail = {})
        : core::Exception(std::move(message))
        , m_sqlState(std::move(sqlState))
        , m_detail(std::move(detail)) {}
    const QString& SqlState() const noexcept { return m_sqlState; }
    const QString& Detail() const noexcept { return m_detail; }

private:
    QString m_sqlState;
    QString m_detail;
};

// A dataset used the wrong way: a missing field or parameter, editing a closed dataset, ...
class DataSetError : public core::Exception {
public:
    using core::Exception::Exception;
};

} // namespace db
