// The routing provider's members against a loopback peer: the invoiced trip with its deliveries,
// invoices and items, its cancellation, the vehicle load and the order delivery, with their id
// write-backs, log rows and request bodies (golden JSON).

#include "RavexFixture.h"

#include "integrations/monitoramento/MonitoramentoComum.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTextEdit>

using namespace integrations;
using namespace ravex_teste;

namespace {

// Written to the memo when a member finds its own resource row missing:
// `RecursoAusenteSinalizaSemEnviar` expects it both from a member that returns false and from one
// that aborts.
const QString kLinhaLoginRavex =
    QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração");

// The workstation's numbers in Brazilian form for the whole test: nothing sent may follow them.
class LocaleBrasileiro {
public:
    LocaleBrasileiro() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Restoring in the destructor covers an early return from a failed ASSERT too, so tests that
    // run later in the same process do not inherit the Brazilian format.
    ~LocaleBrasileiro() { QLocale::setDefault(m_antes); }

private:
    // A default-constructed QLocale takes the default in force at that moment. Members are
    // initialised before the constructor body runs, so this holds the locale from before the
    // switch. Assigning it after `setDefault` would save the Brazilian one instead.
    QLocale m_antes;
};

// Checks the shape only: three millisecond digits and a literal Z are required, but month 99 would
// pass. `is_string()` comes first because `get<std::string>()` throws on any other JSON type; with
// it, a missing or null value simply gives false.
bool ehIsoRavex(const Json& v) {
    static const QRegularExpression iso(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));
    return v.is_string() && iso.match(QString::fromStdString(v.get<std::string>())).hasMatch();
}

} // namespace

// Sends the same trip four times through one form, changing only the peer's reply. Each step looks
// at the id the previous send left behind, so the order of the blocks matters.
TEST_F(RavexTest, ViagemFaturadaAceitaRecusadaESemIdEscalar) {
    LocaleBrasileiro brasil;
    auto f = Form();
    f->openQuerys(QStringLiteral("MonitoramentoRavex"));
    // The coalesce turns SQL NULL into a visible '<nulo>', so a column never written can be told
    // from one that holds an empty string.
    const QString idViagem = QStringLiteral("SELECT coalesce(id_viagem_monitoramento, '<nulo>') FROM "
                                            "xelpa_ven.romaneio WHERE sequencial_romaneio = 99100");

    // A reply other than 200, "success" true or not, is a rejection: shown, vErro, nothing written.
    Responde("/rv/viagens", 201, R"({"success":true,"data":"VG-201"})");
    // The return value is true even for a rejected trip. Only `vErro` tells the two outcomes
    // apart, so a caller that looks at the result alone would take this 201 for a success.
    EXPECT_TRUE(f->enviarViagemFaturada(QStringLiteral("enviarViagemFaturada"), kApi));
    EXPECT_TRUE(f->vErro);
    EXPECT_EQ(Linhas(*f).last(), u"{\"success\":true,\"data\":\"VG-201\"}");
    EXPECT_EQ(Scalar(idViagem), u"<nulo>");

    // Accepted: the body, the id, the green line and the log row.
    f->vErro = false;
    // The same path now answers 200. The flag was lowered by hand just before, because the
    // rejection left it raised and the check below needs a clean start.
    Responde("/rv/viagens", 200, R"({"success":true,"data":"VG-1"})");
    EXPECT_TRUE(f->enviarViagemFaturada(QStringLiteral("enviarViagemFaturada"), kApi));
    EXPECT_FALSE(f->vErro);
    EXPECT_EQ(Scalar(idViagem), u"VG-1");
    EXPECT_EQ(Linhas(*f).last(), u"Viagem Faturada enviada com sucesso");
    const auto envios = Pedidos("/rv/viagens");
    // Two requests: the rejected one and the accepted one. The size is asserted, not just
    // expected, because `last()` on an empty list is undefined.
    ASSERT_EQ(envios.size(), 2);
    EXPECT_EQ(envios.last().method, "POST");
    EXPECT_EQ(envios.last().Header("Authorization"), "Bearer tok-RV");
    Json corpo = Corpo(envios.last());
    // The two estimates are checked by shape and then overwritten with "*", the text the golden
    // file must hold for them. The comparison is made on dumped text, which also tells 1 from 1.0,
    // where comparing JSON values would not.
    EXPECT_TRUE(ehIsoRavex(corpo["estimativaInicio"])) << corpo.dump();
    EXPECT_TRUE(ehIsoRavex(corpo["estimativaFim"]));
    corpo["estimativaInicio"] = "*";
    corpo["estimativaFim"] = "*";
    EXPECT_EQ(corpo.dump(2), Dourado("enviarViagemFaturada").dump(2));
    // `chave` needs its coalesce: in SQL, joining a NULL with || makes the whole result NULL. Here
    // it is empty, hence the two bars side by side in the expected text.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT identificador || '|' || coalesce(chave, '') || '|' || situacao FROM "
                              "xelpa_mat.integracao_log WHERE id_integracao_recurso = 99103")),
        u"Confirmação de Envio de Viagem Faturada Concluído INCLUSÃO||Integração Concluida");

    // "success" true without a plain "data": an empty id, so the trip goes again next time.
    Responde("/rv/viagens", 200, R"({"success":true,"data":{"viagem":{"numero":5}}})");
    // The trip already holds VG-1 and is sent all the same, so a stored id does not block this
    // member. The reply then replaces VG-1 with nothing; NULL and an empty string are both
    // accepted as that.
    EXPECT_TRUE(f->enviarViagemFaturada(QStringLiteral("enviarViagemFaturada"), kApi));
    EXPECT_TRUE(Scalar(idViagem) == u"<nulo>" || Scalar(idViagem).isEmpty())
        << Scalar(idViagem).toStdString();

    // A number as the id keeps its JSON text, whatever the workstation's format.
    Responde("/rv/viagens", 200, R"({"success":true,"data":12345678901.5})");
    EXPECT_TRUE(f->enviarViagemFaturada(QStringLiteral("enviarViagemFaturada"), kApi));
    // Formatting by the workstation's locale would put a comma here, and a short floating format
    // would round to something like 1.23457e+10. Either would store an id the provider never
    // issued.
    EXPECT_EQ(Scalar(idViagem), u"12345678901.5");

    // A field's decimal comma becomes a point.
    db::Query q;
    q.SQL().SetText(QStringLiteral("SELECT '12,5' texto, CAST(1234.5 AS numeric(15,2)) numero"));
    q.Open();
    // Both results are JSON strings, not numbers. The text '12,5' becomes "12.5", and 1234.5 held
    // with two decimals comes out as "1234.5", with no group separator and no trailing zero.
    EXPECT_EQ(monitoramento::Ponto(q, "texto"), Json("12.5"));
    EXPECT_EQ(monitoramento::Ponto(q, "numero"), Json("1234.5"));
}

// A missing resource row ends in one of two ways. The delivery returns false and raises `vErro`;
// the invoice throws EAbort. In both cases the peer must see no request.
TEST_F(RavexTest, RecursoAusenteSinalizaSemEnviar) {
    Sql(QStringLiteral("DELETE FROM xelpa_mat.integracao_recurso WHERE nome_recurso = 'enviarEntregas'"));
    auto f = Form();
    f->openQuerys(QStringLiteral("MonitoramentoRavex"));
    // Taken after the form has opened its queries, so the later comparisons count only what the
    // sends themselves would add.
    const int antes = peer.RequestCount();
    EXPECT_FALSE(f->enviarEntrega(QStringLiteral("enviarEntregas"), kApi));
    EXPECT_TRUE(f->vErro);
    EXPECT_EQ(peer.RequestCount(), antes);
    // Only the last two memo lines are compared: first the login warning, then the one naming the
    // resource and the API.
    EXPECT_EQ(Linhas(*f).mid(Linhas(*f).size() - 2),
              (QStringList{kLinhaLoginRavex,
                           QStringLiteral("Atenção, recurso enviarEntregas não parametrizado na API 991, "
                                          "verifique no console de Integração.")}));
    EXPECT_EQ(f->vStatusCode, 999);
    // `vRecurso` holds the singular enviarEntrega, although the resource name passed in, and
    // quoted in the memo, is enviarEntregas.
    EXPECT_EQ(f->vRecurso, u"enviarEntrega");
    EXPECT_EQ(f->vIdentificador, u"Recurso Pendente");
    // An abort member ends silently before any request.
    Sql(QStringLiteral("DELETE FROM xelpa_mat.integracao_recurso WHERE nome_recurso = 'enviarNotasFiscais'"));
    // Unlike the delivery, this member adds no line about the missing resource: the login warning
    // stays last.
    EXPECT_THROW(f->enviarNotasFiscais(QStringLiteral("enviarNotasFiscais"), kApi), core::EAbort);
    EXPECT_EQ(Linhas(*f).last(), kLinhaLoginRavex);
    EXPECT_EQ(peer.RequestCount(), antes);
}

// Walks the whole chain on one trip. Each level's request path contains the id that the level
// above received and stored, so deliveries must precede invoices, and an invoice must precede its
// items.
TEST_F(RavexTest, EntregasNotasEItensNasEntregasDeCadaNota) {
    LocaleBrasileiro brasil;
    // The trip id has to exist before any delivery goes out, since it forms part of the path
    // /rv/viagens/VG-1/entregas.
    Sql(QStringLiteral("UPDATE xelpa_ven.romaneio SET id_viagem_monitoramento = 'VG-1'"));
    auto f = Form();
    f->openQuerys(QStringLiteral("MonitoramentoRavex"));
    // The deliveries by loading order, descending.
    Responde("/rv/viagens/VG-1/entregas", 200, R"({"success":true,"data":"EN-1"})");
    // The cursor and `vSequencialPedido` are moved together, here and for the second delivery, so
    // that both point at the same order.
    f->Q_Entregas->First();
    f->vSequencialPedido = core::Chave(kPedido1);
    EXPECT_TRUE(f->enviarEntrega(QStringLiteral("enviarEntregas"), kApi));
    Responde("/rv/viagens/VG-1/entregas", 200, R"({"success":true,"data":"EN-2"})");
    f->Q_Entregas->Next();
    f->vSequencialPedido = core::Chave(kPedido2);
    EXPECT_TRUE(f->enviarEntrega(QStringLiteral("enviarEntregas"), kApi));
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT string_agg(sequencial_pedido || '=' || id_entrega_monitoramento, ',' "
                  "ORDER BY sequencial_pedido) FROM xelpa_ven.pedido WHERE sequencial_romaneio = 99100")),
              u"99201=EN-1,99202=EN-2");
    // Collected before any invoice is sent. Invoice and item paths contain "/entregas" as well, so
    // asking later would return more than the two deliveries.
    const auto entregas = Pedidos("/entregas");
    ASSERT_EQ(entregas.size(), 2);
    EXPECT_EQ(Corpo(entregas.at(0)).dump(2), Dourado("enviarEntrega").dump(2));
    EXPECT_EQ(Corpo(entregas.at(1))["cidade"], "Ribeirão Preto/SP");

    // Each invoice goes to its own order's delivery; its items follow it.
    f->openQuerys(QStringLiteral("MonitoramentoRavex"));
    // Shared by every item reply through the handler's reference capture, so the ids run on from
    // one invoice to the next: IT-1 to IT-3, then IT-4 to IT-6.
    int item = 0;
    peer.Handle([&](const testsupport::PeerRequest& r) {
        // The invoice reply builds its id from the delivery in the path. In
        // /rv/viagens/VG-1/entregas/EN-1/notas the delivery id starts at offset 26 and is four
        // characters long, giving NF-EN-1. Trip or delivery ids of another length would break this
        // slice.
        if (r.target.endsWith("/notas"))
            return testsupport::PeerReply{
                200, R"({"success":true,"data":"NF-)" + r.target.mid(26, 4) + "\"}", {}, {}, false};
        return testsupport::PeerReply{
            200, R"({"success":true,"data":"IT-)" + QByteArray::number(++item) + "\"}", {}, {}, false};
    });
    for (f->Q_NotasFiscais->First(); !f->Q_NotasFiscais->Eof(); f->Q_NotasFiscais->Next()) {
        // The key is taken from the current row, which keeps `vSequencialNota` and the cursor on
        // the same invoice.
        f->vSequencialNota = f->Q_NotasFiscais->FieldByName(QStringLiteral("id_nota_fiscal")).AsChave();
        EXPECT_TRUE(f->enviarNotasFiscais(QStringLiteral("enviarNotasFiscais"), kApi));
    }
    QStringList alvos;
    for (const auto& r : Pedidos("/notas"))
        alvos << QString::fromLatin1(r.target);
    // Item paths contain "/notas" too, so the list has eight entries: an invoice and its three
    // items, twice. The item paths already carry NF-EN-1, so the id from the invoice's reply is
    // used within that same send.
    EXPECT_EQ(alvos, (QStringList{QStringLiteral("/rv/viagens/VG-1/entregas/EN-1/notas"),
                                  QStringLiteral("/rv/viagens/VG-1/entregas/EN-1/notas/NF-EN-1/itens"),
                                  QStringLiteral("/rv/viagens/VG-1/entregas/EN-1/notas/NF-EN-1/itens"),
                                  QStringLiteral("/rv/viagens/VG-1/entregas/EN-1/notas/NF-EN-1/itens"),
                                  QStringLiteral("/rv/viagens/VG-1/entregas/EN-2/notas"),
                                  QStringLiteral("/rv/viagens/VG-1/entregas/EN-2/notas/NF-EN-2/itens"),
                                  QStringLiteral("/rv/viagens/VG-1/entregas/EN-2/notas/NF-EN-2/itens"),
                                  QStringLiteral("/rv/viagens/VG-1/entregas/EN-2/notas/NF-EN-2/itens")}));
    const auto notas = Pedidos("/notas");
    // The first invoice carries its CT-e; the second has none (its CT-e is cancelled): no CT-e keys.
    EXPECT_EQ(Corpo(notas.at(0)).dump(2), Dourado("enviarNotasFiscais").dump(2));
    // Index 1 is the first item of the first invoice; the second invoice is at index 4, after
    // three items.
    EXPECT_EQ(Corpo(notas.at(1)).dump(2), Dourado("enviarItensNotasFiscais").dump(2));
    const Json semCte = Corpo(notas.at(4));
    EXPECT_FALSE(semCte.contains("numeroCte") || semCte.contains("dataEmissaoCte") ||
                 semCte.contains("valorCte"))
        << semCte.dump();
    // `numeroPedido` carries the delivery id returned by the provider, not the order's own number
    // 99202.
    EXPECT_EQ(semCte["numeroPedido"], "EN-2");
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT string_agg(id_item_nota || '=' || id_integracao_monitoramento, ',' "
                              "ORDER BY id_item_nota) FROM xelpa_nfe.item_nota")),
        u"99421=IT-1,99422=IT-2,99423=IT-3,99431=IT-4,99432=IT-5,99433=IT-6");
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT string_agg(id_nota_fiscal || '=' || id_integracao_monitoramento, ',' "
                              "ORDER BY id_nota_fiscal) FROM xelpa_nfe.nota_fiscal")),
        u"99411=NF-EN-1,99412=NF-EN-2");
    // An item already known is not sent again.
    f->openQuerys(QStringLiteral("MonitoramentoRavex"));
    // The id is cleared after `openQuerys`, yet the item is sent again below. Item ids are
    // therefore read during the send, not kept from when the queries were opened.
    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.item_nota SET id_integracao_monitoramento = NULL WHERE id_item_nota = 99433"));
    f->vSequencialNota = core::Chave(99412);
    f->Q_NotasFiscais->Last();
    EXPECT_TRUE(f->enviarNotasFiscais(QStringLiteral("enviarNotasFiscais"), kApi));
    // Six items from the first pass plus 99433 alone. Its two siblings kept their ids and were
    // skipped.
    EXPECT_EQ(Pedidos("/itens").size(), 7);
    EXPECT_TRUE(f->memoRetorno->toPlainText().contains(
        QStringLiteral("Item Nota Fiscal: 99431 já está integrado com Ravex")));
}

// The peer accepts the invoice but its items cannot be sent. The call fails as a whole, while the
// id already received for the invoice stays stored.
TEST_F(RavexTest, ItemSemRecursoFalhaANotaQueGuardaSeuId) {
    Sql(QStringLiteral("UPDATE xelpa_ven.romaneio SET id_viagem_monitoramento = 'VG-1'"));
    Sql(QStringLiteral("UPDATE xelpa_ven.pedido SET id_entrega_monitoramento = 'EN-' || sequencial_pedido"));
    Sql(QStringLiteral(
        "DELETE FROM xelpa_mat.integracao_recurso WHERE nome_recurso = 'enviarItensNotasFiscais'"));
    auto f = Form();
    f->openQuerys(QStringLiteral("MonitoramentoRavex"));
    Responde("/rv/viagens/VG-1/entregas/EN-99201/notas", 200, R"({"success":true,"data":"NF-1"})");
    f->vSequencialNota = core::Chave(99411);
    EXPECT_FALSE(f->enviarNotasFiscais(QStringLiteral("enviarNotasFiscais"), kApi));
    // The reply quoted in this failure line is the invoice's own, with "success" true. The text
    // after the dash does not show which step failed.
    EXPECT_EQ(Linhas(*f).last(),
              u"Atenção! Falha no Envio de Notas Fiscais - {\"success\":true,\"data\":\"NF-1\"}, "
              u"verique no console de integração");
    EXPECT_EQ(f->vIdentificador, u"Envio de Notas Fiscais Pendente");
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "SELECT id_integracao_monitoramento FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = 99411")),
        u"NF-1");
    // A rejection is its failure too.
    Responde("/rv/viagens/VG-1/entregas/EN-99201/notas", 200,
             R"({"success":false,"errors":["nota repetida"]})");
    // The invoice holds NF-1 from the first call and still goes to the peer, as the new reply in
    // the memo shows.
    EXPECT_FALSE(f->enviarNotasFiscais(QStringLiteral("enviarNotasFiscais"), kApi));
    EXPECT_TRUE(Linhas(*f).last().contains(QStringLiteral("nota repetida")));
}

TEST_F(RavexTest, CancelamentoUmPutELimpaTodosOsIds) {
    Sql(QStringLiteral("UPDATE xelpa_ven.romaneio SET id_viagem_monitoramento = 'VG-1'"));
    Sql(QStringLiteral("UPDATE xelpa_ven.pedido SET id_entrega_monitoramento = 'EN'"));
    Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET id_integracao_monitoramento = 'NF'"));
    Sql(QStringLiteral("UPDATE xelpa_nfe.item_nota SET id_integracao_monitoramento = 'IT'"));
    auto f = Form();
    // Adds up the rows that still hold an id across the four tables, so a single number shows
    // whether any level was missed.
    const QString restantes = QStringLiteral(
        "SELECT (SELECT count(*) FROM xelpa_ven.romaneio WHERE id_viagem_monitoramento IS NOT NULL) + "
        "(SELECT count(*) FROM xelpa_ven.pedido WHERE id_entrega_monitoramento IS NOT NULL) + "
        "(SELECT count(*) FROM xelpa_nfe.nota_fiscal WHERE id_integracao_monitoramento IS NOT NULL) + "
        "(SELECT count(*) FROM xelpa_nfe.item_nota WHERE id_integracao_monitoramento IS NOT NULL)");
    // Rejected: its reply shown when "success" is false, else nothing; every id stays.
    Responde("/rv/viagens/VG-1/cancelar", 200, R"({"success":false,"message":"viagem encerrada"})");
    // Both rejections return true, as the trip's sending does, so the result does not say whether
    // the cancellation took place.
    EXPECT_TRUE(f->cancelarViagemFaturada(QStringLiteral("cancelarViagemFaturada"), kApi));
    EXPECT_EQ(Linhas(*f).last(), u"{\"success\":false,\"message\":\"viagem encerrada\"}");
    Responde("/rv/viagens/VG-1/cancelar", 400, R"({"message":"x"})");
    EXPECT_TRUE(f->cancelarViagemFaturada(QStringLiteral("cancelarViagemFaturada"), kApi));
    // With no "success" in the reply, the last line is still the progress line written before the
    // request.
    EXPECT_EQ(Linhas(*f).last(), u"Cancelando Viagem Faturada");
    // One trip, two orders, two invoices and six items: all eleven ids survive both rejections.
    EXPECT_EQ(Conta(restantes), 1 + 2 + 2 + 6);

    Responde("/rv/viagens/VG-1/cancelar", 200, R"({"success":true,"data":true})");
    const int antes = peer.RequestCount();
    EXPECT_TRUE(f->cancelarViagemFaturada(QStringLiteral("cancelarViagemFaturada"), kApi));
    // One request clears every level; deliveries, invoices and items get no cancellation of their
    // own.
    ASSERT_EQ(peer.RequestCount(), antes + 1);
    const auto put = peer.Requests().last();
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.body, R"({"motivoId":20020})");
    EXPECT_EQ(Conta(restantes), 0);
    EXPECT_EQ(Linhas(*f).last(), u"Viagem Faturada cancelada com sucesso");
    // Three cancellations were sent, but only the accepted one leaves a row under this identifier.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.integracao_log WHERE identificador = "
                                   "'Cancelamento Viagem Faturada Concluído INCLUSÃO'")),
              1);
}

TEST_F(RavexTest, CargaDoVeiculoComPesoECubagemEmSeusCampos) {
    LocaleBrasileiro brasil;
    auto f = Form();
    f->AbreVeiculoRavex(core::Chave(99701));
    Responde("/rv/tiposveiculo", 200, R"({"success":true,"data":"TV-9"})");
    EXPECT_TRUE(f->enviarTipoVeiculo(QStringLiteral("enviarTipoVeiculo"), kApi));
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT id_integracao_ravex FROM xelpa_fro.tipo_frota WHERE codigo_tipo = 99801")),
              u"TV-9");
    // The carrier not found: silently not known.
    f->vExisteTransportadora = true;
    // The slash in the carrier's number travels as %2F. Sent bare, it would split the number into
    // two path segments.
    Responde("/rv/transportadoras/12.345.678%2F0001-90", 200, R"({"success":false})");
    EXPECT_TRUE(f->localizarTransportadora(QStringLiteral("localizarTransportadora"), kApi));
    // The flag was set to true beforehand, so this proves that the member lowers it rather than
    // leaving it untouched.
    EXPECT_FALSE(f->vExisteTransportadora);
    // Here "data" is an object, and the id is taken from inside it; the vehicle type and the
    // vehicle answer with plain text.
    Responde("/rv/transportadoras/12.345.678%2F0001-90", 200, R"({"success":true,"data":{"id":"TR-5"}})");
    EXPECT_TRUE(f->localizarTransportadora(QStringLiteral("localizarTransportadora"), kApi));
    EXPECT_TRUE(f->vExisteTransportadora);
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "SELECT id_integracao_ravex FROM xelpa_fro.proprietario WHERE codigo_proprietario = 99901")),
        u"TR-5");
    Responde("/rv/veiculos", 200, R"({"success":true,"data":"VE-3"})");
    // Opened again once TV-9 and TR-5 are stored, so the vehicle is built from tables that already
    // hold both ids.
    f->AbreVeiculoRavex(core::Chave(99701));
    EXPECT_TRUE(f->enviarVeiculoRavex(QStringLiteral("enviarVeiculo"), kApi));
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT id_integracao_ravex FROM xelpa_fro.equipamento WHERE codigo_equipamento = 99701")),
              u"VE-3");
    EXPECT_EQ(Corpo(Pedidos("/tiposveiculo").at(0)).dump(2), Dourado("enviarTipoVeiculo").dump(2));
    EXPECT_EQ(Corpo(Pedidos("/veiculos").at(0)).dump(2), Dourado("enviarVeiculoRavex").dump(2));
    // A rejected vehicle is a failure that ends silently.
    Responde("/rv/veiculos", 200, R"({"success":false,"message":"placa duplicada"})");
    // The failure line is written before EAbort is thrown, so the memo explains a failure that the
    // exception itself keeps silent.
    EXPECT_THROW(f->enviarVeiculoRavex(QStringLiteral("enviarVeiculo"), kApi), core::EAbort);
    EXPECT_EQ(Linhas(*f).last(),
              u"Atenção! Falha no Envio do Veículo - {\"success\":false,\"message\":\"placa "
              u"duplicada\"}, verifique no console de integração");
    EXPECT_EQ(f->vRecurso, u"enviarVeiculo");
    EXPECT_EQ(f->vIdentificador, u"Envio de Veículo Pendente");
}

TEST_F(RavexTest, PedidoEntregueUmaVezComPesoSomadoECidadeCodificada) {
    LocaleBrasileiro brasil;
    // Without a stored id the client has to be registered as a point first, which brings the state
    // and city lookups into the run.
    Sql(QStringLiteral(
        "UPDATE xelpa_fin.cliente SET id_integracao_ravex = NULL WHERE codigo_cliente = 99301"));
    // `EnviaPedidosRavex` takes no order number; this row selects 99201, and the other order stays
    // out of the run.
    Sql(QStringLiteral("INSERT INTO xelpa.clausula_in_dados (chave, numero) VALUES (1, 99201)"));
    Responde("/rv/grupos", 200, R"({"success":true,"data":"GR-1"})");
    // State and city answer with a list, whose element supplies the id. The number 35 then becomes
    // part of the city path.
    Responde("/rv/estados", 200, R"({"success":true,"data":[{"id":35,"sigla":"SP"}]})");
    Responde("/rv/estados/35/cidades", 200, R"({"success":true,"data":[{"id":"CI-9"}]})");
    Responde("/rv/pontos", 200, R"({"success":true,"data":"PR-9"})");
    Responde("/rv/produtos", 200, R"({"success":true,"data":"PD-1"})");
    Responde("/rv/pedidos", 200, R"({"success":true,"data":"PE-1"})");
    Responde("/rv/pedidos/PE-1/itens", 200, R"({"success":true,"data":"IP"})");
    auto f = Form();
    EXPECT_TRUE(f->EnviaPedidosRavex(kApi)) << f->memoRetorno->toPlainText().toStdString();
    QStringList alvos;
    for (const auto& r : peer.Requests())
        alvos << QString::fromLatin1(r.method + ' ' + r.target);
    // The order is fixed because later requests use earlier ids. Names in the query are
    // percent-encoded as UTF-8, with a space as %20. A single product request stands against three
    // item requests.
    EXPECT_EQ(
        alvos,
        (QStringList{
            QStringLiteral("POST /rv/grupos"), QStringLiteral("GET /rv/estados?sigla=SP&pais=Brasil"),
            QStringLiteral("GET /rv/estados/35/cidades?nome=S%C3%A3o%20Jos%C3%A9%20dos%20Campos"),
            QStringLiteral("POST /rv/pontos"), QStringLiteral("POST /rv/produtos"),
            QStringLiteral("POST /rv/pedidos"), QStringLiteral("POST /rv/pedidos/PE-1/itens"),
            QStringLiteral("POST /rv/pedidos/PE-1/itens"), QStringLiteral("POST /rv/pedidos/PE-1/itens")}));
    const auto pedidos = peer.Requests();
    // `pedidos` holds all nine requests, not only orders: 0 is the group, 1 and 2 the lookups, 3
    // the point, 4 the product, 5 the order and 6 its first item.
    EXPECT_EQ(Corpo(pedidos.at(0)).dump(2), Dourado("enviarGrupoReferencia").dump(2));
    EXPECT_EQ(Corpo(pedidos.at(3)).dump(2), Dourado("enviarPontoReferencia").dump(2));
    EXPECT_EQ(Corpo(pedidos.at(4)).dump(2), Dourado("enviarProdutos").dump(2));
    EXPECT_EQ(Corpo(pedidos.at(5)).dump(2), Dourado("enviarPedido").dump(2));
    EXPECT_EQ(Corpo(pedidos.at(6)).dump(2), Dourado("enviarItensPedido").dump(2));
    EXPECT_TRUE(pedidos.at(1).body.isEmpty());
    // The ids written back: the state and city into the client (the order has no delivery place).
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT id_uf_ravex || '|' || id_cidade_ravex || '|' || id_integracao_ravex "
                              "FROM xelpa_fin.cliente WHERE codigo_cliente = 99301")),
        u"35|CI-9|PR-9");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_integracao_ravex FROM xelpa_fin.tipo_cliente")), u"GR-1");
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT id_integracao_ravex FROM xelpa_ven.pedido WHERE sequencial_pedido = 99201")),
              u"PE-1");
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.item_pedido WHERE id_integracao_ravex = 'IP'")),
        3);
    // Three columns joined: F for the order's situation, E for the integration's and API as the
    // file name.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT situacao_pedido || situacao_integracao || nome_arquivo FROM "
                                    "xelpa_ven.pedido_integracao WHERE sequencial_pedido = 99201")),
              u"FEAPI");
    EXPECT_EQ(Linhas(*f).mid(Linhas(*f).size() - 2),
              (QStringList{QStringLiteral("Pedido 99201 integrado com sucesso..."),
                           QStringLiteral("....................................")}));
    // Sent again: everything is known, only the mark is renewed.
    Sql(QStringLiteral("UPDATE xelpa_ven.pedido_integracao SET situacao_integracao = 'P'"));
    const int antes = peer.RequestCount();
    EXPECT_TRUE(f->EnviaPedidosRavex(kApi));
    EXPECT_EQ(peer.RequestCount(), antes);
    // "1E" joins the row count and the situation: the existing row went from P back to E, and no
    // second row was inserted.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) || situacao_integracao FROM xelpa_ven.pedido_integracao "
                                    "GROUP BY situacao_integracao")),
              u"1E");
}

// This order has a delivery place, so the state id is stored there and not in the client. The item
// is then refused after the order itself was accepted.
TEST_F(RavexTest, EstadoNoLocalDeEntregaEItemRecusadoNaoMarcaOPedido) {
    // With group and product ids already present, neither is sent, so the peer needs no reply for
    // them.
    Sql(QStringLiteral("UPDATE xelpa_fin.tipo_cliente SET id_integracao_ravex = 'GR-1'"));
    Sql(QStringLiteral("UPDATE xelpa_ven.produto SET id_integracao_ravex = 'PD'"));
    // A single object instead of a list, with a text id: both forms of "data" must yield the
    // state's id.
    Responde("/rv/estados", 200, R"({"success":true,"data":{"id":"UF-SP"}})");
    Responde("/rv/estados/UF-SP/cidades", 200, R"({"success":false})");
    Responde("/rv/pedidos", 200, R"({"success":true,"data":"PE-2"})");
    Responde("/rv/pedidos/PE-2/itens", 200, R"({"success":false,"message":"produto inativo"})");
    auto f = Form();
    f->vSequencialPedido = core::Chave(kPedido2);
    EXPECT_FALSE(f->EnviaPedidoRavex(kApi));
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT id_uf_ravex FROM xelpa_fin.local_entrega WHERE sequencial_local_entrega = 99501")),
              u"UF-SP");
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "SELECT coalesce(id_uf_ravex, '<nulo>') FROM xelpa_fin.cliente WHERE codigo_cliente = 99302")),
        u"<nulo>");
    // The city not found goes on; the rejected item ends it quietly, the order unmarked.
    const QStringList linhas = Linhas(*f);
    EXPECT_TRUE(linhas.contains(QStringLiteral("Cidade não encontrada")));
    EXPECT_EQ(linhas.last(), u"Enviando Item: 99221");
    // The flag stays down although the call returned false, so for a refused item the return value
    // is the signal to test.
    EXPECT_FALSE(f->vErro);
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.pedido_integracao")), 0);
    // The order keeps PE-2 from its accepted request even though it has no integration mark.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT id_integracao_ravex FROM xelpa_ven.pedido WHERE sequencial_pedido = 99202")),
              u"PE-2");
}
