#include "ImprimeNotaEntradaYselmor.h"

#include "LayoutNotaEntrada.h"
#include "NumeracaoNotaPropria.h"
#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/os/Settings.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"

namespace printing {

const QString kChavePostoFiscal = QStringLiteral("Software\\Xelpa\\ImpressaoNotaEntrada\\CodigoPostoFiscal");

namespace {

const QString kTag = QStringLiteral("/*PRG# 1688*/");
constexpr int kPrimeiraLinha = 18;
constexpr int kItensPorPagina = 19;
// The closing block's observations take lines 36 to 38: the last page's items end above them.
constexpr int kUltimaLinhaItensDaUltimaPagina = 35;
const QString kMoeda = QStringLiteral("###,###,##0.00");

QString sqlCabecalho() {
    return QStringLiteral(R"(SELECT %1
       NE.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.CODIGO_FORNECEDOR, NE.CODIGO_EMPRESA, NE.ESPECIE, NE.SERIE,
       NE.DATA_ENTRADA, NE.DATA_EMISSAO, NE.TOTAL_PRODUTOS, NE.VALOR_TOTAL,
       NE.OBSERVACOES OBSERVACOES_CORPO, NE.OBSERVACOES OBSERVACAO_NOTA, NE.DESCONTOS DESCONTO, NE.FRETE,
       NE.DESPESAS_ACESSORIAS, NE.USO_INTERNO, NE.ESPECIE_VOLUMES, NE.SITUACAO, NE.SEQUENCIAL_LANCAMENTO,
       NE.PESO_BRUTO, NE.PESO_LIQUIDO,
       COALESCE(T.RAZAO_SOCIAL, 'O Mesmo') RAZAO_SOCIAL_TRANSPORTADORA, T.UF UF_TRANSPORTADORA,
       T.CGC CGC_TRANSPORTADORA, CONCAT(T.ENDERECO, ' ', T.NUMERO) ENDERECO_TRANSPORTADORA,
       T.BAIRRO BAIRRO_TRANSPORTADORA, T.CIDADE CIDADE_TRANSPORTADORA,
       (SELECT SUM(I.QUANTIDADE_UND) FROM XELPA_MAT.ITEM_ENTRADA I
         WHERE I.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,
       '2' TIPO_FRETE,
       CL.CODIGO_CLIENTE, CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CL.NOME_FANTAZIA, CL.CGC CGC_CLIENTE,
       CL.FONE FONE_CLIENTE, CL.FAX FAX_CLIENTE, CL.TIPO_PESSOA,
       PR.ID_PROPRIEDADE_RURAL, PR.CNPJ CNPJ_PROPRIEDADE,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.ENDERECO
            ELSE CONCAT(CL.ENDERECO, ' ', CL.NUMERO) END ENDERECO_CLIENTE,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.BAIRRO ELSE CL.BAIRRO END BAIRRO_CLIENTE,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN COALESCE(PR.INSCRICAO_ESTADUAL, PR.INSCRICAO_PRODUTOR)
            WHEN CL.UF = 'EX' THEN NULL ELSE CL.INSCRICAO_ESTADUAL END INSCRICAO_ESTADUAL_CLIENTE,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.CIDADE ELSE CL.CIDADE END CIDADE_CLIENTE,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.CEP
            WHEN CL.UF = 'EX' THEN NULL ELSE CL.CEP END CEP_CLIENTE,
       CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.UF
            WHEN CL.UF = 'EX' THEN NULL ELSE CL.UF END UF_CLIENTE,
       XELPA_MAT.F_NATUREZA_OPERACAO(NE.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,
       NAT.NOME DESCRICAO_NATUREZA_OPERACAO,
       XELPA_MAT.F_BASE_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) BASE_ICMS,
       XELPA_MAT.F_VALOR_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) IMPOSTO_ICMS,
       XELPA_MAT.F_VALOR_IPI(NE.SEQUENCIAL_NOTA_ENTRADA) VALOR_TOTAL_IPI
  FROM XELPA_MAT.NOTA_ENTRADA NE
  JOIN XELPA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = :CODIGO_CLIENTE
  LEFT JOIN XELPA_COOP.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = :PROPRIEDADE
  LEFT JOIN XELPA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = NE.SEQUENCIAL_TRANSPORTADORA
  LEFT JOIN XELPA_MAT.NATUREZA_OPERACAO NAT
         ON NAT.CODIGO_NATUREZA_OPERACAO = XELPA_MAT.NATUREZA_DEVOLUCAO(NE.SEQUENCIAL_NOTA_ENTRADA)
 WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)")
        .arg(kTag);
}

QString sqlItens(bool novo) {
    return QStringLiteral(R"(SELECT %1
       I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_UNITARIO_ITEM VALOR_UNITARIO, I.VALOR_TOTAL, M.CODIGO_MATERIAL,
       M.NOME, C.CODIGO_NCM, I.CODIGO_SITUACAO_TRIBUTARIA, 0 DESCONTO, I.ICMS ALIQUOTA_ICMS%2
  FROM XELPA_MAT.ITEM_ENTRADA I
  JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
  LEFT JOIN XELPA_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL
 WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA)")
        .arg(kTag, novo ? QStringLiteral(", I.IPI ALIQUOTA_IPI, I.VALOR_IPI") : QString());
}

QString moeda(const db::Field& f, int largura) {
    return MascaraDireita(kMoeda, f.AsBCD(), largura);
}

// A rate as a whole number and "%"; a Null rate prints "%" alone.
QString taxa(const db::Field& f, int largura) {
    return xelpa::AlinhaDireita(f.IsNull() ? text::FormatFloat(QStringLiteral("###%"), core::Decimal())
                                           : text::FormatFloat(QStringLiteral("0%"), f.AsBCD()),
                                largura);
}

// A property column left without a value reads "null": nothing is printed for it.
QString semNull(const QString& texto) {
    return texto == QStringLiteral("null") ? QString() : texto;
}

void imprime(QObject* dono, pageprinter::ImpressoraPaginas& p, double sequencial, bool novo) {
    NotaEmImpressao& nota = NotaDoChamador(dono, sequencial);
    db::Query& lista = *nota.Q_Nota_Entrada;
    const db::Field& cliente = lista.FieldByName(QStringLiteral("CODIGO_CLIENTE"));

    auto cab = xelpa::AbreConsulta(
        sqlCabecalho(), {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial},
                         {QStringLiteral("CODIGO_CLIENTE"), cliente.IsNull() ? 0.0 : cliente.AsFloat()},
                         {QStringLiteral("PROPRIEDADE"), nota.id_propriedade}});
    const QString postoFiscal =
        QStringLiteral("CODIGO DO POSTO FISCAL: ") + os::Settings().ReadString(kChavePostoFiscal);

    p.FonteTamanhoPadrao = pageprinter::Tamanho::S17cpp;
    p.TamanhoQteColunas = 80;
    p.TamanhoQteLinhas = 68;
    p.TamanhoQteLPP = pageprinter::Espacamento::Oito;
    DocumentoImpressao documento(p);

    // No client with the list's code or no invoice with the key: nothing is numbered or printed.
    if (cab->Eof())
        return;
    {
        auto campo = [&](const char* nome) {
            return cab->FieldByName(QLatin1String(nome)).AsString();
        };
        auto f = [&](const char* nome) -> const db::Field& {
            return cab->FieldByName(QLatin1String(nome));
        };
        const bool comPropriedade = !f("ID_PROPRIEDADE_RURAL").IsNull();

        QVariant numero = f("NOTA_ENTRADA").Value();
        if (f("USO_INTERNO").IsNull()) {
            PedidoNumeracao pedido;
            pedido.sequencial = sequencial;
            pedido.empresa = f("CODIGO_EMPRESA").AsFloat();
            pedido.propriedade = comPropriedade ? f("ID_PROPRIEDADE_RURAL").Value() : QVariant();
            pedido.tag = kTag;
            pedido.lista = &lista;
            db::Connection* conexao = lista.Database() ? lista.Database() : db::Connection::Default();
            numero = NumeraNota(*conexao, pedido);
        }
        const QString textoNumero = TextoNumero(numero);

        auto cabecalho = [&](bool continuacao) {
            p.Imp(3, 130, textoNumero);
            p.Imp(3, 112, QStringLiteral("X"));
            p.Imp(8, 24, Corta(campo("DESCRICAO_NATUREZA_OPERACAO"), 25));
            p.Imp(8, 50, campo("CODIGO_NATUREZA_OPERACAO"));
            p.Imp(11, 24, campo("CODIGO_CLIENTE") + QStringLiteral("- ") + campo("RAZAO_SOCIAL_CLIENTE"));
            const QString cnpjPropriedade = comPropriedade ? campo("CNPJ_PROPRIEDADE") : QString();
            p.Imp(11, 101, cnpjPropriedade.isEmpty() ? campo("CGC_CLIENTE") : cnpjPropriedade);
            p.Imp(11, 126, DataHoraTexto(f("DATA_EMISSAO").Value()));
            p.Imp(13, 24, campo("ENDERECO_CLIENTE"));
            p.Imp(13, 81, semNull(campo("BAIRRO_CLIENTE")));
            const QString cep = campo("CEP_CLIENTE");
            p.Imp(13, 109, continuacao ? cep.mid(0, 5) + u'-' + cep.mid(5, 3) : cep);
            const QString entrada = DataHoraTexto(f("DATA_ENTRADA").Value());
            p.Imp(13, 126, entrada.mid(0, 10));
            p.Imp(15, 24, semNull(campo("CIDADE_CLIENTE")));
            p.Imp(15, 75, campo("FONE_CLIENTE"));
            p.Imp(15, 92, semNull(campo("UF_CLIENTE")));
            p.Imp(15, 102, campo("INSCRICAO_ESTADUAL_CLIENTE"));
            p.Imp(15, 126, entrada.mid(10, 20));
        };
        auto enchimento = [&] {
            for (int coluna : {24, 52, 72, 94, 114})
                p.Imp(41, coluna, QString(6, u'*'));
            for (int coluna : {24, 52, 94, 114})
                p.Imp(43, coluna, QString(6, u'*'));
            p.Imp(46, 24, QString(16, u'*'));
            p.Imp(46, 109, QString(3, u'*'));
            p.Imp(46, 114, QString(8, u'*'));
            p.Imp(48, 24, QString(16, u'*'));
            p.Imp(48, 81, QString(7, u'*'));
            p.Imp(48, 114, QString(9, u'*'));
            p.Imp(50, 30, QString(3, u'*'));
            p.Imp(50, 46, QString(5, u'*'));
            p.Imp(50, 64, QStringLiteral("DIVERSAS"));
            p.Imp(50, 102, QString(7, u'*'));
            p.Imp(50, 119, QString(7, u'*'));
        };

        auto itens =
            xelpa::AbreConsulta(sqlItens(novo), {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial}});
        int restantes = itens->RecordCount();

        cabecalho(false);
        ItensTransportados pagina(p, kPrimeiraLinha, kItensPorPagina, 32, 32);
        for (itens->First(); !itens->Eof(); itens->Next()) {
            auto item = [&](const char* nome) -> const db::Field& {
                return itens->FieldByName(QLatin1String(nome));
            };
            const int linha = pagina.ProximaLinha();
            p.Imp(linha, 24, MascaraDireita(QStringLiteral("######"), item("CODIGO_MATERIAL").AsBCD(), 7));
            p.Imp(linha, 33, Corta(item("NOME").AsString(), 34));
            p.Imp(linha, novo ? 80 : 89, item("CODIGO_SITUACAO_TRIBUTARIA").AsString());
            p.Imp(linha, novo ? 88 : 93, item("UNIDADE_ENTRADA").AsString());
            p.Imp(linha, novo ? 89 : 95,
                  MascaraDireita(QStringLiteral("##0.000#"), item("QUANTIDADE_UND").AsBCD(), 10));
            p.Imp(linha, novo ? 96 : 107, moeda(item("VALOR_UNITARIO"), 10));
            p.Imp(linha, novo ? 111 : 122, moeda(item("VALOR_TOTAL"), 11));
            p.Imp(linha, novo ? 123 : 133, taxa(item("ALIQUOTA_ICMS"), novo ? 3 : 5));
            if (novo) {
                p.Imp(linha, 127, taxa(item("ALIQUOTA_IPI"), 3));
                p.Imp(linha, 129, MascaraDireita(QStringLiteral("###,##0.00"), item("VALOR_IPI").AsBCD(), 9));
            }
            pagina.Soma(item("VALOR_TOTAL").AsBCD());
            --restantes;
            // A full page goes on to the next. The last page's items end above the observations:
            // when the last item took a line below that, the closing block goes to a page of its own.
            const bool ultimo = restantes == 0;
            if ((!ultimo && pagina.PaginaCheia()) || (ultimo && linha > kUltimaLinhaItensDaUltimaPagina)) {
                pagina.ATransportar();
                enchimento();
                p.Imp(53, 78, postoFiscal);
                p.Imp(64, 124, textoNumero);
                p.Novapagina();
                cabecalho(true);
                pagina.NovaPagina(kPrimeiraLinha);
            }
        }
        itens.reset();

        const QString observacoes = SemQuebras(campo("OBSERVACOES_CORPO"));
        p.Imp(36, 33, observacoes.mid(0, 80));
        p.Imp(37, 33, observacoes.mid(80, 80));
        p.Imp(38, 33, observacoes.mid(160, 80).trimmed());
        p.Imp(41, 24, moeda(f("BASE_ICMS"), 15));
        p.Imp(41, 41, moeda(f("IMPOSTO_ICMS"), 15));
        p.Imp(41, 72, QStringLiteral("0,00"));
        p.Imp(41, 94, QStringLiteral("0,00"));
        p.Imp(41, 105, moeda(f("TOTAL_PRODUTOS"), 21));
        p.Imp(43, 24, moeda(f("FRETE"), 15));
        p.Imp(43, 52, QStringLiteral("0,00"));
        p.Imp(43, 94, QStringLiteral("0,00"));
        p.Imp(43, 105, moeda(f("VALOR_TOTAL"), 21));
        p.Imp(46, 24, campo("RAZAO_SOCIAL_TRANSPORTADORA"));
        p.Imp(46, 91, campo("TIPO_FRETE"));
        p.Imp(46, 109, campo("UF_TRANSPORTADORA"));
        p.Imp(46, 114, campo("CGC_TRANSPORTADORA"));
        p.Imp(48, 24, campo("ENDERECO_TRANSPORTADORA"));
        p.Imp(48, 81, campo("CIDADE_TRANSPORTADORA"));
        const db::Field& volumes = f("QUANTIDADE_VOLUMES");
        p.Imp(50, 30, NumeroSimples(volumes));
        p.Imp(50, 46, campo("ESPECIE_VOLUMES"));
        p.Imp(50, 102, MascaraDireita(QStringLiteral("#,##0.000"), f("PESO_BRUTO").AsBCD(), 9));
        p.Imp(50, 119, MascaraDireita(QStringLiteral("#,##0.000"), f("PESO_LIQUIDO").AsBCD(), 9));
        p.Imp(53, 78, postoFiscal);
        p.Imp(64, 124, textoNumero);
    }
    documento.Fecha();
}

} // namespace

void ImprimeNotaEntradaYselmor(QObject* dono, pageprinter::ImpressoraPaginas& impressora, double sequencial) {
    imprime(dono, impressora, sequencial, false);
}

void ImprimeNotaEntradaYselmorNovo(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                   double sequencial) {
    imprime(dono, impressora, sequencial, true);
}

} // namespace printing
