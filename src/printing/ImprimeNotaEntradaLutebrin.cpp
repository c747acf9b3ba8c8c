/*
 * Gives the shared printer ImprimeLutebrinPemrose the positions of one invoice form: a heading, an
 * item row and a footer. Which company prints on which form is settled behind that call, so this
 * code holds no branch of its own. The Pemrose form goes through the same call with other numbers,
 * which makes a change to the shared printer felt in both.
 */
#include "ImprimeNotaEntradaLutebrin.h"

#include "GemeasLutebrinPemrose.h"

namespace printing {
namespace {

using pageprinter::comp12;
using pageprinter::expandido;

// Texts on the left start at column 12, the form's margin, and the item code keeps to it too.
constexpr Celula kCabecalho[] = {
    CNota(6, 113, "NOTA_ENTRADA", expandido),
    CCorta(14, 12, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(14, 56, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(18, 12, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(18, 101, "CGC_FORNECEDOR"),
    CTexto(18, 140, "DATA_EMISSAO"),
    CTexto(20, 12, "ENDERECO_FORNECEDOR"),
    CTexto(20, 112, "CEP_FORNECEDOR"),
    CTexto(20, 140, "DATA_ENTRADA"),
    CTexto(23, 12, "CIDADE_FORNECEDOR"),
    CTexto(23, 65, "FONE_FORNECEDOR"),
    CTexto(23, 91, "UF_FORNECEDOR"),
    CTexto(23, 98, "IE_FORNECEDOR"),
};

constexpr Celula kItens[] = {
    CTexto(0, 12, "CODIGO_MATERIAL"),
    CCorta(0, 22, "DESCRICAO", 40),
    CTexto(0, 91, "UNIDADE_ENTRADA"),
    CPositivo(0, 96, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 109, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 133, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 147, "ALIQUOTA_ICMS", "#0.0"),
};

constexpr Celula kRodape[] = {
    CDinheiro(57, 23, "BASE_CALCULO_ICMS"),
    CDinheiro(57, 52, "VALOR_ICMS"),
    CFixo(57, 83, "0,00"),
    CFixo(57, 111, "0,00"),
    CDinheiro(57, 141, "TOTAL_PRODUTOS", 10),
    CDinheiro(59, 23, "FRETE"),
    CFixo(59, 52, "0,00"),
    CFixo(59, 83, "0,00"),
    CDinheiro(59, 111, "VALOR_IPI"),
    CDinheiro(59, 141, "VALOR_TOTAL", 10),
    CTexto(63, 12, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(63, 93, "TIPO_FRETE"),
    CTexto(63, 100, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(63, 126, "CGC_TRANSPORTADORA"),
    CTexto(65, 12, "ENDERECO_TRANSPORTADORA"),
    CTexto(65, 85, "CIDADE_TRANSPORTADORA"),
    CTexto(65, 118, "UF_TRANSPORTADORA"),
    CTexto(65, 124, "IE_TRANSPORTADORA"),
    CSimples(68, 15, "QUANTIDADE_VOLUMES"),
    CTexto(68, 38, "ESPECIE_VOLUMES"),
    CDinheiro(68, 120, "PESO_BRUTO", 10),
    CDinheiro(68, 141, "PESO_LIQUIDO", 10),
};

} // namespace

void ImprimeNotaEntradaLutebrin(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                core::Chave sequencial) {
    ImprimeLutebrinPemrose({86, kCabecalho, 28, kItens, kRodape}, dono, impressora, sequencial);
}

} // namespace printing
