/*
 * Prepares the manifest dialog with the current time as the event date and publishes it through a
 * global pointer while it lives. A static lookup turns the position chosen in the event list into
 * the type code to send.
 */
#include "inbound_invoice/U_Notas_Destinadas_Mde.h"

#include <QDateTime>
#include <QToolButton>

namespace xelpa {

TF_Notas_Destinadas_Mde* F_Notas_Destinadas_Mde = nullptr;

TF_Notas_Destinadas_Mde::TF_Notas_Destinadas_Mde(QWidget* parent)
    : TFilter5(parent) {
    setObjectName(QStringLiteral("F_Notas_Destinadas_Mde"));
    SetupClient(static_cast<Ui::TF_Notas_Destinadas_Mde&>(*this));
    SpeedButton2->setText(QStringLiteral("Envia"));
    cxDataEvento->setDateTime(QDateTime::currentDateTime());
    setFixedSize(520, 330);
    F_Notas_Destinadas_Mde = this;
}

TF_Notas_Destinadas_Mde::~TF_Notas_Destinadas_Mde() {
    // A later dialog may have replaced the pointer, so it is cleared only when it still refers to
    // this one.
    if (F_Notas_Destinadas_Mde == this)
        F_Notas_Destinadas_Mde = nullptr;
}

QString TF_Notas_Destinadas_Mde::TipoEnviado(int entrada) {
    static const char* const tipos[] = {"2", "1", "3", "4", "1", "2"};
    return entrada >= 0 && entrada < 6 ? QLatin1String(tipos[entrada]) : QString();
}

} // namespace xelpa
