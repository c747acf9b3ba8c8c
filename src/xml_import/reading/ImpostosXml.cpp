/*
 * Reads a tax element through the FilhosXml reader of its children and gives the texts of the
 * first sub-group that has a situation code. ICMS is driven by tables: Primeiro picks the row and
 * LeGrupo copies the elements it names. PIS and COFINS share LeContribuicao, which builds the
 * element names from the tax's name, and IPI is short enough to be written out. The overloads that
 * take a pugixml node only wrap it in a reader and pass it on, so both forms give the same result.
 */
#include "xml_import/reading/ImpostosXml.h"

#include "xml_import/reading/DocumentoXml.h"

#include <string_view>

namespace xml_import {
namespace {

// Which element of a group fills each text; null: the text stays empty. `fixo` writes a constant
// instead of an element (the CT-e's ICMS45 reads "0" for its rate, base and value).
struct GrupoIcms {
    const char* nome;
    // Chooses the element that both proves the group present and gives its situation text.
    bool simples; // Simples Nacional: CSOSN alone
    const char* aliquota;
    const char* base;
    const char* valor;
    const char* reducao;
    const char* aliquotaST;
    const char* baseST;
    const char* valorST;
    const char* reducaoST;
    // When set, LeGrupo ignores the element names of the row.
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
// Kept out of kIcmsNFe because Primeiro would skip it when its CSOSN is empty, and this group is
// read even then.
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

// The null test comes first: FilhosXml::Texto takes a string_view, which must not be built from a
// null pointer.
QString TextoDoGrupo(const FilhosXml& grupo, const char* nome) {
    return nome ? grupo.Texto(nome) : QString();
}

// Used for the presence test alone, so it leaves the origin out: a group with an `orig` and no CST
// counts as absent.
QString SituacaoDoGrupo(const FilhosXml& grupo, bool simples) {
    return simples ? grupo.Texto("CSOSN") : grupo.Texto("CST");
}

IcmsXml LeGrupo(const FilhosXml& grupo, const GrupoIcms& g) {
    IcmsXml r;
    // Orig 0 with CST 20 gives "020"; a CT-e group has no `orig`, so its CST stands alone.
    r.cst = g.simples ? grupo.Texto("CSOSN") : grupo.Texto("orig") + grupo.Texto("CST");
    if (g.fixo) {
        // For ICMS45 the rate, base and value become "0"; the early return leaves the reductions
        // and the ST texts empty.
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

// Tries the rows in table order and fills `r` from the first present group. When it returns false,
// `r` is untouched, and the callers count on that to give back an empty result.
template <size_t N> bool Primeiro(const FilhosXml& icms, const GrupoIcms (&grupos)[N], IcmsXml& r) {
    for (const GrupoIcms& g : grupos) {
        const FilhosXml grupo = icms.De(g.nome);
        if (grupo && !SituacaoDoGrupo(grupo, g.simples).isEmpty()) {
            r = LeGrupo(grupo, g);
            return true;
        }
    }
    return false;
}

// The PIS and COFINS groups share their shape; `tributo` is "PIS" or "COFINS".
TributoXml LeContribuicao(const FilhosXml& no, const std::string& tributo) {
    TributoXml r;
    // For "PIS" these are `pPIS` and `vPIS`, and the groups below are `PISAliq`, `PISNT` and so
    // on.
    const std::string aliquota = "p" + tributo;
    const std::string valor = "v" + tributo;
    // Gives an empty reader, which tests false, both for a missing group and for one without a
    // CST, so the chain below moves on to the next suffix.
    auto presente = [&](const std::string& sufixo) {
        FilhosXml g = no.De(tributo + sufixo);
        return g && !g.Texto("CST").isEmpty() ? g : FilhosXml();
    };
    auto completo = [&](const FilhosXml& g) {
        return TributoXml{g.Texto("CST"), g.Texto(aliquota), g.Texto("vBC"), g.Texto(valor)};
    };
    // The order of the branches is the precedence: with both an Aliq and an Outr group carrying a
    // CST, Aliq wins.
    if (const FilhosXml aliq = presente("Aliq")) {
        r = completo(aliq);
    } else if (const FilhosXml nt = presente("NT")) {
        r.cst = nt.Texto("CST");
    } else if (const FilhosXml outr = presente("Outr")) {
        r = completo(outr);
    } else if (const FilhosXml qtde = presente("Qtde")) {
        // This group gives no rate or base, so those two texts stay empty.
        r.cst = qtde.Texto("CST");
        r.valor = qtde.Texto(valor);
    }
    return r;
}

} // namespace

IcmsXml retornaImpostoICMS(const FilhosXml& icms) {
    IcmsXml r;
    // ICMSSN900 needs only to exist here. With no such element either, `r` is returned with its
    // texts empty.
    if (!Primeiro(icms, kIcmsNFe, r))
        if (const FilhosXml sn900 = icms.De(kIcmsSN900.nome))
            r = LeGrupo(sn900, kIcmsSN900);
    return r;
}

IcmsXml retornaImpostoICMS(pugi::xml_node icms) {
    return retornaImpostoICMS(FilhosXml(icms));
}

IcmsXml retornaImpostoICMSCTe(pugi::xml_node imp) {
    IcmsXml r;
    // The result of Primeiro is not needed: when no row matches, `r` is still empty, and that is
    // the answer.
    Primeiro(FilhosXml(imp).De("ICMS"), kIcmsCTe, r);
    return r;
}

TributoXml retornaImpostoIPI(const FilhosXml& ipi) {
    TributoXml r;
    // An IPINT without a CST does not stop the search; IPITrib is then tried under the same
    // condition.
    if (const FilhosXml nt = ipi.De("IPINT"); nt && !nt.Texto("CST").isEmpty())
        r.cst = nt.Texto("CST");
    else if (const FilhosXml trib = ipi.De("IPITrib"); trib && !trib.Texto("CST").isEmpty())
        r = {trib.Texto("CST"), trib.Texto("pIPI"), trib.Texto("vBC"), trib.Texto("vIPI")};
    return r;
}

TributoXml retornaImpostoIPI(pugi::xml_node ipi) {
    return retornaImpostoIPI(FilhosXml(ipi));
}

TributoXml retornaImpostoCOFINS(const FilhosXml& cofins) {
    return LeContribuicao(cofins, "COFINS");
}

TributoXml retornaImpostoCOFINS(pugi::xml_node cofins) {
    return retornaImpostoCOFINS(FilhosXml(cofins));
}

TributoXml retornaImpostoPIS(const FilhosXml& pis) {
    return LeContribuicao(pis, "PIS");
}

TributoXml retornaImpostoPIS(pugi::xml_node pis) {
    return retornaImpostoPIS(FilhosXml(pis));
}

QString SituacaoDe(const QString& codigo) {
    // remove() works in place, hence the copy of the const argument. It matches the characters
    // wherever they stand: "060-1" gives "060", and "0-10" gives "00".
    return QString(codigo).remove(QStringLiteral("-1"));
}

} // namespace xml_import
