/*
 * Puts the bound field's display text in the label, empty without a field.
 */
#include "platform/ui/DBText.h"

namespace ui {

DBText::DBText(QWidget* parent)
    : DataAware(parent) {
    m_link->OnDataChange = [this] {
        db::Field* f = m_link->Field();
        setText(f ? f->DisplayText() : QString());
    };
}

} // namespace ui
