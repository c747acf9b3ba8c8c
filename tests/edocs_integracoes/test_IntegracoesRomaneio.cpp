// The loads' walks after a send and a cancellation: which loads qualify (pending invoices, the
// status, the carrier), the master's key of a transshipment, and a failing load never stopping the
// next one.
#include "integrations/romaneio/IntegracoesRomaneio.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

namespace {

namespace rom = integrations::romaneio;
using integrations::TomLog;

class IntegracoesRomaneioTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Db().StartTransaction(); // the fixture rolls the rows back
        Sql(QStringLiteral("INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, "
                           "utiliza_sistema_monitoramento) VALUES (61, 1), (62, NULL)"));
        // 100 a load of its own; 300 a master with its transshipment 200.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa, sequencial_transportadora, "
            "transbordo_carga, sequencial_romaneio_mestre, status_monitoramento, protocolo_envio_moni) "
            "VALUES "
            "(100, 9901, 61, 0, NULL, NULL, NULL), (200, 9901, 62, 1, 300, NULL, NULL), "
            "(300, 9901, 61, 0, NULL, 'P', 4455)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.cliente (codigo_cliente, ativo_safe_trace) VALUES (81, 1), (82, 0)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, id_nota_fiscal, sequencial_romaneio, "
            "situacao, codigo_cliente) VALUES (1001, 7001, 100, 'I', 81), (1002, 7002, 100, 'I', 82), "
            "(2001, 7003, 200, 'I', 81), (3001, 7004, 300, 'I', 81)"));
        Sql(QStringLiteral("INSERT INTO xelpa_ven.parametros (codigo_empresa, utiliza_monitoramento_viagem, "
                           "layout_integracao) VALUES (9901, 1, 'T')"));
        Seleciona({7001, 7002, 7003});
    }

    void Seleciona(std::initializer_list<double> notas, int chave = 1) {
        xelpa::LimpaClausulaIn(chave);
        for (double n : notas)
            xelpa::InsereClausulaIn(chave, n);
    }

    // Services that record each call; a load in `falham` raises.
    rom::ServicosRomaneio Servicos() {
        rom::ServicosRomaneio s;
        s.enviarViagem = [this](core::Chave romaneio, int empresa, int& codigo, QString& mensagem) {
            chamadas << QStringLiteral("envia %1 %2").arg(romaneio.valor()).arg(empresa);
            if (falham.contains(romaneio.valor()))
                throw core::Exception(QStringLiteral("sem resposta"));
            codigo = 7;
            mensagem = QStringLiteral("Viagem 7");
        };
        s.cancelarViagem = [this](int id, const QString& identificador, int, int& codigo, QString& mensagem) {
            chamadas << QStringLiteral("cancela %1 %2").arg(id).arg(identificador);
            codigo = 0;
            mensagem = QStringLiteral("recusada");
        };
        s.enviarSafeTrace = [this](core::Chave romaneio, int) {
            chamadas << QStringLiteral("safetrace %1").arg(romaneio.valor());
            if (falham.contains(romaneio.valor()))
                throw core::Exception(QStringLiteral("Falha no envio do XML. Erro: FALHA"));
        };
        s.integrarViagem = [this](core::Chave romaneio, int) {
            chamadas << QStringLiteral("formulario %1").arg(romaneio.valor());
            return rom::ResultadoFormulario{romaneio.valor() != 300,
                                            QStringLiteral("retorno %1").arg(romaneio.valor())};
        };
        return s;
    }

    rom::LogRomaneio Log() {
        return [this](const QString& t, TomLog tom) {
            linhas << (tom == TomLog::Falha     ? QStringLiteral("red: ")
                       : tom == TomLog::Sucesso ? QStringLiteral("green: ")
                                                : QString()) +
                          t;
        };
    }

    QStringList chamadas, linhas;
    QList<qint64> falham;
};

TEST_F(IntegracoesRomaneioTest, TheTripGoesUnderTheMasterOnlyWithEveryInvoiceIssuedAndOnce) {
    // Load 100 and the master 300 (through its transshipment 200) qualify; a load's invoice still to
    // be issued ('G', or no situation at all) keeps it back, and so does a status other than "P".
    struct Caso {
        const char* mudanca;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"SELECT 1", {QStringLiteral("envia 100 9901"), QStringLiteral("envia 300 9901")}},
        {"UPDATE xelpa_mat.nota_saida SET situacao = 'G' WHERE sequencial_nota_saida = 1002",
         {QStringLiteral("envia 300 9901")}},
        {"UPDATE xelpa_mat.nota_saida SET situacao = NULL WHERE sequencial_nota_saida = 3001",
         {QStringLiteral("envia 100 9901")}},
        {"UPDATE xelpa_ven.romaneio SET status_monitoramento = 'A' WHERE sequencial_romaneio = 100",
         {QStringLiteral("envia 300 9901")}},
        // The master's carrier decides: the transshipment's own carrier does not monitor.
        {"UPDATE xelpa_ven.romaneio SET sequencial_transportadora = 62 WHERE sequencial_romaneio = 300",
         {QStringLiteral("envia 100 9901")}},
    };
    for (const Caso& c : casos) {
        Sql(QStringLiteral("SAVEPOINT caso"));
        Sql(QString::fromLatin1(c.mudanca));
        chamadas.clear();
        rom::EnviarXMLViagemMonitoramento(Servicos(), Log(), 9901);
        EXPECT_EQ(chamadas, c.esperado) << c.mudanca;
        Sql(QStringLiteral("ROLLBACK TO SAVEPOINT caso"));
    }
}

TEST_F(IntegracoesRomaneioTest, AFailingTripIsLoggedAndTheNextLoadIsSent) {
    falham = {100};
    rom::EnviarXMLViagemMonitoramento(Servicos(), Log(), 9901);
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("envia 100 9901"), QStringLiteral("envia 300 9901")}));
    EXPECT_EQ(
        linhas,
        (QStringList{QString(), QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: 100"),
                     QStringLiteral("red: Falha ao enviar o XML da Viagem Monitoramento do Romaneio: "
                                    "100. Erro: sem resposta"),
                     QString(), QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: 300"),
                     QStringLiteral("green: Envio do XML Concluído!"), QStringLiteral("green: Viagem 7")}));
}

TEST_F(IntegracoesRomaneioTest, AnAcceptedTripIsCancelledOnlyWhenNoInvoiceIsStillIssued) {
    Sql(QStringLiteral("UPDATE xelpa_ven.romaneio SET status_monitoramento = 'A'"));
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.romaneio SET status_monitoramento = 'M', protocolo_envio_moni = 9 WHERE "
        "sequencial_romaneio = 100"));
    rom::CancelarViagemMonitoramentoRomaneios(Servicos(), Log(), 9901);
    EXPECT_TRUE(chamadas.isEmpty()) << chamadas.join(u'|').toStdString();
    // The invoices of load 100 cancelled: its trip goes; the master keeps an issued invoice (3001).
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.nota_saida SET situacao = 'C' WHERE sequencial_romaneio IN (100, 200)"));
    rom::CancelarViagemMonitoramentoRomaneios(Servicos(), Log(), 9901);
    EXPECT_EQ(chamadas, QStringList{QStringLiteral("cancela 9 100")});
    EXPECT_EQ(linhas.last(), QStringLiteral("red: Erro: recusada"));
    // Once the master's own invoice is cancelled too, the master's trip goes under its key.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_saida SET situacao = 'C'"));
    chamadas.clear();
    rom::CancelarViagemMonitoramentoRomaneios(Servicos(), Log(), 9901);
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("cancela 9 100"), QStringLiteral("cancela 4455 300")}));
    // A trip still to be sent is never cancelled.
    Sql(QStringLiteral("UPDATE xelpa_ven.romaneio SET status_monitoramento = NULL"));
    chamadas.clear();
    rom::CancelarViagemMonitoramentoRomaneios(Servicos(), Log(), 9901);
    EXPECT_TRUE(chamadas.isEmpty());
}

TEST_F(IntegracoesRomaneioTest, ATraceabilityFailureIsSilentAndTheNextLoadGoesOn) {
    // The issued invoices of taking-part clients: 7001 (load 100) and 7003 (the master 300); 7002's
    // client does not take part.
    falham = {100};
    rom::EnviarXMLSafeTrace(Servicos(), Log(), 9901);
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("safetrace 100"), QStringLiteral("safetrace 300")}));
    EXPECT_EQ(
        linhas,
        (QStringList{QString(), QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: 100"),
                     QString(), QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: 300"),
                     QStringLiteral("green: Envio do XML Concluído!")}));
    // An invoice not yet issued is not exported.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_saida SET situacao = 'G' WHERE sequencial_nota_saida = 1001"));
    chamadas.clear();
    rom::EnviarXMLSafeTrace(Servicos(), Log(), 9901);
    EXPECT_EQ(chamadas, QStringList{QStringLiteral("safetrace 300")});
}

TEST_F(IntegracoesRomaneioTest, TheFormIsDrivenForLoadsNotYetSent) {
    Seleciona({100, 200}, 14);
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.romaneio SET status_monitoramento = '0' WHERE sequencial_romaneio = 100"));
    rom::IntegrarViagensMonitoramento(Servicos(), Log(), 9901);
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("formulario 100"), QStringLiteral("formulario 300")}));
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("Iniciando Integração"), QString(),
                                   QStringLiteral("green: Envio da Integração Concluída!"),
                                   QStringLiteral("green: retorno 100"), QString(),
                                   QStringLiteral("red: Erro: retorno 300")}));
    // Already sent (status 1) or with an invoice to be issued: not driven.
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.romaneio SET status_monitoramento = '1' WHERE sequencial_romaneio = 100"));
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_saida SET situacao = 'G' WHERE sequencial_nota_saida = 3001"));
    chamadas.clear();
    rom::IntegrarViagensMonitoramento(Servicos(), Log(), 9901);
    EXPECT_TRUE(chamadas.isEmpty());
    // A status that is no number ends the walk with its conversion error.
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.romaneio SET status_monitoramento = 'X' WHERE sequencial_romaneio = 100"));
    EXPECT_THROW(rom::IntegrarViagensMonitoramento(Servicos(), Log(), 9901), core::EConvertError);
    // A company on another provider drives nothing and logs nothing.
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET layout_integracao = 'R'"));
    linhas.clear();
    rom::IntegrarViagensMonitoramento(Servicos(), Log(), 9901);
    EXPECT_TRUE(linhas.isEmpty());
}

} // namespace
