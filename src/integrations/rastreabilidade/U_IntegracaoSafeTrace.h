#pragma once
// The meat-traceability export: every order of a load whose client takes part (its own or, through
// the same head-office tax id, another client's ATIVO_SAFE_TRACE) is described in XML (the boxes
// shipped, the lots that filled them and the carcass quarters behind those lots, with their
// slaughter, farm and slaughtering-company data, read from this database or, for quarters received
// from another unit, through that unit's link), stored in XELPA_VEN.SAFETRACE (the load) and
// SAFETRACE_PEDIDO (each order), and handed to the outside traceability library, whose reply marks
// a failure with the word FALHA. A failure leaves the load's record "P" and queues an e-mail
// notice to the company's recipient.
//
// The library is a shared object loaded with dlopen, for each call, from one absolute path: the
// setting kChaveBibliotecaSafeTrace, else DLLSafeTrace.so in the application's folder; its export is
//   const char* envioXML(const char* url, const char* xml, const char* usuario, const char* senha)
// with texts and reply in Windows-1252. Nothing is looked up on a search path.

#include "integrations/viagemsoap/MensagemSoap.h"
#include "platform/core/Chave.h"

#include <QColor>
#include <QString>
#include <functional>
#include <memory>

class QTextEdit;

namespace db {
class Query;
}

namespace rastreabilidade {

using viagemsoap::Registro;

// The setting of the library's path (os::Settings).
inline const QString kChaveBibliotecaSafeTrace = QStringLiteral("Software\\Xelpa\\SafeTrace\\Biblioteca");
// The links to other units' databases (XELPA.UNIDADE.DBLINK, made by xelpa.liga_unidade) the export
// may read slaughter data through, separated by commas; a link found but not listed stops the build.
inline const QString kChaveLigacoesSafeTrace = QStringLiteral("Software\\Xelpa\\SafeTrace\\Ligacoes");

struct OpcoesSafeTraceExport {
    // A failure to queue the notice ("Erro ao gerar Notificação. Erro: ..."): the console shows it;
    // the export goes on.
    std::function<void(const QString& erro)> avisaErro;
};
OpcoesSafeTraceExport& OpcoesSafeTrace();

// Exports every taking-part order of the load (xml empty and gerar true, as the console calls it:
// each order is rebuilt and stored before it is sent). Returns when the export completed or is
// switched off; raises core::Exception with the message otherwise.
void EnviarRomaneioSafeTrace(QString& xml, bool gerar, core::Chave sequencialRomaneio, int codigoEmpresa);
// The console's log-box writer (as ExibirLogMonitoramento).
void ExibirLogSafeTrace(QTextEdit* caixa, const QString& texto, const QColor& cor);

// The orders of the load that take part (every order with sequencialPedido 0): the company
// exports and the order's client, or a client of the same head office, is active; with the
// company's recipient and inspection number. The export builds and sends by this one rule.
QString SqlPedidosSafeTrace();
std::unique_ptr<db::Query> PedidosSafeTrace(core::Chave sequencialRomaneio, core::Chave sequencialPedido);

// The message of one order of the load (a "romaneio" holding its "pedido"); raises "Erro na
// geração dos dados de Integração Safe Trace: " and the cause.
Registro GerarDadosSafeTrace(core::Chave sequencialPedido, core::Chave sequencialRomaneio);
Registro CarregarRomaneioSafeTrace(core::Chave sequencialPedido, core::Chave sequencialRomaneio);
// Stores the load's text and each order's text.
void GravarXMLSafeTrace(const Registro& romaneio, core::Chave sequencialRomaneio);
// The XML text of a "romaneio" (its "pedidos" element) or of a "pedido": the declaration line and
// the element, CR LF after each.
QString GerarXMLSafeTrace(const Registro& objeto);
void SerializarObjetoSafeTrace(pugi::xml_node no, const Registro& objeto);
// Sends the stored texts of the order (when it takes part) and returns the library's replies joined
// with ", " (empty when nothing was sent); `enviados` counts the calls.
QString EnviarXMLSafeTrace(const QString& url, const QString& usuario, const QString& senha,
                           core::Chave sequencialPedido, core::Chave sequencialRomaneio, int& enviados);
// The library's path.
QString CaminhoBibliotecaSafeTrace();
// One call of the library; raises with a clear message when it is missing, cannot be loaded or has
// no envioXML, and "Falha na comunicação com o WebService Safe Trace " for a failed call.
QString ChamarDLLSafeTrace(const QString& url, const QString& xml, const QString& usuario,
                           const QString& senha);
void MarcarEnvioSafeTrace(const QString& situacao, core::Chave sequencialRomaneio);
void AtualizarSituacaoSafeTrace(const QString& situacao, core::Chave sequencialRomaneio);
void NotificarFalhaSafeTrace(const QString& destinatario, const QString& resposta, int codigoEmpresa,
                             core::Chave idAutoTexto, core::Chave sequencialRomaneio);

} // namespace rastreabilidade
