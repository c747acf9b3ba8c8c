// The serial bar-code reader of the modality editor: the settings row's rules on the port, the edit
// each bank's read goes to, and lines written into a pseudo-terminal reaching the editor's edits
// while it is shown, and nothing once it is hidden.
#include "ModalidadeFixture.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/LeitorCodBar.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/PortaLeitor.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace leitor_codbar_test {

using banking::TF_Titulo_Pagar_Detalhe_Modalidade;

TEST(LeitorCodBar, TheSettingsRowOnThePort) {
    // Windows port names count from 1 and Linux serial devices from 0, so COM1 becomes ttyS0 and
    // COM3 becomes ttyS2. Case does not matter, and a name that is already a device path passes
    // through unchanged.
    EXPECT_EQ(banking::CaminhoDaPorta(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(banking::CaminhoDaPorta(QStringLiteral("com3")), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(banking::CaminhoDaPorta(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));

    // The first five fields are the settings as stored in the row, and those ending in "Fica" or
    // "Ficam" are what the port must hold afterwards. The first case gives a speed of 115200 and 9
    // data bits, neither of which is taken, so 9600 and 8 remain. An empty parity ends as space
    // parity, and stop bits of "0" or "" end as two.
    struct {
        int velocidade, dados;
        const char* parada;
        const char* paridade;
        const char* fluxo;
        qint32 velocidadeFica;
        QSerialPort::DataBits dadosFicam;
        QSerialPort::StopBits paradaFica;
        QSerialPort::Parity paridadeFica;
        QSerialPort::FlowControl fluxoFica;
    } const casos[] = {
        {115200, 9, "2", "", "Outro", 9600, QSerialPort::Data8, QSerialPort::TwoStop,
         QSerialPort::SpaceParity, QSerialPort::HardwareControl},
        {19200, 7, "1.5", "Nenhum", "Nenhum", 19200, QSerialPort::Data7, QSerialPort::OneAndHalfStop,
         QSerialPort::NoParity, QSerialPort::NoFlowControl},
        {2400, 5, "0", "Par", "Software", 2400, QSerialPort::Data5, QSerialPort::TwoStop,
         QSerialPort::EvenParity, QSerialPort::SoftwareControl},
        {38400, 6, "1", "Ímpar", "Hardware", 38400, QSerialPort::Data6, QSerialPort::OneStop,
         QSerialPort::OddParity, QSerialPort::HardwareControl},
        {0, 0, "", "Marca", "", 9600, QSerialPort::Data8, QSerialPort::TwoStop, QSerialPort::MarkParity,
         QSerialPort::HardwareControl},
    };
    for (const auto& c : casos) {
        QSerialPort porta;
        // Speed, data bits and flow control are set beforehand so that a setting which is not
        // taken can be seen leaving them as they were. The port is never opened: QSerialPort
        // stores these values while closed, so the test needs no device.
        porta.setBaudRate(9600);
        porta.setDataBits(QSerialPort::Data8);
        porta.setFlowControl(QSerialPort::HardwareControl);
        banking::AplicaParametrosLeitor(
            porta, {{QStringLiteral("porta_leitor"), QStringLiteral("COM1")},
                    {QStringLiteral("bits_segundos_leitor"), c.velocidade},
                    {QStringLiteral("bits_dados_leitor"), c.dados},
                    {QStringLiteral("bits_parada_leitor"), QString::fromUtf8(c.parada)},
                    {QStringLiteral("paridade_leitor"), QString::fromUtf8(c.paridade)},
                    {QStringLiteral("controle_fluxo_leitor"), QString::fromUtf8(c.fluxo)}});
        // Names the case in a failure message, since the loop would otherwise not show which row
        // failed.
        const std::string caso = std::to_string(c.velocidade) + " " + c.parada + " " + c.paridade;
        // QSerialPort reports the name without its /dev/ prefix, so COM1, mapped to /dev/ttyS0,
        // reads back as ttyS0.
        EXPECT_EQ(porta.portName(), QStringLiteral("ttyS0")) << caso;
        EXPECT_EQ(porta.baudRate(), c.velocidadeFica) << caso;
        EXPECT_EQ(porta.dataBits(), c.dadosFicam) << caso;
        EXPECT_EQ(porta.stopBits(), c.paradaFica) << caso;
        EXPECT_EQ(porta.parity(), c.paridadeFica) << caso;
        EXPECT_EQ(porta.flowControl(), c.fluxoFica) << caso;
    }
}

TEST(LeitorCodBar, TheEditEachBankReadsInto) {
    const QString cnab = QStringLiteral("CNAB 240");
    // The target depends on bank, layout and modality together: for bank 237, "30" goes to
    // edtCodBarBradesco under CNAB 240 but to ed_Codigo_Barra under PAGFOR, and "11" has its own
    // edit. An empty name means there is no target, as for bank 104 or no bank at all.
    struct {
        int banco;
        QString leiaute;
        const char* modalidade;
        const char* edit;
    } const casos[] = {
        {237, cnab, "30", "edtCodBarBradesco"},
        {237, cnab, "11", "edtCodBarraBradescoCtaTriComCodigoBarra"},
        {237, QStringLiteral("PAGFOR"), "30", "ed_Codigo_Barra"},
        {33, cnab, "11", "edtCodBarraSantanderCtaTriComCodigoBarra"},
        {33, cnab, "30", "edtCodBarSantander"},
        {41, cnab, "11", "EdtCodBarraBanrisulCtaTriComCodigoBarra"},
        {341, cnab, "11", "edtCodBarItau"},
        {422, cnab, "COB", "edtSafraCodBarraTT"},
        {637, cnab, "31", "edtSofisaCodBarraTT"},
        {756, cnab, "11", "EdtCodBarraSicoobCtaTriComCodigoBarra"},
        {104, cnab, "30", ""},
        {0, QString(), "", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(banking::EditDoLeitor(c.banco, c.leiaute, QLatin1String(c.modalidade)),
                  QLatin1String(c.edit))
            << c.banco << " " << c.modalidade;
}

// A pseudo-terminal pair: the reader opens the slave as its port, the test writes into the master.
class Pty {
public:
    // The slave's name is read only after grantpt and unlockpt have succeeded, because the slave
    // cannot be opened before that. If a step fails, the name stays empty and each test stops at
    // its first assertion. O_NOCTTY keeps the terminal from becoming the test process's
    // controlling one.
    Pty() {
        m_mestre = posix_openpt(O_RDWR | O_NOCTTY);
        // ptsname returns a buffer that a later call may overwrite, so the name is copied into a
        // QString at once.
        if (m_mestre >= 0 && grantpt(m_mestre) == 0 && unlockpt(m_mestre) == 0)
            m_escravo = QString::fromLocal8Bit(ptsname(m_mestre));
    }
    ~Pty() {
        if (m_mestre >= 0)
            ::close(m_mestre);
    }
    // The destructor closes the master, so a copy would close the same descriptor a second time.
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const QString& Escravo() const { return m_escravo; }
    // A short write counts as a failure, since half a line would leave the reader waiting for its
    // end. The fatal assertion requires a void function and leaves only this one, not the calling
    // test.
    void Escreve(const QByteArray& dados) const {
        ASSERT_EQ(::write(m_mestre, dados.data(), dados.size()), dados.size());
    }

private:
    // -1 marks that no master was opened, and the destructor then closes nothing.
    int m_mestre = -1;
    QString m_escravo;
};

// Events until `pronto` holds, for at most `ms` milliseconds.
bool Espera(const std::function<bool()>& pronto, int ms = 2000) {
    // The reader gets its data through Qt events, so waiting has to run the event loop; a plain
    // sleep would deliver nothing. The condition is checked before the first pass and once more at
    // the end, so the result tells whether it holds, not whether time ran out.
    QElapsedTimer t;
    t.start();
    while (!pronto() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pronto();
}

class LeitorCodBarTest : public testsupport::ModalidadeTest {};

TEST_F(LeitorCodBarTest, LinesReachTheBankEditWhileTheEditorIsShown) {
    Pty pty;
    ASSERT_FALSE(pty.Escravo().isEmpty());
    // Returns the PostgreSQL session to the user it logged in with before the settings row is
    // inserted; Sessao then sets up the session the editor runs in.
    Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
    // The row is stored under the current company and this station's name in upper case, and it
    // goes in before the editor is shown, since the port must already be open inside Mostra. The
    // last two values go through a single arg call, so a % inside one of them is not taken for a
    // placeholder.
    Sql(QStringLiteral("INSERT INTO xelpa_pcp.parametro_balanca (codigo_empresa, estacao, porta_leitor, "
                       "bits_segundos_leitor, bits_dados_leitor, bits_parada_leitor, paridade_leitor, "
                       "controle_fluxo_leitor) VALUES (%1, '%2', '%3', 9600, 8, '1', 'Nenhum', 'Nenhum')")
            .arg(xelpa::EmpresaAtual().toInt())
            .arg(xelpa::NomeEstacao().toUpper(), pty.Escravo()));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    Abre(TituloDoBanco(341));
    Modalidades().Edit();
    // Declared outside the lambda because the port is checked again after the editor has been
    // hidden.
    banking::LeitorCodBar* leitor = nullptr;
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        leitor = f.findChild<banking::LeitorCodBar*>();
        ASSERT_NE(leitor, nullptr);
        ASSERT_TRUE(leitor->Porta().isOpen()) << leitor->Porta().errorString().toStdString();
        EXPECT_EQ(f.lblCodBarraItau->text(), QStringLiteral("Leitor CodBar ativado"));
        EXPECT_EQ(f.Label235->text(), QStringLiteral("Leitor CodBar ativado"));
        // A line arrives trimmed, split from what follows it.
        pty.Escreve(QByteArrayLiteral("  34191790010104351004791020150008291070026000 \r\n1234"));
        EXPECT_TRUE(Espera([&] { return !f.edtCodBarItau->text().isEmpty(); }));
        EXPECT_EQ(f.edtCodBarItau->text(), QStringLiteral("34191790010104351004791020150008291070026000"));
        // Completes the line held back above: "1234" and "5" arrive in separate writes but must
        // reach the edit as "12345", replacing the earlier text.
        pty.Escreve(QByteArrayLiteral("5\r\n"));
        EXPECT_TRUE(Espera([&] { return f.edtCodBarItau->text() == QLatin1String("12345"); }));

        // A bank without a reader target is told and nothing is filled.
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(104);
        // The expected message is registered before the line is written, because the reader shows
        // it as soon as the events are processed.
        dialogs.Expect(QStringLiteral("Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!"));
        pty.Escreve(QByteArrayLiteral("999\r\n"));
        // There is no edit to watch in this case, so the wait ends when the expected dialog has
        // been seen and nothing is left to verify.
        EXPECT_TRUE(Espera([&] { return dialogs.Verify().isEmpty(); }));
        EXPECT_EQ(f.edtCodBarItau->text(), QStringLiteral("12345"));
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(341);
    });
    // Hidden: the port is closed, and a line written now reaches nothing.
    EXPECT_FALSE(leitor->Porta().isOpen());
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("lblCodBarraItau"))->text(),
              QStringLiteral("Leitor CodBar desativado"));
    pty.Escreve(QByteArrayLiteral("777\r\n"));
    // Nothing is supposed to happen, so there is no condition to wait for. The always-false one
    // just runs events for 300 ms, giving a stray line time to show up, and its result is ignored.
    Espera([] { return false; }, 300);
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("edtCodBarItau"))->text(),
              QStringLiteral("12345"));
    // Drops the changes made since Edit, including the bar code the reader filled in.
    Modalidades().Cancel();
}

// The "Leitor" button: the port closes for its settings dialog and opens with what the clerk chose
// there; without a settings row the editor opens with the port closed. All lights follow it.
TEST_F(LeitorCodBarTest, TheReaderButtonSetsThePortUp) {
    Pty pty;
    ASSERT_FALSE(pty.Escravo().isEmpty());
    Abre(TituloDoBanco(341));
    Modalidades().Edit();
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        // Setting the field from code does not move the focus, so the handler for leaving the
        // bank's edit is called by hand before the modality is chosen.
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(33);
        f.DBEdit2Exit();
        Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("31"));
        auto* leitor = f.findChild<banking::LeitorCodBar*>();
        ASSERT_NE(leitor, nullptr);
        ASSERT_FALSE(leitor->Porta().isOpen());
        EXPECT_EQ(f.B_Leitor->toolTip(),
                  QStringLiteral("Possibilita configurar o Dispositivo Óptico (Leitor CodBar)"));
        // The dialog's driver is registered before the click, because the click opens a modal
        // dialog and does not return until it is closed.
        modals.Drive(QStringLiteral("TF_PortaLeitor"), [&](QDialog& d) {
            auto& dialogo = static_cast<banking::TF_PortaLeitor&>(d);
            // The port's own settings are shown.
            EXPECT_EQ(dialogo.cbVelocidade->currentText(), QStringLiteral("9600"));
            EXPECT_EQ(dialogo.cbParidade->currentText(), QStringLiteral("Nenhum"));
            dialogo.cbPorta->setCurrentText(pty.Escravo());
            dialogo.cbVelocidade->setCurrentText(QStringLiteral("19200"));
            dialogo.cbBitsParada->setCurrentText(QStringLiteral("2"));
            dialogo.cbFluxo->setCurrentText(QStringLiteral("Nenhum"));
            dialogo.botoes->button(QDialogButtonBox::Ok)->click();
        });
        f.B_Leitor->click();
        ASSERT_TRUE(leitor->Porta().isOpen()) << leitor->Porta().errorString().toStdString();
        EXPECT_EQ(leitor->Porta().baudRate(), 19200);
        EXPECT_EQ(leitor->Porta().stopBits(), QSerialPort::TwoStop);
        // The labels belong to several banks' pages, not only to the current bank 33, so each of
        // them has to be updated when the port opens.
        for (QLabel* l : {f.lblCodBarraSantander, f.Label269, f.LblCodBarSicoob, f.LblCodBarCtoSicoob,
                          f.lblBanrisulLeitorCodBarraDesativado, f.lblSafraLeitorCodBarraDesativado,
                          f.lblSofisaLeitorCodBarraDesativado, f.Label263})
            EXPECT_EQ(l->text(), QStringLiteral("Leitor CodBar ativado")) << l->objectName().toStdString();
        // Shows that the port opened from the dialog really delivers: with bank 33 and modality
        // "31" the line must land in Santander's edit.
        pty.Escreve(QByteArrayLiteral("23790001192110001210904475617405975870000002000\r\n"));
        EXPECT_TRUE(Espera([&] { return !f.edtCodBarSantander->text().isEmpty(); }));

        // Cancelled, the dialog changes nothing, and the port it closed opens again.
        modals.Drive(QStringLiteral("TF_PortaLeitor"), [&](QDialog& d) {
            // Checked while the dialog is up: the port must be closed during the setup even if the
            // user then cancels.
            EXPECT_FALSE(leitor->Porta().isOpen());
            static_cast<banking::TF_PortaLeitor&>(d).cbVelocidade->setCurrentText(QStringLiteral("2400"));
            d.reject();
        });
        f.B_Leitor->click();
        EXPECT_TRUE(leitor->Porta().isOpen());
        // The 2400 chosen before cancelling is discarded and the port reopens at the earlier
        // 19200.
        EXPECT_EQ(leitor->Porta().baudRate(), 19200);

        // A port that does not open: no message, the lights go dark.
        modals.Drive(QStringLiteral("TF_PortaLeitor"), [&](QDialog& d) {
            auto& dialogo = static_cast<banking::TF_PortaLeitor&>(d);
            dialogo.cbPorta->setCurrentText(QStringLiteral("/dev/nao-existe"));
            dialogo.accept();
        });
        // A failed open must leave the editor usable without any dialog, since none is registered
        // as expected here; the closed port and the label text are the only signs.
        f.B_Leitor->click();
        EXPECT_FALSE(leitor->Porta().isOpen());
        EXPECT_EQ(f.lblCodBarraSantander->text(), QStringLiteral("Leitor CodBar desativado"));
    });
    Modalidades().Cancel();
}

} // namespace leitor_codbar_test
