/*
 * Performs one HTTP exchange with libcurl and reports failures as HttpError. Send checks the
 * address and headers before any traffic, sets up an easy handle and drives it through a multi
 * handle, so that the caller's onWait can run while the reply is pending. Two callbacks fill the
 * response, and falha sorts curl's result codes into error kinds. Messages name the server only in
 * the shortened form that EnderecoVisivel gives.
 */
#include "platform/net/Http.h"

#include <QFile>
#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace net {

namespace {

// curl_global_init has to come before other libcurl calls; call_once makes concurrent first
// callers wait until it is done.
void iniciaCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct LiberaEasy {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct LiberaMulti {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, LiberaEasy>;
using Multi = std::unique_ptr<CURLM, LiberaMulti>;
using Lista = std::unique_ptr<curl_slist, LiberaLista>;

// The easy handle stays in the multi handle only while the transfer runs.
class Transferencia {
public:
    Transferencia(CURLM* multi, CURL* easy)
        : m_multi(multi)
        , m_easy(easy) {
        curl_multi_add_handle(m_multi, m_easy);
    }
    // Runs on exceptions too, such as one thrown by onWait, so the easy handle has left the multi
    // handle before either is freed.
    ~Transferencia() { curl_multi_remove_handle(m_multi, m_easy); }
    Transferencia(const Transferencia&) = delete;
    Transferencia& operator=(const Transferencia&) = delete;

private:
    CURLM* m_multi;
    CURL* m_easy;
};

size_t recebeCorpo(char* data, size_t size, size_t n, void* user) {
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * n));
    // Any count other than the one received would make libcurl abort the transfer.
    return size * n;
}

size_t recebeCabecalho(char* data, size_t size, size_t n, void* user) {
    auto* headers = static_cast<QList<HttpHeader>*>(user);
    // libcurl passes one complete header line per call, status line and closing blank line
    // included. The blank line has no colon and is dropped below.
    const QByteArray linha = QByteArray(data, static_cast<qsizetype>(size * n)).trimmed();
    if (linha.startsWith("HTTP/"))
        headers->clear(); // a new reply (after 100 Continue or a redirect) starts its own list
    else if (const qsizetype dois = linha.indexOf(':'); dois > 0)
        headers->append({linha.left(dois).trimmed(), linha.mid(dois + 1).trimmed()});
    return size * n;
}

// A CR or LF would let a value begin another header line, and a NUL would cut the text short,
// because libcurl takes it as a C string.
bool temQuebra(const QByteArray& s) {
    return s.contains('\r') || s.contains('\n') || s.contains('\0');
}

[[noreturn]] void falha(CURLcode code, const QString& endereco, const char* detalhe) {
    // detalhe is curl's error buffer; when curl left it empty, the general text for the code is
    // used.
    const QString causa = QString::fromUtf8(*detalhe ? detalhe : curl_easy_strerror(code));
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        throw HttpError(HttpErrorKind::Refused, QStringLiteral("Conexão recusada por %1.").arg(endereco));
    // Covers both the connection limit and the limit of the whole exchange.
    case CURLE_OPERATION_TIMEDOUT:
        throw HttpError(HttpErrorKind::Timeout,
                        QStringLiteral("Tempo esgotado na comunicação com %1.").arg(endereco));
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        throw HttpError(HttpErrorKind::Resolve, QStringLiteral("Endereço não encontrado: %1.").arg(endereco));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_USE_SSL_FAILED:
        throw HttpError(HttpErrorKind::Tls,
                        QStringLiteral("Falha na conexão segura com %1: %2").arg(endereco, causa));
    case CURLE_URL_MALFORMAT:
    // Send has already checked the scheme of the first address, but a redirect to a scheme other
    // than http or https can still end here.
    case CURLE_UNSUPPORTED_PROTOCOL:
        throw HttpError(HttpErrorKind::InvalidRequest,
                        QStringLiteral("Endereço inválido: %1.").arg(endereco));
    // Takes everything else, a redirect chain that is too long included.
    default:
        throw HttpError(HttpErrorKind::Transport,
                        QStringLiteral("Falha na comunicação com %1: %2").arg(endereco, causa));
    }
}

} // namespace

// When a header is repeated, the first one received wins; a missing one gives an empty array.
QByteArray HeaderValue(const QList<HttpHeader>& headers, const QByteArray& name) {
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Keeps only scheme, host and an explicit port. User information, path and query are left out
// because they can carry credentials or document keys, and the result goes into error messages.
QString EnderecoVisivel(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.scheme().isEmpty() || u.host().isEmpty())
        return QStringLiteral("(endereço inválido)");
    QString s = u.scheme() + QStringLiteral("://") + u.host();
    // port() is -1 when the address names none.
    if (u.port() >= 0)
        s += QLatin1Char(':') + QString::number(u.port());
    return s;
}

HttpResponse Send(const HttpRequest& request) {
    iniciaCurl();
    const QString endereco = EnderecoVisivel(request.url);
    // Strict mode refuses malformed addresses, where the default mode would try to repair them.
    const QUrl url(request.url, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (esquema != u"http" && esquema != u"https"))
        throw HttpError(HttpErrorKind::InvalidRequest,
                        QStringLiteral("Endereço inválido: %1.").arg(endereco));

    Easy easy(curl_easy_init());
    Multi multi(curl_multi_init());
    if (!easy || !multi)
        throw HttpError(HttpErrorKind::Transport,
                        QStringLiteral("Falha na comunicação com %1: sem memória.").arg(endereco));
    CURL* h = easy.get();

    Lista cabecalhos;
    auto acrescenta = [&](const QByteArray& linha) {
        // libcurl copies the line, so a temporary is enough. On failure it returns null and leaves
        // the existing list alone, still owned by cabecalhos.
        curl_slist* nova = curl_slist_append(cabecalhos.get(), linha.constData());
        if (!nova)
            throw HttpError(HttpErrorKind::Transport,
                            QStringLiteral("Falha na comunicação com %1: sem memória.").arg(endereco));
        if (!cabecalhos)
            cabecalhos.reset(nova); // later appends return the same head
    };
    for (const auto& [nome, valor] : request.headers) {
        // A colon in the name would move the point where the name ends and the value begins.
        if (nome.isEmpty() || temQuebra(nome) || nome.contains(':') || temQuebra(valor))
            throw HttpError(HttpErrorKind::InvalidRequest,
                            QStringLiteral("Cabeçalho inválido na requisição a %1.").arg(endereco));
        acrescenta(nome + ": " + valor);
    }
    // A name with nothing after its colon tells libcurl to leave out the header it would add
    // itself.
    acrescenta("Expect:"); // the body goes at once, without waiting for 100 Continue

    const QByteArray urlBytes = url.toEncoded();
    const QByteArray metodo = request.method.toUpper();
    HttpResponse resposta;
    char detalhe[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for timeouts, which is needed when several threads make
    // requests.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    // This limit includes the time spent connecting; libcurl reads 0 as no limit.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, on top of the chain check
    // above.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, QFile::encodeName(request.caFile).constData());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    // Counts only when redirects are followed; a sixth one fails the request.
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // libcurl keeps only the pointer, so the list must outlive the transfer. The same holds for
    // the response, the error buffer and the request body set below.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, recebeCorpo);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta.body);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, recebeCabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &resposta.headers);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detalhe);
    // A GET ignores request.body.
    if (metodo == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        // Only the verb changes here: a PUT is still set up as a POST below, which is what sends
        // the body.
        if (metodo != "POST")
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, metodo.constData());
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // The explicit size lets a body with NUL bytes go out whole, since libcurl would otherwise
        // measure it as a C string.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
    }

    CURLcode resultado = CURLE_OK;
    {
        Transferencia transferencia(multi.get(), h);
        // Starts at 1 to enter the loop; curl_multi_perform then sets it to the number of
        // transfers still running.
        int ativos = 1;
        while (ativos > 0) {
            if (const CURLMcode m = curl_multi_perform(multi.get(), &ativos); m != CURLM_OK)
                throw HttpError(HttpErrorKind::Transport,
                                QStringLiteral("Falha na comunicação com %1: %2")
                                    .arg(endereco, QString::fromUtf8(curl_multi_strerror(m))));
            if (ativos == 0)
                break;
            // Waits for network activity, but at most 50 ms, so onWait keeps being called while
            // the server is silent. An exception from onWait ends the request.
            curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
            if (request.onWait)
                request.onWait();
        }
        int restantes = 0;
        // curl_multi_perform reports only faults of the multi handle; the outcome of the transfer
        // itself comes as a message. It must be read inside this block, because removing the easy
        // handle discards it.
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &restantes))
            if (msg->msg == CURLMSG_DONE)
                resultado = msg->data.result;
    }
    if (resultado != CURLE_OK)
        falha(resultado, endereco, detalhe);

    long status = 0;
    // After redirects this is the status of the last reply.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    resposta.status = static_cast<int>(status);
    // The exception carries status and body, so a caller can still read the server's explanation
    // of, say, a 404. With statusIsError off, the same reply is returned like any other.
    if (request.statusIsError && resposta.status >= 400)
        throw HttpError(
            HttpErrorKind::Status,
            QStringLiteral("%1 respondeu com o estado HTTP %2.").arg(endereco).arg(resposta.status),
            resposta.status, resposta.body);
    return resposta;
}

} // namespace net
