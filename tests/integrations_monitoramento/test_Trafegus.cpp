// The Trafegus trip operations and the Pathfind load release against a loopback peer: finds and
// registrations, the trip message (golden, indented), insert, effect and cancel, and the release's
// confirmation, request, query and reversal, with the manifest's status.

#include "TrafegusFixture.h"

#include "platform/core/Exception.h"

#include <QRegularExpression>
#include <QTextEdit>

using namespace integrations;
using namespace trafegus_teste;

namespace {

// Takes the form's trip operations through success, refusal and failure, and checks the requests,
// the stored ids, the log rows and the manifest's status. The operations lean on each other
// through the database: inserting a trip stores its code, and the effect and the cancellation put
// that code into their address. For Trafegus the status goes to 1 at insertion, 2 at effect and 3
// at cancellation; for Pathfind 1 is confirmed, 2 release requested, 3 released and 0 reverted.
// Trouble is told by the result, by vErro or by an exception, depending on the operation.
const QByteArray kEncontrado = R"({"codigo":"77"})";

// The trip message with its two moments replaced: each must be the local time with milliseconds
// and the offset from UTC.
QString semMomentos(QString mensagem) {
    // Both a Z and a numeric offset match, so the test does not depend on the machine's time zone:
    // the same moment may end in Z on one and in -03:00 on another. Being static, the expression
    // is compiled once.
    static const QRegularExpression momento(
        QStringLiteral(R"re("\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d)")re"));
    // Two moments are demanded by count, so a missing or differently written one is reported here
    // and not just as a difference from the golden file.
    EXPECT_EQ(mensagem.count(momento), 2) << mensagem.toStdString();
    return mensagem.replace(momento, QStringLiteral("\"*\""));
}

} // namespace

// The three finds succeed, so no registration is posted; then the trip is inserted and effected.
// The order matters for the last step, whose address needs the V-321 stored by InserirViagem.
TEST_F(TrafegusTest, ConhecidosDaoTresConsultasDepoisInsercaoEEfetivacao) {
    Responde("GET /tg/veiculo/TGS1B23", 200, kEncontrado);
    // The driver's code arrives inside a list, the vehicle's and the carrier's at the top level;
    // both shapes count as found.
    Responde("GET /tg/motorista/111.222.333-44", 200, R"({"motorista":[{"codigo":"M-5"}]})");
    // The slash of the document goes as %2F, since a bare one would start a new path segment.
    Responde("GET /tg/transportador/77.777.777%2F0001-77", 200, R"({"codigo":"T-9"})");
    Responde("POST /tg/viagem", 200, R"({"cod_viagem":"V-321","mensagem":["ok"]})");
    // The effect takes 201 as success; EfetivacaoECancelamentoSemSucessoNaoRespondemTrue shows
    // that 200 is not enough.
    Responde("PUT /tg/viagem/V-321/status", 201, R"({"sucesso":true})");
    auto f = Form(kEmpresaTG, kRomaneioTG);
    EXPECT_TRUE(f->BuscarVeiculoTrafegus(QStringLiteral("BuscarVeiculo"), kApiTG));
    EXPECT_TRUE(f->BuscarMotorista(QStringLiteral("BuscarMotorista"), kApiTG));
    EXPECT_TRUE(f->BuscarTransportador(QStringLiteral("BuscarTransportador"), kApiTG));
    EXPECT_TRUE(f->InserirViagem(QStringLiteral("InserirViagem"), kApiTG));
    EXPECT_TRUE(f->vViagemFaturada);
    EXPECT_EQ(Status(kRomaneioTG), u"1");
    EXPECT_TRUE(f->AtualizarViagem(QStringLiteral("AtualizarViagem"), kApiTG));
    EXPECT_EQ(Status(kRomaneioTG), u"2");
    EXPECT_FALSE(f->vErro);
    EXPECT_EQ(Alvos(), (QStringList{QStringLiteral("GET /tg/veiculo/TGS1B23"),
                                    QStringLiteral("GET /tg/motorista/111.222.333-44"),
                                    QStringLiteral("GET /tg/transportador/77.777.777%2F0001-77"),
                                    QStringLiteral("POST /tg/viagem"),
                                    QStringLiteral("PUT /tg/viagem/V-321/status")}));
    const auto pedidos = peer.Requests();
    for (const auto& p : pedidos) {
        EXPECT_EQ(p.Header("X-App-Trafegus"), "123");
        EXPECT_EQ(p.Header("Authorization"),
                  AutorizacaoBasica(QStringLiteral("usuario.tg"), QStringLiteral("senha-tg")));
    }
    EXPECT_TRUE(pedidos.at(0).body.isEmpty());
    // The leading space is part of the text sent, so it is compared too. Status 1 is the effect;
    // the cancellation sends 2.
    EXPECT_EQ(pedidos.at(4).body, R"( {"status_viagem": {"id_novo_status": 1}})");
    // The ids stored: the vehicle's, the driver's on each of the entity's employee rows; the
    // carrier's is not kept.
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "SELECT id_integracao_trafegus FROM xelpa_fro.equipamento WHERE codigo_equipamento = 97701")),
        u"77");
    // Two employee rows, 97601 and 97611, belong to the same driver, and both have to carry the
    // code.
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_rh.funcionario WHERE id_motorista_trafegus = 'M-5'")),
              2);
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT id_viagem_trafegus FROM xelpa_ven.romaneio WHERE sequencial_romaneio = 97100")),
              u"V-321");
    // A find has no body, so its row keeps the address in json_envio, with the peer's own URL
    // filled in for %1. The key is the manifest, 97100, even for a vehicle. The effect's row holds
    // {} and not the status text that was sent.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(identificador || '|' || chave || '|' || json_envio || "
                                    "'|' || mensagem_retorno, ' / ' "
                                    "ORDER BY id_integracao_log) FROM xelpa_mat.integracao_log WHERE "
                                    "id_integracao_recurso IN (97102, 97111)")),
              QStringLiteral("BuscarVeiculo Placa: TGS1B23 CONSULTA|97100|%1/tg/veiculo/TGS1B23|Sucesso / "
                             "Efetivando viagem INCLUSÃO|97100|{}|Sucesso")
                  .arg(peer.Url()));
    // The message as sent: ordered and indented.
    EXPECT_EQ(semMomentos(QString::fromUtf8(pedidos.at(3).body)),
              QString::fromUtf8(Dourado("trafegus_viagem.json")).trimmed());
}

// A find that brings no code goes straight on to the registration, within the same call: four
// calls make eight requests, finds at the even positions and registrations at the odd ones. The
// HTTP status does not tell a miss, as the four finds answer 200 here.
TEST_F(TrafegusTest, RegistrosDosDesconhecidosSoOPrimeiroAjudante) {
    Responde("GET /tg/veiculo/TGS1B23", 200, R"({"mensagem":"não encontrado"})");
    Responde("POST /tg/veiculo", 200, R"({"codigo_veiculo":"V-1"})");
    Responde("GET /tg/motorista/111.222.333-44", 200, "{}");
    Responde("POST /tg/motorista", 200, R"({"codigo_motorista":"M-1"})");
    Responde("GET /tg/ajudante/222.333.444-55", 200, "{}");
    // The assistant's new code is read from codigo_embarcador, a key unlike those of the other
    // three registrations.
    Responde("POST /tg/ajudante", 200, R"({"codigo_embarcador":"A-1"})");
    Responde("GET /tg/transportador/77.777.777%2F0001-77", 200, "{}");
    Responde("POST /tg/transportador", 200, R"({"codigo_transportador":"T-1"})");
    auto f = Form(kEmpresaTG, kRomaneioTG);
    EXPECT_TRUE(f->BuscarVeiculoTrafegus(QStringLiteral("BuscarVeiculo"), kApiTG));
    EXPECT_TRUE(f->BuscarMotorista(QStringLiteral("BuscarMotorista"), kApiTG));
    EXPECT_TRUE(f->BuscarAjudante(QStringLiteral("BuscarAjudante"), kApiTG));
    EXPECT_TRUE(f->BuscarTransportador(QStringLiteral("BuscarTransportador"), kApiTG));
    EXPECT_FALSE(f->vErro);
    const auto pedidos = peer.Requests();
    ASSERT_EQ(pedidos.size(), 8);
    EXPECT_EQ(pedidos.at(1).body, R"({"veiculo":[{"placa":"TGS1B23","tipo_veiculo":"3"}]})");
    EXPECT_EQ(pedidos.at(3).body,
              R"({"motorista":[{"cpf_motorista":"111.222.333-44","nome":"JOAO MOTORISTA"}]})");
    EXPECT_EQ(pedidos.at(5).body,
              R"({"ajudante":[{"cpf_ajudante":"222.333.444-55","nome":"PEDRO AJUDANTE"}]})");
    EXPECT_EQ(pedidos.at(7).body,
              R"({"transportador":[{"documento_transportador":"77.777.777/0001-77",)"
              R"("tipo_pessoa":"pjur","nome":"TRANSPORTES NORTE","razao_social":"TRANSPORTES NORTE"}]})");
    // The dash stands for null: 97603, still without a code, shows that BuscarAjudante ends after
    // the first assistant.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT string_agg(codigo_funcionario || '=' || coalesce(id_motorista_trafegus, '-'), ',' "
                  "ORDER BY codigo_funcionario) FROM xelpa_rh.funcionario")),
              u"97601=M-1,97602=A-1,97603=-,97611=M-1");
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "SELECT id_integracao_trafegus FROM xelpa_fro.equipamento WHERE codigo_equipamento = 97701")),
        u"V-1");
    // Looked up with contains and not last(), because later operations have added their own lines
    // by now.
    const QStringList linhas = Linhas(*f);
    EXPECT_TRUE(linhas.contains(QStringLiteral("Veículo não encontrado, iniciando inclusão do veículo")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Ajudante enviado com sucesso!")));
}

TEST_F(TrafegusTest, RecusasEFalhasDasBuscasEDosRegistros) {
    auto f = Form(kEmpresaTG, kRomaneioTG);
    // A 4xx to a find: its failure line, then the communication failure goes on to the button.
    Responde("GET /tg/veiculo/TGS1B23", 404, R"({"erro":"rota"})");
    try {
        // The message matters as well as the type, and EXPECT_THROW checks the type alone;
        // ADD_FAILURE is reached when nothing was thrown.
        f->BuscarVeiculoTrafegus(QStringLiteral("BuscarVeiculo"), kApiTG);
        ADD_FAILURE();
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), u"Falha de Comunicação, verifique a URL no Cadastro de API");
    }
    EXPECT_EQ(Linhas(*f).last(), u"Atenção! Falha na Busca de Veículo - {\"erro\":\"rota\"}");
    EXPECT_EQ(f->vStatusCode, 404);
    EXPECT_EQ(f->vIdentificador, u"BuscarVeiculo Placa: TGS1B23");
    EXPECT_EQ(f->vMsgRetorno, u"Falha");
    // The driver refused: its error list, vErro, a log row with 999.
    Responde("POST /tg/motorista", 200, R"({"error":[{"campo":"cpf","mensagem":"inválido"}]})");
    // Called directly, without a find before it. A refusal that comes with status 200 still
    // answers true, so a caller has to look at vErro.
    EXPECT_TRUE(f->EnviarMotorista(QStringLiteral("EnviarMotorista"), kApiTG));
    EXPECT_TRUE(f->vErro);
    EXPECT_EQ(Linhas(*f).last(), u"Falha! [{\"campo\":\"cpf\",\"mensagem\":\"inválido\"}]");
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT situacao FROM xelpa_mat.integracao_log WHERE id_integracao_recurso = 97105")),
              u"Integração Pendente (Falha)");
    // The assistant refused: no vErro, its rows for the reply and for the refusal.
    f->vErro = false;
    Responde("POST /tg/ajudante", 200, R"({"error":"cpf duplicado"})");
    EXPECT_TRUE(f->EnviarAjudante(QStringLiteral("EnviarAjudante"), kApiTG));
    EXPECT_FALSE(f->vErro);
    EXPECT_EQ(Linhas(*f).last(), u"Falha! cpf duplicado");
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_mat.integracao_log WHERE id_integracao_recurso = 97107")),
              2);
    // A registration that fails ends silently with the reply's error.
    Responde("POST /tg/transportador", 503, R"({"error":"manutenção"})");
    EXPECT_THROW(f->EnviarTransportador(QStringLiteral("EnviarTransportador"), kApiTG), core::EAbort);
    // Here the line shows the text under "error" alone; the find's 404 above showed its whole
    // body.
    EXPECT_EQ(Linhas(*f).last(), u"Atenção! Falha no Envio do Transportador - manutenção");
    EXPECT_EQ(f->vJsonEnvio, QString::fromUtf8(peer.Requests().last().body));
}

TEST_F(TrafegusTest, InsercaoSemCodigoEMensagensEEstadoDaViagem) {
    auto f = Form(kEmpresaTG, kRomaneioTG);
    // No cod_viagem, mensagem nor error: an empty red line and a row with 999.
    Responde("POST /tg/viagem", 200, R"({"resultado":"?"})");
    EXPECT_TRUE(f->InserirViagem(QStringLiteral("InserirViagem"), kApiTG));
    EXPECT_TRUE(f->vErro);
    EXPECT_FALSE(f->vViagemFaturada);
    // Linhas does not count the blank line: with n lines counted, index n of the raw text must
    // exist and be empty.
    EXPECT_EQ(f->memoRetorno->toPlainText().split(QLatin1Char('\n')).at(Linhas(*f).size()), QString());
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT situacao || '|' || mensagem_retorno FROM xelpa_mat.integracao_log "
                              "WHERE id_integracao_recurso = 97110")),
        u"Integração Pendente (Falha)|Falha");
    // Without a trip code the manifest is left as it was, with no status.
    EXPECT_EQ(Status(kRomaneioTG), u"<nulo>");
    // Within one state the trip is "1"; one invoice to another state makes it "2".
    auto tipo = [&] {
        // Each call sends the trip again and reads what the peer received. The reply still brings
        // no code, so no trip is stored between the calls. get<std::string> throws on a JSON
        // number, so this also checks that the code goes as text.
        f->InserirViagem(QStringLiteral("InserirViagem"), kApiTG);
        return QString::fromStdString(
            Json::parse(peer.Requests().last().body.toStdString())["viagem"][0]["viag_ttra_codigo"]
                .get<std::string>());
    };
    EXPECT_EQ(tipo(), u"1");
    // The invoices are read afresh at each insertion, so changing 97312 alone turns the next
    // message from "1" to "2".
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_saida SET uf_dest = 'PR' WHERE sequencial_nota_saida = 97312"));
    EXPECT_EQ(tipo(), u"2");
    // Without outbound invoices the message holds one empty trip, and the reply decides.
    Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_saida"));
    Responde("POST /tg/viagem", 200, R"({"error":["sem notas"]})");
    EXPECT_TRUE(f->InserirViagem(QStringLiteral("InserirViagem"), kApiTG));
    EXPECT_EQ(peer.Requests().last().body, "{\n  \"viagem\": [\n    {}\n  ]\n}");
    EXPECT_EQ(Linhas(*f).last(), u"[\"sem notas\"]");
    // A message that is no list is a failure, raised on.
    Responde("POST /tg/viagem", 200, R"({"mensagem":"texto"})");
    EXPECT_THROW(f->InserirViagem(QStringLiteral("InserirViagem"), kApiTG), core::Exception);
    EXPECT_EQ(Linhas(*f).last(), u"Atenção! Falha no Envio de Viagem - ");
    EXPECT_EQ(f->vRecurso, u"InserirViagem");
}

TEST_F(TrafegusTest, EfetivacaoECancelamentoSemSucessoNaoRespondemTrue) {
    // The trip is put in place by SQL, so no insertion runs here; V-9 becomes part of the address.
    Sql(QStringLiteral("UPDATE xelpa_ven.romaneio SET status_monitoramento = '1', id_viagem_trafegus = 'V-9' "
                       "WHERE sequencial_romaneio = 97100"));
    auto f = Form(kEmpresaTG, kRomaneioTG);
    // The effect answered with 200: shown and told; the status stays 1.
    Responde("PUT /tg/viagem/V-9/status", 200, R"({"status":"pendente"})");
    // A refusal gives false here, unlike InserirViagem, which answers true with vErro set.
    EXPECT_FALSE(f->AtualizarViagem(QStringLiteral("AtualizarViagem"), kApiTG));
    EXPECT_TRUE(f->vErro);
    EXPECT_EQ(Linhas(*f).last(), u"{\"status\":\"pendente\"}");
    EXPECT_EQ(Status(kRomaneioTG), u"1");
    EXPECT_EQ(f->vMsgRetorno, u"Falha");
    f->vErro = false;
    // The cancellation uses the same address as the effect, so it gets the same 200 and is refused
    // as well; the body's id_novo_status, 2 and not 1, tells the two apart.
    EXPECT_FALSE(f->CancelarViagem(QStringLiteral("cancelarViagem"), kApiTG));
    EXPECT_TRUE(f->vErro);
    EXPECT_EQ(Status(kRomaneioTG), u"1");
    EXPECT_EQ(peer.Requests().last().body, R"( {"status_viagem": {"id_novo_status": 2}})");
    // Answered with 201: cancelled.
    Responde("PUT /tg/viagem/V-9/status", 201, "{}");
    f->vErro = false;
    EXPECT_TRUE(f->CancelarViagem(QStringLiteral("cancelarViagem"), kApiTG));
    EXPECT_EQ(Status(kRomaneioTG), u"3");
    EXPECT_EQ(Linhas(*f).last(), u"Viagem Cancelada com sucesso!");
    // A failure of the effect ends silently; of the cancel, false.
    Responde("PUT /tg/viagem/V-9/status", 500, "fora");
    EXPECT_THROW(f->AtualizarViagem(QStringLiteral("AtualizarViagem"), kApiTG), core::EAbort);
    EXPECT_EQ(Linhas(*f).last(), u"Atenção! Falha na efetivação da viagem - fora");
    // After a failure the identifier ends in Pendente; the successful effect of the first test was
    // logged with INCLUSÃO.
    EXPECT_EQ(f->vIdentificador, u"Efetivando viagem Pendente");
    EXPECT_FALSE(f->CancelarViagem(QStringLiteral("cancelarViagem"), kApiTG));
    EXPECT_EQ(Linhas(*f).last(),
              u"Atenção! Falha no cancelamento da viagem - fora, verique no console de integração");
}

TEST_F(TrafegusTest, PathfindConfirmaLiberaConsultaEReverte) {
    auto f = Form(kEmpresaPF, kRomaneioPF);
    // The POI of two orders goes once.
    Responde("POST /pf/carregamento", 200, R"({"ok":true})");
    EXPECT_TRUE(f->ConfirmarCarregamento(QStringLiteral("confirmarCarregamento"), kApiPF));
    EXPECT_EQ(peer.Requests().last().body, R"([{"idRoute":"R-1","pois":["POI-1","POI-2"]}])");
    EXPECT_EQ(peer.Requests().last().Header("Authorization"), "Bearer tok-PF");
    EXPECT_EQ(Status(kRomaneioPF), u"1");
    Responde("POST /pf/rotas/R-1/liberar", 202, "{}");
    EXPECT_TRUE(f->LiberarViagem(QStringLiteral("liberarViagem"), kApiPF));
    EXPECT_EQ(Status(kRomaneioPF), u"2");
    // A query answered 500 is a failure: the status stays.
    Responde("GET /pf/rotas/R-1/liberacao", 500, R"({"status":"DONE"})");
    // "DONE" inside a 500 must not release the load: the failure is judged before the status text,
    // while the 404 further down is not taken as a failure.
    EXPECT_THROW(f->ConsultarLiberacaoViagem(QStringLiteral("consultaliberacaoViagem"), kApiPF),
                 core::EAbort);
    EXPECT_EQ(Status(kRomaneioPF), u"2");
    EXPECT_EQ(f->vJsonEnvio, QStringLiteral("Apenas url: %1/pf/rotas/R-1/liberacao").arg(peer.Url()));
    EXPECT_EQ(f->vIdentificador, u"Processo de Liberação de Viagem Pendente");
    Responde("GET /pf/rotas/R-1/liberacao", 200, R"({"status":"PROCESSING"})");
    // True says that the query worked, not that the load is released; the status stays 2 until the
    // reply reads DONE.
    EXPECT_TRUE(f->ConsultarLiberacaoViagem(QStringLiteral("consultaliberacaoViagem"), kApiPF));
    EXPECT_EQ(Linhas(*f).last(), u"Processo de Liberação Viagem pendente no Pathfind");
    EXPECT_EQ(Status(kRomaneioPF), u"2");
    // 404 with "DONE" counts: only the status is judged.
    Responde("GET /pf/rotas/R-1/liberacao", 404, R"({"status":"DONE"})");
    EXPECT_TRUE(f->ConsultarLiberacaoViagem(QStringLiteral("consultaliberacaoViagem"), kApiPF));
    EXPECT_EQ(Status(kRomaneioPF), u"3");
    // A reversal not reverted shows its status and reply; reverted goes back to 0.
    Responde("POST /pf/rotas/R-1/reverter", 409, R"({"status":"LOCKED"})");
    // A 409 neither throws nor gives false, so the result does not tell that nothing was reverted;
    // the memo line and the manifest's status do.
    EXPECT_TRUE(f->ReverterLiberacaoViagem(QStringLiteral("reverterliberacaoViagem"), kApiPF));
    EXPECT_EQ(Linhas(*f).last(), u"statuscode: 409 error: {\"status\":\"LOCKED\"}");
    EXPECT_EQ(Status(kRomaneioPF), u"3");
    Responde("POST /pf/rotas/R-1/reverter", 200, R"({"status":"REVERTED"})");
    EXPECT_TRUE(f->ReverterLiberacaoViagem(QStringLiteral("reverterliberacaoViagem"), kApiPF));
    EXPECT_EQ(Status(kRomaneioPF), u"0");
    // Seven calls have run and four identifiers are listed: the failed query, the pending query
    // and the refused reversal add none.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT string_agg(identificador, ' / ' ORDER BY id_integracao_log) FROM "
                              "xelpa_mat.integracao_log")),
        u"Confirmação de Careregamento Concluído INCLUSÃO / Liberação de Viagem Concluído INCLUSÃO / "
        u"Processo de Liberação de Viagem Concluído INCLUSÃO / Processo de Cancelamento da Liberação de "
        u"Viagem Concluído INCLUSÃO");
    // A confirmation not answered with 200 ends silently; no release follows.
    Responde("POST /pf/carregamento", 201, R"({"ok":true})");
    // 201 is refused here, although the Trafegus effect demands it: the success code belongs to
    // the operation, not to the form as a whole.
    EXPECT_THROW(f->ConfirmarCarregamento(QStringLiteral("confirmarCarregamento"), kApiPF), core::EAbort);
    EXPECT_EQ(Linhas(*f).last(),
              u"Atenção! Falha na Confirmação do Carregamento de Pedidos - {\"ok\":true}, verique no "
              u"console de integração");
    EXPECT_EQ(Status(kRomaneioPF), u"0");
}
