#pragma once
// Data-aware single-line edit: shows a field, writes the typed text into it when the focus leaves
// (or on DataLink::UpdateRecord before a post). Upper/lower case and edit masks are the field's settings.

#include "platform/ui/DataAware.h"
#include "platform/ui/EditMask.h"

#include <QLineEdit>

namespace ui {

enum class CharCase { Normal, UpperCase, LowerCase };

class DBEdit : public DataAware<QLineEdit> {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ DataSourceName WRITE SetDataSourceName)
    Q_PROPERTY(QString dataField READ DataField WRITE SetDataField)
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void SetCharCase(ui::CharCase c);
    ui::CharCase CharCase() const { return m_charCase; }
    // The control's own mask; when empty the field's EditMask applies.
    void SetEditMask(const QString& mask);
    QString EditMaskText() const { return m_ownMask; }
    // The mask in use (the control's own, else the field's).
    const ui::EditMask& ActiveMask() const { return m_mask; }

    void SetReadOnly(bool ro) { setReadOnly(ro); }
    bool ReadOnly() const { return isReadOnly(); }

    // The text as it would be stored (masked text without blanks, literals per the mask).
    QString ValueText() const;

    // With a mask the edit is at least as wide as every position of the mask.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void load();
    void store();
    void onTextEdited(const QString& text);
    // Puts the field's or the control's own mask on; whether it changed.
    bool applyMask();
    QSize withMask(QSize hint) const;
    QString cased(const QString& text) const;

    ui::CharCase m_charCase = ui::CharCase::Normal;
    QString m_ownMask;
    ui::EditMask m_mask;
    bool m_loading = false;
    LoadedText m_loaded;
    // The control stands as load() left it: its text given whole, no typing, cursor move or
    // selection since.
    bool m_asLoaded = false;
};

} // namespace ui
