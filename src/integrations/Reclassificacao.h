#pragma once
// The reclassification webhook: when a document that moves stock from one product to another is
// saved or deleted, its header and reclassified items are posted as one JSON document to the
// resource "Reclassificacao" of the API "TramonelWebhooks", through the integration connection
// (which logs the call). Document types: "NF" an inbound invoice (by SEQUENCIAL_NOTA_ENTRADA),
// "FAT" the invoiced orders of a load (by SEQUENCIAL_ROMANEIO).

#include "integrations/Conexao.h"

#include <QString>

namespace integrations {

inline const QString kApiWebhooks = QStringLiteral("TramonelWebhooks");
inline const QString kRecursoReclassificacao = QStringLiteral("Reclassificacao");

// The document's rows as the webhook carries them: each column a key in lower case, in column
// order; texts as strings (Null as ""), numbers as numbers (Null as 0), dates as
// "yyyy-mm-dd hh:nn:ss".
Json LinhaJson(const db::DataSet& ds);

class TReclassificacao {
public:
    // The header rows (codigo_empresa, data, documento) of the document `id` of type `tipo`, ordered
    // by date and number: none when the document does not qualify.
    static const QString& SqlReclassificacao();
    // Its reclassified items: origin product, warehouse and address, destination product, warehouse
    // and address, quantidade, peso; only those whose origin differs from the destination.
    static const QString& SqlItemReclassificacao();

    // Builds the document and posts it (always POST; the log word follows `operacao`). "OK" when
    // the resource is not configured, the document does not qualify or the post succeeded;
    // otherwise the failure's text or the reply the request returned. A failure to open the
    // integration connection is raised.
    QString Post_Reclassificacao(const QString& idReclassificacao, const QString& operacao,
                                 const QString& tipoReclassificacao, const QString& jsonRetorno);

    // Passed to each request (tests shorten them).
    std::chrono::milliseconds TempoLimite{30000};
    std::function<void()> AoEsperar;
};

} // namespace integrations
