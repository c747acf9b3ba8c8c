#pragma once
// The reader's port settings dialog (the editor's "Leitor" button): the port name, speed, data
// bits, stop bits, parity and flow control of the reader's serial port. The settings hold until the
// editor is shown again, which reads them from the workstation's settings row.

#include "ui_PortaLeitor.h"

#include <QDialog>

class QSerialPort;

namespace banking {

class TF_PortaLeitor : public QDialog, public Ui::TF_PortaLeitor {
    Q_OBJECT
public:
    // Shows the settings of `porta`; accepted, they are written back to it.
    TF_PortaLeitor(QSerialPort& porta, QWidget* parent);

    // The dialog's choices written to the port.
    void Aplica();

private:
    QSerialPort& m_porta;
};

} // namespace banking
