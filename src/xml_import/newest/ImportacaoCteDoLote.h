#pragma once
// The Multi CT-e batch's road through the newest importer: one freight document bound, its header
// loaded, its entry category's exit (which maps its freight item) and the save, with no window at
// all. The importer runs on the batch road (its `contexto`): every question is answered No, every
// refusal raises with its own text, and the save writes the invoice in its own unit of work, so a
// failure before its commit leaves no row of the invoice. The register reaches it through the port
// the module hands it (PortaImportador::importaMultiCte).

#include "inbound_invoice/ImportadorDocumentoRecebido.h"

#include <functional>

namespace xml_import {

class FonteImportacao;
class GravacaoImportacaoXml;
class ImportadorXml;

// Imports the document and returns the new invoice's key. A document the importer does not take
// raises "Erro ao importar XML: " + its refusal + " - Chave de Acesso: " + the key; any later
// failure raises its own text (the save's "Erro ao importar nota N - ..."). `antesDaGravacao`, when
// given, sees the importer and its save just before the save runs.
core::Chave
ImportaMultiCte(const xelpa::DocumentoMultiCte& documento, FonteImportacao& fonte,
                const std::function<void(ImportadorXml&, GravacaoImportacaoXml&)>& antesDaGravacao = {});

// The same over the database's reads (FonteSql): the port's entry.
core::Chave ImportaMultiCteNoBanco(const xelpa::DocumentoMultiCte& documento);

} // namespace xml_import
