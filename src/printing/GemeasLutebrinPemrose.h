#pragma once
// The run shared by the Lutebrin and Pemrose layouts: company 3 goes to the Velquist layout and the
// call ends in the silent abort; every other invoice prints on one page at 20 characters and 8
// lines an inch through the spooler, the supplier as party, at most 20 item and observation lines,
// the observations in pieces of 133 from the second line after the items.

#include "PaginaUnica.h"
#include "platform/core/Chave.h"

namespace printing {

struct MapaLutebrinPemrose {
    int linhas; // the page's lines
    std::span<const Celula> cabecalho;
    int linhaAntesDosItens;
    std::span<const Celula> itens;
    std::span<const Celula> rodape;
};

void ImprimeLutebrinPemrose(const MapaLutebrinPemrose& mapa, QObject* dono, pageprinter::ImpressoraPaginas& p,
                            core::Chave sequencial);

} // namespace printing
