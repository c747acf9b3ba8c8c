// The slip PDFs handed out by the service: one per title stored with it, or one for a set of titles
// printed or opened.

#include "banking/boleto/PlugBoletoInterno.h"
#include "banking/boleto/RegistroBoleto.h"

#include "framework/AnexoArquivo.h"
#include "framework/Perguntador.h"
#include "framework/U_XELPA_Arquivos.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/Desktop.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace boleto {

using nlohmann::ordered_json;

namespace {

// Drives the service's print cycle in two ways over the titles dataset. One walks the rows and
// runs the whole cycle for each title, storing its PDF. The other gathers the ids first and runs
// the cycle once for the set, leaving one file for the desktop. The order is fixed in both: ask
// for the status, request the print, read the protocol from the reply, wait, then fetch by that
// protocol. They differ on an error status: the storing run raises it, while the printing run
// warns and returns an empty name. Both move the dataset's current row, which also feeds the print
// request.
const char* const kFalhaImpressao = "Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. ";

// A reply with an error status raises as the platform's HTTP error (it names only the host).
const net::HttpResponse& ExigeSucesso(const net::HttpResponse& r, const QString& url) {
    // The client hands back error replies as ordinary ones, so without this test an error body
    // would be parsed as data or taken for a PDF. Status 399 passes, 400 raises.
    if (r.status >= 400)
        throw net::HttpError(
            net::HttpErrorKind::Status,
            QStringLiteral("%1 respondeu com o estado HTTP %2.").arg(net::EnderecoVisivel(url)).arg(r.status),
            r.status, r.body);
    return r;
}

net::HttpResponse Exige(const ClientePlugBoleto& cliente, const QByteArray& metodo, const QString& url,
                        const QByteArray& corpo = {}) {
    return ExigeSucesso(cliente.Envia(metodo, url, corpo), url);
}

// A missing column, a Null and a text of spaces all give an empty id, which both operations read
// as "not registered at the service".
QString IdDaLinha(const db::DataSet& titulos) {
    const db::Field* f = titulos.FindField(QStringLiteral("ID_INTEGRACAO_PLUGBOLETO"));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

QString Situacao(const ordered_json& boleto) {
    return TextoJson(Caminho(boleto, {"situacao"})).trimmed().toUpper();
}

QString Protocolo(const QByteArray& corpo) {
    // The parsed reply is a temporary that lives until the end of this statement; that is long
    // enough because TextoJson returns a text of its own, not a pointer into the JSON.
    return TextoJson(Caminho(LeJson(corpo), {"_dados", "protocolo"})).trimmed();
}

// The PDF of one registered slip, or nothing when the slip may not be printed (skipped) or is in
// failure (`falha` set: the run ends).
std::optional<QByteArray> PdfDoBoleto(const ClientePlugBoleto& cliente, const db::DataSet& titulos,
                                      const QString& id, xelpa::Perguntador& perguntador, bool& falha) {
    // The reply is kept in a variable because Caminho returns a pointer into it; `dados` is valid
    // only as long as `consulta` is.
    const ordered_json consulta = LeJson(Exige(cliente, "GET", UrlConsultaBoletos(cliente, {id})).body);
    const ordered_json* dados = Caminho(consulta, {"_dados"});
    // The order of the tests matters: index 0 is read only once the member is known to be a list
    // with an entry. One id was asked for, so the first entry is taken as its slip. An unknown id
    // and a status such as "BAIXADO" both end here as a skip, without a message.
    if (!dados || !dados->is_array() || dados->empty() || !SituacaoPermiteImpressao(Situacao((*dados)[0])))
        return std::nullopt;
    const QByteArray pedido = Exige(cliente, "POST", UrlPedidoImpressao(cliente),
                                    CorpoJson(MontarJsonImpressao(titulos, MapaCamposImpressao(), {id})))
                                  .body;
    // The word is looked for in the whole reply text, in upper case only, and before the protocol
    // is read, so a reply that holds it never reaches the wait and the fetch.
    if (TextoResposta(pedido).contains(QLatin1String("FALHA"))) {
        const ordered_json detalhe = LeJson(Exige(cliente, "GET", UrlDetalheFalha(cliente, id)).body);
        perguntador.Avisa(
            QStringLiteral("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título."),
            ui::mtWarning);
        // The reason is text from the service, so it passes through SemCredenciais before it is
        // shown.
        perguntador.Avisa(
            cliente.SemCredenciais(TextoJson(Caminho(detalhe, {"_dados", size_t(0), "motivo"}))),
            ui::mtError);
        falha = true;
        return std::nullopt;
    }
    const QString protocolo = Protocolo(pedido);
    // Without a protocol there is no address to fetch from. The exception leaves
    // GerarPdfBoletosPlugBoleto too, so the remaining rows are not handled.
    if (protocolo.isEmpty())
        throw core::Exception(
            QStringLiteral("O PlugBoleto não devolveu o protocolo de impressão do boleto %1.").arg(id));
    // The fetch is tried once, after this fixed wait; a reply that is not yet a PDF is caught by
    // the caller's "%PDF-" test.
    cliente.Espera(cliente.Configuracao().esperaPdf);
    return Exige(cliente, "GET", UrlLoteImpressao(cliente, protocolo)).body;
}

} // namespace

void GerarPdfBoletosPlugBoleto(const ClientePlugBoleto& cliente, db::DataSet& titulos, const QString& sistema,
                               const QString& contexto, const QString& justificativa,
                               xelpa::Perguntador& perguntador) {
    const bool console = contexto == u"E-DOC";
    if (!console && contexto != u"TITULOS_RECEBER")
        return; // no other context stores slips
    // The current row is an input of each step below: the id, the value and the print request are
    // read from it, so nothing in the loop may move the dataset.
    for (titulos.First(); !titulos.Eof(); titulos.Next()) {
        const QString id = IdDaLinha(titulos);
        if (id.isEmpty())
            continue;
        const qint64 sequencial =
            titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsLargeInt();
        // From the console a title's slip is stored once: one already stored is not even asked for.
        if (console && !TituloSemBoletoGravado(sequencial))
            continue;
        bool falha = false;
        const std::optional<QByteArray> pdf = PdfDoBoleto(cliente, titulos, id, perguntador, falha);
        // Slips of earlier rows were stored one at a time and stay stored; the rows after this one
        // are not visited.
        if (falha)
            return;
        if (!pdf)
            continue;
        // An error page or a JSON reply can arrive with a success status, so the content is
        // checked by its first bytes before it is stored as the title's slip.
        if (!pdf->startsWith("%PDF-")) {
            perguntador.Avisa(QStringLiteral("O PlugBoleto não devolveu um PDF para o boleto %1.").arg(id),
                              ui::mtError);
            continue;
        }
        TDadosBoleto dados;
        dados.sequencialTitulo = sequencial;
        dados.valorBoleto = titulos.FieldByName(QStringLiteral("VALOR")).AsBCD();
        // Id "A1B2" on 5 March 2024 gives "pb_05-03-2024_A1B2.pdf", which then goes through
        // NomeArquivoValido.
        dados.nomeArquivo =
            ::NomeArquivoValido(QStringLiteral("pb_%1_%2.pdf")
                                    .arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")), id));
        dados.justificativa = justificativa;
        dados.arquivoBoleto = *pdf;
        // Only the insert is guarded: its core::Exception is shown and the next title follows,
        // while an error raised by the fetch above ends the run.
        try {
            GravarBoletoTitulo(dados, sistema, justificativa);
        } catch (const core::Exception& e) {
            perguntador.Avisa(e.Message(), ui::mtError);
        }
    }
}

namespace {

// The printing's failures: told in the log box when there is one, else in a warning.
class RelatoImpressao {
public:
    // Only references are kept, so the log and the Perguntador must outlive this object; here it
    // lives inside one call that holds both.
    RelatoImpressao(const LogPlugBoleto& log, xelpa::Perguntador& perguntador)
        : m_log(log)
        , m_perguntador(perguntador) {}
    void Falha(const QString& texto) {
        if (m_log)
            m_log(texto, QColor(Qt::red));
        else
            m_perguntador.Avisa(texto, ui::mtWarning);
    }
    // An error status of the service: the warning, and the run ends. 400, 401, 403 and 404 are the
    // service's refusals; any other status is named.
    bool Recusada(const net::HttpResponse& r) {
        // Meant to be asked after each request and before the body is read: true means the user
        // was already told and the caller just returns. The warning goes to the Perguntador even
        // when there is a log.
        if (r.status < 400)
            return false;
        // Status 404 shows the fixed sentence alone; status 500 adds "O PlugBoleto respondeu com o
        // código HTTP 500."
        const bool conhecida = r.status == 400 || r.status == 401 || r.status == 403 || r.status == 404;
        m_perguntador.Avisa(
            QString::fromUtf8(kFalhaImpressao) +
                (conhecida ? QString()
                           : QStringLiteral("O PlugBoleto respondeu com o código HTTP %1.").arg(r.status)),
            ui::mtWarning);
        return true;
    }

private:
    const LogPlugBoleto& m_log;
    xelpa::Perguntador& m_perguntador;
};

void EntregaAoDesktop(const QString& arquivo, const QString& acao, const EntregaArquivo& entrega,
                      RelatoImpressao& relato) {
    // The comparison is exact, so "print" does nothing. A delivery that fails is only reported:
    // the file stays and its name is still returned.
    if (acao == u"Print") {
        if (!(entrega.imprimir ? entrega.imprimir(arquivo) : os::PrintFile(arquivo)))
            relato.Falha(QStringLiteral("Não foi possível imprimir o arquivo ") + arquivo);
    } else if (acao == u"Open") {
        if (!(entrega.abrir ? entrega.abrir(arquivo) : os::OpenWithDesktop(arquivo)))
            relato.Falha(QStringLiteral("Não foi possível abrir o arquivo ") + arquivo);
    }
}

} // namespace

QString ImprimirBoletosPlugBoleto(const ClientePlugBoleto& cliente, db::DataSet& titulos, const QString& acao,
                                  const LogPlugBoleto& log, const QString& pasta,
                                  xelpa::Perguntador& perguntador, const EntregaArquivo& entrega) {
    RelatoImpressao relato(log, perguntador);
    const QString nome = QStringLiteral("TRAMONELPlugBoleto.pdf");
    // The folder text is joined as it stands and must bring its own separator: "/tmp/" gives
    // "/tmp/TRAMONELPlugBoleto.pdf".
    const QString arquivo =
        pasta.isEmpty() ? QDir(xelpa::AnexoArquivo::PastaPrivada()).filePath(nome) : pasta + nome;

    // Reopening runs the query again, so ids recorded on the titles since the dataset was opened
    // are seen.
    titulos.Close();
    titulos.Open();
    QStringList ids;
    for (titulos.First(); !titulos.Eof(); titulos.Next())
        if (const QString id = IdDaLinha(titulos); !id.isEmpty())
            ids << id;

    // With no ids nothing is sent; a made-up empty reply takes the same path as a real one and
    // ends in the "Não foi possível solicitar os Boletos" message.
    const net::HttpResponse consulta = ids.isEmpty() ? net::HttpResponse{200, {}, "{\"_dados\":[]}"}
                                                     : cliente.Envia("GET", UrlConsultaBoletos(cliente, ids));
    if (relato.Recusada(consulta))
        return {};
    const ordered_json resposta = LeJson(consulta.body);
    const ordered_json* dados = Caminho(resposta, {"_dados"});
    if (!dados || !dados->is_array() || dados->empty()) {
        relato.Falha(QStringLiteral("Não foi possível solicitar os Boletos"));
        return {};
    }
    QStringList lista, recusados;
    // From here on the ids are those the service returned, not the dataset's. A slip that may not
    // be printed is listed with its status, as in "A1B2 (FALHA)", and does not stop the others.
    for (const ordered_json& boleto : *dados) {
        const QString id = TextoJson(Caminho(boleto, {"idintegracao"})).trimmed();
        if (SituacaoPermiteImpressao(Situacao(boleto)))
            lista << id;
        else
            recusados << id + QStringLiteral(" (") + Situacao(boleto) + u')';
    }
    if (!recusados.isEmpty())
        relato.Falha(QStringLiteral("Boletos em situação que não permite a impressão: ") +
                     recusados.join(QStringLiteral(", ")));
    if (lista.isEmpty())
        return {};

    // The loop above ran past the last row, and the print request reads its mapped entry from the
    // current row, so the dataset is put back on a real one.
    titulos.Last();
    const net::HttpResponse pedido =
        cliente.Envia("POST", UrlPedidoImpressao(cliente),
                      CorpoJson(MontarJsonImpressao(titulos, MapaCamposImpressao(), lista)));
    if (relato.Recusada(pedido))
        return {};
    const QString protocolo = Protocolo(pedido.body);
    if (protocolo.isEmpty()) {
        relato.Falha(QString::fromUtf8(kFalhaImpressao));
        return {};
    }
    cliente.Espera(cliente.Configuracao().esperaImpressao);
    const net::HttpResponse lote = cliente.Envia("GET", UrlLoteImpressao(cliente, protocolo));
    if (relato.Recusada(lote))
        return {};
    // Checked before the file is touched, so a reply that is no PDF leaves the file of an earlier
    // run in place.
    if (!lote.body.startsWith("%PDF-")) {
        relato.Falha(QStringLiteral("O PlugBoleto não devolveu um PDF dos boletos."));
        return {};
    }
    // The name is fixed, so each run replaces the file of the previous one in the same folder.
    QFile::remove(arquivo);
    QFile f(arquivo);
    // A short write, as on a full disk, counts as a failure just like a file that cannot be
    // opened.
    if (!f.open(QIODevice::WriteOnly) || f.write(lote.body) != lote.body.size())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
    // Closed before the hand-over, so that buffered bytes are on disk when another program opens
    // the file.
    f.close();
    EntregaAoDesktop(arquivo, acao, entrega, relato);
    return arquivo;
}

} // namespace boleto
