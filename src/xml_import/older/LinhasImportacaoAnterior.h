#pragma once
// The working rows of an older-generation import: the in-memory datasets the clerk edits (items,
// payables, referenced documents; in the second generation also the cost distribution, its
// save-time copy and the listed purchase orders, which in the first have no fields and stay
// closed). They belong to the screen that drives the import, which makes them for its generation
// and hands them to the importer (ImportadorAnterior); they outlive the importer they are handed to.

#include "platform/db/MemDataSet.h"
#include "xml_import/reading/ImpostosAnterior.h"

namespace xml_import {

class LinhasImportacaoAnterior {
public:
    explicit LinhasImportacaoAnterior(Geracao geracao);
    LinhasImportacaoAnterior(const LinhasImportacaoAnterior&) = delete;
    LinhasImportacaoAnterior& operator=(const LinhasImportacaoAnterior&) = delete;

    Geracao GeracaoDasLinhas() const { return m_geracao; }

    db::MemDataSet RxMemoryData;            // the item grid
    db::MemDataSet RxMTitulos;              // the payables
    db::MemDataSet RxMemoryDocRelacionados; // referenced documents
    db::MemDataSet RxMDistribuicaoCusto;    // the cost distribution (second generation)
    db::MemDataSet RxMDistribuicaoCustoAux; // its copy, filtered by material while the save runs
    db::MemDataSet RxMemoryOrdemCompra;     // the listed purchase orders (second generation)

private:
    Geracao m_geracao;
};

} // namespace xml_import
