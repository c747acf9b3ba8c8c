// The confirmation login: the server proves user and password on a connection of its own, the
// password never stays in the dialog, and a server that does not answer is reported in time.
#include "framework/U_Login_Confirmacao.h"
#include "platform/db/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/FormDriver.h"
#include "support/ScriptedDbTest.h"
#include "support/TestOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace xelpa;
using testsupport::Clica;
using testsupport::Digita;

namespace {

// A login role of this process with a known password, dropped afterwards.
class LoginTest : public testsupport::ScriptedDbTest {
protected:
    void SetUp() override {
        ScriptedDbTest::SetUp();
        // The base fixture may skip the test, which does not leave this function by itself, so a
        // skipped run returns before role is named.
        if (IsSkipped())
            return;
        // Roles belong to the whole server rather than to one database, so the process id keeps
        // parallel runs from dropping each other's role.
        role = QStringLiteral("tst_confirma_%1").arg(QCoreApplication::applicationPid());
        testsupport::ExecSql(
            QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN PASSWORD 'Senha-Certa1'").arg(role));
    }
    void TearDown() override {
        if (!role.isEmpty())
            testsupport::ExecSql(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        ScriptedDbTest::TearDown();
    }

    QString role;
};

TEST_F(LoginTest, WrongPasswordKeepsTheDialogOpenAndTheRightOneConfirms) {
    TF_Login_Confirmacao f;
    // The script is only registered here; it runs once ShowModal below has the dialog up, and the
    // checks after ShowModal read the state it left.
    modals.Drive(QStringLiteral("F_Login_Confirmacao"), [&](QDialog&) {
        EXPECT_EQ(f.Usuario->text(), Scalar("SELECT upper(session_user)"));
        Digita(f, QStringLiteral("Usuario"), role);
        EXPECT_EQ(f.Usuario->text(), role.toUpper()); // typed in upper case
        // The first differs from the real password only in case; the second would make a condition
        // true if it were pasted into SQL text.
        for (const QString& errada : {QStringLiteral("senha-certa1"), QStringLiteral("x' OR '1'='1")}) {
            Digita(f, QStringLiteral("Senha"), errada);
            // The answer is scripted before the click because the message appears while the click
            // is still being handled.
            dialogs.Expect(QStringLiteral("Senha e usuário não combinam !"));
            Clica(f, QStringLiteral("B_OK"));
            EXPECT_TRUE(f.isVisible());
            EXPECT_FALSE(f.conectou);
            EXPECT_TRUE(f.Senha->text().isEmpty()); // the password is not kept
        }
        // An empty password is refused without asking the server (no stored password is used).
        dialogs.Expect(QStringLiteral("Senha e usuário não combinam !"));
        Clica(f, QStringLiteral("B_OK"));
        EXPECT_TRUE(f.grab().save(testsupport::TestOutputPath(QStringLiteral("framework"),
                                                              QStringLiteral("F_Login_Confirmacao.png"))));
        Digita(f, QStringLiteral("Senha"), QStringLiteral("Senha-Certa1"));
        // Return in the password field confirms just as B_OK does, and a successful login empties
        // the field too.
        QTest::keyClick(f.Senha, Qt::Key_Return);
        EXPECT_TRUE(f.Senha->text().isEmpty());
    });
    EXPECT_EQ(ui::ShowModal(&f), ui::mrOk);
    EXPECT_TRUE(f.conectou);
    EXPECT_EQ(f.current_user, role.toUpper());
}

TEST_F(LoginTest, EscapeAndCancelLeaveItUnconfirmed) {
    TF_Login_Confirmacao f;
    modals.Drive([&](QDialog&) { QTest::keyClick(f.Usuario, Qt::Key_Escape); });
    EXPECT_NE(ui::ShowModal(&f), ui::mrOk);
    EXPECT_FALSE(f.conectou);
    // The same dialog object is shown again, so a cancelled round must leave it usable and still
    // unconfirmed.
    modals.Drive([&](QDialog&) { Clica(f, QStringLiteral("B_Cancela")); });
    EXPECT_NE(ui::ShowModal(&f), ui::mrOk);
    EXPECT_FALSE(f.conectou);
}

TEST_F(LoginTest, AServerThatNeverAnswersIsReportedWithinTheTimeLimit) {
    // A port that accepts connections and never says a word.
    const int escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(escuta, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still zero from the initialiser, so the kernel picks a free port; getsockname
    // reads it back for the connection string.
    ASSERT_EQ(::bind(escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
    // Nobody calls accept: the kernel completes the handshake from the backlog, so the client
    // connects and then waits for a reply that never comes. A closed port would be refused at once
    // and would not reach the time limit.
    ASSERT_EQ(::listen(escuta, 4), 0);
    socklen_t tamanho = sizeof endereco;
    ::getsockname(escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho);

    TF_Login_Confirmacao f;
    f.Servidor = QStringLiteral("host=127.0.0.1 port=%1 dbname=xelpa").arg(ntohs(endereco.sin_port));
    f.TempoLimite = 2;
    modals.Drive([&](QDialog&) {
        Digita(f, QStringLiteral("Usuario"), role);
        Digita(f, QStringLiteral("Senha"), QStringLiteral("Senha-Certa1"));
        dialogs.Expect(QStringLiteral("O servidor do banco de dados não respondeu em 2 segundos."));
        QElapsedTimer relogio;
        relogio.start();
        Clica(f, QStringLiteral("B_OK"));
        // The limit is 2 seconds, which leaves 1500 ms of slack for a slow machine before the test
        // fails.
        EXPECT_LT(relogio.elapsed(), 3500);
        EXPECT_TRUE(f.isVisible());
        Clica(f, QStringLiteral("B_Cancela"));
    });
    EXPECT_NE(ui::ShowModal(&f), ui::mrOk);
    EXPECT_FALSE(f.conectou);
    ::close(escuta);
}

} // namespace
