/*
 * Composes a supplier's invoice on a single page, in the order in which the form runs down:
 * number, header, payables, items, observations, then totals and carrier. The header row, the
 * payables and the company's parameters are read before the page is set up; the items are read
 * once the payables have shown which line they may start on. The cell tables tie fields to fixed
 * places, while the running line and the item counter pass from the payables to the items.
 */
#include "ImprimeNotaEntradaQuenby.h"

#include "PaginaUnica.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"

namespace printing {
namespace {

using pageprinter::comp12;

constexpr int kColunas = 170;
constexpr int kLinhaTitulos = 24;
constexpr int kColunaTitulos = 9;
constexpr int kPrimeiraLinhaItens = 28;
constexpr int kLimiteItens = 13;

constexpr Celula kCabecalho[] = {
    CCorta(14, 8, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(14, 52, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(17, 9, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(17, 115, "CGC_FORNECEDOR"),
    CTexto(17, 150, "DATA_EMISSAO"),
    CTexto(19, 9, "ENDERECO_FORNECEDOR"),
    CTexto(19, 128, "CEP_FORNECEDOR"),
    CTexto(19, 150, "DATA_ENTRADA"),
    CTexto(21, 9, "CIDADE_FORNECEDOR"),
    CTexto(21, 70, "FONE_FORNECEDOR"),
    CTexto(21, 98, "UF_FORNECEDOR"),
    CTexto(21, 120, "IE_FORNECEDOR"),
};

constexpr Celula kItens[] = {
    CTexto(0, 6, "CODIGO_MATERIAL"),
    CCorta(0, 18, "DESCRICAO", 40),
    CTexto(0, 91, "CODIGO_SITUACAO_TRIBUTARIA"),
    CTexto(0, 99, "UNIDADE_ENTRADA"),
    CMascara(0, 110, "QUANTIDADE_UND", "00#.###"),
    CMascara(0, 122, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CMascara(0, 148, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CMascara(0, 159, "ALIQUOTA_ICMS", "##0.00"),
};

constexpr Celula kRodape[] = {
    CDinheiro(45, 26, "BASE_CALCULO_ICMS"),
    CDinheiro(45, 60, "VALOR_ICMS"),
    CFixo(45, 90, "0,00"),
    CFixo(45, 120, "0,00"),
    CDinheiro(45, 148, "TOTAL_PRODUTOS", 10),
    CDinheiro(47, 26, "FRETE"),
    CFixo(47, 60, "0,00"),
    CFixo(47, 90, "0,00"),
    CDinheiro(47, 120, "VALOR_IPI"),
    CDinheiro(47, 148, "VALOR_TOTAL", 10),
    CTexto(50, 9, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(50, 92, "TIPO_FRETE"),
    CTexto(50, 103, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(50, 138, "CGC_TRANSPORTADORA"),
    CTexto(52, 9, "ENDERECO_TRANSPORTADORA"),
    CTexto(52, 79, "CIDADE_TRANSPORTADORA"),
    CTexto(52, 122, "UF_TRANSPORTADORA"),
    CTexto(52, 138, "IE_TRANSPORTADORA"),
    CSimples(54, 20, "QUANTIDADE_VOLUMES"),
    CTexto(54, 34, "ESPECIE_VOLUMES"),
    CDinheiro(54, 130, "PESO_BRUTO", 10),
    CDinheiro(54, 152, "PESO_LIQUIDO", 10),
    CNota(68, 107, "NOTA_ENTRADA", comp12),
};

// The payables one after the other from (24, 9), nothing between two. A payable that would pass
// the page's last column starts the next line at column 9, so none is cut off the paper.
// Returns the last line used.
int ImprimeTitulos(pageprinter::ImpressoraPaginas& p, const std::vector<Titulo>& titulos) {
    int linha = kLinhaTitulos;
    QString texto;
    for (const Titulo& t : titulos) {
        const QString titulo =
            t.numero + QStringLiteral(" - ") + t.vencimento + QStringLiteral(" - ") + Dinheiro(t.valor);
        // The last character would stand at column 9 + both lengths - 1, so a line holds 162
        // characters: with pieces of 30, five fit and the sixth, which would end at column 188,
        // moves down. The test for an empty text keeps a piece longer than a line from leaving an
        // unused line before it.
        if (!texto.isEmpty() && kColunaTitulos + texto.size() + titulo.size() - 1 > kColunas) {
            p.Imp(linha++, kColunaTitulos, texto);
            texto.clear();
        }
        texto += titulo;
    }
    if (!texto.isEmpty())
        p.Imp(linha, kColunaTitulos, texto);
    return linha;
}

// A stored observation piece on the form's single line: a line break prints as a blank.
QString UmaLinha(QString texto) {
    // One blank replaces one character, so the piece keeps its length and a CR LF pair gives two
    // blanks.
    texto.replace(u'\r', u' ');
    texto.replace(u'\n', u' ');
    return texto;
}

} // namespace

void ImprimeNotaEntradaQuenby(QObject*, pageprinter::ImpressoraPaginas& p, core::Chave sequencial) {
    auto cab = AbreComChave(SqlCabecalho(QString(), Parte::Fornecedor), sequencial);
    const std::vector<Titulo> titulos = LeTitulos(*AbreComChave(SqlTitulos(), sequencial));
    // Stays null when the invoice has no row, since the company code comes from that row; the
    // reading of the note type below tests for it.
    std::unique_ptr<db::Query> parametros;
    if (!cab->Eof())
        parametros = xelpa::AbreConsulta(
            QStringLiteral("SELECT * FROM XELPA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
            {{QStringLiteral("CODIGO_EMPRESA"), cab->FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value()}});

    ConfiguraPagina(p, {pageprinter::Tamanho::S20cpp, kColunas, 72, pageprinter::Espacamento::Seis, {}, {}});
    DocumentoImpressao documento(p);
    SetupOuAborta(p);
    if (cab->Eof())
        return;

    p.ImpF(7, 150, NumeroNota(cab->FieldByName(QStringLiteral("NOTA_ENTRADA")).Value()), comp12);
    const int tipo = parametros && !parametros->Eof()
                         ? parametros->FieldByName(QStringLiteral("IMPRIME_TIPO_NOTA")).AsInteger()
                         : 0;
    if (tipo == 2 || tipo == 3)
        p.Imp(8, 119, QStringLiteral("XX"));
    ImprimeCelulas(p, *cab, kCabecalho);

    // Payable lines beyond the payables' own take item lines, which count towards the limit.
    const int ultimaTitulos = titulos.empty() ? kLinhaTitulos : ImprimeTitulos(p, titulos);
    const int linhaAntes = std::max(kPrimeiraLinhaItens - 1, ultimaTitulos);
    int contador = linhaAntes - (kPrimeiraLinhaItens - 1);
    auto itens = AbreComChave(SqlItens(QString(), {.valorUnitarioGuardado = true}), sequencial);
    ImprimeItens(p, *itens, kItens, linhaAntes, contador, kLimiteItens);
    VerificaLimiteItens(contador, kLimiteItens);

    // The stored text as it is, its line breaks kept in the count.
    const QString obs = cab->FieldByName(QStringLiteral("OBSERVACOES")).AsString();
    // The pieces are cut by position, not by word: characters after the 240th are not printed, and
    // a piece that starts past the end of the text is empty.
    p.Imp(41, 7, UmaLinha(obs.mid(0, 80)));
    p.Imp(42, 7, UmaLinha(obs.mid(80, 80)));
    p.Imp(43, 7, UmaLinha(obs.mid(160, 80).trimmed()));
    ImprimeCelulas(p, *cab, kRodape);
    ConcluiImpressao(p, documento, sequencial, QString());
}

} // namespace printing
