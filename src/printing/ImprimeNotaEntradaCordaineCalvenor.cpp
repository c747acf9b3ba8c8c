/*
 * Describes an entry invoice on continuous paper as constant tables, each cell tying a line and
 * column to a query field or a fixed text. The one function gathers the tables in a MapaContinuo
 * and hands it to ImprimeContinuoCordaine, which does the printing; no query is opened here and no
 * state is kept between calls. A field name has to match a column of the row it is printed from.
 */
#include "ImprimeNotaEntradaCordaineCalvenor.h"

#include "GemeasCordaine.h"

namespace printing {
namespace {

using pageprinter::comp12;
using pageprinter::expandido;

constexpr Celula kCabecalho[] = {
    CFixo(2, 122, "XX"),
    CNota(3, 147, "NOTA_ENTRADA", expandido),
    CNota(83, 147, "NOTA_ENTRADA", expandido),
    CCorta(9, 3, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(9, 55, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(12, 3, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(12, 108, "CGC_FORNECEDOR"),
    CTexto(12, 150, "DATA_EMISSAO"),
    CTexto(14, 3, "ENDERECO_FORNECEDOR"),
    CTexto(14, 119, "CEP_FORNECEDOR"),
    CTexto(14, 150, "DATA_ENTRADA"),
    CTexto(16, 3, "CIDADE_FORNECEDOR"),
    CTexto(16, 64, "FONE_FORNECEDOR"),
    CTexto(16, 93, "UF_FORNECEDOR"),
    CTexto(16, 103, "IE_FORNECEDOR"),
    CTexto(16, 150, "HORA_ENTRADA"),
};

constexpr Celula kItens[] = {
    CTexto(0, 2, "CODIGO_MATERIAL"),
    CCorta(0, 14, "DESCRICAO", 40),
    CTexto(0, 89, "UNIDADE_ENTRADA"),
    CPositivo(0, 61, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 120, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 140, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 153, "ALIQUOTA_ICMS", "#0.0"),
};

constexpr Celula kUltimaPagina[] = {
    CDinheiro(52, 19, "BASE_CALCULO_ICMS"),
    CDinheiro(52, 50, "VALOR_ICMS"),
    CFixo(52, 85, "0,00"),
    CFixo(52, 115, "0,00"),
    CDinheiro(52, 145, "TOTAL_PRODUTOS", 10),
    CDinheiro(54, 19, "FRETE"),
    CFixo(54, 50, "0,00"),
    CFixo(54, 85, "0,00"),
    CDinheiro(54, 115, "VALOR_IPI"),
    CDinheiro(54, 145, "VALOR_TOTAL", 10),
    CTexto(58, 3, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(58, 99, "TIPO_FRETE"),
    CTexto(58, 107, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(58, 133, "CGC_TRANSPORTADORA"),
    CTexto(60, 2, "ENDERECO_TRANSPORTADORA"),
    CTexto(60, 100, "CIDADE_TRANSPORTADORA"),
    CTexto(60, 132, "UF_TRANSPORTADORA"),
    CTexto(60, 138, "IE_TRANSPORTADORA"),
    CSimples(62, 11, "QUANTIDADE_VOLUMES"),
    CTexto(62, 23, "ESPECIE_VOLUMES"),
    CDinheiro(62, 125, "PESO_BRUTO", 10),
    CDinheiro(62, 149, "PESO_LIQUIDO", 10),
    CNota(69, 108, "NOTA_ENTRADA"),
};

// Fills the boxes of kUltimaPagina on a page that is continued, so a box moved there has to be
// moved here as well.
constexpr Celula kAsteriscosPagina[] = {
    CFixo(52, 19, kAsteriscos),  CFixo(52, 50, kAsteriscos),  CFixo(52, 85, kAsteriscos),
    CFixo(52, 115, kAsteriscos), CFixo(52, 145, kAsteriscos), CFixo(54, 19, kAsteriscos),
    CFixo(54, 50, kAsteriscos),  CFixo(54, 85, kAsteriscos),  CFixo(54, 115, kAsteriscos),
    CFixo(54, 145, kAsteriscos), CFixo(58, 2, kAsteriscos),   CFixo(58, 99, "*"),
    CFixo(58, 107, kAsteriscos), CFixo(58, 133, kAsteriscos), CFixo(60, 2, kAsteriscos),
    CFixo(60, 96, kAsteriscos),  CFixo(60, 126, "**"),        CFixo(60, 133, kAsteriscos),
    CFixo(62, 5, kAsteriscos),   CFixo(62, 23, kAsteriscos),  CFixo(62, 125, kAsteriscos),
    CFixo(62, 149, kAsteriscos),
};

} // namespace

void ImprimeNotaEntradaCordaineCalvenor(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                        core::Chave sequencial) {
    const MapaContinuo mapa{.colunas = 165,
                            .spooler = false,
                            .cabecalho = kCabecalho,
                            .linhaAntesDosItens = 25,
                            .linhasPorPagina = 25,
                            .itens = kItens,
                            .colunaObservacao = 11,
                            .ultimaPagina = kUltimaPagina,
                            .asteriscos = kAsteriscosPagina};
    ImprimeContinuoCordaine(mapa, dono, impressora, sequencial);
}

} // namespace printing
