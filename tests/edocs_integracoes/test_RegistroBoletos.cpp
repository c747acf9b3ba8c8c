// The registration road of the console's slips: which titles a page registers (a transshipment's
// under its master), the bank numbers drawn only while the first title has none, a numbering failure
// told while the run goes on, and the PDFs stored and printed; the remittance type by the account.
#include "edocs/expedicao/RegistroBoletosNotas.h"

#include "ConfiguracaoPeer.h"

#include "framework/Perguntador.h"
#include "support/DbFixture.h"
#include "support/PlugBoletoFalso.h"

#include <gtest/gtest.h>

namespace {

namespace ex = edocs::expedicao;

// Takes the place of the user's dialog: warnings pile up in `avisos` in the order they come, so a
// test can assert that a run warned of nothing.
class AvisosGravados : public xelpa::Perguntador {
public:
    // A question gets "no" and is not recorded, so an empty `avisos` does not prove that nothing
    // was asked.
    bool Pergunta(const QString&, ui::MsgDlgType) override { return false; }
    void Avisa(const QString& texto, ui::MsgDlgType) override { avisos << texto; }
    QStringList avisos;
};

// Each test runs the registration against two sides, the rows of the fixture's transaction and the
// loopback peer, then compares what each of them holds. Log lines, warnings and printed files
// gather in the members across the runs of a test, so a second `Registra` adds to them.
class RegistroBoletosTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base `SetUp` returns here like a normal call, so the skip has to be
        // checked before the database is touched.
        if (IsSkipped())
            return;
        Db().StartTransaction(); // the fixture rolls the rows back
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, tipo) VALUES (1, 'CO')"));
        // The account numbers from 500 and its `numero_boleto` stays NULL. The first title
        // numbered therefore gets 500 and the next 501.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.conta_corrente (sequencial_conta_corrente, numero_conta, digito, "
            "tipo_remessa, nosso_numero_ini) VALUES (41, '12345', '6', 'PA', 500)"));
        // Load 300 with its transshipment 200; load 400 is not the console's.
        Sql(QStringLiteral("INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, transbordo_carga, "
                           "sequencial_romaneio_mestre) "
                           "VALUES (200, 1, 300), (300, 0, NULL), (400, 0, NULL)"));
        // Invoice 1001 hangs on the master, 1002 reaches it through transshipment 200, and 1003 on
        // load 400 is the control that must stay out of the load page's run.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, id_nota_fiscal, "
            "sequencial_romaneio) VALUES (1001, 11, 7001, 300), (1002, 12, 7002, 200), (1003, 13, 7003, "
            "400)"));
        // The titles start without a bank number, an integration id or a `data_baixa`. Tests set
        // these columns themselves when they need a title already numbered or already out of the
        // selection.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, id_especie_cobranca, "
            "seq_conta_corrente_default, valor, numero_titulo, data_emissao, data_vencimento) VALUES "
            "(3001, 1, 41, 100, '11/1', '2026-12-01', '2026-12-31'), (3002, 1, 41, 50, '12/1', '2026-12-01', "
            "'2026-12-31'), (3003, 1, 41, 70, '13/1', '2026-12-01', '2026-12-31')"));
        Sql(QStringLiteral("INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, "
                           "sequencial_nota_saida) VALUES (3001, 1001), (3002, 1002), (3003, 1003)"));
        // The ids belong to the order of registration, not to a title: 3002 receives ID-2 after
        // 3001 on the load page, but ID-1 when the NF-e page registers it alone.
        for (const char* id : {"ID-1", "ID-2", "ID-3"})
            peer.Boleto(QString::fromLatin1(id), QStringLiteral("REGISTRADO"));
    }

    // A new client is built for each run, but always on the same `peer`, so the peer's request
    // counts add up over the runs of one test.
    boleto::ClientePlugBoleto Cliente() const {
        return boleto::ClientePlugBoleto(integracoesteste::ConfiguracaoDoPeer(peer));
    }

    ex::OrigemBoletos Romaneio() {
        ex::OrigemBoletos o;
        o.pagina = ex::OrigemBoletos::Pagina::Romaneio;
        // The load is given twice. Two requests and the numbers 500 and 501 are still expected, so
        // a repeated key must not register or number a title again.
        o.romaneios = {core::Chave(300), core::Chave(300)};
        return o;
    }

    // Runs one whole registration. Only pure red gets a prefix in `log`; a line in another colour
    // is kept bare, so a test can tell failures from progress by the text alone.
    void Registra(const ex::OrigemBoletos& origem) {
        ex::RegistroBoletosNotas registro(
            origem,
            [this](const QString& t, const QColor& c) { log << (c == QColor(Qt::red) ? "red: " : "") + t; },
            avisos);
        boleto::EntregaArquivo entrega;
        // Nothing is really printed: the callback keeps the file's path and answers true, which
        // tells the registration that printing worked.
        entrega.imprimir = [this](const QString& arquivo) {
            impressos << arquivo;
            return true;
        };
        registro.RegistrarBoletosPlugBoleto(Cliente(), entrega);
    }

    // `coluna` is pasted into the SQL as it stands, so pass a literal column name. A NULL column
    // compares equal to `QString()`, which is how the tests check that a title was left alone.
    QString Titulo(int titulo, const char* coluna) {
        return Scalar(
            QStringLiteral("SELECT %1 FROM xelpa_fin.titulo_receber WHERE sequencial_titulo_receber = %2")
                .arg(QString::fromLatin1(coluna))
                .arg(titulo));
    }

    testsupport::PlugBoletoFalso peer;
    AvisosGravados avisos;
    QStringList log, impressos;
};

TEST_F(RegistroBoletosTest, TheLoadPageRegistersItsLoadsTitlesWithTheirNewBankNumbers) {
    Registra(Romaneio());
    // The master's title and its transshipment's, numbered from the account's counter in their order.
    EXPECT_EQ(peer.Requests("POST", "/api/v1/boletos/lote").size(), 2);
    EXPECT_EQ(Titulo(3001, "numero_titulo_banco"), QStringLiteral("500"));
    EXPECT_EQ(Titulo(3002, "numero_titulo_banco"), QStringLiteral("501"));
    EXPECT_EQ(Titulo(3003, "numero_titulo_banco"), QString());
    EXPECT_EQ(Titulo(3001, "id_integracao_plugboleto"), QStringLiteral("ID-1"));
    EXPECT_EQ(Titulo(3002, "id_integracao_plugboleto"), QStringLiteral("ID-2"));
    EXPECT_EQ(Titulo(3001, "tipo_remessa"), QStringLiteral("PA"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.titulo_receber_boleto")), 2);
    // Both titles are registered but a single file reaches the printer, so the count here is per
    // run and not per title.
    EXPECT_EQ(impressos.size(), 1);
    EXPECT_EQ(log.first(), QStringLiteral("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde..."));
    EXPECT_TRUE(avisos.avisos.isEmpty()) << avisos.avisos.join(u'|').toStdString();
    // The run's IN-list keys are gone.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave IN (9, 10, 12, 13)")),
              0);
}

// The first title decides for the whole run. With '00042' on 3001, title 3002 stays unnumbered as
// well and the account's counter does not move.
TEST_F(RegistroBoletosTest, AFirstTitleAlreadyNumberedGivesNoNewNumbers) {
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_receber SET numero_titulo_banco = '00042' WHERE "
                       "sequencial_titulo_receber = 3001"));
    Registra(Romaneio());
    EXPECT_EQ(Titulo(3001, "numero_titulo_banco"), QStringLiteral("00042"));
    EXPECT_EQ(Titulo(3002, "numero_titulo_banco"), QString());
    // The query has no WHERE and counts on account 41 being the only one in the table.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT numero_boleto FROM xelpa_fin.conta_corrente")), QString());
    // "." counts as no number.
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_receber SET numero_titulo_banco = '.' WHERE "
                       "sequencial_titulo_receber = 3001"));
    Registra(Romaneio());
    // 501 and not 500, because the title holding "." comes first and draws a number ahead of 3002.
    EXPECT_EQ(Titulo(3002, "numero_titulo_banco"), QStringLiteral("501"));
}

TEST_F(RegistroBoletosTest, ANumberingFailureIsToldAndTheOtherTitlesGoOn) {
    // The transshipment's title has no account to number it from.
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_receber SET seq_conta_corrente_default = NULL WHERE "
                       "sequencial_titulo_receber = 3002"));
    Registra(Romaneio());
    EXPECT_TRUE(
        log.contains(QStringLiteral("red: Falha ao gerar o Nosso Número do título 3002: Título a receber "
                                    "3002 sem conta de cobrança para o nosso número!")))
        << log.join(u'|').toStdString();
    // The title with an account keeps the first number and is still registered, so the failure of
    // 3002 costs only 3002 its number.
    EXPECT_EQ(Titulo(3001, "numero_titulo_banco"), QStringLiteral("500"));
    EXPECT_EQ(Titulo(3001, "id_integracao_plugboleto"), QStringLiteral("ID-1"));
}

TEST_F(RegistroBoletosTest, TheNFePageRegistersOnlyItsOwnTitlesAndAnyOtherPageNone) {
    ex::OrigemBoletos nfe;
    nfe.pagina = ex::OrigemBoletos::Pagina::NFe;
    nfe.idNotaFiscal = core::Chave(7002);
    Registra(nfe);
    EXPECT_EQ(peer.Requests("POST", "/api/v1/boletos/lote").size(), 1);
    // Invoice 7002 travels on the transshipment, yet its master's title 3001 is not drawn in: this
    // page selects by the invoice and not by the load.
    EXPECT_EQ(Titulo(3002, "id_integracao_plugboleto"), QStringLiteral("ID-1"));
    EXPECT_EQ(Titulo(3001, "id_integracao_plugboleto"), QString());
    Registra(ex::OrigemBoletos{});
    // The count covers both runs, so it stays at 1 only if the default origin sent nothing.
    EXPECT_EQ(peer.Requests("POST", "/api/v1/boletos/lote").size(), 1);
}

TEST_F(RegistroBoletosTest, TheRemittanceTypeOfTheFirstTitlesAccount) {
    // The first value of each pair is a piece of SQL, quotes included, so that NULL can be written
    // too. NULL and a blank fall back to "SM", while an unknown code such as "XX" comes back
    // unchanged.
    const std::pair<const char*, const char*> casos[] = {{"'PA'", "PA"}, {"'PM'", "PM"}, {"'SM'", "SM"},
                                                         {"NULL", "SM"}, {"' '", "SM"},  {"'XX'", "XX"}};
    for (const auto& [tipo, esperado] : casos) {
        Sql(QStringLiteral("UPDATE xelpa_fin.conta_corrente SET tipo_remessa = %1")
                .arg(QString::fromLatin1(tipo)));
        // Built again for each case, after the UPDATE, so that no earlier answer can be reused.
        // The log callback is empty, which this call has to tolerate.
        ex::RegistroBoletosNotas registro(Romaneio(), {}, avisos);
        EXPECT_EQ(registro.TipoRemessaContaBoleto(), QString::fromLatin1(esperado)) << tipo;
    }
    // No title: the classic road.
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_receber SET data_baixa = '2026-12-10'"));
    // The account still holds 'XX' from the last case, so "SM" here can only come from the absence
    // of open titles.
    ex::RegistroBoletosNotas registro(Romaneio(), {}, avisos);
    EXPECT_EQ(registro.TipoRemessaContaBoleto(), QStringLiteral("SM"));
}

} // namespace
