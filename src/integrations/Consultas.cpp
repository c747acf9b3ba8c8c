/*
 * Builds a query on the given connection, setting its text before binding the named values; the
 * caller opens or executes it.
 */
#include "integrations/Consultas.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"

namespace integrations {

std::unique_ptr<db::Query> Consulta(db::Connection& conexao, const QString& sql, const QVariantMap& valores) {
    auto q = std::make_unique<db::Query>(nullptr, &conexao);
    q->SQL().Add(sql);
    xelpa::DefineParametros(*q, valores);
    return q;
}

} // namespace integrations
