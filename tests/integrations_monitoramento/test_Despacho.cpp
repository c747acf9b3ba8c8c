// The buttons of the trip-monitoring form: each button's sequence per provider letter, driven as
// the console drives it (FormShow, then the click handler), and the handlers' failure texts.

#include "TrafegusFixture.h"

#include "platform/ui/ScriptedDialogs.h"

#include <QPushButton>
#include <QTextEdit>

using namespace integrations;
using namespace trafegus_teste;

namespace {

// Unlike the fixture's Form, this does not authenticate, because the click handlers do that
// themselves. A second authentication here would add its own line to the memo and upset the line
// counts below.
std::unique_ptr<TF_IntegracaoMonitoramentoViagens> Console(int empresa, int romaneio) {
    auto f = std::make_unique<TF_IntegracaoMonitoramentoViagens>();
    f->vCodigoEmpresa = empresa;
    f->vSequencialRomaneio = core::Chave(romaneio);
    f->FormShow();
    return f;
}

} // namespace

// Three forms follow one manifest through its states. Nothing passes between them in memory: each
// finds the state in status_monitoramento, while the peer's request count runs on from form to
// form.
TEST_F(TrafegusTest, DespachoTrafegusEnviaResolveECancelaPeloEstado) {
    // Without assistants the send skips their lookups, which leaves vehicle, driver and carrier
    // before the trip itself.
    Sql(QStringLiteral("UPDATE xelpa_ven.romaneio SET codigo_entregador = NULL, codigo_entregador2 = NULL"));
    Responde("GET /tg/veiculo/TGS1B23", 200, R"({"codigo":"77"})");
    Responde("GET /tg/motorista/111.222.333-44", 200, R"({"codigo":"M-5"})");
    // The slash of the carrier's number must travel as %2F, otherwise it would split the path into
    // two segments. The dots and the dash stay as stored.
    Responde("GET /tg/transportador/77.777.777%2F0001-77", 200, R"({"codigo":"T-9"})");
    // The cod_viagem of this reply becomes the :id_viagem of the next path, so
    // "viagem/:id_viagem/status" is requested as "viagem/V-1/status".
    Responde("POST /tg/viagem", 200, R"({"cod_viagem":"V-1"})");
    Responde("PUT /tg/viagem/V-1/status", 200, R"({"erro":"agendada"})");
    // The console's road: FormShow, then "Envia"; the effect not answered with 201 leaves 1.
    auto f = Console(kEmpresaTG, kRomaneioTG);
    f->btn_EnviaClick();
    EXPECT_TRUE(f->vViagemFaturada);
    EXPECT_EQ(Status(kRomaneioTG), u"1");
    QStringList alvos = Alvos();
    // The order matters, since the lookups have to supply their codes before the trip is posted.
    // No login request appears either: authenticating with Trafegus costs no round trip.
    EXPECT_EQ(alvos,
              (QStringList{QStringLiteral("GET /tg/veiculo/TGS1B23"),
                           QStringLiteral("GET /tg/motorista/111.222.333-44"),
                           QStringLiteral("GET /tg/transportador/77.777.777%2F0001-77"),
                           QStringLiteral("POST /tg/viagem"), QStringLiteral("PUT /tg/viagem/V-1/status")}));
    // Status 1: "Envia" is refused, "Resolve" effects.
    auto g = Console(kEmpresaTG, kRomaneioTG);
    g->btn_EnviaClick();
    EXPECT_EQ(Linhas(*g).last(), u"Atenção Viagem Agendada, utilize a opção resolve!");
    // Still five, so the refusal is decided from the stored state before anything is sent.
    EXPECT_EQ(peer.RequestCount(), 5);
    // Replaces the earlier 200 for the same key; 201 is the answer that lets the state move on to
    // 2.
    Responde("PUT /tg/viagem/V-1/status", 201, "{}");
    g->btnCorrigeClick();
    EXPECT_EQ(Status(kRomaneioTG), u"2");
    // One PUT and no second POST. This form never saw the reply with V-1, so the id comes from
    // what the first form stored.
    EXPECT_EQ(peer.RequestCount(), 6);
    // Status 0: "Cancela" (confirmed) sends nothing and shows nothing after the authentication.
    Sql(QStringLiteral("UPDATE xelpa_ven.romaneio SET status_monitoramento = '0'"));
    // Declared before `instalados` so that the script outlives its installation. Each expected
    // question is queued before the click that raises it.
    ui::ScriptedDialogs dialogos;
    ui::ScopedDialogs instalados(&dialogos);
    dialogos.Expect(QStringLiteral("Atenção! Confirma o cancelamento?!"), ui::mrYes);
    auto h = Console(kEmpresaTG, kRomaneioTG);
    h->btnCancelaClick();
    EXPECT_EQ(Linhas(*h), QStringList{QStringLiteral("Executando Autenticação")});
    EXPECT_EQ(peer.RequestCount(), 6);
    // Answered No, nothing runs at all.
    dialogos.Expect(QStringLiteral("Atenção! Confirma o cancelamento?!"), ui::mrNo);
    h->btnCancelaClick();
    // The same form is clicked again, so a second authentication would have made this two lines.
    EXPECT_EQ(Linhas(*h).size(), 1);
}

TEST_F(TrafegusTest, DespachoTextosDasFalhasPorStatus) {
    // Each row pairs the status given to the first lookup, the vehicle's, with the text the send
    // must show for it. The lookup fails in each round, so no later step needs an answer.
    const struct {
        int status;
        const char* envia;
        const char* carga; // "Envia Carga" has no 404 case
    } casos[] = {
        {400, "Falha de Comunicação, verifique a URL no Cadastro de API",
         "Falha de Comunicação, verifique a URL no Cadastro de API"},
        {404, "Falha de Comunicação, verifique a URL no Cadastro de API",
         "Falha de Comunicação, verifique a URL no Cadastro de API"},
        {403, "Falha de Comunicação, verifique as regras de Acesso a Internet",
         "Falha de Comunicação, verifique as regras de Acesso a Internet"},
        {401, "Acesso não Autorizado, verifique as Credenciais no Cadastro de API",
         "Acesso não Autorizado, verifique as Credenciais no Cadastro de API"},
    };
    for (const auto& c : casos) {
        // Leaves the round's own row as the only one for the query below; rows of earlier statuses
        // would make its single value ambiguous.
        Sql(QStringLiteral("DELETE FROM xelpa_mat.integracao_log"));
        Responde("GET /tg/veiculo/TGS1B23", c.status, R"({"x":1})");
        auto f = Console(kEmpresaTG, kRomaneioTG);
        f->btn_EnviaClick();
        EXPECT_EQ(Linhas(*f).last(), QString::fromUtf8(c.envia)) << c.status;
        // The field holds the message shown to the user, not the peer's body {"x":1}.
        EXPECT_EQ(f->vJsonRetorno, QString::fromUtf8(c.envia));
        // The handler's row: the failing resource, its identifier and status.
        EXPECT_EQ(
            Scalar(QStringLiteral("SELECT identificador || '|' || chave || '|' || situacao FROM "
                                  "xelpa_mat.integracao_log WHERE id_integracao_recurso = 97102")),
            QStringLiteral("BuscarVeiculo Placa: TGS1B23 INCLUSÃO|97100|Integração Pendente (Cliente)"));
    }
    // A missing resource: the silent abort shows an empty red line for "Envia".
    Sql(QStringLiteral("DELETE FROM xelpa_mat.integracao_recurso WHERE nome_recurso = 'BuscarVeiculo'"));
    // Opened after the resource is deleted, so the send stops at the lookup of its first resource.
    auto f = Console(kEmpresaTG, kRomaneioTG);
    f->btn_EnviaClick();
    // Reads the raw text because Linhas drops empty parts and would hide the very line under test.
    EXPECT_TRUE(f->memoRetorno->toPlainText().endsWith(QStringLiteral("Console de Integração\n\n")))
        << f->memoRetorno->toPlainText().toStdString();
    // Other buttons show the failure's own message ("Operation aborted") in black.
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.romaneio SET status_monitoramento = '1', id_viagem_trafegus = 'V-1'"));
    // With state 1 and a trip id in place the resolve passes its state check and gets as far as
    // this missing resource.
    Sql(QStringLiteral("DELETE FROM xelpa_mat.integracao_recurso WHERE nome_recurso = 'AtualizarViagem'"));
    f->btnCorrigeClick();
    EXPECT_EQ(Linhas(*f).last(), u"Operation aborted");
}

// The same button does different work by stored state: from 1 it releases the route and leaves 2,
// from 2 it asks for the outcome and, on DONE, leaves 3.
TEST_F(TrafegusTest, DespachoPathfindResolveLiberaDepoisConsulta) {
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.romaneio SET status_monitoramento = '1' WHERE sequencial_romaneio = 97900"));
    // R-1 is the rota_monitoramento_id of the orders and fills :idRoute in the resource's path.
    Responde("POST /pf/rotas/R-1/liberar", 202, "{}");
    Responde("GET /pf/rotas/R-1/liberacao", 200, R"({"status":"DONE"})");
    auto f = Console(kEmpresaPF, kRomaneioPF);
    f->btnCorrigeClick();
    EXPECT_EQ(Status(kRomaneioPF), u"2");
    // Three orders share the route, yet it is released once. The seeded token is still valid, so
    // no authentication request comes first.
    EXPECT_EQ(Alvos(), QStringList{QStringLiteral("POST /pf/rotas/R-1/liberar")});
    f->btnCorrigeClick();
    EXPECT_EQ(Status(kRomaneioPF), u"3");
    EXPECT_EQ(Alvos().last(), u"GET /pf/rotas/R-1/liberacao");
    // Released: "Envia" is refused.
    f->btn_EnviaClick();
    EXPECT_EQ(Linhas(*f).last(), u"Viagem Liberada");
    // The refused send adds nothing to the release and the query.
    EXPECT_EQ(peer.RequestCount(), 2);
}

// With layout letter A the visible buttons only pass the click on to hidden ones. The company is
// set up here, and the Trafegus manifest is moved to it to have a load to work on.
TEST_F(TrafegusTest, DespachoApisulPressionaOsBotoesEscondidos) {
    testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_ven.parametros (codigo_empresa, layout_integracao, id_api_apisul) VALUES (9703, 'A', 973);
INSERT INTO xelpa_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, token) VALUES (973, 'Apisul', '%1/', 'u', 's', '12345');
INSERT INTO xelpa_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
VALUES (97301, 973, 'SMP', 'smp');
UPDATE xelpa_ven.romaneio SET codigo_empresa = 9703 WHERE sequencial_romaneio = 97100;)")
                             .arg(peer.Url()));
    auto f = Console(9703, kRomaneioTG);
    QStringList apertados;
    // Listening to the clicked signal proves that the handlers press the hidden buttons, rather
    // than reach the operations by another way. The names are collected in order of pressing.
    for (QPushButton* b : {f->btn_EnviaApisul, f->btn_BuscaApisul, f->btn_CancelaApisul})
        QObject::connect(b, &QPushButton::clicked, [&apertados, b] { apertados << b->objectName(); });
    ui::ScriptedDialogs dialogos;
    ui::ScopedDialogs instalados(&dialogos);
    // One answer is queued for the three clicks, for the question the cancel asks.
    dialogos.Expect(QStringLiteral("Atenção! Confirma o cancelamento?!"), ui::mrYes);
    f->btn_EnviaClick();
    f->btnCorrigeClick();
    f->btnCancelaClick();
    // Send and cancel map to their namesakes, while the resolve button maps to the search one.
    EXPECT_EQ(apertados, (QStringList{QStringLiteral("btn_EnviaApisul"), QStringLiteral("btn_BuscaApisul"),
                                      QStringLiteral("btn_CancelaApisul")}));
    // The hidden buttons run the risk-management operations at the SMP resource with the API's token:
    // the insert is posted (the load has no SMP yet, so there is nothing to query or cancel).
    ASSERT_GE(peer.RequestCount(), 1);
    // The quotation marks belong to the header's value, as SOAP 1.1 writes it, so they are part of
    // the comparison.
    EXPECT_EQ(peer.Requests().at(0).Header("SOAPAction"), "\"http://tempuri.org/ISMP/InsereSMP\"");
    EXPECT_TRUE(peer.Requests().at(0).body.contains("12345"));
}
