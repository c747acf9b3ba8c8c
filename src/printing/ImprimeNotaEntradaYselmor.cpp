/*
 * Prints an entry invoice over as many pages as its items need, after giving it a number if it has
 * not been printed yet. Both public functions run the same routine; their flag picks the item
 * query and the item cells together. The calling form's list supplies the client and the rural
 * property, and the header row is read with them before the document opens. Numbering comes before
 * the first cell, because the number stands at the head and the foot of the pages. A page break
 * closes the current page with fillers and repeats the header, and the real totals go on the last
 * page.
 */
#include "ImprimeNotaEntradaYselmor.h"

#include "NumeracaoNotaPropria.h"
#include "PaginaUnica.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/os/Settings.h"

namespace printing {

// A const at namespace scope is private to its source file by default. The extern declaration in
// the included header is what makes this one visible to others, so the include must stay above it.
const QString kChavePostoFiscal = QStringLiteral("Software\\Xelpa\\ImpressaoNotaEntrada\\CodigoPostoFiscal");

namespace {

const QString kTag = QStringLiteral("/*PRG# 1688*/");
constexpr int kPrimeiraLinha = 18;
constexpr int kItensPorPagina = 19;
// The closing block's observations take lines 36 to 38: the last page's items end above them.
constexpr int kUltimaLinhaItensDaUltimaPagina = 35;

// The client and the property come in as parameters, not from the invoice row. The client's join
// is an inner one, so an unknown client gives no row at all; without a property the left join
// gives nulls and the client's own address is used. The CASEs test the property's key and not the
// single field, so an empty district of a property stays empty instead of mixing in the client's.
// Clients with UF 'EX' get no registration, CEP or UF. Dates stay dates here, since the cells
// print DATA_ENTRADA once as a date and once as a time.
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

// The IPI columns exist only when novo is true, and kItemNovo asks for them by name, so the query
// and the table must be chosen by the same flag. The item key after the name keeps the order of
// items with equal names the same from one print to the next.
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

constexpr const char* kMoeda = "###,###,##0.00";

// The header's cells; the number, the client's code and name, the tax id (the property's when it
// has one) and the CEP (with its dash on continued pages) are placed by the print itself.
constexpr Celula kCabecalho[] = {
    CFixo(3, 112, "X"),
    CCorta(8, 24, "DESCRICAO_NATUREZA_OPERACAO", 25),
    CTexto(8, 50, "CODIGO_NATUREZA_OPERACAO"),
    CDataHora(11, 126, "DATA_EMISSAO"),
    CTexto(13, 24, "ENDERECO_CLIENTE"),
    CSemNull(13, 81, "BAIRRO_CLIENTE"),
    CData(13, 126, "DATA_ENTRADA"),
    CSemNull(15, 24, "CIDADE_CLIENTE"),
    CTexto(15, 75, "FONE_CLIENTE"),
    CSemNull(15, 92, "UF_CLIENTE"),
    CTexto(15, 102, "INSCRICAO_ESTADUAL_CLIENTE"),
    CHora(15, 126, "DATA_ENTRADA"),
};

// Row 0 is relative: imprime passes the line from ProximaLinha with each item, so the same table
// serves all item lines.
constexpr Celula kItem[] = {
    CMascara(0, 24, "CODIGO_MATERIAL", "######", 7),   CCorta(0, 33, "NOME", 34),
    CTexto(0, 89, "CODIGO_SITUACAO_TRIBUTARIA"),       CTexto(0, 93, "UNIDADE_ENTRADA"),
    CMascara(0, 95, "QUANTIDADE_UND", "##0.000#", 10), CMascara(0, 107, "VALOR_UNITARIO", kMoeda, 10),
    CMascara(0, 122, "VALOR_TOTAL", kMoeda, 11),       CTaxa(0, 133, "ALIQUOTA_ICMS", 5),
};

// The newer twin's item row: the IPI rate and value beside the ICMS rate.
constexpr Celula kItemNovo[] = {
    CMascara(0, 24, "CODIGO_MATERIAL", "######", 7),
    CCorta(0, 33, "NOME", 34),
    CTexto(0, 80, "CODIGO_SITUACAO_TRIBUTARIA"),
    CTexto(0, 88, "UNIDADE_ENTRADA"),
    CMascara(0, 89, "QUANTIDADE_UND", "##0.000#", 10),
    CMascara(0, 96, "VALOR_UNITARIO", kMoeda, 10),
    CMascara(0, 111, "VALOR_TOTAL", kMoeda, 11),
    CTaxa(0, 123, "ALIQUOTA_ICMS", 3),
    CTaxa(0, 127, "ALIQUOTA_IPI", 3),
    CMascara(0, 129, "VALOR_IPI", "###,##0.00", 9),
};

// A continued page's totals and carrier boxes.
constexpr Celula kEnchimento[] = {
    CFixo(41, 24, "******"),
    CFixo(41, 52, "******"),
    CFixo(41, 72, "******"),
    CFixo(41, 94, "******"),
    CFixo(41, 114, "******"),
    CFixo(43, 24, "******"),
    CFixo(43, 52, "******"),
    CFixo(43, 94, "******"),
    CFixo(43, 114, "******"),
    CFixo(46, 24, "****************"),
    CFixo(46, 109, "***"),
    CFixo(46, 114, "********"),
    CFixo(48, 24, "****************"),
    CFixo(48, 81, "*******"),
    CFixo(48, 114, "*********"),
    CFixo(50, 30, "***"),
    CFixo(50, 46, "*****"),
    CFixo(50, 64, "DIVERSAS"),
    CFixo(50, 102, "*******"),
    CFixo(50, 119, "*******"),
};

constexpr Celula kRodape[] = {
    CMascara(41, 24, "BASE_ICMS", kMoeda, 15),
    CMascara(41, 41, "IMPOSTO_ICMS", kMoeda, 15),
    CFixo(41, 72, "0,00"),
    CFixo(41, 94, "0,00"),
    CMascara(41, 105, "TOTAL_PRODUTOS", kMoeda, 21),
    CMascara(43, 24, "FRETE", kMoeda, 15),
    CFixo(43, 52, "0,00"),
    CFixo(43, 94, "0,00"),
    CMascara(43, 105, "VALOR_TOTAL", kMoeda, 21),
    CTexto(46, 24, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(46, 91, "TIPO_FRETE"),
    CTexto(46, 109, "UF_TRANSPORTADORA"),
    CTexto(46, 114, "CGC_TRANSPORTADORA"),
    CTexto(48, 24, "ENDERECO_TRANSPORTADORA"),
    CTexto(48, 81, "CIDADE_TRANSPORTADORA"),
    CSimples(50, 30, "QUANTIDADE_VOLUMES"),
    CTexto(50, 46, "ESPECIE_VOLUMES"),
    CMascara(50, 102, "PESO_BRUTO", "#,##0.000", 9),
    CMascara(50, 119, "PESO_LIQUIDO", "#,##0.000", 9),
};

void imprime(QObject* dono, pageprinter::ImpressoraPaginas& p, core::Chave sequencial, bool novo) {
    NotaEmImpressao& nota = NotaDoChamador(dono, sequencial);
    db::Query& lista = *nota.Q_Nota_Entrada;
    const db::Field& cliente = lista.FieldByName(QStringLiteral("CODIGO_CLIENTE"));

    // The list's client code is read here, before numbering is handed the list.
    auto cab =
        xelpa::AbreConsulta(sqlCabecalho(), {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial.valor()},
                                             {QStringLiteral("CODIGO_CLIENTE"), cliente.AsChave().valor()},
                                             {QStringLiteral("PROPRIEDADE"), nota.id_propriedade.valor()}});
    const QString postoFiscal =
        QStringLiteral("CODIGO DO POSTO FISCAL: ") + os::Settings().ReadString(kChavePostoFiscal);

    ConfiguraPagina(p, {pageprinter::Tamanho::S17cpp, 80, 68, pageprinter::Espacamento::Oito, {}, {}});
    DocumentoImpressao documento(p);

    // No client with the list's code or no invoice with the key: nothing is numbered or printed.
    if (cab->Eof())
        return;
    {
        auto campo = [&](const char* nome) {
            return cab->FieldByName(QLatin1String(nome)).AsString();
        };
        // The return type is written out because a plain lambda would return the field by value
        // instead of a reference to it.
        auto f = [&](const char* nome) -> const db::Field& {
            return cab->FieldByName(QLatin1String(nome));
        };
        // Taken from the joined row, not from the id chosen in the form, so an id without a
        // property row counts as no property.
        const bool comPropriedade = !f("ID_PROPRIEDADE_RURAL").IsNull();

        QVariant numero = f("NOTA_ENTRADA").Value();
        // A null USO_INTERNO means that the invoice still needs its number; otherwise the stored
        // number is printed again. The result must replace numero, because cab was read before the
        // numbering and goes on showing the old value.
        if (f("USO_INTERNO").IsNull()) {
            PedidoNumeracao pedido;
            pedido.sequencial = sequencial;
            pedido.empresa = f("CODIGO_EMPRESA").AsChave().valor();
            pedido.propriedade = comPropriedade ? f("ID_PROPRIEDADE_RURAL").Value() : QVariant();
            pedido.tag = kTag;
            pedido.lista = &lista;
            // A list without a connection of its own falls back to the default one.
            db::Connection* conexao = lista.Database() ? lista.Database() : db::Connection::Default();
            numero = NumeraNota(*conexao, pedido);
        }
        const QString textoNumero = TextoNumero(numero);

        auto cabecalho = [&](bool continuacao) {
            p.Imp(3, 130, textoNumero);
            ImprimeCelulas(p, *cab, kCabecalho);
            p.Imp(11, 24, campo("CODIGO_CLIENTE") + QStringLiteral("- ") + campo("RAZAO_SOCIAL_CLIENTE"));
            const QString cnpjPropriedade = comPropriedade ? campo("CNPJ_PROPRIEDADE") : QString();
            p.Imp(11, 101, cnpjPropriedade.isEmpty() ? campo("CGC_CLIENTE") : cnpjPropriedade);
            const QString cep = campo("CEP_CLIENTE");
            // On a continued page 12345678 prints as 12345-678; the first page shows the stored
            // text as it is.
            p.Imp(13, 109, continuacao ? cep.mid(0, 5) + u'-' + cep.mid(5, 3) : cep);
        };

        auto itens = xelpa::AbreConsulta(sqlItens(novo),
                                         {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial.valor()}});
        // Counts down to find the last item while it is being printed, without looking ahead in
        // the query. It therefore has to start at the full number of rows; a smaller count would
        // take an earlier item for the last.
        int restantes = itens->RecordCount();

        cabecalho(false);
        ItensTransportados pagina(p, kPrimeiraLinha, kItensPorPagina, 32, 32);
        for (itens->First(); !itens->Eof(); itens->Next()) {
            const int linha = pagina.ProximaLinha();
            ImprimeCelulas(p, *itens,
                           novo ? std::span<const Celula>(kItemNovo) : std::span<const Celula>(kItem), linha);
            // Added before the page test, so that a total carried over after this item includes
            // it.
            pagina.Soma(itens->FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD());
            --restantes;
            // A full page goes on to the next. The last page's items end above the observations:
            // when the last item took a line below that, the closing block goes to a page of its own.
            const bool ultimo = restantes == 0;
            if ((!ultimo && pagina.PaginaCheia()) || (ultimo && linha > kUltimaLinhaItensDaUltimaPagina)) {
                // Everything up to Novapagina belongs to the page being left: the carried total,
                // the fillers, the fiscal post and the number at the foot. The header then opens
                // the new page, and pagina is told last that its lines start again.
                pagina.ATransportar();
                ImprimeCelulas(p, *cab, kEnchimento);
                p.Imp(53, 78, postoFiscal);
                p.Imp(64, 124, textoNumero);
                p.Novapagina();
                cabecalho(true);
                pagina.NovaPagina(kPrimeiraLinha);
            }
        }
        itens.reset();

        const QString observacoes = SemQuebras(campo("OBSERVACOES_CORPO"));
        // The text is cut at fixed positions: characters 0 to 79, 80 to 159 and 160 to 239.
        // Anything beyond 240 is not printed, and mid past the end gives an empty string, so short
        // texts need no test.
        p.Imp(36, 33, observacoes.mid(0, 80));
        p.Imp(37, 33, observacoes.mid(80, 80));
        p.Imp(38, 33, observacoes.mid(160, 80).trimmed());
        ImprimeCelulas(p, *cab, kRodape);
        p.Imp(53, 78, postoFiscal);
        p.Imp(64, 124, textoNumero);
    }
    // The result is not used, since the number was settled before printing and nothing below
    // depends on delivery. An exception before this point leaves the document unclosed, and its
    // destructor discards it.
    documento.Fecha();
}

} // namespace

void ImprimeNotaEntradaYselmor(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                               core::Chave sequencial) {
    imprime(dono, impressora, sequencial, false);
}

void ImprimeNotaEntradaYselmorNovo(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                   core::Chave sequencial) {
    imprime(dono, impressora, sequencial, true);
}

} // namespace printing
