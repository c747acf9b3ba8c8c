// The NFS-e key dialog against a database standing for the document manager's, reached over ODBC
// with a login of its own: the key lands only on the rejected RPS of the issuer, series and number
// given, the protocol text is built in its order, and the dialog says "Ok, chave aplicada!" only
// when a row changed. The note-number confirmation dialog's checks.
#include "edocs/eDoc/U_eDocSetaChaveNFSe.h"
#include "edocs/eDoc/U_eDocValidaNumeroNota.h"

#include "edocs_nfse/ManagerNFSeOdbc.h"
#include "platform/core/Exception.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/FormDriver.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace edocs;

namespace {

// Two distinct issuers, so that a row stored under one can never match a dialog opened for the
// other.
const QString kEmitente = QStringLiteral("12345678000199");
const QString kOutroEmitente = QStringLiteral("98765432000155");
// A fixed day, so the date inside the protocol can be compared as literal text.
const QDate kDia(2024, 5, 31);

class ChaveNFSeTest : public ::testing::Test {
protected:
    // The database requirement is checked before anything opens the ODBC side, which is why
    // manager is a pointer filled here and not a plain member built with the fixture.
    void SetUp() override {
        XELPA_REQUIRE_DB();
        manager = std::make_unique<edocstest::ManagerNFSeOdbc>();
        // Whatever the script reports as a problem becomes a test failure without stopping the
        // test, so the later checks still run.
        dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
    }
    void TearDown() override {
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
    }
    // The dialog as the console opens it for RPS 1234 of series "1" of the issuer.
    std::unique_ptr<TF_eDocSetaChaveNFSe> Dialogo(const QString& numero = QStringLiteral("1234")) {
        auto d = std::make_unique<TF_eDocSetaChaveNFSe>();
        d->configuracao = manager->Configuracao();
        d->cnpj = kEmitente;
        d->serie = QStringLiteral("1");
        d->edNFSe->setText(numero);
        // The dialog takes today's date from this function. Replacing it keeps the protocol
        // expected below independent of the day the test runs.
        d->hoje = [] {
            return kDia;
        };
        return d;
    }

    std::unique_ptr<edocstest::ManagerNFSeOdbc> manager;
    ui::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(ChaveNFSeTest, AChaveVaiSoParaARpsRejeitadaDoEmitenteSerieENumero) {
    // Only this row matches on all three parts. Each of the other three differs from it in exactly
    // one of issuer, series and number, so an update that ignored any one of them would alter a
    // row compared at the end.
    manager->Rps(kEmitente, QStringLiteral("1"), 1234, QStringLiteral("REJEITADA"));
    // The same number of another issuer, of another series, and another number of the issuer.
    manager->Rps(kOutroEmitente, QStringLiteral("1"), 1234, QStringLiteral("REJEITADA"));
    manager->Rps(kEmitente, QStringLiteral("2"), 1234, QStringLiteral("REJEITADA"));
    manager->Rps(kEmitente, QStringLiteral("1"), 1235, QStringLiteral("REJEITADA"));

    auto d = Dialogo();
    d->show();
    // Typed in lower case, kept in upper case.
    testsupport::Digita(*d, QStringLiteral("edChave"), QStringLiteral("abcd-xyzw"));
    EXPECT_EQ(d->edChave->text(), u"ABCD-XYZW");
    dialogs.Expect(QStringLiteral("Ok, chave aplicada!"));
    testsupport::Clica(*d, QStringLiteral("B_OK"));
    EXPECT_EQ(d->result(), ui::mrOk);
    EXPECT_FALSE(d->isVisible());

    // Against the starting text "-|-|-|VELHA|REJEITADA", the number, the protocol and the date are
    // filled in, the old text in fourth place is emptied and the status becomes ENVIADA. The key
    // inside the protocol is the upper-case form the edit made of the typed text.
    EXPECT_EQ(manager->Linha(kEmitente, QStringLiteral("1"), 1234),
              u"1234|ABCD-XYZW_31/05/2024 00:00:00_1_1234567|31/05/2024||ENVIADA");
    const QString intacta = QStringLiteral("-|-|-|VELHA|REJEITADA");
    EXPECT_EQ(manager->Linha(kOutroEmitente, QStringLiteral("1"), 1234), intacta);
    EXPECT_EQ(manager->Linha(kEmitente, QStringLiteral("2"), 1234), intacta);
    EXPECT_EQ(manager->Linha(kEmitente, QStringLiteral("1"), 1235), intacta);
}

TEST_F(ChaveNFSeTest, SemRpsRejeitadaNadaMudaENaoDizQueAplicou) {
    // Only another issuer's RPS of that number is rejected; the issuer's own was already sent.
    manager->Rps(kOutroEmitente, QStringLiteral("1"), 1234, QStringLiteral("REJEITADA"));
    // This row matches issuer, series and number and fails on the status alone, while the row
    // above fails on the issuer alone.
    manager->Rps(kEmitente, QStringLiteral("1"), 1234, QStringLiteral("AUTORIZADA"));
    auto d = Dialogo();
    d->show();
    testsupport::Digita(*d, QStringLiteral("edChave"), QStringLiteral("ABCD-XYZW"));
    dialogs.Expect(QStringLiteral("Atenção! Nenhuma RPS rejeitada de número 1234 e série 1 foi encontrada no "
                                  "Manager e-Doc. A chave não foi aplicada!"));
    testsupport::Clica(*d, QStringLiteral("B_OK"));
    // The dialog must not close when no row changed, so the number or key can still be corrected.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(manager->Linha(kOutroEmitente, QStringLiteral("1"), 1234), u"-|-|-|VELHA|REJEITADA");
    EXPECT_EQ(manager->Linha(kEmitente, QStringLiteral("1"), 1234), u"-|-|-|VELHA|AUTORIZADA");
}

TEST_F(ChaveNFSeTest, ChaveCurtaOuSemNumeroERecusadaAntesDeEscrever) {
    manager->Rps(kEmitente, QStringLiteral("1"), 1234, QStringLiteral("REJEITADA"));
    struct Caso {
        const char* chave;
        const char* numero;
    };
    // The first key has 7 characters and is refused as too short. The second has all 9 but no RPS
    // number. All three cases give the same message, even the one where only the number is
    // wanting.
    for (const Caso& c : {Caso{"ABCD-XY", "1234"}, Caso{"ABCD-XYZW", ""}, Caso{"", ""}}) {
        auto d = Dialogo(QString::fromLatin1(c.numero));
        d->show();
        // The text is set directly, without simulated typing, so that the empty key goes through
        // the same path as the others.
        d->edChave->setText(QString::fromLatin1(c.chave));
        dialogs.Expect(QStringLiteral("Informe a chave!"));
        testsupport::Clica(*d, QStringLiteral("B_OK"));
        EXPECT_TRUE(d->isVisible()) << c.chave << "/" << c.numero;
    }
    EXPECT_EQ(manager->Linha(kEmitente, QStringLiteral("1"), 1234), u"-|-|-|VELHA|REJEITADA");
}

TEST_F(ChaveNFSeTest, OLoginEODaConfiguracaoESeuSegredoNaoApareceNoErro) {
    manager->Rps(kEmitente, QStringLiteral("1"), 1234, QStringLiteral("REJEITADA"));
    const RpsRejeitada rps{kEmitente, QStringLiteral("1"), 1234};
    ConfiguracaoChaveNFSe semLogin = manager->Configuracao();
    // An empty user must be refused by name, with a message different from that of a failed
    // connection.
    semLogin.usuario.clear();
    try {
        AplicaChaveNFSe(semLogin, rps, QStringLiteral("ABCD-XYZW"), kDia);
        // This line is reached only if the call returned normally. It records a failure and throws
        // nothing, so the catch below cannot hide it.
        ADD_FAILURE() << "no login accepted";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), u"Atenção! Usuário da fonte de dados EdocNFSe não configurado!");
    }
    ConfiguracaoChaveNFSe senhaErrada = manager->Configuracao();
    senhaErrada.senha = QStringLiteral("s3gr3do-errado");
    try {
        AplicaChaveNFSe(senhaErrada, rps, QStringLiteral("ABCD-XYZW"), kDia);
        ADD_FAILURE() << "a wrong password accepted";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(u"Não foi possível conectar à fonte de dados ODBC EdocNFSe"))
            << e.Message().toStdString();
        // The wrong password is a text that occurs nowhere else in the message, so finding it
        // there could only mean that the connection string or the driver's error had leaked it.
        EXPECT_FALSE(e.Message().contains(senhaErrada.senha));
    }
    // Through the dialog the failure reaches the error display and the dialog stays open.
    auto d = Dialogo();
    // Dialogo fills in a working configuration, so the failing one has to replace it before B_OK
    // is clicked.
    d->configuracao = senhaErrada;
    d->show();
    d->edChave->setText(QStringLiteral("ABCD-XYZW"));
    dialogs.ExpectContaining(QStringLiteral("Não foi possível conectar à fonte de dados ODBC EdocNFSe"));
    testsupport::Clica(*d, QStringLiteral("B_OK"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(manager->Linha(kEmitente, QStringLiteral("1"), 1234), u"-|-|-|VELHA|REJEITADA");
}

// Needs no database, as the function only joins its arguments. The "_1_" is not the series, which
// is not among them, and the time is midnight because a QDate carries none.
TEST(ProtocoloChaveNFSe, ChaveDataECodigoNestaOrdem) {
    EXPECT_EQ(ProtocoloChaveNFSe(QStringLiteral("ABCD-XYZW"), QDate(2024, 5, 31), QStringLiteral("7654321")),
              u"ABCD-XYZW_31/05/2024 00:00:00_1_7654321");
}

// ------------------------------------------------------------------ the note-number confirmation

TEST(ValidaNumeroNota, AceitaSoONumeroEsperado) {
    // There is no fixture here, so the test installs its own problem handler and calls Verify
    // itself at the end.
    ui::ScriptedDialogs dialogs;
    dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
    struct Caso {
        const char* digitado;
        const char* mensagem; // nullptr: accepted
    };
    // The comparison is by value and not by text: "1500,0", with the decimal comma, equals 1500
    // and is accepted. The last case has two letters O in place of zeros and fails as a number
    // before any comparison.
    const Caso casos[] = {
        {"1500", nullptr},
        {"1500,0", nullptr},
        {"1501",
         "O Número de Documento informado (1501) não corresponde com a Sequencia correta de Numeração "
         "das Notas (1500). Por favor, verifique!"},
        {"", "É necessário informar o número da Nota!"},
        {"15OO", "'15OO' não é um número válido"},
    };
    // A new form for each case, so that neither the result nor the visibility is carried over from
    // the one before.
    for (const Caso& c : casos) {
        TF_eDocValidaNumeroNota d;
        d.v_numero_nota = 1500;
        d.show();
        d.Edit1->setText(QString::fromUtf8(c.digitado));
        if (c.mensagem)
            dialogs.Expect(QString::fromUtf8(c.mensagem));
        QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
        // A refusal leaves the form open with result 0. Acceptance closes it with mrOk and shows
        // no message.
        EXPECT_EQ(d.isVisible(), c.mensagem != nullptr) << c.digitado;
        EXPECT_EQ(d.result(), c.mensagem ? 0 : int(ui::mrOk)) << c.digitado;
    }
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
}
