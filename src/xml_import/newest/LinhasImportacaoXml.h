#pragma once
// The working rows of a newest-generation import: the in-memory datasets the clerk edits (items,
// payables, cost distribution and its save-time copy, referenced documents, purchase orders,
// occurrence reports, cattle orders). They belong to whoever drives the import, the screen or the
// batch, which makes one, shows or fills it, and hands it to the importer (ImportadorXml) and
// through it to the part services; they outlive the importer they are handed to.
//
// Made with their fields and open; the rules that belong to the rows themselves (a payable's advance
// description, an advance row refusing edits, a new item's rates at zero) come with them, the
// import's rules are bound by the importer and its parts.

#include "platform/db/MemDataSet.h"

#include <array>

namespace xml_import {

class LinhasImportacaoXml {
public:
    LinhasImportacaoXml();
    LinhasImportacaoXml(const LinhasImportacaoXml&) = delete;
    LinhasImportacaoXml& operator=(const LinhasImportacaoXml&) = delete;

    db::MemDataSet RxMemoryData;            // the item grid
    db::MemDataSet RxMTitulos;              // the payables
    db::MemDataSet RxMDistribuicaoCusto;    // the cost distribution
    db::MemDataSet RxMDistribuicaoCustoAux; // its copy, filtered by material while the save runs
    db::MemDataSet RxMemoryDocRelacionados; // a CT-e's referenced documents
    db::MemDataSet RxMemoryOrdemCompra;     // the listed purchase orders
    db::MemDataSet RxMemoryBO;              // occurrence reports
    db::MemDataSet RxMemoryOcAnimais;       // cattle orders

    // Every one of them, in the order above.
    std::array<db::MemDataSet*, 8> Todas() {
        return {&RxMemoryData,
                &RxMTitulos,
                &RxMDistribuicaoCusto,
                &RxMDistribuicaoCustoAux,
                &RxMemoryDocRelacionados,
                &RxMemoryOrdemCompra,
                &RxMemoryBO,
                &RxMemoryOcAnimais};
    }
};

} // namespace xml_import
