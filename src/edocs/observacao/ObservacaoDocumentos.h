#pragma once
// The free text of documents still to be transmitted: the additional information of an inbound
// note, the body observations of an outbound note, the general observations of a CT-e and the
// complementary information of an MDF-e. Read from one document, written into every document of a
// selection in one unit of work.

#include "platform/core/Chave.h"

#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace edocs {

// The kinds of the text, as the console's Q_Observacoes names them ("ne", "ns", "ct", "mdf").
enum class TipoObservacao { Entrada, Saida, CTe, MDFe };

QString SiglaObservacao(TipoObservacao tipo);

// The text of one document: empty when the document has none or does not exist.
QString LeObservacao(db::Connection& conexao, TipoObservacao tipo, core::Chave id);

// The kind of an NF-e's note: Entrada when an inbound note carries the NF-e, else Saida.
TipoObservacao TipoObservacaoNFe(db::Connection& conexao, core::Chave id_nota_fiscal);

// Sets the text (empty is an empty text, not Null) of every document in one unit of work; any
// failure rolls back every row and raises "Problemas ao gravar Observações!\r" and the error.
void GravaObservacao(db::Connection& conexao, TipoObservacao tipo, const QList<core::Chave>& ids,
                     const QString& texto);

} // namespace edocs
