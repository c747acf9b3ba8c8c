#pragma once
// The run shared by the Cordaine plant twins (Tarnwold and Mordale): one page of 150 columns x 96
// lines at 20 characters and 8 lines an inch through the spooler; the client as party with the
// time of the print; payables in fixed lugares; at most 20 item and observation lines. Payables
// beyond the lugares are listed after the observations ("DEMAIS TITULOS") and count towards the limit.

#include "FormularioContinuo.h"
#include "PaginaUnica.h"
#include "platform/core/Chave.h"

namespace printing {

struct SlotTitulo {
    int linha;
    int colunaNumero, colunaVencimento, colunaValor;
};

struct MapaGemeaCordaine {
    QString tag;
    bool tagNosTitulos;                // the payables statement carries the tag too
    std::span<const Celula> cabecalho; // header block
    std::span<const SlotTitulo> lugares;
    int linhaAntesDosItens; // the first item goes on the line after it
    std::span<const Celula> itens;
    std::span<const Celula> rodape; // totals, carrier, volumes, number at the foot
    int linhaAntesDaSegundaLista;   // 0: no second item list
    std::span<const Celula> segundaLista;
};

void ImprimeGemeaCordaine(const MapaGemeaCordaine& mapa, pageprinter::ImpressoraPaginas& p,
                          core::Chave sequencial);

// The plant dispatch of the Cordaine layouts: company 4 prints through Tarnwold, company 5 through
// Mordale, and the call then ends in the silent abort; any other company returns to be printed by
// the calling layout.
void DespachaPlantaCordaine(QObject* dono, pageprinter::ImpressoraPaginas& p, core::Chave sequencial,
                            LeituraEmpresa leitura);

// The Cordaine continuous forms (Continuo, Sephory, Calvenor): the plant dispatch, its company read
// warned, then the continuous-form run on the layout's map.
void ImprimeContinuoCordaine(const MapaContinuo& mapa, QObject* dono, pageprinter::ImpressoraPaginas& p,
                             core::Chave sequencial);

} // namespace printing
