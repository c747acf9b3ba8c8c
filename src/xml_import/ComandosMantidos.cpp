/*
 * Runs SQL through prepared queries: both entry points take a query from Mantida, then either open
 * it and hand it to the caller or execute it and return the affected row count.
 */
#include "xml_import/ComandosMantidos.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"

namespace xml_import {
namespace {

std::unique_ptr<db::Query> Mantida(const QString& sql, const QVariantMap& valores) {
    auto q = xelpa::NovaConsulta(sql);
    // Prepared before the values are bound.
    q->Prepare();
    xelpa::DefineParametros(*q, valores);
    return q;
}

} // namespace

std::unique_ptr<db::Query> AbreMantida(const QString& sql, const QVariantMap& valores) {
    auto q = Mantida(sql, valores);
    q->Open();
    return q;
}

qint64 ExecutaMantido(const QString& sql, const QVariantMap& valores) {
    auto q = Mantida(sql, valores);
    q->ExecSQL();
    return q->RowsAffected();
}

} // namespace xml_import
