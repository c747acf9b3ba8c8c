/*
 * Fills in the map of one plant page and passes it to ImprimeGemeaCordaine, which reads the
 * invoice by its key and prints it. The tables run down the page in order: heading, payable slots,
 * item rows and footer, and a change to one band has to leave the next one free.
 */
#include "ImprimeNotaEntradaCordaineMordale.h"

#include "GemeasCordaine.h"

namespace printing {
namespace {

using pageprinter::comp12;
using pageprinter::expandido;

constexpr Celula kCabecalho[] = {
    CFixo(2, 85, "XX"),
    CNota(2, 120, "NOTA_ENTRADA", expandido),
    CCorta(7, 5, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(7, 47, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(10, 5, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(11, 88, "CGC_FORNECEDOR"),
    CTexto(11, 123, "DATA_EMISSAO"),
    CTexto(12, 5, "ENDERECO_FORNECEDOR"),
    CTexto(13, 81, "BAIRRO_FORNECEDOR"),
    CTexto(13, 104, "CEP_FORNECEDOR"),
    CTexto(13, 123, "DATA_ENTRADA"),
    CTexto(14, 5, "CIDADE_FORNECEDOR"),
    CTexto(15, 61, "FONE_FORNECEDOR"),
    CTexto(15, 81, "UF_FORNECEDOR"),
    CTexto(15, 92, "IE_FORNECEDOR"),
    CTexto(15, 123, "HORA_ENTRADA"),
};

constexpr SlotTitulo kSlots[] = {
    {17, 12, 38, 57},
    {17, 79, 104, 123},
    {18, 12, 38, 57},
    {18, 79, 104, 123},
};

constexpr Celula kItens[] = {
    CTexto(0, 6, "CODIGO_MATERIAL"),
    CCorta(0, 16, "DESCRICAO", 40),
    CTexto(0, 87, "UNIDADE_ENTRADA"),
    CPositivo(0, 72, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 100, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 118, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 133, "ALIQUOTA_ICMS", "#0.0"),
};

constexpr Celula kRodape[] = {
    CDinheiro(39, 21, "BASE_CALCULO_ICMS"),
    CDinheiro(39, 46, "VALOR_ICMS"),
    CFixo(39, 75, "0,00"),
    CFixo(39, 101, "0,00"),
    CDinheiro(39, 126, "TOTAL_PRODUTOS", 10),
    CDinheiro(41, 21, "FRETE"),
    CFixo(41, 46, "0,00"),
    CFixo(41, 75, "0,00"),
    CDinheiro(41, 101, "VALOR_IPI"),
    CDinheiro(41, 126, "VALOR_TOTAL", 10),
    CTexto(44, 5, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(45, 89, "TIPO_FRETE"),
    CTexto(45, 92, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(45, 118, "CGC_TRANSPORTADORA"),
    CTexto(46, 5, "ENDERECO_TRANSPORTADORA"),
    CTexto(47, 74, "CIDADE_TRANSPORTADORA"),
    CTexto(47, 102, "UF_TRANSPORTADORA"),
    CTexto(47, 120, "IE_TRANSPORTADORA"),
    CSimples(48, 11, "QUANTIDADE_VOLUMES"),
    CTexto(48, 32, "ESPECIE_VOLUMES"),
    CDinheiro(49, 100, "PESO_BRUTO", 10),
    CDinheiro(49, 120, "PESO_LIQUIDO", 10),
    CNota(64, 118, "NOTA_ENTRADA", expandido),
};

} // namespace

void ImprimeNotaEntradaCordaineMordale(QObject*, pageprinter::ImpressoraPaginas& impressora,
                                       core::Chave sequencial) {
    const MapaGemeaCordaine mapa{
        QStringLiteral("/*PRG#7921*/"), true, kCabecalho, kSlots, 20, kItens, kRodape, 0, {}};
    ImprimeGemeaCordaine(mapa, impressora, sequencial);
}

} // namespace printing
