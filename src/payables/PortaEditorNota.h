#pragma once
// The invoice editor as the payables see it. The invoice editor builds on the payables (its payable
// tabs call the payable editor), so the payables never include it: the module, the composition
// root, hands them this port (DefinePortaEditorNota) and a new payable reads the invoice through it.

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
};

// The port used from now on; an empty port (the default) means no invoice editor.
void DefinePortaEditorNota(PortaEditorNota porta);
const PortaEditorNota& PortaDoEditorNota();
// The invoice header through the port, or null.
db::DataSet* CabecalhoNotaAberta();

} // namespace payables
