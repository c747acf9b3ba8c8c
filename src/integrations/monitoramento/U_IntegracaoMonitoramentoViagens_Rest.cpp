// The trip-monitoring form's REST side: the authentication with the stored token's reuse and the
// common steps of a provider operation.

#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"

#include "integrations/Consultas.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/net/Http.h"

#include <QApplication>
#include <QUrl>

namespace integrations {

namespace {

const QString kMsgLoginNaoParametrizado =
    QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração");
const QString kRecursoAutenticacao = QStringLiteral("Authenticate");

// The encoded form is plain ASCII, so reading it back as Latin-1 loses nothing. A value such as
// "a/b c" becomes "a%2Fb%20c" and stays a single path segment.
QString codificado(const QString& valor) {
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

// True for a missing row as well as for an empty user or password. A caller that must tell the
// cases apart tests the optional itself, as Autenticacao and ExecutaOperacao do.
bool semLogin(const std::optional<RecursoMonitoramento>& r) {
    return !r || r->usuario.isEmpty() || r->senha.isEmpty();
}

} // namespace

// Read from the fields at each call, so a text is masked against the password and token held at
// that moment.
QStringList TF_IntegracaoMonitoramentoViagens::segredos() const {
    return {m_senha, accessToken};
}

void TF_IntegracaoMonitoramentoViagens::contextoFalha(int status, const QString& recurso,
                                                      const QString& envio, const QString& identificador) {
    vStatusCode = status;
    vRecurso = recurso;
    vJsonEnvio = MascaraSegredos(envio, segredos());
    vIdentificador = identificador;
}

// A ready-made text wins over the JSON tree. ExecutaOperacao sends this same result, so a handler
// that logs op.Envio() records the body that was built for the request.
QString OperacaoMonitoramento::Envio() const {
    return corpoTexto.isEmpty() ? QString::fromStdString(corpo.dump()) : corpoTexto;
}

QString TF_IntegracaoMonitoramentoViagens::EnderecoOperacao(const QString& recurso,
                                                            const OperacaoMonitoramento& op) {
    QString endereco = recurso;
    // The longer placeholder first: one that begins another never eats into it.
    QList<QPair<QString, QString>> marcadores = op.marcadores;
    // With :id = 5 and :idRoute = 9, replacing :id first would turn /:id/:idRoute into /5/5Route;
    // in descending length it becomes /5/9.
    std::stable_sort(marcadores.begin(), marcadores.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    // Encoding turns a colon inside a value into %3A, so an inserted value cannot form a colon
    // placeholder that a later pass would replace.
    for (const auto& [marcador, valor] : marcadores)
        endereco.replace(marcador, codificado(valor));
    // The key is encoded here, but the query string is appended as it stands: whoever fills
    // op.consulta must have encoded its values.
    return endereco + codificado(op.chave) + op.consulta;
}

// Status and text are stored before the checks that throw, so the catch blocks of requisitaToken
// and ExecutaOperacao can still report what the provider answered. A status below 500 is left for
// the caller to judge, provided the body is empty or a JSON object.
void TF_IntegracaoMonitoramentoViagens::envia(const QString& endereco, const QByteArray& metodo,
                                              const QByteArray& corpo, const QByteArray& tipoCorpo,
                                              const QList<QPair<QByteArray, QByteArray>>& cabecalhos,
                                              RespostaMonitoramento& resposta) const {
    net::HttpRequest pedido;
    pedido.method = metodo;
    pedido.url = endereco;
    pedido.statusIsError = false;
    pedido.followRedirects = true;
    pedido.timeout = TempoLimite;
    // Lets the window repaint while the request waits. User input is held back, so a click cannot
    // start another operation in the middle of this one.
    pedido.onWait = [] {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    pedido.headers = {{"Accept", "application/json"}};
    pedido.headers.append(cabecalhos);
    if (m_autenticador == Autenticador::Basico)
        pedido.headers.append({"Authorization", AutorizacaoBasica(m_usuario, m_senha)});
    else if (m_autenticador == Autenticador::Portador)
        pedido.headers.append({"Authorization", "Bearer " + accessToken.toUtf8()});
    // A GET carries no body.
    if (metodo != "GET") {
        pedido.headers.append({"Content-Type", tipoCorpo});
        pedido.body = corpo;
    }
    const net::HttpResponse r = net::Send(pedido);
    resposta.status = r.status;
    resposta.texto = QString::fromUtf8(r.body);
    // An empty 503 gives the message "503 : Erro HTTP"; otherwise the body itself is the message.
    // A 404 passes this test and reaches the caller.
    if (r.status >= 500)
        throw core::Exception(resposta.texto.isEmpty() ? QStringLiteral("%1 : Erro HTTP").arg(r.status)
                                                       : resposta.texto);
    // An empty reply counts as an empty object, so callers can look up keys without a separate
    // case for it.
    if (resposta.texto.trimmed().isEmpty()) {
        resposta.json = Json::object();
        return;
    }
    // With exceptions turned off, malformed text comes back as a discarded value. The next test
    // then refuses it together with valid JSON that is not an object, such as [1].
    resposta.json = Json::parse(r.body.toStdString(), nullptr, false);
    if (resposta.json.is_discarded() || !resposta.json.is_object())
        throw core::Exception(QStringLiteral("Resposta inválida: ") + resposta.texto);
}

// Prepares the credentials that envia reads, choosing the scheme by layout: T signs each request
// with user and password, P and X need a bearer token, other letters send no authorization. A
// stored token is reused up to and including its validity instant; after that requisitaToken
// fetches a new one.
bool TF_IntegracaoMonitoramentoViagens::Autenticacao(int idApi, const QString& recurso) {
    exibirLog(QStringLiteral("Executando Autenticação"), kCorMonitoramentoProgresso);
    const std::optional<RecursoMonitoramento> r = ParametrosIntegracao(idApi, recurso);
    bool falhou = false;
    // Both checks run before the abort so the operator sees every problem at once. A missing row
    // logs both messages and leaves "Recurso Pendente" as the recorded context; a row without a
    // password logs the first alone.
    if (semLogin(r)) {
        contextoFalha(kStatusSemChamada, kRecursoAutenticacao, {}, QStringLiteral("Autenticação Pendente"));
        exibirLog(kMsgLoginNaoParametrizado, kCorMonitoramentoFalha);
        falhou = true;
    }
    if (!r || r->nome_recurso.compare(recurso, Qt::CaseInsensitive) != 0) {
        contextoFalha(kStatusSemChamada, kRecursoAutenticacao, {}, QStringLiteral("Recurso Pendente"));
        exibirLog(QStringLiteral("Atenção, recurso %1 não parametrizado na API %2, verifique no console de "
                                 "Integração.")
                      .arg(recurso)
                      .arg(idApi),
                  kCorMonitoramentoFalha);
        falhou = true;
    }
    if (falhou)
        core::Abort();
    // Set before any token request, because segredos() takes the password from this field to mask
    // the request's failure texts. Reading r here relies on the abort above not returning.
    m_usuario = r->usuario;
    m_senha = r->senha;
    const QString letra = Layout();
    if (letra == u"T") {
        m_autenticador = Autenticador::Basico;
        return true;
    }
    if (letra != u"P" && letra != u"X") {
        m_autenticador = Autenticador::Nenhum;
        return true;
    }
    // A stored token serves until its own validity.
    if (!r->token.isEmpty() && r->validadeToken.isValid() && QDateTime::currentDateTime() <= r->validadeToken)
        accessToken = r->token;
    else if (!requisitaToken(*r, letra, recurso))
        return false;
    m_autenticador = Autenticador::Portador;
    return true;
}

// Returns true with accessToken filled and saved, or false with vErro set. The caller switches to
// the bearer scheme after a true result.
bool TF_IntegracaoMonitoramentoViagens::requisitaToken(const RecursoMonitoramento& r, const QString& letra,
                                                       const QString& recurso) {
    QByteArray corpo;
    QByteArray tipo;
    QString envio;
    // The form body is encoded field by field, so a password like "a&b" travels as "a%26b" and
    // does not split the form. The text kept for the log is just "{}", which leaves the
    // credentials out of it.
    if (letra == u"X") {
        corpo = "password=" + QUrl::toPercentEncoding(r.senha) +
                "&username=" + QUrl::toPercentEncoding(r.usuario) + "&grant_type=password";
        tipo = "application/x-www-form-urlencoded";
        envio = QStringLiteral("{}");
    } else {
        Json j;
        j["operationCode"] = r.operador.toStdString();
        j["userCode"] = r.usuario.toStdString();
        j["uuid"] = r.senha.toStdString();
        envio = QString::fromStdString(j.dump());
        corpo = envio.toUtf8();
        tipo = "application/json";
    }
    const char* chaveToken = letra == u"X" ? "access_token" : "token";
    const QString chave = vSequencialRomaneio.texto();
    RespostaMonitoramento resposta;
    QString token;
    // Stops envia from attaching an Authorization header left from an earlier login. After a
    // failure the scheme stays at none.
    m_autenticador = Autenticador::Nenhum;
    try {
        envia(r.recurso, "POST", corpo, tipo, {}, resposta);
        if (resposta.json.contains(chaveToken))
            token = TextoJson(resposta.json[chaveToken]).trimmed();
        // A reply that parses but brings no token, for example a 401 with an error object, is sent
        // down the same path as a failed connection.
        if (token.isEmpty())
            throw core::Exception(resposta.texto);
    } catch (const std::exception& e) {
        // The provider's own words are preferred; the exception's text serves when no reply text
        // arrived.
        const QString falha = resposta.texto.isEmpty() ? QString::fromUtf8(e.what()) : resposta.texto;
        contextoFalha(resposta.status, kRecursoAutenticacao, envio,
                      QStringLiteral("Validação Token Pendente"));
        exibirLog(QStringLiteral("Erro ao executar ") + MascaraSegredos(falha, segredos()),
                  kCorMonitoramentoFalha);
        // A failed request leaves the stored token and its validity as they were: the next call
        // asks again.
        GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Atualização Token Falha"), falha, envio,
                           chave, kStatusSemChamada, int(r.id_integracao_api), false);
        vErro = true;
        return false;
    }
    accessToken = token;
    // The validity is counted from this machine's clock, the same clock Autenticacao later
    // compares it with. addSecs takes seconds, hence the factor 60.
    Consulta(
        *db::Connection::Default(),
        QStringLiteral("UPDATE xelpa_mat.integracao_api SET token = :TOKEN, "
                       "validade_token = CAST(:VALIDADE AS timestamp(0)) WHERE id_integracao_api = :API"),
        {{QStringLiteral("TOKEN"), token},
         {QStringLiteral("VALIDADE"), QDateTime::currentDateTime()
                                          .addSecs(kMinutosValidadeToken * 60)
                                          .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
         {QStringLiteral("API"), r.id_integracao_api}})
        ->ExecSQL();
    GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Atualização Token"), resposta.texto, envio, chave,
                       resposta.status, int(r.id_integracao_api));
    return true;
}

// Runs one provider call from parameter check to failure report. The judge returns the operation's
// result or throws to declare it failed; op.fim then decides whether the caller gets false, an
// abort or the exception.
bool TF_IntegracaoMonitoramentoViagens::ExecutaOperacao(
    const OperacaoMonitoramento& op, const std::function<bool(const RespostaMonitoramento&)>& julga) {
    if (!op.inicioAposChecagem && !op.inicio.isEmpty())
        exibirLog(op.inicio, kCorMonitoramentoProgresso);
    const std::optional<RecursoMonitoramento> r = ParametrosIntegracao(vIdApi, op.recurso);
    // With ChecagemRecurso::Aborta the operation stops after the login message. Otherwise a
    // missing row also logs the resource message, and the caller gets false with vErro set.
    if (semLogin(r)) {
        contextoFalha(kStatusSemChamada, op.Recurso(), {}, QStringLiteral("Autenticação Pendente"));
        exibirLog(kMsgLoginNaoParametrizado, kCorMonitoramentoFalha);
        if (op.checagem == ChecagemRecurso::Aborta)
            core::Abort();
        // The lookup ignores case: a row found always bears the name asked for.
        if (!r) {
            contextoFalha(kStatusSemChamada, op.Recurso(), {}, QStringLiteral("Recurso Pendente"));
            exibirLog(QStringLiteral("Atenção, recurso %1 não parametrizado na API %2, verifique no console "
                                     "de Integração.")
                          .arg(op.recurso)
                          .arg(vIdApi),
                      kCorMonitoramentoFalha);
        }
        vErro = true;
        return false;
    }
    if (op.inicioAposChecagem && !op.inicio.isEmpty())
        exibirLog(op.inicio, kCorMonitoramentoProgresso);
    const QString envio = op.Envio();
    RespostaMonitoramento resposta;
    // Kept in the reply so that the judge and the failure report can log the address after its
    // placeholders were filled.
    resposta.endereco = EnderecoOperacao(r->recurso, op);
    try {
        envia(resposta.endereco, op.metodo, envio.toUtf8(), "application/json", op.cabecalhos, resposta);
        // The judge runs inside the try, so an exception from its own database writes or logging
        // is reported just like a failed request.
        return julga(resposta);
    } catch (const std::exception& e) {
        // A step of the judgement that ended silently (an operation it ran) is this one's failure.
        const QString falha = MascaraSegredos(QString::fromUtf8(e.what()), segredos());
        const QString retorno =
            MascaraSegredos(op.textoResposta ? op.textoResposta(resposta) : resposta.texto, segredos());
        contextoFalha(resposta.status, op.Recurso(),
                      op.envioEhEndereco ? QStringLiteral("Apenas url: ") + resposta.endereco : envio,
                      op.identificadorPendente);
        // The exception's text is shown when the reply is empty and the operation has no
        // textoResposta of its own. A refused request with a body therefore shows the body, a lost
        // connection shows the error.
        vJsonRetorno = retorno.isEmpty() && !op.textoResposta ? falha : retorno;
        exibirLog(op.textoFalha + vJsonRetorno + op.fechoFalha, kCorMonitoramentoFalha);
        // Retorna and RetornaComErro both answer false; the second also raises vErro, which
        // callers can test after the call.
        switch (op.fim) {
        case FimFalha::Retorna:
            return false;
        case FimFalha::RetornaComErro:
            vErro = true;
            return false;
        case FimFalha::Aborta:
            core::Abort();
        case FimFalha::Relanca:
            // Passes on the exception being handled, with its original type, after the failure has
            // been recorded and shown.
            throw;
        }
        return false;
    }
}

} // namespace integrations
