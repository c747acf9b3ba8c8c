/*
 * Places the totals, parties, transport, seal and date texts of a guide or certificate on a
 * printer page, driven by one table of rows per layout. For each row the printing loop asks
 * whether its condition holds, picks the place for the billing method, skips it if there is none,
 * and only then builds the text. Where a text goes is held in the tables and what it says in a
 * separate function, so a change to a form often touches just one of them. No state is kept
 * between calls apart from the constant tables.
 */
#include "TotaisGuiaCertificado.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/pageprinter/ImpressoraPaginas.h"
#include "platform/text/Format.h"

#include <vector>

namespace printing {

namespace {

// The same item may stand in several rows of one table, under different conditions or at a second
// place.
enum class Item {
    Notas,
    Serie,
    Peso,
    Quantidade,
    Graus,
    PontoEmbarque,
    Remetente,
    Embarcador,
    Origem,
    CidadeEmpresa,
    NomeEmpresa,
    Firma,
    Consignatario,
    RotuloInspecao,
    Transporte,
    Destino,
    HoraLacre,
    NumeroLacre,
    Vias,
    Cidade,
    Dia,
    Mes,
    Ano,
};

// When an item prints: always, only with (or without) the company's data, only when the parties
// vary (or not).
enum class Quando { Sempre, ComDados, SemDados, Diversos, NaoDiversos };

struct Posicao {
    int linha = 0; // 0: not printed
    int coluna = 0;
};

// An item's place under the billing method "METODO_C" and under any other.
struct Casa {
    Item item;
    Quando quando;
    Posicao metodoC;
    Posicao outro;
};

// One place whatever the billing method.
constexpr Casa igual(Item i, Quando q, Posicao p) {
    return {i, q, p, p};
}
// Its line is 0, which the printing loop takes as no place; the tables use it for items that print
// only under METODO_C.
constexpr Posicao kNenhuma{};

using enum Item;
using enum Quando;

// The layouts' places, in the order they print (a later text covers an earlier one).
const std::vector<Casa>& casas(TotaisGuia layout) {
    static const std::vector<Casa> guiaQuenby{
        {Notas, Sempre, {23, 25}, {23, 32}},          {Serie, Sempre, {23, 55}, {23, 60}},
        {Peso, Sempre, {23, 71}, {23, 76}},           {Quantidade, Sempre, {23, 92}, {23, 97}},
        {Graus, Sempre, {23, 107}, {23, 113}},        {PontoEmbarque, Sempre, {24, 31}, kNenhuma},
        {Remetente, Sempre, {24, 95}, kNenhuma},      {Embarcador, Sempre, {26, 97}, kNenhuma},
        {Origem, Sempre, {26, 41}, kNenhuma},         igual(CidadeEmpresa, ComDados, {26, 37}),
        igual(NomeEmpresa, ComDados, {26, 103}),      {Firma, Sempre, {25, 28}, {27, 33}},
        {Consignatario, Sempre, {25, 98}, {27, 103}}, igual(RotuloInspecao, ComDados, {28, 47}),
        igual(NomeEmpresa, ComDados, {28, 103}),      igual(Transporte, ComDados, {29, 39}),
        {Transporte, SemDados, {27, 30}, {28, 35}},   igual(Destino, Diversos, {27, 92}),
        {Destino, NaoDiversos, {27, 92}, {29, 96}},   {HoraLacre, Sempre, {28, 40}, {30, 47}},
        {NumeroLacre, Sempre, {28, 96}, {30, 100}},   {Vias, Sempre, {29, 80}, {31, 87}},
        {Cidade, Sempre, {32, 25}, kNenhuma},         {Dia, Sempre, {32, 77}, {34, 94}},
        {Mes, Sempre, {32, 95}, {34, 106}},           {Ano, Sempre, {32, 126}, {34, 135}},
    };
    static const std::vector<Casa> certificadoQuenby{
        {Notas, Sempre, {23, 24}, {23, 32}},
        {Serie, Sempre, {23, 44}, {23, 60}},
        {Peso, Sempre, {23, 66}, {23, 76}},
        {Quantidade, Sempre, {23, 87}, {23, 97}},
        {Graus, Sempre, {23, 103}, {23, 113}},
        {PontoEmbarque, Sempre, {26, 31}, kNenhuma},
        {Remetente, Sempre, {26, 95}, kNenhuma},
        {Embarcador, Sempre, {28, 97}, kNenhuma},
        igual(CidadeEmpresa, ComDados, {26, 37}),
        igual(NomeEmpresa, ComDados, {26, 103}),
        {Firma, Sempre, {27, 25}, {27, 33}},
        {Consignatario, Diversos, {27, 89}, {27, 103}},
        {Consignatario, NaoDiversos, {27, 99}, {26, 95}},
        igual(RotuloInspecao, ComDados, {28, 47}),
        igual(NomeEmpresa, ComDados, {28, 103}),
        igual(Transporte, ComDados, {29, 39}),
        {Transporte, SemDados, {29, 28}, {29, 35}},
        igual(Destino, Diversos, {29, 96}),
        {Destino, NaoDiversos, {29, 92}, {29, 96}},
        {HoraLacre, Sempre, {30, 38}, {30, 47}},
        {NumeroLacre, Sempre, {30, 89}, {30, 100}},
        {Vias, Sempre, {31, 79}, {31, 87}},
        {Dia, Sempre, {34, 87}, {34, 94}},
        {Mes, Sempre, {34, 97}, {34, 106}},
        {Ano, Sempre, {34, 122}, {34, 135}},
    };
    // Without "METODO_C" the weight keeps its column (the form gives it none of its own there).
    static const std::vector<Casa> guiaQuenbyDruvane{
        igual(Notas, Sempre, {24, 25}),
        {Serie, Sempre, {24, 55}, {24, 28}},
        igual(Peso, Sempre, {24, 71}),
        igual(Quantidade, Sempre, {24, 92}),
        igual(Graus, Sempre, {24, 107}),
        {PontoEmbarque, Sempre, {26, 26}, kNenhuma},
        {Remetente, Sempre, {26, 87}, kNenhuma},
        {Embarcador, Sempre, {28, 87}, kNenhuma},
        {Origem, Sempre, {28, 27}, kNenhuma},
        igual(CidadeEmpresa, ComDados, {28, 37}),
        igual(Firma, Sempre, {27, 26}),
        igual(Consignatario, Diversos, {27, 90}),
        igual(Consignatario, NaoDiversos, {27, 87}),
        igual(NomeEmpresa, ComDados, {28, 103}),
        igual(Transporte, Sempre, {29, 26}),
        igual(Destino, Sempre, {29, 87}),
        {HoraLacre, Sempre, {30, 30}, {30, 50}},
        igual(NumeroLacre, Sempre, {30, 87}),
        {Vias, Sempre, {31, 56}, {31, 60}},
        {Cidade, Sempre, {34, 23}, kNenhuma},
        {Dia, Sempre, {34, 70}, {34, 75}},
        {Mes, Sempre, {34, 93}, {34, 95}},
        {Ano, Sempre, {34, 117}, {34, 120}},
    };
    static const std::vector<Casa> grathon{
        igual(Notas, Sempre, {38, 25}),
        igual(Serie, Sempre, {38, 83}),
        igual(Graus, Sempre, {38, 135}),
        igual(PontoEmbarque, Sempre, {41, 34}),
        igual(Remetente, Sempre, {41, 101}),
        igual(Embarcador, Sempre, {43, 100}),
        igual(Origem, SemDados, {43, 41}),
        igual(Consignatario, Sempre, {42, 103}),
        igual(RotuloInspecao, ComDados, {43, 41}),
        igual(NomeEmpresa, ComDados, {43, 41}),
        igual(Transporte, Sempre, {44, 33}),
        igual(Destino, Sempre, {44, 98}),
        igual(HoraLacre, Sempre, {45, 48}),
        igual(NumeroLacre, Sempre, {46, 30}),
        igual(Vias, Sempre, {47, 99}),
        igual(Cidade, Sempre, {51, 68}),
        igual(Dia, Sempre, {51, 114}),
        igual(Mes, Sempre, {51, 125}),
        igual(Ano, Sempre, {51, 151}),
    };
    // The billing method has no effect here either. Transporte moves by company data alone: column
    // 39 with it, column 27 without.
    static const std::vector<Casa> guiaUlmereth{
        igual(Notas, Sempre, {24, 25}),
        igual(Serie, Sempre, {24, 55}),
        igual(Peso, Sempre, {24, 71}),
        igual(Quantidade, Sempre, {24, 89}),
        igual(Graus, Sempre, {24, 107}),
        igual(PontoEmbarque, Sempre, {27, 28}),
        igual(Remetente, Sempre, {27, 88}),
        igual(Embarcador, Sempre, {29, 90}),
        igual(Origem, Sempre, {29, 36}),
        igual(CidadeEmpresa, ComDados, {29, 37}),
        igual(NomeEmpresa, ComDados, {29, 103}),
        igual(Firma, Sempre, {28, 26}),
        igual(Consignatario, Sempre, {28, 90}),
        igual(RotuloInspecao, ComDados, {29, 47}),
        igual(NomeEmpresa, ComDados, {29, 103}),
        igual(Transporte, ComDados, {30, 39}),
        igual(Transporte, SemDados, {30, 27}),
        igual(Destino, Sempre, {30, 87}),
        igual(HoraLacre, Sempre, {31, 38}),
        igual(NumeroLacre, Sempre, {31, 89}),
        igual(Vias, Sempre, {32, 78}),
        igual(Cidade, Sempre, {35, 28}),
        igual(Dia, Sempre, {35, 73}),
        igual(Mes, Sempre, {35, 96}),
        igual(Ano, Sempre, {35, 121}),
    };
    switch (layout) {
    case TotaisGuia::GuiaQuenby:
        return guiaQuenby;
    case TotaisGuia::CertificadoQuenby:
        return certificadoQuenby;
    case TotaisGuia::GuiaQuenbyDruvane:
        return guiaQuenbyDruvane;
    case TotaisGuia::Grathon:
        return grathon;
    // Leaves for the return below, which also answers for a value outside the cases, so a table is
    // always returned.
    case TotaisGuia::GuiaUlmereth:
        break;
    }
    return guiaUlmereth;
}

// A row tests one flag at most. ComDados and SemDados are opposites, as are Diversos and
// NaoDiversos, so a pair of rows for one item lets exactly one through.
bool imprime(Quando q, const DadosTotaisGuia& d) {
    switch (q) {
    case Sempre:
        return true;
    case ComDados:
        return d.dadosEmpresa;
    case SemDados:
        return !d.dadosEmpresa;
    case Diversos:
        return d.diversos;
    case NaoDiversos:
        return !d.diversos;
    }
    return false;
}

// The firm word of the Quenby forms.
const QString kFirmaQuenby = QStringLiteral("QUENBY");
const QString kFirmaUlmereth = QStringLiteral("ULMERETH - ");

// Some texts depend on the same flags that select rows, so wording and place change together: with
// `diversos` set, Consignatario and Destino read "DIVERSOS" and use the Diversos row where the
// table has one.
QString texto(Item item, TotaisGuia layout, const DadosTotaisGuia& d) {
    const bool druvane = layout == TotaisGuia::GuiaQuenbyDruvane;
    // The Ulmereth guide dates by the invoice's issue, the others by the print.
    const QDate data = layout == TotaisGuia::GuiaUlmereth ? d.dataEmissao : d.hoje;
    switch (item) {
    case Notas:
        return d.notas;
    case Serie:
        return d.serie;
    case Peso:
        // The fixed width makes the last digit fall in the same column whatever the weight, as
        // long as the number fits in 15 characters.
        return xelpa::AlinhaDireita(text::FormatFloat(QStringLiteral(",0.000"), d.totalPeso), 15);
    case Quantidade:
        return xelpa::AlinhaDireita(text::FormatFloat(QStringLiteral(",0.00"), d.totalQuantidade), 10);
    case Graus:
        return d.grau1 + u' ' + d.grau2;
    case PontoEmbarque:
        return d.pontoEmbarque;
    case Remetente:
        return d.remetente;
    case Embarcador:
        // Druvane keeps at most the first 35 characters here and in NomeEmpresa; a shorter name
        // stays whole.
        return druvane ? d.embarcador.left(35) : d.embarcador;
    case Origem:
        // A typed establishment replaces the whole text, S.I.F. number included, and only on the
        // Ulmereth guide; left empty, it gives way to the composed text below.
        if (layout == TotaisGuia::GuiaUlmereth && !d.estabelecimentoOrigemDigitado.isEmpty())
            return d.estabelecimentoOrigemDigitado;
        return d.estabelecimentoOrigem + QStringLiteral("- S.I.F ") + d.sif;
    case CidadeEmpresa:
        return d.cidadeEmpresa;
    case NomeEmpresa:
        return druvane ? d.nomeEmpresa.left(35) : d.nomeEmpresa;
    case Firma:
        return layout == TotaisGuia::GuiaUlmereth ? kFirmaUlmereth + d.rotuloInspecao : kFirmaQuenby;
    case Consignatario:
        return d.diversos ? QStringLiteral("DIVERSOS") : d.consignatarioIni;
    case RotuloInspecao:
        return d.rotuloInspecao;
    case Transporte:
        return (d.dadosEmpresa ? QStringLiteral("Rodoviário - ") : QString()) + d.meioTransporte;
    case Destino:
        return d.diversos ? QStringLiteral("DIVERSOS") : d.destino;
    case HoraLacre:
        return d.horaLacre.toString(QStringLiteral("HH:mm:ss"));
    case NumeroLacre:
        return d.numeroLacre;
    case Vias:
        // Pads with zeros to two digits: 3 gives "03", 12 stays "12", and 120 would keep its three
        // digits.
        return QStringLiteral("%1").arg(d.vias, 2, 10, QLatin1Char('0'));
    case Cidade:
        // The comma is added after the alignment, so for a name of up to 24 characters it falls in
        // a fixed column: from column 28 the city fills 28 to 51 and the comma stands at 52.
        return xelpa::AlinhaDireita(d.cidade, 24) + u',';
    case Dia:
        return data.toString(QStringLiteral("dd"));
    case Mes:
        // The date must be valid: an invalid QDate gives month 0 here, while its day and year come
        // out empty.
        return xelpa::NomeMes(data.month());
    case Ano:
        // Two digits only on the Druvane guide under METODO_C, so 2026 prints "26" there and
        // "2026" elsewhere.
        return data.toString(druvane && d.metodoC ? QStringLiteral("yy") : QStringLiteral("yyyy"));
    }
    return {};
}

} // namespace

// It only places text; closing and delivering the page is left to the caller.
void ImprimeTotaisGuia(TotaisGuia layout, const DadosTotaisGuia& dados,
                       pageprinter::ImpressoraPaginas& impressora) {
    for (const Casa& c : casas(layout)) {
        if (!imprime(c.quando, dados))
            continue;
        const Posicao p = dados.metodoC ? c.metodoC : c.outro;
        // Tested after the place is chosen, since an item can have a place under one method and
        // none under the other.
        if (p.linha == 0)
            continue;
        // The place and date line in the page's own pitch, everything else compressed.
        const bool data = c.item == Cidade || c.item == Dia || c.item == Mes || c.item == Ano;
        // Table columns are relative: `dados.coluna` shifts the whole block sideways, so with 2
        // there a row at column 55 prints at 57. Lines are not shifted.
        impressora.ImpF(p.linha, dados.coluna + p.coluna, texto(c.item, layout, dados),
                        data ? pageprinter::normal : pageprinter::comp17);
    }
}

} // namespace printing
