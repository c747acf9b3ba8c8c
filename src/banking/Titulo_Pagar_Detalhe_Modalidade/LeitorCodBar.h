#pragma once
// The serial bar-code reader of the modality editor: the port is configured from the workstation's
// settings row (XELPA_PCP.PARAMETRO_BALANCA) each time the editor is shown and closed when it hides;
// each line the reader sends, ended by CR LF, is trimmed and put into the bar-code edit of the page
// of the modality's bank, whose own Enter and exit then parse and check it as a typed code.

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QVariant>
#include <map>

namespace banking {

class TF_Titulo_Pagar_Detalhe_Modalidade;

// The device path of a settings port name: "COM1" is the first serial port (/dev/ttyS0); any other
// name (a device path such as /dev/ttyUSB0) is used as it stands.
QString CaminhoDaPorta(const QString& porta);

// The settings row's columns (lower-case names) applied to `porta`: a value outside the accepted
// ones keeps the port's setting, except the stop bits (anything but 1 and 1.5 is two) and the
// parity (any unknown text, an empty one included, is space).
void AplicaParametrosLeitor(QSerialPort& porta, const std::map<QString, QVariant>& parametros);

// The object name of the edit that receives a read line for the modality's bank, that bank's
// payment-file layout and the launch form; empty for a bank without a reader target.
QString EditDoLeitor(int banco, const QString& leiaute, const QString& modalidade);

// The editor's reader: the port (ComPortLeitor), its line splitting and the routing of each line.
class LeitorCodBar : public QObject {
    Q_OBJECT
public:
    // Watches `editor`: its show configures and opens the port, its hide closes it.
    explicit LeitorCodBar(TF_Titulo_Pagar_Detalhe_Modalidade& editor);

    QSerialPort& Porta() { return m_porta; }
    // Closes the port and opens it again with the settings row of the session's company and
    // workstation; no row leaves it closed. A failure is told and leaves the port as it is.
    void ConfiguraLeitorCodBar();
    // The "Leitor" button: the port closed, its settings dialog, the port opened again; a port that
    // does not open leaves the lights dark, without a message.
    void B_LeitorClick();
    // One line read (without its CR LF) into the bar-code edit of the modality's bank.
    void ComDataPacketLeitorPacket(const QString& linha);

signals:
    // The port opened or closed: the editor's reader lights follow it.
    void conectado(bool ligado);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void leDados();
    // Every reader light of the pages follows the port; with `legendas`, the label beside each too.
    void acende(bool ligado, bool legendas = true);
    void fecha();
    // Opens the port; false when it does not open.
    bool abre();

    TF_Titulo_Pagar_Detalhe_Modalidade& m_editor;
    QSerialPort m_porta;
    QByteArray m_pendente;
};

} // namespace banking
