#pragma once
// An in-memory dataset with the same interface: fields declared by code, rows kept in memory.

#include "platform/db/DataSet.h"

namespace db {

class MemDataSet : public DataSet {
    Q_OBJECT
public:
    explicit MemDataSet(QObject* parent = nullptr)
        : DataSet(parent) {}
    // Removes every row (the dataset stays open).
    void EmptyTable();

protected:
    void doOpen() override;
};

} // namespace db
