/*
 * Supplies the positions of one continuous invoice form and leaves the printing to
 * ImprimeContinuoCordaine. The tables split the page by life span: heading cells, a repeatable
 * item row, the closing boxes of the last page and the asterisks that take their place on earlier
 * pages. They are constants with static storage, so the map built on each call can refer to them
 * without owning anything.
 */
#include "ImprimeNotaEntradaCordaineContinuo.h"

#include "GemeasCordaine.h"

namespace printing {
namespace {

using pageprinter::comp12;
using pageprinter::expandido;

constexpr Celula kCabecalho[] = {
    CFixo(3, 122, "XX"),
    CNota(4, 147, "NOTA_ENTRADA", expandido),
    CNota(84, 147, "NOTA_ENTRADA", expandido),
    CCorta(10, 2, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(10, 55, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(13, 2, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(13, 104, "CGC_FORNECEDOR"),
    CTexto(13, 150, "DATA_EMISSAO"),
    CTexto(15, 2, "ENDERECO_FORNECEDOR"),
    CTexto(15, 119, "CEP_FORNECEDOR"),
    CTexto(15, 150, "DATA_ENTRADA"),
    CTexto(17, 2, "CIDADE_FORNECEDOR"),
    CTexto(17, 64, "FONE_FORNECEDOR"),
    CTexto(17, 93, "UF_FORNECEDOR"),
    CTexto(17, 103, "IE_FORNECEDOR"),
    CTexto(17, 150, "HORA_ENTRADA"),
};

// The two amounts are 10 wide: the unit value takes columns 120 to 129 and the total 140 to 149,
// which leaves the rate at 153 clear.
constexpr Celula kItens[] = {
    CTexto(0, 2, "CODIGO_MATERIAL"),
    CCorta(0, 14, "DESCRICAO", 40),
    CTexto(0, 89, "UNIDADE_ENTRADA"),
    CPositivo(0, 100, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 120, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 140, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 153, "ALIQUOTA_ICMS", "#0.0"),
};

// The cells holding 0,00 are fixed text that reads no field, so they print the same whatever the
// invoice contains. The net weight, 10 wide from column 149, ends at 158, inside the 160 columns.
constexpr Celula kUltimaPagina[] = {
    CDinheiro(57, 17, "BASE_CALCULO_ICMS"),
    CDinheiro(57, 50, "VALOR_ICMS"),
    CFixo(57, 85, "0,00"),
    CFixo(57, 115, "0,00"),
    CDinheiro(57, 145, "TOTAL_PRODUTOS", 10),
    CDinheiro(59, 17, "FRETE"),
    CFixo(59, 50, "0,00"),
    CFixo(59, 85, "0,00"),
    CDinheiro(59, 115, "VALOR_IPI"),
    CDinheiro(59, 145, "VALOR_TOTAL", 10),
    CTexto(63, 3, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(63, 99, "TIPO_FRETE"),
    CTexto(63, 107, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(63, 133, "CGC_TRANSPORTADORA"),
    CTexto(65, 2, "ENDERECO_TRANSPORTADORA"),
    CTexto(65, 96, "CIDADE_TRANSPORTADORA"),
    CTexto(65, 126, "UF_TRANSPORTADORA"),
    CTexto(65, 133, "IE_TRANSPORTADORA"),
    CSimples(67, 11, "QUANTIDADE_VOLUMES"),
    CTexto(67, 23, "ESPECIE_VOLUMES"),
    CDinheiro(67, 125, "PESO_BRUTO", 10),
    CDinheiro(67, 149, "PESO_LIQUIDO", 10),
};

constexpr Celula kAsteriscosPagina[] = {
    CFixo(57, 17, kAsteriscos),  CFixo(57, 50, kAsteriscos),  CFixo(57, 85, kAsteriscos),
    CFixo(57, 115, kAsteriscos), CFixo(57, 145, kAsteriscos), CFixo(59, 17, kAsteriscos),
    CFixo(59, 50, kAsteriscos),  CFixo(59, 85, kAsteriscos),  CFixo(59, 115, kAsteriscos),
    CFixo(59, 145, kAsteriscos), CFixo(63, 2, kAsteriscos),   CFixo(63, 99, "*"),
    CFixo(63, 107, kAsteriscos), CFixo(63, 133, kAsteriscos), CFixo(65, 2, kAsteriscos),
    CFixo(65, 96, kAsteriscos),  CFixo(65, 126, "**"),        CFixo(65, 133, kAsteriscos),
    CFixo(67, 5, kAsteriscos),   CFixo(67, 23, kAsteriscos),  CFixo(67, 126, kAsteriscos),
    CFixo(67, 151, kAsteriscos),
};

} // namespace

void ImprimeNotaEntradaCordaineContinuo(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                        core::Chave sequencial) {
    const MapaContinuo mapa{.colunas = 160,
                            .spooler = true,
                            .cabecalho = kCabecalho,
                            .linhaAntesDosItens = 27,
                            .linhasPorPagina = 25,
                            .itens = kItens,
                            .colunaObservacao = 11,
                            .ultimaPagina = kUltimaPagina,
                            .asteriscos = kAsteriscosPagina};
    ImprimeContinuoCordaine(mapa, dono, impressora, sequencial);
}

} // namespace printing
