/*
 * Turns one API call into a row of the integration log. RegistroMascarado masks the request, reply
 * and message texts and fills the record; GravaLog derives the situation and pending flag from the
 * status through SituacaoDoStatus, settles older pending rows of the series, inserts the new row
 * and stamps the resource where due.
 */
#include "integrations/IntegracaoLog.h"

#include "framework/U_XELPA_Banco.h"
#include "integrations/Consultas.h"
#include "platform/db/UnitOfWork.h"

#include <nlohmann/json.hpp>

namespace integrations {

namespace {

const QString kMascara = QStringLiteral("***");

// A key whose value is a credential, whatever its case and separators.
bool chaveSecreta(const std::string& chave) {
    // Lower case without separators lets one list cover many spellings: "Access-Token" becomes
    // "accesstoken", which contains "token". As parts of names match, "token_type" counts as
    // secret too.
    QString k = QString::fromStdString(chave).toLower();
    k.remove(QLatin1Char('_')).remove(QLatin1Char('-'));
    static const char* const partes[] = {"senha",  "password",      "passwd", "token",
                                         "secret", "authorization", "apikey", "credencia"};
    for (const char* p : partes)
        if (k.contains(QLatin1String(p)))
            return true;
    return false;
}

// Changes the value in place. A plain value under a secret key becomes the text "***" whatever its
// type, while objects and arrays are walked through.
void mascaraJson(nlohmann::ordered_json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (chaveSecreta(it.key()) && !it.value().is_structured())
                it.value() = kMascara.toStdString();
            else
                mascaraJson(it.value());
        }
    } else if (j.is_array()) {
        for (auto& e : j)
            mascaraJson(e);
    }
}

} // namespace

// The codes 999 and 10061 lie outside the HTTP ranges, so they reach their own tests. Only 2xx
// gives flag 0; the 404 that RequestJson records for most failures falls in 300 to 414 and is
// pending.
SituacaoIntegracao SituacaoDoStatus(int status) {
    const QString pendencias = QStringLiteral("Integração com pendências");
    if (status >= 200 && status <= 299)
        return {QStringLiteral("Integração Concluida"), QStringLiteral("Integração OK"), 0};
    if (status >= 300 && status <= 414)
        return {QStringLiteral("Integração Pendente (Cliente)"), pendencias, 1};
    if (status >= 500 && status <= 511)
        return {QStringLiteral("Integração Pendente (Servidor)"), pendencias, 1};
    if (status == kStatusFalha)
        return {QStringLiteral("Integração Pendente (Falha)"), pendencias, 1};
    if (status == kStatusConexaoRecusada)
        return {QStringLiteral("Conexão Recusada (Servidor não está online)"),
                QStringLiteral("Não Houve Integração"), 1};
    return {QStringLiteral("ERRO DESCONHECIDO"), pendencias, 1};
}

QString MascaraSegredos(const QString& texto, const QStringList& segredos) {
    QString saida = texto;
    // A text that is not JSON is discarded without an exception and gets only the literal
    // replacement below.
    const auto j = nlohmann::ordered_json::parse(texto.toStdString(), nullptr, false);
    if (!j.is_discarded() && j.is_structured()) {
        auto copia = j;
        mascaraJson(copia);
        // The text is rebuilt only when something was masked, so other replies keep their own
        // spacing and layout.
        if (copia != j)
            saida = QString::fromStdString(copia.dump());
    }
    for (const QString& s : segredos)
        if (s.size() >= 3) // a one- or two-letter secret would mask ordinary text
            saida.replace(s, kMascara);
    return saida;
}

// An empty message stays empty because GravaLog reads that as a request to store the reply text.
// The time and the two switches keep their defaults; a caller wanting others sets them on the
// returned record before logging it.
RegistroIntegracao RegistroMascarado(qint64 idRecurso, const QString& identificador, const QString& chave,
                                     int status, const QString& envio, const QString& retorno,
                                     const QString& mensagem, const QStringList& segredos) {
    RegistroIntegracao r;
    r.idRecurso = idRecurso;
    r.identificador = identificador;
    r.chave = chave;
    r.status = status;
    r.jsonEnvio = MascaraSegredos(envio, segredos);
    r.jsonRetorno = MascaraSegredos(retorno, segredos);
    r.mensagem = mensagem.isEmpty() ? QString() : MascaraSegredos(mensagem, segredos);
    return r;
}

core::Chave GravaLog(db::Connection& conexao, const RegistroIntegracao& r) {
    const SituacaoIntegracao s = SituacaoDoStatus(r.status);
    const QString mensagem = r.mensagem.isEmpty() ? r.jsonRetorno : r.mensagem;
    // Drawn ahead of the statements because the update needs the new key before the row exists.
    const core::Chave id = xelpa::ProximaSequencia(QStringLiteral("xelpa_mat.sq_integracao_log"));
    const QString momento = r.momento.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));

    db::UnitOfWork unit(conexao);
    // Earlier pending rows of the series are resolved by this one.
    auto resolve = Consulta(conexao, QStringLiteral(R"(
UPDATE xelpa_mat.integracao_log
   SET id_resolve_integracao = :ID, resolve_integracao = 0
 WHERE id_integracao_recurso = :RECURSO AND id_integracao_log < :ID
   AND identificador = :IDENTIFICADOR AND chave = :CHAVE AND resolve_integracao = 1)"),
                            {{QStringLiteral("ID"), id.valor()},
                             {QStringLiteral("RECURSO"), r.idRecurso},
                             {QStringLiteral("IDENTIFICADOR"), r.identificador},
                             {QStringLiteral("CHAVE"), r.chave}});
    // With pending rows 10 and 12 and new key 15, both get id_resolve_integracao 15 and flag 0.
    // This happens even if the new call failed as well: row 15 then carries the pending flag for
    // the series.
    bool resolveu = false;
    if (r.resolveSerie) {
        resolve->ExecSQL();
        resolveu = resolve->RowsAffected() > 0;
    }

    Consulta(conexao, QStringLiteral(R"(
INSERT INTO xelpa_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log, identificador,
       chave, situacao, json_envio, json_retorno, mensagem_retorno, resolve_integracao)
VALUES (:ID, :RECURSO, CAST(:MOMENTO AS timestamp(0)), :IDENTIFICADOR, :CHAVE, :SITUACAO, :ENVIO, :RETORNO,
        :MENSAGEM, :PENDENTE))"),
             {{QStringLiteral("ID"), id.valor()},
              {QStringLiteral("RECURSO"), r.idRecurso},
              {QStringLiteral("MOMENTO"), momento},
              {QStringLiteral("IDENTIFICADOR"), r.identificador},
              {QStringLiteral("CHAVE"), r.chave},
              {QStringLiteral("SITUACAO"), s.situacao},
              {QStringLiteral("ENVIO"), r.jsonEnvio},
              {QStringLiteral("RETORNO"), r.jsonRetorno},
              {QStringLiteral("MENSAGEM"), mensagem},
              {QStringLiteral("PENDENTE"), s.pendente}})
        ->ExecSQL();

    // The pointer receives the same time, cut to whole seconds, as the new row.
    if (!resolveu && r.carimbaRecurso)
        Consulta(conexao, QStringLiteral(R"(
UPDATE xelpa_mat.integracao_recurso SET ponteiro_integracao = :MOMENTO, ultima_mensagem = :ULTIMA
 WHERE id_integracao_recurso = :RECURSO)"),
                 {{QStringLiteral("MOMENTO"), momento},
                  {QStringLiteral("ULTIMA"), s.ultimaMensagem},
                  {QStringLiteral("RECURSO"), r.idRecurso}})
            ->ExecSQL();
    // Commit comes last so that the resolved rows, the new row and the stamp take effect together.
    unit.Commit();
    return id;
}

} // namespace integrations
