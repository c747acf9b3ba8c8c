/*
 * Builds the SQL text that reads one MDF-e from the database, one query for each group of fields;
 * nothing is executed or bound here. Two queries feed others: the unloading municipality's code
 * becomes :MUNICIPIO in the four document queries, and the insurance key becomes :ID_MDFE_SEGURO
 * in the endorsement query, so a caller must run the parent first. The owner columns, the document
 * query and the test for a complete CIOT are each written once and shared.
 */
#include "edocs/tx2/ConsultasMDFe.h"

namespace edocs::tx2 {

namespace {

// The owner fields of vehicle n: written only when its owner flag is not 0 (Null counts as
// another owner), the CPF or the CNPJ by the owner's type.
QString proprietario(int n, const char* cpf, const char* cnpj, const char* rntrc, const char* nome,
                     const char* ie, const char* uf, const char* tipo) {
    const QString v = QStringLiteral("V.VEICULO%1_").arg(n);
    // coalesce turns a Null flag into 1, which passes the <> 0 test; a stored 0 is the one value
    // that leaves all seven columns Null.
    const QString outro = QStringLiteral("coalesce(%1OUTRO_PROPRIETARIO, 1) <> 0").arg(v);
    // A column ends in a comma and a line break, so the result must be followed by another column
    // in the select list. The three texts go into one arg call, which replaces them in a single
    // pass and does not look for markers in the inserted text.
    const auto se = [&](const QString& valor, const char* alias) {
        return QStringLiteral("CASE WHEN %1 THEN %2 END AS \"%3\",\n")
            .arg(outro, valor, QLatin1String(alias));
    };
    // Type 'F' fills the CPF column and 'J' the CNPJ column from the same stored number, so at
    // most one of them has a value. lpad makes '12345' into '00012345' and would cut a text longer
    // than eight.
    return se(QStringLiteral("CASE WHEN %1PROPRIETARIO_TIPO = 'F' THEN %1PROPRIETARIO_CPF_CNPJ END").arg(v),
              cpf) +
           se(QStringLiteral("CASE WHEN %1PROPRIETARIO_TIPO = 'J' THEN %1PROPRIETARIO_CPF_CNPJ END").arg(v),
              cnpj) +
           se(QStringLiteral("lpad(%1PROPRIETARIO_RNTC, 8, '0')").arg(v), rntrc) +
           se(v + QStringLiteral("PROPRIETARIO_NOME"), nome) + se(v + QStringLiteral("PROPRIETARIO_IE"), ie) +
           se(v + QStringLiteral("PROPRIETARIO_UF"), uf) + se(QStringLiteral("'2'"), tipo);
}

// The documents of one kind unloaded in municipality :MUNICIPIO.
QString documentos(const QString& campos, const QString& junta, int modelo, const QString& ordem) {
    // The fields and the order may use the aliases D (document) and C (unloading city); the extra
    // join must end in a line break, as WHERE follows it directly. The city is matched by IBGE
    // code, the column SqlTagsMunicipioDescarga groups by, so documents of several CIDADE rows
    // with one code come out together.
    return QStringLiteral(
               "SELECT %1, D.ID_MDFE\n"
               "  FROM XELPA_FIS.MDFE_DOCUMENTO D\n"
               "  JOIN XELPA_FIN.CIDADE C ON C.ID_CIDADE = D.MUNICIPIO_DESCARREGAMENTO_ID\n%2"
               " WHERE D.ID_MDFE = :ID_MDFE AND C.CODIGO_MUNICIPIO_IBGE = :MUNICIPIO AND D.MODELO_TIPO = %3\n"
               " ORDER BY %4")
        .arg(campos, junta, QString::number(modelo), ordem);
}

// A CIOT row with both its registration and its CNPJ.
const char* const kCiotCompleto = "nullif(trim(CI.REGISTRO_CIOT), '') IS NOT NULL AND "
                                  "nullif(trim(CI.CNPJ_RESPONSAVEL_CIOT), '') IS NOT NULL";

} // namespace

// The outer joins keep the manifest's row when it has no fiscal classification or its company has
// no parameters; those columns are then Null. MDFE is joined for the company code that leads to
// the parameters.
QString SqlTagsMDFe() {
    // A count of 0 becomes Null. The weight gets 0.0001 added: Null or 0 gives 0.0001 and 1500
    // gives 1500.0001. The 0 before the point in the FM masks keeps a leading zero, so 0.5 is
    // written 0.50. The UTC offset of the emission comes from current_timestamp, hence from the
    // session's time zone.
    return QStringLiteral(R"(
SELECT '3.00' AS "versao_2",
       'MDFe' || V.CHAVE_ACESSO AS "id_3",
       lpad(V.EMITENTE_UF_CODIGO_IBGE::text, 2, '0') AS "cUF_5",
       V.TIPO_AMBIENTE AS "tpAmb_6",
       V.TIPO_EMITENTE AS "tpEmit_7",
       CASE V.TIPO_TRANSPORTADOR WHEN 'ETC' THEN '1' WHEN 'TAC' THEN '2' WHEN 'CTC' THEN '3' END AS "tpTransp_20",
       lpad(V.MODELO_CODIGO_DOCUMENTO, 2, '0') AS "mod_8",
       V.SERIE AS "serie_9",
       V.NUMERO_MDFE AS "nMDF_10",
       lpad(V.ID_MDFE::text, 8, '0') AS "cMDF_11",
       V.CHAVE_ACESSO_DIGITO AS "cDV_12",
       V.MODALIDADE_TRANSPORTE AS "modal_13",
       to_char(V.DATA_EMISSAO, 'YYYY-MM-DD"T"HH24:MI:SS') || to_char(current_timestamp, 'TZH:TZM') AS "dhEmi_14",
       V.FORMA_EMISSAO AS "tpEmis_15",
       V.PROCESSO_EMISSAO AS "procEmi_16",
       V.PROCESSO_EMISSAO_VERSAO AS "verProc_17",
       V.UF_CARREGAMENTO_INICIAL AS "UFIni_18",
       V.UF_DESCARREGAMENTO_FINAL AS "UFFim_19",
       V.EMITENTE_CNPJ AS "CNPJ_26",
       V.EMITENTE_INSCRICAO_ESTADUAL AS "IE_27",
       V.EMITENTE_RAZAO_SOCIAL AS "xNome_28",
       V.EMITENTE_NOME_FANTASIA AS "xFant_29",
       V.EMITENTE_ENDERECO AS "xLgr_31",
       V.EMITENTE_ENDERECO_NUMERO AS "nro_32",
       V.EMITENTE_COMPLEMENTO AS "xCpl_33",
       V.EMITENTE_BAIRRO AS "xBairro_34",
       lpad(V.EMITENTE_MUNICIPIO_CODIGO::text, 7, '0') AS "cMun_35",
       V.EMITENTE_MUNICIPIO_NOME AS "xMun_36",
       XELPA.SO_NUMERO(V.EMITENTE_CEP) AS "CEP_37",
       V.EMITENTE_UF AS "UF_38",
       V.EMITENTE_FONE AS "fone_39",
       V.EMITENTE_EMAIL AS "email_40",
       V.PROCESSO_EMISSAO_VERSAO AS "versaoModal_42",
       nullif(V.TOTAL_QUANTIDADE_CTE, 0) AS "qCTe_69",
       nullif(V.TOTAL_QUANTIDADE_CT, 0) AS "qCT_70",
       nullif(V.TOTAL_QUANTIDADE_NFE, 0) AS "qNFe_71",
       nullif(V.TOTAL_QUANTIDADE_NF, 0) AS "qNF_72",
       to_char(V.TOTAL_VALOR_MERCADORIA_TRANSP, 'FM999999990.00') AS "vCarga_73",
       V.TOTAL_UNIDADE_MEDIDA_CARGA AS "cUnid_74",
       to_char(coalesce(V.TOTAL_PESO_BRUTO_CARGA, 0) + 0.0001, 'FM999999990.0000') AS "qCarga_75",
       V.INFORMACAO_FISCO AS "infAdFisco_79",
       V.INFORMACAO_COMPLEMENTAR AS "infCpl_80",
       lpad(V.TIPO_CARGA, 2, '0') AS "tpCarga_200",
       V.PRODUTO_PREDOMINANTE AS "xProd_201",
       V.CEAN AS "cEAN_202",
       XELPA.SO_NUMERO(CF.CODIGO_NCM) AS "NCM_203",
       XELPA.SO_NUMERO(V.CEP_INICIAL) AS "CEP_204",
       XELPA.SO_NUMERO(V.CEP_FINAL) AS "CEP_207",
       P.CNPJ_RESP_TECNICO AS "CNPJ_179",
       P.NOME_RESP_TECNICO AS "XCONTATO_180",
       P.EMAIL_RESP_TECNICO AS "EMAIL_181",
       P.FONE_RESP_TECNICO AS "FONE_182",
       CASE WHEN P.ENVIA_HASH_RESP_TECNICO = 1 THEN P.ID_CSRT_RESP_TECNICO END AS "idCSRT_183",
       CASE WHEN P.ENVIA_HASH_RESP_TECNICO = 1 THEN nullif(CAST(:HASHCSRT AS varchar), '') END AS "hashCSRT_184",
       V.ID_MDFE
  FROM XELPA_FIS.V_MDFE V
  JOIN XELPA_FIS.MDFE M ON M.ID_MDFE = V.ID_MDFE
  LEFT JOIN XELPA_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = V.ID_CLASSIFICACAO_FISCAL
  LEFT JOIN XELPA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = M.CODIGO_EMPRESA
 WHERE V.ID_MDFE = :ID_MDFE)");
}

// DISTINCT merges several loading rows of one municipality, comparing the padded code and the name
// already cut to 60 characters. With DISTINCT, PostgreSQL accepts in ORDER BY only selected
// expressions, hence the positions 1 and 2.
QString SqlTagsMDFeMunicipioCarregamento() {
    return QStringLiteral(R"(
SELECT DISTINCT lpad(L.MUNICIPIO_CODIGO::text, 7, '0') AS "cMunCarrega_21",
       left(L.MUNICIPIO_NOME, 60) AS "xMunCarrega_22", L.ID_MDFE
  FROM XELPA_FIS.MDFE_LOCAL_CARREGAMENTO L
 WHERE L.ID_MDFE = :ID_MDFE
 ORDER BY 1, 2)");
}

// The states follow their row keys; sorting them by UF would change the sequence of the route.
QString SqlTagsMDFePercurso() {
    return QStringLiteral(R"(
SELECT U.UF AS "UFPer_24", U.ID_MDFE_UF_PERCURSO
  FROM XELPA_FIS.MDFE_UF_PERCURSO U
 WHERE U.ID_MDFE = :ID_MDFE
 ORDER BY U.ID_MDFE_UF_PERCURSO)");
}

// The list is derived from the documents, so a municipality without any does not appear: five
// documents over two IBGE codes give two rows. max picks one name when CIDADE rows with the same
// code differ in spelling.
QString SqlTagsMunicipioDescarga() {
    return QStringLiteral(R"(
SELECT C.CODIGO_MUNICIPIO_IBGE AS "cMunDescarga_46", max(C.DESCRICAO) AS "xMunDescarga_47",
       C.CODIGO_MUNICIPIO_IBGE AS CODIGO_MUNICIPIO
  FROM XELPA_FIS.MDFE_DOCUMENTO D
  JOIN XELPA_FIN.CIDADE C ON C.ID_CIDADE = D.MUNICIPIO_DESCARREGAMENTO_ID
 WHERE D.ID_MDFE = :ID_MDFE
 GROUP BY C.CODIGO_MUNICIPIO_IBGE
 ORDER BY C.CODIGO_MUNICIPIO_IBGE)");
}

// The linked CT-e's own key wins; the one stored in the document row serves when there is no link
// or the linked key is Null. The outer join keeps those unlinked documents.
QString SqlTagsMDFeCTe() {
    return documentos(QStringLiteral("coalesce(T.CHAVE_ACESSO, D.CHAVE_ACESSO) AS \"chCTe_49\""),
                      QStringLiteral("  LEFT JOIN XELPA_FIS.CTE T ON T.ID_CTE = D.ID_CTE\n"), 1,
                      QStringLiteral("1"));
}

QString SqlTagsMDFeCT() {
    return documentos(QStringLiteral("D.NUMERO_DOCUMENTO AS \"nCT_52\", D.SERIE AS \"serie_53\", "
                                     "to_char(D.DATA_EMISSAO, 'YYYY-MM-DD') AS \"dEmi_55\", "
                                     "D.VALOR_TOTAL_CARGA AS \"vCarga_56\""),
                      QString(), 2, QStringLiteral("D.SERIE, D.NUMERO_DOCUMENTO"));
}

// Follows the key rule of SqlTagsMDFeCTe with NOTA_FISCAL as the linked table. For an unlinked
// document FORMA_EMISSAO is Null, the test for 5 is not met and the second code stays Null.
QString SqlTagsMDFeNFe() {
    return documentos(
        QStringLiteral("coalesce(N.CHAVE_ACESSO, D.CHAVE_ACESSO) AS \"chNFe_58\", "
                       "CASE WHEN N.FORMA_EMISSAO = 5 THEN "
                       "XELPA_NFE.CHAVE_ACESSO_CONTINGENCIA(N.ID_NOTA_FISCAL) END AS \"SegCodBarra_59\""),
        QStringLiteral("  LEFT JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL\n"), 3,
        QStringLiteral("1"));
}

QString SqlTagsMDFeNF() {
    return documentos(
        QStringLiteral("D.EMITENTE_CNPJ AS \"CNPJ_61\", C.UF AS \"UF_62\", D.NUMERO_DOCUMENTO AS \"nNF_63\", "
                       "D.SERIE AS \"serie_64\", to_char(D.DATA_EMISSAO, 'YYYY-MM-DD') AS \"dEmi_65\", "
                       "D.VALOR_TOTAL_CARGA AS \"vNF_66\", D.EMITENTE_PIN_SUFRAMA AS \"PIN_67\""),
        QString(), 4, QStringLiteral("D.SERIE, D.NUMERO_DOCUMENTO"));
}

QString SqlTagsMDFeLacre() {
    return QStringLiteral(R"(
SELECT L.LACRE AS "nLacre_77", L.ID_MDFE
  FROM XELPA_FIS.MDFE_LACRE L
 WHERE L.ID_MDFE = :ID_MDFE
 ORDER BY L.LACRE)");
}

// Three pieces form one select list: the first ends in a comma, proprietario's columns do too, and
// the third begins with a column. Moving a piece must keep that chain.
QString SqlTagsMDFeModalRodoviario() {
    // The vehicle combination is read from the toll vouchers, and max reduces several to one
    // value: 2 and 6 give '06'. Without vouchers, or with the switch at 0, it is Null.
    return QStringLiteral(R"(
SELECT lpad(V.RNTRC, 8, '0') AS "RNTRC_rodo_2",
       V.VEICULO1_CODIGO AS "cInt_rodo_5",
       V.VEICULO1_PLACA AS "placa_rodo_6",
       V.VEICULO1_TARA AS "tara_rodo_7",
       V.VEICULO1_CAPACIDADEKG AS "capKG_rodo_8",
       V.VEICULO1_CAPACIDADEM3 AS "capM3_rodo_9",
)") +
           proprietario(1, "CPF_rodo_28", "CNPJ_rodo_29", "RNTRC_rodo_11", "xNome_rodo_30", "IE_rodo_31",
                        "UF_rodo_32", "tpProp_33") +
           QStringLiteral(R"(       V.VEICULO1_TIPO_RODADO AS "tpRod_rodo_34",
       V.VEICULO1_TIPO_CARROCERIA AS "tpCar_rodo_35",
       V.VEICULO1_UF AS "UF_rodo_36",
       CASE WHEN :NT_2021_001 = 1 THEN
         (SELECT lpad(max(P.COMBINACAO_VEICULAR)::text, 2, '0')
            FROM XELPA_FIS.MDFE_VALE_PEDAGIO P WHERE P.ID_MDFE = V.ID_MDFE) END AS "CATEGCOMBVEIC_RODO_213",
       V.ID_MDFE
  FROM XELPA_FIS.V_MDFE V
 WHERE V.ID_MDFE = :ID_MDFE)");
}

// kCiotCompleto refers to the alias CI, so the table must keep that alias here and in
// SqlTagsMDFeContratante.
QString SqlTagsMDFeCiotRodoviario() {
    return QStringLiteral(R"(
SELECT lpad(CI.REGISTRO_CIOT, 12, '0') AS "CIOT_rodo_3", CI.CNPJ_RESPONSAVEL_CIOT AS "CNPJ_rodo_161", CI.ID_MDFE
  FROM XELPA_FIS.MDFE_CIOT CI
 WHERE CI.ID_MDFE = :ID_MDFE AND %1
 ORDER BY CI.REGISTRO_CIOT)")
        .arg(QLatin1String(kCiotCompleto));
}

QString SqlTagsMDFeCondutor() {
    return QStringLiteral(R"(
SELECT M.NOME AS "xNome_rodo_13", M.CPF AS "CPF_rodo_14", M.ID_MDFE_MOTORISTA
  FROM XELPA_FIS.MDFE_MOTORISTA M
 WHERE M.ID_MDFE = :ID_MDFE
 ORDER BY M.ID_MDFE_MOTORISTA)");
}

// The view holds the vehicles as groups of columns in one row; one SELECT for each of vehicles 2
// to 4 turns them into rows. A blank code yields no row: with 2 and 4 filled, the result is
// VEICULO 2 and 4. UNION ALL pairs columns by position, so the branches must keep the same column
// order.
QString SqlTagsMDFeReboque() {
    QStringList partes;
    for (int n = 2; n <= 4; ++n)
        partes
            << QStringLiteral(
                   "SELECT V.VEICULO%1_CODIGO AS \"cInt_rodo_16\", V.VEICULO%1_PLACA AS \"placa_rodo_17\",\n"
                   "       V.VEICULO%1_TARA AS \"tara_rodo_18\", V.VEICULO%1_CAPACIDADEKG AS "
                   "\"capKG_rodo_19\",\n"
                   "       V.VEICULO%1_CAPACIDADEM3 AS \"capM3_rodo_20\",\n")
                       .arg(n) +
                   proprietario(n, "CPF_rodo_37", "CNPJ_rodo_38", "RNTRC_rodo_22", "xNome_rodo_39",
                                "IE_rodo_40", "UF_rodo_41", "tpProp_42") +
                   QStringLiteral(
                       "       V.VEICULO%1_TIPO_CARROCERIA AS \"tpCar_rodo_43\", V.VEICULO%1_UF AS "
                       "\"UF_rodo_44\",\n"
                       "       %1 AS VEICULO\n"
                       "  FROM XELPA_FIS.V_MDFE V\n"
                       " WHERE V.ID_MDFE = :ID_MDFE AND nullif(trim(V.VEICULO%1_CODIGO), '') IS NOT NULL\n")
                       .arg(n);
    // Standing after the last branch, ORDER BY sorts the whole union by the constant that each
    // branch names VEICULO.
    return partes.join(QStringLiteral("UNION ALL\n")) + QStringLiteral("ORDER BY VEICULO");
}

QString SqlTagsMDFeValePedagio() {
    return QStringLiteral(R"(
SELECT P.VALE_PEDAGIO_FORNECEDOR_CNPJ AS "CNPJForn_rodo_25",
       P.VALE_PEDAGIO_RESPONSAVEL_CNPJ AS "CNPJPg_rodo_26",
       P.VALE_PEDAGIO_NUM_COMPROVANTE AS "nCompra_rodo_27",
       to_char(P.VALOR, 'FM999999990.00') AS "vValePed_rodo_71",
       CASE WHEN :NT_2021_001 = 1 THEN P.TIPO END AS "tpValePed_rodo_212",
       P.ID_MDFE
  FROM XELPA_FIS.MDFE_VALE_PEDAGIO P
 WHERE P.ID_MDFE = :ID_MDFE
 ORDER BY P.VALE_PEDAGIO_NUM_COMPROVANTE)");
}

// One complete CIOT or one toll voucher removes all the contracting parties. The CIOT test is the
// one SqlTagsMDFeCiotRodoviario uses, so a CIOT with a registration and no CNPJ yields nothing
// there and does not suppress the rows here.
QString SqlTagsMDFeContratante() {
    return QStringLiteral(R"(
SELECT T.CPF_CONTRATANTE AS "CPF_rodo_172",
       T.CNPJ_CONTRATANTE AS "CNPJ_rodo_173",
       T.NOME_CONTRATANTE AS "xNome_210",
       T.ID_ESTRANGEIRO AS "idEstrangeiro_211",
       CASE WHEN :NT_2022_001 = 1 THEN T.NUMERO_CONTRATO END AS "NroContrato_219",
       CASE WHEN :NT_2022_001 = 1 THEN to_char(T.VALOR_GLOBAL_CONTRATO, 'FM99999999990.00') END AS "vContratoGlobal_220",
       T.ID_MDFE
  FROM XELPA_FIS.MDFE_CONTRATANTE T
 WHERE T.ID_MDFE = :ID_MDFE
   AND NOT EXISTS (SELECT 1 FROM XELPA_FIS.MDFE_CIOT CI WHERE CI.ID_MDFE = T.ID_MDFE AND %1)
   AND NOT EXISTS (SELECT 1 FROM XELPA_FIS.MDFE_VALE_PEDAGIO P WHERE P.ID_MDFE = T.ID_MDFE)
 ORDER BY T.CNPJ_CONTRATANTE, T.CPF_CONTRATANTE)")
        .arg(QLatin1String(kCiotCompleto));
}

// Stored responsibility codes 4 and 5 go out as 1 and 2; other values pass unchanged.
QString SqlTagsMDFeSeguro() {
    return QStringLiteral(R"(
SELECT CASE S.RESPONSAVEL_SEGURO WHEN 4 THEN 1 WHEN 5 THEN 2 ELSE S.RESPONSAVEL_SEGURO END AS "respSeg_153",
       S.CNPJ_RESPONSAVEL AS "CNPJ_154",
       S.NOME_SEGURADORA AS "xSeg_156",
       S.CNPJ_SEGURADORA AS "CNPJ_157",
       S.NUMERO_APOLICE AS "nApol_158",
       S.ID_MDFE_SEGURO
  FROM XELPA_FIS.MDFE_SEGURO S
 WHERE S.ID_MDFE = :ID_MDFE
 ORDER BY S.ID_MDFE_SEGURO)");
}

// The join also ties the policy to :ID_MDFE, so the key of another manifest's insurance yields
// nothing. Blank endorsement numbers are skipped.
QString SqlTagsMDFeAverbacao() {
    return QStringLiteral(R"(
SELECT A.NUMERO_AVERBACAO AS "nAver_159", A.ID_MDFE_SEGURO_AVERBACAO
  FROM XELPA_FIS.MDFE_SEGURO_AVERBACAO A
  JOIN XELPA_FIS.MDFE_SEGURO S ON S.ID_MDFE_SEGURO = A.ID_MDFE_SEGURO AND S.ID_MDFE = :ID_MDFE
 WHERE A.ID_MDFE_SEGURO = :ID_MDFE_SEGURO AND nullif(trim(A.NUMERO_AVERBACAO), '') IS NOT NULL
 ORDER BY A.ID_MDFE_SEGURO_AVERBACAO)");
}

// The lateral PIX decides for each payment whether the switch is 1 and the key is not blank; bank,
// agency and CNPJIPEF_193 are filled when it is false. With the switch at 0 a stored key is
// ignored and the bank fields remain. Agency '1234' and digit '5' give '12345', and Null if both
// are empty. The advance is written for TIPO_PAGAMENTO 1, as 0.00 when no amount is stored. The
// outer join keeps a payment without a registered payer.
QString SqlTagsMDFeInfPag() {
    // Under NT 2021.001 a PIX key replaces the bank fields.
    return QStringLiteral(R"(
SELECT E.NOME AS "xnome_185",
       CASE WHEN E.TIPO_ENTIDADE = 'F' THEN XELPA.SO_NUMERO(E.CPF_CNPJ) END AS "CPF_186",
       CASE WHEN E.TIPO_ENTIDADE = 'J' THEN XELPA.SO_NUMERO(E.CPF_CNPJ) END AS "CNPJ_187",
       CASE WHEN E.TIPO_ENTIDADE = 'E' THEN E.CPF_CNPJ END AS "idEstrangeiro_188",
       to_char(coalesce(F.VALOR_CONTRATO, 0), 'FM99999999990.00') AS "vContrato_189",
       CASE WHEN :NT_2021_001 = 1 AND F.TRANSPORTE_ALTO_DESEMPENHO = 1 THEN F.TRANSPORTE_ALTO_DESEMPENHO END
         AS "indAltoDesemp_214",
       F.TIPO_PAGAMENTO AS "indPag_190",
       CASE WHEN :NT_2021_001 = 1 THEN F.CHAVE_PIX END AS "PIX_215",
       CASE WHEN NOT PIX.VALE THEN lpad(F.CODIGO_BANCO::text, 3, '0') END AS "codBanco_191",
       CASE WHEN NOT PIX.VALE THEN nullif(coalesce(F.AGENCIA, '') || coalesce(F.DIGITO_AGENCIA, ''), '') END
         AS "codAgencia_192",
       CASE WHEN NOT PIX.VALE THEN F.CNPJ_EPEF END AS "CNPJIPEF_193",
       CASE WHEN :NT_2021_002 = 1 AND coalesce(F.TIPO_PAGAMENTO, 0) = 1
            THEN to_char(coalesce(F.VALOR_ADIANTAMENTO, 0), 'FM99999999990.00') END AS "vAdiant_216",
       CASE WHEN :NT_2022_001 = 1 AND coalesce(F.PERMITE_ANTECIPAR_ADIANTAMENTO, 0) > 0
            THEN F.PERMITE_ANTECIPAR_ADIANTAMENTO END AS "indAntecipaAdiant_217",
       CASE WHEN :NT_2022_001 = 1 THEN coalesce(F.ANTECIPACAO_PARCELA, 0) END AS "tpAntecip_218",
       F.ID_MDFE
  FROM XELPA_FIS.MDFE_PAGAMENTO_FRETE F
  LEFT JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_RESPONSAVEL_PAGAMENTO
 CROSS JOIN LATERAL (SELECT :NT_2021_001 = 1 AND nullif(trim(F.CHAVE_PIX), '') IS NOT NULL AS VALE) PIX
 WHERE F.ID_MDFE = :ID_MDFE
 ORDER BY F.ID_RESPONSAVEL_PAGAMENTO)");
}

// Without a payment row no component is returned. EXISTS, unlike a join, does not repeat the
// components when there are several payments. The inner join drops a component whose code is not
// in the type view.
QString SqlTagsMDFeComp() {
    return QStringLiteral(R"(
SELECT lpad(C.TIPO_COMPONENTE, 2, '0') AS "tpComp_194",
       to_char(C.VALOR_COMPONENTE, 'FM99999999990.00') AS "vComp_195",
       left(T.DESCRICAO, 60) AS "xComp_196",
       C.ID_MDFE
  FROM XELPA_FIS.MDFE_COMPONENTES_PAG_FRETE C
  JOIN XELPA_FIS.V_TIPO_COMPONENTE_FRETE T ON T.CODIGO = C.TIPO_COMPONENTE
 WHERE C.ID_MDFE = :ID_MDFE
   AND EXISTS (SELECT 1 FROM XELPA_FIS.MDFE_PAGAMENTO_FRETE F WHERE F.ID_MDFE = C.ID_MDFE)
 ORDER BY C.TIPO_COMPONENTE)");
}

// Installments are numbered here by due date: three give '001', '002' and '003'. The rows are
// returned when some payment of the manifest has TIPO_PAGAMENTO 1, the value that also brings the
// advance in SqlTagsMDFeInfPag; a Null type counts as 0.
QString SqlTagsMDFeInfPrazo() {
    return QStringLiteral(R"(
SELECT lpad((row_number() OVER (ORDER BY Z.DATA_VENCIMENTO))::text, 3, '0') AS "nParcela_197",
       to_char(Z.DATA_VENCIMENTO, 'YYYY-MM-DD') AS "dVenc_198",
       to_char(Z.VALOR_CONTRATO, 'FM99999999990.00') AS "vParcela_199",
       Z.ID_MDFE
  FROM XELPA_FIS.MDFE_PAGAMENTO_PRAZO Z
 WHERE Z.ID_MDFE = :ID_MDFE
   AND EXISTS (SELECT 1 FROM XELPA_FIS.MDFE_PAGAMENTO_FRETE F
                WHERE F.ID_MDFE = Z.ID_MDFE AND coalesce(F.TIPO_PAGAMENTO, 0) = 1)
 ORDER BY Z.DATA_VENCIMENTO)");
}

} // namespace edocs::tx2
