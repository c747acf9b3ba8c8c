#pragma once
// The tax groups of one document item as the item mapping reads them: texts exactly as the document
// writes them (a missing element is an empty text), taken from the first sub-group that is present.
// A sub-group is present when its CST (CSOSN for the Simples Nacional groups) is not empty. No
// database and no screen.

#include <QString>
#include <pugixml.hpp>

namespace xml_import {

class FilhosXml;

// An ICMS group. `cst` is the item's ICMS situation text: the origin followed by the CST for the
// regular groups, the CSOSN alone for the Simples Nacional ones.
struct IcmsXml {
    QString cst;
    QString aliquota, base, valor, reducao;
    QString aliquotaST, baseST, valorST, reducaoST;
    bool operator==(const IcmsXml&) const = default;
};

// An IPI, PIS or COFINS group.
struct TributoXml {
    QString cst;
    QString aliquota, base, valor;
    bool operator==(const TributoXml&) const = default;
};

// An NF-e item's `imposto/ICMS`. ICMSPart and ICMSST are not read; ICMSSN900 is taken, whatever its
// CSOSN, when none of the other groups is present.
IcmsXml retornaImpostoICMS(pugi::xml_node icms);
IcmsXml retornaImpostoICMS(const FilhosXml& icms);
// A CT-e's `imp` (its `ICMS` group). ICMSOutraUF and ICMSSN are not read: they give an empty CST.
IcmsXml retornaImpostoICMSCTe(pugi::xml_node imp);
// An NF-e item's `imposto/IPI`: IPINT gives its CST alone, else IPITrib its CST, rate, base and value.
TributoXml retornaImpostoIPI(pugi::xml_node ipi);
TributoXml retornaImpostoIPI(const FilhosXml& ipi);
// An NF-e item's `imposto/COFINS` and `imposto/PIS`: the Aliq group, else NT (CST only), else Outr,
// else Qtde (CST and value).
TributoXml retornaImpostoCOFINS(pugi::xml_node cofins);
TributoXml retornaImpostoPIS(pugi::xml_node pis);
// The same groups through the reader of their element's children.
TributoXml retornaImpostoCOFINS(const FilhosXml& cofins);
TributoXml retornaImpostoPIS(const FilhosXml& pis);

// A situation code as the "DE" columns show it: every "-1" taken out of the text.
QString SituacaoDe(const QString& codigo);

} // namespace xml_import
