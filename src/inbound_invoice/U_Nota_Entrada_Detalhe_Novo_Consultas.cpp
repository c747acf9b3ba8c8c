// The editor's datasets (everything that hangs off the invoice, read for its key) and the columns
// of its grids.
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

namespace xelpa {

namespace {

// Creates a query that the form owns and gives it its statement without opening it, so the caller
// binds the parameters and opens it when the data is needed. The name becomes the object name,
// which findChild uses. A null dataSource means that no data source is made, as for queries that
// are read only from code.
db::Query* novaConsulta(QObject* form, const char* name, const char* dataSource, const QString& sql) {
    auto* q = new db::Query(form);
    q->setObjectName(QLatin1String(name));
    q->SQL().SetText(sql);
    if (dataSource) {
        // The data source belongs to the form and not to the query, so both live until the form is
        // destroyed. Replacing a query alone would leave its data source behind.
        auto* ds = new db::DataSource(form, q);
        ds->setObjectName(QLatin1String(dataSource));
    }
    return q;
}

// Describes one grid column. The members with defaults come last, so a short entry such as a code
// and its caption with a width gets no format and no footer. The texts are kept as plain pointers,
// so they have to be literals or otherwise outlive the call to colunas.
struct Coluna {
    const char* campo;
    // Captions contain accents and are converted from UTF-8, while field names and formats are
    // read as Latin-1 and should stay plain ASCII.
    const char* titulo;
    int largura = 0;
    const char* formato = "";
    ui::SummaryKind rodape = ui::SummaryKind::None;
};

// Adds the columns in the order of the list and makes them and the grid read-only. The grid is
// used without a test for null, so it must exist. Summed columns get the footer format \",0.00\"
// whatever their own format is.
void colunas(ui::DBGrid* grid, std::initializer_list<Coluna> lista) {
    for (const Coluna& c : lista)
        grid->AddColumn(
            {.fieldName = QLatin1String(c.campo),
             .caption = QString::fromUtf8(c.titulo),
             .width = c.largura,
             .displayFormat = QLatin1String(c.formato),
             .readOnly = true,
             .footerKind = c.rodape,
             .footerFormat = c.rodape == ui::SummaryKind::None ? QString() : QStringLiteral(",0.00")});
    grid->SetReadOnly(true);
    // The footer row is switched on only if at least one column sums. It is not switched off here,
    // so a grid without sums keeps the setting it came with.
    if (std::any_of(lista.begin(), lista.end(),
                    [](const Coluna& c) { return c.rodape != ui::SummaryKind::None; }))
        grid->SetFooterVisible(true);
}

// At least one digit before and two after the decimal separator, so 0.5 is shown with a leading
// zero and two decimals.
const char* const kValor = "###,###,##0.00";
const char* const kData = "dd/mm/yyyy";
const auto kSoma = ui::SummaryKind::Sum;

} // namespace

// Creates the queries and stores them in the form's members; it opens none of them. Many share the
// parameter :SEQUENCIAL_NOTA_ENTRADA, the key of the invoice, but some need more, such as :FRETE
// and :CODIGO_PAIS for the taxes or :CONSOLE for the conference, and these have to be bound before
// opening. It should run once: a second call would create another set of objects under the same
// names, with the members pointing to the new ones.
void TF_Nota_Entrada_Detalhe_Novo::criaConsultas() {
    // --- the frame's own
    Q_Parametros = novaConsulta(this, "Q_Parametros", nullptr, QStringLiteral(R"(
SELECT P.SERIE_MATERIA_PRIMA, P.ESPECIE_MATERIA_PRIMA, P.CONTROLA_NUMERACAO_NOTA, P.ESPECIE_DEVOLUCAO_SAIDA,
       P.SERIE_DEVOLUCAO_SAIDA, P.FECHAMENTO_FRETE_FATURAMENTO, P.GERA_DESC_TIT_ACORDO_COMERCIAL,
       P.SERIE_NFE_ENT_PRODUTOR_RURAL, P.SERIE_NFE_SAI_PRODUTOR_RURAL, P.ESPECIE_NFE_ENT_PRODUTOR_RURAL,
       P.ESPECIE_NFE_SAI_PRODUTOR_RURAL, P.LIMITE_QUEBRA_PESO, NVL(P.VERSAO_XML_NFE, '3.10') VERSAO_XML_NFE,
       NVL(PF.UTILIZA_COMPENSACAO_FINANCEIRA, 0) UTILIZA_COMPENSACAO_FINANCEIRA
  FROM XELPA_VEN.PARAMETROS P
  LEFT JOIN XELPA_FIN.PARAMETROS PF ON PF.CODIGO_EMPRESA = P.CODIGO_EMPRESA
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA)"));
    // The document manager's password is read by the key check where a request needs it.
    Q_ParametrosEDoc = novaConsulta(this, "Q_ParametrosEDoc", nullptr, QStringLiteral(R"(
SELECT P.XML_USUARIO, P.XML_HOST, P.XML_PORTA, P.XML_GRUPO, P.EDOC_SERIE_SCAN, P.EDOC_MOTIVOS_CONTINGENCIA,
       P.EDOC_DELIMITADOR, XELPA.SO_NUMERO(E.CGC) CNPJ, P.IDENTIFICACAO_AMBIENTE_NFE, UF.FUSO_HORARIO
  FROM XELPA_NFE.PARAMETROS P
  JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
  JOIN XELPA_MAT.ESTADO UF ON UF.UF = E.UF
 WHERE P.CODIGO_EMPRESA = xelpa_pkg_xelpa.get_empresa())"));
    // Gives the default species and series of a document model. The series is formatted only if it
    // consists of digits with optional spaces around them, and this test protects the cast to a
    // number, which would fail on letters. A series of '1' with the format '000' gives '001',
    // where LTRIM removes the place that TO_CHAR keeps for the sign. A series of 'U' gives a null
    // SERIE_FORMATADA, while SERIE_PADRAO still holds the original.
    Q_EspecieSerie = novaConsulta(this, "Q_EspecieSerie", nullptr, QStringLiteral(R"(
SELECT E.ESPECIE_PADRAO, E.SERIE_PADRAO,
       CASE WHEN E.SERIE_PADRAO ~ '^ *[0-9]+ *$'
            THEN LTRIM(TO_CHAR(CAST(E.SERIE_PADRAO AS numeric), E.FORMATO_SERIE)) END SERIE_FORMATADA,
       E.FORMATO_SERIE
  FROM XELPA_FIS.MODELO_DOCUMENTO_EFD E
 WHERE E.CODIGO = :CODIGO)"));
    // The listed freight modes are offered for any layout version, the remaining ones only if the
    // version starts with 4 to 9. With '3.10' the first digit is 3 and the list stays at 0, 1, 2,
    // 3, 4 and 9; with '4.00' the whole table is offered. CODIGO turns mode 0 into 'C' and mode 1
    // into 'F' and leaves the others as their number in text form, so code that compares it must
    // use the letters for the first two.
    Q_ModalidadeFrete = novaConsulta(this, "Q_ModalidadeFrete", "DS_ModalidadeFrete", QStringLiteral(R"(
SELECT M.CODIGO_MODALIDADE_FRETE, SUBSTR(M.CODIGO_MODALIDADE_FRETE || ' - ' || M.DESCRICAO, 1, 120) DESCRICAO,
       CASE M.CODIGO_MODALIDADE_FRETE WHEN 0 THEN 'C' WHEN 1 THEN 'F'
            ELSE CAST(M.CODIGO_MODALIDADE_FRETE AS varchar) END CODIGO
  FROM XELPA_FIS.MODALIDADE_FRETE_NFE M
 WHERE M.CODIGO_MODALIDADE_FRETE IN (0, 1, 2, 3, 4, 9)
    OR SUBSTR(CAST(:VERSAO_XML_NFE AS varchar), 1, 1) BETWEEN '4' AND '9'
 ORDER BY M.CODIGO_MODALIDADE_FRETE)"));
    // Returns a row only if the category sets a freight type or a transport mode. An empty result
    // therefore means that the category has nothing to propose, and a row may still have one of
    // the two columns null.
    Q_ModalidadeTransporte = novaConsulta(this, "Q_ModalidadeTransporte", nullptr, QStringLiteral(R"(
SELECT C.TIPO_FRETE, C.ID_MODALIDADE_TRANSPORTE
  FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA C
 WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA
   AND (C.TIPO_FRETE IS NOT NULL OR C.ID_MODALIDADE_TRANSPORTE IS NOT NULL))"));
    // The extra null row lets the user blank the state again. NULLS FIRST is needed because
    // PostgreSQL sorts nulls last in ascending order, which would put the blank choice at the
    // bottom of the list.
    Q_UF = novaConsulta(this, "Q_UF", "DS_UF", QStringLiteral(R"(
SELECT UF FROM XELPA_MAT.ESTADO
UNION ALL
SELECT CAST(NULL AS varchar) UF
 ORDER BY 1 NULLS FIRST)"));
    // Finds a freight letter by its own key and not by the invoice's. The inner joins mean that a
    // letter without its CT-e, or a CT-e without its company, gives no row. NUMERO_CARTA_FRETE is
    // put together from the CT-e's series and number with nothing between them, so series 1 and
    // number 250 read as 1250.
    Q_CartaFrete = novaConsulta(this, "Q_CartaFrete", "DS_CartaFrete", QStringLiteral(R"(
SELECT CTE.ID_CTE CHAVE_CTE, CTE.NUMERO_DOCUMENTO NUMERO_CTE, CTE.VALOR_PRESTACAO_SERVICO_TOTAL VALOR_CTE,
       CF.SEQUENCIAL_CARTA_FRETE CHAVE_CARTA_FRETE, CTE.SERIE || CTE.NUMERO_DOCUMENTO NUMERO_CARTA_FRETE,
       CF.VALOR_SUBCONTRATACAO VALOR_CARTA_FRETE, CTE.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL EMPRESA_CTE
  FROM XELPA_FIS.CTE_CARTA_FRETE CF
  JOIN XELPA_FIS.CTE CTE ON CTE.ID_CTE = CF.ID_CTE
  JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = CTE.CODIGO_EMPRESA
 WHERE CF.SEQUENCIAL_CARTA_FRETE = :SEQUENCIAL_CARTA_FRETE)"));
    // The answer is the value of REFERENCIADA and not the presence of a row, so testing the query
    // for emptiness would tell nothing about the invoice.
    Q_VerificaNotasReferenciadas = novaConsulta(
        this, "Q_VerificaNotasReferenciadas", nullptr,
        QStringLiteral("SELECT xelpa_mat_pkg_nota_entrada.verificanotareferenciada(:SEQUENCIAL_NOTA_ENTRADA) "
                       "REFERENCIADA"));
    // This list and the next one take no parameters, so their content does not depend on the
    // invoice and they need not be reopened when another invoice is shown.
    qryTipoLigacao = novaConsulta(
        this, "qryTipoLigacao", "DS_TipoLigacao",
        QStringLiteral("SELECT CODIGO, DESCRICAO FROM XELPA_FIS.V_TIPO_LIGACAO ORDER BY CODIGO"));
    qryGrupoTensao = novaConsulta(
        this, "qryGrupoTensao", "DS_GrupoTensao",
        QStringLiteral("SELECT CODIGO, DESCRICAO FROM XELPA_FIS.V_GRUPO_TENSAO ORDER BY CODIGO"));
    // The number comes from a server function that runs each time the query is opened. Treat
    // opening it as a call that asks for a number, and not as a read that can be repeated freely.
    Q_NumeroNFe = novaConsulta(
        this, "Q_NumeroNFe", nullptr,
        QStringLiteral("SELECT xelpa_mat.gerar_numero_nfe(:CODIGO_EMPRESA, :TIPO_NOTA) NUMERO_NOTA"));
    // Reads an account by its number, which arrives in :CODIGO_EMPENHO, together with its cost
    // rules. The count over the linked cost objects returns a row even if there are none, so such
    // an account is still found, with POSSUI_OBJETO_CUSTO 0. The object and its description are
    // given only if the count is 1; with three linked objects the count is 3 and both stay null.
    // The account may belong to the company itself or to a company that has it as a branch.
    Q_ContaContabil = novaConsulta(this, "Q_ContaContabil", nullptr, QStringLiteral(R"(
SELECT CAST(:CODIGO_EMPENHO AS numeric) CODIGO_EMPENHO, CC.POSSUI_CENTRO_CUSTO, OC.POSSUI_OBJETO_CUSTO,
       CASE WHEN OC.POSSUI_OBJETO_CUSTO = 1 THEN OC.CODIGO_OBJETO_CUSTO END CODIGO_OBJETO_CUSTO,
       CASE WHEN OC.POSSUI_OBJETO_CUSTO = 1 THEN O.DESCRICAO END DESCRICAO,
       CC.CODIGO_CONTA_CONTABIL, CC.CONTA
  FROM XELPA_FIS.CONTA_CONTABIL CC
  CROSS JOIN LATERAL (SELECT COUNT(*) POSSUI_OBJETO_CUSTO, MAX(X.CODIGO_OBJETO_CUSTO) CODIGO_OBJETO_CUSTO
                        FROM XELPA_FIS.CONTA_CONTABIL_OBJETO_CUSTO X
                       WHERE X.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) OC
  LEFT JOIN XELPA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO
 WHERE CC.CONTA = CAST(:CODIGO_EMPENHO AS varchar)
   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA
        OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM XELPA_FIS.FILIAL F
                                  WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)))"));

    // --- items
    Q_Item_Entrada = novaConsulta(this, "Q_Item_Entrada", "DS_Item_Entrada", QStringLiteral(R"(
SELECT 0 SELECIONADO, I.*,
       M.NOME NOME_MATERIAL,
       TO_CHAR(I.CODIGO_MATERIAL, 'FM000009') || ' - ' || SUBSTR(M.NOME, 1, 200) MATERIAL,
       TO_CHAR(I.CODIGO_ALMOXARIFADO, 'FM0009') || ' - ' || SUBSTR(A.NOME, 1, 50) ALMOXARIFADO,
       M.CODIGO_UNIDADE_MEDIDA UNIDADE_ESTOQUE, M.UTILIZA_LOTE_VALIDADE, A.NOME NOME_ALMOXARIFADO,
       NO.NOME DESCRICAO_NATUREZA_OPERACAO, NS.NOTA_SAIDA NOTA_REMESSA,
       (SELECT MAX(MF.CODIGO_MATERIAL_FORNECEDOR) FROM XELPA_MAT.MATERIAL_FORNECEDOR MF
         WHERE MF.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND MF.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR)
         CODIGO_MATERIAL_FORNECEDOR,
       (SELECT CC.CONTA FROM XELPA_MAT.NOTA_ENTRADA_CUSTO NC
          JOIN XELPA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = NC.CODIGO_CONTA_CONTABIL
         WHERE NC.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA
         ORDER BY NC.ID_NOTA_ENTRADA_CUSTO LIMIT 1) CODIGO_CONTA_CONTABIL,
       NVL(I.LIBERADO_VALOR_ICMS_NFE, 0) LIBERADO_VALOR_ICMS_NFE1, NVL(I.LIBERADO_VALOR_IPI_NFE, 0) LIBERADO_VALOR_IPI_NFE1,
       NVL(I.LIBERADO_VALOR_PIS_NFE, 0) LIBERADO_VALOR_PIS_NFE1,
       NVL(I.LIBERADO_VALOR_COFINS_NFE, 0) LIBERADO_VALOR_COFINS_NFE1, NVL(I.LIBERADO_VALOR_ISS, 0) LIBERADO_VALOR_ISS1,
       NVL(I.LIBERA_VALOR_DESONERACAO, 0) LIBERA_VALOR_DESONERACAO1,
       (SELECT B.CODIGO_BEM FROM XELPA_FIS.BEM B WHERE B.ID_BEM = I.ID_BEM) CODIGO_BEM,
       (SELECT MB.CODIGO_MARCA_BEM FROM XELPA_FIS.MARCA_BEM MB WHERE MB.ID_MARCA_BEM = I.ID_MARCA_BEM) CODIGO_MARCA_BEM,
       (SELECT MD.CODIGO_MODELO_BEM FROM XELPA_FIS.MODELO_BEM MD WHERE MD.ID_MODELO_BEM = I.ID_MODELO_BEM)
         CODIGO_MODELO_BEM,
       (SELECT CT.CALCULAR_DEPRECIACAO FROM XELPA_FIS.CATEGORIA CT WHERE CT.ID_CATEGORIA = I.ID_CATEGORIA_BEM)
         CALCULAR_DEPRECIACAO,
       AG.CODIGO_BEM CODIGO_AGREGADO, AG.DESCRICAO DESC_AGREGADO
  FROM XELPA_MAT.ITEM_ENTRADA I
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA
  JOIN XELPA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
  JOIN XELPA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO
  LEFT JOIN XELPA_MAT.NATUREZA_OPERACAO NO ON NO.CODIGO_NATUREZA_OPERACAO = I.CODIGO_NATUREZA_OPERACAO
  LEFT JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
  LEFT JOIN XELPA_FIS.BEM AG ON AG.ID_BEM = I.ID_AGREGADO
 WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
   AND I.CODIGO_ALMOXARIFADO > 0 AND I.CODIGO_MATERIAL > 0 AND I.SEQUENCIAL_NOTA_ENTRADA > 0
 ORDER BY I.SEQUENCIAL_ITEM_ENTRADA)"));

    // --- taxes
    Q_Grid_Tributacao = novaConsulta(this, "Q_Grid_Tributacao", "ds_grid_tributacao", QStringLiteral(R"(
SELECT CASE T.CODIGO_TIPO_IMPOSTO
            WHEN 1 THEN CASE WHEN (SELECT MAX(C.CODIGO_PAIS_EMPRESA) FROM XELPA.CONFIG_XELPA C) = 5860
                             THEN 'IVA' ELSE 'ICMS' END
            WHEN 2 THEN 'IPI' WHEN 3 THEN 'PIS' WHEN 4 THEN 'COFINS' WHEN 11 THEN 'ISS' END TIPO_IMPOSTO,
       T.*,
       CASE T.CODIGO_TIPO_TRIBUTACAO WHEN 1 THEN 'Tributado' WHEN 2 THEN 'Isentas' WHEN 3 THEN 'Outras'
            WHEN 4 THEN 'Diferença' WHEN 5 THEN 'Substituição Tributária' END TRIBUTACAO,
       NO.NOME DESCRICAO_NATUREZA_OPERACAO
  FROM XELPA_MAT.TRIBUTACAO_ENTRADA T
  LEFT JOIN XELPA_MAT.NATUREZA_OPERACAO NO ON NO.CODIGO_NATUREZA_OPERACAO = T.CODIGO_NATUREZA_OPERACAO
 WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
   AND T.CODIGO_TIPO_IMPOSTO IN (1, 2, 3, 4, 11)
   AND (T.CODIGO_TIPO_IMPOSTO <> 11 OR :FRETE = 0)
   AND T.CODIGO_TIPO_TRIBUTACAO BETWEEN 1 AND 5
 ORDER BY 1, T.SEQUENCIAL_TRIBUTACAO_ENTRADA)"));
    // Lists the taxes that the main tax grid leaves out. When :CODIGO_PAIS is 55, types 1, 2, 3, 4
    // and 11 are skipped here because Q_Grid_Tributacao shows them. Type 11 changes sides with
    // :FRETE: with 0 it is in the main grid, with 1 it is here. Both queries have to be bound to
    // the same :FRETE, or a row of type 11 would appear twice or not at all. For other countries
    // no tax type is excluded. Only rows with CODIGO_TIPO_TRIBUTACAO 1 are taken.
    Q_Outra_Tributacao = novaConsulta(this, "Q_Outra_Tributacao", "DS_Outra_Tributacao", QStringLiteral(R"(
SELECT T.*, TI.DESCRICAO NOME_IMPOSTO, TI.RETENCAO_FONTE, TI.BASE_CALCULO_CUMULATIVA,
       TI.TIPO_ALIQUOTA_IMP_RETENCAO, R.CODIGO_RETENCAO, R.DESCRICAO DESCRICAO_CODIGO_RETENCAO
  FROM XELPA_MAT.TRIBUTACAO_ENTRADA T
  JOIN XELPA_FIS.TIPO_IMPOSTO TI ON TI.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO
  LEFT JOIN XELPA_FIS.TIPO_RETENCAO_IRRF R ON R.ID_TIPO_RETENCAO_IRRF = T.ID_TIPO_RETENCAO_IRRF
 WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
   AND T.CODIGO_TIPO_TRIBUTACAO = 1
   AND (:CODIGO_PAIS <> 55 OR T.CODIGO_TIPO_IMPOSTO NOT IN (1, 2, 3, 4, 11)
        OR (:FRETE = 1 AND T.CODIGO_TIPO_IMPOSTO = 11))
 ORDER BY T.SEQUENCIAL_TRIBUTACAO_ENTRADA)"));

    // --- freight apportionment
    Q_Frete_Nota = novaConsulta(this, "Q_Frete_Nota", "DS_Frete_Nota", QStringLiteral(R"(
SELECT FN.SEQUENCIAL_FRETE_NOTA_ENTRADA, FN.SEQUENCIAL_NOTA_FRETE, FN.SEQUENCIAL_NOTA_ENTRADA,
       N.NOTA_ENTRADA, N.SERIE, N.ESPECIE, N.DATA_ENTRADA, N.VALOR_TOTAL, F.RAZAO_SOCIAL, F.CODIGO_FORNECEDOR
  FROM XELPA_MAT.FRETE_NOTA_ENTRADA FN
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = FN.SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
 WHERE FN.SEQUENCIAL_NOTA_FRETE = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY FN.SEQUENCIAL_FRETE_NOTA_ENTRADA)"));

    // --- financial: cost distribution, payables, compensated receivables
    Q_DistribuicaoCusto = novaConsulta(this, "Q_DistribuicaoCusto", "DS_DistribuicaoCusto", QStringLiteral(R"(
SELECT C.*, E.DESCRICAO DESCRICAO_EMPENHO, O.DESCRICAO DESCRICAO_OBJETO_CUSTO,
       CC.DESCRICAO DESCRICAO_CONTA_CONTABIL, CC.CONTA
  FROM XELPA_MAT.NOTA_ENTRADA_CUSTO C
  LEFT JOIN XELPA_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO
  LEFT JOIN XELPA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO
  LEFT JOIN XELPA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL
 WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY C.ID_NOTA_ENTRADA_CUSTO)"));
    // Computes what is still to be distributed. An invoice of 1000 with cost rows of 600 and 250
    // gives 850 distributed and 150 left; a negative result means that too much was distributed.
    // If the total is zero or null and the category is an ICMS transfer, the credited ICMS of the
    // rows not marked as exempt takes its place, so credits of 300 with 100 distributed leave 200.
    // The sum over the cost rows falls back to 0, so an invoice without any still returns its full
    // amount.
    Q_Total_Custo = novaConsulta(this, "Q_Total_Custo", "DS_Total_Custo", QStringLiteral(R"(
SELECT D.VALOR_DISTRIBUIDO,
       CASE WHEN NVL(N.VALOR_TOTAL, 0) = 0 AND CN.NOTA_TRANSFERENCIA_ICMS = 1
            THEN NVL((SELECT SUM(T.IMPOSTO_CREDITADO) FROM XELPA_MAT.TRIBUTACAO_ENTRADA T
                       WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND T.CODIGO_TIPO_IMPOSTO = 1
                         AND T.CODIGO_TIPO_TRIBUTACAO <> 2 AND T.IMPOSTO_CREDITADO > 0), 0)
            ELSE N.VALOR_TOTAL END - D.VALOR_DISTRIBUIDO A_DISTRIBUIR
  FROM XELPA_MAT.NOTA_ENTRADA N
  LEFT JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA CN ON CN.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  CROSS JOIN (SELECT NVL(SUM(C.VALOR), 0) VALOR_DISTRIBUIDO FROM XELPA_MAT.NOTA_ENTRADA_CUSTO C
               WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) D
 WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)"));
    // Joins two kinds of payables. The first half takes the invoice's own titles at full value,
    // the second those linked through VENCIMENTOS_NOTA at the part that falls to this invoice: a
    // title of 900 with a VALOR_PAGO of 300 shows 300. A title with any such link is kept out of
    // the first half, so it is not listed twice. VALOR_TOTAL is summed inside each half and covers
    // only that half's rows. Both halves use T.*, so a column added to one has to be added to the
    // other.
    Q_Titulo_Pagar = novaConsulta(this, "Q_Titulo_Pagar", "DS_Titulo_Pagar", QStringLiteral(R"(
SELECT T.*, I.CIFRA, T.VALOR VALOR_TITULO, SUM(T.VALOR) OVER () VALOR_TOTAL
  FROM XELPA_FIN.TITULO_PAGAR T
  LEFT JOIN XELPA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE
 WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA VN
                    WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)
UNION ALL
SELECT T.*, I.CIFRA, VN.VALOR_PAGO VALOR_TITULO, SUM(VN.VALOR_PAGO) OVER () VALOR_TOTAL
  FROM XELPA_MAT.VENCIMENTOS_NOTA VN
  JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN XELPA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE
 WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY DATA_VENCIMENTO)"));
    // A receivable can be linked by several compensation rows, and DISTINCT lists it once. VALOR
    // is the value of the whole title and not the part compensated by this invoice. Because of
    // DISTINCT, a column used for sorting also has to be selected.
    Q_Titulo_Compensacao =
        novaConsulta(this, "Q_Titulo_Compensacao", "DS_Titulo_Compensacao", QStringLiteral(R"(
SELECT DISTINCT TR.SEQUENCIAL_TITULO_RECEBER, TR.NUMERO_TITULO, TR.DATA_EMISSAO, TR.DATA_VENCIMENTO, TR.VALOR,
       TR.MORA_DIARIA, TR.MULTA, I.CIFRA
  FROM XELPA_MAT.NOTA_ENTRADA_COMPENSACAO C
  JOIN XELPA_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = C.SEQUENCIAL_TITULO_RECEBER
  LEFT JOIN XELPA_FIN.INDICE I ON I.CODIGO_INDICE = TR.CODIGO_INDICE
 WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY TR.DATA_VENCIMENTO)"));

    // --- asset history, commercial invoices
    Q_HistoricoEquip = novaConsulta(this, "Q_HistoricoEquip", "DS_HistoricoEquip", QStringLiteral(R"(
SELECT B.DESCRICAO, H.ID_HISTORICO_NOTA_EQUIPAMENTO, H.ID_BEM, H.SEQUENCIAL_NOTA_ENTRADA, H.OBSERVACOES,
       B.CODIGO_BEM, RPAD(H.OBSERVACOES, 50) OBSERVACAO
  FROM XELPA_MAT.HISTORICO_NOTA_EQUIPAMENTO H
  JOIN XELPA_FIS.BEM B ON B.ID_BEM = H.ID_BEM
 WHERE H.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY H.ID_HISTORICO_NOTA_EQUIPAMENTO)"));
    // The left joins keep a link visible even if its invoice or sales order is not found; only the
    // descriptive columns are then empty. DESCRICAO and CODIGO_EMPRESA belong to the sales order,
    // while the columns of the link itself come with NI.*.
    Q_NotaEntradaInvoice =
        novaConsulta(this, "Q_NotaEntradaInvoice", "DS_NotaEntradaInvoice", QStringLiteral(R"(
SELECT NI.*, I.NUMERO_INVOICE, I.ID_ORDEM_VENDA, OV.DESCRICAO, OV.CODIGO_EMPRESA
  FROM XELPA_MAT.NOTA_ENTRADA_INVOICE NI
  LEFT JOIN XELPA_VEN.INVOICE I ON I.ID_INVOICE = NI.ID_INVOICE
  LEFT JOIN XELPA_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA
 WHERE NI.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY NI.ID_NOTA_ENTRADA_INVOICE)"));

    // --- referenced documents: one row per stored reference, described from what it references
    Q_TipoDocRelacionados =
        novaConsulta(this, "Q_TipoDocRelacionados", "DS_TipoDocRelacionados", QStringLiteral(R"(
SELECT CODIGO, DESCRICAO
  FROM (VALUES (1, 'NE', 'Nota Entrada'), (2, 'NS', 'Nota Saída'), (3, 'RG', 'Recebimento de Gado'),
               (4, 'NP', 'Nota Fiscal Produtor'), (5, 'CT', 'CT-e')) T (ORDEM, CODIGO, DESCRICAO)
 ORDER BY ORDEM)"));
    // Each stored reference points to one of several kinds of document, so all are joined loosely
    // and COALESCE takes the first value found: entry note, exit note, CT-e, producer note, then
    // what was stored in the reference itself. The casts are needed because COALESCE wants a
    // single type. An 'I' row is labelled first, whatever else it links to. Types 'P' and 'I' have
    // no document total of their own, so they use their apportioned value. CODIGO_FORNECEDOR
    // carries the party's CGC here and not its code, and VALOR_FRETE starts at 0.
    q_DocumentosRelacionados =
        novaConsulta(this, "q_DocumentosRelacionados", "DS_DocumentosRelacionados", QStringLiteral(R"(
SELECT CASE WHEN D.TIPO = 'I' THEN 'Inconsistência'
            WHEN D.TIPO = 'C' AND D.ID_CTE IS NOT NULL THEN 'CT-e'
            WHEN D.TIPO = 'P' THEN 'Nota Fiscal Produtor'
            WHEN D.NOTA_ENTRADA_RELACIONADA IS NOT NULL THEN 'Entrada'
            WHEN D.NOTA_SAIDA_RELACIONADA IS NOT NULL THEN 'Saída'
            ELSE 'Recebimento' END TIPO_DOCUMENTO,
       COALESCE(NE.ESPECIE, NS.ESPECIE, CAST(CT.ESPECIE AS varchar), D.NP_ESPECIE, D.MODELO) ESPECIE,
       COALESCE(NE.SERIE, NS.SERIE, CAST(CT.SERIE AS varchar), CAST(D.NP_SERIE AS varchar), D.SERIE) SERIE,
       COALESCE(CAST(NE.NOTA_ENTRADA AS varchar), CAST(NS.NOTA_SAIDA AS varchar),
                CAST(CT.NUMERO_DOCUMENTO AS varchar), CAST(D.NP_NUMERO_NOTA_FISCAL_PRODUTOR AS varchar),
                CAST(D.NUMERO_DOCUMENTO AS varchar)) NUMERO_DOCUMENTO,
       COALESCE(NE.DATA_EMISSAO, NS.DATA_EMISSAO, CT.DATA_EMISSAO, D.NP_DATA_EMISSAO, D.DATA_EMISSAO) DATA_EMISSAO,
       COALESCE(NE.DATA_ENTRADA, NS.DATA_EMISSAO, CT.DATA_EMISSAO, D.NP_DATA_EMISSAO, D.DATA_EMISSAO) DATA_ENTRADA,
       COALESCE(F.RAZAO_SOCIAL, CL.RAZAO_SOCIAL, CLS.RAZAO_SOCIAL, EN.NOME) CLIENTE_FORNECEDOR,
       COALESCE(NE.VALOR_TOTAL, NS.VALOR_TOTAL, CT.VALOR_PRESTACAO_SERVICO_TOTAL,
                CASE WHEN D.TIPO IN ('P', 'I') THEN D.VALOR_RATEIO END, 0) VALOR_TOTAL,
       D.ID_NOTA_ENTRADA_DOCUMENTOS, COALESCE(F.CGC, CL.CGC, CLS.CGC) CODIGO_FORNECEDOR,
       D.SEQUENCIAL_NOTA_ENTRADA, D.NOTA_ENTRADA_RELACIONADA, D.NOTA_SAIDA_RELACIONADA, D.SEQUENCIAL_ROMANEIO,
       D.ID_RECEBIMENTO_GADO, D.ID_NOTA_FISCAL_PRODUTOR, D.ID_CTE, NVL(D.VALOR_RATEIO, 0) VALOR_RATEIO,
       CAST(0 AS numeric) VALOR_FRETE, COALESCE(NE.CHAVE_ACESSO_NFE, NS.CHAVE_ACESSO_NFE, CT.CHAVE_ACESSO,
                                               D.NP_CHAVE_ACESSO, D.CHAVE_ACESSO) CHAVE_ACESSO,
       D.NP_MODELO_DOCUMENTO_FISCAL, D.NP_ID_PROPRIEDADE_RURAL, D.NP_ID_ENTIDADE
  FROM XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS D
  LEFT JOIN XELPA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = D.NOTA_ENTRADA_RELACIONADA
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR
  LEFT JOIN XELPA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NE.CODIGO_CLIENTE
  LEFT JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = D.NOTA_SAIDA_RELACIONADA
  LEFT JOIN XELPA_FIN.CLIENTE CLS ON CLS.CODIGO_CLIENTE = NS.CODIGO_CLIENTE
  LEFT JOIN XELPA_FIS.CTE CT ON CT.ID_CTE = D.ID_CTE AND D.TIPO = 'C'
  LEFT JOIN XELPA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = D.NP_ID_ENTIDADE
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY D.ID_NOTA_ENTRADA_DOCUMENTOS)"));

    // --- attachments: the invoice's own and those of its payables
    Q_NotaEntradaAnexos = novaConsulta(this, "Q_NotaEntradaAnexos", "DS_NotaEntradaAnexos", QStringLiteral(R"(
SELECT 'N' TIPO, 'Nota Entrada' ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO, A.ID_NOTA_ENTRADA_ANEXOS,
       A.SEQUENCIAL_NOTA_ENTRADA, A.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO
  FROM XELPA_MAT.NOTA_ENTRADA_ANEXOS A
 WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
UNION ALL
SELECT 'T', 'Título' || ' - ' || T.NUMERO_TITULO, TA.DESCRICAO, TA.NOME_ARQUIVO, NULL, NULL, TA.ID_TITULO_PAGAR_ANEXOS
  FROM XELPA_FIN.TITULO_PAGAR_ANEXOS TA
  JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = TA.SEQUENCIAL_TITULO_PAGAR
 WHERE (T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
        AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA VN
                         WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
        AND NOT EXISTS (SELECT 1 FROM XELPA_PEC.ACERTO_FORMA_PAGAMENTO AF
                         WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR))
    OR T.SEQUENCIAL_TITULO_PAGAR IN (SELECT VN.SEQUENCIAL_TITULO_PAGAR FROM XELPA_MAT.VENCIMENTOS_NOTA VN
                                      WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
    OR T.SEQUENCIAL_TITULO_PAGAR IN (SELECT AF.SEQUENCIAL_TITULO_PAGAR
                                       FROM XELPA_PEC.ACERTO_FORMA_PAGAMENTO AF
                                       JOIN XELPA_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = AF.ID_ACERTO
                                      WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
 ORDER BY 1, 7)"));

    // --- header groups: purchase orders, cattle orders, supply orders, occurrence reports
    Q_Ordem_Compra_Entregue =
        novaConsulta(this, "Q_Ordem_Compra_Entregue", "DS_Ordem_Compra_Entregue", QStringLiteral(R"(
SELECT V.*,
       (SELECT SUBSTR(CP.DESCRICAO, 1, 40)
          FROM XELPA_MAT.ORDEM_COMPRA OC
          JOIN XELPA_MAT.COTACAO_COMPRA CC ON CC.ANO_PROCESSO = OC.ANO_PROCESSO AND CC.NUMERO_PROCESSO = OC.NUMERO_PROCESSO
          JOIN XELPA_MAT.COTACAO_COMPRA_FORNECEDOR CF ON CF.ID_COTACAO_COMPRA = CC.ID_COTACAO_COMPRA
                                                    AND CF.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR
          JOIN XELPA_MAT.CONDICAO_PAGAMENTO_COMPRA CP ON CP.ID_CONDICAO_PAGAMENTO_COMPRA = CF.ID_CONDICAO_PAGAMENTO_COMPRA
         WHERE OC.ANO_ORDEM_COMPRA = V.ANO_ORDEM_COMPRA AND OC.NUMERO_ORDEM_COMPRA = V.NUMERO_ORDEM_COMPRA
         LIMIT 1) PRAZO_PAGAMENTO
  FROM XELPA_MAT.V_ORDEM_COMPRA_ENTREGUE V
 WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY V.ANO_ORDEM_COMPRA, V.NUMERO_ORDEM_COMPRA)"));
    // The names are reached in steps, from the order to the property, the rancher and the entity.
    // The left joins keep the link in the list if a step finds nothing, so the user can still see
    // it and act on it by its key; only the names and the value stay empty.
    qryOrdCompAnimais = novaConsulta(this, "qryOrdCompAnimais", "DS_OrdCompAnimais", QStringLiteral(R"(
SELECT G.ID_NOTA_ENTRADA_ORD_COMP_GADO, G.SEQUENCIAL_NOTA_ENTRADA, G.ID_ORDEM_COMPRA_GADO,
       E.NOME PECUARISTA, P.DESCRICAO PROPRIEDADE, O.VALOR_TOTAL
  FROM XELPA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO G
  LEFT JOIN XELPA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = G.ID_ORDEM_COMPRA_GADO
  LEFT JOIN XELPA_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL
  LEFT JOIN XELPA_PEC.PECUARISTA PC ON PC.ID_PECUARISTA = P.ID_PECUARISTA
  LEFT JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = PC.ID_ENTIDADE
 WHERE G.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY G.ID_NOTA_ENTRADA_ORD_COMP_GADO)"));
    // The rows are the supplies tied to the invoice, with the issue date taken from the trip. A
    // supply without a trip stays in the list with an empty date.
    Q_OrdemAbastecimento =
        novaConsulta(this, "Q_OrdemAbastecimento", "DS_OrdemAbastecimento", QStringLiteral(R"(
SELECT A.*, V.DATA_EMISSAO
  FROM XELPA_FIS.CTE_VIAGEM_ABASTECIMENTO A
  LEFT JOIN XELPA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = A.ID_CTE_VIAGEM
 WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY A.ID_CTE_VIAGEM_ABASTECIMENTO)"));
    // An occurrence report reaches its exit note in two ways: through the order, or directly if
    // OPCAO_DEVOLUCAO is 'C' or 'N'. A report found both ways with the same note is shown once,
    // because UNION removes equal rows; UNION ALL would repeat it. An order with two exit notes
    // does give two rows for one report. Operation 'R' is left out in both halves, and so is a
    // null operation, since comparing null with 'R' is not true.
    Q_BO = novaConsulta(this, "Q_BO", "DS_BO", QStringLiteral(R"(
SELECT B.ID_BOLETIM_OCORRENCIA_DEV, B.DATA, B.SEQUENCIAL_PEDIDO,
       CASE WHEN B.GERA_RECEPCAO_FISICA = 1 THEN 'Sim' ELSE 'Não' END DESC_RECEPCAO_FISICA, NS.NOTA_SAIDA NF,
       CASE B.OPERACAO WHEN 'I' THEN 'Integral' WHEN 'P' THEN 'Parcial' END TIPO_DEVOLUCAO
  FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO
 WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND B.OPERACAO <> 'R'
UNION
SELECT B.ID_BOLETIM_OCORRENCIA_DEV, B.DATA, B.SEQUENCIAL_PEDIDO,
       CASE WHEN B.GERA_RECEPCAO_FISICA = 1 THEN 'Sim' ELSE 'Não' END, NS.NOTA_SAIDA,
       CASE B.OPERACAO WHEN 'I' THEN 'Integral' WHEN 'P' THEN 'Parcial' END
  FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
  JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = B.SEQUENCIAL_NOTA_SAIDA
 WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND B.OPCAO_DEVOLUCAO IN ('C', 'N')
   AND B.OPERACAO <> 'R'
 ORDER BY 1)"));

    // --- conference
    Q_Compra = novaConsulta(this, "Q_Compra", "DS_Compra", QStringLiteral(R"(
SELECT D.ID_NOTA_ENTRADA_DIVERGENCIA, D.SEQUENCIAL_NOTA_ENTRADA, D.TIPO, D.DESCRICAO OCORRENCIA, D.VALOR_A,
       D.VALOR_B, D.TIPO_DIVERGENCIA, N.SITUACAO SITUACAO_NOTA,
       CASE WHEN N.SITUACAO IN ('F', 'C', 'R') THEN 'R' ELSE 'P' END SITUACAO
  FROM XELPA_MAT.NOTA_ENTRADA_DIVERGENCIA D
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
   AND (:CONSOLE = 0 OR NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_OCORR_ITEM OI
                                      WHERE OI.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA))
 ORDER BY D.ID_NOTA_ENTRADA_DIVERGENCIA)"));
    // Shows the divergences that belong to an occurrence not yet resolved. Q_Compra leaves out the
    // divergences with an occurrence item when :CONSOLE is not 0, so the two lists then do not
    // overlap. NVL makes an occurrence without a situation count as pending; without it the
    // comparison with null would drop the row. SITUACAO becomes 'R' when the item is approved or
    // the invoice is closed, cancelled or refused, and 'P' otherwise.
    Q_DivergenciaCompra = novaConsulta(this, "Q_DivergenciaCompra", "DS_DivergenciaCompra", QStringLiteral(R"(
SELECT D.ID_NOTA_ENTRADA_DIVERGENCIA, D.TIPO, D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B,
       N.SITUACAO SITUACAO_NOTA,
       CASE WHEN N.SITUACAO IN ('F', 'C', 'R') OR OI.SITUACAO = 'A' THEN 'R' ELSE 'P' END SITUACAO,
       OI.ID_NOTA_ENTRADA_OCORRENCIA,
       CASE O.SITUACAO WHEN 'A' THEN 'Aguardando Aprovação' WHEN 'R' THEN 'Resolvida' ELSE 'Pendente' END
         SITUACAO_OCORRENCIA
  FROM XELPA_MAT.NOTA_ENTRADA_DIVERGENCIA D
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA
  JOIN XELPA_MAT.NOTA_ENTRADA_OCORR_ITEM OI ON OI.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA
  JOIN XELPA_MAT.NOTA_ENTRADA_OCORRENCIA O ON O.ID_NOTA_ENTRADA_OCORRENCIA = OI.ID_NOTA_ENTRADA_OCORRENCIA
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NVL(O.SITUACAO, 'P') <> 'R'
 ORDER BY D.ID_NOTA_ENTRADA_DIVERGENCIA)"));
    // Takes the occurrences that Q_DivergenciaCompra leaves out, those with situation 'R', which
    // is why SITUACAO_OCORRENCIA can be a constant. The invoice is reached through the divergence.
    // An item without a registered occurrence type is kept by the left join, and its
    // NECESSITA_APROVACAO then reads 0 and not null, so it can be tested as a plain number.
    Q_ItensOcorencias = novaConsulta(this, "Q_ItensOcorencias", "DS_ItensOcorencias", QStringLiteral(R"(
SELECT OI.*, D.DESCRICAO,
       CASE OI.TIPO_DIVERGENCIA WHEN 'NO' THEN 'Nota Entrada x Ordem Compra'
            WHEN 'NF' THEN 'Nota Entrada x Físico' END DESCRICAO_TIPO_DIVERGENCIA,
       CASE OI.SITUACAO WHEN 'N' THEN 'Aguardando Aprovação' WHEN 'A' THEN 'Aprovada' WHEN 'R' THEN 'Reprovada'
            ELSE 'Pendente' END DESCRICAO_SITUACAO,
       OC.DESCRICAO DESCRICAO_OCORRENCIA, OC.NECESSITA_JUSTIFICATIVA, NVL(OC.NECESSITA_APROVACAO, 0)
         NECESSITA_APROVACAO, OC.OPERACAO, 'Resolvida' SITUACAO_OCORRENCIA
  FROM XELPA_MAT.NOTA_ENTRADA_OCORR_ITEM OI
  JOIN XELPA_MAT.NOTA_ENTRADA_DIVERGENCIA D ON D.ID_NOTA_ENTRADA_DIVERGENCIA = OI.ID_NOTA_ENTRADA_DIVERGENCIA
  JOIN XELPA_MAT.NOTA_ENTRADA_OCORRENCIA O ON O.ID_NOTA_ENTRADA_OCORRENCIA = OI.ID_NOTA_ENTRADA_OCORRENCIA
  LEFT JOIN XELPA_MAT.OCORRENCIAS_COMPRAS OC ON OC.ID_OCORRENCIAS_COMPRAS = OI.ID_OCORRENCIAS_COMPRAS
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND O.SITUACAO = 'R'
 ORDER BY OI.ID_NOTA_ENTRADA_OCORRENCIA, OI.ID_NOTA_ENTRADA_DIVERGENCIA)"));
    // The physical-reception comparison comes from a server routine of the divergence area; the
    // tab opens it once the routine is installed.
    Q_DivergenciaRecepcaoFisica =
        novaConsulta(this, "Q_DivergenciaRecepcaoFisica", "DS_DivergenciaRecepcaoFisica", QStringLiteral(R"(
SELECT R.*, SUBSTR(R.CODIGO_MATERIAL || ' - ' || R.DESCRICAO_MATERIAL, 1, 255) PRODUTO
  FROM xelpa_mat_pkg_nota_entrada.ppl_divergencia_nota(:P_SEQUENCIAL_NOTA_ENTRADA) R
 ORDER BY R.CODIGO_MATERIAL)"));
    Q_DivergenciaRecepcaoFisicaDet =
        novaConsulta(this, "Q_DivergenciaRecepcaoFisicaDet", "DS_DivergenciaRecepcaoFisicaDet", QString());
    // Returns at most one row, the one with the lowest key among the invoice's workflow entries. A
    // situation other than 'R', 'A' or 'V', including null, is described as pending.
    qryWorkflow = novaConsulta(this, "qryWorkflow", "DS_Workflow", QStringLiteral(R"(
SELECT W.DATA, W.USUARIO, W.JUSTIFICATIVA, W.SITUACAO,
       CASE W.SITUACAO WHEN 'R' THEN 'Reprovado' WHEN 'A' THEN 'Aprovado' WHEN 'V' THEN 'Vistado'
            ELSE 'Pendente' END DESCRICAO_SITUACAO
  FROM XELPA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW W
 WHERE W.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY W.ID_APROVACAO_DIVERG_WORKFLOW
 LIMIT 1)"));
}

// Sets up the columns of the grids, so the grids must already exist when it runs. The field names
// have to match the column names or aliases that the queries in criaConsultas return; renaming an
// alias there means changing it here as well.
void TF_Nota_Entrada_Detalhe_Novo::criaColunas() {
    auto grade = [this](const char* name) {
        // Finds a grid that is addressed by its object name, at any depth below the form. A name
        // that is not found gives null, which colunas would dereference, so a grid renamed in the
        // form has to be renamed here too.
        return findChild<ui::DBGrid*>(QLatin1String(name));
    };
    // The item columns follow the order goods, prices, account, then one group for each tax. The
    // footer sums item totals, discounts, surcharges and tax values, but of the tax bases only
    // that of ICMS. CODIGO_CONTA_CONTABIL shows an account number, not a key: the query takes it
    // from the invoice's first cost row, so all items of an invoice show the same one.
    colunas(grd_ItensEntrada, {{"SELECIONADO", " ", 22},
                               {"CODIGO_MATERIAL", "Código", 60},
                               {"NOME_MATERIAL", "Nome", 240},
                               {"CODIGO_MATERIAL_FORNECEDOR", "Cód. Fabricante", 90},
                               {"NOTA_REMESSA", "Nota Remessa", 80},
                               {"CODIGO_ALMOXARIFADO", "Almox.", 50},
                               {"QUANTIDADE_CONVERSAO", "Quantidade", 80, "###,###,##0.0000"},
                               {"UNIDADE_ENTRADA", "Und", 35},
                               {"VALOR_UNITARIO_ITEM", "Unitário", 90, "###,###,##0.0000"},
                               {"VALOR_TOTAL", "Valor Total", 90, kValor, kSoma},
                               {"PERCENTUAL_DESCONTO", "% Desconto", 70, "##0.00"},
                               {"VALOR_DESCONTO", "Desconto", 80, kValor, kSoma},
                               {"PERCENTUAL_ACRESCIMO", "% Acréscimo", 70, "##0.00"},
                               {"VALOR_ACRESCIMO", "Acréscimo", 80, kValor, kSoma},
                               {"VALOR_UNITARIO", "Custo Médio", 90, "###,###,##0.0000"},
                               {"CODIGO_NATUREZA_OPERACAO", "CFOP", 50},
                               {"CODIGO_CONTA_CONTABIL", "Conta Contábil", 90},
                               {"CODIGO_SITUACAO_TRIBUTARIA", "CST ICMS", 50},
                               {"BASE_CALCULO_ICMS", "Base ICMS", 90, kValor, kSoma},
                               {"ICMS", "% ICMS", 55, "##0.00"},
                               {"VALOR_ICMS_NFE", "Valor ICMS", 85, kValor, kSoma},
                               {"BASE_CALCULO_ICMS_ST", "Base ST", 85, kValor},
                               {"VALOR_ICMS_ST", "Valor ST", 80, kValor, kSoma},
                               {"SITUACAO_TRIBUTARIA_IPI", "CST IPI", 50},
                               {"BASE_CALCULO_IPI", "Base IPI", 85, kValor},
                               {"IPI", "% IPI", 50, "##0.00"},
                               {"VALOR_IPI", "Valor IPI", 80, kValor, kSoma},
                               {"VALOR_DIFERENCIAL_ALIQUOTA", "DIFAL", 80, kValor},
                               {"SITUACAO_TRIBUTARIA_PIS", "CST PIS", 50},
                               {"BASE_CALCULO_PIS", "Base PIS", 85, kValor},
                               {"ALIQUOTA_PERCENTUAL_PIS", "% PIS", 50, "##0.00"},
                               {"VALOR_PIS_NFE", "Valor PIS", 80, kValor, kSoma},
                               {"SITUACAO_TRIBUTARIA_COFINS", "CST COFINS", 60},
                               {"BASE_CALCULO_COFINS", "Base COFINS", 85, kValor},
                               {"ALIQUOTA_PERCENTUAL_COFINS", "% COFINS", 60, "##0.00"},
                               {"VALOR_COFINS_NFE", "Valor COFINS", 85, kValor, kSoma}});
    // The column is addressed by position, so SELECIONADO has to stay first in the list above. Its
    // value is a constant 0 in the query and not a stored field, so reopening the items clears the
    // marks.
    grd_ItensEntrada->EditColumn(0).checkBox = true;
    // Tax and treatment appear as the texts the query derives from their codes. No column sums, so
    // colunas does not switch on a footer for this grid.
    colunas(grd_Tributacao, {{"TIPO_IMPOSTO", "Tipo Imposto", 80},
                             {"CODIGO_NATUREZA_OPERACAO", "Natureza", 60},
                             {"DESCRICAO_NATUREZA_OPERACAO", "Descrição", 220},
                             {"TRIBUTACAO", "Tipo", 120},
                             {"BASE_CALCULO", "Base Cálculo", 100, "#,###,###,##0.00"},
                             {"ALIQUOTA", "Alíquota", 80, "#,###,###,##0.0000"},
                             {"IMPOSTO_CREDITADO", "Valor Imposto", 100, "#,###,###,##0.00"},
                             {"OBSERVACOES", "Observações", 200}});
    // The tax is shown by the name from its type record, since this list is open to types that the
    // main tax grid has no text for. The amounts are not summed here either.
    colunas(grd_OutrosImpostos, {{"NOME_IMPOSTO", "Imposto", 200},
                                 {"BASE_CALCULO", "Base Cálculo", 100, "##,###,##0.00"},
                                 {"ALIQUOTA", "Alíquota", 80, "##,###,##0.0000"},
                                 {"IMPOSTO_CREDITADO", "Valor", 100, "##,###,##0.00"}});
    // The rows are the invoices carried by this freight invoice, so number, supplier and value
    // belong to the carried invoice. The value is its full total and not its share of the freight.
    colunas(grd_FreteNota, {{"ESPECIE", "Esp.", 45},
                            {"NOTA_ENTRADA", "Nota Entrada", 90},
                            {"SERIE", "Série", 45},
                            {"CODIGO_FORNECEDOR", "Fornecedor", 80},
                            {"RAZAO_SOCIAL", "Razão Social", 260},
                            {"VALOR_TOTAL", "Valor", 100, kValor}});
    // Three pairs of code and description, in which the codes share one caption and are told apart
    // by the column that follows. CONTA is the account number that users know, not the key stored
    // in the row. The footer adds the rows in the grid, while Q_Total_Custo adds those in the
    // database, so the two can differ until the changes are saved and the total is read again.
    colunas(grd_DistribuicaoCusto, {{"CODIGO_EMPENHO", "Cód.", 70},
                                    {"DESCRICAO_EMPENHO", "Empenho", 200},
                                    {"CODIGO_OBJETO_CUSTO", "Cód.", 60},
                                    {"DESCRICAO_OBJETO_CUSTO", "Objeto Custo", 200},
                                    {"CONTA", "Cód.", 90},
                                    {"DESCRICAO_CONTA_CONTABIL", "Conta Contábil", 200},
                                    {"VALOR", "Valor", 100, ",0.00", kSoma}});
    // Uses VALOR_TITULO and not VALOR, so a title shared between invoices counts only with this
    // invoice's part. The footer runs over both halves of the query: an own title of 500 and a
    // share of 300 give 800, while the VALOR_TOTAL column would give 500 on one row and 300 on the
    // other.
    colunas(grd_Titulo_Pagar, {{"DATA_VENCIMENTO", "Vencimento", 85, kData},
                               {"NUMERO_TITULO", "Título", 110},
                               {"CIFRA", "Moeda", 50},
                               {"MORA_DIARIA", "Mora Diária", 80, ",0.00"},
                               {"MULTA", "Multa", 80, ",0.00"},
                               {"VALOR_TITULO", "Valor", 100, ",0.00", kSoma}});
    // Same layout as the payables, with the key of the receivable added. The footer adds full
    // title values, so it can be higher than what was compensated with this invoice.
    colunas(grade("grd_TitulosCompensados"), {{"DATA_VENCIMENTO", "Vencimento", 85, kData},
                                              {"SEQUENCIAL_TITULO_RECEBER", "Chave", 70},
                                              {"NUMERO_TITULO", "Título", 110},
                                              {"CIFRA", "Moeda", 50},
                                              {"MORA_DIARIA", "Mora Diária", 80, ",0.00"},
                                              {"MULTA", "Multa", 80, ",0.00"},
                                              {"VALOR", "Valor", 100, ",0.00", kSoma}});
    // Shows OBSERVACAO, which the query cuts or pads to 50 characters, and not the full
    // OBSERVACOES. A longer note is therefore seen only in part here, and in full in its own
    // dialog.
    colunas(grd_HistoricoEquip,
            {{"CODIGO_BEM", "Bem", 80}, {"DESCRICAO", "Descrição", 260}, {"OBSERVACAO", "Observação", 320}});
    // Company and description are those of the sales order behind the commercial invoice, and they
    // are empty if there is none. The summed value is the one stored on the link to this invoice.
    colunas(grd_NotaEntradaInvoice, {{"CODIGO_EMPRESA", "Empresa", 60},
                                     {"NUMERO_INVOICE", "Número Invoice", 110},
                                     {"ID_ORDEM_VENDA", "Ordem de Venda", 100},
                                     {"DESCRICAO", "Descrição", 240},
                                     {"VALOR", "Valor Despesa", 100, kValor, kSoma}});
    // For producer notes and inconsistent rows the document value repeats the apportioned value,
    // so the two footers overlap for those rows and their difference is not an amount still to
    // apportion. The entry date of a document that is not an entry note is its issue date.
    colunas(grd_DocRelacionados, {{"VALOR_RATEIO", "Rateio", 80, "0.00", kSoma},
                                  {"TIPO_DOCUMENTO", "Tipo", 90},
                                  {"ESPECIE", "Espécie", 55},
                                  {"SERIE", "Série", 45},
                                  {"NUMERO_DOCUMENTO", "Documento", 80},
                                  {"DATA_ENTRADA", "Data Entrada", 85, kData},
                                  {"DATA_EMISSAO", "Data Emissão", 85, kData},
                                  {"CLIENTE_FORNECEDOR", "Cliente/Fornecedor", 240},
                                  {"VALOR_TOTAL", "Valor Documento", 100, "0.00", kSoma},
                                  {"VALOR_FRETE", "Valor Frete", 90, "0.00", kSoma},
                                  {"SEQUENCIAL_ROMANEIO", "Romaneio", 70}});
    // ORIGEM is what tells the invoice's own attachments from those of its payables, for which it
    // carries the number of the title. The keys needed to open a file, TIPO and ID_ANEXO, are in
    // the query but not shown.
    colunas(grd_Anexos,
            {{"ORIGEM", "Origem", 140}, {"DESCRICAO", "Descrição", 320}, {"NOME_ARQUIVO", "Arquivo", 220}});
    // NF is the number of the exit note that the goods went out with. The return type is empty for
    // an operation that is neither 'I' nor 'P'.
    colunas(grade("grd_BoletimOcorrencia"), {{"ID_BOLETIM_OCORRENCIA_DEV", "B.O.", 50},
                                             {"DATA", "Data", 80, kData},
                                             {"SEQUENCIAL_PEDIDO", "Pedido", 60},
                                             {"NF", "N.F.", 60},
                                             {"TIPO_DEVOLUCAO", "Tipo Devolução", 90}});
    // The value is the total of the whole cattle order, not of the part received with this
    // invoice, and it is not summed.
    colunas(grade("view_OrdCompAnimais"), {{"ID_ORDEM_COMPRA_GADO", "Número", 60},
                                           {"PECUARISTA", "Pecuarista", 160},
                                           {"PROPRIEDADE", "Propriedade", 140},
                                           {"VALOR_TOTAL", "Valor Total", 90, kValor}});
    // The caption speaks of an account, but the field is the commitment code of the order. The
    // payment term comes from a subquery limited to one row and is empty if the order has no
    // matching quotation of the same supplier.
    colunas(grade("view_OC"), {{"ANO_ORDEM_COMPRA", "Ano", 45},
                               {"NUMERO_ORDEM_COMPRA", "Número", 70},
                               {"CODIGO_EMPENHO", "Conta Contábil", 90},
                               {"PRAZO_PAGAMENTO", "Prazo Pagamento", 160}});
    // The format pads the order number to five digits, so 42 is shown as 00042.
    colunas(grade("view_OrdemAbastecimento"), {{"CODIGO_ORDEM_ABASTECIMENTO", "Abastecimento", 90, "#00000"},
                                               {"ID_CTE_VIAGEM", "Viagem", 70},
                                               {"DATA_EMISSAO", "Data Emissão", 85, kData}});
    // Shared by the two divergence grids; Q_Compra and Q_DivergenciaCompra both return these four
    // names, with DESCRICAO renamed to OCORRENCIA. The entries live as long as this variable,
    // which is enough here because colunas uses them during the call. Do not keep the list beyond
    // this method, since copying an initializer_list does not copy its elements.
    const std::initializer_list<Coluna> divergencias = {{"TIPO", "Tipo", 45},
                                                        {"OCORRENCIA", "Ocorrência", 480},
                                                        {"VALOR_A", "Valor A", 110},
                                                        {"VALOR_B", "Valor B", 110}};
    colunas(grade("view_Conferencia"), divergencias);
    colunas(grade("view_DivergenciaCompra"), divergencias);
    // The captions for user and date appear twice: the first pair is who created the item and
    // when, the second who approved it and when. Their order is the only thing in this list that
    // tells them apart, so keep each pair together.
    colunas(grade("view_ItensOcorrencias"), {{"ID_OCORRENCIAS_COMPRAS", "Ocorrência", 70},
                                             {"JUSTIFICATIVA", "Justificativa", 200},
                                             {"USUARIO_CRIACAO", "Usuário", 90},
                                             {"DATA_CRIACAO", "Data", 85, kData},
                                             {"USUARIO_APROVACAO", "Usuário", 90},
                                             {"DATA_APROVACAO", "Data", 85, kData},
                                             {"DESCRICAO", "Divergência", 220},
                                             {"DESCRICAO_TIPO_DIVERGENCIA", "Tipo", 160},
                                             {"DESCRICAO_OCORRENCIA", "Descrição", 200},
                                             {"DESCRICAO_SITUACAO", "Situação", 120}});
    // The product column takes its width from v_larguracoluna, which is read once here, so the
    // member has to be set before this call and a later change does not reach the grid. The
    // captions for pieces and weight repeat three times, for the invoice, the reception and the
    // difference, in that order. Pieces are shown with two decimals and weights with four. The
    // differences come ready from the server routine and are not computed in the grid.
    colunas(view_RecepcaoFisica, {{"CODIGO_MATERIAL", "Código", 60},
                                  {"DESCRICAO_MATERIAL", "Produto", v_larguracoluna},
                                  {"TOLERANCIA_DESC", "Tolerância", 70},
                                  {"UNIDADE_ENTRADA", "Und", 35},
                                  {"QTDE_NOTA", "Pç", 60, "#,###,###,##0.00"},
                                  {"PESO_NOTA", "Kg", 80, "#,###,###,##0.0000"},
                                  {"QTDE_RECEPCAO", "Pç", 60, "#,###,###,##0.00"},
                                  {"PESO_RECEPCAO", "Kg", 80, "#,###,###,##0.0000"},
                                  {"DIFERENCA_QTDE", "Pç", 60, "#,###,###,##0.00"},
                                  {"DIFERENCA_PESO", "Kg", 80, "#,###,###,##0.0000"}});
}

} // namespace xelpa
