/*
 * Prints an entry invoice on one page from three queries: the header row, the payables and the
 * items. Header and payables are read before the document opens, so a failing query there leaves
 * no open document behind. The cell tables then place the header and the closing boxes, with the
 * payables, the total in words and the item area between them. The header query stays open to the
 * end, because the observations and the closing boxes read from it too. ConcluiImpressao takes the
 * open document last, so everything must be placed before it.
 */
#include "ImprimeNotaEntradaVelquist.h"

#include "PaginaUnica.h"
#include "platform/db/Query.h"

namespace printing {
namespace {

using pageprinter::comp12;
using pageprinter::expandido;

// Goes into the SQL right after SELECT, so it has to stay a closed SQL comment.
const QString kTag = QStringLiteral("/*PRG#7783*/");
constexpr int kLinhaTitulos = 22;
constexpr int kTitulosImpressos = 2;
constexpr int kLinhaAntesDosItens = 29;
constexpr int kLimiteLinhas = 20;
constexpr int kTamanhoObservacao = 80;
constexpr int kColunaObservacao = 11;

constexpr Celula kCabecalho[] = {
    CNota(5, 116, "NOTA_ENTRADA", expandido),  CFixo(7, 116, "XX"),
    CTexto(12, 1, "CODIGO_NATUREZA_OPERACAO"), CCorta(12, 6, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(15, 1, "RAZAO_SOCIAL_FORNECEDOR"),  CCpfCnpj(15, 96, "CGC_FORNECEDOR"),
    CTexto(15, 136, "DATA_EMISSAO"),           CTexto(17, 1, "ENDERECO_FORNECEDOR"),
    CTexto(17, 112, "CEP_FORNECEDOR"),         CTexto(17, 136, "DATA_ENTRADA"),
    CTexto(19, 1, "CIDADE_FORNECEDOR"),        CTexto(19, 63, "FONE_FORNECEDOR"),
    CTexto(19, 89, "UF_FORNECEDOR"),           CTexto(19, 96, "IE_FORNECEDOR"),
};

constexpr Celula kItens[] = {
    CTexto(0, 1, "CODIGO_MATERIAL"),
    CCorta(0, 11, "DESCRICAO", 40),
    CTexto(0, 65, "CODIGO_CLASSIFICACAO"),
    CTexto(0, 70, "CODIGO_SITUACAO_TRIBUTARIA"),
    CTexto(0, 77, "UNIDADE_ENTRADA"),
    CPositivo(0, 87, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 97, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 119, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 131, "ALIQUOTA_ICMS", "#0.0"),
};

constexpr Celula kRodape[] = {
    CDinheiro(66, 19, "BASE_CALCULO_ICMS"),
    CDinheiro(66, 48, "VALOR_ICMS"),
    CFixo(66, 77, "0,00"),
    CFixo(66, 104, "0,00"),
    CDinheiro(66, 133, "TOTAL_PRODUTOS", 10),
    CDinheiro(68, 19, "FRETE"),
    CFixo(68, 48, "0,00"),
    CFixo(68, 77, "0,00"),
    CDinheiro(68, 104, "VALOR_IPI"),
    CDinheiro(68, 133, "VALOR_TOTAL", 10),
    CTexto(71, 2, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(71, 85, "TIPO_FRETE"),
    CTexto(71, 90, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(71, 126, "CGC_TRANSPORTADORA"),
    CTexto(73, 2, "ENDERECO_TRANSPORTADORA"),
    CTexto(73, 90, "CIDADE_TRANSPORTADORA"),
    CTexto(73, 105, "UF_TRANSPORTADORA"),
    CTexto(73, 126, "IE_TRANSPORTADORA"),
    CSimples(75, 11, "QUANTIDADE_VOLUMES"),
    CTexto(75, 20, "ESPECIE_VOLUMES"),
    CDinheiro(75, 106, "PESO_BRUTO", 10),
    CDinheiro(75, 133, "PESO_LIQUIDO", 10),
};

} // namespace

void ImprimeNotaEntradaVelquist(QObject*, pageprinter::ImpressoraPaginas& p, core::Chave sequencial) {
    auto cab = AbreComChave(SqlCabecalho(kTag, Parte::Fornecedor), sequencial);
    // The payables are held in a vector, so their query ends with this statement while the list
    // still serves twice below.
    const std::vector<Titulo> titulos = LeTitulos(*AbreComChave(SqlTitulos(), sequencial));

    ConfiguraPagina(p, {pageprinter::Tamanho::S20cpp, 160, 86, pageprinter::Espacamento::Oito, true, {}});
    DocumentoImpressao documento(p);
    // Without a header row the function leaves with the document unclosed, and the destructor of
    // documento discards it.
    if (cab->Eof())
        return;

    ImprimeCelulas(p, *cab, kCabecalho);
    const QStringList extenso =
        ValorPorExtenso(cab->FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD(), 80, 1);
    // first() needs a non-empty list, so a total without words prints nothing here.
    if (!extenso.isEmpty())
        p.Imp(kLinhaTitulos, 58, extenso.first());
    for (std::size_t i = 0; i < titulos.size() && i < kTitulosImpressos; ++i) {
        const int linha = kLinhaTitulos + int(i);
        p.Imp(linha, 1, titulos[i].numero);
        p.Imp(linha, 22, DinheiroDireita(titulos[i].valor));
        p.Imp(linha, 40, titulos[i].vencimento);
    }

    auto itens = AbreComChave(SqlItens(kTag), sequencial);
    ImprimeAreaItens(p, *itens, cab->FieldByName(QStringLiteral("OBSERVACOES")).AsString(),
                     TitulosSemLugar(titulos, kTitulosImpressos, kTamanhoObservacao),
                     {kLinhaAntesDosItens, kItens, kLimiteLinhas, kTamanhoObservacao, kColunaObservacao});

    ImprimeCelulas(p, *cab, kRodape);
    ConcluiImpressao(p, documento, sequencial, kTag);
}

} // namespace printing
