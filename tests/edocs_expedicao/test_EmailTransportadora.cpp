// The carrier e-mail: groups of at most ten invoices per load, one notification per carrier
// address, the template's placeholders, and the carriers that do not ask for it.

#include "ExpedicaoFixture.h"

#include "edocs/expedicao/EmailTransportadora.h"

namespace expedicaoteste {
namespace {

namespace ex = edocs::expedicao;

// Carrier 31 asks for the e-mail and has two addresses. Carrier 32 has an address and the same
// template but its flag is 0, so the flag alone decides that it gets nothing.
class EmailTransportadoraTest : public ExpedicaoTest {
protected:
    void SetUp() override {
        ExpedicaoTest::SetUp();
        if (IsSkipped())
            return;
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social, mail_faturamento_saida) "
            "VALUES (9901, 'FRIGORIFICO SUL', 'saida@frigorifico.com.br')"));
        // The placeholders stand in capitals in the subject and in small letters in the message,
        // and the expected texts need both to be filled in.
        Sql(QStringLiteral(
            "INSERT INTO xelpa.auto_texto (id_auto_texto, assunto, mensagem, id_processo_notificacao) "
            "VALUES (80, 'Romaneio <SEQUENCIAL_ROMANEIO> placa <PLACA_VEICULO>', '<razao_social_"
            "transportadora>, notas de <razao_social_empresa>:\r\n<lista_dados_notas>', 12)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, "
            "enviar_email_transportadora, id_auto_texto) VALUES (31, 'TRANSPORTES X', 601, 1, 80), (32, "
            "'TRANSPORTES Y', 602, 0, 80)"));
        // The two addresses of carrier 31 are of different kinds, FA and CO, and each must receive
        // its own notification.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) "
            "VALUES (11, 601, 'FA', 'a@transx.com.br'), (12, 601, 'CO', 'b@transx.com.br'), (13, 602, "
            "'FA', 'c@transy.com.br')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, sequencial_transportadora, "
            "placa_veiculo) VALUES (900, 31, 'ABC1D23'), (901, 31, 'XYZ9K87'), (902, 32, 'QQQ0A00')"));
        // Load 900: 12 invoices; 901: 10; 902 (a carrier that does not ask): 1.
        Carga(900, 8000, 12);
        Carga(901, 8100, 10);
        Carga(902, 8200, 1);
    }

    // Fills a load with consecutive invoices: Carga(900, 8000, 12) makes 8000 to 8011. The number
    // g serves as the key of both the invoice and its note, so the ranges of two loads must not
    // overlap.
    void Carga(int romaneio, int primeira, int quantas) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, numero_documento, chave_acesso, "
                "data_emissao, peso_bruto, valor_total, situacao, codigo_empresa) SELECT g, g, 'CH' || g, "
                "'2025-03-04 10:00:00', 100.5, 1500.25, 'A', 9901 FROM generate_series(%1, %2) g")
                .arg(primeira)
                .arg(primeira + quantas - 1));
        // The orders count up from 70 within each load: in load 900, invoice 8010 gets order 70 +
        // 8010 - 8000 = 80.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, id_nota_fiscal, "
                "sequencial_romaneio, sequencial_pedido) SELECT g, g, g, %3, 70 + g - %1 FROM "
                "generate_series(%1, %2) g")
                .arg(primeira)
                .arg(primeira + quantas - 1)
                .arg(romaneio));
    }

    // The status handed over is independent of the table, where every invoice is 'A', so a test
    // can offer an unauthorised one without changing a row.
    static ex::NotaSelecionada Nota(qint64 id, const char* situacao = "A") {
        return {core::Chave(id), QString::fromLatin1(situacao), core::Chave(9901)};
    }

    // Reads the notifications one by one, since Scalar gives a single value. Ordering by key keeps
    // the positions steady between the queries, so the tests can rely on m[0] and m[2].
    QStringList Mensagens() {
        QStringList r;
        const int n = Conta(QStringLiteral("SELECT count(*) FROM xelpa.notificacao"));
        for (int i = 0; i < n; ++i)
            r << Scalar(QStringLiteral("SELECT destinatario || ' | ' || assunto || ' | ' || mensagem FROM "
                                       "xelpa.notificacao ORDER BY id_notificacao OFFSET %1 LIMIT 1")
                            .arg(i));
        return r;
    }
};

TEST_F(EmailTransportadoraTest, TwelveInvoicesGoInTwoGroupsToEveryAddress) {
    // One chosen invoice stands for its whole load: the 12 invoices of load 900 make groups of 10
    // and 2, and with two addresses each that gives four notifications.
    ex::EnviarEmailTransportadora({Nota(8003)}, Registro());
    const QStringList m = Mensagens();
    // Stops the test on a wrong count, because the indexes below would otherwise run past the end
    // of the list.
    ASSERT_EQ(m.size(), 4);
    for (const QString& mensagem : m)
        EXPECT_TRUE(mensagem.contains(QStringLiteral("Romaneio 900 placa ABC1D23 | TRANSPORTES X, notas de "
                                                     "FRIGORIFICO SUL:")))
            << mensagem.toStdString();
    // Positions 0 and 2 belong to different groups, as each group goes to both addresses before
    // the next one starts. The first group is full and announces that more follows; the last one
    // does not.
    EXPECT_EQ(m[0].count(QStringLiteral("     Nota: ")), 10);
    EXPECT_TRUE(m[0].endsWith(QStringLiteral("CONTINUE...")));
    EXPECT_EQ(m[2].count(QStringLiteral("     Nota: ")), 2);
    EXPECT_FALSE(m[2].contains(QStringLiteral("CONTINUE...")));
    // Invoice 8010 is the eleventh of the load and so opens the second group. The numbers take a
    // decimal comma, with no padding (100,5) and no thousands separator (1500,25).
    EXPECT_TRUE(
        m[2].contains(QStringLiteral("     Pedido: 80\r\n     Nota: 8010\r\n     Data: 04/03/2025\r\n     "
                                     "Chave de Acesso: CH8010\r\n     Peso Bruto: 100,5 Kg \r\n     Valor "
                                     "Total: R$ 1500,25\r\n\r\n")));
    // All four notifications carry the chosen invoice 8003 as their key, those of the second group
    // included.
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa.notificacao WHERE chave = '8003' AND codigo_empresa = "
                  "9901 AND remetente = 'saida@frigorifico.com.br' AND id_processo_notificacao = 12")),
              4);
    // Four notifications leave two "enviado" lines between the opening and the closing one.
    EXPECT_EQ(linhas,
              (QStringList{QStringLiteral("Enviando e-mail para Transportadora ..."),
                           QStringLiteral("E-mail do Romaneio (900) enviado para Transportadora (31)."),
                           QStringLiteral("E-mail do Romaneio (900) enviado para Transportadora (31)."),
                           QStringLiteral("Envio de email para Transportadora finalizado.")}));
}

TEST_F(EmailTransportadoraTest, ExactlyTenInvoicesAndTwoLoadsHigherFirst) {
    // Load 901 makes one group and load 900 two; with two addresses that is 2 + 4 = 6
    // notifications.
    ex::EnviarEmailTransportadora({Nota(8105), Nota(8001)}, Registro());
    const QStringList m = Mensagens();
    ASSERT_EQ(m.size(), 6);
    EXPECT_TRUE(m[0].contains(QStringLiteral("Romaneio 901 placa XYZ9K87")));
    // Ten is the limit of a group, not one past it: the load fits in a single message and nothing
    // is announced to follow.
    EXPECT_EQ(m[0].count(QStringLiteral("     Nota: ")), 10);
    EXPECT_FALSE(m[0].contains(QStringLiteral("CONTINUE...")));
    EXPECT_TRUE(m[2].contains(QStringLiteral("Romaneio 900")));
}

TEST_F(EmailTransportadoraTest, NothingForUnauthorisedInvoicesOrCarriersThatDoNotAsk) {
    // Carrier 31 would ask for both of these loads, so the statuses P and C are what leaves them
    // out.
    ex::EnviarEmailTransportadora({Nota(8003, "P"), Nota(8105, "C")}, Registro());
    // Here the invoice is authorised and the carrier's flag is what stops it.
    ex::EnviarEmailTransportadora({Nota(8200)}, Registro());
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.notificacao")), 0);
    // With nothing to send, not even the opening line is logged.
    EXPECT_TRUE(linhas.isEmpty());
}

TEST_F(EmailTransportadoraTest, MissingTemplateOrAddressIsLogged) {
    // The template is still in place, so the missing address is the one thing to report.
    Sql(QStringLiteral("DELETE FROM xelpa_ven.entidade_email WHERE id_entidade = 601"));
    ex::EnviarEmailTransportadora({Nota(8105)}, Registro());
    EXPECT_TRUE(linhas.contains(QStringLiteral("Nenhum e-mail da Transportadora (31) configurado!")));
    linhas.clear();
    // The addresses stay deleted, so both are missing now, and the template's absence still gets
    // its own message.
    Sql(QStringLiteral("DELETE FROM xelpa.auto_texto WHERE id_auto_texto = 80"));
    ex::EnviarEmailTransportadora({Nota(8105)}, Registro());
    EXPECT_TRUE(linhas.contains(QStringLiteral("Texto de E-mail da Transportadora (31) não configurado!")));
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.notificacao")), 0);
}

} // namespace
} // namespace expedicaoteste
