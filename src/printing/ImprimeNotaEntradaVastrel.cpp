/*
 * Prints a client's invoice over as many pages as its items and observations need, numbering it
 * first when it has no internal-use value yet. The calling list supplies the client and a fallback
 * carrier for the header query, whose single row feeds the header, the observations and the
 * totals. One ItensTransportados object keeps the current line and the running total for items and
 * observations alike, so both continue a page in the same way. The set-up dialog and the check for
 * a header row come before the numbering, which writes to the database.
 */
#include "ImprimeNotaEntradaVastrel.h"

#include "NumeracaoNotaPropria.h"
#include "PaginaUnica.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

namespace printing {
namespace {

constexpr int kItensPrimeiraPagina = 14;
constexpr int kUltimaLinhaItens = 41;

// The client is joined by the list's code, not by a column of the invoice; the carrier is the
// invoice's own, or the list's when the invoice has none. Both are inner joins, so a missing
// client or carrier gives no row at all, while a missing nature of operation only leaves its name
// null. The volumes are the sum of the item quantities, a carrier without a name reads 'O Mesmo',
// and a client with UF 'EX' gets no state registration, postal code or UF.
const QString kSqlCabecalho = QStringLiteral(
    R"(SELECT NE.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.CODIGO_FORNECEDOR, NE.CODIGO_EMPRESA,
       NE.ESPECIE, NE.SERIE, NE.DATA_ENTRADA, NE.DATA_EMISSAO, NE.TOTAL_PRODUTOS, NE.VALOR_TOTAL, NE.FRETE,
       NE.DESPESAS_ACESSORIAS, NE.USO_INTERNO, NE.ESPECIE_VOLUMES, NE.SITUACAO, NE.SEQUENCIAL_LANCAMENTO,
       NE.PESO_BRUTO, NE.PESO_LIQUIDO, NE.OBSERVACOES OBSERVACOES_CORPO, NE.OBSERVACOES OBSERVACAO_NOTA,
       NE.DESCONTOS DESCONTO,
       (SELECT SUM(I.QUANTIDADE_UND) FROM XELPA_MAT.ITEM_ENTRADA I
         WHERE I.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,
       '2' TIPO_FRETE,
       COALESCE(NULLIF(T.RAZAO_SOCIAL, ''), 'O Mesmo') RAZAO_SOCIAL_TRANSPORTADORA,
       T.UF UF_TRANSPORTADORA, T.CGC CGC_TRANSPORTADORA, T.BAIRRO BAIRRO_TRANSPORTADORA,
       T.CIDADE CIDADE_TRANSPORTADORA, T.INSCRICAO_ESTADUAL INSCRICAO_ESTADUAL_TRANSP,
       CONCAT(T.ENDERECO, ' ', T.NUMERO) ENDERECO_TRANSPORTADORA,
       CL.CODIGO_CLIENTE, CL.NOME_FANTAZIA, CL.TIPO_PESSOA, CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,
       CL.BAIRRO BAIRRO_CLIENTE, CL.CIDADE CIDADE_CLIENTE, CL.CGC CGC_CLIENTE, CL.FONE FONE_CLIENTE,
       CL.FAX FAX_CLIENTE, CONCAT(CL.ENDERECO, ' ', CL.NUMERO) ENDERECO_CLIENTE,
       CASE WHEN CL.UF = 'EX' THEN NULL ELSE CL.INSCRICAO_ESTADUAL END INSCRICAO_ESTADUAL_CLIENTE,
       CASE WHEN CL.UF = 'EX' THEN NULL ELSE CL.CEP END CEP_CLIENTE,
       CASE WHEN CL.UF = 'EX' THEN NULL ELSE CL.UF END UF_CLIENTE,
       XELPA_MAT.F_NATUREZA_OPERACAO(NE.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,
       NAT.NOME DESCRICAO_NATUREZA_OPERACAO,
       XELPA_MAT.F_BASE_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) BASE_ICMS,
       XELPA_MAT.F_VALOR_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) IMPOSTO_ICMS,
       XELPA_MAT.F_VALOR_IPI(NE.SEQUENCIAL_NOTA_ENTRADA) VALOR_TOTAL_IPI
  FROM XELPA_MAT.NOTA_ENTRADA NE
  JOIN XELPA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = :CODIGO_CLIENTE
  JOIN XELPA_VEN.TRANSPORTADORA T
    ON T.SEQUENCIAL_TRANSPORTADORA = COALESCE(NE.SEQUENCIAL_TRANSPORTADORA, :TRANSPORTADORA)
  LEFT JOIN XELPA_MAT.NATUREZA_OPERACAO NAT
         ON NAT.CODIGO_NATUREZA_OPERACAO = XELPA_MAT.NATUREZA_DEVOLUCAO(NE.SEQUENCIAL_NOTA_ENTRADA)
 WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)");

// The outer join keeps an item whose material has no fiscal classification, and the item's own key
// fixes the order among materials of the same name.
const QString kSqlItens = QStringLiteral(
    R"(SELECT I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_UNITARIO_ITEM VALOR_UNITARIO, I.VALOR_TOTAL,
       M.CODIGO_MATERIAL, M.NOME, C.CODIGO_NCM, I.CODIGO_SITUACAO_TRIBUTARIA, 0 DESCONTO, I.ICMS ALIQUOTA_ICMS
  FROM XELPA_MAT.ITEM_ENTRADA I
  JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
  LEFT JOIN XELPA_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL
 WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA)");

// A code field of the list row as a key; Null and empty read as 0.
core::Chave chaveDaLista(const db::Query& lista, const char* nome) {
    const db::Field& f = lista.FieldByName(QLatin1String(nome));
    return f.IsNull() || f.AsString().isEmpty() ? core::Chave() : f.AsChave();
}

// Printed again at the head of a continued page, from the same row.
constexpr Celula kCabecalho[] = {
    CFixo(2, 75, "XX"),
    CCorta(7, 1, "DESCRICAO_NATUREZA_OPERACAO", 25),
    CTexto(7, 33, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(10, 2, "RAZAO_SOCIAL_CLIENTE"),
    CTexto(10, 63, "CGC_CLIENTE"),
    CDataHora(10, 86, "DATA_EMISSAO"),
    CTexto(12, 2, "ENDERECO_CLIENTE"),
    CTexto(12, 48, "BAIRRO_CLIENTE"),
    CTexto(12, 73, "CEP_CLIENTE"),
    CData(12, 86, "DATA_ENTRADA"),
    CTexto(14, 2, "CIDADE_CLIENTE"),
    CTexto(14, 45, "FONE_CLIENTE"),
    CTexto(14, 59, "UF_CLIENTE"),
    CTexto(14, 63, "INSCRICAO_ESTADUAL_CLIENTE"),
};

// An empty ICMS rate prints "0%".
constexpr Celula kItem[] = {
    CDireita(0, 1, "CODIGO_MATERIAL", 5),
    CCorta(0, 7, "NOME", 35),
    CTexto(0, 48, "CODIGO_SITUACAO_TRIBUTARIA"),
    CTexto(0, 52, "UNIDADE_ENTRADA"),
    CMascara(0, 55, "QUANTIDADE_UND", "00#.###", 6),
    CMascara(0, 65, "VALOR_UNITARIO", ",##0.0000", 10),
    CMascara(0, 79, "VALOR_TOTAL", ",##0.00", 11),
    CMascara(0, 91, "ALIQUOTA_ICMS", "0%", 6),
};

// A continued page's totals and carrier boxes.
constexpr Celula kAsteriscos[] = {
    CFixo(42, 8, "******"),
    CFixo(42, 24, "******"),
    CFixo(42, 50, "******"),
    CFixo(42, 70, "******"),
    CFixo(42, 82, "******"),
    CFixo(44, 8, "******"),
    CFixo(44, 24, "******"),
    CFixo(44, 50, "******"),
    CFixo(44, 70, "******"),
    CFixo(44, 82, "******"),
    CFixo(47, 4, "****************"),
    CFixo(47, 58, "***"),
    CFixo(47, 60, "********"),
    CFixo(47, 75, "***"),
    CFixo(49, 4, "****************"),
    CFixo(49, 48, "****************"),
    CFixo(49, 71, "***"),
    CFixo(49, 75, "*********"),
    CFixo(51, 10, "***"),
    CFixo(51, 20, "*****"),
    CFixo(51, 72, "*******"),
    CFixo(51, 85, "*******"),
};

// The asterisk cells fill these same lines, 42 to 51, on a continued page, so a box moved here has
// to move there too.
constexpr Celula kRodape[] = {
    CMascara(42, 8, "BASE_ICMS", kMascaraDinheiro, 12),
    CMascara(42, 24, "IMPOSTO_ICMS", kMascaraDinheiro, 11),
    CFixo(42, 50, "0,00"),
    CFixo(42, 70, "0,00"),
    CMascara(42, 80, "TOTAL_PRODUTOS", kMascaraDinheiro, 16),
    CMascara(44, 8, "FRETE", kMascaraDinheiro, 12),
    CFixo(44, 24, "0,00"),
    CFixo(44, 50, "0,00"),
    CFixo(44, 70, "0,00"),
    CMascara(44, 80, "VALOR_TOTAL", kMascaraDinheiro, 16),
    CTexto(47, 4, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(47, 58, "TIPO_FRETE"),
    CTexto(47, 75, "CGC_TRANSPORTADORA"),
    CTexto(49, 4, "ENDERECO_TRANSPORTADORA"),
    CTexto(49, 48, "CIDADE_TRANSPORTADORA"),
    CTexto(49, 71, "UF_TRANSPORTADORA"),
    CTexto(49, 75, "INSCRICAO_ESTADUAL_TRANSP"),
    CSimples(51, 10, "QUANTIDADE_VOLUMES"),
    CTexto(51, 20, "ESPECIE_VOLUMES"),
    CMascara(51, 72, "PESO_BRUTO", "#,##0.000", 11),
    CMascara(51, 85, "PESO_LIQUIDO", "#,##0.000", 11),
};

} // namespace

void ImprimeNotaEntradaVastrel(QObject* dono, pageprinter::ImpressoraPaginas& p, core::Chave sequencial) {
    NotaEmImpressao& nota = NotaDoChamador(dono, sequencial);
    db::Query& lista = *nota.Q_Nota_Entrada;
    auto cab = xelpa::AbreConsulta(
        kSqlCabecalho,
        {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial.valor()},
         {QStringLiteral("CODIGO_CLIENTE"), chaveDaLista(lista, "CODIGO_CLIENTE").valor()},
         {QStringLiteral("TRANSPORTADORA"), chaveDaLista(lista, "SEQUENCIAL_TRANSPORTADORA").valor()}});

    // The page is set before the document is opened and the dialog shown. 66 lines at 6 an inch
    // make a form 11 inches high.
    ConfiguraPagina(p, {pageprinter::Tamanho::S12cpp, 166, 66, pageprinter::Espacamento::Seis, true, {}});
    DocumentoImpressao documento(p);
    SetupOuAborta(p);

    // No client with the list's code, or no carrier (which is said): nothing is numbered or printed.
    if (cab->Eof()) {
        VerificaTransportadora(sequencial, chaveDaLista(lista, "SEQUENCIAL_TRANSPORTADORA"));
        return;
    }
    auto campo = [&](const char* nome) {
        return cab->FieldByName(QLatin1String(nome)).AsString();
    };
    auto f = [&](const char* nome) -> const db::Field& {
        return cab->FieldByName(QLatin1String(nome));
    };

    // A filled USO_INTERNO skips the numbering, so a reprint takes no further number from the
    // series. The header row was read before this point and does not show what the numbering
    // writes; a cell that printed such a value would need the row read again.
    if (campo("USO_INTERNO").isEmpty()) {
        PedidoNumeracao pedido;
        pedido.sequencial = sequencial;
        pedido.empresa = f("CODIGO_EMPRESA").AsChave().valor();
        pedido.lista = &lista;
        // The numbering goes through the connection of the calling list, and through the default
        // one only when the list has none.
        db::Connection* conexao = lista.Database() ? lista.Database() : db::Connection::Default();
        NumeraNota(*conexao, pedido);
    }

    ImprimeCelulas(p, *cab, kCabecalho);
    // 21 is the line before the first item, as 22 in continua is the line before the
    // brought-forward line.
    ItensTransportados pagina(p, 21, kItensPrimeiraPagina, 1, 28);
    // A page that goes on: the carry-forward line below its last line, the fillers in place of the
    // totals, and the next page's header.
    const auto continua = [&] {
        // The carry-forward line and the fillers belong to the page being left, so both must come
        // before the page break; the line position is reset only after it.
        pagina.ATransportar();
        ImprimeCelulas(p, *cab, kAsteriscos);
        p.Novapagina();
        ImprimeCelulas(p, *cab, kCabecalho);
        pagina.NovaPagina(22);
    };
    {
        auto itens =
            xelpa::AbreConsulta(kSqlItens, {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial.valor()}});
        for (itens->First(); !itens->Eof();) {
            ImprimeCelulas(p, *itens, kItem, pagina.ProximaLinha());
            pagina.Soma(itens->FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD());
            itens->Next();
            if (pagina.PaginaCheia() && !itens->Eof())
                continua();
        }
    }

    // The observations below the last item, one line of the text a print line, in the item area
    // (to line 41). None is left out: when the rest does not fit, the page is filled to the line
    // before the last, goes on as a continued page, and the next one takes the following lines
    // below its brought-forward line. The totals print on the last page.
    const QStringList observacoes =
        campo("OBSERVACOES_CORPO").split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Index of the next observation line to print, shared by the two lambdas below. The split
    // tries the CR LF pair first, so such a break does not give an extra empty line.
    qsizetype proxima = 0;
    const auto cabemTodas = [&] {
        return observacoes.size() - proxima <=
               kUltimaLinhaItens - pagina.Linha() - (pagina.TransporteDevido() ? 1 : 0);
    };
    const auto imprimeObservacao = [&] {
        p.Imp(pagina.ProximaLinha(), 20, SemQuebras(observacoes[proxima++]));
    };
    while (!cabemTodas()) {
        while (proxima < observacoes.size() && pagina.Linha() + 1 < kUltimaLinhaItens)
            imprimeObservacao();
        continua();
    }
    while (proxima < observacoes.size())
        imprimeObservacao();

    ImprimeCelulas(p, *cab, kRodape);

    // The last page is ended before the document is closed; the return for a missing header row
    // leaves without reaching Fecha.
    p.Novapagina();
    documento.Fecha();
}

} // namespace printing
