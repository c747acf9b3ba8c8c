#include "FormularioContinuo.h"

#include "framework/U_XELPA_SQL.h"
#include "platform/db/Query.h"

namespace printing {
namespace {

// The program tag of the queries and of the mark, the same in every continuous form.
const QString kTag = QStringLiteral("/*PRG #7955*/");
constexpr int kColunaTransporte = 10;
constexpr int kTamanhoObservacao = 130; // characters of an observation line
const QString kMascaraTransporte = QStringLiteral("##,###,##0.00");

} // namespace

void ImprimeFormularioContinuo(const MapaContinuo& mapa, pageprinter::ImpressoraPaginas& p,
                               core::Chave sequencial) {
    auto cab = AbreComChave(SqlCabecalho(kTag, Parte::Cliente), sequencial);
    ConfiguraPagina(
        p,
        {pageprinter::Tamanho::S20cpp, mapa.colunas, 88, pageprinter::Espacamento::Oito, mapa.spooler, {}});
    DocumentoImpressao documento(p);
    // No invoice with the key (or without its client or category): nothing is printed or marked.
    if (cab->Eof())
        return;

    int linha = 0;
    int naPagina = 0; // item lines of the current page
    auto cabecalho = [&] {
        ImprimeCelulas(p, *cab, mapa.cabecalho);
        linha = mapa.linhaAntesDosItens;
        naPagina = 0;
    };
    cabecalho();

    QString observacoes = xelpa::JuntaLinhas(cab->FieldByName(QStringLiteral("OBSERVACOES")).AsString());
    const int linhasObservacao = int((observacoes.size() + kTamanhoObservacao - 1) / kTamanhoObservacao);
    TotalTransportado total(TotalTransportado::kATransportar, TotalTransportado::kDeTransporte,
                            kMascaraTransporte);
    auto itens = AbreComChave(SqlItens(kTag, {.quantidadeDeItens = true}), sequencial);
    int vistos = 0;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        ++linha;
        ++vistos;
        ++naPagina;
        const bool ultimo = itens->FieldByName(QStringLiteral("QTD_ITENS")).AsInteger() == vistos;
        // A full page goes on to the next; so does the last item when its observations would not
        // fit below it on this page.
        if (naPagina > mapa.linhasPorPagina ||
            (ultimo && naPagina + linhasObservacao > mapa.linhasPorPagina)) {
            total.ImprimeATransportar(p, linha, kColunaTransporte);
            ImprimeCelulas(p, *cab, mapa.asteriscos);
            p.Novapagina();
            cabecalho();
            total.ImprimeDeTransporte(p, ++linha, kColunaTransporte);
            naPagina = 2;
            ++linha;
        }
        ImprimeCelulas(p, *itens, mapa.itens, linha);
        total.Soma(itens->FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD());
        if (ultimo) {
            while (!observacoes.trimmed().isEmpty()) {
                p.Imp(++linha, mapa.colunaObservacao, observacoes.left(kTamanhoObservacao));
                observacoes.remove(0, kTamanhoObservacao);
            }
        }
    }
    itens.reset();

    ImprimeCelulas(p, *cab, mapa.ultimaPagina);
    if (mapa.rodape)
        mapa.rodape(p, *cab);
    SetupUmaVez(p);
    EntregaEMarca(documento, sequencial, kTag);
}

} // namespace printing
