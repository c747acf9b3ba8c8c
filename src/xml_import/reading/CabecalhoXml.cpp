/*
 * Turns a checked NF-e or CT-e into a plain header value and computes payable instalments, freight
 * instalments and access key facts from values passed in. LeCabecalho fills what both kinds share,
 * the key and the tax ids, then passes the same value to LeNFe or LeCTe; a field the chosen reader
 * leaves alone keeps its default. A missing text stays empty and a missing amount becomes 0
 * through Quantia, while text that is no number still raises RecusaXml. The calculations keep no
 * state between calls.
 */
#include "xml_import/reading/CabecalhoXml.h"

#include "framework/Rotinas.h"
#include "platform/core/Exception.h"

#include <algorithm>

namespace xml_import {
namespace {

// A party's tax id: its CNPJ, else (when allowed) its CPF.
QString Documento(pugi::xml_node parte, bool aceitaCpf) {
    const QString cnpj = Texto(parte, {"CNPJ"});
    return cnpj.isEmpty() && aceitaCpf ? Texto(parte, {"CPF"}) : cnpj;
}

// An amount or weight of the document; 0 when it is left out or empty.
core::Decimal Quantia(pugi::xml_node no, std::initializer_list<std::string_view> caminho) {
    return Valor(no, caminho).value_or(core::Decimal());
}

void LeNFe(const DocumentoXml& doc, CabecalhoXml& c, const LeituraCabecalho& leitura) {
    const pugi::xml_node info = doc.Info();
    const pugi::xml_node ide = Filho(info, "ide");
    c.dataEmissao = DataDoDocumento(Texto(ide, {"dhEmi"}));
    // The raw text is tested because DataDoDocumento turns an empty text into "//", so dataEmissao
    // itself is not empty at this point.
    if (leitura.dataSemHora && Texto(ide, {"dhEmi"}).isEmpty())
        c.dataEmissao = DataDoDocumento(Texto(ide, {"dEmi"}));
    c.numeroNota = Texto(ide, {"nNF"});
    c.serie = Texto(ide, {"serie"});
    c.especie = Texto(ide, {"mod"});
    const pugi::xml_node tot = Caminho(info, {"total", "ICMSTot"});
    c.despesasAcessorias = Quantia(tot, {"vOutro"});
    c.valorTotal = Quantia(tot, {"vNF"});
    c.descontos = Quantia(tot, {"vDesc"});
    c.totalProdutos = Quantia(tot, {"vProd"});
    c.valorIPINota = Quantia(tot, {"vIPI"});
    c.valorFrete = Quantia(tot, {"vFrete"});
    c.substituicaoICMS = Quantia(tot, {"vST"});

    // The last volume's values remain.
    const pugi::xml_node transp = Filho(info, "transp");
    for (pugi::xml_node vol = Filho(transp, "vol"); vol; vol = ProximoIrmao(vol, "vol")) {
        // Each volume overwrites all three fields, so a last volume without pesoB leaves 0 even
        // when an earlier one had a weight.
        c.pesoBruto = Quantia(vol, {"pesoB"});
        c.espVol = Texto(vol, {"esp"});
        c.pesoLiquido = Quantia(vol, {"pesoL"});
    }
    c.placaTransporte = Texto(transp, {"veicTransp", "placa"});
    c.ufTransportadora = Texto(transp, {"transporta", "UF"});

    // The value is read with Valor, not Quantia: an instalment without vDup must stay without
    // value, which ParcelasDoDocumento tells apart from 0.
    for (pugi::xml_node dup = Caminho(info, {"cobr", "dup"}); dup; dup = ProximoIrmao(dup, "dup"))
        c.duplicatas.push_back({Texto(dup, {"nDup"}), Texto(dup, {"dVenc"}), Valor(dup, {"vDup"})});
}

void LeCTe(const DocumentoXml& doc, CabecalhoXml& c) {
    const pugi::xml_node info = doc.Info();
    const pugi::xml_node ide = Filho(info, "ide");
    c.dataEmissao = DataDoDocumento(Texto(ide, {"dhEmi"}));
    c.numeroNota = Texto(ide, {"nCT"});
    c.serie = Texto(ide, {"serie"});
    // Fixed, because the DocumentoXml constructor refuses a CT-e of another model.
    c.especie = QStringLiteral("57");
    c.valorTotal = Quantia(info, {"vPrest", "vTPrest"});
    c.valorServico = c.valorTotal;
    c.espVol = QStringLiteral("0");
    c.cMunicipioOrigem = Texto(ide, {"cMunIni"});
    c.cMunicipioDestino = Texto(ide, {"cMunFim"});

    // The invoice and every element after it; one without its own original value takes the
    // total (fat) or the first component's value (dup).
    const std::optional<core::Decimal> componente = Valor(info, {"vPrest", "Comp", "vComp"});
    const pugi::xml_node norm = Filho(info, "infCTeNorm");
    // With a total of 500 and a first component of 450, a fat with vOrig 480 followed by a dup
    // without one gives 480 and 450 in duplicatas, but 480 and nothing in valoresOriginais. Both
    // lists grow together, so one index serves both.
    for (pugi::xml_node e = Caminho(norm, {"cobr", "fat"}); e; e = ProximoElemento(e)) {
        const std::optional<core::Decimal> original = Valor(e, {"vOrig"});
        std::optional<core::Decimal> valor = original;
        if (!valor)
            valor = NomeLocal(e) == "fat" ? std::optional<core::Decimal>(c.valorTotal) : componente;
        c.duplicatas.push_back({QString(), QString(), valor});
        c.valoresOriginais.push_back(original);
    }

    for (pugi::xml_node n = Caminho(norm, {"infDoc", "infNFe"}); n; n = ProximoIrmao(n, "infNFe"))
        c.referencias.push_back({Texto(n, {"chave"}), QStringLiteral("NFe")});
    if (const pugi::xml_node comp = Filho(info, "infCteComp"))
        c.referencias.push_back({Texto(comp, {"chCTe"}), QStringLiteral("CTe")});
}

} // namespace

CabecalhoXml LeCabecalho(const DocumentoXml& doc) {
    return LeCabecalho(doc, LeituraCabecalho());
}

CabecalhoXml LeCabecalho(const DocumentoXml& doc, const LeituraCabecalho& leitura) {
    CabecalhoXml c;
    const pugi::xml_node info = doc.Info();
    const bool nfe = doc.Tipo() == TipoXml::NFe;
    c.chave = doc.Chave();
    c.cnpjDestinatario = Documento(Filho(info, "dest"), true);
    // The flag only matters for an NF-e; for a CT-e the CPF is ruled out whatever the caller
    // asked.
    c.cnpjEmitente = Documento(Filho(info, "emit"), nfe && leitura.cpfDoEmitente);
    if (nfe)
        LeNFe(doc, c, leitura);
    else
        LeCTe(doc, c);
    return c;
}

// An advance of 150 over instalments of 100, 100 and one without value gives 50 for index 1 and no
// value for index 2; index 0 is dropped. The index leads back to the number and due date in the
// source list.
std::vector<ValorParcela> ParcelasDoDocumento(const std::vector<DuplicataXml>& duplicatas,
                                              const core::Decimal& total, const core::Decimal& adiantamento) {
    std::vector<ValorParcela> r;
    // A total of zero goes on even with an advance, since the instalments may still carry values
    // of their own.
    if (!(total.IsZero() || total > adiantamento))
        return r;
    core::Decimal resta = adiantamento;
    for (size_t i = 0; i < duplicatas.size(); ++i) {
        const std::optional<core::Decimal>& valor = duplicatas[i].valor;
        if (!valor) {
            r.push_back({i, std::nullopt});
            continue;
        }
        // Zero and negative instalments use up no advance and pass through unchanged.
        if (resta > core::Decimal() && *valor > core::Decimal()) {
            const core::Decimal tirado = std::min(resta, *valor);
            resta = resta - tirado;
            if (*valor - tirado <= core::Decimal())
                continue;
            r.push_back({i, *valor - tirado});
            continue;
        }
        r.push_back({i, *valor});
    }
    return r;
}

std::vector<ParcelaFrete> ParcelasFrete(std::vector<RegraParcelaFrete> regras, const core::Decimal& base,
                                        const QString& criterio, int ultimaParcela) {
    // The rules are a copy, so the caller's order stays as it was. The sort matters for criterion
    // "S": the remainder is right only once the lower numbers are in the sum. Rules with equal
    // numbers keep their given order.
    std::stable_sort(
        regras.begin(), regras.end(),
        [](const RegraParcelaFrete& a, const RegraParcelaFrete& b) { return a.numero < b.numero; });
    const bool ajustaUltima = criterio == QLatin1String("S");
    std::vector<ParcelaFrete> r;
    core::Decimal soma;
    for (const RegraParcelaFrete& regra : regras) {
        core::Decimal valor;
        // For a base of 100.00 and three rules of 33.33 percent, the first two give 33.33 each and
        // the third takes 33.34, so the cents add up to the base.
        if (ajustaUltima && regra.numero == ultimaParcela)
            valor = base - soma;
        else {
            valor = core::Decimal::Div(regra.percentual * base, core::Decimal(100), 2,
                                       core::RoundingMode::HalfAwayFromZero);
            soma = soma + valor;
        }
        if (valor > core::Decimal())
            r.push_back(
                {valor, regra.diasVencimento, ajustaUltima && regra.numero == 1 && ultimaParcela > 1});
    }
    return r;
}

// Leading zeros are kept, as in "001" for a series. A key that is too short gives shorter or empty
// pieces instead of an error.
ReferenciaDaChave CorteDaChave(const QString& chave) {
    return {chave.mid(20, 2), chave.mid(22, 3), chave.mid(25, 9)};
}

bool ChaveAcessoValida(const QString& chave) {
    if (chave.size() != 44)
        return false;
    for (qsizetype i = 0; i < chave.size(); ++i) {
        const QChar c = chave[i];
        // Positions count from 0 here. The limit of 128 keeps out accented and other non-Latin
        // letters, which isLetter would accept.
        const bool letra = i >= 6 && i < 20 && c.unicode() < 128 && c.isLetter();
        if (!(c >= u'0' && c <= u'9') && !letra)
            return false;
    }
    try {
        // Upper case is needed because the loop above lets lower case letters through. An
        // exception from the digit calculation counts as an invalid key and does not reach the
        // caller.
        return xelpa::DigitoChaveAcesso(chave.left(43).toUpper()) == chave.right(1);
    } catch (const core::Exception&) {
        return false;
    }
}

} // namespace xml_import
