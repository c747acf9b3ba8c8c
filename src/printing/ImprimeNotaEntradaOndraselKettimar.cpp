/*
 * Prints an entry invoice on continuous paper with a stub at the foot that names the client and
 * the total. The tables give the positions, and ImprimeFormularioContinuo does the paging; it is
 * called directly, so no company is sent to another layout here. Unlike the Cordaine forms, this
 * map also carries a callback, rodape, through which the printer hands back the page and the
 * heading row for the stub texts that a plain cell can't build.
 */
#include "ImprimeNotaEntradaOndraselKettimar.h"

#include "FormularioContinuo.h"
#include "platform/db/Query.h"

namespace printing {
namespace {

using pageprinter::comp12;
using pageprinter::comp17;
using pageprinter::negrito;

constexpr Celula kCabecalho[] = {
    CFixo(3, 126, "XX"),
    CNota(2, 147, "NOTA_ENTRADA", negrito | comp12),
    CNota(83, 147, "NOTA_ENTRADA", comp12),
    CCorta(9, 1, "DESCRICAO_NATUREZA_OPERACAO", 40, comp17),
    CTexto(9, 61, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(12, 1, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(12, 108, "CGC_FORNECEDOR"),
    CTexto(12, 142, "DATA_EMISSAO"),
    CTexto(14, 1, "ENDERECO_FORNECEDOR"),
    CTexto(14, 84, "BAIRRO_FORNECEDOR"),
    CTexto(14, 120, "CEP_FORNECEDOR"),
    CTexto(14, 142, "DATA_ENTRADA"),
    CTexto(16, 1, "CIDADE_FORNECEDOR"),
    CTexto(16, 72, "FONE_FORNECEDOR"),
    CTexto(16, 101, "UF_FORNECEDOR"),
    CTexto(16, 107, "IE_FORNECEDOR"),
    CTexto(16, 142, "HORA_ENTRADA"),
};

// The row is shifted down for each item. The total is 10 wide from column 137 and ends at 146,
// ahead of the rate at 149.
constexpr Celula kItens[] = {
    CTexto(0, 2, "CODIGO_MATERIAL"),
    CCorta(0, 11, "DESCRICAO", 40),
    CTexto(0, 79, "UNIDADE_ENTRADA"),
    CPositivo(0, 86, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 105, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 137, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 149, "ALIQUOTA_ICMS", "#0.0"),
};

constexpr Celula kUltimaPagina[] = {
    CDinheiro(59, 17, "BASE_CALCULO_ICMS"),
    CDinheiro(59, 45, "VALOR_ICMS"),
    CFixo(59, 83, "0,00"),
    CFixo(59, 115, "0,00"),
    CDinheiro(59, 145, "TOTAL_PRODUTOS", 10),
    CDinheiro(61, 17, "FRETE"),
    CFixo(61, 45, "0,00"),
    CFixo(61, 83, "0,00"),
    CDinheiro(61, 115, "VALOR_IPI"),
    CDinheiro(61, 145, "VALOR_TOTAL", 10),
    CTexto(64, 3, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(64, 101, "TIPO_FRETE"),
    CTexto(64, 107, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(64, 135, "CGC_TRANSPORTADORA"),
    CTexto(66, 3, "ENDERECO_TRANSPORTADORA"),
    CTexto(66, 76, "CIDADE_TRANSPORTADORA"),
    CTexto(66, 129, "UF_TRANSPORTADORA"),
    CTexto(66, 135, "IE_TRANSPORTADORA"),
    CSimples(68, 11, "QUANTIDADE_VOLUMES"),
    CTexto(68, 27, "ESPECIE_VOLUMES"),
    CDinheiro(68, 123, "PESO_BRUTO", 10),
    CDinheiro(68, 149, "PESO_LIQUIDO", 10),
};

constexpr Celula kAsteriscosPagina[] = {
    CFixo(59, 17, kAsteriscos),  CFixo(59, 50, kAsteriscos),  CFixo(59, 82, kAsteriscos),
    CFixo(59, 115, kAsteriscos), CFixo(59, 150, kAsteriscos), CFixo(61, 17, kAsteriscos),
    CFixo(61, 50, kAsteriscos),  CFixo(61, 115, kAsteriscos), CFixo(61, 150, kAsteriscos),
    CFixo(64, 3, kAsteriscos),   CFixo(64, 101, "*"),         CFixo(64, 107, kAsteriscos),
    CFixo(64, 135, kAsteriscos), CFixo(66, 3, kAsteriscos),   CFixo(66, 76, kAsteriscos),
    CFixo(66, 129, "**"),        CFixo(66, 135, kAsteriscos), CFixo(68, 5, kAsteriscos),
    CFixo(68, 27, kAsteriscos),  CFixo(68, 55, "*****"),      CFixo(68, 76, "*****"),
    CFixo(68, 125, kAsteriscos), CFixo(68, 150, kAsteriscos),
};

// The stub line of the last page: the client and the invoice total.
void rodape(pageprinter::ImpressoraPaginas& p, const db::Query& cab) {
    // The cut applies to label and name together: 9 of the 60 characters go to the label, which
    // leaves 51 for the name. The text ends by column 94, clear of the total at 100.
    p.Imp(83, 35,
          Corta(QStringLiteral("Cliente: ") +
                    cab.FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).AsString(),
                60));
    // The label takes columns 100 to 112, so the amount starts at 113 and has 34 columns before
    // the invoice number at 147 on the same line.
    p.Imp(83, 100,
          QStringLiteral("Valor Total: ") + Dinheiro(cab.FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD()));
}

} // namespace

void ImprimeNotaEntradaOndraselKettimar(QObject*, pageprinter::ImpressoraPaginas& impressora,
                                        core::Chave sequencial) {
    // The company is not used here; a failed read is only reported.
    EmpresaDaNota(sequencial, LeituraEmpresa::ComAviso);
    const MapaContinuo mapa{.colunas = 165,
                            .spooler = true,
                            .cabecalho = kCabecalho,
                            .linhaAntesDosItens = 23,
                            .linhasPorPagina = 32,
                            .itens = kItens,
                            .colunaObservacao = 11,
                            .ultimaPagina = kUltimaPagina,
                            .asteriscos = kAsteriscosPagina,
                            .rodape = &rodape};
    ImprimeFormularioContinuo(mapa, impressora, sequencial);
}

} // namespace printing
