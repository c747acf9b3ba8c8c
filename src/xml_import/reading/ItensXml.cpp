/*
 * Builds the list of items of a document, joining the product texts with the tax groups' texts
 * turned into decimals. LeItens sends an NF-e to ItensDaNFe, one item per `det`, and a CT-e to
 * ItensDoCTe, which makes up rows from the service value. In both, LeituraItens chooses between
 * the older and the newest tax readers, and the QuantiasIcms and QuantiasTributo helpers bring
 * their different results to the same types. A text that is no number raises RecusaXml on the way,
 * so no partial list is returned.
 */
#include "xml_import/reading/ItensXml.h"

#include "xml_import/reading/DocumentoXml.h"
#include "xml_import/reading/ImpostosXml.h"

namespace xml_import {
namespace {

using core::Decimal;

// The amounts a group's reader gives as texts, in the order of IcmsItemXml's (null: none).
IcmsItemXml QuantiasIcms(const QString& cst, std::initializer_list<const QString*> textos) {
    IcmsItemXml r;
    r.cst = cst;
    // The places in this array tie each text to its amount, so it must keep the order in which
    // both callers list theirs. The index is not checked: a caller may pass at most eight.
    std::optional<Decimal>* const quantias[] = {&r.aliquota,   &r.base,   &r.valor,   &r.reducao,
                                                &r.aliquotaST, &r.baseST, &r.valorST, &r.reducaoST};
    size_t n = 0;
    for (const QString* t : textos)
        *quantias[n++] = t ? ValorDoTexto(*t, "ICMS") : std::nullopt;
    return r;
}

IcmsItemXml QuantiasIcms(const IcmsXml& i) {
    return QuantiasIcms(i.cst, {&i.aliquota, &i.base, &i.valor, &i.reducao, &i.aliquotaST, &i.baseST,
                                &i.valorST, &i.reducaoST});
}

// The older readers give no reductions. The nulls hold those two places; without the first one,
// `aliquotaST` would land in `reducao`.
IcmsItemXml QuantiasIcms(const IcmsDoItem& i) {
    return QuantiasIcms(
        i.cst, {&i.aliquota, &i.base, &i.valor, nullptr, &i.aliquotaST, &i.baseST, &i.valorST, nullptr});
}

// `grupo` names the group in a refusal.
template <class Grupo> TributoItemXml QuantiasTributo(const Grupo& t, std::string_view grupo) {
    // Works for TributoXml and TributoDoItem alike, since both name their fields the same way.
    return {t.cst, ValorDoTexto(t.aliquota, grupo), ValorDoTexto(t.base, grupo),
            ValorDoTexto(t.valor, grupo)};
}

// Each element's children are read once: an item's product has a dozen values read.
ItemXml ProdutoDoItem(const FilhosXml& det) {
    const FilhosXml prod = det.De("prod");
    ItemXml i;
    // A missing or non-numeric `nItem` gives 0, as toInt does on failure; it does not refuse the
    // document.
    i.nItem = QString::fromUtf8(det.No().attribute("nItem").value()).trimmed().toInt();
    i.cProd = prod.Texto("cProd");
    i.xProd = prod.Texto("xProd");
    i.ncm = prod.Texto("NCM");
    i.cfop = prod.Texto("CFOP");
    i.uCom = prod.Texto("uCom");
    i.qCom = prod.Valor("qCom");
    i.vUnCom = prod.Valor("vUnCom");
    i.vProd = prod.Valor("vProd");
    i.uTrib = prod.Texto("uTrib");
    i.qTrib = prod.Valor("qTrib");
    i.vFrete = prod.Valor("vFrete");
    i.vDesc = prod.Valor("vDesc");
    i.vOutro = prod.Valor("vOutro");
    i.xPed = prod.Texto("xPed");
    return i;
}

std::vector<ItemXml> ItensDaNFe(const DocumentoXml& doc, const LeituraItens& leitura) {
    const FilhosXml info(doc.Info());
    const std::vector<pugi::xml_node> dets = info.Todos("det");
    std::vector<ItemXml> itens;
    itens.reserve(dets.size());
    for (const pugi::xml_node no : dets) {
        // Going through `info` rather than building a fresh reader hands down the namespace in
        // scope, so it is not looked up again for each item.
        const FilhosXml det = info.De(no);
        const FilhosXml imposto = det.De("imposto");
        ItemXml i = ProdutoDoItem(det);
        if (leitura.anterior) {
            // The older readers take plain nodes, hence imposto["ICMS"] here and
            // imposto.De("ICMS") in the other branch.
            i.icms = QuantiasIcms(retornaIcms(imposto["ICMS"], *leitura.anterior));
            i.ipi = QuantiasTributo(retornaIpi(imposto["IPI"]), "IPI");
            i.cofins = QuantiasTributo(retornaCofins(imposto["COFINS"]), "COFINS");
            i.pis = QuantiasTributo(retornaPis(imposto["PIS"]), "PIS");
        } else {
            i.icms = QuantiasIcms(retornaImpostoICMS(imposto.De("ICMS")));
            i.ipi = QuantiasTributo(retornaImpostoIPI(imposto.De("IPI")), "IPI");
            i.cofins = QuantiasTributo(retornaImpostoCOFINS(imposto.De("COFINS")), "COFINS");
            i.pis = QuantiasTributo(retornaImpostoPIS(imposto.De("PIS")), "PIS");
        }
        itens.push_back(std::move(i));
    }
    return itens;
}

std::vector<ItemXml> ItensDoCTe(const DocumentoXml& doc, const LeituraItens& leitura) {
    const pugi::xml_node info = doc.Info();
    const pugi::xml_node prest = Filho(info, "vPrest");
    const QString cfop = Texto(info, {"ide", "CFOP"});
    const pugi::xml_node imp = Filho(info, "imp");
    // Read once, since the document has a single `imp`; each row gets a copy.
    const IcmsItemXml icms =
        leitura.anterior ? QuantiasIcms(retornaIcmsCTe(imp)) : QuantiasIcms(retornaImpostoICMSCTe(imp));
    std::vector<ItemXml> itens;
    auto linha = [&](const QString& nome, const std::optional<Decimal>& valor) {
        ItemXml i;
        // Taken before the push, so the first row is 0.
        i.nItem = int(itens.size());
        i.xProd = nome;
        i.qCom = Decimal(1);
        // With a quantity of 1 the unit price equals the row's value.
        i.vUnCom = i.vProd = valor;
        i.cfop = cfop;
        i.icms = icms;
        itens.push_back(std::move(i));
    };
    // Two components of 100.00 and 20.00 give rows 0 and 1 with those values, and `vTPrest` is
    // then not read.
    if (leitura.anterior)
        for (pugi::xml_node c = Filho(prest, "Comp"); c; c = ProximoIrmao(c, "Comp"))
            linha(Texto(c, {"xNome"}), Valor(c, {"vComp"}));
    // Reached by the newest reading and by an older one without components, so a CT-e gives at
    // least one row, even when `vTPrest` is missing and its value is nothing.
    if (itens.empty())
        linha(QStringLiteral("FRETE"), Valor(prest, {"vTPrest"}));
    return itens;
}

} // namespace

std::vector<ItemXml> LeItens(const DocumentoXml& doc, const LeituraItens& leitura) {
    return doc.Tipo() == TipoXml::NFe ? ItensDaNFe(doc, leitura) : ItensDoCTe(doc, leitura);
}

} // namespace xml_import
