/*
 * Describes one form as data and hands it to ImprimeWendrixTolvane, which does the printing. The
 * tables fix where the cells go and which fields they show, and the map joins them with the page
 * and item settings, so a box is moved in a table and not in code.
 */
#include "ImprimeNotaEntradaWendrix.h"

#include "GemeasWendrixTolvane.h"

namespace printing {
namespace {

using pageprinter::comp12;
using pageprinter::comp17;
using pageprinter::comp20;
using pageprinter::expandido;

// At the page's own pitch, 40 characters from column 2 would reach column 41, past the operation
// code at column 28, so the cut and comp17 belong together.
constexpr Celula kCabecalho[] = {
    CFixo(6, 61, "XX"),
    CNota(6, 70, "NOTA_ENTRADA", expandido),
    CCorta(11, 2, "DESCRICAO_NATUREZA_OPERACAO", 40, comp17),
    CTexto(11, 28, "CODIGO_NATUREZA_OPERACAO", comp20),
    CCorta(14, 2, "RAZAO_SOCIAL_CLIENTE", 94, comp17),
    CCpfCnpj(14, 53, "CGC_CLIENTE"),
    CTexto(14, 73, "DATA_EMISSAO"),
    CCorta(16, 2, "ENDERECO_CLIENTE", 77, comp17),
    CTexto(16, 62, "CEP_CLIENTE"),
    CTexto(16, 73, "DATA_ENTRADA"),
    CTexto(18, 2, "CIDADE_CLIENTE"),
    CTexto(18, 38, "FONE_CLIENTE", comp17),
    CTexto(18, 49, "UF_CLIENTE"),
    CTexto(18, 53, "IE_CLIENTE"),
};

constexpr Celula kItens[] = {
    CDireita(0, 2, "CODIGO_MATERIAL", 5, comp12),
    CCorta(0, 8, "DESCRICAO", 28, comp12),
    CCorta(0, 36, "CODIGO_CLASSIFICACAO", 4, comp12),
    CTexto(0, 40, "CODIGO_SITUACAO_TRIBUTARIA", comp12),
    CTexto(0, 44, "UNIDADE_ENTRADA", comp12),
    CPositivo(0, 46, "QUANTIDADE_UND", "#,##0.00", 10, comp12),
    CPositivo(0, 57, "VALOR_UNITARIO", kMascaraDinheiro, 7, comp12),
    CPositivo(0, 65, "VALOR_TOTAL", kMascaraDinheiro, 10, comp12),
    CPositivo(0, 76, "ALIQUOTA_ICMS", "#0", 0, comp12),
};

constexpr Celula kRodape[] = {
    CDinheiro(47, 3, "BASE_ICMS"),
    CDinheiro(47, 20, "VALOR_ICMS"),
    CDinheiro(47, 70, "TOTAL_PRODUTOS", 10),
    CDinheiro(49, 3, "FRETE"),
    CFixo(49, 36, "0,00"),
    CDinheiro(49, 50, "VALOR_IPI"),
    CDinheiro(49, 70, "VALOR_TOTAL", 10),
    CTexto(52, 2, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(52, 50, "TIPO_FRETE"),
    CCpfCnpj(52, 65, "CGC_TRANSPORTADORA"),
    CTexto(54, 2, "ENDERECO_TRANSPORTADORA"),
    CTexto(54, 44, "CIDADE_TRANSPORTADORA"),
    CTexto(54, 62, "UF_TRANSPORTADORA"),
    CTexto(54, 66, "IE_TRANSPORTADORA"),
    CSimples(56, 6, "QUANTIDADE_VOLUMES"),
    CTexto(56, 19, "ESPECIE_VOLUMES"),
    CDinheiro(56, 56, "PESO_BRUTO", 10),
    CDinheiro(56, 70, "PESO_LIQUIDO", 10),
    CNota(69, 71, "NOTA_ENTRADA", expandido),
};

} // namespace

void ImprimeNotaEntradaWendrix(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                               core::Chave sequencial) {
    const MapaWendrixTolvane mapa{
        {pageprinter::Tamanho::S10cpp, 83, 72, pageprinter::Espacamento::Seis, true, true},
        kCabecalho,
        24,
        11,
        kItens,
        8,
        47,
        kRodape};
    ImprimeWendrixTolvane(mapa, dono, impressora, sequencial);
}

} // namespace printing
