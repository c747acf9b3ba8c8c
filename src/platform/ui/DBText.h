#pragma once
// Data-aware label: shows a field's display text.

#include "platform/ui/DataLink.h"

#include <QLabel>

namespace ui {

class DBText : public QLabel {
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr);

    void SetDataSource(db::DataSource* source) { m_link->SetDataSource(source); }
    db::DataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataField(const QString& name) { m_link->SetFieldName(name); }
    const QString& DataField() const { return m_link->FieldName(); }
    db::Field* Field() const { return m_link->Field(); }

private:
    DataLink* m_link;
};

} // namespace ui
