/*
 * Prints a one-page invoice from a map of cells, and routes companies to the layout of their
 * plant. The header row and the payables are read before the page is set up; then come header,
 * payables, items with observations, and foot, and the concluding call comes last. The
 * continuous-form entry runs the same routing before its own form.
 */
#include "GemeasCordaine.h"

#include "ImprimeNotaEntradaCordaineMordale.h"
#include "ImprimeNotaEntradaCordaineTarnwold.h"
#include "platform/db/Query.h"

namespace printing {
namespace {

constexpr int kLimiteLinhas = 20;
constexpr int kTamanhoObservacao = 122;
constexpr int kColunaObservacao = 16;

} // namespace

void ImprimeGemeaCordaine(const MapaGemeaCordaine& mapa, pageprinter::ImpressoraPaginas& p,
                          core::Chave sequencial) {
    auto cab = AbreComChave(SqlCabecalho(mapa.tag, Parte::Cliente), sequencial);
    QString sqlTitulos = SqlTitulos();
    // Replaces each "SELECT " in the statement, so the tag follows every one of them, not just the
    // first.
    if (mapa.tagNosTitulos)
        sqlTitulos.replace(QStringLiteral("SELECT "), QStringLiteral("SELECT %1 ").arg(mapa.tag));
    std::vector<Titulo> titulos = LeTitulos(*AbreComChave(sqlTitulos, sequencial));

    ConfiguraPagina(p, {pageprinter::Tamanho::S20cpp, 150, 96, pageprinter::Espacamento::Oito, true, {}});
    DocumentoImpressao documento(p);
    // Without a header row the run leaves before the concluding call.
    if (cab->Eof())
        return;

    ImprimeCelulas(p, *cab, mapa.cabecalho);
    // Stops at the shorter of the two lists. With 5 payables and 3 places, the first 3 print here
    // and TitulosSemLugar is told to start after 3.
    for (std::size_t i = 0; i < titulos.size() && i < mapa.lugares.size(); ++i) {
        const SlotTitulo& s = mapa.lugares[i];
        p.Imp(s.linha, s.colunaNumero, titulos[i].numero);
        p.Imp(s.linha, s.colunaVencimento, titulos[i].vencimento);
        p.Imp(s.linha, s.colunaValor, DinheiroDireita(titulos[i].valor));
    }

    auto itens = AbreComChave(SqlItens(mapa.tag), sequencial);
    ImprimeAreaItens(
        p, *itens, cab->FieldByName(QStringLiteral("OBSERVACOES")).AsString(),
        TitulosSemLugar(titulos, mapa.lugares.size(), kTamanhoObservacao),
        {mapa.linhaAntesDosItens, mapa.itens, kLimiteLinhas, kTamanhoObservacao, kColunaObservacao});

    ImprimeCelulas(p, *cab, mapa.rodape);
    if (mapa.linhaAntesDaSegundaLista > 0) {
        // The second list counts from 0 in its own counter, so lines already printed by the first
        // list do not use up its limit.
        int semLimite = 0;
        ImprimeItens(p, *itens, mapa.segundaLista, mapa.linhaAntesDaSegundaLista, semLimite, kLimiteLinhas);
    }
    ConcluiImpressao(p, documento, sequencial, mapa.tag);
}

void DespachaPlantaCordaine(QObject* dono, pageprinter::ImpressoraPaginas& p, core::Chave sequencial,
                            LeituraEmpresa leitura) {
    DespachaPorEmpresa(dono, p, sequencial,
                       {{4, &ImprimeNotaEntradaCordaineTarnwold}, {5, &ImprimeNotaEntradaCordaineMordale}},
                       leitura);
}

void ImprimeContinuoCordaine(const MapaContinuo& mapa, QObject* dono, pageprinter::ImpressoraPaginas& p,
                             core::Chave sequencial) {
    // Must come first: a company sent to its plant's layout must not also get the continuous form.
    DespachaPlantaCordaine(dono, p, sequencial, LeituraEmpresa::ComAviso);
    ImprimeFormularioContinuo(mapa, p, sequencial);
}

} // namespace printing
