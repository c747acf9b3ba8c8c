// Ravex ("X"): the family's request shape, the invoiced trip with its deliveries, NF-e invoices and
// items, the trip's cancellation, and the vehicle load (type, carrier, vehicle).

#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"

#include "framework/U_XELPA_Banco.h"
#include "integrations/Consultas.h"
#include "integrations/monitoramento/MonitoramentoComum.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace integrations {

using namespace monitoramento;

// Splits the replies that reach it in two. HTTP 200 with "success" true goes to aceita; a 200 with
// "success" false, or a 404 with a JSON object, goes to recusa. A 5xx reaches neither, because
// envia throws before the judge is called.
bool TF_IntegracaoMonitoramentoViagens::executaRavex(
    OperacaoMonitoramento op, const std::function<bool(const RespostaMonitoramento&)>& aceita,
    const std::function<bool(const RespostaMonitoramento&)>& recusa) {
    return ExecutaOperacao(op, [&](const RespostaMonitoramento& r) {
        if (r.status == 200 && getCamposJsonString(r.texto, QStringLiteral("success")) == u"true") {
            // Set before aceita runs, since the accepting handlers pass vStatusCode to the
            // integration log. A refusal leaves the field as it was.
            vStatusCode = r.status;
            return aceita(r);
        }
        return recusa(r);
    });
}

// Looks the trip up and reports the outcome in the log alone: found and not found both return
// true. False means that the parameters were missing or the exchange failed, and vErro is then
// set.
bool TF_IntegracaoMonitoramentoViagens::localizarViagemFaturadaIdentificador(const QString& recurso,
                                                                             int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Localizando Viagem Faturada"), "GET", ChecagemRecurso::Sinaliza,
                 FimFalha::RetornaComErro, QStringLiteral("Localiza Viagem Faturada Pendente"),
                 QStringLiteral("Atenção! Falha no Localiza Viagem Faturada - "), kFechoVerifique);
    const QString identificador = Valor(*Q_ViagemFaturada, "identificador");
    // ExecutaOperacao appends the key, encoded, to the end of the resource's address. The same
    // value goes to the log as the identifier.
    op.chave = identificador;
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            exibirLog(QStringLiteral("Viagem Faturada encontrada"), kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Localiza Viagem Faturada"), r.texto,
                               op.Envio(), identificador, vStatusCode, idApi);
            return true;
        },
        [&](const RespostaMonitoramento&) {
            exibirLog(QStringLiteral("Viagem Faturada não encontrada"), CorMonitoramentoDestaque());
            return true;
        });
}

// Sends the trip that stands in Q_ViagemFaturada and keeps the id the provider gives it. A refusal
// returns true but raises vErro, so the return value alone does not tell whether the trip was
// created.
bool TF_IntegracaoMonitoramentoViagens::enviarViagemFaturada(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Enviando Viagem Faturada"), "POST", ChecagemRecurso::Sinaliza,
                 FimFalha::RetornaComErro, QStringLiteral("Envio de Viagem Faturada Pendente"),
                 QStringLiteral("Atenção! Falha no Envio de Viagem Faturada - "), kFechoVerique);
    const db::Query& v = *Q_ViagemFaturada;
    // The server's clock is read once, so start and end are exactly one day apart: 10 March 08:00
    // gives 11 March 08:00.
    const QDateTime agora = xelpa::DataHoraServidor();
    // Fills op.corpo in place. This has to be finished before executaRavex, which takes op by
    // value; the handlers below use this original, whose Envio() gives the same text.
    Json& j = op.corpo;
    j["identificador"] = Texto(v, "identificador");
    j["estimativaInicio"] = Iso(agora);
    j["estimativaFim"] = Iso(agora.addDays(1));
    j["temperaturaMinima"] = Texto(v, "temperaturaminima");
    j["temperaturaMaxima"] = Texto(v, "temperaturamaxima");
    j["produto"] = "";
    j["observacoes"] = "";
    j["tipo"] = Texto(v, "tipo");
    j["pesoBrutoTotal"] = Ponto(v, "pesobrutototal");
    j["pesoLiquidoTotal"] = Ponto(v, "pesoliquidototal");
    j["valor"] = Ponto(v, "valor");
    j["numeroOrdemCarregamento"] = "";
    j["kmEstimado"] = Texto(v, "kmestimado");
    j["quantidadeCaixas"] = Texto(v, "quantidadecaixas");
    j["possuiOrdemEspecial"] = false;
    j["divisaoEmpresarial"] = Texto(v, "divisaoempresarial");
    j["computarIndicador"] = true;
    j["origemId"] = Texto(v, "origemid");
    j["destinoId"] = Texto(v, "destinoid");
    j["tabelaFreteId"] = Texto(v, "tabelafreteid");
    j["motoristaId"] = Texto(v, "motoristaid");
    j["embarcadorId"] = Texto(v, "id_embarcador_ravex");
    j["unidadeId"] = Texto(v, "unidadeid");
    j["cooperativaId"] = Texto(v, "cooperativaid");
    j["transportadoraId"] = Texto(v, "transportadoraid");
    j["veiculoId"] = Texto(v, "veiculoid");
    j["viagemPlanejadaId"] = Texto(v, "viagemplanejadaid");
    j["projetoId"] = Texto(v, "projetoid");
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            // The reply's "data" is the provider's trip id. The delivery, invoice and item calls
            // put a trip id into their addresses, so it is saved before anything else is done with
            // the reply.
            Grava(QStringLiteral("UPDATE xelpa_ven.romaneio SET id_viagem_monitoramento = :ID "
                                 "WHERE sequencial_romaneio = :SEQUENCIAL_ROMANEIO"),
                  {{QStringLiteral("ID"), getCamposJsonString(r.texto, QStringLiteral("data"))},
                   {QStringLiteral("SEQUENCIAL_ROMANEIO"), vSequencialRomaneio.valor()}});
            exibirLog(QStringLiteral("Viagem Faturada enviada com sucesso"), kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao,
                               QStringLiteral("Confirmação de Envio de Viagem Faturada Concluído"), r.texto,
                               op.Envio(), QString(), vStatusCode, idApi);
            return true;
        },
        [&](const RespostaMonitoramento& r) {
            exibirLog(r.texto, kCorMonitoramentoFalha);
            vErro = true;
            return true;
        });
}

// Asks for one delivery by the provider's trip id and the reference point of the current
// Q_Entregas row. As with the trip lookup, found and not found both return true and differ in the
// log alone.
bool TF_IntegracaoMonitoramentoViagens::localizarEntrega(const QString& recurso, int idApi) {
    // The empty start text makes ExecutaOperacao print no opening line for this operation.
    OperacaoMonitoramento op =
        Operacao(recurso, QString(), "GET", ChecagemRecurso::Sinaliza, FimFalha::RetornaComErro,
                 QStringLiteral("Localiza Entrega Pendente"),
                 QStringLiteral("Atenção! Falha no Localiza Entrega - "), kFechoVerifique);
    op.marcadores = {
        {QStringLiteral(":id_viagem_monitoramento"), Valor(*Q_ViagemFaturada, "id_monitoramento")},
        {QStringLiteral(":id_integracao_ravex_pedido"), Valor(*Q_Entregas, "pontoreferenciaid")}};
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            exibirLog(QStringLiteral("Entrega encontrada"), kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Localiza Entrega"), r.texto, op.Envio(),
                               Valor(*Q_ViagemFaturada, "identificador"), vStatusCode, idApi);
            return true;
        },
        [&](const RespostaMonitoramento&) {
            exibirLog(QStringLiteral("Entrega não encontrada"), CorMonitoramentoDestaque());
            return true;
        });
}

// The trip must already have its provider id, because the address is built from it. Q_Entregas and
// vSequencialPedido must point at the same order: the body comes from the first, and the returned
// id is stored under the second.
bool TF_IntegracaoMonitoramentoViagens::enviarEntrega(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QString(), "POST", ChecagemRecurso::Sinaliza, FimFalha::RetornaComErro,
                 QStringLiteral("Envio de Entrega Pendente"),
                 QStringLiteral("Atenção! Falha no Envio de Entrega - "), kFechoVerique);
    op.nomeProprio = QStringLiteral("enviarEntrega");
    op.marcadores = {
        {QStringLiteral(":id_viagem_monitoramento"), Valor(*Q_ViagemFaturada, "id_monitoramento")}};
    const db::Query& e = *Q_Entregas;
    Json& j = op.corpo;
    j["sequencia"] = Texto(e, "sequencia");
    j["quantidadeEstimadaNotasFiscais"] = Texto(e, "quantidadeestimadanotasfiscais");
    j["latitude"] = Texto(e, "latitude");
    j["longitude"] = Texto(e, "longitude");
    // A null keeps the key in the JSON with no value, which differs from leaving it out as the
    // invoice does with its CT-e fields.
    j["dataEstimadaInicioEntrega"] = nullptr;
    j["dataEstimadaFimEntrega"] = nullptr;
    j["pesoBruto"] = Ponto(e, "peso_bruto");
    j["pesoLiquido"] = Ponto(e, "peso_liquido");
    j["cubagem"] = 0;
    j["tipoCliente"] = Texto(e, "tipocliente");
    j["cidade"] = Texto(e, "cidade");
    j["bairro"] = Texto(e, "bairro");
    j["pontoReferenciaId"] = Texto(e, "pontoreferenciaid");
    j["agendamentoDataHora"] = nullptr;
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            // The saved id later serves as the delivery part of the address when
            // enviarItensNotasFiscais sends the invoice's items.
            Grava(QStringLiteral("UPDATE xelpa_ven.pedido SET id_entrega_monitoramento = :ID "
                                 "WHERE sequencial_pedido = :SEQUENCIAL_PEDIDO"),
                  {{QStringLiteral("ID"), getCamposJsonString(r.texto, QStringLiteral("data"))},
                   {QStringLiteral("SEQUENCIAL_PEDIDO"), vSequencialPedido.valor()}});
            exibirLog(QStringLiteral("Entrega enviada com sucesso"), kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao,
                               QStringLiteral("Confirmação de Envio de Entrega Concluído"), r.texto,
                               op.Envio(), vSequencialPedido.texto(), vStatusCode, idApi);
            return true;
        },
        [&](const RespostaMonitoramento& r) {
            exibirLog(r.texto, kCorMonitoramentoFalha);
            // A refusal is signalled through vErro while the result stays true; a failed exchange
            // sets vErro too but returns false.
            vErro = true;
            return true;
        });
}

// Sends the current invoice of Q_NotasFiscais and, once it is accepted, its items from inside the
// same handler. vSequencialNota must name that same invoice, since both the saved id and the item
// list are keyed by it.
bool TF_IntegracaoMonitoramentoViagens::enviarNotasFiscais(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QString(), "POST", ChecagemRecurso::Aborta, FimFalha::Retorna,
                 QStringLiteral("Envio de Notas Fiscais Pendente"),
                 QStringLiteral("Atenção! Falha no Envio de Notas Fiscais - "), kFechoVerique);
    const db::Query& n = *Q_NotasFiscais;
    // The invoice's own delivery: the delivery of the order it was issued for.
    op.marcadores = {{QStringLiteral(":id_viagem_monitoramento"), Valor(n, "id_viagem_monitoramento")},
                     {QStringLiteral(":id_entrega_monitoramento"), Valor(n, "numeropedido")}};
    Json& j = op.corpo;
    j["sequencia"] = Texto(n, "sequencia");
    j["numero"] = Texto(n, "numero");
    j["serie"] = Texto(n, "serie");
    j["tipoOperacao"] = Texto(n, "tipoocorrencia");
    j["estimativaInicio"] = nullptr;
    j["estimativaFim"] = nullptr;
    j["pesoBruto"] = Ponto(n, "pesobruto");
    j["pesoLiquido"] = Ponto(n, "pesoliquido");
    j["cubagem"] = 0;
    j["valor"] = Ponto(n, "valor");
    j["quantidadeCaixas"] = Ponto(n, "quantidadecaixas");
    j["observacoes"] = nullptr;
    j["numeroOrdem"] = nullptr;
    j["ordemEspecial"] = false;
    // The three CT-e keys go together: without a number none of them is sent, so the date of an
    // absent document is not read either.
    if (!Valor(n, "numerocte").isEmpty()) {
        j["numeroCte"] = Texto(n, "numerocte");
        j["dataEmissaoCte"] = Iso(n.FieldByName(QStringLiteral("dataemissaocte")).AsDateTime());
        j["valorCte"] = Ponto(n, "valorcte");
    }
    j["remetenteId"] = Texto(n, "remetendeid");
    j["quantidadeEstimadaItens"] = Ponto(n, "quantidadeestimadaitens");
    j["gerenteId"] = 0;
    j["supervisorId"] = 0;
    j["vendedorId"] = 0;
    j["numeroPedido"] = Texto(n, "numeropedido");
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            // Must come before the items are sent. enviarItensNotasFiscais reads the invoice's
            // provider id back from the database to build its address.
            Grava(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET id_integracao_monitoramento = :ID "
                                 "WHERE id_nota_fiscal = :ID_NOTA_FISCAL"),
                  {{QStringLiteral("ID"), getCamposJsonString(r.texto, QStringLiteral("data"))},
                   {QStringLiteral("ID_NOTA_FISCAL"), vSequencialNota.valor()}});
            exibirLog(QStringLiteral("Nota Fiscal enviada com sucesso"), kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao,
                               QStringLiteral("Confirmação de Envio de Nota Fiscal Concluído"), r.texto,
                               op.Envio(), vSequencialNota.texto(), vStatusCode, idApi);
            // Its items; an item's silent abort is this invoice's failure.
            EnviaItensNotaRavex(QStringLiteral("Enviando Itens da Nota Fiscal"), idApi);
            return true;
        },
        FalhaNaRecusa);
}

// Sends the items of vSequencialNota one by one and stops at the first call that returns false. An
// invoice with no items, or with all of them already integrated, returns true.
bool TF_IntegracaoMonitoramentoViagens::EnviaItensNotaRavex(const QString& inicio, int idApi) {
    AbreItensNotasFiscais(vSequencialNota);
    exibirLog(inicio, kCorMonitoramentoProgresso);
    for (Q_ItensNotasFiscais->First(); !Q_ItensNotasFiscais->Eof(); Q_ItensNotasFiscais->Next()) {
        const QString item = Valor(*Q_ItensNotasFiscais, "id_item_nota");
        // Makes a repeated send continue where the earlier one ended. If the first of three items
        // already has a provider id, items two and three are the ones sent.
        if (!Valor(*Q_ItensNotasFiscais, "id_integracao_monitoramento").isEmpty()) {
            exibirLog(QStringLiteral("Item Nota Fiscal: ") + item +
                          QStringLiteral(" já está integrado com Ravex"),
                      CorMonitoramentoDestaque());
            continue;
        }
        // Set before the call, because enviarItensNotasFiscais stores the provider's id under this
        // key and also uses it in the log.
        vSequencialItemNota = Q_ItensNotasFiscais->FieldByName(QStringLiteral("id_item_nota")).AsChave();
        exibirLog(QStringLiteral("Item Nota Fiscal: ") + item, kCorMonitoramentoProgresso);
        if (!enviarItensNotasFiscais(QStringLiteral("enviarItensNotasFiscais"), idApi))
            return false;
    }
    return true;
}

// Sends the item on which EnviaItensNotaRavex has placed Q_ItensNotasFiscais. The body comes from
// that row, while the three ids in the address come from a fresh query.
bool TF_IntegracaoMonitoramentoViagens::enviarItensNotasFiscais(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QString(), "POST", ChecagemRecurso::Aborta, FimFalha::Retorna,
                 QStringLiteral("Envio de Itens da Nota Fiscal Pendente"),
                 QStringLiteral("Atenção! Falha no Envio de Itens da Nota Fiscal - "), kFechoVerique);
    // The invoice's ids as they stand now (its own id may have been written a moment ago).
    auto nota = Consulta(*db::Connection::Default(), QStringLiteral(R"(
SELECT r.id_viagem_monitoramento, p.id_entrega_monitoramento, nf.id_integracao_monitoramento
  FROM xelpa_nfe.nota_fiscal nf
  JOIN xelpa_mat.nota_saida ns ON ns.id_nota_fiscal = nf.id_nota_fiscal
  JOIN xelpa_ven.pedido p ON p.sequencial_pedido = ns.sequencial_pedido
  JOIN xelpa_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio
 WHERE nf.id_nota_fiscal = :ID_NOTA_FISCAL AND r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO
 ORDER BY ns.sequencial_nota_saida LIMIT 1)"),
                         {{QStringLiteral("ID_NOTA_FISCAL"), vSequencialNota.valor()},
                          {QStringLiteral("SEQUENCIAL_ROMANEIO"), vSequencialRomaneio.valor()}});
    // An invoice may be linked to several outgoing notes of this manifest. The lowest number
    // decides whose order supplies the delivery: of notes 40 and 41, note 40 is used.
    nota->Open();
    // All three ids come from the provider's earlier answers, so the trip, the delivery and the
    // invoice have to be sent before the items.
    op.marcadores = {
        {QStringLiteral(":id_viagem_monitoramento"), Valor(*nota, "id_viagem_monitoramento")},
        {QStringLiteral(":id_entrega_monitoramento"), Valor(*nota, "id_entrega_monitoramento")},
        {QStringLiteral(":id_integracao_monitoramento_nota"), Valor(*nota, "id_integracao_monitoramento")}};
    const db::Query& i = *Q_ItensNotasFiscais;
    Json& j = op.corpo;
    j["sequencia"] = Texto(i, "sequencia");
    j["referenciaItem"] = Texto(i, "referenciaitem");
    j["descricaoItem"] = Texto(i, "descricaoitem");
    j["unidade"] = Texto(i, "unidade");
    j["valorUnitario"] = Ponto(i, "valorunitario");
    j["quantidade"] = Ponto(i, "quantidade");
    j["pesoBruto"] = Ponto(i, "pesobruto");
    j["pesoLiquido"] = Ponto(i, "pesoliquido");
    j["prioridade"] = Texto(i, "prioridade");
    j["validoAte"] = nullptr;
    j["dataFabricacao"] = nullptr;
    j["produtoId"] = Texto(i, "produtoid");
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            // A filled id is what makes EnviaItensNotaRavex skip this item on the next run.
            Grava(QStringLiteral("UPDATE xelpa_nfe.item_nota SET id_integracao_monitoramento = :ID "
                                 "WHERE id_item_nota = :ID_ITEM_NOTA"),
                  {{QStringLiteral("ID"), getCamposJsonString(r.texto, QStringLiteral("data"))},
                   {QStringLiteral("ID_ITEM_NOTA"), vSequencialItemNota.valor()}});
            exibirLog(QStringLiteral("Itens da Nota Fiscal enviado com sucesso..."),
                      kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Envio Itens da Nota Fiscal Concluído"),
                               r.texto, op.Envio(), vSequencialItemNota.texto(), vStatusCode, idApi);
            return true;
        },
        [&](const RespostaMonitoramento& r) {
            // A refused item is logged and no id is written for it. The true result lets the loop
            // go on to the next item.
            exibirLog(r.texto, kCorMonitoramentoFalha);
            return true;
        });
}

// Cancels the trip at the provider and then clears the stored ids from the top down: trip,
// deliveries, invoices, items. Nothing is cleared unless the provider accepted the cancellation.
bool TF_IntegracaoMonitoramentoViagens::cancelarViagemFaturada(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Cancelando Viagem Faturada"), "PUT", ChecagemRecurso::Aborta,
                 FimFalha::Retorna, QString(),
                 QStringLiteral("Atenção! Falha no Cancelamento da Viagem Faturada - "), kFechoVerique);
    // Opened before the address is built, because the trip id is taken from Q_ViagemFaturada just
    // below.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    op.marcadores = {
        {QStringLiteral(":id_viagem_monitoramento"), Valor(*Q_ViagemFaturada, "id_monitoramento")}};
    // The whole body of the request: {"motivoId":20020}.
    op.corpo["motivoId"] = 20020;
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            // The provider forgot the trip: the next send sends everything again.
            Grava(QStringLiteral("UPDATE xelpa_ven.romaneio SET id_viagem_monitoramento = NULL "
                                 "WHERE sequencial_romaneio = :SEQUENCIAL_ROMANEIO"),
                  {{QStringLiteral("SEQUENCIAL_ROMANEIO"), vSequencialRomaneio.valor()}});
            // Opened again after the trip's id was cleared, so the loops below walk freshly read
            // deliveries and invoices.
            openQuerys(QStringLiteral("MonitoramentoRavex"));
            // This loop and the next leave their queries past the last row. Code that needs a
            // current row afterwards has to position them again.
            for (Q_Entregas->First(); !Q_Entregas->Eof(); Q_Entregas->Next())
                Grava(QStringLiteral("UPDATE xelpa_ven.pedido SET id_entrega_monitoramento = NULL "
                                     "WHERE sequencial_pedido = :SEQUENCIAL_PEDIDO"),
                      {{QStringLiteral("SEQUENCIAL_PEDIDO"),
                        Q_Entregas->FieldByName(QStringLiteral("sequencial_pedido")).AsVariant()}});
            for (Q_NotasFiscais->First(); !Q_NotasFiscais->Eof(); Q_NotasFiscais->Next()) {
                const core::Chave nota =
                    Q_NotasFiscais->FieldByName(QStringLiteral("id_nota_fiscal")).AsChave();
                Grava(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET id_integracao_monitoramento = NULL "
                                     "WHERE id_nota_fiscal = :ID_NOTA_FISCAL"),
                      {{QStringLiteral("ID_NOTA_FISCAL"), nota.valor()}});
                // The item query holds one invoice at a time, so it is reopened for each invoice
                // before its items are walked. The key was copied into nota above and serves for
                // both the update and this call.
                AbreItensNotasFiscais(nota);
                for (Q_ItensNotasFiscais->First(); !Q_ItensNotasFiscais->Eof(); Q_ItensNotasFiscais->Next())
                    Grava(QStringLiteral("UPDATE xelpa_nfe.item_nota SET id_integracao_monitoramento = NULL "
                                         "WHERE id_item_nota = :ID_ITEM_NOTA"),
                          {{QStringLiteral("ID_ITEM_NOTA"),
                            Q_ItensNotasFiscais->FieldByName(QStringLiteral("id_item_nota")).AsVariant()}});
            }
            exibirLog(QStringLiteral("Viagem Faturada cancelada com sucesso"), kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Cancelamento Viagem Faturada Concluído"),
                               r.texto, op.Envio(), QString(), vStatusCode, idApi);
            return true;
        },
        [&](const RespostaMonitoramento& r) {
            // Only a reply that says "success" is false gets logged. In every refusal the stored
            // ids stay and the result is true, so the return value does not prove that the trip
            // was cancelled.
            if (getCamposJsonString(r.texto, QStringLiteral("success")) == u"false")
                exibirLog(r.texto, kCorMonitoramentoFalha);
            return true;
        });
}

// Creates the vehicle type of the current Q_TipoVeiculo row at the provider and stores the id it
// returns. A failed exchange or missing parameters abort the operation, so later steps of the same
// run do not continue.
bool TF_IntegracaoMonitoramentoViagens::enviarTipoVeiculo(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Enviando Tipo Veículo..."), "POST", ChecagemRecurso::Aborta,
                 FimFalha::Aborta, QStringLiteral("Envio de Tipo Veículo Pendente"),
                 QStringLiteral("Atenção! Falha no Envio do Tipo Veículo - "), kFechoVerifique);
    const db::Query& t = *Q_TipoVeiculo;
    Json& j = op.corpo;
    j["nome"] = Texto(t, "nome");
    j["peso"] = Texto(t, "peso");
    j["cubagem"] = Texto(t, "cubagem");
    j["tara"] = Texto(t, "tara");
    j["descricao"] = "";
    j["ehCavalo"] = false;
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            // t still refers to the live query, so the row must not move between building the body
            // and this update, or the id would be stored for another type.
            Grava(
                QStringLiteral("UPDATE xelpa_fro.tipo_frota SET id_integracao_ravex = :ID "
                               "WHERE codigo_tipo = :CODIGO_TIPO"),
                {{QStringLiteral("ID"), getCamposJsonString(r.texto, QStringLiteral("data"))},
                 {QStringLiteral("CODIGO_TIPO"), t.FieldByName(QStringLiteral("codigo_tipo")).AsVariant()}});
            exibirLog(QStringLiteral("Tipo Veículo enviado com sucesso..."), kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Envio de Tipo Veículo Concluído"),
                               r.texto, op.Envio(), Valor(t, "codigo_tipo"), vStatusCode, idApi);
            return true;
        },
        FalhaNaRecusa);
}

// Answers through vExisteTransportadora, not through the return value, which is true whether or
// not the carrier was found. When the operation aborts, the flag keeps its earlier value.
bool TF_IntegracaoMonitoramentoViagens::localizarTransportadora(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Localizando Transportadora..."), "GET", ChecagemRecurso::Aborta,
                 FimFalha::Aborta, QStringLiteral("Consulta de Transportadora Pendente"),
                 QStringLiteral("Atenção! Falha na Consulta da Transportadora - "), kFechoVerifique);
    // The tax number searched for comes from Q_TipoVeiculo, while the owner to be updated comes
    // from Q_Veiculo. The two rows have to belong to the same vehicle, or the id found would be
    // saved for the wrong owner.
    op.chave = Valor(*Q_TipoVeiculo, "cnpj_cpf");
    const QString proprietario = Valor(*Q_Veiculo, "codigo_proprietario");
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            vExisteTransportadora = true;
            // The lookup's reply carries the carrier under "id"; the sending operations read
            // "data" instead.
            const QString id = getCamposJsonString(r.texto, QStringLiteral("id"));
            Grava(QStringLiteral("UPDATE xelpa_fro.proprietario SET id_integracao_ravex = :ID "
                                 "WHERE codigo_proprietario = :CODIGO_PROPRIETARIO"),
                  {{QStringLiteral("ID"), id}, {QStringLiteral("CODIGO_PROPRIETARIO"), proprietario}});
            exibirLog(QStringLiteral("Atualização Transportadora enviado com sucesso..."),
                      kCorMonitoramentoSucesso);
            // The id takes the place of the usual message in this log entry.
            GravaLogIntegracao(recurso, toInclusao, id, r.texto, op.Envio(), proprietario, vStatusCode,
                               idApi);
            return true;
        },
        [&](const RespostaMonitoramento&) {
            // Any refusal counts as absent, a 404 as well as a 200 with "success" false. The
            // owner's stored id is left as it was.
            vExisteTransportadora = false;
            return true;
        });
}

// Shared end of enviarVeiculoRavex and alterarVeiculoRavex. It runs inside their accepting
// handler, so vStatusCode is already set, and an exception from the update is reported by
// ExecutaOperacao as a failure of that operation.
bool TF_IntegracaoMonitoramentoViagens::gravaVeiculoRavex(const QString& recurso,
                                                          const OperacaoMonitoramento& op,
                                                          const RespostaMonitoramento& r, int idApi) {
    // Both the creation and the update take the id from "data", so an update writes the vehicle's
    // id again with the value just received.
    const QString id = getCamposJsonString(r.texto, QStringLiteral("data"));
    const QString equipamento = Valor(*Q_Veiculo, "codigo_equipamento");
    Grava(QStringLiteral("UPDATE xelpa_fro.equipamento SET id_integracao_ravex = :ID "
                         "WHERE codigo_equipamento = :CODIGO_EQUIPAMENTO"),
          {{QStringLiteral("ID"), id}, {QStringLiteral("CODIGO_EQUIPAMENTO"), equipamento}});
    exibirLog(QStringLiteral("Veículo enviado com sucesso..."), kCorMonitoramentoSucesso);
    GravaLogIntegracao(recurso, toInclusao, id, r.texto, op.Envio(), equipamento, vStatusCode, idApi);
    return true;
}

// Creates the vehicle of the current Q_Veiculo row. The body refers to the carrier and the type by
// id, so the row should have been read after those ids were stored.
bool TF_IntegracaoMonitoramentoViagens::enviarVeiculoRavex(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Enviando Veículo"), "POST", ChecagemRecurso::Aborta,
                 FimFalha::Aborta, QStringLiteral("Envio de Veículo Pendente"),
                 QStringLiteral("Atenção! Falha no Envio do Veículo - "), kFechoVerifique);
    op.nomeProprio = QStringLiteral("enviarVeiculo");
    const db::Query& v = *Q_Veiculo;
    Json& j = op.corpo;
    j["transportadoraId"] = Texto(v, "transportadorid");
    j["tipoVeiculoId"] = Texto(v, "tipoveiculoid");
    j["frota"] = Texto(v, "frota");
    j["placa"] = Texto(v, "placa");
    j["peso"] = Ponto(v, "peso");
    j["cubagem"] = Texto(v, "cubagem");
    j["tara"] = Ponto(v, "tara");
    j["eixos"] = Texto(v, "tipo_rodado");
    j["spot"] = false;
    j["estrangeiro"] = false;
    // op is captured by reference and passed on, so that gravaVeiculoRavex can log the same body
    // that was sent.
    return executaRavex(
        op, [&](const RespostaMonitoramento& r) { return gravaVeiculoRavex(recurso, op, r, idApi); },
        FalhaNaRecusa);
}

// Updates a vehicle the provider already knows: its provider id goes at the end of the address, so
// the vehicle must have been sent before and Q_Veiculo must show that id.
bool TF_IntegracaoMonitoramentoViagens::alterarVeiculoRavex(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Enviando Atualização Veículo..."), "PUT", ChecagemRecurso::Aborta,
                 FimFalha::Aborta, QStringLiteral("Atualização de Veículo Pendente"),
                 QStringLiteral("Atenção! Falha na Atualização do Veículo - "), kFechoVerifique);
    op.nomeProprio = QStringLiteral("alterarVeiculo");
    const db::Query& v = *Q_Veiculo;
    // The vehicle is addressed by its own provider id and keeps its type's.
    op.chave = Valor(v, "equipamentoid");
    // A smaller body than the creation's: carrier, plate and axles are not sent, so a change to
    // those does not reach the provider through this call.
    Json& j = op.corpo;
    j["tipoVeiculoId"] = Texto(v, "tipoveiculoid");
    j["frota"] = Texto(v, "frota");
    j["peso"] = Texto(v, "peso");
    j["cubagem"] = Texto(v, "cubagem");
    j["tara"] = Texto(v, "tara");
    j["spot"] = true;
    return executaRavex(
        op, [&](const RespostaMonitoramento& r) { return gravaVeiculoRavex(recurso, op, r, idApi); },
        FalhaNaRecusa);
}

} // namespace integrations
