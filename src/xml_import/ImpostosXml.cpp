/*
 * Turns the tax nodes of a parsed NF-e or CT-e into texts: situation code, rate, base and value,
 * plus reduction and ST figures for ICMS. For ICMS, a table row names the elements to read for
 * each group; Primeiro walks the table in order and LeGrupo reads the first group that has a
 * situation code. PIS and COFINS share LeContribuicao, while IPI chooses between its two groups
 * directly. No number is parsed here, and a field that the chosen group does not fill keeps its
 * default.
 */
#include "xml_import/ImpostosXml.h"

#include "xml_import/DocumentoXml.h"

#include <string_view>

namespace xml_import {
namespace {

// Which element of a group fills each text; null: the text stays empty. `fixo` writes a constant
// instead of an element (the CT-e's ICMS45 reads "0" for its rate, base and value).
struct GrupoIcms {
    const char* nome;
    bool simples; // Simples Nacional: CSOSN alone
    const char* aliquota;
    const char* base;
    const char* valor;
    const char* reducao;
    const char* aliquotaST;
    const char* baseST;
    const char* valorST;
    const char* reducaoST;
    // Last and defaulted, so that table rows which read elements can leave it out.
    const char* fixo = nullptr;
};

// NF-e groups in the order they are tried.
constexpr GrupoIcms kIcmsNFe[] = {
    {"ICMS00", false, "pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS10", false, "pICMS", "vBC", "vICMS", nullptr, "pICMSST", "vBCST", "vICMSST", "pRedBCST"},
    {"ICMS20", false, "pICMS", "vBC", "vICMS", "pRedBC", nullptr, nullptr, nullptr, nullptr},
    {"ICMS30", false, nullptr, nullptr, nullptr, nullptr, "pICMSST", "vBCST", "vICMSST", "pRedBCST"},
    {"ICMS40", false, nullptr, nullptr, "vICMSDeson", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS51", false, "pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS60", false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS70", false, "pICMS", "vBC", "vICMS", "pRedBC", "pICMSST", "vBCST", "vICMSST", "pRedBCST"},
    {"ICMS90", false, "pICMS", "vBC", "vICMS", nullptr, "pICMSST", "vBCST", "vICMSST", "pRedBCST"},
    {"ICMSSN101", true, "pCredSN", nullptr, "vCredICMSSN", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN102", true, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN201", true, "pCredSN", nullptr, "vCredICMSSN", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN202", true, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN500", true, nullptr, "vBCSTRet", nullptr, nullptr, nullptr, "vICMSSTRet", nullptr, nullptr},
};
// Kept out of the table because retornaImpostoICMS accepts this group even without a CSOSN; as a
// table row it would be skipped in that case.
constexpr GrupoIcms kIcmsSN900 = {"ICMSSN900", true,      "pICMS", "vBC",     "vICMS",
                                  nullptr,     "pICMSST", "vBCST", "vICMSST", "pRedBCST"};

// CT-e groups (no origin: the CST alone).
constexpr GrupoIcms kIcmsCTe[] = {
    {"ICMS00", false, "pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS20", false, "pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS45", false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "0"},
    {"ICMS60", false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS90", false, "pICMS", "vBC", "vICMS", nullptr, "pRedBC", "vBC", "vCred", nullptr},
};

// The null test must come first: a string_view cannot be built from a null pointer.
QString TextoDoGrupo(pugi::xml_node grupo, const char* nome) {
    return nome ? xml_import::Texto(grupo, {std::string_view(nome)}) : QString();
}

// Leaves the origin out, unlike the code LeGrupo builds, so a group holding only `orig` does not
// count as having a situation.
QString SituacaoDoGrupo(pugi::xml_node grupo, bool simples) {
    return simples ? xml_import::Texto(grupo, {"CSOSN"}) : xml_import::Texto(grupo, {"CST"});
}

IcmsXml LeGrupo(pugi::xml_node grupo, const GrupoIcms& g) {
    IcmsXml r;
    // Origin and CST are joined as text: orig "0" with CST "10" gives "010".
    r.cst = g.simples ? xml_import::Texto(grupo, {"CSOSN"})
                      : xml_import::Texto(grupo, {"orig"}) + xml_import::Texto(grupo, {"CST"});
    // Returns before the element lookups, so the ST and reduction texts keep their defaults; a
    // CT-e ICMS45 with CST "40" gives "40" and three "0" texts.
    if (g.fixo) {
        r.aliquota = r.base = r.valor = QLatin1String(g.fixo);
        return r;
    }
    r.aliquota = TextoDoGrupo(grupo, g.aliquota);
    r.base = TextoDoGrupo(grupo, g.base);
    r.valor = TextoDoGrupo(grupo, g.valor);
    r.reducao = TextoDoGrupo(grupo, g.reducao);
    r.aliquotaST = TextoDoGrupo(grupo, g.aliquotaST);
    r.baseST = TextoDoGrupo(grupo, g.baseST);
    r.valorST = TextoDoGrupo(grupo, g.valorST);
    r.reducaoST = TextoDoGrupo(grupo, g.reducaoST);
    return r;
}

// Leaves `r` untouched when it returns false, so the caller's default result stands. The table's
// size is deduced, so a row can be added without changing a count.
template <size_t N> bool Primeiro(pugi::xml_node icms, const GrupoIcms (&grupos)[N], IcmsXml& r) {
    for (const GrupoIcms& g : grupos) {
        const pugi::xml_node grupo = Filho(icms, g.nome);
        // A group that is present but has no situation code is passed over, and the search goes on
        // to the next row.
        if (grupo && !SituacaoDoGrupo(grupo, g.simples).isEmpty()) {
            r = LeGrupo(grupo, g);
            return true;
        }
    }
    return false;
}

// The PIS and COFINS groups share their shape; `tributo` is "PIS" or "COFINS".
TributoXml LeContribuicao(pugi::xml_node no, const std::string& tributo) {
    TributoXml r;
    // Element names are built from the tax name: "PIS" gives pPIS and vPIS here, and PISAliq,
    // PISNT, PISOutr and PISQtde below.
    const std::string aliquota = "p" + tributo;
    const std::string valor = "v" + tributo;
    // Gives back an empty node when the group lacks a CST, so the chain below moves on to the next
    // suffix.
    auto presente = [&](const std::string& sufixo) {
        const pugi::xml_node g = Filho(no, tributo + sufixo);
        return g && !xml_import::Texto(g, {"CST"}).isEmpty() ? g : pugi::xml_node();
    };
    auto completo = [&](pugi::xml_node g) {
        // Positional: the order code, rate, base, value must match TributoXml, as in
        // retornaImpostoIPI.
        return TributoXml{xml_import::Texto(g, {"CST"}), xml_import::Texto(g, {aliquota}),
                          xml_import::Texto(g, {"vBC"}), xml_import::Texto(g, {valor})};
    };
    if (const pugi::xml_node aliq = presente("Aliq")) {
        r = completo(aliq);
    } else if (const pugi::xml_node nt = presente("NT")) {
        r.cst = xml_import::Texto(nt, {"CST"});
    } else if (const pugi::xml_node outr = presente("Outr")) {
        r = completo(outr);
    } else if (const pugi::xml_node qtde = presente("Qtde")) {
        // A group charged by quantity has no percentage rate or vBC, so those two texts stay
        // empty.
        r.cst = xml_import::Texto(qtde, {"CST"});
        r.valor = xml_import::Texto(qtde, {valor});
    }
    return r;
}

} // namespace

IcmsXml retornaImpostoICMS(pugi::xml_node icms) {
    IcmsXml r;
    // ICMSSN900 is looked up only after every table row has failed.
    if (!Primeiro(icms, kIcmsNFe, r))
        if (const pugi::xml_node sn900 = Filho(icms, kIcmsSN900.nome))
            r = LeGrupo(sn900, kIcmsSN900);
    return r;
}

// Takes the parent of the ICMS element and steps down itself, whereas retornaImpostoICMS is handed
// the node that directly holds the groups.
IcmsXml retornaImpostoICMSCTe(pugi::xml_node imp) {
    IcmsXml r;
    Primeiro(Filho(imp, "ICMS"), kIcmsCTe, r);
    return r;
}

TributoXml retornaImpostoIPI(pugi::xml_node ipi) {
    TributoXml r;
    // IPINT is tried first and fills the code alone; IPITrib is read only when IPINT is absent or
    // has no CST.
    if (const pugi::xml_node nt = Filho(ipi, "IPINT"); nt && !xml_import::Texto(nt, {"CST"}).isEmpty())
        r.cst = xml_import::Texto(nt, {"CST"});
    else if (const pugi::xml_node trib = Filho(ipi, "IPITrib");
             trib && !xml_import::Texto(trib, {"CST"}).isEmpty())
        r = {xml_import::Texto(trib, {"CST"}), xml_import::Texto(trib, {"pIPI"}),
             xml_import::Texto(trib, {"vBC"}), xml_import::Texto(trib, {"vIPI"})};
    return r;
}

TributoXml retornaImpostoCOFINS(pugi::xml_node cofins) {
    return LeContribuicao(cofins, "COFINS");
}

TributoXml retornaImpostoPIS(pugi::xml_node pis) {
    return LeContribuicao(pis, "PIS");
}

QString SituacaoDe(const QString& codigo) {
    // Works on a copy, since remove() edits in place; every "-1" goes, wherever it stands, so
    // "060-1" gives "060".
    return QString(codigo).remove(QStringLiteral("-1"));
}

} // namespace xml_import
