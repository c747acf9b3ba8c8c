#pragma once
// The payable forms as the invoice editor sees them. The payables build on the invoice register's
// foundation, so the register never includes them: the module, the composition root, hands it this
// port (DefinePortaTitulosPagar) over the payable list form, its engine and the payable editor.
// One FormularioTitulosPagar lives for one add, modify or delete action of the invoice editor.

#include "platform/core/Chave.h"

#include <QString>

#include <functional>
#include <memory>

namespace db {
class DataSet;
} // namespace db

namespace xelpa {

class FormularioTitulosPagar {
public:
    virtual ~FormularioTitulosPagar() = default;

    // The payable query (Q_TituloPagar of the list form) opened on that payable alone, whatever its
    // status; 1 opens it empty before an insert. False when the user may not see the payable.
    virtual bool AbreTitulo(core::Chave chave) = 0;
    // The payable query, on its current row.
    virtual db::DataSet& Titulo() = 0;
    // A new payable of the invoice: the list's `titulo` raised, the query in insert with the
    // engine's defaults and its new key from the payable sequence.
    virtual void Insere() = 0;
    // The row being inserted written now (inside the caller's unit of work), the query reopened on
    // it alone and put into edit.
    virtual void GravaNovo() = 0;
    // The payable editor on the current row, modally, with neither "Novo" nor the origin choice:
    // `novo` edits the payable being inserted (AtivaOuDesativa), else the list's alter path with
    // its approval rules; `fechado` shows the payable with its data panels disabled. True when the
    // user saved it.
    virtual bool Mostra(bool novo, bool fechado) = 0;
    // The current payable deleted through the engine's delete rules (origin 'O': an invoice's own
    // payable), inside the caller's unit of work.
    virtual void Exclui() = 0;
};

struct PortaTitulosPagar {
    std::function<std::unique_ptr<FormularioTitulosPagar>()> cria;
};

// The port used from now on; an empty port (the default) leaves the payables unavailable.
void DefinePortaTitulosPagar(PortaTitulosPagar porta);
// A new payable form through the port; without one the action ends with "Recurso ainda não
// disponível nesta versão.".
std::unique_ptr<FormularioTitulosPagar> CriaFormularioTitulos();

} // namespace xelpa
