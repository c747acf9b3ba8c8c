#include "U_ImprimeNotaEntradaIsmerad.h"

#include "PaginaUnica.h"
#include "platform/db/Query.h"

namespace printing {
namespace {

const QString kTag = QStringLiteral("/*PRG#7783*/");
constexpr int kLinhaTitulos = 18;
constexpr int kPrimeiraLinhaItens = 22;
constexpr int kLimiteLinhas = 13;

} // namespace

void ImprimeNotaEntradaIsmerad(QObject*, pageprinter::ImpressoraPaginas& p, double sequencial) {
    auto cab = AbreComChave(SqlCabecalho(kTag, Parte::Fornecedor), sequencial);
    auto titulos = AbreComChave(SqlTitulos(), sequencial);

    p.FonteTamanhoPadrao = pageprinter::Tamanho::S20cpp;
    p.TamanhoQteColunas = 160;
    p.TamanhoQteLinhas = 66;
    p.TamanhoQteLPP = pageprinter::Espacamento::Seis;
    p.UsaGerenciadorImpr = true;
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

    p.Imp(4, 111, QStringLiteral("XX"));
    p.ImpF(4, 128, NumeroNota(cab->FieldByName(QStringLiteral("NOTA_ENTRADA")).Value()),
           pageprinter::expandido);
    p.Imp(9, 1, Corta(campo("DESCRICAO_NATUREZA_OPERACAO"), 40));
    p.Imp(9, 52, campo("CODIGO_NATUREZA_OPERACAO"));
    p.Imp(12, 1, campo("RAZAO_SOCIAL_FORNECEDOR"));
    p.Imp(12, 96, MascaraCpfCnpj(campo("CGC_FORNECEDOR")));
    p.Imp(12, 138, campo("DATA_EMISSAO"));
    p.Imp(14, 1, campo("ENDERECO_FORNECEDOR"));
    p.Imp(14, 83, campo("BAIRRO_FORNECEDOR"));
    p.Imp(14, 111, campo("CEP_FORNECEDOR"));
    p.Imp(14, 138, campo("DATA_ENTRADA"));
    p.Imp(16, 1, campo("CIDADE_FORNECEDOR"));
    p.Imp(16, 68, campo("FONE_FORNECEDOR"));
    p.Imp(16, 89, campo("UF_FORNECEDOR"));
    p.Imp(21, 96, campo("IE_FORNECEDOR"));

    // Payables in one running line from line 18. Lines they take beyond the header's take item
    // lines (and count towards the limit), so they never print over the items or the totals.
    const int ultimaTitulos = ImprimeTitulosEmLinha(p, *titulos, kLinhaTitulos);
    titulos.reset();
    int linha = std::max(kPrimeiraLinhaItens - 1, ultimaTitulos);
    int contador = linha - (kPrimeiraLinhaItens - 1);

    {
        auto itens = AbreComChave(SqlItens(kTag), sequencial);
        for (; !itens->Eof(); itens->Next()) {
            ++linha;
            ++contador;
            // Over the limit nothing more is placed: the page is discarded below.
            if (contador > kLimiteLinhas)
                continue;
            auto item = [&](const char* nome) -> db::Field& {
                return itens->FieldByName(QLatin1String(nome));
            };
            p.Imp(linha, 1, item("CODIGO_MATERIAL").AsString());
            p.Imp(linha, 9, Corta(item("DESCRICAO").AsString(), 40));
            p.Imp(linha, 93, item("UNIDADE_ENTRADA").AsString());
            p.Imp(linha, 97, SePositivo(item("QUANTIDADE_UND").AsBCD(), Quantidade));
            p.Imp(linha, 108, SePositivo(item("VALOR_UNITARIO").AsBCD(), [](const core::Decimal& v) {
                      return DinheiroDireita(v);
                  }));
            p.Imp(linha, 127, SePositivo(item("VALOR_TOTAL").AsBCD(), [](const core::Decimal& v) {
                      return DinheiroDireita(v);
                  }));
            p.Imp(linha, 145, SePositivo(item("ALIQUOTA_ICMS").AsBCD(), Aliquota));
        }
    }

    ++linha;
    for (const QString& peca : PecasObservacao(campo("OBSERVACOES"), 80, 3)) {
        ++contador;
        if (contador <= kLimiteLinhas)
            p.Imp(linha, 9, peca);
        ++linha;
    }
    VerificaLimiteItens(contador, kLimiteLinhas);

    p.Imp(41, 19, Dinheiro(valor("BASE_CALCULO_ICMS")));
    p.Imp(41, 50, Dinheiro(valor("VALOR_ICMS")));
    p.Imp(41, 85, QStringLiteral("0,00"));
    p.Imp(41, 115, QStringLiteral("0,00"));
    p.Imp(41, 140, DinheiroDireita(valor("TOTAL_PRODUTOS")));
    p.Imp(43, 19, Dinheiro(valor("FRETE")));
    p.Imp(43, 50, QStringLiteral("0,00"));
    p.Imp(43, 85, QStringLiteral("0,00"));
    p.Imp(43, 115, Dinheiro(valor("VALOR_IPI")));
    p.Imp(43, 140, DinheiroDireita(valor("VALOR_TOTAL")));

    p.Imp(46, 2, campo("RAZAO_SOCIAL_TRANSPORTADORA"));
    p.Imp(46, 73, campo("TIPO_FRETE"));
    p.ImpF(46, 79, campo("PLACA_CAMINHAO"), pageprinter::comp12);
    p.Imp(46, 105, MascaraCpfCnpj(campo("CGC_TRANSPORTADORA")));
    p.Imp(48, 2, campo("ENDERECO_TRANSPORTADORA"));
    p.Imp(48, 70, campo("CIDADE_TRANSPORTADORA"));
    p.Imp(48, 97, campo("UF_TRANSPORTADORA"));
    p.Imp(48, 105, campo("IE_TRANSPORTADORA"));
    p.Imp(50, 11, NumeroSimples(cab->FieldByName(QStringLiteral("QUANTIDADE_VOLUMES"))));
    p.Imp(50, 20, campo("ESPECIE_VOLUMES"));
    p.Imp(50, 105, DinheiroDireita(valor("PESO_BRUTO")));
    p.Imp(50, 138, DinheiroDireita(valor("PESO_LIQUIDO")));

    ConcluiImpressao(p, documento, sequencial, kTag);
}

} // namespace printing
