/*
 * Turns a CampoItem into a column name and that name into a dataset field, and converts raw values
 * for the typed helpers. A read or write through ItemDataSet goes to campo, which looks the field
 * up the first time and reuses the pointer afterwards.
 */
#include "invoice_items/ItemImposto.h"

#include "platform/db/DataSet.h"

namespace invoice_items {

namespace {

// Expanded from the same list as the enum, so the position of a name equals its enumerator's
// number.
const char* const kNomes[] = {
#define XELPA_NOME(n) #n,
    XELPA_CAMPOS_ITEM(XELPA_NOME)
#undef XELPA_NOME
};

bool Opcional(CampoItem c) {
    switch (c) {
    case CampoItem::POSSUI_EXCECAO_BASE_PIS_COFINS:
    case CampoItem::DEDUZ_ICMS_BASE_PIS:
    case CampoItem::DEDUZ_ICMS_BASE_COFINS:
    case CampoItem::DEDUZ_FECP_BASE_PIS:
    case CampoItem::DEDUZ_FECP_BASE_COFINS:
        return true;
    default:
        return false;
    }
}

} // namespace

QString NomeCampo(CampoItem c) {
    return QString::fromLatin1(kNomes[int(c)]);
}

core::Decimal ItemImposto::Dec(CampoItem c) const {
    return core::DecimalFromVariant(Valor(c)).value_or(core::Decimal());
}

int ItemImposto::Int(CampoItem c) const {
    const QVariant v = Valor(c);
    return db::IsNull(v) ? 0 : v.toInt();
}

QString ItemImposto::Texto(CampoItem c) const {
    const QVariant v = Valor(c);
    return db::IsNull(v) ? QString() : v.toString();
}

void ItemImposto::GravaDec(CampoItem c, const core::Decimal& v) {
    Grava(c, QVariant::fromValue(v));
}

ItemDataSet::ItemDataSet(db::DataSet& ds)
    : m_ds(ds) {}

db::Field* ItemDataSet::campo(CampoItem c) const {
    const size_t i = size_t(c);
    if (!m_procurado[i]) {
        m_campos[i] = Opcional(c) ? m_ds.FindField(NomeCampo(c)) : &m_ds.FieldByName(NomeCampo(c));
        // Set after the look-up, so one that raises is tried again on the next call.
        m_procurado[i] = true;
    }
    return m_campos[i];
}

QVariant ItemDataSet::Valor(CampoItem c) const {
    const db::Field* f = campo(c);
    return f ? f->Value() : QVariant();
}

void ItemDataSet::Grava(CampoItem c, const QVariant& v) {
    // Only a missing optional field gives nullptr here; a missing mandatory one has already raised
    // inside campo.
    if (db::Field* f = campo(c))
        f->SetValue(v);
    else
        m_ds.FieldByName(NomeCampo(c)); // raises the dataset's "field not found"
}

bool ItemDataSet::EmEdicao() const {
    return m_ds.State() == db::DataSetState::Edit || m_ds.State() == db::DataSetState::Insert;
}

} // namespace invoice_items
