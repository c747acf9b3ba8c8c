#pragma once
// The documents an older generation's import references (RxMemoryDocRelacionados), written for the
// new invoice inside the save's unit of work when the entry category relates documents
// (RELACIONAR_DOCUMENTOS = 1): a key of the company's own electronic document links it ("E" inbound,
// "S" outbound), any other key is kept with its key ("I"); a paper invoice (model 1/01, "NF") or a
// producer's invoice (model 4/04, "NFP") links the registered producer invoice without key of its
// date, species, number, series and, unless its value reads "0", total ("R"), else it is kept with
// its series, number and date ("I"); a reference of another model is a row of the invoice alone.
// The same in the first and second generations.

#include "platform/core/Chave.h"

namespace xml_import {

class ImportadorAnterior;

void gravaDocumentosReferenciados(ImportadorAnterior& importador, core::Chave sequencialNotaEntrada);

} // namespace xml_import
