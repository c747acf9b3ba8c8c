#pragma once
// The headless database units of the electronic documents bind their statements one way: each
// value by name, an empty text as Null.

#include "platform/db/Param.h"
#include "platform/db/Query.h"

#include <QVariant>

#include <initializer_list>
#include <utility>

namespace edocs::sql {

using Valores = std::initializer_list<std::pair<const char*, QVariant>>;

inline void liga(db::Query& q, const char* texto, Valores valores) {
    q.SQL().SetText(QString::fromUtf8(texto));
    for (const auto& [nome, valor] : valores)
        q.ParamByName(QString::fromLatin1(nome)).SetValue(valor);
}

// An empty text is stored as Null.
inline QVariant textoOuNulo(const QString& s) {
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

} // namespace edocs::sql
