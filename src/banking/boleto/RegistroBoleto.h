#pragma once
// The client of the slip-registration service (REST and JSON): it registers the receivable titles
// of invoiced sales as slips and records each slip's id at the service on its title, fetches each
// registered title's slip PDF and stores it with the title, and prints or opens one PDF holding
// the slips of a set of titles. Headless: messages go through a Perguntador, progress lines to a
// log sink, so the console and the receivables screens bring their own boxes.
//
// Every request carries "application/json" and the headers cnpj-sh, token-sh and cnpj-cedente from
// the settings; bodies are JSON written without escapes in Windows-1252. The token never appears
// in a message or a log line: an error text or a reply shown to the user has it masked.

#include "banking/boleto/DadosParaJSON.h"

#include "platform/core/Decimal.h"
#include "platform/net/Http.h"

#include <QColor>
#include <QStringList>
#include <chrono>
#include <functional>

class QTextEdit;

namespace os {
class Settings;
}

namespace xelpa {
class Perguntador;
}

namespace boleto {

// The client's settings (per-user configuration, key "Software\Tramonel\PlugBoleto"): the two
// base addresses, the software house's tax id and token, the assignor's tax id; the fixed waits
// between a print request and the fetch of its PDF (5000 ms per title when storing, 6000 ms when
// printing) are settings too, so that a test makes them short.
struct ConfiguracaoPlugBoleto {
    QString UrlBasePlugBoleto;
    QString UrlBaseImpressaoPlugBoleto;
    QString CnpjSoftwareHousePlugBoleto;
    QString TokenSoftwareHousePlugBoleto;
    QString CnpjCedentePlugBoleto;
    std::chrono::milliseconds esperaPdf{5000};
    std::chrono::milliseconds esperaImpressao{6000};
    std::chrono::milliseconds tempoConexao{10000};
    std::chrono::milliseconds tempoLimite{30000};
    // Called now and then while a request or a wait blocks (a screen repaints); must not throw.
    std::function<void()> aoEsperar;
};

// The key path of the settings and the reader ("EsperaPdfPlugBoleto" and
// "EsperaImpressaoPlugBoleto" in milliseconds; a missing or unreadable wait keeps its default).
QString ChaveConfiguracaoPlugBoleto();
ConfiguracaoPlugBoleto LeConfiguracaoPlugBoleto(const os::Settings& settings);

// A configured HTTP client (CriarClientePlugBoleto). A setting left empty raises core::Exception
// naming it when the client is made.
class ClientePlugBoleto {
public:
    explicit ClientePlugBoleto(ConfiguracaoPlugBoleto configuracao);

    const ConfiguracaoPlugBoleto& Configuracao() const { return m_c; }
    // A request to the base address + path, with the content type and the three headers; the
    // reply's status is the caller's to read (no HttpError for an error status).
    net::HttpRequest Pedido(const QByteArray& metodo, const QString& url, const QByteArray& corpo = {}) const;
    net::HttpResponse Envia(const QByteArray& metodo, const QString& url, const QByteArray& corpo = {}) const;
    // The text with the token masked, for every message and log line that may echo a reply.
    QString SemCredenciais(const QString& texto) const;
    // Blocks for the wait, calling aoEsperar at least every 50 ms.
    void Espera(std::chrono::milliseconds espera) const;

private:
    ConfiguracaoPlugBoleto m_c;
};
ClientePlugBoleto CriarClientePlugBoleto(const ConfiguracaoPlugBoleto& configuracao);

// A progress line in its colour (black steps, green success, red failure); empty for no log box.
using LogPlugBoleto = std::function<void(const QString& texto, const QColor& cor)>;
// The log box of a screen: the colour set, bold unless black, the line added, the box focused when
// it can take the focus.
void ExibirLogPlugBoleto(QTextEdit* log, const QString& texto, const QColor& cor);

// One fetched slip PDF on its way to the title's stored slips.
struct TDadosBoleto {
    qint64 sequencialTitulo = 0; // SEQUENCIAL_TITULO_RECEBER
    core::Decimal valorBoleto;   // the title's VALOR
    QString nomeArquivo;
    QString origem;
    QString justificativa;
    QByteArray arquivoBoleto; // the PDF as received
};

// ------------------------------------------------------------------ JSON of the requests

// The slip objects of every row of the titles dataset, from its first row (it ends on its last):
// the 58 entries of the slip map and up to eight messages "TituloMensagem01".."08" cut from the
// observation (reopened for each title) after its tags were replaced.
nlohmann::ordered_json MontarJsonBoletos(db::DataSet& titulos, const MapaCampos& mapa,
                                         db::DataSet& observacao);
// The print request over the current row: the print map's entry and "Boletos", the ids as texts.
nlohmann::ordered_json MontarJsonImpressao(const db::DataSet& titulos, const MapaCampos& mapa,
                                           const QStringList& ids);
// The slip messages of one observation text: its carriage returns and line feeds removed, one
// message per sentence up to and including its ".", trimmed, cut to 70 characters and without
// accents; at most eight, and nothing after the last ".".
QStringList MensagensBoleto(const QString& observacao);
// The JSON text as the service receives it: compact, without escapes, in Windows-1252.
QByteArray CorpoJson(const nlohmann::ordered_json& json);

// ------------------------------------------------------------------ the database

// The collection account's TIPO_REMESSA; empty when there is no such account.
QString BuscarTipoRemessa(const QVariant& sequencialContaCorrente);
// The title's service id and remittance type, written at once in a unit of work of its own.
void AtualizarIntegracaoTitulo(const QString& idIntegracao, qint64 sequencialTitulo,
                               const QString& tipoRemessa);
// The title has no stored slip.
bool TituloSemBoletoGravado(qint64 sequencialTitulo);
// Stores the fetched PDF as one slip row of the title, at once: ORIGEM "M" for "FINANCEIRO" and
// "A" for "GESTAO_VENDAS" with the justification, neither for any other system. Raises the
// database's error.
void GravarBoletoTitulo(const TDadosBoleto& dados, const QString& sistema, const QString& justificativa);

// A slip status (upper case) for which the service hands out the PDF: SALVO, EMITIDO, REGISTRADO
// and LIQUIDADO; not FALHA, REJEITADO, BAIXADO or any status the client does not know.
bool SituacaoPermiteImpressao(const QString& situacao);

// ------------------------------------------------------------------ the three operations

// Registers one slip per title row and records its service id and the account's remittance type
// on the title. The titles dataset has the slip map's columns (a missing one is sent empty) and
// SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO, SEQ_CONTA_CORRENTE_DEFAULT, DESCONTO_ABATIMENTO,
// VALOR_MULTA and DIAS_PROTESTO; the observation dataset has OBSERVACAO_BOLETO and is reopened for
// each title (its parameters follow the current title). Every title that is not registered is
// reported: to the log (red) when there is one, else in a warning. An error other than an answer
// of the service (no connection, a reply that is no JSON) ends the run and is raised, after the
// lines gathered so far went to the log; titles already updated keep their id.
void IncluirBoletosPlugBoleto(const ClientePlugBoleto& cliente, db::DataSet& titulos, db::DataSet& observacao,
                              const LogPlugBoleto& log, xelpa::Perguntador& perguntador);

// Fetches the slip PDF of every title row with an ID_INTEGRACAO_PLUGBOLETO and stores it (context
// "E-DOC": only for a title without a stored slip, which is not asked for at all; context
// "TITULOS_RECEBER": always). A slip in failure ends the run with the service's reason; a refused
// insert or a reply that is no PDF is told and the next title follows; HTTP and parsing errors are
// raised.
void GerarPdfBoletosPlugBoleto(const ClientePlugBoleto& cliente, db::DataSet& titulos, const QString& sistema,
                               const QString& contexto, const QString& justificativa,
                               xelpa::Perguntador& perguntador);

// How the printed file reaches the desktop; empty members take the operating system's.
struct EntregaArquivo {
    std::function<bool(const QString&)> imprimir;
    std::function<bool(const QString&)> abrir;
};

// Fetches one PDF with the slips of every title row that has a service id and may be printed,
// saves it as "TRAMONELPlugBoleto.pdf" (after the folder text when one is given, else in the
// session's private folder) and prints it ("Print") or opens it ("Open"); any other action only
// leaves the file. Returns the file written, empty when nothing was. Every failure is told (log or
// warning); errors other than the service's answers are raised.
QString ImprimirBoletosPlugBoleto(const ClientePlugBoleto& cliente, db::DataSet& titulos, const QString& acao,
                                  const LogPlugBoleto& log, const QString& pasta,
                                  xelpa::Perguntador& perguntador, const EntregaArquivo& entrega = {});

} // namespace boleto
