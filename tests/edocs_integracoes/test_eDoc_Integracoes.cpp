// The console's side: the trip monitoring it drives itself (layout "R"), the monitoring button, the
// commitment term of the ticked invoices' loads, the slips registered from the NF-e page, and the
// slaughter-tally guard of a cancellation.
#include "edocs/eDoc/U_eDoc.h"

#include "ConfiguracaoPeer.h"

#include "edocs/EDocDbTest.h"
#include "framework/U_XELPA_Banco.h"
#include "integrations/romaneio/IntegracoesRomaneio.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

// Every test here builds its own TF_eDoc after seeding, so the console opens on the data that test
// needs. SetUp gives them two loads with three invoices between them, and one invoice outside any
// load.
class ConsoleIntegracoesTest : public edocstest::EDocDbTest {
protected:
    ConsoleIntegracoesTest()
        : EDocDbTest(0) {}
    void SetUp() override {
        EDocDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // again before any SQL runs.
        if (IsSkipped())
            return;
        // Loads 501 (two invoices) and 502 (one), in the console; 7004 an NF-e of its own.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, numero_documento, situacao, "
            "forma_emissao, nome_dest, valor_total, visualizar) SELECT 7000 + g, 9901, 100 + g, 'A', 1, "
            "'Cliente', 10, 1 FROM generate_series(1, 4) g"));
        // Invoices 7001 and 7002 share load 501, and 7003 is alone in 502. The load of 7004 is
        // NULL, so no list of loads can reach it.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, "
            "sequencial_romaneio, situacao) VALUES (8001, 9901, 7001, 501, 'I'), (8002, 9901, 7002, 501, "
            "'I'), "
            "(8003, 9901, 7003, 502, 'I'), (8004, 9901, 7004, NULL, 'I')"));
        // Key 14 holds the loads that preparaRomaneio opens the console on. It is emptied first so
        // that leftover entries cannot add loads to the two wanted here.
        xelpa::LimpaClausulaIn(14);
        xelpa::InsereClausulaIn(14, 501);
        xelpa::InsereClausulaIn(14, 502);
    }

    // Ticks the load list's rows of these invoices.
    void Marca(TF_eDoc& form, std::initializer_list<int> notas) {
        // SEL is written on every row, not just the named ones, so each call replaces the earlier
        // ticks. After {7001, 7002}, a call with {7001, 7003} unticks 7002, and an empty list
        // unticks everything. The cursor is left past the last row.
        db::Query& l = *form.Q_Romaneio;
        for (l.First(); !l.Eof(); l.Next()) {
            l.Edit();
            l.FieldByName(QStringLiteral("SEL"))
                .SetAsInteger(std::find(notas.begin(), notas.end(),
                                        l.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsInteger()) !=
                                      notas.end()
                                  ? 1
                                  : 0);
            l.Post();
        }
    }
};

} // namespace

TEST_F(ConsoleIntegracoesTest, TheConsoleDrivesTheTripServiceOnlyForTheLayoutR) {
    // Each text is the pair (flag, layout) pasted into the row assignment below. Only the flag at
    // 1 together with 'R' turns the service on; another layout, the flag at 0 or a NULL layout
    // leaves it off.
    const std::pair<const char*, bool> casos[] = {
        {"1, 'R'", true}, {"1, 'T'", false}, {"0, 'R'", false}, {"1, NULL", false}};
    for (const auto& [valores, utiliza] : casos) {
        Sql(QStringLiteral(
                "UPDATE xelpa_ven.parametros SET (utiliza_monitoramento_viagem, layout_integracao) = "
                "(%1)")
                .arg(QString::fromLatin1(valores)));
        // A new form for each case, built after the update, so no state carries over from the
        // previous pair.
        TF_eDoc form;
        ASSERT_TRUE(form.preparaRomaneio());
        EXPECT_EQ(form.utilizaSistemaMonitoramento, utiliza) << valores;
    }
}

TEST_F(ConsoleIntegracoesTest, TheMonitoringButtonAsksFirst) {
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.parametros SET utiliza_monitoramento_viagem = 1, layout_integracao = 'R'"));
    // Both loads get the same carrier, whose own monitoring flag is on, so the ticked invoice
    // alone decides which load is sent.
    Sql(QStringLiteral("INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa, "
                       "sequencial_transportadora) VALUES (501, 9901, 61), (502, 9901, 61)"));
    Sql(QStringLiteral("INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, "
                       "utiliza_sistema_monitoramento) VALUES (61, 1)"));
    TF_eDoc form;
    ASSERT_TRUE(form.preparaRomaneio());
    QStringList enviados;
    // The replaced service records the load and company and answers through its two output
    // parameters. An entry in enviados therefore means that the handler got as far as sending.
    form.ajustaServicosRomaneio = [&enviados](integrations::romaneio::ServicosRomaneio& s) {
        s.enviarViagem = [&enviados](core::Chave romaneio, int empresa, int& codigo, QString& mensagem) {
            enviados << QStringLiteral("%1 %2").arg(romaneio.valor()).arg(empresa);
            codigo = 1;
            mensagem = QStringLiteral("ok");
        };
    };
    // 7003 belongs to load 502, which is why the one expected send is "502 9901".
    Marca(form, {7003});
    const QString pergunta = QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?");
    // The handler is called directly, which a disabled button does not prevent, so it has to check
    // the button's state itself. No answer is queued for this call, and the empty list checked
    // below covers both this click and the one answered No.
    form.BtnMonitoramento->setEnabled(false);
    form.BtnMonitoramentoClick();
    form.BtnMonitoramento->setEnabled(true);
    dialogs.Expect(pergunta, ui::mrNo);
    form.BtnMonitoramentoClick();
    EXPECT_TRUE(enviados.isEmpty());
    dialogs.Expect(pergunta, ui::mrYes);
    form.BtnMonitoramentoClick();
    EXPECT_EQ(enviados, QStringList{QStringLiteral("502 9901")});
}

TEST_F(ConsoleIntegracoesTest, TheCommitmentTermNamesEachLoadOfTheTickedInvoicesOnce) {
    TF_eDoc form;
    ASSERT_TRUE(form.preparaRomaneio());
    QList<QPair<qint64, QVariant>> impressos;
    // An ASSERT inside a lambda leaves only the lambda. A wrong parameter count fails the test and
    // also keeps the entry out of impressos.
    form.imprimeTermoCompromisso = [&impressos](qint64 id, const QMap<QString, QVariant>& parametros) {
        ASSERT_EQ(parametros.size(), 1);
        impressos.append({id, parametros.value(QStringLiteral("SEQUENCIAL_ROMANEIO"))});
    };
    // No document is configured yet, so the click has to end in this message and print nothing.
    dialogs.Expect(
        QStringLiteral("É necessário parametrizar o documento referente ao Termo de Compromisso nos "
                       "Parâmetros Comerciais aba Faturamento. Verifique!"));
    Marca(form, {7001});
    form.btnTermoCompromissoClick();
    EXPECT_TRUE(impressos.isEmpty());

    // The parameter changes after the form was prepared, so the click must read it afresh rather
    // than keep a value from opening.
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET id_documento_termo_compromisso = 77"));
    // Two invoices of the same load give "501" once. The next selection spans two loads and gives
    // "501\r\n502", and the last one, with nothing ticked, prints nothing, which leaves two
    // entries in all.
    Marca(form, {7001, 7002});
    form.btnTermoCompromissoClick();
    Marca(form, {7001, 7003});
    form.btnTermoCompromissoClick();
    Marca(form, {});
    form.btnTermoCompromissoClick();
    ASSERT_EQ(impressos.size(), 2);
    EXPECT_EQ(impressos[0].first, 77);
    EXPECT_EQ(impressos[0].second.toString(), QStringLiteral("501"));
    EXPECT_EQ(impressos[1].second.toString(), QStringLiteral("501\r\n502"));
}

TEST_F(ConsoleIntegracoesTest, TheNFePageRegistersItsTitlesThroughTheConsole) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, tipo) VALUES (1, 'CO')"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.conta_corrente (sequencial_conta_corrente, numero_conta, digito, "
        "tipo_remessa, nosso_numero_ini) VALUES (41, '12345', '6', 'PM', 10)"));
    // Two titles on the same account: 3001 hangs from the sale of invoice 7001 and 3004 from that
    // of 7004. The form is opened on 7004, so 3004 is the one whose registration is checked.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, id_especie_cobranca, "
        "seq_conta_corrente_default, valor, data_vencimento) VALUES (3001, 1, 41, 100, '2026-12-31'), "
        "(3004, 1, 41, 40, '2026-12-31')"));
    Sql(QStringLiteral("INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, "
                       "sequencial_nota_saida) VALUES (3001, 8001), (3004, 8004)"));
    testsupport::PlugBoletoFalso peer;
    peer.Boleto(QStringLiteral("ID-1"), QStringLiteral("EMITIDO"));
    TF_eDoc form;
    ASSERT_TRUE(form.preparaNFe(7004));
    EXPECT_EQ(form.TipoRemessaContaBoleto(), QStringLiteral("PM"));
    // Points the client at the local peer, so the batch request can be counted there.
    form.configuracaoPlugBoleto = [&peer] {
        return integracoesteste::ConfiguracaoDoPeer(peer);
    };
    QStringList impressos;
    form.imprimeArquivoEdoc = [&impressos](const QString& arquivo) {
        impressos << arquivo;
    };
    form.RegistrarBoletosPlugBoleto();
    EXPECT_EQ(peer.Requests("POST", "/api/v1/boletos/lote").size(), 1);
    // "ID-1" is the identifier prepared on the peer, and 10 is the account's nosso_numero_ini, so
    // the title keeps both the service's key and the bank number.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_integracao_plugboleto || ' ' || numero_titulo_banco FROM "
                                    "xelpa_fin.titulo_receber WHERE sequencial_titulo_receber = 3004")),
              QStringLiteral("ID-1 10"));
    EXPECT_EQ(impressos.size(), 1);
    // Without the client's settings the run is refused by name, before any request.
    form.configuracaoPlugBoleto = [] {
        return boleto::ConfiguracaoPlugBoleto{};
    };
    EXPECT_THROW(form.RegistrarBoletosPlugBoleto(), core::Exception);
}

TEST_F(ConsoleIntegracoesTest, AClosedSlaughterTallyRefusesTheCancellation) {
    TF_eDoc form;
    ASSERT_TRUE(form.preparaRomaneio());
    Marca(form, {7001});
    db::DataSet& selecao = *form.selecionarNFe();
    // With the guard's flag still untouched, the same selection must pass; an exception here would
    // fail the test. This shows that the later refusal comes from the flag alone.
    form.verificaSelecaoCancelamento(selecao);
    form.V_ValidaSigSifApuracaoFechamentoAbate = true;
    dialogs.Expect(
        QStringLiteral("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa "
                       "de Abate SIGSIF. Caso seja necessário reabra a apuração.!"));
    // The first check may have moved the cursor, so the selection is rewound before it is checked
    // again. The refusal is the message followed by EAbort, which stops the caller.
    selecao.First();
    EXPECT_THROW(form.verificaSelecaoCancelamento(selecao), core::EAbort);
}
