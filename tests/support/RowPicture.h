#pragma once
// Proof that an action wrote nothing: the rows of every table it could touch, taken before it and
// compared after it, on the shared connection (inside the test's transaction, if one is open).
//
//     const testsupport::RowPicture antes({"xelpa_mat.nota_entrada", "xelpa_mat.item_entrada"});
//     ... the refused action ...
//     EXPECT_TRUE(antes.Unchanged());

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

class RowPicture {
public:
    // Counts and keeps the rows of each table ("schema.table") now.
    explicit RowPicture(QStringList tables);

    // Success when every table holds the rows it held when the picture was taken; else a failure
    // naming each table that changed, with its counts before and after and the rows that went
    // ("- ") and came ("+ ").
    ::testing::AssertionResult Unchanged() const;

private:
    struct Table {
        qlonglong count = 0;
        QStringList rows;
    };
    QList<Table> take() const;

    QStringList m_tables;
    QList<Table> m_before;
};

} // namespace testsupport
