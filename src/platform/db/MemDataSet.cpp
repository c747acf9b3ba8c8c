#include "platform/db/MemDataSet.h"

namespace db {

void MemDataSet::doOpen() {
    // The fields were declared with AddField; the table starts empty.
}

void MemDataSet::EmptyTable() {
    if (!Active())
        return;
    Close();
    Open();
}

} // namespace db
