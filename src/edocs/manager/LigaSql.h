#pragma once
// The headless database units of the electronic documents bind their statements one way: each
// value by name, an empty text as Null.

#include "platform/core/Exception.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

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

// One statement in a unit of work of its own, committed unless `confirma` is false (a check); a
// failure raises `erro` + "\r" + the database's message.
inline void grava(const char* erro, const char* texto, Valores valores, bool confirma = true) {
    try {
        db::UnitOfWork unit;
        db::Query q;
        liga(q, texto, valores);
        if (q.SQL().Text().startsWith(u"SELECT"))
            q.Open();
        else
            q.ExecSQL();
        if (confirma)
            unit.Commit();
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& e) {
        throw core::Exception(QString::fromUtf8(erro) + QLatin1Char('\r') + e.Message());
    }
}

} // namespace edocs::sql
