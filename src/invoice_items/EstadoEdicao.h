#pragma once
// Whether a dataset's current row is being edited or inserted: the rows the item screens write.

#include "platform/db/DataSet.h"

namespace invoice_items {

inline bool EmEdicao(const db::DataSet& ds) {
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

} // namespace invoice_items
