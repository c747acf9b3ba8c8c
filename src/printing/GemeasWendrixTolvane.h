#pragma once
// The run shared by the Wendrix and Tolvane layouts: the client as party (the client and carrier of
// the calling register's current row), the page in the printer's preview, an item limit, every
// line of the observations below the items. Observation lines that would reach the totals are
// refused like too many items, so they never print over the totals.

#include "PaginaUnica.h"
#include "platform/core/Chave.h"

namespace printing {

struct MapaWendrixTolvane {
    Pagina pagina;
    std::span<const Celula> cabecalho;
    int linhaAntesDosItens;
    int limiteItens;
    std::span<const Celula> itens;
    int colunaObservacao;
    int linhaTotais; // the first line of the totals block
    std::span<const Celula> rodape;
};

void ImprimeWendrixTolvane(const MapaWendrixTolvane& mapa, QObject* dono, pageprinter::ImpressoraPaginas& p,
                           core::Chave sequencial);

} // namespace printing
