#pragma once
// The tax groups of one item as the older importer generations read them (NF-e 2.00 and 3.10,
// CT-e 1.04 and 2.00): the texts exactly as the document writes them, an absent element an empty
// text, taken from the first sub-group that is present. A sub-group is present when its CST (the
// CSOSN of the Simples Nacional groups) is not empty. No database and no screen.

#include <QString>
#include <pugixml.hpp>
#include <tuple>

namespace xml_import {

// The two older importer generations: the first takes NF-e 2.00 and CT-e 1.04, the second NF-e
// 3.10 and CT-e 2.00.
enum class Geracao { Primeira = 1, Segunda = 2 };

// An ICMS group. `cst` is the origin followed by the CST, or the CSOSN alone.
struct IcmsDoItem {
    QString cst, aliquota, base, valor, aliquotaST, baseST, valorST;
};

// An IPI, PIS or COFINS group.
struct TributoDoItem {
    QString cst, aliquota, base, valor;
};

// The group's texts in order: situation, rate, base, value.
inline std::tuple<QString, QString, QString, QString> TextosDoTributo(const TributoDoItem& t) {
    return {t.cst, t.aliquota, t.base, t.valor};
}

// An NF-e item's `imposto/ICMS`. The partition (ICMSPart) gives its rates, bases and values like
// ICMS90; the retained ST passed on (ICMSST) its retained ST base and value. With none of the
// groups present, ICMSSN900 is read as it is. ICMS40 gives `vICMS` in the first generation and
// `vICMSDeson` in the second (layout 3.10 has no `vICMS` there).
IcmsDoItem retornaIcms(pugi::xml_node icms, Geracao geracao);
// A CT-e's `imp` (its ICMS group). ICMSOutraUF and ICMSSN give everything empty.
IcmsDoItem retornaIcmsCTe(pugi::xml_node imp);
// `imposto/IPI`: IPINT its CST alone, else IPITrib its CST, rate, base and value.
TributoDoItem retornaIpi(pugi::xml_node ipi);
// `imposto/COFINS` and `imposto/PIS`: the Aliq group, else NT (CST only), else Outr, else Qtde
// (CST and value).
TributoDoItem retornaCofins(pugi::xml_node cofins);
TributoDoItem retornaPis(pugi::xml_node pis);

} // namespace xml_import
