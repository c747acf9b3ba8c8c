#pragma once
// Data-aware check box: the field holds ValueChecked or ValueUnchecked (a Boolean field holds
// true/false). A click writes the field at once.

#include "platform/ui/DataAware.h"

#include <QCheckBox>

namespace ui {

class DBCheckBox : public DataAware<QCheckBox> {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ DataSourceName WRITE SetDataSourceName)
    Q_PROPERTY(QString dataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString valueChecked MEMBER ValueChecked)
    Q_PROPERTY(QString valueUnchecked MEMBER ValueUnchecked)
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    DBCheckBox(const QString& caption, QWidget* parent = nullptr);

    // Values of the field for the two states ("S"/"N", "1"/"0", ...). Several values may be
    // given for one state separated by ';' (the first is written).
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    void SetValues(const QString& checked, const QString& unchecked);

    void SetReadOnly(bool ro) { m_readOnly = ro; }
    bool ReadOnly() const { return m_readOnly; }

protected:
    void nextCheckState() override;

private:
    void load();
    void store();
    static bool matches(const QString& values, const QString& text);

    bool m_readOnly = false;
};

} // namespace ui
