#pragma once
// The invoice editor as the payables see it. The invoice editor builds on the payables (its payable
// tabs call the payable editor), so the payables never include it: the module, the composition
// root, hands them this port (DefinePortaEditorNota) and a new payable reads the invoice through it.

#include <QString>

#include <functional>

namespace db {
class DataSet;
} // namespace db

namespace payables {

struct PortaEditorNota {
    // The invoice header the invoice editor is editing (its MainTable, on the invoice's row), or
    // null when there is no invoice editor. Its columns: SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA,
    // CODIGO_FORNECEDOR (Null for a client party), CODIGO_CLIENTE, DATA_ENTRADA, VALOR_TOTAL,
    // NOTA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, ESPECIE.
    std::function<db::DataSet*()> cabecalho;
    // The invoice editor's action on its payables: "Adiciona" while it adds one, "Modifica" while
    // it changes one (the last action's word stays).
    std::function<QString()> flag = {};
    // "S" when the invoice editor derived the new payable's due date from the invoice's orders,
    // empty when it found none (the payable editor then leaves the due dates to the clerk).
    std::function<QString()> InsereDataVencimentoTitulo = {};
};

// The port used from now on; an empty port (the default) means no invoice editor.
void DefinePortaEditorNota(PortaEditorNota porta);
const PortaEditorNota& PortaDoEditorNota();
// The invoice header through the port, or null.
db::DataSet* CabecalhoNotaAberta();
// The invoice editor's flag and InsereDataVencimentoTitulo through the port; empty without one.
QString FlagEditorNota();
QString InsereDataVencimentoTituloNota();

} // namespace payables
