#include "platform/ui/DataLink.h"

#include "platform/db/Field.h"
#include "platform/ui/LangDispatcher.h"

#include <algorithm>

namespace ui {

void WriteTyped(const std::function<void()>& write) {
    try {
        write();
    } catch (const db::TypedTextError& e) {
        const QString texto =
            e.Date ? Translated(QStringLiteral("'%1' não é uma data válida para o campo %2."),
                                QStringLiteral("'%1' no es una fecha válida para el campo %2."),
                                QStringLiteral("'%1' is not a valid date for the field %2."))
                   : Translated(QStringLiteral("'%1' não é um valor válido para o campo %2."),
                                QStringLiteral("'%1' no es un valor válido para el campo %2."),
                                QStringLiteral("'%1' is not a valid value for the field %2."));
        throw db::TypedTextError(texto.arg(e.Text, e.Label), e.Text, e.Label, e.Date);
    }
}

DataLink::DataLink(QObject* control)
    : QObject(control) {}

void DataLink::SetDataSource(db::DataSource* source) {
    if (m_source == source)
        return;
    m_observing.Remove();
    m_source = source;
    ++m_recordMoves;
    m_modified = false;
    if (source)
        m_observing = source->Observers += [this](const db::DataNotice& n) {
            notice(n);
        };
    dataChanged();
    if (OnStateChange)
        OnStateChange();
}

void DataLink::SetFieldName(const QString& name) {
    m_fieldName = name;
    m_found = {};
    ++m_recordMoves;
    m_modified = false;
    dataChanged();
    if (OnStateChange)
        OnStateChange();
}

bool DataLink::loadedAtLayout() const {
    const db::DataSet* ds = DataSet();
    return m_laid.set && m_laid.set == ds && m_laid.stamp == ds->FieldsStamp() &&
           m_laid.row == ds->CurrentRow();
}

void DataLink::notice(const db::DataNotice& n) {
    // Whatever is heard after a layout notice but its scroll notice may have changed what shows.
    const bool laid = n.kind == db::DataNotice::Scroll && loadedAtLayout();
    m_laid = {};
    switch (n.kind) {
    case db::DataNotice::DataSetSwap:
    case db::DataNotice::Layout:
        // Loaded once: what a change of state would load again (stateChanged) is loaded here.
        ++m_recordMoves;
        m_modified = false;
        dataChanged();
        if (OnStateChange)
            OnStateChange();
        if (n.kind == db::DataNotice::Layout)
            if (const db::DataSet* ds = DataSet())
                m_laid = {ds, ds->FieldsStamp(), ds->CurrentRow()};
        break;
    case db::DataNotice::Values:
        // Values read again in place: only a control whose field changed loads it again.
        if (n.fields && std::find(n.fields->begin(), n.fields->end(), Field()) == n.fields->end())
            return;
        m_modified = false;
        dataChanged();
        break;
    case db::DataNotice::Scroll:
        // The record the layout notice just loaded (a dataset opened, read again, or its views let
        // go tells a layout and then a scroll): loading it again would only lay its texts out anew.
        if (laid)
            return;
        ++m_recordMoves;
        m_modified = false;
        dataChanged();
        break;
    case db::DataNotice::FieldChange:
        if (n.field && n.field != Field())
            return;
        if (!m_writing)
            m_modified = false;
        dataChanged();
        break;
    case db::DataNotice::State:
        stateChanged();
        break;
    case db::DataNotice::UpdateRecord:
        // A post writes what the control still holds first; a refusal of the field ends the post.
        UpdateRecord();
        break;
    case db::DataNotice::Format:
        // The field's value shown again in its new format; what the user is typing stays.
        if (n.field == Field() && !m_modified)
            dataChanged();
        break;
    case db::DataNotice::Row:
        break;
    }
}

db::DataSet* DataLink::DataSet() const {
    return m_source ? m_source->GetDataSet() : nullptr;
}

db::Field* DataLink::Field() const {
    db::DataSet* ds = DataSet();
    if (!ds || !ds->Active() || m_fieldName.isEmpty())
        return nullptr;
    // Found by name once for each list of fields of the dataset: every notice asks for it.
    if (m_found.set != ds || m_found.stamp != ds->FieldsStamp())
        m_found = {ds, ds->FieldsStamp(), ds->FindField(m_fieldName)};
    return m_found.field;
}

bool DataLink::Editing() const {
    db::DataSet* ds = DataSet();
    return ds && (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert);
}

bool DataLink::CanModify() const {
    db::Field* f = Field();
    return f && m_source->Enabled && !f->ReadOnly && !f->Calculated() && DataSet()->CanModify();
}

bool DataLink::Edit() {
    if (Editing())
        return true;
    if (!CanModify() || !m_source->AutoEdit)
        return false;
    // The control asking is holding the user's input: entering edit state (an empty dataset
    // inserts a record) must not reload it over that input.
    m_startingEdit = true;
    try {
        DataSet()->Edit();
    } catch (...) {
        m_startingEdit = false;
        throw;
    }
    m_startingEdit = false;
    return Editing();
}

void DataLink::UpdateRecord() {
    if (!m_modified || !OnUpdateData)
        return;
    if (!Active())
        return;
    m_writing = true;
    try {
        if (Edit())
            WriteTyped(OnUpdateData);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    m_modified = false;
}

void DataLink::Reset() {
    m_modified = false;
    dataChanged();
}

void DataLink::dataChanged() {
    if (m_startingEdit)
        return;
    if (OnDataChange)
        OnDataChange();
}

void DataLink::stateChanged() {
    // A post or cancel ends the pending change: what the field holds (restored by a cancel)
    // is shown again.
    if (!Editing()) {
        m_modified = false;
        dataChanged();
    }
    if (OnStateChange)
        OnStateChange();
}

} // namespace ui
