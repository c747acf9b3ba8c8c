/*
 * Turns a tax element of a document into a fixed set of texts, driven by tables that pair each
 * sub-group with the names of the elements to read from it. For ICMS, PrimeiroAnterior walks a
 * table in order, stops at the first sub-group with a situation code and lets LeAnterior fill the
 * result by that row's names. IPI, PIS and COFINS go through TributoAnterior, with a short list
 * given by each caller. Nothing is kept between calls, and no text is turned into a number here.
 */
#include "xml_import/reading/ImpostosAnterior.h"

#include "xml_import/reading/DocumentoXml.h"

#include <optional>
#include <string_view>

namespace xml_import {
namespace {

// One sub-group and the elements it gives for each output; nullptr gives nothing, a name starting
// with '=' the text after it.
struct GrupoAnterior {
    const char* nome;
    const char* aliquota;
    const char* base;
    const char* valor;
    // The defaults let a row stop after `valor`: a group without ST then leaves the three ST texts
    // empty.
    const char* aliquotaST = nullptr;
    const char* baseST = nullptr;
    const char* valorST = nullptr;
};

QString ElementoAnterior(pugi::xml_node grupo, const char* nome) {
    // Tested first because a string_view must not be built from a null pointer.
    if (!nome)
        return {};
    // The "=0" of the CT-e's ICMS45 gives "0" without looking at the document.
    if (nome[0] == '=')
        return QString::fromLatin1(nome + 1);
    return xml_import::Texto(grupo, {std::string_view(nome)});
}

// The group's situation code: its origin and CST, or its CSOSN; empty when it is not present.
QString SituacaoAnterior(pugi::xml_node grupo) {
    // The CST decides, not the origin: orig 0 with CST 60 gives "060", while an orig without a CST
    // falls through to the CSOSN. A group with no orig gives the CST alone.
    const QString cst = xml_import::Texto(grupo, {"CST"});
    if (!cst.isEmpty())
        return xml_import::Texto(grupo, {"orig"}) + cst;
    return xml_import::Texto(grupo, {"CSOSN"});
}

IcmsDoItem LeAnterior(pugi::xml_node grupo, const GrupoAnterior& g, const QString& situacao) {
    // Filled by position, in the order of IcmsDoItem's fields. They are all QString, so a swap
    // would still compile and put texts in the wrong place.
    return {situacao,
            ElementoAnterior(grupo, g.aliquota),
            ElementoAnterior(grupo, g.base),
            ElementoAnterior(grupo, g.valor),
            ElementoAnterior(grupo, g.aliquotaST),
            ElementoAnterior(grupo, g.baseST),
            ElementoAnterior(grupo, g.valorST)};
}

// The first present group of the list; nothing when none is. `ajusta` may change what a group gives.
template <size_t N>
std::optional<IcmsDoItem> PrimeiroAnterior(pugi::xml_node pai, const GrupoAnterior (&grupos)[N],
                                           void (*ajusta)(GrupoAnterior&) = nullptr) {
    // `g` is a copy, so `ajusta` changes what this call reads and leaves the shared table as it
    // is.
    for (GrupoAnterior g : grupos) {
        if (ajusta)
            ajusta(g);
        const pugi::xml_node grupo = Filho(pai, g.nome);
        const QString situacao = SituacaoAnterior(grupo);
        // One test covers both a missing sub-group, whose empty node gives empty texts, and one
        // written without a code; either way the search goes on.
        if (!situacao.isEmpty())
            return LeAnterior(grupo, g, situacao);
    }
    return std::nullopt;
}

// The order of the rows is the precedence when more than one group has a code. ICMSSN900 stays out
// because retornaIcms reads it last, without asking for a code.
const GrupoAnterior kIcmsNFeAnterior[] = {
    {"ICMS00", "pICMS", "vBC", "vICMS"},
    {"ICMS10", "pICMS", "vBC", "vICMS", "pICMSST", "vBCST", "vICMSST"},
    {"ICMS20", "pICMS", "vBC", "vICMS"},
    {"ICMS30", nullptr, nullptr, nullptr, "pICMSST", "vBCST", "vICMSST"},
    {"ICMS40", nullptr, nullptr, "vICMS"},
    {"ICMS51", "pICMS", "vBC", "vICMS"},
    {"ICMS60", nullptr, nullptr, nullptr},
    {"ICMS70", "pICMS", "vBC", "vICMS", "pICMSST", "vBCST", "vICMSST"},
    {"ICMS90", "pICMS", "vBC", "vICMS", "pICMSST", "vBCST", "vICMSST"},
    {"ICMSPart", "pICMS", "vBC", "vICMS", "pICMSST", "vBCST", "vICMSST"},
    {"ICMSST", nullptr, nullptr, nullptr, nullptr, "vBCSTRet", "vICMSSTRet"},
    {"ICMSSN101", "pCredSN", nullptr, "vCredICMSSN"},
    {"ICMSSN102", nullptr, nullptr, nullptr},
    {"ICMSSN201", "pCredSN", nullptr, "vCredICMSSN"},
    {"ICMSSN202", nullptr, nullptr, nullptr},
    {"ICMSSN500", nullptr, "vBCSTRet", nullptr, nullptr, "vICMSSTRet"},
};
const GrupoAnterior kIcmsSN900Anterior = {"ICMSSN900", "pICMS", "vBC",    "vICMS",
                                          "pICMSST",   "vBCST", "vICMSST"};

const GrupoAnterior kIcmsCTeAnterior[] = {
    {"ICMS00", "pICMS", "vBC", "vICMS"},
    {"ICMS20", "pICMS", "vBC", "vICMS"},
    {"ICMS45", "=0", "=0", "=0"},
    {"ICMS60", nullptr, nullptr, nullptr},
    {"ICMS90", "pICMS", "vBC", "vICMS", "pRedBC", "vBC", "vCred"},
};

struct GrupoTributoAnterior {
    const char* nome;
    bool aliquotaBase; // rate and base are read
    bool valor;
};

// Gives the first listed group that has a CST, so the callers' order is the precedence. The rate
// and value names come from the caller; the base is `vBC` for each tax.
TributoDoItem TributoAnterior(pugi::xml_node pai, std::initializer_list<GrupoTributoAnterior> grupos,
                              const char* aliquota, const char* valor) {
    for (const GrupoTributoAnterior& g : grupos) {
        const pugi::xml_node grupo = Filho(pai, g.nome);
        const QString cst = xml_import::Texto(grupo, {"CST"});
        if (cst.isEmpty())
            continue;
        TributoDoItem t{cst, {}, {}, {}};
        if (g.aliquotaBase) {
            t.aliquota = xml_import::Texto(grupo, {std::string_view(aliquota)});
            t.base = xml_import::Texto(grupo, {"vBC"});
        }
        if (g.valor)
            t.valor = xml_import::Texto(grupo, {std::string_view(valor)});
        return t;
    }
    return {};
}

} // namespace

IcmsDoItem retornaIcms(pugi::xml_node icms, Geracao geracao) {
    // Layout 3.10 writes the relieved ICMS of ICMS40 as vICMSDeson.
    auto deson = [](GrupoAnterior& g) {
        // Compared as text: == between two const char* would compare addresses.
        if (std::string_view(g.nome) == "ICMS40")
            g.valor = "vICMSDeson";
    };
    // The unary plus turns the lambda into the plain function pointer `ajusta` is, which works
    // only while the lambda captures nothing.
    if (std::optional<IcmsDoItem> r =
            PrimeiroAnterior(icms, kIcmsNFeAnterior, geracao == Geracao::Segunda ? +deson : nullptr))
        return *r;
    const pugi::xml_node sn900 = Filho(icms, "ICMSSN900");
    // Without an ICMSSN900 the node is empty and so is each text, which is the result for an item
    // with no known group.
    return LeAnterior(sn900, kIcmsSN900Anterior, SituacaoAnterior(sn900));
}

IcmsDoItem retornaIcmsCTe(pugi::xml_node imp) {
    return PrimeiroAnterior(Filho(imp, "ICMS"), kIcmsCTeAnterior).value_or(IcmsDoItem());
}

TributoDoItem retornaIpi(pugi::xml_node ipi) {
    return TributoAnterior(ipi, {{"IPINT", false, false}, {"IPITrib", true, true}}, "pIPI", "vIPI");
}

TributoDoItem retornaCofins(pugi::xml_node cofins) {
    return TributoAnterior(cofins,
                           {{"COFINSAliq", true, true},
                            {"COFINSNT", false, false},
                            {"COFINSOutr", true, true},
                            {"COFINSQtde", false, true}},
                           "pCOFINS", "vCOFINS");
}

TributoDoItem retornaPis(pugi::xml_node pis) {
    return TributoAnterior(
        pis,
        {{"PISAliq", true, true}, {"PISNT", false, false}, {"PISOutr", true, true}, {"PISQtde", false, true}},
        "pPIS", "vPIS");
}

} // namespace xml_import
