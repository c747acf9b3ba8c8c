#pragma once
// The document's items, read once when the document is bound into a value no part changes, beside
// its header (CabecalhoXml): each `det` of an NF-e, or a CT-e's freight rows, with the texts as the
// document writes them and its quantities, prices, values and tax groups' amounts as exact decimals.
// Which tax group an item gives follows its generation's readers (ImpostosXml, ImpostosAnterior).
// No database and no screen.

#include "platform/core/Decimal.h"
#include "xml_import/reading/ImpostosAnterior.h"

#include <QString>
#include <optional>
#include <vector>

namespace xml_import {

class DocumentoXml;

// An item's ICMS group: its situation text (the origin followed by the CST, or the CSOSN alone) and
// its amounts; an amount the group does not give is nothing.
struct IcmsItemXml {
    QString cst;
    std::optional<core::Decimal> aliquota, base, valor, reducao;
    std::optional<core::Decimal> aliquotaST, baseST, valorST, reducaoST;
};

// An item's IPI, PIS or COFINS group.
struct TributoItemXml {
    QString cst;
    std::optional<core::Decimal> aliquota, base, valor;
};

// One item. An amount the document leaves out or empty is nothing.
struct ItemXml {
    int nItem = 0; // an NF-e's `nItem`; a CT-e's row: its place, from 0
    QString cProd, xProd, ncm, cfop, uCom, uTrib, xPed;
    std::optional<core::Decimal> qCom, vUnCom, qTrib, vProd, vFrete, vDesc, vOutro;
    IcmsItemXml icms;
    TributoItemXml ipi, cofins, pis;
};

// How an importer reads the items where the generations differ.
struct LeituraItens {
    // The older generation whose readers (ImpostosAnterior) give the tax groups; a CT-e then has a
    // row for each component of its service value (`vPrest/Comp`: its `xNome` and `vComp`), and one
    // "FRETE" row of the whole value without any. Unset: the newest's readers (ImpostosXml) and a
    // CT-e's single "FRETE" row of the whole value.
    std::optional<Geracao> anterior;
};

// The items of a checked document, in its order. A CT-e's rows are one of quantity 1 each, their
// unit price and value the service's, their CFOP the document's (`ide/CFOP`) and their ICMS its
// `imp` group. An amount that is no number refuses the document (RecusaXml).
std::vector<ItemXml> LeItens(const DocumentoXml& doc, const LeituraItens& leitura = {});

} // namespace xml_import
