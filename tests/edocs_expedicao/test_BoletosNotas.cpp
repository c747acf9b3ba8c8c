// The slips after a send: the road by the remittance type, the portfolio collection kinds left out,
// the account check and the IN-list keys emptied afterwards.

#include "ExpedicaoFixture.h"

#include "edocs/expedicao/BoletosNotas.h"

namespace expedicaoteste {
namespace {

namespace ex = edocs::expedicao;

// Stands in for the real roads and writes each call down as text, in call order. A test compares
// the whole list, so an extra, missing or repeated call fails it, and an empty list proves that no
// road was taken.
class ViasGravadas : public ex::ViasBoleto {
public:
    bool EmitirBoletos(ex::OperacaoBoleto operacao, core::Chave codigoEmpresa) override {
        chamadas << (operacao == ex::OperacaoBoleto::Enviar ? QStringLiteral("enviar ")
                                                            : QStringLiteral("reenviar ")) +
                        QString::number(codigoEmpresa.valor());
        // The answer is set by the test, so a failed send can be played without any real sending.
        return resultado;
    }
    void RegistrarBoletos() override { chamadas << QStringLiteral("registrar"); }
    void AvisaSemHomologacao(core::Chave conta, core::Chave especie) override {
        chamadas << QStringLiteral("sem homologação %1 %2").arg(conta.valor()).arg(especie.valor());
    }
    QStringList chamadas;
    bool resultado = true;
};

class BoletosNotasTest : public ExpedicaoTest {
protected:
    void SetUp() override {
        ExpedicaoTest::SetUp();
        // A skip in the base SetUp returns from that function alone; without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET situacao = 'A'"));
        // Kind 1 is the one that gives slips and kind 2 the portfolio one; the tests switch orders
        // and titles between them.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, tipo) VALUES (1, 'BO'), (2, "
            "'CA')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.conta_corrente (sequencial_conta_corrente, tipo_remessa) VALUES (41, "
            "'SM')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.pedido (sequencial_pedido, id_especie_cobranca) VALUES (60, 1)"));
        // Both invoices hang on order 60 and company 9901, so a change to that one order reaches
        // both, and 9901 is the company the recorded calls must name.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, id_nota_fiscal, "
            "sequencial_pedido, codigo_empresa) VALUES (5001, 123, 7001, 60, 9901), (5002, 124, 7002, "
            "60, 9901)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, id_especie_cobranca, "
            "seq_conta_corrente_default, valor) VALUES (3001, 1, 41, 12.5), (3002, 1, 41, 7)"));
        Sql(QStringLiteral("INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, "
                           "sequencial_nota_saida) VALUES (3001, 5001), (3002, 5002)"));
        // Joins account 41 with kind 1, the pair that the account check looks for; the last test
        // deletes it.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.homologacao_boleto (id_homologacao_boleto, id_especie_cobranca, "
            "sequencial_conta_corrente, homologado) VALUES (1, 1, 41, 'S')"));
    }

    void Verifica() {
        // A new object for each run, so nothing but the database and the recorder carries over
        // from one run to the next.
        ex::BoletosNotas boletos(vias, Registro());
        boletos.VerificarGeracaoBoletos(notas);
    }

    // Counts the rows of both IN-list keys together: zero means that neither was left filled.
    int Chaves() {
        return Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave IN (7, 9)"));
    }

    ViasGravadas vias;
    // The status travels with the list, apart from the situacao column that SetUp sets to 'A'. A
    // test can therefore change it here and leave the table as it is.
    std::vector<ex::NotaBoleto> notas{{core::Chave(7001), QStringLiteral("A")},
                                      {core::Chave(7002), QStringLiteral("A")}};
};

TEST_F(BoletosNotasTest, TheRemittanceTypeChoosesTheRoad) {
    // Two invoices of one company give a single call. No type takes the same road as SM, PA and PM
    // register instead, and an unknown type such as XX calls nothing.
    const std::vector<std::pair<QString, QStringList>> casos = {
        {QStringLiteral("SM"), {QStringLiteral("enviar 9901")}},
        {QString(), {QStringLiteral("enviar 9901")}},
        {QStringLiteral("PA"), {QStringLiteral("registrar")}},
        {QStringLiteral("PM"), {QStringLiteral("registrar")}},
        {QStringLiteral("XX"), {}},
    };
    for (const auto& [tipo, esperado] : casos) {
        // The recorder is shared by all the cases; without the clear, the second would also see
        // the first one's call.
        vias.chamadas.clear();
        // An empty type must reach the column as NULL, not as an empty text, so the quotes are
        // added just for a real value: 'SM' against NULL.
        Sql(QStringLiteral("UPDATE xelpa_fin.conta_corrente SET tipo_remessa = %1")
                .arg(tipo.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + tipo + QLatin1Char('\'')));
        Verifica();
        EXPECT_EQ(vias.chamadas, esperado) << tipo.toStdString();
        EXPECT_EQ(Chaves(), 0);
    }
}

TEST_F(BoletosNotasTest, ClassicRunLogsAndSendsAgainWhenASlipExists) {
    Verifica();
    EXPECT_EQ(linhas, (QStringList{QString(), QStringLiteral("Iniciando geração e envio dos Boletos..."),
                                   QStringLiteral("Geração dos Boletos Concluída...")}));
    EXPECT_EQ(cores.last(), CorLog::Verde);
    vias.chamadas.clear();
    // The road now answers false, which must turn the closing line and its colour into those of a
    // failure.
    vias.resultado = false;
    linhas.clear();
    // Title 3001 gets a typed line and 3002 stays without one: a single existing slip is enough to
    // turn the call for the company into a resend.
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_receber SET linha_digitavel_boleto = '12345' WHERE "
                       "sequencial_titulo_receber = 3001"));
    Verifica();
    EXPECT_EQ(vias.chamadas, QStringList{QStringLiteral("reenviar 9901")});
    EXPECT_EQ(linhas.last(), QStringLiteral("Falha no Envio dos Boletos!"));
    EXPECT_EQ(cores.last(), CorLog::Vermelho);
}

TEST_F(BoletosNotasTest, PortfolioKindsAndUnauthorisedInvoicesGiveNoSlips) {
    // The titles still have kind 1 here, so the empty list shows that the order's kind comes
    // before the title's.
    Sql(QStringLiteral("UPDATE xelpa_ven.pedido SET id_especie_cobranca = 2"));
    Verifica();
    EXPECT_TRUE(vias.chamadas.isEmpty());
    // The order's kind is not set: the title's kind decides.
    Sql(QStringLiteral("UPDATE xelpa_ven.pedido SET id_especie_cobranca = NULL"));
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_receber SET id_especie_cobranca = 2"));
    Verifica();
    EXPECT_TRUE(vias.chamadas.isEmpty());
    // Kind 1 again, with the order's kind still NULL, would give slips; the statuses P and C are
    // then the one reason left for the empty list.
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_receber SET id_especie_cobranca = 1"));
    notas = {{core::Chave(7001), QStringLiteral("P")}, {core::Chave(7002), QStringLiteral("C")}};
    Verifica();
    EXPECT_TRUE(vias.chamadas.isEmpty());
    EXPECT_EQ(Chaves(), 0);
}

TEST_F(BoletosNotasTest, AnAccountWithoutHomologationStopsTheRunUnlessAuthorised) {
    Sql(QStringLiteral("DELETE FROM xelpa_fin.homologacao_boleto"));
    Verifica();
    // One warning for two titles of the same account and kind, and no send after it.
    EXPECT_EQ(vias.chamadas, QStringList{QStringLiteral("sem homologação 41 1")});
    vias.chamadas.clear();
    // The homologation row is still missing; the authorisation code on the titles is what lets
    // this run through.
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_receber SET supplier_codigo_autorizacao = 'AUT1'"));
    Verifica();
    EXPECT_EQ(vias.chamadas, QStringList{QStringLiteral("enviar 9901")});
}

} // namespace
} // namespace expedicaoteste
