/*
 * Describes one form as data and leaves the printing to the routine declared in
 * GemeasWendrixTolvane.h. Three cell tables place the header, item and closing fields, and the
 * entry function binds them with the page settings into one map for that routine. No query, loop
 * or page break is run here, so positions are changed here and the flow of the print in the shared
 * routine.
 */
#include "ImprimeNotaEntradaTolvane.h"

#include "GemeasWendrixTolvane.h"

namespace printing {
namespace {

// The party fields are the client's, so the row printed must carry the _CLIENTE columns.
constexpr Celula kCabecalho[] = {
    CFixo(4, 125, "XX"),
    CNota(4, 155, "NOTA_ENTRADA"),
    CCorta(11, 2, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(11, 62, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(15, 2, "RAZAO_SOCIAL_CLIENTE"),
    CCpfCnpj(15, 110, "CGC_CLIENTE"),
    CTexto(15, 151, "DATA_EMISSAO"),
    CTexto(17, 2, "ENDERECO_CLIENTE"),
    CTexto(17, 90, "BAIRRO_CLIENTE"),
    CTexto(17, 130, "CEP_CLIENTE"),
    CTexto(17, 151, "DATA_ENTRADA"),
    CTexto(20, 2, "CIDADE_CLIENTE"),
    CTexto(20, 75, "FONE_CLIENTE"),
    CTexto(20, 103, "UF_CLIENTE"),
    CTexto(20, 115, "IE_CLIENTE"),
};

// The unit and the quantity both start at column 100: the quantity, placed after it, covers it.
constexpr Celula kItens[] = {
    CDireita(0, 1, "CODIGO_MATERIAL", 5),
    CCorta(0, 11, "DESCRICAO", 28),
    CCorta(0, 87, "CODIGO_CLASSIFICACAO", 4),
    CTexto(0, 93, "CODIGO_SITUACAO_TRIBUTARIA"),
    CTexto(0, 100, "UNIDADE_ENTRADA"),
    CPositivo(0, 100, "QUANTIDADE_UND", "#,##0.00", 10),
    CPositivo(0, 122, "VALOR_UNITARIO", kMascaraDinheiro, 7),
    CPositivo(0, 145, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 160, "ALIQUOTA_ICMS", "#0"),
};

constexpr Celula kRodape[] = {
    CDinheiro(60, 3, "BASE_ICMS"),
    CDinheiro(60, 40, "VALOR_ICMS"),
    CDinheiro(60, 145, "TOTAL_PRODUTOS", 10),
    CDinheiro(63, 3, "FRETE"),
    CDinheiro(63, 110, "VALOR_IPI"),
    CDinheiro(63, 145, "VALOR_TOTAL", 10),
    CTexto(67, 2, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(67, 89, "TIPO_FRETE"),
    CCpfCnpj(67, 135, "CGC_TRANSPORTADORA"),
    CTexto(69, 2, "ENDERECO_TRANSPORTADORA"),
    CTexto(69, 75, "CIDADE_TRANSPORTADORA"),
    CTexto(69, 124, "UF_TRANSPORTADORA"),
    CTexto(69, 135, "IE_TRANSPORTADORA"),
    CSimples(72, 6, "QUANTIDADE_VOLUMES"),
    CTexto(72, 30, "ESPECIE_VOLUMES"),
    CDinheiro(72, 128, "PESO_BRUTO", 10),
    CDinheiro(72, 150, "PESO_LIQUIDO", 10),
    CNota(90, 151, "NOTA_ENTRADA"),
};

} // namespace

void ImprimeNotaEntradaTolvane(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                               core::Chave sequencial) {
    // The map is filled by position: two of its plain numbers exchanged could still compile and
    // would change the layout unnoticed. 96 lines at 8 an inch make a form 12 inches high.
    const MapaWendrixTolvane mapa{
        {pageprinter::Tamanho::S20cpp, 175, 96, pageprinter::Espacamento::Oito, true, true},
        kCabecalho,
        31,
        20,
        kItens,
        2,
        60,
        kRodape};
    ImprimeWendrixTolvane(mapa, dono, impressora, sequencial);
}

} // namespace printing
