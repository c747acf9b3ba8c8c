/*
 * Supplies the cell tables of one invoice form to ImprimeLutebrinPemrose, which it shares with the
 * Lutebrin form. Only positions and a few numbers differ between the two, so what both forms have
 * in common belongs in the shared printer and what is peculiar to this paper belongs here. The
 * owner, the printer and the invoice key pass through untouched.
 */
#include "ImprimeNotaEntradaPemrose.h"

#include "GemeasLutebrinPemrose.h"

namespace printing {
namespace {

using pageprinter::comp12;
using pageprinter::expandido;

constexpr Celula kCabecalho[] = {
    CNota(1, 127, "NOTA_ENTRADA", expandido),
    CCorta(11, 12, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(11, 59, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(15, 12, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(15, 114, "CGC_FORNECEDOR"),
    CTexto(15, 149, "DATA_EMISSAO"),
    CTexto(17, 12, "ENDERECO_FORNECEDOR"),
    CTexto(17, 89, "BAIRRO_FORNECEDOR"),
    CTexto(17, 121, "CEP_FORNECEDOR"),
    CTexto(17, 149, "DATA_ENTRADA"),
    CTexto(20, 12, "CIDADE_FORNECEDOR"),
    CTexto(20, 66, "FONE_FORNECEDOR"),
    CTexto(20, 98, "UF_FORNECEDOR"),
    CTexto(20, 106, "IE_FORNECEDOR"),
};

constexpr Celula kItens[] = {
    CTexto(0, 11, "CODIGO_MATERIAL"),
    CCorta(0, 21, "DESCRICAO", 40),
    CTexto(0, 99, "UNIDADE_ENTRADA"),
    CPositivo(0, 109, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 124, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 145, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 157, "ALIQUOTA_ICMS", "#0.0"),
};

// The cells with 0,00 are literal text, so no value of the invoice reaches them. The right-hand
// amounts are 10 wide from column 141 and end at 150.
constexpr Celula kRodape[] = {
    CDinheiro(58, 23, "BASE_CALCULO_ICMS"),
    CDinheiro(58, 52, "VALOR_ICMS"),
    CFixo(58, 83, "0,00"),
    CFixo(58, 111, "0,00"),
    CDinheiro(58, 141, "TOTAL_PRODUTOS", 10),
    CDinheiro(61, 23, "FRETE"),
    CFixo(61, 52, "0,00"),
    CFixo(61, 83, "0,00"),
    CDinheiro(61, 111, "VALOR_IPI"),
    CDinheiro(61, 141, "VALOR_TOTAL", 10),
    CTexto(65, 12, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(65, 102, "TIPO_FRETE"),
    CTexto(65, 107, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(65, 133, "CGC_TRANSPORTADORA"),
    CTexto(67, 12, "ENDERECO_TRANSPORTADORA"),
    CTexto(67, 87, "CIDADE_TRANSPORTADORA"),
    CTexto(67, 128, "UF_TRANSPORTADORA"),
    CTexto(67, 133, "IE_TRANSPORTADORA"),
    CSimples(70, 15, "QUANTIDADE_VOLUMES"),
    CTexto(70, 28, "ESPECIE_VOLUMES"),
    CDinheiro(70, 120, "PESO_BRUTO", 10),
    CDinheiro(70, 145, "PESO_LIQUIDO", 10),
};

} // namespace

void ImprimeNotaEntradaPemrose(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                               core::Chave sequencial) {
    // The order of the values is fixed by the map. 25 places the items below the heading's last
    // line, 20, and above the totals on 58.
    ImprimeLutebrinPemrose({100, kCabecalho, 25, kItens, kRodape}, dono, impressora, sequencial);
}

} // namespace printing
