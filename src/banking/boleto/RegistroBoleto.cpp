/*
 * Holds the HTTP side of the slip service: settings are read, checked once when the client is
 * built, and then used for each request. The address functions build on the client's cleaned base
 * addresses, and the callers pass the result to Envia. Replies come back whatever their status, so
 * judging them is left to the callers. The rest are helpers for those callers: the blocking wait,
 * the token mask, the log box writer, the body encoding and the list of printable statuses.
 */
#include "banking/boleto/RegistroBoleto.h"

#include "banking/boleto/PlugBoletoInterno.h"
#include "platform/core/Exception.h"
#include "platform/os/Settings.h"
#include "platform/text/Windows1252.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <thread>

namespace boleto {

QString ChaveConfiguracaoPlugBoleto() {
    return QStringLiteral("Software\\Tramonel\\PlugBoleto");
}

ConfiguracaoPlugBoleto LeConfiguracaoPlugBoleto(const os::Settings& settings) {
    // The separator is added here, so a setting is read at a path such as
    // "Software\Tramonel\PlugBoleto\EsperaPdfPlugBoleto".
    const QString chave = ChaveConfiguracaoPlugBoleto() + QLatin1Char('\\');
    const auto texto = [&](const char* nome) {
        return settings.ReadString(chave + QLatin1String(nome)).trimmed();
    };
    const auto espera = [&](const char* nome, std::chrono::milliseconds padrao) {
        // "250" gives 250 ms and "0" means no wait at all; an empty text, "abc" or "-1" keeps the
        // default.
        bool ok = false;
        const qint64 ms = texto(nome).toLongLong(&ok);
        return ok && ms >= 0 ? std::chrono::milliseconds(ms) : padrao;
    };
    ConfiguracaoPlugBoleto c;
    c.UrlBasePlugBoleto = texto("UrlBasePlugBoleto");
    c.UrlBaseImpressaoPlugBoleto = texto("UrlBaseImpressaoPlugBoleto");
    c.CnpjSoftwareHousePlugBoleto = texto("CnpjSoftwareHousePlugBoleto");
    c.TokenSoftwareHousePlugBoleto = texto("TokenSoftwareHousePlugBoleto");
    c.CnpjCedentePlugBoleto = texto("CnpjCedentePlugBoleto");
    // The default passed in is the member's own initial value, still untouched at this point. The
    // two request time limits and aoEsperar are not read from the settings.
    c.esperaPdf = espera("EsperaPdfPlugBoleto", c.esperaPdf);
    c.esperaImpressao = espera("EsperaImpressaoPlugBoleto", c.esperaImpressao);
    return c;
}

// ------------------------------------------------------------------ the client

ClientePlugBoleto::ClientePlugBoleto(ConfiguracaoPlugBoleto configuracao)
    : m_c(std::move(configuracao)) {
    // The pointers go to m_c because the parameter has already been moved from. The order of the
    // table decides which missing setting is named when there are several.
    const std::pair<const char*, const QString*> exigidas[] = {
        {"UrlBasePlugBoleto", &m_c.UrlBasePlugBoleto},
        {"UrlBaseImpressaoPlugBoleto", &m_c.UrlBaseImpressaoPlugBoleto},
        {"CnpjSoftwareHousePlugBoleto", &m_c.CnpjSoftwareHousePlugBoleto},
        {"TokenSoftwareHousePlugBoleto", &m_c.TokenSoftwareHousePlugBoleto},
        {"CnpjCedentePlugBoleto", &m_c.CnpjCedentePlugBoleto}};
    for (const auto& [nome, valor] : exigidas)
        if (valor->trimmed().isEmpty())
            throw core::Exception(
                QStringLiteral("Atenção! A configuração %1 do PlugBoleto não foi informada.")
                    .arg(QLatin1String(nome)));
    // The paths added later begin with "/", so trailing ones are dropped: a base ending in "//"
    // would otherwise give "///api/v1/boletos".
    while (m_c.UrlBasePlugBoleto.endsWith(u'/'))
        m_c.UrlBasePlugBoleto.chop(1);
    while (m_c.UrlBaseImpressaoPlugBoleto.endsWith(u'/'))
        m_c.UrlBaseImpressaoPlugBoleto.chop(1);
}

ClientePlugBoleto CriarClientePlugBoleto(const ConfiguracaoPlugBoleto& configuracao) {
    return ClientePlugBoleto(configuracao);
}

net::HttpRequest ClientePlugBoleto::Pedido(const QByteArray& metodo, const QString& url,
                                           const QByteArray& corpo) const {
    net::HttpRequest q;
    q.method = metodo;
    q.url = url;
    q.body = corpo;
    q.headers = {{"Content-Type", "application/json"},
                 {"cnpj-sh", m_c.CnpjSoftwareHousePlugBoleto.toUtf8()},
                 {"token-sh", m_c.TokenSoftwareHousePlugBoleto.toUtf8()},
                 {"cnpj-cedente", m_c.CnpjCedentePlugBoleto.toUtf8()}};
    q.connectTimeout = m_c.tempoConexao;
    q.timeout = m_c.tempoLimite;
    // Error statuses come back as replies instead of exceptions; ExigeSucesso and
    // RelatoImpressao::Recusada rely on this to read status and body themselves.
    q.statusIsError = false;
    q.onWait = m_c.aoEsperar;
    return q;
}

net::HttpResponse ClientePlugBoleto::Envia(const QByteArray& metodo, const QString& url,
                                           const QByteArray& corpo) const {
    return net::Send(Pedido(metodo, url, corpo));
}

QString ClientePlugBoleto::SemCredenciais(const QString& texto) const {
    QString r = texto;
    const QString token = m_c.TokenSoftwareHousePlugBoleto.trimmed();
    // An empty search text would match at every position and scatter the mask through the message.
    // The match ignores case, so a token echoed in another case is masked too.
    if (!token.isEmpty())
        r.replace(token, QStringLiteral("********"), Qt::CaseInsensitive);
    return r;
}

void ClientePlugBoleto::Espera(std::chrono::milliseconds espera) const {
    // The steady clock keeps the wait right when the system time is changed meanwhile. A wait of 0
    // returns at once without calling aoEsperar.
    const auto fim = std::chrono::steady_clock::now() + espera;
    for (auto agora = std::chrono::steady_clock::now(); agora < fim;
         agora = std::chrono::steady_clock::now()) {
        if (m_c.aoEsperar)
            m_c.aoEsperar();
        // Sleeps in slices so that aoEsperar gets its turn: 120 ms becomes about 50, 50 and 20,
        // the last slice being cut to what is left.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(fim - agora, std::chrono::milliseconds(50)));
    }
}

// ------------------------------------------------------------------ log box, body, statuses

void ExibirLogPlugBoleto(QTextEdit* log, const QString& texto, const QColor& cor) {
    if (!log)
        return;
    // The order matters: the new paragraph takes its format from the cursor, so the cursor goes to
    // the end first, then colour and weight are set, and only then is the text appended.
    QTextCursor fim = log->textCursor();
    fim.movePosition(QTextCursor::End);
    log->setTextCursor(fim);
    log->setTextColor(cor);
    log->setFontWeight(cor == QColor(Qt::black) ? QFont::Normal : QFont::Bold);
    log->append(texto);
    // A hidden or disabled box, or one that takes no focus, leaves the focus where it is.
    if (log->isVisible() && log->isEnabled() && log->focusPolicy() != Qt::NoFocus)
        log->setFocus();
}

QByteArray CorpoJson(const nlohmann::ordered_json& json) {
    const std::string utf8 = json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return text::ToWindows1252(QString::fromStdString(utf8));
}

bool SituacaoPermiteImpressao(const QString& situacao) {
    static const QStringList permitidas{QStringLiteral("SALVO"), QStringLiteral("EMITIDO"),
                                        QStringLiteral("REGISTRADO"), QStringLiteral("LIQUIDADO")};
    // Spaces and case do not matter here: " salvo " is allowed. An empty or unknown status is
    // refused, so a new status of the service must be added to the list before its slips print.
    return permitidas.contains(situacao.trimmed().toUpper());
}

} // namespace boleto

// ------------------------------------------------------------------ addresses

namespace boleto {

namespace {

QString Codificado(const QString& valor) {
    // Percent-encoding yields plain ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

} // namespace

QString UrlConsultaBoletos(const ClientePlugBoleto& cliente, const QStringList& ids) {
    QStringList codificados;
    // Each id is encoded before joining, so a comma inside one cannot be taken for a separator:
    // "a1" and "b,2" become "a1,b%2C2".
    for (const QString& id : ids)
        codificados << Codificado(id);
    return cliente.Configuracao().UrlBasePlugBoleto + QStringLiteral("/api/v1/boletos?IdIntegracao=") +
           codificados.join(u',');
}

// Asks about a single slip; PdfDoBoleto reads the reason from the first entry of the reply.
QString UrlDetalheFalha(const ClientePlugBoleto& cliente, const QString& id) {
    return cliente.Configuracao().UrlBasePlugBoleto + QStringLiteral("/api/v1/boletos?idIntegracao=") +
           Codificado(id);
}

QString UrlInclusao(const ClientePlugBoleto& cliente) {
    return cliente.Configuracao().UrlBasePlugBoleto + QStringLiteral("/api/v1/boletos/lote");
}

QString UrlPedidoImpressao(const ClientePlugBoleto& cliente) {
    return cliente.Configuracao().UrlBasePlugBoleto + QStringLiteral("/api/v1/boletos/impressao/lote");
}

// The print is requested at the main base address but fetched from the printing one, which is a
// setting of its own.
QString UrlLoteImpressao(const ClientePlugBoleto& cliente, const QString& protocolo) {
    return cliente.Configuracao().UrlBaseImpressaoPlugBoleto +
           QStringLiteral("/api/v1/boletos/impressao/lote/") + Codificado(protocolo);
}

} // namespace boleto
