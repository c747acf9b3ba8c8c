#include "ImprimeNotaEntradaCordaineTarnwold.h"

#include "GemeasCordaine.h"

namespace printing {
namespace {

using pageprinter::comp12;
using pageprinter::expandido;

constexpr Celula kCabecalho[] = {
    CFixo(3, 100, "XX"),
    CNota(3, 120, "NOTA_ENTRADA", expandido),
    CCorta(8, 5, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(8, 48, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(11, 5, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(11, 92, "CGC_FORNECEDOR"),
    CTexto(11, 123, "DATA_EMISSAO"),
    CTexto(13, 5, "ENDERECO_FORNECEDOR"),
    CTexto(13, 104, "CEP_FORNECEDOR"),
    CTexto(13, 123, "DATA_ENTRADA"),
    CTexto(15, 5, "CIDADE_FORNECEDOR"),
    CTexto(15, 61, "FONE_FORNECEDOR"),
    CTexto(15, 83, "UF_FORNECEDOR"),
    CTexto(15, 92, "IE_FORNECEDOR"),
    CTexto(15, 123, "HORA_ENTRADA"),
};

// Two a line; the fifth stands on line 19 on the right, the left of that line stays empty.
constexpr SlotTitulo kSlots[] = {
    {17, 12, 38, 57}, {17, 79, 104, 123}, {18, 12, 38, 57}, {18, 79, 104, 123}, {19, 79, 104, 123},
};

// The total is 10 wide from column 122 and so ends at 131, two columns short of the rate at 134.
constexpr Celula kItens[] = {
    CTexto(0, 9, "CODIGO_MATERIAL"),
    CCorta(0, 16, "DESCRICAO", 40),
    CTexto(0, 82, "UNIDADE_ENTRADA"),
    CPositivo(0, 91, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 104, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 122, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 134, "ALIQUOTA_ICMS", "#0.0"),
};

constexpr Celula kRodape[] = {
    CDinheiro(43, 21, "BASE_CALCULO_ICMS"),
    CDinheiro(43, 46, "VALOR_ICMS"),
    CFixo(43, 75, "0,00"),
    CFixo(43, 101, "0,00"),
    CDinheiro(43, 126, "TOTAL_PRODUTOS", 10),
    CDinheiro(45, 21, "FRETE"),
    CFixo(45, 46, "0,00"),
    CFixo(45, 75, "0,00"),
    CDinheiro(45, 101, "VALOR_IPI"),
    CDinheiro(45, 126, "VALOR_TOTAL", 10),
    CTexto(48, 5, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(48, 89, "TIPO_FRETE"),
    CTexto(48, 92, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(48, 120, "CGC_TRANSPORTADORA"),
    CTexto(50, 5, "ENDERECO_TRANSPORTADORA"),
    CTexto(50, 74, "CIDADE_TRANSPORTADORA"),
    CTexto(50, 102, "UF_TRANSPORTADORA"),
    CTexto(50, 120, "IE_TRANSPORTADORA"),
    CSimples(52, 11, "QUANTIDADE_VOLUMES"),
    CTexto(52, 32, "ESPECIE_VOLUMES"),
    CDinheiro(52, 100, "PESO_BRUTO", 10),
    CDinheiro(52, 120, "PESO_LIQUIDO", 10),
    CNota(66, 118, "NOTA_ENTRADA", expandido),
};

// The lower list: code, description, quantity, unit value and total.
constexpr Celula kSegundaLista[] = {
    CTexto(0, 9, "CODIGO_MATERIAL"),
    CCorta(0, 17, "DESCRICAO", 40),
    CPositivo(0, 101, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 108, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 122, "VALOR_TOTAL", kMascaraDinheiro, 10),
};

} // namespace

void ImprimeNotaEntradaCordaineTarnwold(QObject*, pageprinter::ImpressoraPaginas& impressora,
                                        core::Chave sequencial) {
    const MapaGemeaCordaine mapa{
        QStringLiteral("/*PRG#7783*/"), false, kCabecalho, kSlots, 21, kItens, kRodape, 71, kSegundaLista};
    ImprimeGemeaCordaine(mapa, impressora, sequencial);
}

} // namespace printing
