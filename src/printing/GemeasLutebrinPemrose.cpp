/*
 * Prints an invoice on a single page from a map of cells, after a routing step that sends company
 * 3 to another layout. Header, items with observations, and foot follow in that order, and the
 * concluding call comes last.
 */
#include "GemeasLutebrinPemrose.h"

#include "ImprimeNotaEntradaVelquist.h"
#include "platform/db/Query.h"

namespace printing {

void ImprimeLutebrinPemrose(const MapaLutebrinPemrose& mapa, QObject* dono, pageprinter::ImpressoraPaginas& p,
                            core::Chave sequencial) {
    DespachaPorEmpresa(dono, p, sequencial, {{3, &ImprimeNotaEntradaVelquist}});

    const QString tag = QStringLiteral("/*PRG#7873*/");
    auto cab = AbreComChave(SqlCabecalho(tag, Parte::Fornecedor), sequencial);
    ConfiguraPagina(
        p, {pageprinter::Tamanho::S20cpp, 160, mapa.linhas, pageprinter::Espacamento::Oito, true, {}});
    DocumentoImpressao documento(p);
    if (cab->Eof())
        return;

    ImprimeCelulas(p, *cab, mapa.cabecalho);
    // The items statement carries a tag of its own; the header query and the concluding call share
    // the other one.
    auto itens = AbreComChave(SqlItens(QStringLiteral("/*PRG#7783*/")), sequencial);
    ImprimeAreaItens(p, *itens, cab->FieldByName(QStringLiteral("OBSERVACOES")).AsString(), {},
                     {mapa.linhaAntesDosItens, mapa.itens, 20, 133, 22, 1});
    ImprimeCelulas(p, *cab, mapa.rodape);
    ConcluiImpressao(p, documento, sequencial, tag);
}

} // namespace printing
