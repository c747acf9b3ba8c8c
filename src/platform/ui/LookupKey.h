#pragma once
// F3 on a lookup field clicks its lookup button while the button is enabled.

class QWidget;
class QAbstractButton;

namespace ui {

// Binds F3 in `field` (and the editors inside it) to a click of `button`.
void SetLookupButton(QWidget* field, QAbstractButton* button);

} // namespace ui
