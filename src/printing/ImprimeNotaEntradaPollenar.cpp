#include "ImprimeNotaEntradaPollenar.h"

#include "LayoutNotaEntrada.h"
#include "NumeracaoNotaPropria.h"
#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"

#include <QRegularExpression>

namespace printing {
namespace {

const QString kTag = QStringLiteral("/*PRG #8153*/");
constexpr int kLinhaProdutos = 26;
constexpr int kLinhaServicos = 42;
constexpr int kProdutosPorPagina = 10;
constexpr int kServicosPorPagina = 13;

// Goods or services of the invoice; services are described by the material's own name.
QString sqlItens(bool servicos) {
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

std::vector<core::Decimal> totais(db::Query& itens) {
    std::vector<core::Decimal> out;
    for (itens.First(); !itens.Eof(); itens.Next())
        out.push_back(itens.FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD());
    itens.First();
    return out;
}

QString positivo(const db::Field& f, const char* mascara, int largura) {
    const core::Decimal v = f.AsBCD();
    return v.Sign() > 0 ? MascaraDireita(QLatin1String(mascara), v, largura) : QString();
}

} // namespace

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
                linhasProdutos = totalProdutos.Sign() > 0 ? 1 : 0;
            }
        }
    }
    return passos;
}

void ImprimeNotaEntradaPollenar(QObject*, pageprinter::ImpressoraPaginas& p, double sequencial) {
    auto cab = AbreComChave(SqlCabecalho(kTag, Parte::Fornecedor), sequencial);

    p.TamanhoQteLinhas = 88;
    p.TamanhoQteColunas = 166;
    p.TamanhoQteLPP = pageprinter::Espacamento::Oito;
    p.FonteTamanhoPadrao = pageprinter::Tamanho::S12cpp;
    p.UsaGerenciadorImpr = true;
    p.OpcoesPreview.Preview = true;
    DocumentoImpressao documento(p);

    // The key selects one row at most; without one nothing is printed or marked.
    if (cab->Eof())
        return;
    auto campo = [&](const char* nome) {
        return cab->FieldByName(QLatin1String(nome)).AsString();
    };
    auto valor = [&](const char* nome) {
        return cab->FieldByName(QLatin1String(nome)).AsBCD();
    };
    const QVariant numero = cab->FieldByName(QStringLiteral("NOTA_ENTRADA")).Value();

    auto cabecalho = [&] {
        p.Imp(4, 74, QStringLiteral("XX"));
        p.Imp(3, 86, NumeroNota(numero));
        p.Imp(11, 1, Corta(campo("DESCRICAO_NATUREZA_OPERACAO"), 40));
        p.Imp(11, 33, campo("CODIGO_NATUREZA_OPERACAO"));
        p.Imp(14, 2, campo("RAZAO_SOCIAL_FORNECEDOR"));
        p.Imp(14, 63, MascaraCpfCnpj(campo("CGC_FORNECEDOR")));
        p.Imp(14, 86, campo("DATA_EMISSAO"));
        p.Imp(16, 2, campo("ENDERECO_FORNECEDOR"));
        p.Imp(16, 49, campo("BAIRRO_FORNECEDOR"));
        p.Imp(16, 73, campo("CEP_FORNECEDOR"));
        p.Imp(16, 86, campo("DATA_ENTRADA"));
        p.Imp(18, 2, campo("CIDADE_FORNECEDOR"));
        p.Imp(18, 45, campo("FONE_FORNECEDOR"));
        p.Imp(18, 59, campo("UF_FORNECEDOR"));
        p.Imp(18, 63, campo("IE_FORNECEDOR"));
    };

    auto produtos = AbreComChave(sqlItens(false), sequencial);
    auto servicos = AbreComChave(sqlItens(true), sequencial);
    const bool temServicos = !servicos->IsEmpty();

    cabecalho();
    TotalTransportado totalProdutos(QStringLiteral("A TRANSPORTAR....    "),
                                    QStringLiteral("DE TRANSPORTE ..... "), QStringLiteral("###,###,##0.00"));
    TotalTransportado totalServicos = totalProdutos;
    int linhaProdutos = kLinhaProdutos, linhaServicos = kLinhaServicos, linhasProdutosNaPagina = 0;
    for (const PassoPollenar passo : PaginacaoPollenar(totais(*produtos), totais(*servicos))) {
        switch (passo) {
        case PassoPollenar::Produto: {
            auto item = [&](const char* nome) -> const db::Field& {
                return produtos->FieldByName(QLatin1String(nome));
            };
            totalProdutos.Soma(item("VALOR_TOTAL").AsBCD());
            p.Imp(linhaProdutos, 1, xelpa::AlinhaDireita(item("CODIGO_MATERIAL").AsString(), 5));
            p.Imp(linhaProdutos, 11, Corta(item("DESCRICAO").AsString(), 28));
            p.Imp(linhaProdutos, 57, item("CODIGO_SITUACAO_TRIBUTARIA").AsString());
            p.Imp(linhaProdutos, 62, item("UNIDADE_ENTRADA").AsString());
            p.Imp(linhaProdutos, 65, positivo(item("QUANTIDADE_UND"), "#,##0.00", 7));
            p.Imp(linhaProdutos, 74, positivo(item("VALOR_UNITARIO"), "###,###,##0.00", 7));
            p.Imp(linhaProdutos, 84, positivo(item("VALOR_TOTAL"), "###,###,##0.00", 10));
            p.Imp(linhaProdutos, 95, positivo(item("ALIQUOTA_ICMS"), "#0", 0));
            produtos->Next();
            ++linhaProdutos;
            ++linhasProdutosNaPagina;
            break;
        }
        case PassoPollenar::Servico: {
            auto item = [&](const char* nome) -> const db::Field& {
                return servicos->FieldByName(QLatin1String(nome));
            };
            totalServicos.Soma(item("VALOR_TOTAL").AsBCD());
            p.Imp(linhaServicos, 5, Corta(item("DESCRICAO").AsString(), 28));
            p.Imp(linhaServicos, 50, positivo(item("QUANTIDADE_UND"), "#,##0.00", 7));
            p.Imp(linhaServicos, 65, positivo(item("VALOR_UNITARIO"), "###,###,##0.00", 7));
            p.Imp(linhaServicos, 74, positivo(item("VALOR_TOTAL"), "###,###,##0.00", 10));
            servicos->Next();
            ++linhaServicos;
            break;
        }
        case PassoPollenar::Quebra: {
            if (totalProdutos.Total().Sign() > 0)
                totalProdutos.ImprimeATransportar(p, linhaProdutos, 28);
            if (totalServicos.Total().Sign() > 0)
                totalServicos.ImprimeATransportar(p, linhaServicos, 28);
            const QString asteriscos(6, u'*');
            if (temServicos) {
                p.Imp(53, 86, asteriscos);
                p.Imp(48, 86, asteriscos);
            }
            for (int linha : {58, 60})
                for (int coluna : {8, 24, 50, 70, 82})
                    p.Imp(linha, coluna, asteriscos);
            p.Imp(63, 4, QString(16, u'*'));
            p.Imp(63, 56, QStringLiteral("*"));
            p.Imp(63, 60, QString(8, u'*'));
            p.Imp(63, 75, QString(8, u'*'));
            p.Imp(65, 4, QString(16, u'*'));
            p.Imp(65, 48, QString(16, u'*'));
            p.Imp(65, 70, QStringLiteral("**"));
            p.Imp(65, 75, QString(9, u'*'));
            p.Imp(67, 10, QStringLiteral("***"));
            p.Imp(67, 20, QString(5, u'*'));
            p.Imp(67, 72, QString(7, u'*'));
            p.Imp(67, 85, QString(7, u'*'));
            p.Imp(84, 87, TextoNumero(numero));
            p.Novapagina();
            cabecalho();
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
    }

    // Every line of the observations, whole, below the last page's goods.
    const QStringList observacoes =
        campo("OBSERVACOES").split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!campo("OBSERVACOES").isEmpty())
        for (int i = 0; i < observacoes.size(); ++i)
            p.Imp(kLinhaProdutos + linhasProdutosNaPagina + i, 2, observacoes[i]);

    if (temServicos) {
        const auto soma = [&](const QString& sql) {
            return AbreComChave(sql, sequencial)->Fields(0).AsBCD();
        };
        p.Imp(53, 84,
              DinheiroDireita(
                  soma(QStringLiteral(
                           "SELECT %1 SUM(I.VALOR_TOTAL) TOTAL_SERVICO FROM XELPA_MAT.ITEM_ENTRADA I "
                           "JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL "
                           "WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA "
                           "AND M.TIPO_MATERIAL = 'S'")
                           .arg(kTag)),
                  10));
        p.Imp(
            48, 84,
            DinheiroDireita(soma(QStringLiteral("SELECT %1 SUM(NVL(T.IMPOSTO_CREDITADO, 0)) VALOR_ISS "
                                                "FROM XELPA_MAT.TRIBUTACAO_ENTRADA T "
                                                "WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA "
                                                "AND T.CODIGO_TIPO_IMPOSTO = 11")
                                     .arg(kTag)),
                            10));
    }

    p.Imp(58, 8, Dinheiro(valor("BASE_CALCULO_ICMS")));
    p.Imp(58, 24, Dinheiro(valor("VALOR_ICMS")));
    p.Imp(58, 50, QStringLiteral("0,00"));
    p.Imp(58, 70, QStringLiteral("0,00"));
    p.Imp(58, 82, DinheiroDireita(valor("TOTAL_PRODUTOS")));
    p.Imp(60, 8, Dinheiro(valor("FRETE")));
    p.Imp(60, 24, QStringLiteral("0,00"));
    p.Imp(60, 70, Dinheiro(valor("VALOR_IPI")));
    p.Imp(60, 82, DinheiroDireita(valor("VALOR_TOTAL")));
    p.Imp(63, 4, campo("RAZAO_SOCIAL_TRANSPORTADORA"));
    p.Imp(63, 56, campo("TIPO_FRETE"));
    p.Imp(63, 75, MascaraCpfCnpj(campo("CGC_TRANSPORTADORA")));
    p.Imp(65, 4, campo("ENDERECO_TRANSPORTADORA"));
    p.Imp(65, 48, campo("CIDADE_TRANSPORTADORA"));
    p.Imp(65, 70, campo("UF_TRANSPORTADORA"));
    p.Imp(65, 75, campo("IE_TRANSPORTADORA"));
    const db::Field& volumes = cab->FieldByName(QStringLiteral("QUANTIDADE_VOLUMES"));
    p.Imp(67, 10, NumeroSimples(volumes));
    p.Imp(67, 20, campo("ESPECIE_VOLUMES"));
    p.Imp(67, 72, DinheiroDireita(valor("PESO_BRUTO")));
    p.Imp(67, 85, DinheiroDireita(valor("PESO_LIQUIDO")));
    p.Imp(84, 87, NumeroNota(numero));

    // Delivered first, marked after: a print that failed, or whose preview was closed without
    // printing, stays unmarked.
    EntregaEMarca(documento, sequencial, kTag);
}

} // namespace printing
