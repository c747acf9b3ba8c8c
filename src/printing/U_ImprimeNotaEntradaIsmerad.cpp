/*
 * Prints one inbound invoice on a single page from three tables of positioned cells. Header and
 * footer cells carry absolute page lines, while the item cells sit on a line that moves down the
 * page. Payables, items and observations print in that order, and the line reached by one decides
 * where the next begins, so all three draw on a single line limit. The header query stays open to
 * the end because the observations and the footer read it too.
 */
#include "U_ImprimeNotaEntradaIsmerad.h"

#include "PaginaUnica.h"
#include "platform/db/Query.h"

namespace printing {
namespace {

using pageprinter::comp12;
using pageprinter::expandido;

const QString kTag = QStringLiteral("/*PRG#7783*/");
constexpr int kLinhaTitulos = 18;
constexpr int kPrimeiraLinhaItens = 22;
constexpr int kLimiteLinhas = 13;
constexpr int kTamanhoObservacao = 80;
constexpr int kColunaObservacao = 9;

constexpr Celula kCabecalho[] = {
    CFixo(4, 111, "XX"),
    CNota(4, 128, "NOTA_ENTRADA", expandido),
    CCorta(9, 1, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(9, 52, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(12, 1, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(12, 96, "CGC_FORNECEDOR"),
    CTexto(12, 138, "DATA_EMISSAO"),
    CTexto(14, 1, "ENDERECO_FORNECEDOR"),
    CTexto(14, 83, "BAIRRO_FORNECEDOR"),
    CTexto(14, 111, "CEP_FORNECEDOR"),
    CTexto(14, 138, "DATA_ENTRADA"),
    CTexto(16, 1, "CIDADE_FORNECEDOR"),
    CTexto(16, 68, "FONE_FORNECEDOR"),
    CTexto(16, 89, "UF_FORNECEDOR"),
    CTexto(21, 96, "IE_FORNECEDOR"),
};

constexpr Celula kItens[] = {
    CTexto(0, 1, "CODIGO_MATERIAL"),
    CCorta(0, 9, "DESCRICAO", 40),
    CTexto(0, 93, "UNIDADE_ENTRADA"),
    CPositivo(0, 97, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 108, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 127, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 145, "ALIQUOTA_ICMS", "#0.0"),
};

constexpr Celula kRodape[] = {
    CDinheiro(41, 19, "BASE_CALCULO_ICMS"),
    CDinheiro(41, 50, "VALOR_ICMS"),
    CFixo(41, 85, "0,00"),
    CFixo(41, 115, "0,00"),
    CDinheiro(41, 140, "TOTAL_PRODUTOS", 10),
    CDinheiro(43, 19, "FRETE"),
    CFixo(43, 50, "0,00"),
    CFixo(43, 85, "0,00"),
    CDinheiro(43, 115, "VALOR_IPI"),
    CDinheiro(43, 140, "VALOR_TOTAL", 10),
    CTexto(46, 2, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(46, 73, "TIPO_FRETE"),
    CTexto(46, 79, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(46, 105, "CGC_TRANSPORTADORA"),
    CTexto(48, 2, "ENDERECO_TRANSPORTADORA"),
    CTexto(48, 70, "CIDADE_TRANSPORTADORA"),
    CTexto(48, 97, "UF_TRANSPORTADORA"),
    CTexto(48, 105, "IE_TRANSPORTADORA"),
    CSimples(50, 11, "QUANTIDADE_VOLUMES"),
    CTexto(50, 20, "ESPECIE_VOLUMES"),
    CDinheiro(50, 105, "PESO_BRUTO", 10),
    CDinheiro(50, 138, "PESO_LIQUIDO", 10),
};

} // namespace

void ImprimeNotaEntradaIsmerad(QObject*, pageprinter::ImpressoraPaginas& p, core::Chave sequencial) {
    auto cab = AbreComChave(SqlCabecalho(kTag, Parte::Fornecedor), sequencial);
    auto titulos = AbreComChave(SqlTitulos(), sequencial);

    ConfiguraPagina(p, {pageprinter::Tamanho::S20cpp, 160, 66, pageprinter::Espacamento::Seis, true, {}});
    DocumentoImpressao documento(p);

    // The key selects one row at most; without one nothing is printed or marked.
    if (cab->Eof())
        return;
    ImprimeCelulas(p, *cab, kCabecalho);

    // Payables in one running line from line 18. Lines they take beyond the header's take item
    // lines (and count towards the limit), so they never print over the items or the totals.
    const int ultimaTitulos = ImprimeTitulosEmLinha(p, *titulos, kLinhaTitulos);
    titulos.reset();
    int linha = std::max(kPrimeiraLinhaItens - 1, ultimaTitulos);
    int contador = linha - (kPrimeiraLinhaItens - 1);
    {
        auto itens = AbreComChave(SqlItens(kTag), sequencial);
        linha = ImprimeItens(p, *itens, kItens, linha, contador, kLimiteLinhas);
    }
    // The text is cut into pieces of at most 80 characters and starts on the line after the last
    // item, still counting towards the same limit.
    ImprimeLinhasContadas(
        p, PecasObservacao(cab->FieldByName(QStringLiteral("OBSERVACOES")).AsString(), kTamanhoObservacao, 3),
        linha + 1, kColunaObservacao, contador, kLimiteLinhas);
    // Checked before the footer and ConcluiImpressao, so the count is judged before the document
    // is concluded.
    VerificaLimiteItens(contador, kLimiteLinhas);

    ImprimeCelulas(p, *cab, kRodape);
    ConcluiImpressao(p, documento, sequencial, kTag);
}

} // namespace printing
