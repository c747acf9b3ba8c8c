#pragma once
// The table of the module's print exports: the one list of names that may print. Each export
// runs its layout routine; a layout not built yet answers that it is not available. A name outside
// the table is refused, whoever asks (the module's exports, a configured layout name).

#include "LayoutNotaEntrada.h"
#include "platform/core/Chave.h"

#include <QString>
#include <vector>

namespace printing {

// What a layout prints: an inbound invoice for the register's print road (its caller the list,
// the argument the invoice's key), or a transit guide or sanitary certificate for the guide dialog
// (its caller the dialog, the argument the outbound invoice's key).
enum class TipoImpressao { NotaEntrada, GuiaCertificado };

struct ExportacaoImpressao {
    QString exportacao;      // the exported symbol's name
    QString rotina;          // the layout routine's name
    RotinaImpressao executa; // null while the layout is not built
    TipoImpressao tipo = TipoImpressao::NotaEntrada;
};

const std::vector<ExportacaoImpressao>& TabelaExportacoes();
// The entry of that export name, or null.
const ExportacaoImpressao* BuscaExportacao(const QString& nome);

// Runs the export `nome` with the caller's arguments. Raises (with the reason) for a name outside
// the table, an object that is no page printer and a layout not built yet; the layout's own
// failures, the silent abort included, pass on.
void ExecutaExportacao(const QString& nome, QObject* dono, QObject* impressora, core::Chave sequencial);

} // namespace printing
