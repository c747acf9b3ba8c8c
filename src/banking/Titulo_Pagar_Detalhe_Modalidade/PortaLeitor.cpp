// The reader's port settings dialog.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/PortaLeitor.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/LeitorCodBar.h"
#include "platform/ui/Application.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace banking {

namespace {

// Shows a serial port's settings in combos and writes them back when the dialog is accepted. Each
// combo item except the port names carries the setting's number as its data, and escolhe selects
// by that data, taking the first item when the value is not listed. The constructor fills each
// combo before selecting in it, and Aplica later reads the same data back. The port is held by
// reference and must outlive the dialog.
void escolhe(QComboBox* c, const QVariant& valor) {
    const int i = c->findData(valor);
    c->setCurrentIndex(i < 0 ? 0 : i);
}

} // namespace

TF_PortaLeitor::TF_PortaLeitor(QSerialPort& porta, QWidget* parent)
    : QDialog(parent)
    , m_porta(porta) {
    setupUi(this);
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts())
        cbPorta->addItem(p.systemLocation());
    // A configured port that the system does not list now, such as an unplugged reader, is added
    // so that accepting the dialog does not move the reader to another port.
    if (cbPorta->findText(porta.portName()) < 0)
        cbPorta->addItem(porta.portName());
    cbPorta->setCurrentText(porta.portName());
    for (int v : {2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200})
        cbVelocidade->addItem(QString::number(v), v);
    // A speed outside the list selects 2400, the first item, and accepting the dialog then writes
    // 2400 to the port.
    escolhe(cbVelocidade, static_cast<int>(porta.baudRate()));
    for (int v : {5, 6, 7, 8})
        cbBitsDados->addItem(QString::number(v), v);
    escolhe(cbBitsDados, static_cast<int>(porta.dataBits()));
    // The data is the QSerialPort enum value and not the number shown, which matters for "1,5".
    // Aplica casts it back to the same enum.
    cbBitsParada->addItem(QStringLiteral("1"), static_cast<int>(QSerialPort::OneStop));
    cbBitsParada->addItem(QStringLiteral("1,5"), static_cast<int>(QSerialPort::OneAndHalfStop));
    cbBitsParada->addItem(QStringLiteral("2"), static_cast<int>(QSerialPort::TwoStop));
    escolhe(cbBitsParada, static_cast<int>(porta.stopBits()));
    const std::pair<const char*, QSerialPort::Parity> paridades[] = {{"Nenhum", QSerialPort::NoParity},
                                                                     {"Par", QSerialPort::EvenParity},
                                                                     {"Ímpar", QSerialPort::OddParity},
                                                                     {"Marca", QSerialPort::MarkParity},
                                                                     {"Espaço", QSerialPort::SpaceParity}};
    for (const auto& [texto, paridade] : paridades)
        cbParidade->addItem(QString::fromUtf8(texto), static_cast<int>(paridade));
    escolhe(cbParidade, static_cast<int>(porta.parity()));
    const std::pair<const char*, QSerialPort::FlowControl> fluxos[] = {
        {"Nenhum", QSerialPort::NoFlowControl},
        {"Hardware", QSerialPort::HardwareControl},
        {"Software", QSerialPort::SoftwareControl}};
    for (const auto& [texto, fluxo] : fluxos)
        cbFluxo->addItem(QString::fromUtf8(texto), static_cast<int>(fluxo));
    escolhe(cbFluxo, static_cast<int>(porta.flowControl()));
    // Connected to accepted alone, so cancelling leaves the port as it was.
    ui::Connect(this, &QDialog::accepted, this, [this] { Aplica(); });
}

// Each cast is valid because the data of every item came from the matching enum or, for the data
// bits, from the numbers 5 to 8 that the enum uses.
void TF_PortaLeitor::Aplica() {
    // The item may hold a full system location or the bare name that the port itself reported, so
    // the text passes through CaminhoDaPorta first.
    m_porta.setPortName(CaminhoDaPorta(cbPorta->currentText()));
    m_porta.setBaudRate(cbVelocidade->currentData().toInt());
    m_porta.setDataBits(static_cast<QSerialPort::DataBits>(cbBitsDados->currentData().toInt()));
    m_porta.setStopBits(static_cast<QSerialPort::StopBits>(cbBitsParada->currentData().toInt()));
    m_porta.setParity(static_cast<QSerialPort::Parity>(cbParidade->currentData().toInt()));
    m_porta.setFlowControl(static_cast<QSerialPort::FlowControl>(cbFluxo->currentData().toInt()));
}

} // namespace banking
