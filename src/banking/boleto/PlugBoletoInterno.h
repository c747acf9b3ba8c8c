#pragma once
// What the parts of the slip-registration client share among themselves: reading the service's
// replies and the observation's tags.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <variant>

namespace db {
class DataSet;
}

namespace boleto {

// The reply body as JSON. A body that is not UTF-8 is read as Windows-1252; a body that is no
// JSON raises core::Exception.
nlohmann::ordered_json LeJson(const QByteArray& corpo);
// The member at the path of keys and indexes ("_dados", "_sucesso", 0), or nullptr where the path
// does not lead.
const nlohmann::ordered_json* Caminho(const nlohmann::ordered_json& j,
                                      std::initializer_list<std::variant<const char*, size_t>> passos);
// A text member as it is, a number as its digits, anything else empty.
QString TextoJson(const nlohmann::ordered_json* j);
// The reply body as text (UTF-8, else Windows-1252).
QString TextoResposta(const QByteArray& corpo);
// A text whose characters are the bytes of a UTF-8 text read one by one ("Ã§" for "ç") read
// again as UTF-8; any other text stays as it is.
QString RelidoComoUtf8(const QString& texto);

// The observation with its tags replaced for the titles dataset's current title: "<numero nota>",
// "<numero pedido>", "<codigo cliente>", "<codigo agente>" (read from the database; a failed
// read leaves its tags), "<valor abatimento>", "<valor_multa>" and "<dias protesto>".
QString ObservacaoComTags(const QString& observacao, const db::DataSet& titulos);

class ClientePlugBoleto;

// The addresses of the service: the query of slips by ids (each percent-encoded, joined by commas),
// the failure detail of one slip, registration, print request and the fetch of a print batch.
QString UrlConsultaBoletos(const ClientePlugBoleto& cliente, const QStringList& ids);
QString UrlDetalheFalha(const ClientePlugBoleto& cliente, const QString& id);
QString UrlInclusao(const ClientePlugBoleto& cliente);
QString UrlPedidoImpressao(const ClientePlugBoleto& cliente);
QString UrlLoteImpressao(const ClientePlugBoleto& cliente, const QString& protocolo);

} // namespace boleto
