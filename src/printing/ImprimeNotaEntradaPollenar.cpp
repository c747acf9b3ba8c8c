/*
 * Prints an entry invoice that lists goods and services in two separate blocks of the same page.
 * The work is split in two: PaginacaoPollenar turns the item totals into a list of steps without
 * touching the printer, and ImprimeNotaEntradaPollenar replays the steps against two queries, each
 * moving on one row per step. Both sides therefore have to see the same rows in the same order and
 * apply the same rule for carried lines. Boxes hold asterisks on continued pages and real totals
 * on the last one, after which the document is delivered and the invoice marked.
 */
#include "ImprimeNotaEntradaPollenar.h"

#include "NumeracaoNotaPropria.h"
#include "PaginaUnica.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

namespace printing {
namespace {

// An SQL comment set right after SELECT, so it leaves the result of the statement unchanged.
const QString kTag = QStringLiteral("/*PRG #8153*/");
constexpr int kLinhaProdutos = 26;
constexpr int kLinhaServicos = 42;
constexpr int kProdutosPorPagina = 10;
constexpr int kServicosPorPagina = 13;

// Goods or services of the invoice; services are described by the material's own name.
QString sqlItens(bool servicos) {
    // The three arguments are put in together, so a percent sign inside one of them is not taken
    // for a placeholder. The aliases have to match the names used in kProduto and kServico.
    // Sorting by name and then by item sequence gives items of equal name a fixed order, and
    // materials of a type other than S, P or M appear in neither list.
    return QStringLiteral(R"(SELECT %1
       I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_UNITARIO_ITEM VALOR_UNITARIO, I.VALOR_TOTAL, I.CODIGO_MATERIAL,
       %2 DESCRICAO, C.CODIGO_NCM, I.CODIGO_SITUACAO_TRIBUTARIA, 0 DESCONTO, I.ICMS ALIQUOTA_ICMS,
       M.TIPO_MATERIAL, C.CODIGO_CLASSIFICACAO
  FROM XELPA_MAT.ITEM_ENTRADA I
  JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
  LEFT JOIN XELPA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL
  LEFT JOIN XELPA_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = P.ID_CLASSIFICACAO_FISCAL
 WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
   AND M.TIPO_MATERIAL %3
 ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA)")
        .arg(kTag,
             servicos ? QStringLiteral("M.NOME") : QStringLiteral("COALESCE(NULLIF(I.DETALHES, ''), M.NOME)"),
             servicos ? QStringLiteral("= 'S'") : QStringLiteral("IN ('P', 'M')"));
}

// Reads the whole query once to plan the pages, before anything is printed from it.
std::vector<core::Decimal> totais(db::Query& itens) {
    std::vector<core::Decimal> out;
    for (itens.First(); !itens.Eof(); itens.Next())
        out.push_back(itens.FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD());
    // The print loop walks this same query with Next, so it has to stand on the first row again.
    itens.First();
    return out;
}

constexpr Celula kCabecalho[] = {
    CFixo(4, 74, "XX"),
    CNota(3, 86, "NOTA_ENTRADA"),
    CCorta(11, 1, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(11, 33, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(14, 2, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(14, 63, "CGC_FORNECEDOR"),
    CTexto(14, 86, "DATA_EMISSAO"),
    CTexto(16, 2, "ENDERECO_FORNECEDOR"),
    CTexto(16, 49, "BAIRRO_FORNECEDOR"),
    CTexto(16, 73, "CEP_FORNECEDOR"),
    CTexto(16, 86, "DATA_ENTRADA"),
    CTexto(18, 2, "CIDADE_FORNECEDOR"),
    CTexto(18, 45, "FONE_FORNECEDOR"),
    CTexto(18, 59, "UF_FORNECEDOR"),
    CTexto(18, 63, "IE_FORNECEDOR"),
};

// The code is 5 wide from column 1, and the description ends by column 38. The unit value takes 74
// to 80 and the total 84 to 93, just ahead of the rate at 95.
constexpr Celula kProduto[] = {
    CDireita(0, 1, "CODIGO_MATERIAL", 5),
    CCorta(0, 11, "DESCRICAO", 28),
    CTexto(0, 57, "CODIGO_SITUACAO_TRIBUTARIA"),
    CTexto(0, 62, "UNIDADE_ENTRADA"),
    CPositivo(0, 65, "QUANTIDADE_UND", "#,##0.00", 7),
    CPositivo(0, 74, "VALOR_UNITARIO", kMascaraDinheiro, 7),
    CPositivo(0, 84, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 95, "ALIQUOTA_ICMS", "#0"),
};

constexpr Celula kServico[] = {
    CCorta(0, 5, "DESCRICAO", 28),
    CPositivo(0, 50, "QUANTIDADE_UND", "#,##0.00", 7),
    CPositivo(0, 65, "VALOR_UNITARIO", kMascaraDinheiro, 7),
    CPositivo(0, 74, "VALOR_TOTAL", kMascaraDinheiro, 10),
};

// A continued page: its boxes filled, the services' boxes only when the invoice has services.
constexpr Celula kAsteriscosServicos[] = {CFixo(53, 86, "******"), CFixo(48, 86, "******")};
constexpr Celula kAsteriscos[] = {
    CFixo(58, 8, "******"),
    CFixo(58, 24, "******"),
    CFixo(58, 50, "******"),
    CFixo(58, 70, "******"),
    CFixo(58, 82, "******"),
    CFixo(60, 8, "******"),
    CFixo(60, 24, "******"),
    CFixo(60, 50, "******"),
    CFixo(60, 70, "******"),
    CFixo(60, 82, "******"),
    CFixo(63, 4, "****************"),
    CFixo(63, 56, "*"),
    CFixo(63, 60, "********"),
    CFixo(63, 75, "********"),
    CFixo(65, 4, "****************"),
    CFixo(65, 48, "****************"),
    CFixo(65, 70, "**"),
    CFixo(65, 75, "*********"),
    CFixo(67, 10, "***"),
    CFixo(67, 20, "*****"),
    CFixo(67, 72, "*******"),
    CFixo(67, 85, "*******"),
};

// Printed once, after the last step, so the invoice's totals appear on the final page only.
constexpr Celula kRodape[] = {
    CDinheiro(58, 8, "BASE_CALCULO_ICMS"),
    CDinheiro(58, 24, "VALOR_ICMS"),
    CFixo(58, 50, "0,00"),
    CFixo(58, 70, "0,00"),
    CDinheiro(58, 82, "TOTAL_PRODUTOS", 10),
    CDinheiro(60, 8, "FRETE"),
    CFixo(60, 24, "0,00"),
    CDinheiro(60, 70, "VALOR_IPI"),
    CDinheiro(60, 82, "VALOR_TOTAL", 10),
    CTexto(63, 4, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(63, 56, "TIPO_FRETE"),
    CCpfCnpj(63, 75, "CGC_TRANSPORTADORA"),
    CTexto(65, 4, "ENDERECO_TRANSPORTADORA"),
    CTexto(65, 48, "CIDADE_TRANSPORTADORA"),
    CTexto(65, 70, "UF_TRANSPORTADORA"),
    CTexto(65, 75, "IE_TRANSPORTADORA"),
    CSimples(67, 10, "QUANTIDADE_VOLUMES"),
    CTexto(67, 20, "ESPECIE_VOLUMES"),
    CDinheiro(67, 72, "PESO_BRUTO", 10),
    CDinheiro(67, 85, "PESO_LIQUIDO", 10),
    CNota(84, 87, "NOTA_ENTRADA"),
};

// The number at the foot of a continued page: its digits, unpadded.
constexpr int kLinhaNumeroContinuacao = 84;
constexpr int kColunaNumeroContinuacao = 87;

} // namespace

// Plans the pages so that the last of the goods and the last service share the final page. Each
// round takes a product or at least one service, so the loop ends. With 11 goods and no service
// the result is ten Produto, one Quebra and one Produto; with no items at all it is empty.
std::vector<PassoPollenar> PaginacaoPollenar(const std::vector<core::Decimal>& produtos,
                                             const std::vector<core::Decimal>& servicos) {
    std::vector<PassoPollenar> passos;
    const size_t np = produtos.size(), ns = servicos.size();
    size_t p = 0, s = 0;
    int linhasProdutos = 0;
    core::Decimal totalProdutos;
    while (p < np || s < ns) {
        bool retido = false;
        if (p < np) {
            // The last product is printed only if the services still to come fit beside it, at
            // most 12. With 1 product and 13 services it is held back: 12 services print, the page
            // breaks, and the product and the 13th service follow. With 12 services everything
            // stays on one page.
            if (np - p > 1 || ns - s <= size_t(kServicosPorPagina - 1)) {
                passos.push_back(PassoPollenar::Produto);
                totalProdutos += produtos[p++];
                ++linhasProdutos;
            } else {
                retido = true;
            }
        }
        if (p == np || linhasProdutos >= kProdutosPorPagina || retido) {
            int linhasServicos = 0;
            // While goods are left the last service waits for them.
            while (s < ns && linhasServicos < kServicosPorPagina && !(p < np && ns - s == 1)) {
                passos.push_back(PassoPollenar::Servico);
                ++s;
                ++linhasServicos;
            }
            if (p < np || s < ns) {
                passos.push_back(PassoPollenar::Quebra);
                // A positive total puts a carried line at the top of the next page, which uses up
                // one of the ten goods lines. The printing side tests the same sign; if the two
                // differed, the goods would overrun their block or stop short.
                linhasProdutos = totalProdutos.Sign() > 0 ? 1 : 0;
            }
        }
    }
    return passos;
}

void ImprimeNotaEntradaPollenar(QObject*, pageprinter::ImpressoraPaginas& p, core::Chave sequencial) {
    auto cab = AbreComChave(SqlCabecalho(kTag, Parte::Fornecedor), sequencial);

    // 88 lines at 8 an inch make a page 11 inches high.
    ConfiguraPagina(p, {pageprinter::Tamanho::S12cpp, 166, 88, pageprinter::Espacamento::Oito, true, true});
    DocumentoImpressao documento(p);

    // The key selects one row at most; without one nothing is printed or marked.
    if (cab->Eof())
        return;
    const QString observacoesTexto = cab->FieldByName(QStringLiteral("OBSERVACOES")).AsString();
    const QVariant numero = cab->FieldByName(QStringLiteral("NOTA_ENTRADA")).Value();

    // Two queries let each block keep its own position while the steps switch between goods and
    // services.
    auto produtos = AbreComChave(sqlItens(false), sequencial);
    auto servicos = AbreComChave(sqlItens(true), sequencial);
    const bool temServicos = !servicos->IsEmpty();

    ImprimeCelulas(p, *cab, kCabecalho);
    TotalTransportado totalProdutos(QStringLiteral("A TRANSPORTAR....    "),
                                    QStringLiteral("DE TRANSPORTE ..... "), QStringLiteral("###,###,##0.00"));
    // Copied while the sum is still zero, so the services get the same captions and mask with a
    // total of their own.
    TotalTransportado totalServicos = totalProdutos;
    // The counter includes a carried line, because the observations are later placed below
    // everything printed in the goods block.
    int linhaProdutos = kLinhaProdutos, linhaServicos = kLinhaServicos, linhasProdutosNaPagina = 0;
    // The steps are held by value, so the loop does not depend on the temporary lists of totals.
    // Reading those lists leaves both queries on their first row.
    for (const PassoPollenar passo : PaginacaoPollenar(totais(*produtos), totais(*servicos))) {
        switch (passo) {
        case PassoPollenar::Produto:
            // Added before any break, so the amount carried forward includes this line.
            totalProdutos.Soma(produtos->FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD());
            ImprimeCelulas(p, *produtos, kProduto, linhaProdutos);
            produtos->Next();
            ++linhaProdutos;
            ++linhasProdutosNaPagina;
            break;
        case PassoPollenar::Servico:
            totalServicos.Soma(servicos->FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD());
            ImprimeCelulas(p, *servicos, kServico, linhaServicos);
            servicos->Next();
            ++linhaServicos;
            break;
        // All that belongs to the old page has to come before Novapagina: the carried totals, the
        // asterisks and the number. Heading and carried lines come after it.
        case PassoPollenar::Quebra:
            if (totalProdutos.Total().Sign() > 0)
                totalProdutos.ImprimeATransportar(p, linhaProdutos, 28);
            if (totalServicos.Total().Sign() > 0)
                totalServicos.ImprimeATransportar(p, linhaServicos, 28);
            // These cells are fixed text; the heading row is passed only because ImprimeCelulas
            // takes one.
            if (temServicos)
                ImprimeCelulas(p, *cab, kAsteriscosServicos);
            ImprimeCelulas(p, *cab, kAsteriscos);
            p.Imp(kLinhaNumeroContinuacao, kColunaNumeroContinuacao, TextoNumero(numero));
            p.Novapagina();
            ImprimeCelulas(p, *cab, kCabecalho);
            linhaProdutos = kLinhaProdutos;
            linhaServicos = kLinhaServicos;
            linhasProdutosNaPagina = 0;
            if (totalProdutos.Total().Sign() > 0) {
                totalProdutos.ImprimeDeTransporte(p, kLinhaProdutos, 2);
                linhasProdutosNaPagina = 1;
                linhaProdutos = kLinhaProdutos + 1;
            }
            if (totalServicos.Total().Sign() > 0) {
                totalServicos.ImprimeDeTransporte(p, kLinhaServicos, 2);
                linhaServicos = kLinhaServicos + 1;
            }
            break;
        }
    }

    // Every line of the observations, whole, below the last page's goods.
    if (!observacoesTexto.isEmpty()) {
        // The pair \r\n is tried first, so a Windows line end counts as one break and not two.
        // Empty parts are kept, so a blank line in the text stays blank on paper.
        const QStringList observacoes =
            observacoesTexto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        for (int i = 0; i < observacoes.size(); ++i)
            p.Imp(kLinhaProdutos + linhasProdutosNaPagina + i, 2, observacoes[i]);
    }

    if (temServicos) {
        // A SUM without GROUP BY gives exactly one row, so the first field can be read without
        // testing for the end. The value is returned as a copy, since the query is released when
        // the expression ends.
        const auto soma = [&](const QString& sql) {
            return AbreComChave(sql, sequencial)->Fields(0).AsBCD();
        };
        // Summed by the database over the whole invoice, so it does not depend on what the last
        // page holds. At 10 wide it covers columns 84 to 93.
        p.Imp(53, 84,
              DinheiroDireita(
                  soma(QStringLiteral(
                           "SELECT %1 SUM(I.VALOR_TOTAL) TOTAL_SERVICO FROM XELPA_MAT.ITEM_ENTRADA I "
                           "JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL "
                           "WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA "
                           "AND M.TIPO_MATERIAL = 'S'")
                           .arg(kTag)),
                  10));
        // NVL counts a missing credit as zero, and only rows with tax type 11 enter the sum.
        p.Imp(
            48, 84,
            DinheiroDireita(soma(QStringLiteral("SELECT %1 SUM(NVL(T.IMPOSTO_CREDITADO, 0)) VALOR_ISS "
                                                "FROM XELPA_MAT.TRIBUTACAO_ENTRADA T "
                                                "WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA "
                                                "AND T.CODIGO_TIPO_IMPOSTO = 11")
                                     .arg(kTag)),
                            10));
    }

    // Runs even when the invoice has no items, so such a page still gets its heading and its
    // totals.
    ImprimeCelulas(p, *cab, kRodape);

    // Delivered first, marked after: a print that failed, or whose preview was closed without
    // printing, stays unmarked.
    EntregaEMarca(documento, sequencial, kTag);
}

} // namespace printing
