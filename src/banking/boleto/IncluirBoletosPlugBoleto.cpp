// Registering the slips of the titles, one request per title.

#include "banking/boleto/FMXUtils.h"
#include "banking/boleto/PlugBoletoInterno.h"
#include "banking/boleto/RegistroBoleto.h"

#include "framework/Perguntador.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace boleto {

using nlohmann::ordered_json;

namespace {

// What the run tells: with a log box, the error lines and then the success lines at the end; without
// one, each failure in a warning at once.
class RelatoInclusao {
public:
    // Keeps references, not copies: the log and the asker must outlive the report.
    RelatoInclusao(const LogPlugBoleto& log, xelpa::Perguntador& perguntador)
        : m_log(log)
        , m_perguntador(perguntador) {}

    bool TemLog() const { return bool(m_log); }
    // Held back until Despeja, unlike Aviso, which tells its text at once whether or not there is
    // a log box.
    void Erro(const QStringList& linhas) { m_erros << linhas; }
    void Sucesso(const QString& linha) { m_sucessos << linha; }
    void Aviso(const QString& texto, ui::MsgDlgType tipo = ui::mtWarning) {
        m_perguntador.Avisa(texto, tipo);
    }
    // The lines gathered go to the log box (also when the run ends on an error).
    void Despeja() {
        // Without a log box the gathered lines are never shown; success lines are gathered all the
        // same, so such a run says nothing about the titles that went through.
        if (!m_log)
            return;
        if (!m_erros.isEmpty())
            m_log(m_erros.join(u'\n'), QColor(Qt::red));
        if (!m_sucessos.isEmpty())
            m_log(m_sucessos.join(u'\n'), QColor(Qt::darkGreen));
        // Emptied so that a second call does not write the same lines again.
        m_erros.clear();
        m_sucessos.clear();
    }

private:
    const LogPlugBoleto& m_log;
    xelpa::Perguntador& m_perguntador;
    QStringList m_erros, m_sucessos;
};

// A column the query does not bring reads as an empty text, so a message can still be built
// without it.
QString Coluna(const db::DataSet& ds, const char* nome) {
    const db::Field* f = ds.FindField(QLatin1String(nome));
    return f ? f->AsString() : QString();
}

// The failure text of a 200 reply without success: the JSON of its errors without braces.
QString TextoDaFalha(const ordered_json& resposta, const QByteArray& corpo) {
    // When the reply lacks this path, the whole body becomes the failure text, so the user still
    // gets something to go by.
    const ordered_json* erros = Caminho(resposta, {"_dados", "_falha", size_t(0), "_erro", "erros"});
    const QString texto =
        erros ? QString::fromStdString(erros->dump(-1, ' ', false, ordered_json::error_handler_t::replace))
              : TextoResposta(corpo);
    // The braces go only after the text is decoded, so those that come out of the decoding are
    // removed too.
    QString r = RelidoComoUtf8(TFMXUtils::ReplaceHexToString(texto));
    r.remove(u'{');
    r.remove(u'}');
    return r;
}

// The 200 reply of one title: its id recorded on the title, or the failure told.
void RespostaSucesso(const ClientePlugBoleto& cliente, const db::DataSet& titulos, const QByteArray& corpo,
                     RelatoInclusao& relato) {
    // The row the cursor stands on must be the title this reply answers: both the message and the
    // recording below read it.
    const QString nossoNumero = Coluna(titulos, "NUMERO_TITULO_BANCO");
    const ordered_json resposta = LeJson(corpo);
    const ordered_json* sucesso = Caminho(resposta, {"_dados", "_sucesso"});
    // Each request carries one slip, so only the first success entry counts. A missing, empty or
    // blank id leaves this empty, and the title is then treated as failed despite the 200.
    const QString id = sucesso && sucesso->is_array() && !sucesso->empty()
                           ? TextoJson(Caminho(*sucesso, {size_t(0), "idintegracao"})).trimmed()
                           : QString();
    if (id.isEmpty()) {
        const QString erro =
            QStringLiteral("Ocorreu um erro:") + cliente.SemCredenciais(TextoDaFalha(resposta, corpo));
        if (relato.TemLog())
            relato.Erro({erro});
        else
            relato.Aviso(QStringLiteral(" Boleto ") + nossoNumero + QStringLiteral(" não Gerado. ") + erro);
        return;
    }
    // Gathered before the id is recorded: if the recording raises, the log still tells that this
    // slip was accepted.
    relato.Sucesso(QStringLiteral("Boleto com título nosso número ") + nossoNumero +
                   QStringLiteral(" foi incluído."));
    const QString tipoRemessa =
        BuscarTipoRemessa(titulos.FieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).Value());
    AtualizarIntegracaoTitulo(
        id, titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsLargeInt(), tipoRemessa);
}

// Any other status: the title is not registered, and it is told.
void RespostaRecusa(const ClientePlugBoleto& cliente, const db::DataSet& titulos, const net::HttpResponse& r,
                    RelatoInclusao& relato) {
    const QString nossoNumero = Coluna(titulos, "NUMERO_TITULO_BANCO");
    if (r.status == 400) {
        const QString campos =
            QStringLiteral("Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou "
                           "Cedente Convenio Número. Campos Obrigatórios. ");
        if (relato.TemLog())
            relato.Erro({QStringLiteral("Boleto com o título nosso número ") + nossoNumero +
                             QStringLiteral(" não foi incluído. "),
                         campos});
        else
            relato.Aviso(cliente.SemCredenciais(TextoResposta(r.body)), ui::mtInformation);
        // Told in both cases: after the gathered error lines with a log box, as a second message
        // after the reply's own text without one.
        relato.Aviso(
            QStringLiteral(" Boleto ") + nossoNumero +
            QStringLiteral(" não Gerado, Verifique os campos Cedente Conta Número, ") +
            QStringLiteral("Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios."));
        return;
    }
    // Only 403 has a text of its own; a 500, for example, gives "O PlugBoleto respondeu com o
    // código HTTP 500. ".
    const QString motivo =
        r.status == 403 ? QStringLiteral("Número do Banco, Conta e/ou Dígito Verificador Inválidos. ")
                        : QStringLiteral("O PlugBoleto respondeu com o código HTTP %1. ").arg(r.status);
    if (relato.TemLog())
        relato.Erro({QStringLiteral("Boleto com título nosso número ") + nossoNumero +
                         QStringLiteral(" não foi incluído. "),
                     motivo});
    else
        relato.Aviso(QStringLiteral(" Boleto ") + nossoNumero + QStringLiteral(" não Gerado, ") + motivo);
}

} // namespace

// Three titles make three requests, and a refusal of the second does not keep the third from being
// sent; only an exception ends the run early.
void IncluirBoletosPlugBoleto(const ClientePlugBoleto& cliente, db::DataSet& titulos, db::DataSet& observacao,
                              const LogPlugBoleto& log, xelpa::Perguntador& perguntador) {
    // Built for all titles before the first request, so an exception here leaves nothing sent. The
    // loop pairs slips and rows by position: the array must hold one slip per row, in row order,
    // or an id would be recorded on another title.
    const ordered_json boletos = MontarJsonBoletos(titulos, MapaCamposBoleto(), observacao);
    RelatoInclusao relato(log, perguntador);
    // Back to the first row, wherever the building left the cursor, to match the first slip.
    titulos.First();
    try {
        for (const ordered_json& boleto : boletos) {
            // The request body is an array even for a single slip.
            ordered_json lote = ordered_json::array();
            lote.push_back(boleto);
            const net::HttpResponse r = cliente.Envia("POST", UrlInclusao(cliente), CorpoJson(lote));
            if (r.status == 200)
                RespostaSucesso(cliente, titulos, r.body, relato);
            else
                RespostaRecusa(cliente, titulos, r, relato);
            // Moves on only after the reply is handled, in step with the next slip.
            titulos.Next();
        }
    } catch (...) {
        // The outcome of the earlier titles reaches the log box before the exception goes on to
        // the caller; the remaining titles are not sent.
        relato.Despeja();
        throw;
    }
    relato.Despeja();
}

} // namespace boleto
