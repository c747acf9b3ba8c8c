// Ravex ("X"): the order delivery to the routing service. Each client type, state and city id,
// client, product, order and order item is sent once: its provider id, written back into the
// company's row, marks it as known.

#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"

#include "framework/U_XELPA_Banco.h"
#include "integrations/Consultas.h"
#include "integrations/monitoramento/MonitoramentoComum.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <QSet>

namespace integrations {

using namespace monitoramento;

namespace {

// The order's weight: the sum over its products of the shipped weight of an item shipped (other
// than in mode "b"), else of the quantity times the average stock weight (the product's net weight
// without one) for units, else of the quantity.
QString pesoPedido(int empresa, core::Chave pedido) {
    // A product shipped with a weight of 105.5 adds 105.5, ten units not yet shipped with an
    // average of 2.5 add 25, and an unshipped product sold by weight with quantity 40 adds 40:
    // together 170.5. A zero shipped weight or average counts as not given and falls back to the
    // quantity or the net weight. A null quantity counts as 1 for units. The mode is compared as
    // written, while the unit type is trimmed and lowered first.
    auto q = Consulta(
        *db::Connection::Default(), QStringLiteral(R"(
SELECT coalesce(sum(CASE WHEN coalesce(ip.expedido, 0) = 1 AND coalesce(ip.modo_embarque, '') <> 'b'
                         THEN coalesce(nullif(ip.quantidade_peso, 0), ip.quantidade)
                         WHEN lower(btrim(pr.tipo_unidade)) = 'u'
                         THEN coalesce(ip.quantidade, 1) * coalesce(nullif(ip.peso_medio_estoque, 0), pr.peso_liquido)
                         ELSE ip.quantidade END), 0) peso_bruto
  FROM xelpa_ven.item_pedido ip
  JOIN xelpa_ven.pedido p ON p.sequencial_pedido = ip.sequencial_pedido
  JOIN xelpa_ven.produto pr ON pr.sequencial_produto = ip.sequencial_produto
 WHERE p.codigo_empresa = :CODIGO_EMPRESA AND ip.sequencial_pedido = :SEQUENCIAL_PEDIDO)"),
        {{QStringLiteral("CODIGO_EMPRESA"), empresa}, {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido.valor()}});
    q->Open();
    // A sum without GROUP BY gives exactly one row, and the outer coalesce turns an order without
    // items into 0, so the value can be read without testing for an empty result.
    return Valor(*q, "peso_bruto");
}

} // namespace

// Stores a state or city id on the row from which the order query took the state and city, so that
// the next opening of Q_Pedido finds it. It uses the current row of Q_Pedido, which must be open
// on the order being sent, and it does not refresh that row: the caller reopens the dataset to see
// the new id.
void TF_IntegracaoMonitoramentoViagens::gravaLocalidadeRavex(const char* coluna, const QString& id) {
    // This follows the choice made in the SQL of Q_Pedido. A delivery place whose state is blank
    // yields 'cliente', so the id goes to the client even though the order has a delivery place.
    // Writing it to the delivery place would leave it unread, and the lookup would be repeated
    // with the next order.
    const bool local = Valor(*Q_Pedido, "identificauf") == u"localEntrega" &&
                       !Valor(*Q_Pedido, "sequencial_local_entrega").isEmpty();
    // A column name cannot be a bound parameter, so it is put into the text. It must therefore
    // stay a fixed name given by the calling code, as in the two calls below.
    const QString sql =
        local ? QStringLiteral("UPDATE xelpa_fin.local_entrega SET %1 = :ID "
                               "WHERE sequencial_local_entrega = :CHAVE")
              : QStringLiteral("UPDATE xelpa_fin.cliente SET %1 = :ID WHERE codigo_cliente = :CHAVE");
    // The same flag chooses the table and the key: a client code in the statement of the delivery
    // places would update the wrong row or none.
    Grava(
        sql.arg(QLatin1String(coluna)),
        {{QStringLiteral("ID"), id},
         {QStringLiteral("CHAVE"), Valor(*Q_Pedido, local ? "sequencial_local_entrega" : "codigo_cliente")}});
}

// Registers the client's type, with its description as the name, and stores the id answered under
// "data" on the type. It needs the keys set by openQuerys. As the id belongs to the type, another
// client of the same type finds it there and the type is not sent again.
bool TF_IntegracaoMonitoramentoViagens::enviarGrupoReferencia(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Enviando Tipo de Cliente..."), "POST", ChecagemRecurso::Aborta,
                 FimFalha::Aborta, QStringLiteral("Envio de Grupo de Referência Pendente"),
                 QStringLiteral("Atenção! Falha no Envio do Grupo de Referência - "));
    op.corpo["nome"] = Texto(*Q_ValidaClienteRavex, "descricao_tipo_cliente");
    // Copied before the request so that the log carries the id the type had before this send. In
    // the order delivery that is empty, since the type is sent only when it has no id.
    const QString antes = Valor(*Q_ValidaClienteRavex, "tipo_cliente_integracao_ravex");
    // The two handlers capture local variables by reference, so they are valid only while this
    // method runs and must not be kept for a later call. The first takes the accepted answer, the
    // last the refused one, and their result decides whether the delivery goes on. The other
    // methods below are built the same way.
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            Grava(QStringLiteral("UPDATE xelpa_fin.tipo_cliente SET id_integracao_ravex = :ID "
                                 "WHERE sequencial_tipo_cliente = :SEQUENCIAL_TIPO_CLIENTE"),
                  {{QStringLiteral("ID"), getCamposJsonString(r.texto, QStringLiteral("data"))},
                   {QStringLiteral("SEQUENCIAL_TIPO_CLIENTE"), vSequencialTipoCliente.valor()}});
            exibirLog(QStringLiteral("Tipo de Cliente enviado com sucesso..."), kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao,
                               QStringLiteral("Confirmação de Envio do Grupo de Referência Concluído"),
                               r.texto, op.Envio(), antes, vStatusCode, idApi);
            return true;
        },
        FalhaNaRecusa);
}

// Looks up the provider's id for the state of the order and stores it where ObterCidade will read
// it. Unlike the sends, which find the new id under "data", the lookups find it under "id".
bool TF_IntegracaoMonitoramentoViagens::ObterEstado(const QString& recurso, int idApi) {
    exibirLog(QStringLiteral("Buscando Estado..."), kCorMonitoramentoProgresso);
    // An error already flagged ends the step before a request is built, after the progress message
    // has been shown.
    if (vErro)
        return false;
    OperacaoMonitoramento op = Operacao(
        recurso, QString(), "GET", ChecagemRecurso::Sinaliza, FimFalha::RetornaComErro,
        QStringLiteral("Localiza ObterEstado Pendente"), QStringLiteral("Atenção! Falha no ObterEstado - "));
    // The state comes from the order query, which has already chosen between the delivery place
    // and the client. The country is fixed.
    op.marcadores = {{QStringLiteral(":sigla"), Valor(*Q_Pedido, "uf")},
                     {QStringLiteral(":pais"), QStringLiteral("Brasil")}};
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            // Q_Pedido keeps showing an empty state id after this write, and so ObterCidade reads
            // the id from the table.
            gravaLocalidadeRavex("id_uf_ravex", getCamposJsonString(r.texto, QStringLiteral("id")));
            exibirLog(QStringLiteral("Estado encontrado com sucesso..."), kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao, QStringLiteral("ObterEstado"), r.texto, op.Envio(),
                               vSequencialPedido.texto(), vStatusCode, idApi);
            return true;
        },
        [&](const RespostaMonitoramento&) {
            // A state that is not found does not stop the order: true lets the delivery go on to
            // the city, with no state id stored.
            exibirLog(QStringLiteral("Estado não encontrada"), CorMonitoramentoDestaque());
            return true;
        });
}

// Looks up the city by its name within a state, so it must run after ObterEstado when the state
// has no id yet. When the state id was already stored, it runs alone.
bool TF_IntegracaoMonitoramentoViagens::ObterCidade(const QString& recurso, int idApi) {
    if (vErro)
        return false;
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Buscando Cidade..."), "GET", ChecagemRecurso::Sinaliza,
                 FimFalha::RetornaComErro, QStringLiteral("Localiza ObterCidade Pendente"),
                 QStringLiteral("Atenção! Falha no ObterCidade - "));
    op.inicioAposChecagem = true;
    // The state id as stored a moment ago, on the row it was written to.
    const bool local = Valor(*Q_Pedido, "identificauf") == u"localEntrega" &&
                       !Valor(*Q_Pedido, "sequencial_local_entrega").isEmpty();
    // Q_Pedido was opened before the state lookup and still holds the old value, hence this
    // separate read. The choice of table and key repeats the one in gravaLocalidadeRavex and has
    // to change along with it.
    auto estado = Consulta(
        *db::Connection::Default(),
        local ? QStringLiteral(
                    "SELECT id_uf_ravex FROM xelpa_fin.local_entrega WHERE sequencial_local_entrega = :CHAVE")
              : QStringLiteral("SELECT id_uf_ravex FROM xelpa_fin.cliente WHERE codigo_cliente = :CHAVE"),
        {{QStringLiteral("CHAVE"), Valor(*Q_Pedido, local ? "sequencial_local_entrega" : "codigo_cliente")}});
    estado->Open();
    // The city goes with its state because the same city name can exist in more than one state.
    op.marcadores = {{QStringLiteral(":estadoId"), Valor(*estado, "id_uf_ravex")},
                     {QStringLiteral(":nome"), Valor(*Q_Pedido, "cidade")}};
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            // The city id is what later orders test first: once it is stored, neither the state
            // nor the city is looked up again for this row.
            gravaLocalidadeRavex("id_cidade_ravex", getCamposJsonString(r.texto, QStringLiteral("id")));
            exibirLog(QStringLiteral("Cidade encontrado com sucesso..."), kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao, QStringLiteral("ObterCidade"), r.texto, op.Envio(),
                               vSequencialPedido.texto(), vStatusCode, idApi);
            return true;
        },
        [&](const RespostaMonitoramento&) {
            // As with the state, a city that is not found returns true, and the order continues
            // without a city id.
            exibirLog(QStringLiteral("Cidade não encontrada"), CorMonitoramentoDestaque());
            return true;
        });
}

namespace {

// The reference point's keys shared by its send and its update.
void pontoReferencia(const db::Query& p, Json& j) {
    // The code is that of the shipment client when the order has one, as chosen by the order
    // query. The city id is not among these shared keys: the first send adds it by itself.
    j["codigo"] = Texto(p, "codigo_cliente");
    j["tipoPessoa"] = "F";
    j["cnPjCpf"] = Texto(p, "cgc");
    j["numeroIdentificacao"] = Texto(p, "inscricao_estadual");
    j["nome"] = Texto(p, "razao_social");
    j["telefone"] = Texto(p, "telefone");
    j["email"] = Texto(p, "e_mail");
    j["contato"] = Texto(p, "e_mail");
    j["endereco"] = Texto(p, "endereco");
    j["complemento"] = "";
    // The query replaces an empty district by a single space, so the key carries a character even
    // when none was registered.
    j["bairro"] = Texto(p, "bairro");
    j["cep"] = Texto(p, "cep");
    // The coordinates are those of the delivery place, then those of the client, then 0, each of
    // the two chosen on its own.
    j["latitude"] = Texto(p, "latitude");
    j["longitude"] = Texto(p, "longitude");
    // Filled from the client type's id, so Q_Pedido must have been opened after
    // enviarGrupoReferencia stored it. A row read earlier would send the point without its group.
    j["grupoReferenciaId"] = Texto(p, "gruporeferenciaid");
}

} // namespace

// Registers the client as a reference point and stores the id on the client, where later orders
// find it. The body comes from Q_Pedido and the row to update from vCodigoCliente. Both are set by
// the same openQuerys call, which keeps them on one client.
bool TF_IntegracaoMonitoramentoViagens::enviarPontoReferencia(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Enviando Ponto de Referencia..."), "POST", ChecagemRecurso::Aborta,
                 FimFalha::Aborta, QStringLiteral("Envio de Ponto de Referência Pendente"),
                 QStringLiteral("Atenção! Falha no Envio do Ponto de Referência - "));
    pontoReferencia(*Q_Pedido, op.corpo);
    // The city id was stored by ObterCidade after the dataset was first opened, so the caller
    // reopens it just before this method.
    op.corpo["cidadeId"] = Texto(*Q_Pedido, "id_cidade_ravex");
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            // Kept in a variable because the same id goes into the client's row and into the log.
            const QString id = getCamposJsonString(r.texto, QStringLiteral("data"));
            Grava(QStringLiteral("UPDATE xelpa_fin.cliente SET id_integracao_ravex = :ID "
                                 "WHERE codigo_cliente = :CODIGO_CLIENTE"),
                  {{QStringLiteral("ID"), id}, {QStringLiteral("CODIGO_CLIENTE"), vCodigoCliente.valor()}});
            exibirLog(QStringLiteral("Ponto de Referência enviado com sucesso..."), kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Envio de Ponto de Referência Concluído"),
                               r.texto, op.Envio(), id, vStatusCode, idApi);
            return true;
        },
        FalhaNaRecusa);
}

// Updates a point that the provider already knows, with the same keys as the send but without the
// city. The accepted answer carries the id under "id", not under "data" as in the send, and it is
// written to the client again.
bool TF_IntegracaoMonitoramentoViagens::alterarPontoReferencia(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Alterando Ponto de Referência..."), "PUT", ChecagemRecurso::Aborta,
                 FimFalha::Aborta, vSequencialRomaneio.texto(),
                 QStringLiteral("Atenção! Falha na Alteração do Ponto de Referência - "), QString());
    op.nomeProprio = QStringLiteral("AlterarPontoReferencia");
    // The id stored by an earlier send tells the provider which point to change, so the client
    // must already have one.
    op.chave = Valor(*Q_Pedido, "pontoreferenciaid");
    pontoReferencia(*Q_Pedido, op.corpo);
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            const QString id = getCamposJsonString(r.texto, QStringLiteral("id"));
            Grava(QStringLiteral("UPDATE xelpa_fin.cliente SET id_integracao_ravex = :ID "
                                 "WHERE codigo_cliente = :CODIGO_CLIENTE"),
                  {{QStringLiteral("ID"), id}, {QStringLiteral("CODIGO_CLIENTE"), vCodigoCliente.valor()}});
            exibirLog(QStringLiteral("Ponto de Referência alterado com sucesso..."),
                      kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Update de Ponto de Referência Concluído"),
                               r.texto, op.Envio(), id, vStatusCode, idApi);
            return true;
        },
        FalhaNaRecusa);
}

// Registers the product of the current item row. The body is read from the row of Q_ItemPedido,
// while the update uses vSequencialProduto: the caller must set that member from the same row, or
// the id ends up on another product.
bool TF_IntegracaoMonitoramentoViagens::enviarProdutos(const QString& recurso, int idApi) {
    const QString produto = vSequencialProduto.texto();
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Enviando Produto: ") + produto, "POST", ChecagemRecurso::Aborta,
                 FimFalha::Retorna, QStringLiteral("Envio de Produto Pendente"),
                 QStringLiteral("Atenção! Falha no Envio do Produto - "));
    // A reference to the live dataset, not a copy of the row: the cursor must stay where it is
    // until the body is filled.
    const db::Query& i = *Q_ItemPedido;
    Json& j = op.corpo;
    j["codigo"] = Texto(i, "codigo_produto");
    j["descricao"] = Texto(i, "descricao");
    j["unidade"] = Texto(i, "unidade_medida_indea");
    j["pesoLiquido"] = Texto(i, "peso_liquido");
    j["pesoBruto"] = Texto(i, "peso_bruto");
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            // The id belongs to the product, so orders that use it later skip this send. The open
            // item rows do not show it until AbreItensPedido runs again.
            Grava(QStringLiteral("UPDATE xelpa_ven.produto SET id_integracao_ravex = :ID "
                                 "WHERE sequencial_produto = :SEQUENCIAL_PRODUTO"),
                  {{QStringLiteral("ID"), getCamposJsonString(r.texto, QStringLiteral("data"))},
                   {QStringLiteral("SEQUENCIAL_PRODUTO"), vSequencialProduto.valor()}});
            exibirLog(QStringLiteral("Produto: ") + produto + QStringLiteral(" enviado com sucesso!"),
                      kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Envio de Produto Concluído"), r.texto,
                               op.Envio(), produto, vStatusCode, idApi);
            return true;
        },
        FalhaNaRecusa);
}

// Registers the order's header. The client must have its id by then and Q_Pedido must have been
// reopened since, because the reference point id is taken from that dataset. The items are not
// part of the body: they follow one by one and refer to the id stored here.
bool TF_IntegracaoMonitoramentoViagens::enviarPedido(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Enviando Pedido"), "POST", ChecagemRecurso::Aborta,
                 FimFalha::Retorna, QStringLiteral("Envio de Pedido Pendente"),
                 QStringLiteral("Atenção! Falha no Envio do Pedido - "), kFechoVerique);
    const db::Query& p = *Q_Pedido;
    // Gross and net weight: the order's whole weight, summed over its products.
    const QString peso = pesoPedido(vCodigoEmpresa, vSequencialPedido);
    Json& j = op.corpo;
    j["numero"] = Texto(p, "sequencial_pedido");
    j["estimativaEntrega"] = Iso(p.FieldByName(QStringLiteral("data_entrega")).AsDateTime());
    j["dataPedido"] = Iso(p.FieldByName(QStringLiteral("data_emissao")).AsDateTime());
    j["pesoBruto"] = peso.toStdString();
    j["pesoLiquido"] = peso.toStdString();
    j["valorPedido"] = Ponto(p, "valor");
    j["observacoes"] = Texto(p, "observacao");
    // Taken from the company's parameters. Q_Parametros is not opened by openQuerys, so it must
    // already be open when the order is sent.
    j["unidadeId"] = Texto(*Q_Parametros, "id_empresa_ravex");
    j["pontoReferenciaId"] = Texto(p, "pontoreferenciaid");
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            const QString id = getCamposJsonString(r.texto, QStringLiteral("data"));
            // Stored as soon as the provider accepts the order. If an item fails afterwards, the
            // next run finds this id and does not register the order a second time.
            Grava(QStringLiteral("UPDATE xelpa_ven.pedido SET id_integracao_ravex = :ID "
                                 "WHERE sequencial_pedido = :SEQUENCIAL_PEDIDO"),
                  {{QStringLiteral("ID"), id},
                   {QStringLiteral("SEQUENCIAL_PEDIDO"), vSequencialPedido.valor()}});
            GravaLogIntegracao(recurso, toInclusao,
                               QStringLiteral("Confirmação de Envio do Pedido Concluído"), r.texto,
                               op.Envio(), id, vStatusCode, idApi);
            return true;
        },
        FalhaNaRecusa);
}

// Attaches the current item row to the order already registered. As with the products,
// vSequencialItemPedido must come from the row under the cursor, because the body uses the row and
// the update uses the member.
bool TF_IntegracaoMonitoramentoViagens::enviarItensPedido(const QString& recurso, int idApi) {
    const QString item = vSequencialItemPedido.texto();
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Enviando Item: ") + item, "POST", ChecagemRecurso::Aborta,
                 FimFalha::Retorna, QStringLiteral("Envio de Itens do Pedido Pendente"),
                 QStringLiteral("Atenção! Falha no Envio de Itens do Pedido - "));
    const db::Query& i = *Q_ItemPedido;
    // The order's provider id, read through the item query. It is there only if the items were
    // reopened after enviarPedido stored it.
    op.marcadores = {{QStringLiteral(":id_pedido"), Valor(i, "ped_integracao_ravex")}};
    Json& j = op.corpo;
    j["quantidade"] = Texto(i, "quantidade");
    j["valorUnitario"] = Ponto(i, "valor_unitario");
    // The product's id comes from the same reopening, after the product loop has stored it.
    j["produtoId"] = Texto(i, "prod_integracao_ravex");
    // A refused item simply returns false here, without the FalhaNaRecusa handler used by the
    // other sends, and that ends the order's delivery.
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            Grava(QStringLiteral("UPDATE xelpa_ven.item_pedido SET id_integracao_ravex = :ID "
                                 "WHERE sequencial_item_pedido = :SEQUENCIAL_ITEM_PEDIDO"),
                  {{QStringLiteral("ID"), getCamposJsonString(r.texto, QStringLiteral("data"))},
                   {QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), vSequencialItemPedido.valor()}});
            exibirLog(QStringLiteral("Itens do Pedido: ") + item + QStringLiteral(" enviado com sucesso..."),
                      kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao,
                               QStringLiteral("Confirmação de Envio de Itens do Pedido Concluído"), r.texto,
                               op.Envio(), item, vStatusCode, idApi);
            return true;
        },
        [](const RespostaMonitoramento&) { return false; });
}

// Sends one order in the sequence its references require: client type, state and city, client,
// products, order, items, then the mark. Each step is skipped when its id is stored, so a run that
// stopped can be repeated: if the second of three items failed, the next run passes over
// everything up to the first item and starts at the second. The key of the order must be in
// vSequencialPedido. False means that a step failed and the order was not marked as sent.
bool TF_IntegracaoMonitoramentoViagens::EnviaPedidoRavex(int idApi) {
    const QString pedido = vSequencialPedido.texto();
    exibirLog(QStringLiteral("Integrando Pedido ") + pedido + QStringLiteral("..."),
              kCorMonitoramentoProgresso);
    // Besides the rows, this sets the client and client type keys that the first sends use in
    // their updates.
    openQuerys(QStringLiteral("EnviaPedidoRavex"));
    if (Valor(*Q_ValidaClienteRavex, "tipo_cliente_integracao_ravex").isEmpty() &&
        !enviarGrupoReferencia(QStringLiteral("enviarGrupoReferencia"), idApi))
        return false;
    // Brings the type's new id into gruporeferenciaid, which the reference point sends as its
    // group.
    openQuerys(QStringLiteral("EnviaPedidoRavex"));
    // A known city makes the state unnecessary, as the state id serves only to find the city.
    if (Valor(*Q_Pedido, "id_cidade_ravex").isEmpty()) {
        // The state may have been found in an earlier run whose city lookup did not succeed. In
        // that case only the city is asked for.
        if (Valor(*Q_Pedido, "id_uf_ravex").isEmpty() && !ObterEstado(QStringLiteral("obterEstado"), idApi))
            return false;
        if (!ObterCidade(QStringLiteral("obterCidade"), idApi))
            return false;
    } else {
        exibirLog(QStringLiteral("Cidade e Estado já parametrizados..."), kCorMonitoramentoProgresso);
    }
    if (Valor(*Q_ValidaClienteRavex, "cliente_integracao_ravex").isEmpty()) {
        // Reopened so that the city id just stored is in the row that fills the reference point.
        openQuerys(QStringLiteral("EnviaPedidoRavex"));
        if (!enviarPontoReferencia(QStringLiteral("enviarPontoReferencia"), idApi))
            return false;
    }
    // Opened here for the product ids, and once more further down for the ids that the item send
    // needs.
    AbreItensPedido();
    // A product of two items is sent once.
    QSet<QString> enviados;
    for (Q_ItemPedido->First(); !Q_ItemPedido->Eof(); Q_ItemPedido->Next()) {
        const QString produto = Valor(*Q_ItemPedido, "sequencial_produto");
        // For items of products 7, 7 and 9, the second row still shows an empty id after 7 was
        // sent, because the rows were read before. The set catches it, and only 7 and 9 are sent.
        if (!Valor(*Q_ItemPedido, "prod_integracao_ravex").isEmpty() || enviados.contains(produto))
            continue;
        // Must be set before the call, since enviarProdutos takes the row to update from it.
        vSequencialProduto = Q_ItemPedido->FieldByName(QStringLiteral("sequencial_produto")).AsChave();
        if (!enviarProdutos(QStringLiteral("enviarProdutos"), idApi))
            return false;
        enviados.insert(produto);
    }
    // Brings the client's new id into pontoreferenciaid, which the order sends.
    openQuerys(QStringLiteral("EnviaPedidoRavex"));
    if (Valor(*Q_Pedido, "ped_integracao_ravex").isEmpty() &&
        !enviarPedido(QStringLiteral("enviarPedido"), idApi))
        return false;
    // The item rows must be read again: each item needs the order's id and its product's id, and
    // both may have been written since the first reading.
    AbreItensPedido();
    for (Q_ItemPedido->First(); !Q_ItemPedido->Eof(); Q_ItemPedido->Next()) {
        // An item with an id was accepted in an earlier run, and sending it again would add it to
        // the order twice.
        if (!Valor(*Q_ItemPedido, "item_integracao_ravex").isEmpty())
            continue;
        vSequencialItemPedido = Q_ItemPedido->FieldByName(QStringLiteral("sequencial_item_pedido")).AsChave();
        if (!enviarItensPedido(QStringLiteral("enviarItensPedido"), idApi))
            return false;
    }
    // The order is marked as sent.
    db::Connection& base = *db::Connection::Default();
    // Opened only after the last request has succeeded, so the transaction covers just the mark
    // and does not stay open while the provider answers.
    db::UnitOfWork unit(base);
    auto marca = Consulta(base,
                          QStringLiteral("UPDATE xelpa_ven.pedido_integracao SET situacao_integracao = 'E' "
                                         "WHERE sequencial_pedido = :SEQUENCIAL_PEDIDO"),
                          {{QStringLiteral("SEQUENCIAL_PEDIDO"), vSequencialPedido.valor()}});
    marca->ExecSQL();
    // No row changed means that the order has no integration row yet, so one is inserted already
    // marked 'E'. An order sent before has its row updated instead and gets no second one.
    if (marca->RowsAffected() == 0)
        Consulta(base, QStringLiteral(R"(
INSERT INTO xelpa_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido, situacao_pedido,
       situacao_integracao, nome_arquivo)
VALUES (:ID, :SEQUENCIAL_PEDIDO, 'F', 'E', 'API'))"),
                 {{QStringLiteral("ID"), Sequence(QStringLiteral("XELPA_VEN.SQ_PEDIDO_INTEGRACAO")).valor()},
                  {QStringLiteral("SEQUENCIAL_PEDIDO"), vSequencialPedido.valor()}})
            ->ExecSQL();
    // Committed before the success message, which is then shown only for a mark that has been
    // stored.
    unit.Commit();
    exibirLog(QStringLiteral("Pedido ") + pedido + QStringLiteral(" integrado com sucesso..."),
              kCorMonitoramentoSucesso);
    return true;
}

// Sends the orders whose numbers are in xelpa.clausula_in under the key 1, so that list must be
// filled before the call. An order listed twice is sent once, because IN does not multiply rows.
// The first failure ends the run: of orders 5, 8 and 12, a failure in 8 leaves 5 sent and 12
// untried. An empty list returns true.
bool TF_IntegracaoMonitoramentoViagens::EnviaPedidosRavex(int idApi) {
    auto pedidos = Consulta(*db::Connection::Default(), QStringLiteral(R"(
SELECT p.sequencial_pedido FROM xelpa_ven.pedido p
 WHERE p.sequencial_pedido IN (SELECT numero FROM xelpa.clausula_in WHERE chave = 1)
 ORDER BY p.sequencial_pedido)"));
    pedidos->Open();
    for (pedidos->First(); !pedidos->Eof(); pedidos->Next()) {
        // The methods called below read the order from this member and not from a parameter. The
        // list has a dataset of its own, so the reopenings they make do not move this cursor.
        vSequencialPedido = pedidos->Fields(0).AsChave();
        // The result is kept so that the separator line is shown after a failed order too, before
        // the method returns.
        const bool ok = EnviaPedidoRavex(idApi);
        exibirLog(QStringLiteral("...................................."), kCorMonitoramentoProgresso);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace integrations
