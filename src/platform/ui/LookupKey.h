#pragma once
// F3 on a lookup field clicks its lookup button while the button is enabled, or runs a search of
// its own.

#include <functional>

class QWidget;
class QAbstractButton;

namespace ui {

// Binds F3 in `field` (and the editors inside it) to a click of `button`.
void SetLookupButton(QWidget* field, QAbstractButton* button);
// Binds F3 in `field` (and the editors inside it) to `search`, which runs through Run() (it may
// abort or throw).
void SetLookupKey(QWidget* field, std::function<void()> search);

} // namespace ui
