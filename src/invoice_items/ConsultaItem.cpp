/*
 * Runs a statement with values bound by name and reads its first cell as an exact decimal:
 * PrimeiroValor opens a local query through AbreConsulta, and NumeroOuZero prepares keys for
 * binding, trimming text first so that padded digits still parse.
 */
#include "invoice_items/ConsultaItem.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace invoice_items {

void AbreConsulta(db::Query& q, const QString& sql, const QVariantMap& valores) {
    q.SetFetchBlockSize(0);
    q.SQL().Add(sql);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
}

core::Decimal PrimeiroValor(const QString& sql, const QVariantMap& valores) {
    db::Query q(nullptr);
    AbreConsulta(q, sql, valores);
    return q.IsEmpty() ? core::Decimal() : q.Fields(0).AsBCD();
}

QVariant NumeroOuZero(const QVariant& v) {
    const QVariant texto = v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v;
    return QVariant::fromValue(core::DecimalFromVariant(texto).value_or(core::Decimal()));
}

} // namespace invoice_items
