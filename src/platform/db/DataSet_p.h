// Private to the dataset's sources: what DataSet.cpp and DataSetRows.cpp both use.
#pragma once

#include "platform/db/DataSet.h"

#include <QVariant>

namespace db::detail {

// RAII: a temporary state (calculating fields, filtering) that reads one given record.
class ContextScope {
public:
    ContextScope(DataSetState& state, DataSetState temp)
        : m_state(state)
        , m_saved(state) {
        m_state = temp;
    }
    ~ContextScope() { m_state = m_saved; }

private:
    DataSetState& m_state;
    DataSetState m_saved;
};

// -1, 0 or 1: how a compares with b as values of a field of the given type (Null first).
int compareValues(const QVariant& a, const QVariant& b, FieldType type);

} // namespace db::detail
