/*
 * Builds the TX2 text of a service invoice's RPS in one of two layouts, general or municipal,
 * chosen by the city's name. gerarNFSe drives it: it composes the printing data from the
 * receivable titles, binds them to the layout's tag query, writes the tags, printer, e-mail lines
 * and, for the municipal layout, invoice and service blocks, then stores and returns the lines.
 * Both tag queries share the sources in kFontes, whose city condition has to agree with the layout
 * picked in C++, otherwise no tag row comes back. CabecalhoLoteNFSe makes the batch's opening
 * lines by the same city test.
 */
#include "edocs/tx2/MontaRPS.h"

#include "edocs/tx2/LinhasEmail.h"
#include "edocs/tx2/TextoTX2.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Extenso.h"
#include "platform/text/Numbers.h"

namespace edocs::tx2 {

namespace {

// The sources every tag query of the RPS shares: the invoice, its outbound invoice, the company
// with the city of its postal code, the taker and the NF-e parameters, with the items' totals.
// :MUNICIPAL is 1 for the municipal template's query, 0 for the general layout's: a query yields
// its row only for the company whose city picks it.
const char* const kFontes = R"(
  FROM XELPA_NFE.NOTA_FISCAL N
  JOIN XELPA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN XELPA_FIN.CEP CP ON CP.CEP = EM.CEP
  LEFT JOIN XELPA_FIN.CIDADE CE ON CE.ID_CIDADE = CP.CODIGO_CIDADE
  LEFT JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA
  LEFT JOIN XELPA_VEN.ENTIDADE DE ON DE.ID_ENTIDADE = N.ID_ENTIDADE_DEST
  LEFT JOIN XELPA_FIN.CIDADE CD ON upper(CD.DESCRICAO) = upper(DE.CIDADE) AND CD.UF = DE.UF
  LEFT JOIN XELPA_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA
  LEFT JOIN XELPA_NFE.PARAMETROS PA ON PA.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 CROSS JOIN LATERAL (
   SELECT sum(round(coalesce(I.BASE_PIS, 0) * coalesce(I.ALIQUOTA_PIS, 0) / 100, 2)) AS PIS,
          sum(round(coalesce(I.BASE_COFINS, 0) * coalesce(I.ALIQUOTA_COFINS, 0) / 100, 2)) AS COFINS,
          sum(round(T.TOTAL * coalesce(S.PERCENTUAL_CSLL, 0) / 100, 2)) AS CSLL,
          sum(round(T.TOTAL * coalesce(S.PERCENTUAL_IRRF, 0) / 100, 2)) AS IRRF,
          sum(round(T.TOTAL * coalesce(S.PERCENTUAL_INSS, 0) / 100, 2)) AS INSS,
          sum(I.QUANTIDADE) AS QUANTIDADE, max(I.DESCRICAO) AS DESCRICAO, max(I.VALOR_UNITARIO) AS UNITARIO,
          max(I.ALIQUOTA_ISSQN_NFE) AS ALIQUOTA, max(I.CODIGO_NATUREZA_OPERACAO) AS NATUREZA
     FROM XELPA_NFE.ITEM_NOTA I
     LEFT JOIN XELPA_MAT.ITEM_NOTA_SERVICO S ON S.ID_ITEM_NOTA = I.ID_ITEM_NOTA
    CROSS JOIN LATERAL (SELECT coalesce(I.VALOR_PRODUTO, round(I.QUANTIDADE * I.VALOR_UNITARIO, 2)) AS TOTAL) T
    WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) IT
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND (upper(btrim(EM.CIDADE)) = 'LUNDERBY') = (:MUNICIPAL = 1))";

// Numbers are written as the module shows them (xelpa_nfe.tx2_numero_br: a decimal comma, no
// trailing zeros, "9,75").
// The municipal registration the RPS names: 555555 in homologation.
const char* const kInscricaoPrestador =
    "CASE WHEN PA.IDENTIFICACAO_AMBIENTE_NFE = 2 THEN '555555' ELSE EM.INSCRICAO_MUNICIPAL END";

// The quoted aliases become the tag names, so their spelling is part of the layout. One row stands
// for the whole invoice: the quantity is summed over the items, while description, unit price and
// rate are the items' maximum. Taxes are rounded per item before they are summed: two items with a
// PIS base of 10.05 at 1.65% give 0.17 each, so 0.34, where rounding the joint base of 20.10 would
// give 0.33.
QString sqlTagsGeral() {
    return QStringLiteral(R"(SELECT N.NUMERO_DOCUMENTO "NumeroRps", N.SERIE "SerieRps",
       N.DATA_EMISSAO::date "DataEmissao", 6 "TipoTributacao",
       CE.CODIGO_MUNICIPIO_IBGE "CodigoCidadePrestacao", coalesce(DE.NOME, N.NOME_DEST) "RazaoSocialTomador",
       DE.ENDERECO "EnderecoTomador", DE.NUMERO "NumeroTomador", DE.CIDADE "DescricaoCidadeTomador",
       CD.CODIGO_MUNICIPIO_IBGE "CodigoCidadeTomador", DE.UF "UfTomador", 'BRASIL' "PaisTomador",
       xelpa_nfe.tx2_digitos(DE.FONE) "TelefoneTomador", xelpa_nfe.tx2_digitos(DE.CEP) "CepTomador",
       DE.BAIRRO "BairroTomador", xelpa_nfe.tx2_digitos(DE.CPF_CNPJ) "CpfCnpjTomador",
       DE.RG_INSCRICAO "InscricaoEstadualTomador", )") +
           QLatin1String(kInscricaoPrestador) + QStringLiteral(R"( "InscricaoMunicipalPrestador",
       EM.RAZAO_SOCIAL "razaoSocialPrestador", NS.CODIGO_ATIVIDADE_SERVICO "CodigoTributacaoMunicipio",
       DE.INSCRICAO_MUNICIPAL "InscricaoMunicipalTomador", xelpa_nfe.tx2_numero_br(IT.PIS) "ValorPis",
       xelpa_nfe.tx2_numero_br(IT.COFINS) "ValorCofins", xelpa_nfe.tx2_numero_br(IT.CSLL) "ValorCsll",
       xelpa_nfe.tx2_numero_br(IT.IRRF) "ValorIr", xelpa_nfe.tx2_numero_br(IT.INSS) "ValorInss",
       xelpa_nfe.tx2_numero_br(IT.QUANTIDADE) "QuantidadeServicos", IT.DESCRICAO "DiscriminacaoServico",
       xelpa_nfe.tx2_numero_br(IT.UNITARIO) "ValorUnitarioServico",
       xelpa_nfe.tx2_numero_br(IT.ALIQUOTA) "AliquotaISS", 2 "IssRetido", N.ID_NOTA_FISCAL "idIntegracao",
       CAST(:DADOS_IMPRESSAO AS varchar) || '|Observacao=' || coalesce(NS.OBSERVACOES_CORPO, '')
         "dadosimpressao",
       N.ID_NOTA_FISCAL "ID")") +
           QLatin1String(kFontes);
}

// Uses the same sources and totals as the general query under other tag names. The observation has
// a tag of its own here and is not joined to the printing data, so DADOSIMPRESSAO is the bare
// parameter and may be null. Items are not described here; they follow in their own blocks from
// kItensMunicipal.
QString sqlTagsMunicipal() {
    return QStringLiteral(R"(SELECT N.NUMERO_DOCUMENTO "Numerort", N.SERIE "codigoseriert",
       N.DATA_EMISSAO::date "DataEmissaoRT", 0 "NumeroNfd", N.SERIE "CodSerieDocumento",
       IT.NATUREZA "CodNaturezaOperacao", CE.CODIGO_MUNICIPIO_IBGE "CodigoCidade", )") +
           QLatin1String(kInscricaoPrestador) +
           QStringLiteral(R"( "InscricaoMunicipalEmissor", N.DATA_EMISSAO::date "DataEmissao",
       coalesce(DE.NOME, N.NOME_DEST) "RazaoTomador", coalesce(DE.NOME, N.NOME_DEST) "NomeFantasiaTomador",
       DE.ENDERECO "EnderecoTomador", DE.NUMERO "NumeroEnderecoTomador", DE.CIDADE "CidadeTomador",
       DE.UF "EstadoTomador", 'BRASIL' "PaisTomador", xelpa_nfe.tx2_digitos(DE.FONE) "FoneTomador",
       xelpa_nfe.tx2_digitos(DE.FONE) "FaxTomador", xelpa_nfe.tx2_digitos(DE.CEP) "CepTomador",
       DE.BAIRRO "BairroTomador", EM.EMAIL_FINANCEIRO "EmailTomador", N.TIPO_DEST "tppessoa",
       xelpa_nfe.tx2_digitos(DE.CPF_CNPJ) "CpfCnpjTomador", DE.RG_INSCRICAO "InscricaoEstadualTomador",
       DE.INSCRICAO_MUNICIPAL "InscricaoMunicipalTomador", NS.OBSERVACOES_CORPO "Observacao",
       TR.RAZAO_SOCIAL "RazaoTransportadora", xelpa_nfe.tx2_digitos(TR.CGC) "CpfCnpjTransportadora",
       NULL::varchar "EnderecoTransportadora", xelpa_nfe.tx2_numero_br(IT.PIS) "Pis",
       xelpa_nfe.tx2_numero_br(IT.COFINS) "Cofins", xelpa_nfe.tx2_numero_br(IT.CSLL) "Csll",
       xelpa_nfe.tx2_numero_br(IT.IRRF) "Irrf", xelpa_nfe.tx2_numero_br(IT.INSS) "Inss",
       NULL::varchar "DescDeducoesConstrucao", 0 "TotalDeducoesConstrucao", 'True' "TributadoNoMunicipio",
       CAST(:DADOS_IMPRESSAO AS varchar) "DADOSIMPRESSAO", N.ID_NOTA_FISCAL "idIntegracao",
       N.ID_NOTA_FISCAL "ID")") +
           QLatin1String(kFontes);
}

// One row per service item, in the service items' own sequence. The inner join leaves out invoice
// items that have no ITEM_NOTA_SERVICO row. The activity code comes from the outbound invoice, so
// it is the same on all rows. There is no city condition, as only the municipal branch of
// gerarNFSe runs this query.
const char* const kItensMunicipal =
    R"(SELECT xelpa_nfe.tx2_numero_br(I.QUANTIDADE) "Quantidade", I.DESCRICAO "Descricao",
       NS.CODIGO_ATIVIDADE_SERVICO "Codatividade",
       xelpa_nfe.tx2_numero_br(I.VALOR_UNITARIO) "ValorUnitario",
       xelpa_nfe.tx2_numero_br(I.ALIQUOTA_ISSQN_NFE) "Aliquota", 'False' "ImpostoRetido"
  FROM XELPA_MAT.ITEM_NOTA_SERVICO S
  JOIN XELPA_NFE.ITEM_NOTA I ON I.ID_ITEM_NOTA = S.ID_ITEM_NOTA
  JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL
  LEFT JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA
 WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
 ORDER BY S.SEQUENCIAL_ITEM_NOTA_SERVICO)";

// The invoice's receivable titles, in due order, with their count and the client's billing
// address (its address when it has none).
const char* const kFaturas = R"(SELECT TR.VALOR, TR.NUMERO_TITULO, TR.DATA_VENCIMENTO::date DATA_VENCIMENTO,
       count(*) OVER () CONT, coalesce(nullif(btrim(CL.ENDERECO_COBRANCA), ''), CL.ENDERECO) ENDERECO
  FROM XELPA_NFE.NOTA_FISCAL N
  JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA
  JOIN XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA
  JOIN XELPA_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
  LEFT JOIN XELPA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
 ORDER BY TR.DATA_VENCIMENTO, TR.NUMERO_TITULO, TR.SEQUENCIAL_TITULO_RECEBER)";

// The layouts' ids wholly in lower case, which the database reports in upper case.
const QStringList kGrafiasGeral{QStringLiteral("dadosimpressao")};
// An alias added to a tag query wholly in lower case needs an entry in its layout's list, or its
// tag comes out in upper case. DADOSIMPRESSAO is absent because the municipal query already spells
// it in upper case.
const QStringList kGrafiasMunicipal{QStringLiteral("codigoseriert"), QStringLiteral("tppessoa")};

// Only sets the text and the invoice id. Opening is left to the caller, because the tag queries
// have further parameters to bind first.
void abre(db::Query& q, const QString& sql, core::Chave id) {
    q.SQL().SetText(sql);
    q.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsChave(id);
}

} // namespace

bool UsaModeloMunicipal(const QString& cidade) {
    // Blanks around the name and letter case are ignored, as upper(btrim(...)) does in kFontes.
    // The constant and the city literal in that SQL have to name the same city: if they differ,
    // the layout chosen here and the row condition there disagree.
    return cidade.trimmed().compare(kCidadeModeloMunicipal, Qt::CaseInsensitive) == 0;
}

QStringList CabecalhoLoteNFSe(const QString& cidade) {
    QStringList linhas{QStringLiteral("formato=tx2")};
    // The municipal header has two lines and the general one three, with padrao between formato
    // and nomecidade.
    if (!UsaModeloMunicipal(cidade))
        linhas << QStringLiteral("padrao=TecnoNFSe");
    // The city goes out as received; the trimming in UsaModeloMunicipal serves the comparison
    // only.
    linhas << QStringLiteral("nomecidade=") + cidade;
    return linhas;
}

QString impressoraNFSeDaPreferencia(bool temPreferencia, int utilizaImpressaoEdoc, const QString& impressora,
                                    bool primeiraEntradaEscolhida) {
    // A null result means that no printer is to be named, which gerarNFSe tells apart from an
    // empty name. With mode 1 the printer is dropped if the first entry was chosen and kept
    // otherwise; with mode 2 it is kept whatever the entry.
    if (!temPreferencia || utilizaImpressaoEdoc == 0 ||
        (utilizaImpressaoEdoc == 1 && primeiraEntradaEscolhida))
        return {};
    // A null name is turned into an empty one, so that a preference in force is not taken for a
    // missing one.
    return impressora.isNull() ? QStringLiteral("") : impressora;
}

QVariant DadosImpressaoNFSe(db::Connection& conexao, core::Chave id_nota) {
    db::Query q(nullptr, &conexao);
    abre(q, QString::fromUtf8(kFaturas), id_nota);
    q.Open();
    // An invoice without titles gives a null QVariant, which gerarNFSe treats differently in each
    // layout.
    if (q.IsEmpty())
        return {};
    core::Decimal soma;
    QString maior;
    // The query has just been opened and stands on its first row, so no First is needed. One pass
    // gathers both the total and the greatest title number.
    for (; !q.Eof(); q.Next()) {
        soma = soma + q.FieldByName(QStringLiteral("VALOR")).AsBCD();
        const QString numero = q.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString();
        if (numero > maior)
            maior = numero;
    }
    // The loop ended past the last row, so the cursor has to go back before count, due date and
    // address are read. The first row is the title that falls due first, and CONT holds the full
    // count on every row.
    q.First();
    const bool umTitulo = q.FieldByName(QStringLiteral("CONT")).AsInteger() == 1;
    // The amount in words is made from the same sum as the figure, so the two agree.
    text::TExtenso extenso;
    extenso.Value = soma;
    // Titles A1 of 100 and A2 of 50 give NumeroFatura=A2, a total of 150 in figures and in words,
    // and "Parcelado" as the due date. A single title shows its own date there.
    return QStringLiteral("NumeroFatura=") + maior + QStringLiteral("|ValorTotalLiquido=") +
           text::DecimalToStrBR(soma) + QStringLiteral("|DataVencimentoFatura=") +
           (umTitulo ? q.FieldByName(QStringLiteral("DATA_VENCIMENTO")).AsString()
                     : QStringLiteral("Parcelado")) +
           QStringLiteral("|PrestacaoServ=xxxxx|ValorExtenso=") + extenso.Text().trimmed() +
           QStringLiteral("|EndCobranca=") + q.FieldByName(QStringLiteral("ENDERECO")).AsString();
}

// The layouts differ in where the RPS is closed: the general one writes its e-mail lines before
// SALVARRPS, the municipal one closes first and then adds invoice blocks, service blocks and
// e-mail lines. Moving a call across that marker changes the block its lines belong to.
QStringList gerarNFSe(db::Connection& conexao, core::Chave id_nota, const ContextoNFSe& contexto) {
    TextoTX2 rps;
    rps.Linha(QStringLiteral("INCLUIRRPS"));
    const QVariant dados = DadosImpressaoNFSe(conexao, id_nota);
    const bool municipal = UsaModeloMunicipal(contexto.cidade);

    db::Query tags(nullptr, &conexao);
    abre(tags, municipal ? sqlTagsMunicipal() : sqlTagsGeral(), id_nota);
    // Has to go with the SQL chosen above. With 1 the row appears only if the company's city is
    // the municipal one, with 0 only if it is another; a company with a null city yields no row
    // either way.
    tags.ParamByName(QStringLiteral("MUNICIPAL")).SetAsInteger(municipal ? 1 : 0);
    // The general layout puts a blank in place of missing printing data, so its value starts with
    // "|Observacao="; the municipal template then has no printing-data line.
    db::Param& p = tags.ParamByName(QStringLiteral("DADOS_IMPRESSAO"));
    // In SQL a null joined to text gives null, so in the general query a null parameter would lose
    // the observation as well; the blank prevents that. The municipal query joins nothing to it
    // and can take the null.
    if (dados.isNull())
        municipal ? p.Clear() : p.SetAsString(QStringLiteral(" "));
    else
        p.SetAsString(dados.toString());
    tags.Open();
    // The spelling list has to be that of the query opened, since each layout has its own
    // lower-case aliases.
    if (!tags.IsEmpty())
        rps.Tags(tags, municipal ? kGrafiasMunicipal : kGrafiasGeral);
    // Null and empty differ: a null printer writes no line, an empty one writes "IMPRESSORA=" with
    // nothing after it.
    if (!contexto.impressora.isNull())
        rps.Linha(QStringLiteral("IMPRESSORA=") + contexto.impressora);

    if (!municipal) {
        montarTagsEmailNFSe(rps, conexao, id_nota);
        rps.Linha(QStringLiteral("SALVARRPS"));
    } else {
        rps.Linha(QStringLiteral("SALVARRPS"));
        db::Query faturas(nullptr, &conexao);
        // The titles are read a second time because DadosImpressaoNFSe keeps its query to itself
        // and returns only the composed text.
        abre(faturas, QString::fromUtf8(kFaturas), id_nota);
        faturas.Open();
        // Invoice blocks are written for two or more titles only; the due date of a single title
        // is already in the printing data. IsEmpty is tested first so that CONT is read from an
        // existing row.
        if (!faturas.IsEmpty() && faturas.FieldByName(QStringLiteral("CONT")).AsInteger() > 1)
            for (; !faturas.Eof(); faturas.Next()) {
                rps.Linha(QStringLiteral("INCLUIRFATURA"));
                rps.Linha(QStringLiteral("NumFatura=") +
                          faturas.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString());
                rps.Linha(QStringLiteral("VencimentoFatura=") +
                          faturas.FieldByName(QStringLiteral("DATA_VENCIMENTO")).AsString());
                rps.Linha(QStringLiteral("ValorFatura=") +
                          text::DecimalToStrBR(faturas.FieldByName(QStringLiteral("VALOR")).AsBCD()));
                rps.Linha(QStringLiteral("SALVARFATURA"));
            }
        db::Query itens(nullptr, &conexao);
        abre(itens, QString::fromUtf8(kItensMunicipal), id_nota);
        itens.Open();
        // One service block per row of the items query, after any invoice blocks.
        rps.Blocos(QStringLiteral("INCLUIRSERVICO"), QStringLiteral("SALVARSERVICO"), itens);
        montarTagsEmailNFSe(rps, conexao, id_nota);
    }
    // Stored under the same kind as an NF-e's text, keyed by the invoice id, so a new build of the
    // invoice writes to the same place. The caller receives the same lines that were handed to the
    // store.
    GuardaArquivoTX2(conexao, ArquivoTX2::NotaFiscal, id_nota, rps.Linhas());
    return rps.Linhas();
}

} // namespace edocs::tx2
