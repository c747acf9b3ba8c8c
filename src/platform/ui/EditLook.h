#pragma once
// The system's visual convention for fields: an editable field is white, writable and in the tab
// order; a read-only field takes the menu colour (the palette's window colour), is read-only and
// leaves the tab order. Memos stay in the tab order. Enabled is not touched when switching off.

class QWidget;
class QColor;

namespace ui {

void SetEditableLook(QWidget* field, bool editable);
// Whether the field is currently switched to editable by SetEditableLook or by default.
bool HasEditableLook(const QWidget* field);

QColor EditableColor();
QColor ReadOnlyColor();

// Read-only switch of the field controls this layer knows (Qt edits, spin boxes, the data-aware
// controls); returns false for a widget without a read-only notion.
bool SetFieldReadOnly(QWidget* field, bool readOnly);

} // namespace ui
