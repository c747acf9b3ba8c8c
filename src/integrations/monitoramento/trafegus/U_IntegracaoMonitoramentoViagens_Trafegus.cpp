// Trafegus ("T"): the vehicle, driver, assistant and carrier are found by plate or tax id and
// registered when missing; the trip is inserted, effected and cancelled.

#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"

#include "integrations/Consultas.h"
#include "integrations/monitoramento/MonitoramentoComum.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace integrations {

using namespace monitoramento;

namespace {

// The two outcome texts busca and registra leave in vMsgRetorno. A step whose mudaMensagem is
// false touches neither, so the text of the step before it stays.
const QString kSucesso = QStringLiteral("Sucesso");
const QString kFalha = QStringLiteral("Falha");

// One row per manifest, PGR code and carrier: a trip within one state ("1") unless an outbound
// invoice goes to another state ("2"), and the cargo's value.
const char* const kSqlInserirViagem = R"(
SELECT r.sequencial_romaneio viag_codigo_externo,
       CASE WHEN bool_or(coalesce(nullif(btrim(n.uf_dest), ''), n.uf) IS DISTINCT FROM n.uf) THEN '2' ELSE '1' END
           viag_ttra_codigo,
       pa.codigo_pgr_padrao viag_pgpg_codigo, t.cgc documento_transportador, t.razao_social, t.id_entidade,
       round(sum(coalesce(n.valor_total, 0)), 2) viag_valor_carga
  FROM xelpa_ven.romaneio r
  JOIN xelpa_mat.nota_saida n ON n.sequencial_romaneio = r.sequencial_romaneio
  LEFT JOIN xelpa_ven.parametros pa ON pa.codigo_empresa = r.codigo_empresa
  LEFT JOIN xelpa_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora
 WHERE r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO AND coalesce(r.situacao, '') <> 'C'
   AND (CAST(:CODIGO_EMPRESA AS numeric) = 0 OR r.codigo_empresa = CAST(:CODIGO_EMPRESA AS numeric))
 GROUP BY r.sequencial_romaneio, pa.codigo_pgr_padrao, t.cgc, t.razao_social, t.id_entidade)";

// The vehicle types of the provider by the equipment's own.
QString tipoVeiculo(const QString& tipoRodado) {
    // Built once, on the first call, and only read afterwards. The keys are two-digit texts, so
    // "3" does not match "03".
    static const QHash<QString, QString> tipos{
        {QStringLiteral("00"), QStringLiteral("1")}, {QStringLiteral("03"), QStringLiteral("2")},
        {QStringLiteral("01"), QStringLiteral("3")}, {QStringLiteral("04"), QStringLiteral("5")},
        {QStringLiteral("05"), QStringLiteral("6")}, {QStringLiteral("02"), QStringLiteral("7")}};
    // A padded " 03 " is trimmed and gives "2". A blank or unlisted code gives an empty text,
    // which EnviarVeiculoTrafegus sends as it is, without stopping.
    return tipos.value(tipoRodado.trimmed());
}

// A registration: one object in the array of its group.
Json registro(const char* grupo, const Json& campos) {
    // Indexing the null value by the group name turns it into an object. registro("motorista",
    // campos) therefore gives {"motorista": [campos]}, with the list holding exactly one element.
    Json j;
    j[grupo] = Json::array({campos});
    return j;
}

// The reply's error: the JSON text of its "error" value (a text as it stands), else the first one
// found deeper; empty without one.
QString textoErro(const RespostaMonitoramento& r) {
    // A reply the client refused (5xx) was not read yet.
    const Json j = r.json.is_object() ? r.json : Json::parse(r.texto.toStdString(), nullptr, false);
    // Parsing runs with exceptions off, so a reply that is not JSON becomes a discarded value.
    // That is no object, and the code moves on to the text search below instead of throwing.
    if (j.is_object() && j.contains("error")) {
        const Json& e = j["error"];
        // A list or object under "error" is shown as its JSON text, since it has no single string
        // to take.
        return e.is_string() ? TextoJson(e) : QString::fromStdString(e.dump());
    }
    // Reached when the top level has no "error" key or the text is not a JSON object. The search
    // works on the raw reply text, not on the parsed value.
    return TF_IntegracaoMonitoramentoViagens::getCamposJsonString(r.texto, QStringLiteral("error"));
}

} // namespace

// Must run before BuscarTransportador, EnviarTransportador, InserirViagem and
// MensagemViagemTrafegus, which all use the query pointer without testing it. Only the SQL is set
// here; parameters are bound just before each opening.
void TF_IntegracaoMonitoramentoViagens::criaConsultasTrafegus() {
    Q_InserirViagemTrafegus = new db::Query(this);
    Q_InserirViagemTrafegus->setObjectName(QStringLiteral("Q_InserirViagemTrafegus"));
    Q_InserirViagemTrafegus->SQL().SetText(QString::fromUtf8(kSqlInserirViagem));
}

// Every request of this provider carries this one header. The value is looked up by resource name,
// so each resource can have its own, and callers must pass the same name they give to Operacao.
QList<QPair<QByteArray, QByteArray>>
TF_IntegracaoMonitoramentoViagens::cabecalhoTrafegus(const QString& recurso) const {
    // A resource without parameters still gets the header, with an empty value; this method does
    // not report the lack.
    const std::optional<RecursoMonitoramento> r = ParametrosIntegracao(vIdApi, recurso);
    return {{"X-App-Trafegus", r ? r->operador.toUtf8() : QByteArray()}};
}

// Writes the manifest's monitoring status and, on request, the provider's trip id. The callers
// here store "1" after the insert, "2" after the effect and "3" after the cancellation.
void TF_IntegracaoMonitoramentoViagens::gravaStatusRomaneio(const QString& status, const QString& idViagem) {
    QVariantMap valores{{QStringLiteral("STATUS"), status},
                        {QStringLiteral("SEQUENCIAL_ROMANEIO"), vSequencialRomaneio.valor()}};
    QString sql = QStringLiteral("UPDATE xelpa_ven.romaneio SET status_monitoramento = :STATUS");
    // The test is for null, not for empty: a null id leaves the stored trip id untouched, while an
    // empty but non-null text would overwrite it. A status change can so keep the id that later
    // calls need.
    if (!idViagem.isNull()) {
        sql += QStringLiteral(", id_viagem_trafegus = :ID");
        valores.insert(QStringLiteral("ID"), idViagem);
    }
    Grava(sql + QStringLiteral(" WHERE sequencial_romaneio = :SEQUENCIAL_ROMANEIO"), valores);
}

namespace {

// A find: the GET of the address and the key, the communication check, then the id of the key
// "codigo" (found) or nothing (not found).
struct Busca {
    QString recurso;
    QString inicio;
    // What the provider is asked for: the plate for the vehicle, the tax id for the driver, the
    // assistant and the carrier.
    QString chave;
    QString identificador;
    // The key the log row is filed under, which differs by step: the manifest for the vehicle, the
    // person's entity for the driver and the assistant, the tax id for the carrier.
    QString chaveLog;
    QString encontrado;
    QColor corEncontrado = kCorMonitoramentoSucesso;
    QString textoFalha;
    bool logAntesDeJulgar = false; // the assistant's: its row for every reply
    bool mudaMensagem = true;      // all but the assistant's set "Sucesso" / "Falha"
    // Receives the id that was found, to store it locally. May be left empty, as the carrier does;
    // busca tests it before the call.
    std::function<void(const QString& id)> grava;
};

// A registration: the POST of one object of its group, then the id of its key (accepted) or a
// rejection.
struct Registro {
    QString recurso;
    QString inicio;
    Json corpo;
    // The reply field that proves acceptance. It differs by group, for instance codigo_veiculo or
    // codigo_motorista, unlike the plain "codigo" read by a find.
    QString chaveId;
    QString identificador;
    QString chaveLog;
    QString sucesso;
    QString textoFalha;
    // When false, a rejection does not set vErro, so a missing registration is not flagged as an
    // error of the run. Only the assistant uses this.
    bool recusaMarcaErro = true;
    // When false, a rejection is shown but gets no log row from the rejection branch. Only the
    // vehicle uses this.
    bool recusaGravaLog = true;
    // Logs the reply before it is judged and suppresses the row on success. It does not suppress
    // the rejection's own row; that one depends on recusaGravaLog alone.
    bool logAntesDeJulgar = false;
    bool mudaMensagem = true;
    // Stores the new id locally; left empty for the carrier.
    std::function<void(const QString& id)> grava;
};

// Returns true when the provider knows the key and false when it answered without an id, which
// callers take as the signal to register. Failures leave as exceptions, because the operation is
// set to rethrow them.
bool busca(TF_IntegracaoMonitoramentoViagens& f, const Busca& b, int idApi) {
    OperacaoMonitoramento op = Operacao(b.recurso, b.inicio, "GET", ChecagemRecurso::Aborta,
                                        FimFalha::Relanca, b.identificador, b.textoFalha, QString());
    op.chave = b.chave;
    op.cabecalhos = f.cabecalhoTrafegus(b.recurso);
    // Carries the answer out of the handler. The handler returns true in both cases, because "not
    // found" is a normal end of the operation and not a failure of it.
    bool achou = false;
    try {
        f.ExecutaOperacao(op, [&](const RespostaMonitoramento& r) {
            if (b.logAntesDeJulgar)
                f.GravaLogIntegracao(b.recurso, toConsulta, b.identificador, r.texto, r.endereco, b.chaveLog,
                                     r.status, idApi);
            // Checked before the id is read. The call's result is not used, so it can stop the
            // step only by throwing; otherwise an error reply without "codigo" would pass for "not
            // found" and lead to a registration.
            TF_IntegracaoMonitoramentoViagens::ValidaStatusHttp(r.status);
            const QString id =
                TF_IntegracaoMonitoramentoViagens::getCamposJsonString(r.texto, QStringLiteral("codigo"));
            // Leaves with achou still false. Message and colour are the caller's business, and no
            // log row is written here, so a miss is logged only where logAntesDeJulgar is set.
            if (id.isEmpty())
                return true;
            achou = true;
            f.exibirLog(b.encontrado, b.corEncontrado);
            if (b.mudaMensagem)
                f.vMsgRetorno = kSucesso;
            // The row for a found key, skipped when the same reply was already logged above, so
            // that it is not recorded twice.
            if (!b.logAntesDeJulgar)
                f.GravaLogIntegracao(b.recurso, toConsulta, b.identificador, r.texto, r.endereco, b.chaveLog,
                                     r.status, idApi);
            // Last step: if storing the id throws, the row above has been written already and the
            // catch below changes the message.
            if (b.grava)
                b.grava(id);
            return true;
        });
    } catch (...) {
        // Also replaces a "Sucesso" set moments earlier, when storing the id or writing the log
        // threw after it. The exception goes on to the caller.
        if (b.mudaMensagem)
            f.vMsgRetorno = kFalha;
        throw;
    }
    return achou;
}

// A rejection by the provider is not a failed operation: the handler returns true for it too.
// Callers that need to know must look at vErro and vMsgRetorno, as far as the step's flags let
// them be set.
bool registra(TF_IntegracaoMonitoramentoViagens& f, const Registro& g, int idApi) {
    OperacaoMonitoramento op = Operacao(g.recurso, g.inicio, "POST", ChecagemRecurso::Aborta,
                                        FimFalha::Aborta, g.identificador, g.textoFalha, QString());
    op.corpo = g.corpo;
    op.cabecalhos = f.cabecalhoTrafegus(g.recurso);
    // Gives the operation the same reading of an error reply that the rejection branch below uses.
    op.textoResposta = textoErro;
    // Taken once the body is in place, and kept for the log rows, which record the request that
    // was sent next to the reply.
    const QString envio = op.Envio();
    try {
        return f.ExecutaOperacao(op, [&](const RespostaMonitoramento& r) {
            if (g.logAntesDeJulgar)
                f.GravaLogIntegracao(g.recurso, toInclusao, g.identificador, r.texto, envio, g.chaveLog,
                                     r.status, idApi);
            const QString id = TF_IntegracaoMonitoramentoViagens::getCamposJsonString(r.texto, g.chaveId);
            // No id under chaveId means rejected, whatever else the reply holds. Nothing is stored
            // locally in that case.
            if (id.isEmpty()) {
                f.exibirLog(QStringLiteral("Falha! ") + textoErro(r), kCorMonitoramentoFalha);
                if (g.recusaMarcaErro)
                    f.vErro = true;
                if (g.mudaMensagem)
                    f.vMsgRetorno = kFalha;
                // Logged with kStatusSemChamada in place of the reply's status. With
                // logAntesDeJulgar also on, as for the assistant, a rejection leaves two rows: the
                // early one with the real status and this one.
                if (g.recusaGravaLog)
                    f.GravaLogIntegracao(g.recurso, toInclusao, g.identificador, r.texto, envio, g.chaveLog,
                                         kStatusSemChamada, idApi);
                return true;
            }
            // Stored before the message, the screen text and the log row, so if the update throws
            // none of them announces a success.
            if (g.grava)
                g.grava(id);
            if (g.mudaMensagem)
                f.vMsgRetorno = kSucesso;
            f.exibirLog(g.sucesso, kCorMonitoramentoSucesso);
            if (!g.logAntesDeJulgar)
                f.GravaLogIntegracao(g.recurso, toInclusao, g.identificador, r.texto, envio, g.chaveLog,
                                     r.status, idApi);
            return true;
        });
    } catch (...) {
        if (g.mudaMensagem)
            f.vMsgRetorno = kFalha;
        throw;
    }
}

// Returns the update as a function to run once the id is known. The equipment code is captured by
// value, because the parameter is a reference that may be gone by then.
std::function<void(const QString&)> gravaEquipamento(const QString& equipamento) {
    return [equipamento](const QString& id) {
        Grava(QStringLiteral("UPDATE xelpa_fro.equipamento SET id_integracao_trafegus = :ID "
                             "WHERE codigo_equipamento = :CODIGO"),
              {{QStringLiteral("ID"), id}, {QStringLiteral("CODIGO"), equipamento}});
    };
}

// The provider's id of a driver or an assistant, on every employee row of the entity.
std::function<void(const QString&)> gravaPessoa(const QString& entidade) {
    // Drivers and assistants share the column id_motorista_trafegus. The update goes by entity, so
    // a person with two employee rows gets the same id on both.
    return [entidade](const QString& id) {
        Grava(
            QStringLiteral(
                "UPDATE xelpa_rh.funcionario SET id_motorista_trafegus = :ID WHERE id_entidade = :ENTIDADE"),
            {{QStringLiteral("ID"), id}, {QStringLiteral("ENTIDADE"), entidade}});
    };
}

} // namespace

// Looks the vehicle up by plate and registers it when missing. Needs Q_Romaneio on the manifest's
// row; plate and equipment code both come from there.
bool TF_IntegracaoMonitoramentoViagens::BuscarVeiculoTrafegus(const QString& recurso, int idApi) {
    const QString placa = Valor(*Q_Romaneio, "placa_veiculo");
    Busca b;
    b.recurso = recurso;
    b.inicio = QStringLiteral("Buscando veículo");
    b.chave = placa;
    b.identificador = QStringLiteral("BuscarVeiculo Placa: ") + placa;
    b.chaveLog = vSequencialRomaneio.texto();
    b.encontrado = QStringLiteral("Veículo encontrado, iniciando atualização do veículo");
    b.textoFalha = QStringLiteral("Atenção! Falha na Busca de Veículo - ");
    b.grava = gravaEquipamento(Valor(*Q_Romaneio, "codigo_veiculo"));
    if (busca(*this, b, idApi))
        return true;
    exibirLog(QStringLiteral("Veículo não encontrado, iniciando inclusão do veículo"),
              kCorMonitoramentoProgresso);
    // Here the registration's result becomes the method's own, unlike the driver, assistant and
    // carrier, which return true after either path.
    return EnviarVeiculoTrafegus(QStringLiteral("EnviarVeiculo"), idApi);
}

bool TF_IntegracaoMonitoramentoViagens::EnviarVeiculoTrafegus(const QString& recurso, int idApi) {
    const QString placa = Valor(*Q_Romaneio, "placa_veiculo");
    Registro g;
    g.recurso = recurso;
    g.inicio = QStringLiteral("Enviando veículo");
    // With plate ABC1D23 and tipo_rodado "03" this gives {"veiculo": [{"placa": "ABC1D23",
    // "tipo_veiculo": "2"}]}.
    g.corpo =
        registro("veiculo", {{"placa", placa.toStdString()},
                             {"tipo_veiculo", tipoVeiculo(Valor(*Q_Romaneio, "tipo_rodado")).toStdString()}});
    g.chaveId = QStringLiteral("codigo_veiculo");
    g.identificador = QStringLiteral("EnviarVeiculo Placa: ") + placa;
    g.chaveLog = vSequencialRomaneio.texto();
    g.sucesso = QStringLiteral("Veículo enviado com sucesso!");
    g.textoFalha = QStringLiteral("Atenção! Falha no Envio de Veículo - ");
    // A refused vehicle is shown on screen and still sets vErro and "Falha", but leaves no log
    // row.
    g.recusaGravaLog = false;
    g.grava = gravaEquipamento(Valor(*Q_Romaneio, "codigo_veiculo"));
    return registra(*this, g, idApi);
}

// Returns true whether the driver was found, registered or refused. A refusal shows only in vErro
// and vMsgRetorno, while a communication failure in the search leaves as an exception.
bool TF_IntegracaoMonitoramentoViagens::BuscarMotorista(const QString& recurso, int idApi) {
    const QString romaneio = vSequencialRomaneio.texto();
    const QString entidade = Valor(*Q_Romaneio, "id_entidade_motorista");
    Busca b;
    b.recurso = recurso;
    b.inicio = QStringLiteral("Buscando motorista");
    b.chave = Valor(*Q_Romaneio, "cpf_cnpj_motorista");
    b.identificador = QStringLiteral("BuscarMotorista Romaneio: ") + romaneio;
    b.chaveLog = entidade;
    b.encontrado = QStringLiteral("Motorista encontrado, iniciando atualização do motorista");
    b.textoFalha = QStringLiteral("Atenção! Falha na Busca de Motorista - ");
    // The entity read above serves both as the log key and as the target of the update, so the id
    // lands on the person whose tax id was searched.
    b.grava = gravaPessoa(entidade);
    if (!busca(*this, b, idApi)) {
        exibirLog(QStringLiteral("Motorista não encontrado, iniciando inclusão do motorista"),
                  kCorMonitoramentoProgresso);
        EnviarMotorista(QStringLiteral("EnviarMotorista"), idApi);
    }
    return true;
}

// Called after a search that found nothing. It reads the driver from Q_Romaneio again, so the
// query must still stand on the same row.
bool TF_IntegracaoMonitoramentoViagens::EnviarMotorista(const QString& recurso, int idApi) {
    const QString entidade = Valor(*Q_Romaneio, "id_entidade_motorista");
    Registro g;
    g.recurso = recurso;
    g.inicio = QStringLiteral("Enviando Motorista");
    g.corpo =
        registro("motorista", {{"cpf_motorista", Valor(*Q_Romaneio, "cpf_cnpj_motorista").toStdString()},
                               {"nome", Valor(*Q_Romaneio, "nome").toStdString()}});
    g.chaveId = QStringLiteral("codigo_motorista");
    g.identificador = QStringLiteral("EnviarMotorista Romaneio: ") + vSequencialRomaneio.texto();
    g.chaveLog = entidade;
    g.sucesso = QStringLiteral("Motorista enviado com sucesso!");
    g.textoFalha = QStringLiteral("Atenção! Falha no Envio do Motorista - ");
    // Stores the new id in the same place as the search would have, so later reads do not depend
    // on which path was taken.
    g.grava = gravaPessoa(entidade);
    return registra(*this, g, idApi);
}

bool TF_IntegracaoMonitoramentoViagens::BuscarAjudante(const QString& recurso, int idApi) {
    // Only the first assistant is looked up and registered.
    const QString entidade = Valor(*Q_BuscaAjudanteRomaneio, "id_entidade_entregador");
    // The values come from the current row of Q_BuscaAjudanteRomaneio, which the caller must have
    // opened; the method neither opens nor moves it.
    Busca b;
    b.recurso = recurso;
    b.inicio = QStringLiteral("Buscando Ajudante");
    b.chave = Valor(*Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador");
    b.identificador = QStringLiteral("BuscarAjudante Romaneio:") + vSequencialRomaneio.texto();
    b.chaveLog = entidade;
    b.encontrado = QStringLiteral("Ajudante encontrado, iniciando atualização do ajudante");
    b.corEncontrado = kCorMonitoramentoProgresso;
    b.textoFalha = QStringLiteral("Atenção! Falha na Busca do Ajudante - ");
    // Every reply is logged, even one without an id or with a bad status, because the row is
    // written before either is examined.
    b.logAntesDeJulgar = true;
    // The assistant's outcome must not replace the text the other steps left in vMsgRetorno.
    b.mudaMensagem = false;
    b.grava = gravaPessoa(entidade);
    if (!busca(*this, b, idApi)) {
        exibirLog(QStringLiteral("Ajudante não encontrado, iniciando inclusão do ajudante"),
                  kCorMonitoramentoSucesso);
        EnviarAjudante(QStringLiteral("EnviarAjudante"), idApi);
    }
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::EnviarAjudante(const QString& recurso, int idApi) {
    const QString entidade = Valor(*Q_BuscaAjudanteRomaneio, "id_entidade_entregador");
    Registro g;
    g.recurso = recurso;
    g.inicio = QStringLiteral("Enviando ajudante");
    g.corpo = registro(
        "ajudante", {{"cpf_ajudante", Valor(*Q_BuscaAjudanteRomaneio, "cpf_cnpj_entregador").toStdString()},
                     {"nome", Valor(*Q_BuscaAjudanteRomaneio, "entregador_nome").toStdString()}});
    // The assistant's id is expected under codigo_embarcador; a reply without that key counts as a
    // rejection.
    g.chaveId = QStringLiteral("codigo_embarcador");
    g.identificador = QStringLiteral("EnviarAjudante Romaneio: ") + vSequencialRomaneio.texto();
    g.chaveLog = entidade;
    g.sucesso = QStringLiteral("Ajudante enviado com sucesso!");
    g.textoFalha = QStringLiteral("Atenção! Falha no Envio do Ajudante - ");
    // A refused assistant does not set vErro, and with mudaMensagem off the message stays as well.
    // The refusal is left to the screen and the log.
    g.recusaMarcaErro = false;
    g.logAntesDeJulgar = true;
    g.mudaMensagem = false;
    g.grava = gravaPessoa(entidade);
    return registra(*this, g, idApi);
}

// Opens the manifest's trip query and looks its carrier up by tax id. Like the driver's search it
// returns true after either path, so a refusal has to be read from vErro.
bool TF_IntegracaoMonitoramentoViagens::BuscarTransportador(const QString& recurso, int idApi) {
    // Closed first, so that the opening below runs the SQL again with this manifest's parameters
    // instead of keeping an earlier result.
    Q_InserirViagemTrafegus->Close();
    // In this SQL a company of 0 lifts the company filter and the manifest number alone decides.
    Q_InserirViagemTrafegus->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(vCodigoEmpresa);
    Q_InserirViagemTrafegus->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
        .SetAsChave(vSequencialRomaneio);
    Q_InserirViagemTrafegus->Open();
    const QString documento = Valor(*Q_InserirViagemTrafegus, "documento_transportador");
    Busca b;
    b.recurso = recurso;
    b.inicio = QStringLiteral("Buscando Transportador");
    b.chave = documento;
    b.identificador = QStringLiteral("BuscarTransportador Romaneio: ") + vSequencialRomaneio.texto();
    b.chaveLog = documento;
    b.encontrado = QStringLiteral("Transportador encontrado");
    // No function to store the id is set: the carrier's id is not kept locally, and later messages
    // name the carrier by its tax id.
    b.textoFalha = QStringLiteral("Atenção! Falha na Busca do Transportador - ");
    if (!busca(*this, b, idApi)) {
        exibirLog(QStringLiteral("Transportador não encontrado, iniciando inclusão do transportador"),
                  kCorMonitoramentoSucesso);
        EnviarTransportador(QStringLiteral("EnviarTransportador"), idApi);
    }
    return true;
}

// Relies on Q_InserirViagemTrafegus as BuscarTransportador left it, open on the manifest's row, so
// it cannot be called on its own before that.
bool TF_IntegracaoMonitoramentoViagens::EnviarTransportador(const QString& recurso, int idApi) {
    const QString documento = Valor(*Q_InserirViagemTrafegus, "documento_transportador");
    const std::string nome = Valor(*Q_InserirViagemTrafegus, "razao_social").toStdString();
    Registro g;
    g.recurso = recurso;
    g.inicio = QStringLiteral("Enviando Transportador");
    // One name fills both "nome" and "razao_social", and the person type is fixed to "pjur" for
    // every carrier.
    g.corpo = registro("transportador", {{"documento_transportador", documento.toStdString()},
                                         {"tipo_pessoa", "pjur"},
                                         {"nome", nome},
                                         {"razao_social", nome}});
    g.chaveId = QStringLiteral("codigo_transportador");
    g.identificador = QStringLiteral("EnviarTransportador Romaneio: ") + vSequencialRomaneio.texto();
    g.chaveLog = documento;
    g.sucesso = QStringLiteral("Transportador enviado com sucesso!");
    g.textoFalha = QStringLiteral("Atenção! Falha no Envio do Transportador - ");
    return registra(*this, g, idApi);
}

} // namespace integrations
