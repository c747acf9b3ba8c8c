#include "ImprimeNotaEntradaVastrel.h"

#include "LayoutNotaEntrada.h"
#include "NumeracaoNotaPropria.h"
#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"

#include <QRegularExpression>

namespace printing {
namespace {

constexpr int kItensPrimeiraPagina = 14;
constexpr int kUltimaLinhaItens = 41;

const QString kCabecalho = QStringLiteral(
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

const QString kItens = QStringLiteral(
    R"(SELECT I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_UNITARIO_ITEM VALOR_UNITARIO, I.VALOR_TOTAL,
       M.CODIGO_MATERIAL, M.NOME, C.CODIGO_NCM, I.CODIGO_SITUACAO_TRIBUTARIA, 0 DESCONTO, I.ICMS ALIQUOTA_ICMS
  FROM XELPA_MAT.ITEM_ENTRADA I
  JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
  LEFT JOIN XELPA_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL
 WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA)");

QString formato(const char* mascara, const db::Field& f, int largura) {
    return MascaraDireita(QLatin1String(mascara), f.AsBCD(), largura);
}

// A code field of the list row as a number; Null and empty read as 0.
double numeroDaLista(const db::Query& lista, const char* nome) {
    const db::Field& f = lista.FieldByName(QLatin1String(nome));
    return f.IsNull() || f.AsString().isEmpty() ? 0.0 : f.AsFloat();
}

void asteriscos(pageprinter::ImpressoraPaginas& p) {
    const QString seis(6, u'*');
    for (int linha : {42, 44})
        for (int coluna : {8, 24, 50, 70, 82})
            p.Imp(linha, coluna, seis);
    p.Imp(47, 4, QString(16, u'*'));
    p.Imp(47, 58, QString(3, u'*'));
    p.Imp(47, 60, QString(8, u'*'));
    p.Imp(47, 75, QString(3, u'*'));
    p.Imp(49, 4, QString(16, u'*'));
    p.Imp(49, 48, QString(16, u'*'));
    p.Imp(49, 71, QString(3, u'*'));
    p.Imp(49, 75, QString(9, u'*'));
    p.Imp(51, 10, QString(3, u'*'));
    p.Imp(51, 20, QString(5, u'*'));
    p.Imp(51, 72, QString(7, u'*'));
    p.Imp(51, 85, QString(7, u'*'));
}

} // namespace

void ImprimeNotaEntradaVastrel(QObject* dono, pageprinter::ImpressoraPaginas& p, double sequencial) {
    NotaEmImpressao& nota = NotaDoChamador(dono, sequencial);
    db::Query& lista = *nota.Q_Nota_Entrada;
    auto cab = xelpa::AbreConsulta(
        kCabecalho, {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial},
                     {QStringLiteral("CODIGO_CLIENTE"), numeroDaLista(lista, "CODIGO_CLIENTE")},
                     {QStringLiteral("TRANSPORTADORA"), numeroDaLista(lista, "SEQUENCIAL_TRANSPORTADORA")}});

    p.FonteTamanhoPadrao = pageprinter::Tamanho::S12cpp;
    p.TamanhoQteColunas = 166;
    p.TamanhoQteLinhas = 66;
    p.TamanhoQteLPP = pageprinter::Espacamento::Seis;
    p.UsaGerenciadorImpr = true;
    DocumentoImpressao documento(p);
    SetupOuAborta(p);

    // No client with the list's code, or no carrier (which is said): nothing is numbered or printed.
    if (cab->Eof()) {
        VerificaTransportadora(sequencial, numeroDaLista(lista, "SEQUENCIAL_TRANSPORTADORA"));
        return;
    }
    auto campo = [&](const char* nome) {
        return cab->FieldByName(QLatin1String(nome)).AsString();
    };
    auto f = [&](const char* nome) -> const db::Field& {
        return cab->FieldByName(QLatin1String(nome));
    };

    if (campo("USO_INTERNO").isEmpty()) {
        PedidoNumeracao pedido;
        pedido.sequencial = sequencial;
        pedido.empresa = f("CODIGO_EMPRESA").AsFloat();
        pedido.lista = &lista;
        db::Connection* conexao = lista.Database() ? lista.Database() : db::Connection::Default();
        NumeraNota(*conexao, pedido);
    }

    auto cabecalho = [&] {
        p.Imp(2, 75, QStringLiteral("XX"));
        p.Imp(7, 1, Corta(campo("DESCRICAO_NATUREZA_OPERACAO"), 25));
        p.Imp(7, 33, campo("CODIGO_NATUREZA_OPERACAO"));
        p.Imp(10, 2, campo("RAZAO_SOCIAL_CLIENTE"));
        p.Imp(10, 63, campo("CGC_CLIENTE"));
        p.Imp(10, 86, DataHoraTexto(f("DATA_EMISSAO").Value()));
        p.Imp(12, 2, campo("ENDERECO_CLIENTE"));
        p.Imp(12, 48, campo("BAIRRO_CLIENTE"));
        p.Imp(12, 73, campo("CEP_CLIENTE"));
        p.Imp(12, 86, DataHoraTexto(f("DATA_ENTRADA").Value()).left(10));
        p.Imp(14, 2, campo("CIDADE_CLIENTE"));
        p.Imp(14, 45, campo("FONE_CLIENTE"));
        p.Imp(14, 59, campo("UF_CLIENTE"));
        p.Imp(14, 63, campo("INSCRICAO_ESTADUAL_CLIENTE"));
    };

    cabecalho();
    ItensTransportados pagina(p, 21, kItensPrimeiraPagina, 1, 28);
    // A page that goes on: the carry-forward line below its last line, the fillers in place of the
    // totals, and the next page's header.
    const auto continua = [&] {
        pagina.ATransportar();
        asteriscos(p);
        p.Novapagina();
        cabecalho();
        pagina.NovaPagina(22);
    };
    {
        auto itens = xelpa::AbreConsulta(kItens, {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial}});
        for (itens->First(); !itens->Eof();) {
            auto item = [&](const char* nome) -> const db::Field& {
                return itens->FieldByName(QLatin1String(nome));
            };
            const int linha = pagina.ProximaLinha();
            p.Imp(linha, 1, xelpa::AlinhaDireita(item("CODIGO_MATERIAL").AsString(), 5));
            p.Imp(linha, 7, Corta(item("NOME").AsString(), 35));
            p.Imp(linha, 48, item("CODIGO_SITUACAO_TRIBUTARIA").AsString());
            p.Imp(linha, 52, item("UNIDADE_ENTRADA").AsString());
            p.Imp(linha, 55, formato("00#.###", item("QUANTIDADE_UND"), 6));
            p.Imp(linha, 65, formato(",##0.0000", item("VALOR_UNITARIO"), 10));
            p.Imp(linha, 79, formato(",##0.00", item("VALOR_TOTAL"), 11));
            const db::Field& aliquota = item("ALIQUOTA_ICMS");
            p.Imp(linha, 91,
                  aliquota.IsNull() ? xelpa::AlinhaDireita(QStringLiteral("0%"), 6)
                                    : formato("0%", aliquota, 6));
            pagina.Soma(item("VALOR_TOTAL").AsBCD());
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

    p.Imp(42, 8, formato("###,###,##0.00", f("BASE_ICMS"), 12));
    p.Imp(42, 24, formato("###,###,##0.00", f("IMPOSTO_ICMS"), 11));
    p.Imp(42, 50, QStringLiteral("0,00"));
    p.Imp(42, 70, QStringLiteral("0,00"));
    p.Imp(42, 80, formato("###,###,##0.00", f("TOTAL_PRODUTOS"), 16));
    p.Imp(44, 8, formato("###,###,##0.00", f("FRETE"), 12));
    for (int coluna : {24, 50, 70})
        p.Imp(44, coluna, QStringLiteral("0,00"));
    p.Imp(44, 80, formato("###,###,##0.00", f("VALOR_TOTAL"), 16));
    p.Imp(47, 4, campo("RAZAO_SOCIAL_TRANSPORTADORA"));
    p.Imp(47, 58, campo("TIPO_FRETE"));
    p.Imp(47, 75, campo("CGC_TRANSPORTADORA"));
    p.Imp(49, 4, campo("ENDERECO_TRANSPORTADORA"));
    p.Imp(49, 48, campo("CIDADE_TRANSPORTADORA"));
    p.Imp(49, 71, campo("UF_TRANSPORTADORA"));
    p.Imp(49, 75, campo("INSCRICAO_ESTADUAL_TRANSP"));
    const db::Field& volumes = f("QUANTIDADE_VOLUMES");
    p.Imp(51, 10, NumeroSimples(volumes));
    p.Imp(51, 20, campo("ESPECIE_VOLUMES"));
    p.Imp(51, 72, formato("#,##0.000", f("PESO_BRUTO"), 11));
    p.Imp(51, 85, formato("#,##0.000", f("PESO_LIQUIDO"), 11));

    p.Novapagina();
    documento.Fecha();
}

} // namespace printing
