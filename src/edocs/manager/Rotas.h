#pragma once
// The document manager's endpoint catalogue, as data: the document kinds with their path word
// and consult view, the operations with their method and path, the consult field lists, and the
// name=value fields of a query string or form body (each value encoded when joined).

#include "edocs/manager/CodificaUrl.h"
#include "platform/net/Http.h"

#include <QList>
#include <QString>

namespace edocs {

enum class Documento { NFe, CTe, MDFe, NFSe, NFCe };

// The kind's word in the path ("nfe", "cte", "mdfe", "nfse", "nfce") and its view in "Visao"
// ("TspdNFe", ...).
QString Sigla(Documento d);
QString Visao(Documento d);

enum class Operacao {
    Envia,           // POST envia: the TX2 batch in "arquivo"
    Consulta,        // GET consulta: status lines of a batch or a key
    Xml,             // GET xml: the authorised XML of a key ("ChaveNota")
    Resolve,         // POST resolve ("chaveNota")
    Descarta,        // POST descarta ("chaveNota")
    Cancela,         // POST cancela
    Email,           // POST email
    Status,          // GET status: the service status text
    Modo,            // GET modo: mode change, configuration, certificate expiry
    Imprime,         // GET imprime
    Inutiliza,       // POST inutiliza: number-range voiding
    Encerra,         // POST encerra (MDF-e closing)
    IncluiCondutor,  // POST inccond (MDF-e driver inclusion)
    ConsultaOffline, // GET consultaoffline (SAT coupons)
    PrintManager,    // GET printmanager
    ExportaXml,      // POST exportaxml: the address of an XML file
    Importa,         // POST importa: a supplier's XML
};

struct Rota {
    Operacao operacao;
    const char* metodo;   // "GET" or "POST"
    const char* segmento; // the path's last word
};

// The catalogue's row of the operation.
const Rota& RotaDe(Operacao o);
// "/ManagerAPIWeb/" + kind + "/" + the operation's word.
QString Caminho(Documento d, Operacao o);

// The field lists of the consults (the "Campos" value).
inline constexpr const char* kCamposConsultaLote =
    "nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,"
    "nprotcanc,xmldestinatario";
inline constexpr const char* kCamposConsultaChave =
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,numero,serie,"
    "nprotcanc";

// One name=value field; a field without a value ("GetConfig" alone) is written as its name.
struct Campo {
    QString nome;
    QString valor;
    bool semValor = false;
};
using Campos = QList<Campo>;

inline Campo SoNome(const QString& nome) {
    return Campo{nome, {}, true};
}

// The fields joined by "&", each name and value through the encoder.
QByteArray Junta(const Campos& campos);

} // namespace edocs
