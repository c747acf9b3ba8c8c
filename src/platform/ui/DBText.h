#pragma once
// Data-aware label: shows a field's display text.

#include "platform/ui/DataAware.h"

#include <QLabel>

namespace ui {

class DBText : public DataAware<QLabel> {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ DataSourceName WRITE SetDataSourceName)
    Q_PROPERTY(QString dataField READ DataField WRITE SetDataField)
public:
    explicit DBText(QWidget* parent = nullptr);
};

} // namespace ui
