/*
 * Prints the Cordaine invoice on one page from three cell tables: header, item row and foot.
 * Between them it places the amount in words, the first payables beside it, and the item area with
 * observations and leftover payables. Plant routing comes before everything else, and the
 * concluding call comes last.
 */
#include "ImprimeNotaEntradaCordaine.h"

#include "GemeasCordaine.h"
#include "platform/db/Query.h"

namespace printing {
namespace {

using pageprinter::comp12;
using pageprinter::expandido;

const QString kTag = QStringLiteral("/*PRG#7783*/");
// The first line of the amount in words; the place of the payables is derived from it too.
constexpr int kLinhaExtenso = 27;
constexpr int kColunaExtenso = 14;
// Used twice, as the bound of the payables loop and as the point where the leftover list starts;
// the two must agree, or a payable would be lost or printed twice.
constexpr int kTitulosImpressos = 3;
constexpr int kLinhaAntesDosItens = 32;
// Twenty lines from 33 end at 52, above the totals that start at 56.
constexpr int kLimiteLinhas = 20;
constexpr int kTamanhoObservacao = 80;
constexpr int kColunaObservacao = 11;

// The party cells read columns ending in _FORNECEDOR although the header query is opened for
// Parte::Cliente, so the suffix does not tell which party is printed.
constexpr Celula kCabecalho[] = {
    CFixo(6, 116, "XX"),
    CNota(4, 117, "NOTA_ENTRADA", expandido),
    CCorta(12, 1, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(12, 51, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(16, 1, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(16, 96, "CGC_FORNECEDOR"),
    CTexto(16, 140, "DATA_EMISSAO"),
    CTexto(19, 1, "ENDERECO_FORNECEDOR"),
    CTexto(19, 112, "CEP_FORNECEDOR"),
    CTexto(19, 140, "DATA_ENTRADA"),
    CTexto(21, 1, "CIDADE_FORNECEDOR"),
    CTexto(21, 61, "FONE_FORNECEDOR"),
    CTexto(21, 89, "UF_FORNECEDOR"),
    CTexto(21, 96, "IE_FORNECEDOR"),
    CTexto(21, 140, "HORA_ENTRADA"),
};

// Row 0 is a placeholder: an item's line is known only while the items are printed, so these cells
// fix just the columns.
constexpr Celula kItens[] = {
    CTexto(0, 1, "CODIGO_MATERIAL"),
    CCorta(0, 11, "DESCRICAO", 40),
    CTexto(0, 84, "UNIDADE_ENTRADA"),
    CPositivo(0, 97, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 113, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 135, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 149, "ALIQUOTA_ICMS", "#0.0"),
};

// The constant "0,00" fills boxes for which no column is read.
constexpr Celula kRodape[] = {
    CDinheiro(56, 19, "BASE_CALCULO_ICMS"),
    CDinheiro(56, 50, "VALOR_ICMS"),
    CFixo(56, 85, "0,00"),
    CFixo(56, 115, "0,00"),
    CDinheiro(56, 145, "TOTAL_PRODUTOS", 10),
    CDinheiro(59, 19, "FRETE"),
    CFixo(59, 50, "0,00"),
    CFixo(59, 85, "0,00"),
    CDinheiro(59, 115, "VALOR_IPI"),
    CDinheiro(59, 145, "VALOR_TOTAL", 10),
    CTexto(63, 2, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(63, 95, "TIPO_FRETE"),
    CTexto(63, 100, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(63, 126, "CGC_TRANSPORTADORA"),
    CTexto(65, 2, "ENDERECO_TRANSPORTADORA"),
    CTexto(65, 90, "CIDADE_TRANSPORTADORA"),
    CTexto(65, 120, "UF_TRANSPORTADORA"),
    CTexto(65, 126, "IE_TRANSPORTADORA"),
    CSimples(68, 11, "QUANTIDADE_VOLUMES"),
    CTexto(68, 20, "ESPECIE_VOLUMES"),
    CDinheiro(68, 120, "PESO_BRUTO", 10),
    CDinheiro(68, 146, "PESO_LIQUIDO", 10),
};

} // namespace

void ImprimeNotaEntradaCordaine(QObject* dono, pageprinter::ImpressoraPaginas& p, core::Chave sequencial) {
    // Placed before the queries and the page setup, so an invoice routed to a plant's layout has
    // nothing opened here. The company is read as Direta, while the continuous forms use ComAviso.
    DespachaPlantaCordaine(dono, p, sequencial, LeituraEmpresa::Direta);

    auto cab = AbreComChave(SqlCabecalho(kTag, Parte::Cliente), sequencial);
    // Kept in a vector because the payables are needed twice, in their fixed places and in the
    // list of leftovers.
    const std::vector<Titulo> titulos = LeTitulos(*AbreComChave(SqlTitulos(), sequencial));

    ConfiguraPagina(p, {pageprinter::Tamanho::S20cpp, 160, 86, pageprinter::Espacamento::Oito, true, {}});
    DocumentoImpressao documento(p);
    // An empty header leaves before the first cell and before the concluding call.
    if (cab->Eof())
        return;

    ImprimeCelulas(p, *cab, kCabecalho);
    const QStringList extenso =
        ValorPorExtenso(cab->FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD(), 80, 3);
    for (int i = 0; i < extenso.size(); ++i)
        p.Imp(kLinhaExtenso + i, kColunaExtenso, extenso[i]);
    // The payables start beside the last piece of the amount in words.
    int linha = kLinhaExtenso + std::max<int>(0, int(extenso.size()) - 1);
    for (std::size_t i = 0; i < titulos.size() && i < kTitulosImpressos; ++i, ++linha) {
        p.Imp(linha, 101, titulos[i].numero);
        p.Imp(linha, 123, titulos[i].vencimento);
        p.Imp(linha, 145, DinheiroDireita(titulos[i].valor));
    }

    // Of five payables, the loop above printed three; the other two go in here with the
    // observations and share the line limit with the items.
    auto itens = AbreComChave(SqlItens(kTag), sequencial);
    ImprimeAreaItens(p, *itens, cab->FieldByName(QStringLiteral("OBSERVACOES")).AsString(),
                     TitulosSemLugar(titulos, kTitulosImpressos, kTamanhoObservacao),
                     {kLinhaAntesDosItens, kItens, kLimiteLinhas, kTamanhoObservacao, kColunaObservacao});

    ImprimeCelulas(p, *cab, kRodape);
    ConcluiImpressao(p, documento, sequencial, kTag);
}

} // namespace printing
