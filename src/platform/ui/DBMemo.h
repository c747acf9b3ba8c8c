#pragma once
// Data-aware multi-line text; writes into its field when the focus leaves it.

#include "platform/ui/DataAware.h"

#include <QPlainTextEdit>

namespace ui {

class DBMemo : public DataAware<QPlainTextEdit> {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ DataSourceName WRITE SetDataSourceName)
    Q_PROPERTY(QString dataField READ DataField WRITE SetDataField)
public:
    explicit DBMemo(QWidget* parent = nullptr);

    void SetReadOnly(bool ro) { setReadOnly(ro); }
    bool ReadOnly() const { return isReadOnly(); }
    QString Text() const { return toPlainText(); }

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool beginChange();
    void load();

    bool m_loading = false;
    LoadedText m_loaded;
    // The memo stands as load() left it: its text given whole, no typing, cursor move, selection
    // or scroll since.
    bool m_asLoaded = false;
};

} // namespace ui
