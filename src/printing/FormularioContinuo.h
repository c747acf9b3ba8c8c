#pragma once
// The run of the continuous-form layouts (OndraselKettimar and the Cordaine Continuo, Sephory and
// Calvenor): pages of 88 lines at 20 characters and 8 lines an inch with the client as party and
// the time of the print. Every page repeats its header; the items flow over as many pages as
// needed, a full page ending in the carry-forward line "A TRANSPORTAR....           " and
// asterisks in the boxes of the totals, carrier and volumes, the next beginning with the
// brought-forward line "DE TRANSPORTE....           " (each with the running total); the
// observations follow the last item and never break across pages: when they would not fit below
// it, the last item moves to a new page with them. The real totals print on the last page only.
//
// Only a delivered document marks the invoice printed. A failure discards the pages composed so
// far, so nothing half printed reaches the stationery, and the invoice stays unmarked.

#include "PaginaUnica.h"
#include "platform/core/Chave.h"

namespace printing {

struct MapaContinuo {
    int colunas;
    bool spooler;                      // UsaGerenciadorImpr
    std::span<const Celula> cabecalho; // printed on every page
    int linhaAntesDosItens;            // a page's first item line is the one after it
    int linhasPorPagina; // item lines of a page, the brought-forward line and the observations included
    std::span<const Celula> itens;
    int colunaObservacao;
    std::span<const Celula> ultimaPagina; // totals, carrier, volumes and the foot of the last page
    std::span<const Celula> asteriscos;   // the same boxes on every page that is not the last
    // Texts of the last page that are more than a cell (the client and total of a stub line).
    void (*rodape)(pageprinter::ImpressoraPaginas& p, const db::Query& cabecalho) = nullptr;
};

inline constexpr const char* kAsteriscos = "********";

void ImprimeFormularioContinuo(const MapaContinuo& mapa, pageprinter::ImpressoraPaginas& p,
                               core::Chave sequencial);

} // namespace printing
