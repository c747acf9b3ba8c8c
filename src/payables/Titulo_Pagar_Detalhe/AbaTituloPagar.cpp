/*
 * Finds the payable through the list form's query on every call, so tabs see its current record
 * and nothing is cached.
 */
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"

#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace payables {

db::DataSet& ContextoEditorTitulo::Titulo() const {
    return *lista->Q_TituloPagar;
}

core::Chave ContextoEditorTitulo::Chave() const {
    return Titulo().FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsChave();
}

} // namespace payables
