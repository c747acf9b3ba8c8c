#pragma once
// The second importer generation's save ("&Importar", NF-e 3.10 and CT-e 2.00) without a screen: the
// newest importer's save (GravacaoImportacaoXml, GravacaoItensXml) over the older importer's state,
// with this generation's rules (`Regras`). Before the unit of work: the mapping complete, the dates
// and the category, each unticked row's "Para" codes and CFOP (its pairing with the document's and
// its four digits), the cost distribution (from the listed orders when there is none) against the
// items of direct application and the payables against the document's total, both in cents, the
// party (a supplier, or the client of a return) active, the items grouped one per material and
// checked. Inside the unit: the invoice row with the freight's cities, the supplier links, units and
// remembered codes, the items with their credits (with the entry tax rules on, the ICMS computed and
// the rule ids kept), a CT-e's freight parameters, the cost rows, the deliveries, the payables, the
// referenced documents, the box counts and the whole XML. After the commit: the CT-e file moved, the
// unit costs refreshed when an item took a credit, "Documento N - Dados Importados com sucesso." and
// the invoice opened.
//
// A refusal before the unit shows its message and ends silently (raised on the batch road); any
// other failure raises "Importação não realizada!", two line breaks and the failure's text, with
// nothing of the import left when it came before the commit.

#include "xml_import/shared/GravacaoImportacaoXml.h"

#include <functional>

namespace xml_import {

class ImportadorAnterior;

class GravacaoGeracao2 {
public:
    explicit GravacaoGeracao2(ImportadorAnterior& importador);

    // This generation's rules in the shared save (the screen's and the batch's alike).
    static RegrasGravacao Regras(ImportadorAnterior& importador);

    // The whole save; returns after the commit and what follows it.
    ResultadoGravacao B_GravaClick(const TelaGravacao& tela);

    // --- the screen
    std::function<void(const QString& controle)> foca;
    std::function<void(bool)> aguarde;
    // After the outcome: the register shows the new invoice and the editor opens on it.
    std::function<void(const ResultadoGravacao&)> abreNota;
    // The editor's imported-invoice switch (GravacaoImportacaoXml::notaImportada).
    bool* notaImportada = nullptr;
    // After the commit: the CT-e of a folder import moved to the backup folder (the fetch dialog's).
    std::function<void()> moverXML;

private:
    ImportadorAnterior& m_imp;
};

} // namespace xml_import
