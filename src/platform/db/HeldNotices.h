#pragma once
// Holding a dataset's notices to its views while a piece of work changes it several times.

#include <QPointer>

namespace db {

class DataSet;

// While it lives the dataset's views (grids, data sources and their bound controls) hear nothing of
// it, as under DisableControls, but what a post asks of them first (UpdateRecord). What a bound
// control still holds is written to the record when the hold begins, so that a value the work sets is
// not overwritten by it at a post. When the hold ends the views hear once what covers the notices
// held: a layout and a scroll notice when the rows changed or the current record moved (as
// EnableControls tells them); else one Values notice that names the current record's fields whose
// values differ from the hold's start (a bound control of another field does not load again), and a
// format notice per field whose format changed; then a state notice when the state was changed on the
// way. Nothing held, nothing told. Inside DisableControls, or inside another hold, the outer one tells.
class HeldNotices {
public:
    explicit HeldNotices(DataSet& ds);
    ~HeldNotices();
    HeldNotices(const HeldNotices&) = delete;
    HeldNotices& operator=(const HeldNotices&) = delete;

private:
    QPointer<DataSet> m_ds;
};

} // namespace db
