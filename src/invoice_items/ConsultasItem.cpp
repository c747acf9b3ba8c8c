/*
 * Opens queries on named values and reads rows without failing on absent columns or Null, so that
 * the item routines can calculate on whatever columns a dataset has.
 */
#include "invoice_items/ConsultasItem.h"

namespace invoice_items {

void AbreConsulta(db::Query& q, const QString& sql, const QVariantMap& valores) {
    q.SetFetchBlockSize(0);
    q.SQL().Add(sql);
    xelpa::DefineParametros(q, valores);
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

// The statement must already be set; just the named parameter is bound here, and the close comes
// first so that Open runs it with the new value.
void Reabre(db::Query& q, const QString& parametro, const QVariant& valor) {
    q.Close();
    q.ParamByName(parametro).SetValue(valor);
    q.Open();
}

core::Decimal DecimalDe(const db::DataSet& d, const char* campo) {
    const db::Field* f = d.FindField(QLatin1String(campo));
    return (!f || f->IsNull()) ? core::Decimal() : f->AsBCD();
}

QVariant ValorDe(const db::DataSet& d, const QString& campo) {
    const db::Field* f = d.FindField(campo);
    return f ? f->Value() : QVariant();
}

// A zero is a value, not a blank: the integer 0 reads as the text 0.
bool Vazio(const QVariant& v) {
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

bool EmEdicao(const db::DataSet& d) {
    return d.State() == db::DataSetState::Edit || d.State() == db::DataSetState::Insert;
}

} // namespace invoice_items
