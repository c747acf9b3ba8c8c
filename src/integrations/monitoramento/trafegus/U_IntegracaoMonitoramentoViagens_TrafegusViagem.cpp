// Trafegus ("T"): the trip message of a manifest (its carrier, vehicle, driver, origin, delivery
// places with their transport documents, and destination), its insert, effect and cancellation.

#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"

#include "integrations/Consultas.h"
#include "integrations/monitoramento/MonitoramentoComum.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

namespace integrations {

using namespace monitoramento;

namespace {

// The delivery places of the manifest's orders: the order's delivery place, else its client's
// address (the remittance client before the client); none abroad or without a state. One row per
// client, loading order and address, by loading order.
const char* const kSqlLocais = R"(
SELECT DISTINCT p.ordem_carregamento, c.codigo_cliente, c.nome_fantazia,
       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.endereco ELSE le.endereco END endereco,
       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.numero ELSE le.numero END numero,
       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.bairro ELSE le.bairro END bairro,
       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.uf ELSE le.uf END uf,
       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.cep ELSE le.cep END cep,
       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.latitude ELSE le.latitude END latitude,
       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.longitude ELSE le.longitude END longitude,
       ci.codigo_municipio_ibge
  FROM xelpa_ven.romaneio r
  JOIN xelpa_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio
  JOIN xelpa_fin.cliente c ON c.codigo_cliente = coalesce(p.codigo_cliente_remessa, p.codigo_cliente)
  LEFT JOIN xelpa_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega
  LEFT JOIN xelpa_fin.cidade ci
         ON ci.id_cidade = CASE WHEN le.sequencial_local_entrega IS NULL THEN c.codigo_cidade ELSE le.codigo_cidade END
 WHERE r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO AND r.codigo_empresa = :CODIGO_EMPRESA
   AND coalesce(nullif(btrim(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.uf ELSE le.uf END), ''), 'EX') <> 'EX'
 ORDER BY p.ordem_carregamento, c.codigo_cliente)";

// The active CT-e of the manifest's outbound invoices for a client (all clients when Null).
const char* const kSqlConhecimentos = R"(
SELECT DISTINCT ct.id_cte, ct.numero_documento, ct.valor_prestacao_servico_total, min(p.ordem_carregamento) ordem
  FROM xelpa_ven.romaneio r
  JOIN xelpa_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio
  JOIN xelpa_mat.nota_saida n ON n.sequencial_pedido = p.sequencial_pedido
  JOIN xelpa_fis.cte_viagem_pedido vp ON vp.sequencial_nota_saida = n.sequencial_nota_saida
  JOIN xelpa_fis.cte ct ON ct.id_cte = vp.id_cte AND ct.situacao = 'A'
 WHERE r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO AND r.codigo_empresa = :CODIGO_EMPRESA
   AND (CAST(:CODIGO_CLIENTE AS numeric) IS NULL
        OR coalesce(p.codigo_cliente_remessa, p.codigo_cliente) = CAST(:CODIGO_CLIENTE AS numeric))
 GROUP BY ct.id_cte, ct.numero_documento, ct.valor_prestacao_servico_total
 ORDER BY ordem, ct.id_cte)";

// The invoices of one CT-e in the manifest.
const char* const kSqlNotasConhecimento = R"(
SELECT nf.numero_documento, n.sequencial_pedido, nf.valor_total
  FROM xelpa_fis.cte_viagem_pedido vp
  JOIN xelpa_mat.nota_saida n ON n.sequencial_nota_saida = vp.sequencial_nota_saida
  JOIN xelpa_nfe.nota_fiscal nf ON nf.id_nota_fiscal = n.id_nota_fiscal
 WHERE vp.id_cte = :ID_CTE AND n.sequencial_romaneio = :SEQUENCIAL_ROMANEIO AND n.codigo_empresa = :CODIGO_EMPRESA
 ORDER BY n.sequencial_nota_saida)";

// The company has no coordinates of its own here: they come from the client with the same tax id,
// the lowest codigo_cliente if there are several. Without such a client both are null and go out
// as empty texts.
const char* const kSqlOrigem = R"(
SELECT e.nome_fantasia, e.endereco, e.cep, e.numero, e.bairro, e.cidade, e.uf,
       (SELECT c.latitude FROM xelpa_fin.cliente c WHERE c.cgc = e.cgc ORDER BY c.codigo_cliente LIMIT 1)
           refe_latitude,
       (SELECT c.longitude FROM xelpa_fin.cliente c WHERE c.cgc = e.cgc ORDER BY c.codigo_cliente LIMIT 1)
           refe_longitude
  FROM xelpa_ven.romaneio r
  JOIN xelpa_fis.empresa e ON e.codigo_empresa = r.codigo_empresa
 WHERE r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO AND r.codigo_empresa = :CODIGO_EMPRESA)";

// The inner join means a manifest without a vehicle returns no row, and the trip then carries an
// empty "veiculos" list.
const char* const kSqlVeiculoViagem = R"(
SELECT e.numero_placa placa, e.uf_placa FROM xelpa_ven.romaneio r
  JOIN xelpa_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo
 WHERE r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO AND r.codigo_empresa = :CODIGO_EMPRESA)";

// The entity is joined loosely, so a driver without one still gives a row, with an empty cpf_moto.
// A manifest without a driver gives no row at all.
const char* const kSqlMotoristaViagem = R"(
SELECT f.nome motorista_nome, en.cpf_cnpj cpf_moto FROM xelpa_ven.romaneio r
  JOIN xelpa_rh.funcionario f ON f.codigo_funcionario = r.codigo_motorista
  LEFT JOIN xelpa_ven.entidade en ON en.id_entidade = f.id_entidade
 WHERE r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO AND r.codigo_empresa = :CODIGO_EMPRESA)";

// Each call makes its own query, owned by the caller and released with the pointer. Loops can thus
// nest, places over documents over invoices, without one moving the cursor of another.
std::unique_ptr<db::Query> abreConsulta(const char* sql, const QVariantMap& valores) {
    auto q = Consulta(*db::Connection::Default(), QString::fromUtf8(sql), valores);
    q->Open();
    return q;
}

// Changes only the capitals Ç, Ã and Õ: "SÃO JOSÉ" becomes "SAO JOSÉ". Lower case and other
// accents pass through. The argument is a copy, so the caller's text is untouched.
QString semCedilhaETil(QString texto) {
    return texto.replace(QChar(u'Ç'), QLatin1Char('C'))
        .replace(QChar(u'Ã'), QLatin1Char('A'))
        .replace(QChar(u'Õ'), QLatin1Char('O'));
}

// Gives an empty text when the query has no current row. The builders below rely on this: an
// origin or destination without a row becomes an object with empty fields instead of an error.
QString deQuery(const db::Query& q, const char* campo) {
    return q.IsEmpty() || q.Eof() ? QString() : q.FieldByName(QLatin1String(campo)).AsString();
}

// "Street,number" within 50 characters: the street gives way to the number.
QString logradouro(const QString& rua, const QString& numero) {
    QString r = semCedilhaETil(rua).trimmed();
    const QString n = numero.trimmed();
    // A street of 60 characters with number "123" makes 64, so the street is cut to 49 - 3 = 46
    // and the result is 46 + 1 + 3 = 50. A street of 47 is cut to 44, giving 48.
    if (r.size() + 1 + n.size() > 50)
        r = r.left(std::max<qsizetype>(0, std::min<qsizetype>(49, r.size()) - n.size()));
    // The comma is written even when the number is blank, so "RUA A" without a number becomes "RUA
    // A,".
    return r + QLatin1Char(',') + n;
}

} // namespace

// Builds the insert's body as {"viagem": [trip]}. Q_InserirViagemTrafegus must be open and
// Q_Romaneio loaded beforehand; the other data is read by queries opened here. Nothing is written
// to the database.
QString TF_IntegracaoMonitoramentoViagens::MensagemViagemTrafegus() {
    // The parameters shared by the queries below. Those match the company exactly, while in
    // Q_InserirViagemTrafegus a company of 0 stands for any.
    const QVariantMap romaneio{{QStringLiteral("CODIGO_EMPRESA"), vCodigoEmpresa},
                               {QStringLiteral("SEQUENCIAL_ROMANEIO"), vSequencialRomaneio.valor()}};
    const db::Query& v = *Q_InserirViagemTrafegus;
    Json viagem = Json::object();
    // Without a row, as for a cancelled manifest or one without outbound invoices, the trip stays
    // an empty object and the message is {"viagem": [{}]}. Only the current row is used when there
    // are several.
    if (!v.IsEmpty()) {
        viagem["viag_codigo_externo"] = Texto(v, "viag_codigo_externo");
        viagem["viag_ttra_codigo"] = Texto(v, "viag_ttra_codigo");
        viagem["viag_pgpg_codigo"] = Texto(v, "viag_pgpg_codigo");
        viagem["documento_transportador"] = Texto(v, "documento_transportador");
        // The value travels as text with a decimal point, so a decimal comma from the text
        // conversion is replaced: "1234,50" becomes "1234.50".
        viagem["viag_valor_carga"] =
            deQuery(v, "viag_valor_carga").replace(QLatin1Char(','), QLatin1Char('.')).toStdString();
        Json veiculos = Json::array();
        for (auto q = abreConsulta(kSqlVeiculoViagem, romaneio); !q->Eof(); q->Next())
            veiculos.push_back({{"placa", deQuery(*q, "placa").toStdString()}});
        viagem["veiculos"] = veiculos;
        Json motoristas = Json::array();
        for (auto q = abreConsulta(kSqlMotoristaViagem, romaneio); !q->Eof(); q->Next())
            motoristas.push_back({{"cpf_moto", deQuery(*q, "cpf_moto").toStdString()}});
        viagem["motoristas"] = motoristas;
        // Read once, so that start and end count from the same moment and lie exactly 23 hours and
        // 50 minutes apart.
        const QDateTime agora = QDateTime::currentDateTime();
        // The local moment to the millisecond with its offset from UTC ("Z" without one).
        const auto iso = [](const QDateTime& t) {
            // In seconds: -10800 gives "-03:00", and 19800 gives 5 hours with a rest of 1800
            // seconds, so "+05:30". It is taken from each moment itself, so a clock change between
            // start and end is respected.
            const int offset = t.offsetFromUtc();
            QString texto = t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            if (offset == 0)
                return (texto + QLatin1Char('Z')).toStdString();
            // The sign is written apart and the figures below use the absolute value; a negative
            // offset would otherwise put a minus into the padded digits.
            texto += QLatin1Char(offset < 0 ? '-' : '+');
            texto += QStringLiteral("%1:%2")
                         .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                         .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
            return texto.toStdString();
        };
        // The start is planned 10 minutes from now and the end 24 hours from now; neither depends
        // on the route or the number of places.
        viagem["viag_previsao_inicio"] = iso(agora.addSecs(600));
        viagem["viag_previsao_fim"] = iso(agora.addSecs(24 * 3600));
        viagem["coordenadas"] = Texto(*Q_Romaneio, "polyline_roteirizador");
        auto o = abreConsulta(kSqlOrigem, romaneio);
        // cida_descricao_ibge carries the city's name here, whereas the delivery places put the
        // municipality's IBGE code in the same field. Texts of the origin are sent without
        // shortening or replaced letters.
        viagem["origem"] = {{"vloc_descricao", deQuery(*o, "nome_fantasia").toStdString()},
                            {"logradouro", deQuery(*o, "endereco").toStdString()},
                            {"complemento", ""},
                            {"cep", deQuery(*o, "cep").toStdString()},
                            {"numero", deQuery(*o, "numero").toStdString()},
                            {"bairro", deQuery(*o, "bairro").toStdString()},
                            {"cida_descricao_ibge", deQuery(*o, "cidade").toStdString()},
                            {"sigla_estado", deQuery(*o, "uf").toStdString()},
                            {"pais", ""},
                            {"refe_latitude", deQuery(*o, "refe_latitude").toStdString()},
                            {"refe_longitude", deQuery(*o, "refe_longitude").toStdString()}};
        // A transport document with the manifest's invoices it carries.
        const auto conhecimento = [&](const db::Query& c) {
            Json notas = Json::array();
            // A copy, so that adding the document's key does not leak into the parameters the
            // other queries use.
            QVariantMap chaves = romaneio;
            chaves.insert(QStringLiteral("ID_CTE"), c.FieldByName(QStringLiteral("id_cte")).AsVariant());
            // The SQL limits the invoices to this manifest, so a document that also covers
            // invoices of another manifest lists only those travelling here.
            for (auto n = abreConsulta(kSqlNotasConhecimento, chaves); !n->Eof(); n->Next())
                notas.push_back({{"vnfi_numero", deQuery(*n, "numero_documento").toStdString()},
                                 {"vnfi_pedido", deQuery(*n, "sequencial_pedido").toStdString()},
                                 {"vnfi_valor", deQuery(*n, "valor_total").toStdString()}});
            return Json{{"vlco_numero", deQuery(c, "numero_documento").toStdString()},
                        {"vlco_valor", deQuery(c, "valor_prestacao_servico_total").toStdString()},
                        {"notas_fiscais", notas}};
        };
        // Builds a place from the query's current row. The destination differs in one point: its
        // street goes out without the appended number and without the limit of 50 characters.
        const auto local = [&](const db::Query& l, bool destino) {
            Json j;
            j["vloc_descricao"] = semCedilhaETil(deQuery(l, "nome_fantazia")).left(30).toStdString();
            j["logradouro"] = (destino ? semCedilhaETil(deQuery(l, "endereco"))
                                       : logradouro(deQuery(l, "endereco"), deQuery(l, "numero")))
                                  .toStdString();
            j["complemento"] = "";
            // Keeps digits only: "12345-678" becomes "12345678".
            j["cep"] =
                QString(deQuery(l, "cep")).remove(QRegularExpression(QStringLiteral("\\D"))).toStdString();
            j["numero"] = deQuery(l, "numero").toStdString();
            j["bairro"] = deQuery(l, "bairro").left(30).toStdString();
            j["cida_descricao_ibge"] = deQuery(l, "codigo_municipio_ibge").toStdString();
            j["sigla_estado"] = deQuery(l, "uf").toStdString();
            j["pais"] = "";
            // Cut, not rounded, to ten characters with sign and point included: "-12.3456789"
            // becomes "-12.345678".
            j["refe_latitude"] = deQuery(l, "latitude").left(10).toStdString();
            j["refe_longitude"] = deQuery(l, "longitude").left(10).toStdString();
            return j;
        };
        Json locais = Json::array();
        // Held in a variable of its own, because the destination is taken from the same result
        // after the loop.
        auto l = abreConsulta(kSqlLocais, romaneio);
        for (l->First(); !l->Eof(); l->Next()) {
            Json lugar = local(*l, false);
            QVariantMap chaves = romaneio;
            // The documents are chosen by client, not by address. A client with two delivery
            // addresses therefore gives two places that carry the same documents.
            chaves.insert(QStringLiteral("CODIGO_CLIENTE"),
                          l->FieldByName(QStringLiteral("codigo_cliente")).AsVariant());
            Json conhecimentos = Json::array();
            for (auto c = abreConsulta(kSqlConhecimentos, chaves); !c->Eof(); c->Next())
                conhecimentos.push_back(conhecimento(*c));
            // A place without active documents is still sent, but the key is left out instead of
            // holding an empty list.
            if (!conhecimentos.empty())
                lugar["conhecimentos"] = conhecimentos;
            locais.push_back(lugar);
        }
        viagem["locais"] = locais;
        // The destination: the place of the lowest loading order, with the manifest's first CT-e.
        l->First();
        // The loop left the cursor past the last row, where deQuery returns only empty texts;
        // hence the return to the first row just before. That row is also the first of "locais".
        // With no places at all, the destination has empty fields.
        Json destino = local(*l, true);
        QVariantMap todos = romaneio;
        // The null client switches off the client condition in the SQL, so documents of all the
        // manifest's clients are candidates.
        todos.insert(QStringLiteral("CODIGO_CLIENTE"), QVariant());
        auto c = abreConsulta(kSqlConhecimentos, todos);
        // Only the first row is taken, the document with the lowest loading order and then the
        // lowest id. It need not belong to the destination's client.
        if (!c->IsEmpty())
            destino["conhecimentos"] = Json::array({conhecimento(*c)});
        viagem["destino"] = destino;
    }
    Json mensagem;
    mensagem["viagem"] = Json::array({viagem});
    // Always a list with one trip, indented by two spaces. InserirViagem sends and logs this same
    // text.
    return QString::fromStdString(mensagem.dump(2));
}

// Sends the trip and stores the id it receives, which the effect and the cancellation need later.
// A rejection also makes the handler return true; it shows in vErro and vMsgRetorno, not in the
// result.
bool TF_IntegracaoMonitoramentoViagens::InserirViagem(const QString& recurso, int idApi) {
    const QString romaneio = vSequencialRomaneio.texto();
    const QString identificador = QStringLiteral("InserirViagem Romaneio: ") + romaneio;
    OperacaoMonitoramento op = Operacao(recurso, QStringLiteral("Enviando Viagem"), "POST",
                                        ChecagemRecurso::Aborta, FimFalha::Relanca, identificador,
                                        QStringLiteral("Atenção! Falha no Envio de Viagem - "), QString());
    op.nomeProprio = QStringLiteral("InserirViagem");
    op.cabecalhos = cabecalhoTrafegus(recurso);
    // Opened afresh, so the message reflects this manifest even if BuscarTransportador did not run
    // before or ran for another one.
    Q_InserirViagemTrafegus->Close();
    Q_InserirViagemTrafegus->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(vCodigoEmpresa);
    Q_InserirViagemTrafegus->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
        .SetAsChave(vSequencialRomaneio);
    Q_InserirViagemTrafegus->Open();
    // Must follow the opening above, as the builder reads that query. It is kept in op.corpoTexto
    // so that the log rows can quote exactly what was sent.
    op.corpoTexto = MensagemViagemTrafegus();
    // The reply's messages: its "mensagem" list, else its "error" list.
    const auto mensagens = [](const RespostaMonitoramento& r) -> QString {
        const char* chave = r.json.contains("mensagem") ? "mensagem" : "error";
        // Neither key gives an empty text. The test also guards the reads below, since indexing a
        // constant JSON object by a missing key is not allowed.
        if (!r.json.contains(chave))
            return {};
        // A value of another shape raises an exception holding the whole reply, so it is not
        // passed on as a message list.
        if (!r.json[chave].is_array())
            throw core::Exception(r.texto);
        return QString::fromStdString(r.json[chave].dump());
    };
    // Wraps the reader above for the operation's own use: the same text, but a value that is no
    // list yields an empty text here instead of an exception.
    op.textoResposta = [mensagens](const RespostaMonitoramento& r) {
        try {
            return mensagens(r);
        } catch (const core::Exception&) {
            return QString();
        }
    };
    try {
        return ExecutaOperacao(op, [&](const RespostaMonitoramento& r) {
            // Read before the id, and here the exception is let through: a reply whose messages
            // are no list leaves the handler before anything is written to the manifest.
            const QString lista = mensagens(r);
            const QString viagem = getCamposJsonString(r.texto, QStringLiteral("cod_viagem"));
            // Acceptance is judged by cod_viagem alone. Without it the manifest's status and trip
            // id stay as they were, and the row is logged with kStatusSemChamada.
            if (viagem.isEmpty()) {
                exibirLog(lista, kCorMonitoramentoFalha);
                vErro = true;
                vMsgRetorno = QStringLiteral("Falha");
                GravaLogIntegracao(recurso, toInclusao, identificador, r.texto, op.corpoTexto, romaneio,
                                   kStatusSemChamada, idApi);
                return true;
            }
            // Saves status and id in one update, ahead of the success text and the flag, so
            // neither appears if the update throws. mudaStatusViagem later puts this id into its
            // address.
            gravaStatusRomaneio(QStringLiteral("1"), viagem);
            exibirLog(QStringLiteral("Viagem enviado com sucesso!"), kCorMonitoramentoSucesso);
            vMsgRetorno = QStringLiteral("Sucesso");
            // Set only once the provider returned a trip id and the update above went through.
            vViagemFaturada = true;
            GravaLogIntegracao(recurso, toInclusao, identificador, r.texto, op.corpoTexto, romaneio, r.status,
                               idApi);
            return true;
        });
    } catch (...) {
        // Covers anything thrown by the call or its handler, including a failure after "Sucesso"
        // was set, and passes it on.
        vMsgRetorno = QStringLiteral("Falha");
        throw;
    }
}

namespace {

// The trip's status change: its request and texts.
struct MudancaStatus {
    // Both users fill this struct by position. Most members are texts, so reordering them would
    // still compile while swapping messages.
    QString inicio;
    QByteArray corpo;
    // The manifest's own status, not the provider's: the effect sends id_novo_status 1 and stores
    // "2", the cancellation sends 2 and stores "3".
    QString status;
    QString sucesso;
    QString identificador;
    QString textoFalha;
    QString fecho;
    // Decides how a failure of the call ends: the effect uses Aborta, the cancellation Retorna.
    FimFalha fim;
    // False for the cancellation, which leaves vMsgRetorno alone; its caller learns the outcome
    // from the return value and vErro.
    bool mudaMensagem;
};

} // namespace

// Shared by the effect and the cancellation, which differ only in the values of m. Returns true
// only if the operation succeeded, so unlike InserirViagem a refusal comes back as false.
static bool mudaStatusViagem(TF_IntegracaoMonitoramentoViagens& f, const MudancaStatus& m,
                             const QString& recurso, int idApi) {
    // The operation gets the identifier with " Pendente" added, while the rows written by the
    // handler below use the plain one; this tells the two apart in the log.
    OperacaoMonitoramento op = Operacao(recurso, m.inicio, "PUT", ChecagemRecurso::Aborta, m.fim,
                                        m.identificador + QStringLiteral(" Pendente"), m.textoFalha, m.fecho);
    op.cabecalhos = f.cabecalhoTrafegus(recurso);
    // Reloads the manifest before its trip id is read, so that an id stored by an earlier
    // InserirViagem is seen instead of the values loaded before it.
    f.CarregaDadosRomaneio(f.vCodigoEmpresa, f.vSequencialRomaneio);
    const QString idViagem = Valor(*f.Q_Romaneio, "id_viagem_trafegus");
    // The trip id takes the place of the marker :id_viagem; the body holds only the new status and
    // does not name the trip.
    op.marcadores = {{QStringLiteral(":id_viagem"), idViagem}};
    op.corpoTexto = QString::fromUtf8(m.corpo);
    const QString romaneio = f.vSequencialRomaneio.texto();
    try {
        const bool ok = f.ExecutaOperacao(op, [&](const RespostaMonitoramento& r) {
            // Only 201 counts as done; even a 200 is handled as a refusal, and the manifest keeps
            // its status.
            if (r.status != 201) {
                // Any other answer is no change: shown, logged, and told to the caller.
                f.exibirLog(r.texto, kCorMonitoramentoFalha);
                if (m.mudaMensagem)
                    f.vMsgRetorno = QStringLiteral("Falha");
                f.GravaLogIntegracao(recurso, toInclusao, m.identificador, r.texto, QStringLiteral("{}"),
                                     romaneio, r.status, idApi);
                f.vErro = true;
                return false;
            }
            // Passes the status alone. The trip id must stay in place, because an effected trip
            // may still have to be cancelled by it.
            f.gravaStatusRomaneio(m.status);
            f.exibirLog(m.sucesso, kCorMonitoramentoSucesso);
            if (m.mudaMensagem)
                f.vMsgRetorno = QStringLiteral("Sucesso");
            f.GravaLogIntegracao(recurso, toInclusao, m.identificador, r.texto, QStringLiteral("{}"),
                                 romaneio, r.status, idApi);
            return true;
        });
        // Covers a false result that did not come from the branch above, such as an operation that
        // ended without running the handler.
        if (!ok && m.mudaMensagem)
            f.vMsgRetorno = QStringLiteral("Falha");
        return ok;
    } catch (...) {
        // Also undoes a "Sucesso" set just before the log call threw; the exception then continues
        // to the caller.
        if (m.mudaMensagem)
            f.vMsgRetorno = QStringLiteral("Falha");
        throw;
    }
}

// Tells the provider to effect the trip and marks the manifest "2". Needs the trip id saved by
// InserirViagem, and reports through vMsgRetorno as well as the result.
bool TF_IntegracaoMonitoramentoViagens::AtualizarViagem(const QString& recurso, int idApi) {
    return mudaStatusViagem(
        *this,
        {QStringLiteral("Efetivando Viagem"), R"( {"status_viagem": {"id_novo_status": 1}})",
         QStringLiteral("2"), QStringLiteral("Viagem Efetivada com sucesso!"),
         QStringLiteral("Efetivando viagem"), QStringLiteral("Atenção! Falha na efetivação da viagem - "),
         QString(), FimFalha::Aborta, true},
        recurso, idApi);
}

// Tells the provider to cancel the trip and marks the manifest "3" only after a 201. The stored
// trip id is not cleared, and the closing text kFechoVerique goes along for the failure message.
bool TF_IntegracaoMonitoramentoViagens::CancelarViagem(const QString& recurso, int idApi) {
    return mudaStatusViagem(*this,
                            {QStringLiteral("CancelarViagem"), R"( {"status_viagem": {"id_novo_status": 2}})",
                             QStringLiteral("3"), QStringLiteral("Viagem Cancelada com sucesso!"),
                             QStringLiteral("Cancelamento viagem"),
                             QStringLiteral("Atenção! Falha no cancelamento da viagem - "), kFechoVerique,
                             FimFalha::Retorna, false},
                            recurso, idApi);
}

} // namespace integrations
