// The serial bar-code reader of the modality editor.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/LeitorCodBar.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/PortaLeitor.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace banking {

namespace {

// A line counts as complete only once both bytes have arrived. A read that ends between CR and LF
// leaves the CR waiting in m_pendente for the next one.
const QByteArray kFimDeLinha = QByteArrayLiteral("\r\n");

// An absent column and a null one both give an empty string, which toInt() turns into 0, so the
// numeric switches below take their default branch. The lookup is case-sensitive, so `coluna` must
// be lower case like the keys ConfiguraLeitorCodBar builds.
QString texto(const std::map<QString, QVariant>& p, const char* coluna) {
    const auto it = p.find(QLatin1String(coluna));
    return it == p.end() || db::IsNull(it->second) ? QString() : it->second.toString().trimmed();
}

// The reader lights of the pages and the label beside each.
constexpr std::pair<const char*, const char*> kLuzes[] = {
    {"ComLed1", "lblCodBarBrd"},
    {"ComLed2", "lblCodBarHSBC"},
    {"ComLed3", "lblCodBarBrasil"},
    {"ComLed4", "lblCodBarraReal"},
    {"ComLed5", "lblCodBarraUnb"},
    {"ComLed6", "lblCodBarraCtb"},
    {"ComLed7", "lblCodBarraItau"},
    {"ComLed8", "lblCodBarraSantander"},
    {"ComLed11", "Label269"},
    {"ComLed9", "Label235"},
    {"ComLed10", "Label263"},
    {"ComLedSicoob", "LblCodBarSicoob"},
    {"ComLedCtoSicoob", "LblCodBarCtoSicoob"},
    {"ComLed12", "lblSofisaLeitorCodBarraDesativado"},
    {"ComLed13", "lblBanrisulLeitorCodBarraDesativado"},
    {"ComLed14", "lblSafraLeitorCodBarraDesativado"},
};

} // namespace

// Only COM names numbered from 1 are translated, in either letter case. Any other text, such as a
// device path, comes back trimmed but otherwise unchanged.
QString CaminhoDaPorta(const QString& porta) {
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(porta.trimmed());
    // COM ports count from 1 and ttyS devices from 0, so "COM2" becomes "/dev/ttyS1".
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return porta.trimmed();
}

// What an unrecognised or empty value does depends on the setting: speed, data bits and flow
// control keep what the port already has, while stop bits and parity fall to their last branch.
void AplicaParametrosLeitor(QSerialPort& porta, const std::map<QString, QVariant>& p) {
    porta.setPortName(CaminhoDaPorta(texto(p, "porta_leitor")));
    switch (const int velocidade = texto(p, "bits_segundos_leitor").toInt()) {
    case 2400:
    case 4800:
    case 9600:
    case 14400:
    case 19200:
    case 38400:
        porta.setBaudRate(velocidade);
        break;
    default:
        break;
    }
    switch (texto(p, "bits_dados_leitor").toInt()) {
    case 5:
        porta.setDataBits(QSerialPort::Data5);
        break;
    case 6:
        porta.setDataBits(QSerialPort::Data6);
        break;
    case 7:
        porta.setDataBits(QSerialPort::Data7);
        break;
    case 8:
        porta.setDataBits(QSerialPort::Data8);
        break;
    default:
        break;
    }
    // The decimal comma is accepted, so "1,5" is compared as "1.5" and selects one and a half stop
    // bits.
    const QString parada = texto(p, "bits_parada_leitor").replace(QLatin1Char(','), QLatin1Char('.'));
    if (parada == QLatin1String("1"))
        porta.setStopBits(QSerialPort::OneStop);
    else if (parada == QLatin1String("1.5"))
        porta.setStopBits(QSerialPort::OneAndHalfStop);
    else
        porta.setStopBits(QSerialPort::TwoStop);
    // The words are compared exactly, accents and letter case included. "Ímpar" needs
    // QStringLiteral because a Latin-1 view would misread its UTF-8 bytes.
    const QString paridade = texto(p, "paridade_leitor");
    if (paridade == QLatin1String("Nenhum"))
        porta.setParity(QSerialPort::NoParity);
    else if (paridade == QLatin1String("Par"))
        porta.setParity(QSerialPort::EvenParity);
    else if (paridade == QStringLiteral("Ímpar"))
        porta.setParity(QSerialPort::OddParity);
    else if (paridade == QLatin1String("Marca"))
        porta.setParity(QSerialPort::MarkParity);
    else
        porta.setParity(QSerialPort::SpaceParity);
    const QString fluxo = texto(p, "controle_fluxo_leitor");
    if (fluxo == QLatin1String("Nenhum"))
        porta.setFlowControl(QSerialPort::NoFlowControl);
    else if (fluxo == QLatin1String("Hardware"))
        porta.setFlowControl(QSerialPort::HardwareControl);
    else if (fluxo == QLatin1String("Software"))
        porta.setFlowControl(QSerialPort::SoftwareControl);
}

// Gives the object name of the edit that receives a reading, or an empty string for a bank without
// one. The layout matters only for bank 237: with "CNAB 240" and launch form "11" the result is
// edtCodBarraBradescoCtaTriComCodigoBarra, while under another layout it is ed_Codigo_Barra
// whatever the launch form.
QString EditDoLeitor(int banco, const QString& leiaute, const QString& modalidade) {
    const bool tributo = modalidade == QLatin1String("11");
    const char* nome = nullptr;
    switch (banco) {
    case 1:
        nome = "edtCodBarBB";
        break;
    case 33:
        nome = tributo ? "edtCodBarraSantanderCtaTriComCodigoBarra" : "edtCodBarSantander";
        break;
    case 41:
        nome = tributo ? "EdtCodBarraBanrisulCtaTriComCodigoBarra" : "edtBanrisulCodBarraTT";
        break;
    case 237:
        if (leiaute == QLatin1String("CNAB 240"))
            nome = tributo ? "edtCodBarraBradescoCtaTriComCodigoBarra" : "edtCodBarBradesco";
        else
            nome = "ed_Codigo_Barra";
        break;
    case 341:
        nome = "edtCodBarItau";
        break;
    case 356:
        nome = "edtCodBarReal";
        break;
    case 399:
        nome = "edtCodBarHSBC";
        break;
    case 409:
        nome = "edtCodBarUnb";
        break;
    case 422:
        nome = "edtSafraCodBarraTT";
        break;
    case 637:
        nome = tributo ? "EdtCodBarraSofisaCtaTriComCodigoBarra" : "edtSofisaCodBarraTT";
        break;
    case 745:
        nome = "edtCodBarCtb";
        break;
    case 756:
        nome = tributo ? "EdtCodBarraSicoobCtaTriComCodigoBarra" : "EdtCodBarraSicoob";
        break;
    default:
        return {};
    }
    return QLatin1String(nome);
}

// Construction only prepares the port and the connections; the port is opened later, when the
// event filter sees the editor shown.
LeitorCodBar::LeitorCodBar(TF_Titulo_Pagar_Detalhe_Modalidade& editor)
    : QObject(&editor)
    , m_editor(editor)
    , m_porta(this) {
    setObjectName(QStringLiteral("ComDataPacketLeitor"));
    m_porta.setObjectName(QStringLiteral("ComPortLeitor"));
    // The design settings, which a settings row replaces value by value.
    m_porta.setPortName(CaminhoDaPorta(QStringLiteral("COM2")));
    m_porta.setBaudRate(QSerialPort::Baud9600);
    m_porta.setDataBits(QSerialPort::Data8);
    m_porta.setParity(QSerialPort::NoParity);
    m_porta.setStopBits(QSerialPort::OneStop);
    m_porta.setFlowControl(QSerialPort::HardwareControl);
    ui::Connect(&m_porta, &QSerialPort::readyRead, this, [this] { leDados(); });
    // The lights follow this signal alone, so whatever opens or closes the port must emit it, as
    // abre and fecha do.
    ui::Connect(this, &LeitorCodBar::conectado, this, [this](bool ligado) { acende(ligado); });
    // Turns the lights grey but leaves the captions as designed until the connection first
    // changes.
    acende(false, false);
    editor.installEventFilter(this);
    ui::Connect(editor.B_Leitor, &QToolButton::clicked, this, [this] { B_LeitorClick(); });
}

// The labels are looked up by name over the whole editor, so every bank page shows the same state,
// and a name that is not found is skipped.
void LeitorCodBar::acende(bool ligado, bool legendas) {
    for (const auto& [luz, legenda] : kLuzes) {
        if (auto* l = m_editor.findChild<QLabel*>(QLatin1String(luz)))
            l->setStyleSheet(ligado ? QStringLiteral("color: #1a9e1a;") : QStringLiteral("color: #7a7a7a;"));
        if (auto* l = m_editor.findChild<QLabel*>(QLatin1String(legenda)); l && legendas)
            l->setText(ligado ? QStringLiteral("Leitor CodBar ativado")
                              : QStringLiteral("Leitor CodBar desativado"));
    }
}

bool LeitorCodBar::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == &m_editor) {
        if (evento->type() == QEvent::Show)
            ui::Run([this] { ConfiguraLeitorCodBar(); });
        // A hidden editor takes no reads: what is read then would change a row nobody sees.
        else if (evento->type() == QEvent::Hide)
            fecha();
    }
    // The event is only observed here; the base class result lets it go on to the editor.
    return QObject::eventFilter(alvo, evento);
}

// Does nothing on a closed port, so conectado(false) is emitted only on a real change. Dropping
// the partial line keeps it from being joined to the first bytes of the next connection.
void LeitorCodBar::fecha() {
    if (!m_porta.isOpen())
        return;
    m_porta.close();
    m_pendente.clear();
    emit conectado(false);
}

// On failure nothing is emitted and the error stays in m_porta for the caller to read.
bool LeitorCodBar::abre() {
    if (!m_porta.open(QIODevice::ReadOnly))
        return false;
    m_pendente.clear();
    emit conectado(true);
    return true;
}

void LeitorCodBar::B_LeitorClick() {
    // The port is closed first because the dialog works on m_porta itself. Values chosen there
    // last until the editor is next shown, when the station's row is applied over them.
    fecha();
    TF_PortaLeitor dialogo(m_porta, &m_editor);
    ui::ShowModal(&dialogo);
    if (!m_porta.isOpen())
        abre();
}

void LeitorCodBar::ConfiguraLeitorCodBar() {
    try {
        // Qt refuses to open a port that is already open, so a repeated Show has to start from a
        // closed one.
        fecha();
        auto q = xelpa::AbreConsulta(
            QStringLiteral("/*PRG #6018 */ SELECT * FROM XELPA_PCP.PARAMETRO_BALANCA"
                           " WHERE codigo_empresa = CAST(:codigo_empresa AS numeric) AND estacao = :ESTACAO"),
            {{QStringLiteral("codigo_empresa"), xelpa::ChaveEmpresaAtual().valor()},
             {QStringLiteral("ESTACAO"), xelpa::NomeEstacao().toUpper()}});
        // A station without a settings row is no error: the port stays closed and no message
        // appears.
        if (q->IsEmpty())
            return;
        std::map<QString, QVariant> parametros;
        for (int i = 0; i < q->FieldCount(); ++i)
            parametros[q->Fields(i).FieldName().toLower()] = q->Fields(i).Value();
        AplicaParametrosLeitor(m_porta, parametros);
        // Throwing sends a failed open to the same message as a core::Exception from the query.
        if (!abre())
            throw core::Exception(m_porta.errorString());
    } catch (const core::Exception&) {
        ui::MessageDlg(
            QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas "
                           "configurações no cadastro de parâmetros ou no botão \"Leitor\" desta Tela!"),
            ui::mtError, ui::mbOK);
    }
}

void LeitorCodBar::leDados() {
    m_pendente += m_porta.readAll();
    // One read may carry several lines or only part of one. With "789\r\n12" pending, "789" is
    // delivered and "12" waits for its ending.
    for (qsizetype fim = m_pendente.indexOf(kFimDeLinha); fim >= 0; fim = m_pendente.indexOf(kFimDeLinha)) {
        const QString linha = QString::fromLatin1(m_pendente.left(fim));
        // The line leaves the buffer before it is handled, so if a message box there lets more
        // data arrive and this method runs again, the line is not delivered twice.
        m_pendente.remove(0, fim + kFimDeLinha.size());
        ComDataPacketLeitorPacket(linha);
    }
}

void LeitorCodBar::ComDataPacketLeitorPacket(const QString& linha) {
    if (!m_editor.MainTable)
        return;
    // Bank, layout and launch form are read for each packet, so a reading goes to the edit that
    // fits the row as it stands now.
    const QString nome =
        EditDoLeitor(m_editor.campo("CODIGO_BANCO_MODALIDADE").AsInteger(), m_editor.leiaute_pagfor,
                     m_editor.campo("MODALIDADE_PAGAMENTO").AsString());
    auto* edit = nome.isEmpty() ? nullptr : m_editor.findChild<QLineEdit*>(nome);
    if (!edit) {
        ui::MessageDlg(QStringLiteral("Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!"),
                       ui::mtError, ui::mbOK);
        return;
    }
    // Replaces the whole content of the edit. Qt emits textChanged for this but not textEdited, so
    // handlers of typed input do not run.
    edit->setText(linha.trimmed());
}

} // namespace banking
