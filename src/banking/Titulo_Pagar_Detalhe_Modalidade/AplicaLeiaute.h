#pragma once
// Applies a launch-form layout's control state to the control of that object name under a form:
// a sub-page's visibility and caption are its tab's, a radio-group item ("<group>.<n>", from 1)
// is that button of the group, a label's, group box's or button's caption is its text.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/LeiauteModalidade.h"

class QWidget;

namespace banking {

// Returns false when the form holds no such control.
bool AplicaEstadoControle(QWidget* form, const QString& nome, const EstadoControle& estado);

} // namespace banking
