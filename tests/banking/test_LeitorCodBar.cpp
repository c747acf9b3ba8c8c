// The serial bar-code reader of the modality editor: the settings row's rules on the port, the edit
// each bank's read goes to, and lines written into a pseudo-terminal reaching the editor's edits
// while it is shown, and nothing once it is hidden.
#include "ModalidadeFixture.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/LeitorCodBar.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

namespace leitor_codbar_test {

using banking::TF_Titulo_Pagar_Detalhe_Modalidade;

TEST(LeitorCodBar, TheSettingsRowOnThePort) {
    EXPECT_EQ(banking::CaminhoDaPorta(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(banking::CaminhoDaPorta(QStringLiteral("com3")), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(banking::CaminhoDaPorta(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));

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
        const std::string caso = std::to_string(c.velocidade) + " " + c.parada + " " + c.paridade;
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
    Pty() {
        m_mestre = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_mestre >= 0 && grantpt(m_mestre) == 0 && unlockpt(m_mestre) == 0)
            m_escravo = QString::fromLocal8Bit(ptsname(m_mestre));
    }
    ~Pty() {
        if (m_mestre >= 0)
            ::close(m_mestre);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const QString& Escravo() const { return m_escravo; }
    void Escreve(const QByteArray& dados) const {
        ASSERT_EQ(::write(m_mestre, dados.data(), dados.size()), dados.size());
    }

private:
    int m_mestre = -1;
    QString m_escravo;
};

// Events until `pronto` holds, for at most `ms` milliseconds.
bool Espera(const std::function<bool()>& pronto, int ms = 2000) {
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
    Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
    Sql(QStringLiteral("INSERT INTO xelpa_pcp.parametro_balanca (codigo_empresa, estacao, porta_leitor, "
                       "bits_segundos_leitor, bits_dados_leitor, bits_parada_leitor, paridade_leitor, "
                       "controle_fluxo_leitor) VALUES (%1, '%2', '%3', 9600, 8, '1', 'Nenhum', 'Nenhum')")
            .arg(xelpa::EmpresaAtual().toInt())
            .arg(xelpa::NomeEstacao().toUpper(), pty.Escravo()));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    Abre(TituloDoBanco(341));
    Modalidades().Edit();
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
        pty.Escreve(QByteArrayLiteral("5\r\n"));
        EXPECT_TRUE(Espera([&] { return f.edtCodBarItau->text() == QLatin1String("12345"); }));

        // A bank without a reader target is told and nothing is filled.
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(104);
        dialogs.Expect(QStringLiteral("Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!"));
        pty.Escreve(QByteArrayLiteral("999\r\n"));
        EXPECT_TRUE(Espera([&] { return dialogs.Verify().isEmpty(); }));
        EXPECT_EQ(f.edtCodBarItau->text(), QStringLiteral("12345"));
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(341);
    });
    // Hidden: the port is closed, and a line written now reaches nothing.
    EXPECT_FALSE(leitor->Porta().isOpen());
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("lblCodBarraItau"))->text(),
              QStringLiteral("Leitor CodBar desativado"));
    pty.Escreve(QByteArrayLiteral("777\r\n"));
    Espera([] { return false; }, 300);
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("edtCodBarItau"))->text(),
              QStringLiteral("12345"));
    Modalidades().Cancel();
}

} // namespace leitor_codbar_test
