/*
 * Holds the measurements of one continuous invoice form, whose printing is left to
 * ImprimeContinuoCordaine. Heading and closing cells carry absolute lines, while the item row
 * carries only columns and is moved down by the printer. The function merely joins these tables
 * with the page limits, so a change of paper is made in the tables and in those limits together.
 */
#include "ImprimeNotaEntradaCordaineSephory.h"

#include "GemeasCordaine.h"

namespace printing {
namespace {

using pageprinter::comp12;
using pageprinter::comp20;
using pageprinter::expandido;

constexpr Celula kCabecalho[] = {
    CFixo(3, 122, "XX"),
    CNota(1, 147, "NOTA_ENTRADA", expandido),
    CNota(81, 147, "NOTA_ENTRADA", expandido),
    CCorta(9, 2, "DESCRICAO_NATUREZA_OPERACAO", 40, comp20),
    CTexto(9, 48, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(13, 3, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(13, 104, "CGC_FORNECEDOR"),
    CTexto(13, 150, "DATA_EMISSAO"),
    CTexto(16, 3, "ENDERECO_FORNECEDOR"),
    CTexto(16, 119, "CEP_FORNECEDOR"),
    CTexto(16, 150, "DATA_ENTRADA"),
    CTexto(19, 3, "CIDADE_FORNECEDOR"),
    CTexto(19, 66, "FONE_FORNECEDOR"),
    CTexto(19, 95, "UF_FORNECEDOR"),
    CTexto(19, 103, "IE_FORNECEDOR"),
    CTexto(19, 150, "HORA_ENTRADA"),
};

// The columns are tight: the unit has four, 75 to 78, before the quantity at 79, and the quantity
// nine before the unit value at 88. A wider mask or unit would run into its neighbour.
constexpr Celula kItens[] = {
    CTexto(0, 1, "CODIGO_MATERIAL"),
    CCorta(0, 10, "DESCRICAO", 40),
    CTexto(0, 75, "UNIDADE_ENTRADA"),
    CPositivo(0, 79, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 88, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 110, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 132, "ALIQUOTA_ICMS", "#0.0"),
};

constexpr Celula kUltimaPagina[] = {
    CDinheiro(53, 18, "BASE_CALCULO_ICMS"),
    CDinheiro(53, 45, "VALOR_ICMS"),
    CFixo(53, 80, "0,00"),
    CFixo(53, 110, "0,00"),
    CDinheiro(53, 145, "TOTAL_PRODUTOS", 10),
    CDinheiro(56, 19, "FRETE"),
    CFixo(56, 45, "0,00"),
    CFixo(56, 80, "0,00"),
    CDinheiro(56, 110, "VALOR_IPI"),
    CDinheiro(56, 145, "VALOR_TOTAL", 10),
    CTexto(60, 3, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(60, 92, "TIPO_FRETE"),
    CTexto(60, 98, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(60, 135, "CGC_TRANSPORTADORA"),
    CTexto(62, 3, "ENDERECO_TRANSPORTADORA"),
    CTexto(62, 80, "CIDADE_TRANSPORTADORA"),
    CTexto(62, 119, "UF_TRANSPORTADORA"),
    CTexto(62, 133, "IE_TRANSPORTADORA"),
    CSimples(65, 11, "QUANTIDADE_VOLUMES"),
    CTexto(65, 23, "ESPECIE_VOLUMES"),
    CDinheiro(65, 117, "PESO_BRUTO", 10),
    CDinheiro(65, 145, "PESO_LIQUIDO", 10),
};

// Covers the boxes of kUltimaPagina while the invoice goes on to another page. Some fills start
// further left than the value, such as 5 against 11 for the volumes.
constexpr Celula kAsteriscosPagina[] = {
    CFixo(53, 18, kAsteriscos),  CFixo(53, 45, kAsteriscos),  CFixo(53, 80, kAsteriscos),
    CFixo(53, 110, kAsteriscos), CFixo(53, 145, kAsteriscos), CFixo(56, 19, kAsteriscos),
    CFixo(56, 45, kAsteriscos),  CFixo(56, 80, kAsteriscos),  CFixo(56, 110, kAsteriscos),
    CFixo(56, 145, kAsteriscos), CFixo(60, 2, kAsteriscos),   CFixo(60, 92, "*"),
    CFixo(60, 98, kAsteriscos),  CFixo(60, 133, kAsteriscos), CFixo(62, 3, kAsteriscos),
    CFixo(62, 80, kAsteriscos),  CFixo(62, 119, "**"),        CFixo(62, 133, kAsteriscos),
    CFixo(65, 5, kAsteriscos),   CFixo(65, 23, kAsteriscos),  CFixo(65, 117, kAsteriscos),
    CFixo(65, 145, kAsteriscos),
};

} // namespace

void ImprimeNotaEntradaCordaineSephory(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                       core::Chave sequencial) {
    const MapaContinuo mapa{.colunas = 165,
                            .spooler = true,
                            .cabecalho = kCabecalho,
                            .linhaAntesDosItens = 27,
                            .linhasPorPagina = 24,
                            .itens = kItens,
                            .colunaObservacao = 10,
                            .ultimaPagina = kUltimaPagina,
                            .asteriscos = kAsteriscosPagina};
    ImprimeContinuoCordaine(mapa, dono, impressora, sequencial);
}

} // namespace printing
