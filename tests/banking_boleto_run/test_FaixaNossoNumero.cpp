// The our-number range check: a table of ranges over the decision, the range read from the bank
// and the account on the test database, and the warning dialog as the clerk sees it.

#include "banking/boleto/FaixaNossoNumero.h"
#include "banking/boleto/U_EdocImpressaoBoleto.h"
#include "banking/boleto/U_MensagemNossoNumero.h"

#include "platform/ui/ModalRunner.h"
#include "support/DbFixture.h"
#include "support/TestOutput.h"

#include <QToolButton>

#include <gtest/gtest.h>

using namespace boleto;

// The decision is fed values built in memory, so no database is needed. The counter holds the last
// number used and the check looks at the next one: 99 of 100 makes the next 100, the last of the
// range, which warns but is still inside; 100 of 100 makes it 101, which is beyond.
TEST(FaixaNossoNumero, TheDecisionOnARange) {
    struct Caso {
        const char* tipo;
        // Held as QVariant so that a row can also carry a null, as a column without a value would.
        QVariant ultimo, fim, resta, flag;
        bool alemDoFim;
        const char* inicio; // of the warning; "" for none
    };
    // A default-constructed QVariant is null. With it as the remainder or as the end of the range,
    // the rows below expect no warning, even with the flag set.
    const QVariant nulo;
    // The early warning needs the flag and a count within the remainder: 90 of 100 leaves 10,
    // equal to the remainder of 10, and warns; 89 leaves 11 and stays silent.
    const Caso casos[] = {
        {"B", 99, 100, 0, 0, false, "A faixa de nosso-número acabou!\r"},
        {"B", 100, 100, 0, 0, true, "A faixa de nosso-número acabou!\r"},
        {"B", 120, 100, 0, 0, true, "A faixa de nosso-número acabou!\r"},
        {"B", 90, 100, 10, 1, false, "A faixa de nosso-número atual está acabando!!\r"},
        {"B", 90, 100, 10, 0, false, ""},
        {"B", 89, 100, 10, 1, false, ""},
        {"B", 90, 100, nulo, 1, false, ""},
        {"B", 100, nulo, 10, 1, false, ""},
        {"C", 99, 100, 0, 0, false, "A faixa de nosso-número da conta corrente 12345-6 (Cobrança) acabou!\r"},
        {"C", 95, 100, 5, 1, false,
         "A faixa de nosso-número atual da conta corrente 12345-6 (Cobrança) está acabando!!\r"},
    };
    for (const Caso& c : casos) {
        // Names the failing row by type, counter and end, such as "B 99/100"; a null end shows as
        // nothing after the slash.
        SCOPED_TRACE(std::string(c.tipo) + " " + c.ultimo.toString().toStdString() + "/" +
                     c.fim.toString().toStdString());
        // The account name is given for both types, so the "B" rows also show that a warning for
        // the bank's numbering leaves the account out of its text.
        const AvaliacaoFaixa a =
            AvaliaFaixaNossoNumero(Valores(QVariantHash{{"TIPO_NUMERACAO_BOLETO", c.tipo},
                                                        {"NUMERO_BOLETO", c.ultimo},
                                                        {"NOME_BANCO", "Bradesco"},
                                                        {"NOME_CONTA", "12345-6 (Cobrança)"},
                                                        {"NOSSO_NUMERO_FIM", c.fim},
                                                        {"FLAG_MENSAGEM", c.flag},
                                                        {"QUANTIDADE_RESTA_MSG", c.resta}}));
        EXPECT_EQ(a.alemDoFim, c.alemDoFim);
        // The empty start needs a branch of its own: startsWith is true for an empty prefix, so it
        // would accept a warning where none is expected.
        if (*c.inicio == 0)
            EXPECT_TRUE(a.aviso.isEmpty()) << a.aviso.toStdString();
        else
            EXPECT_TRUE(a.aviso.startsWith(QString::fromUtf8(c.inicio))) << a.aviso.toStdString();
    }
    // The whole text: the next number as a plain number, the end of the range as stored.
    EXPECT_EQ(
        AvaliaFaixaNossoNumero(Valores(QVariantHash{{"TIPO_NUMERACAO_BOLETO", "B"},
                                                    {"NUMERO_BOLETO", 99},
                                                    {"NOME_BANCO", "Bradesco"},
                                                    {"NOSSO_NUMERO_FIM", 100}}))
            .aviso,
        QStringLiteral("A faixa de nosso-número acabou!\rNosso-Número: \r Atual  -> 100\r Limite -> 100\r\r"
                       "Entre em contato com o Banco Bradesco, para obter uma nova faixa."));
}

class FaixaNossoNumeroDb : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip inside the base SetUp returns from that function alone; without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        Db().StartTransaction();
        // The counter is 99 both here and on the accounts, so the first check of the test passes
        // with the same numbers whichever is read; the account named in the text tells the
        // numbering type apart.
        Sql("INSERT INTO xelpa_fin.banco (codigo_banco, nome, tipo_numeracao_boleto, numero_boleto) "
            "VALUES (990, 'Banco da Faixa', 'C', 99)");
        Sql("INSERT INTO xelpa_fin.agencia (sequencial_agencia, codigo_banco, codigo_agencia) VALUES "
            "(990001, 990, "
            "'1')");
        // The end of the range is stored on the account, also when the bank's own counter is used.
        // The second account has a counter but a NULL end, so there is no limit to compare with.
        Sql("INSERT INTO xelpa_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, "
            "numero_conta, "
            "digito, nome, numero_boleto, nosso_numero_fim) VALUES (990011, 990001, '777', '1', 'Cobrança', "
            "99, "
            "100), (990012, 990001, '778', '2', 'Sem faixa', 99, NULL)");
    }

    // The check's answer and the warnings it showed.
    std::pair<bool, QStringList> Verifica(const QVariant& banco, const QVariant& conta) {
        QStringList avisos;
        const bool r =
            VerificaFaixaNossoNumero(banco, conta, [&](const QString& texto, const QVariant& chave) {
                // The warning must carry the account it was asked about, since the dialog receives
                // that key along with the text.
                EXPECT_EQ(chave, conta);
                avisos << texto;
            });
        return {r, avisos};
    }
};

TEST_F(FaixaNossoNumeroDb, TheRangeIsReadFromTheBankOrTheAccount) {
    // Per account ("C"): the account's 99 of 100.
    auto [r, avisos] = Verifica(990, 990011);
    // The next number, 100, equals the limit, so the clerk is warned but the answer stays false.
    EXPECT_FALSE(r);
    // Fatal on purpose: with an empty list, the index below would read out of bounds.
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(
        avisos[0].startsWith(QStringLiteral("A faixa de nosso-número da conta corrente 777-1 (Cobrança) "
                                            "acabou!\rNosso-Número: \r Atual  -> 100\r Limite -> 100")));
    // Per bank: the bank's counter; at 100 of 100 the next number lies beyond.
    Sql("UPDATE xelpa_fin.banco SET tipo_numeracao_boleto = NULL, numero_boleto = 100 WHERE codigo_banco = "
        "990");
    // With the numbering type NULL the bank's counter of 100 is compared with the account's end of
    // 100: the next number is 101, so the answer turns true.
    std::tie(r, avisos) = Verifica(990, 990011);
    EXPECT_TRUE(r);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("A faixa de nosso-número acabou!\r")));
    // Another numbering type counts from 0; an account without a range, or of another bank, is not checked.
    Sql("UPDATE xelpa_fin.banco SET tipo_numeracao_boleto = 'X' WHERE codigo_banco = 990");
    // Counting from 0 makes the next number 1, far below the end of 100, so there is neither a
    // refusal nor a warning.
    EXPECT_EQ(Verifica(990, 990011), std::make_pair(false, QStringList()));
    EXPECT_EQ(Verifica(990, 990012), std::make_pair(false, QStringList()));
    EXPECT_EQ(Verifica(237, 990011), std::make_pair(false, QStringList()));
    // A check that cannot read answers false and leaves the transaction usable.
    EXPECT_EQ(Verifica(QStringLiteral("não é número"), 990011), std::make_pair(false, QStringList()));
    // PostgreSQL refuses further statements in a transaction after an error until a rollback, so a
    // successful read here shows that the failed check left no such state behind.
    EXPECT_EQ(Scalar("SELECT nome FROM xelpa_fin.banco WHERE codigo_banco = 990"),
              QStringLiteral("Banco da Faixa"));
}

// 95 of 100 leaves 5, within the remainder of 10 with the flag set, so the text is the early
// warning for the account.
TEST(MensagemNossoNumero, TheWarningAsTheClerkSeesIt) {
    const QString texto =
        AvaliaFaixaNossoNumero(Valores(QVariantHash{{"TIPO_NUMERACAO_BOLETO", "C"},
                                                    {"NUMERO_BOLETO", 95},
                                                    {"NOME_BANCO", "Bradesco"},
                                                    {"NOME_CONTA", "12345-6 (Cobrança Frigorífico)"},
                                                    {"NOSSO_NUMERO_FIM", 100},
                                                    {"FLAG_MENSAGEM", 1},
                                                    {"QUANTIDADE_RESTA_MSG", 10}}))
            .aviso;
    ui::ScriptedModals modais;
    QStringList vistos;
    // The script has to be registered before the dialog opens, because the call that shows it
    // returns only once the dialog is closed.
    modais.Drive(QStringLiteral("F_MensagemNossoNumero"), [&](QDialog& d) {
        auto& f = dynamic_cast<TF_MensagemNossoNumero&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Limite da Faixa de Nosso Número atingido ..."));
        // The check separates its lines with carriage returns and the label needs line feeds. The
        // replacement works in place, hence the copy of the constant text.
        EXPECT_EQ(f.lblMensagem->text(), QString(texto).replace(u'\r', u'\n'));
        EXPECT_EQ(f.SeqNumeroConta, QVariant(990011));
        EXPECT_EQ(f.B_Sair->text(), QStringLiteral("&Ok"));
        EXPECT_TRUE(f.lblObservacao->text().contains(QStringLiteral("\"Exibir aviso de término da faixa\"")));
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("banking_boleto_run"),
                                             QStringLiteral("mensagem_nosso_numero.png")));
        vistos << f.lblMensagem->text();
        // Closes the dialog from inside the script; without it the modal call below would keep
        // waiting.
        f.B_Sair->click();
    });
    ExibeMensagemNossoNumero(texto, 990011);
    EXPECT_EQ(vistos.size(), 1);
    // Verify lists what did not go as scripted, so an empty list is the success case.
    EXPECT_TRUE(modais.Verify().isEmpty()) << modais.Verify().join(u'\n').toStdString();
}

TEST(EdocImpressaoBoleto, TheWorkerKeepsOnlyItsLeaveButton) {
    TF_eDocImpressaoBoleto f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Detalhe Nota Faturada"));
    // The form is never shown, so isVisible would be false for all its buttons; isVisibleTo tells
    // whether a button would appear together with the form.
    EXPECT_FALSE(f.B_OK->isVisibleTo(&f));
    EXPECT_FALSE(f.B_OK->isEnabled());
    EXPECT_FALSE(f.B_Cancela->isVisibleTo(&f));
    EXPECT_FALSE(f.B_ImpressaoLaser->isVisibleTo(&f));
    EXPECT_TRUE(f.b_Sair->isVisibleTo(&f));
    EXPECT_EQ(f.b_Sair->text(), QStringLiteral("&Sair"));
    // The setting made on the form has to reach the run it owns, which is what reads it.
    f.SetEnviaBoletoApenasSeNaoExistir(1);
    EXPECT_EQ(f.Execucao().EnviaBoletoApenasSeNaoExistir(), 1);
}
