/*
 * Builds the SQL texts that read a CT-e and its child rows from PostgreSQL, with columns named by
 * layout id; nothing is run here, and the caller binds the named parameters. The header query is
 * assembled from a list of ids, while the others are fixed texts, some with the markers {LAYOUT}
 * and {CHAVES}, which are replaced before the text is returned. Rules on CT-e type, service type
 * and layout sit in the WHERE and CASE parts, so a group that does not apply comes back as no rows
 * or as NULL columns. Complements take two steps: the id read by the first query is the parameter
 * of the second.
 */
#include "edocs/tx2/ConsultasCTe.h"

namespace edocs::tx2 {

namespace {

// The layout of the CT-e: '3.00', '4.00' or 'old'.
const char* const kLayout = "CASE WHEN t.versao_modal IN ('3.00', '4.00') THEN t.versao_modal ELSE 'old' END";

QString comLayout(const char* sql) {
    return QString::fromLatin1(sql).replace(QStringLiteral("{LAYOUT}"), QString::fromLatin1(kLayout));
}

// The previous documents' keys of a CT-e: its trip orders', or its own when it has no trip order.
const char* const kChavesAnteriores = R"(
  SELECT vd.chave_acesso, vd.id_viagem_pedido_docanterior AS ordem
    FROM xelpa_fis.viagem_pedido_docanterior vd
    JOIN xelpa_fis.cte_viagem_pedido vp ON vp.id_cte_viagem_pedido = vd.id_cte_viagem_pedido
   WHERE vp.id_cte = :ID_CTE AND trim(vd.chave_acesso) <> ''
  UNION ALL
  SELECT da.chave_acesso, da.id_cte_docanterior
    FROM xelpa_fis.cte_docanterior da
   WHERE da.id_cte = :ID_CTE AND trim(da.chave_acesso) <> ''
     AND NOT EXISTS (SELECT 1 FROM xelpa_fis.cte_viagem_pedido vp WHERE vp.id_cte = :ID_CTE))";

// {CHAVES} becomes a bare SELECT without parentheses, so each query must wrap it itself. Its two
// halves exclude each other: the first needs a trip order of the CT-e, the second needs none. The
// ids in ordem therefore never mix two tables. A CT-e whose trip orders hold only blank keys
// yields nothing, even if it has previous documents of its own. The layout is replaced first, so a
// {LAYOUT} marker inside the key text would stay unreplaced.
QString comChaves(const char* sql) {
    return comLayout(sql).replace(QStringLiteral("{CHAVES}"), QString::fromLatin1(kChavesAnteriores));
}

} // namespace

// The string pieces are joined by the compiler with nothing between them, so each piece but the
// last must end in one space: without it two ids fuse into one, and with two spaces the split
// yields an empty id. The order here is the column order of SqlTagsCTe. The list is built on the
// first call and kept, so the reference stays valid.
const QStringList& IdsCabecalhoCTe() {
    static const QStringList ids =
        QStringLiteral(
            "versao_2 id_3 cUF_5 cCT_6 CFOP_7 natOp_8 forpag_9 mod_10 serie_11 nCT_12 dhEmi_13 tpImp_14 "
            "tpEmis_15 "
            "cDV_16 tpAmb_17 tpCTE_18 chCTE_1414 procEmi_19 verProc_20 RefCTE_21 cMunEnv_672 xMunEnv_673 "
            "UFEnv_674 "
            "modal_25 tpServ_26 cMunIni_27 xMunIni_28 UFini_29 cMunFim_30 xMunFim_31 UFFim_32 retira_33 "
            "indIEToma_1406 toma_36 toma_38 cnpj_39 cpf_40 IE_41 xNome_42 xFant_43 fone_44 xlgr_46 nro_47 "
            "xcpl_48 "
            "xBairro_49 cMun_50 xMun_51 cep_52 uf_53 cPais_54 xPais_55 Email_601 dhCont_602 xJust_603 "
            "xObs_87 "
            "cnpj_95 ie_96 xNome_97 xFant_98 xLgr_100 nro_101 xCpl_102 xBairro_103 cMun_104 xMun_105 cep_106 "
            "uf_107 fone_110 CRT_1573 cnpj_112 cpf_113 ie_114 xNome_115 xFant_116 fone_117 xLgr_119 nro_120 "
            "xCpl_121 xBairro_122 cMun_123 xMun_124 cep_125 uf_126 cPais_127 xPais_128 email_604 cnpj_165 "
            "cpf_166 "
            "ie_167 xNome_168 fone_169 xLgr_171 nro_172 xCpl_173 xBairro_174 cMun_175 xMun_176 CEP_177 "
            "UF_178 "
            "cpais_179 xPais_180 cnpj_182 cpf_183 ie_184 xNome_185 fone_186 xLgr_188 nro_189 xCpl_190 "
            "xBairro_191 "
            "cMun_192 xMun_193 CEP_194 UF_195 cpais_196 xPais_197 cnpj_199 cpf_200 ie_201 xNome_202 fone_203 "
            "isuf_204 xLgr_206 nro_207 xCpl_208 xBairro_209 cMun_210 xMun_211 cep_212 uf_213 cPais_214 "
            "xPais_215 "
            "email_608 cnpj_217 xNome_219 xLgr_220 nro_221 xBairro_223 cMun_224 xMun_225 uf_226 vTPrest_228 "
            "vRec_229 cst_609 vBC_610 pICMS_611 vICMS_612 cst_613 pRedBC_614 vBC_615 pICMS_616 vICMS_617 "
            "vICMSDeson_522 cBenef_523 cst_618 vICMSDeson_524 cBenef_525 cst_619 vBCSTRet_620 vICMSSTRet_621 "
            "pICMSSTRet_622 vICMSDeson_526 cBenef_527 cst_624 pRedBC_625 vBC_626 pICMS_627 vICMS_628 "
            "vICMSDeson_528 cBenef_529 cst_630 pRedBCOutraUF_631 vBCOutraUF_632 pICMSOutraUF_633 "
            "vICMSOutraUF_634 vICMSDeson_530 cBenef_531 indSN_635 infAdFisco_267 vCarga_671 proPred_271 "
            "versaoModal_636 nfat_637 vOrig_638 vDesc_639 vLiq_640 chcte_452 indAlteraToma_1412 refNFe_454 "
            "refCTe_463 cnpj_456 mod_457 serie_458 nro_460 valor_461 dEmi_462 refCTeAnu_465 chCTe_509 "
            "dEmi_510 "
            "rntrc_305 dPrev_306 lota_307 CIOT_1001 xNome_354 cpf_355 chave_467 vBCUFFim_676 pICMSUFFim_677 "
            "pICMSInter_678 pICMSInterPart_679 vICMSUFFim_680 vICMSUFIni_681 pFCPUFFim_682 vFCPUFFim_683 "
            "CNPJ_471 xContato_472 email_473 fone_474 idCSRT_475 hashCSRT_476")
            .split(QLatin1Char(' '));
    return ids;
}

// Each id becomes a quoted column, as id_3 becomes v."id_3". The quotes matter because PostgreSQL
// folds unquoted names to lower case, so an id here must match the view's column letter for
// letter. An id added to the list without a column in the view makes the whole query fail.
QString SqlTagsCTe() {
    QStringList colunas;
    // The hash is not read from the view: it comes from :HASHCSRT and is given only when
    // idCSRT_475 has a value. An empty text turns into NULL, and the cast gives the parameter a
    // definite type.
    for (const QString& id : IdsCabecalhoCTe())
        colunas.append(id == u"hashCSRT_476"
                           ? QStringLiteral("CASE WHEN v.\"idCSRT_475\" IS NOT NULL THEN "
                                            "nullif(CAST(:HASHCSRT AS varchar), '') END AS \"hashCSRT_476\"")
                           : QStringLiteral("v.\"") + id + QLatin1Char('"'));
    // The key goes last, after the listed ids, so the columns before it line up one to one with
    // IdsCabecalhoCTe.
    colunas.append(QStringLiteral("v.id_cte"));
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM xelpa_fis.v_cte v WHERE v.id_cte = :ID_CTE");
}

// Invoices carried by the CT-e, models 01, 04 and 55. Model 55 fills only the key and the PIN; the
// other two fill number, dates and amounts instead, with missing amounts taken as 0. The model is
// trimmed and padded before it is compared, so a stored '1' counts as '01'. A NULL CT-e type or
// service type is treated as 0 and lets the rows through.
QString SqlTagsCTeInfNFe() {
    // The lateral part works out ret once per document: not model 55, layout 'old' and
    // retirada_diferente equal to 1. Only then are the sender's address columns filled. The sender
    // is left joined, so a CT-e without one still returns its documents.
    return comLayout(R"(
SELECT CASE WHEN d.modelo = '55' THEN d.chave_acesso END AS "chave_156",
       CASE WHEN d.modelo = '55' THEN d.pin END AS "pin_157",
       CASE WHEN d.modelo <> '55' THEN d.modelo END AS "mod_605",
       CASE WHEN d.modelo <> '55' THEN d.serie END AS "serie_132",
       CASE WHEN d.modelo <> '55' THEN d.numero_documento::varchar END AS "nDoc_133",
       CASE WHEN d.modelo <> '55' THEN to_char(d.data_emissao, 'YYYY-MM-DD') END AS "dEmi_134",
       CASE WHEN d.modelo <> '55' THEN xelpa_nfe.tx2_valor(coalesce(d.base_icms, 0)) END AS "vBC_135",
       CASE WHEN d.modelo <> '55' THEN xelpa_nfe.tx2_valor(coalesce(d.valor_icms, 0)) END AS "vICMS_136",
       CASE WHEN d.modelo <> '55' THEN xelpa_nfe.tx2_valor(coalesce(d.base_icms_st, 0)) END AS "vBCST_137",
       CASE WHEN d.modelo <> '55' THEN xelpa_nfe.tx2_valor(coalesce(d.valor_icms_st, 0)) END AS "vST_138",
       CASE WHEN d.modelo <> '55' THEN xelpa_nfe.tx2_valor(coalesce(d.valor_produtos, 0)) END AS "vProd_139",
       CASE WHEN d.modelo <> '55' THEN xelpa_nfe.tx2_valor(coalesce(d.valor_total, 0)) END AS "vNF_140",
       CASE WHEN d.modelo <> '55' THEN d.cfop::varchar END AS "nCFOP_141",
       CASE WHEN ret THEN r.cnpj END AS "cnpj_145", CASE WHEN ret THEN r.nome END AS "xNome_147",
       CASE WHEN ret THEN r.endereco END AS "xLgr_148", CASE WHEN ret THEN r.numero END AS "nro_149",
       CASE WHEN ret THEN r.bairro END AS "xBairro_151", CASE WHEN ret THEN r.cmun END AS "cMun_152",
       CASE WHEN ret THEN r.cidade END AS "xMun_153", CASE WHEN ret THEN r.uf END AS "uf_154",
       d.id_cte_documento
  FROM xelpa_fis.cte t
  JOIN (SELECT x.id_cte, lpad(trim(x.modelo), 2, '0') AS modelo, x.chave_acesso, x.pin, x.serie,
               x.numero_documento, x.data_emissao, x.base_icms, x.valor_icms, x.base_icms_st, x.valor_icms_st,
               x.valor_produtos, x.valor_total, x.cfop, x.id_cte_documento
          FROM xelpa_fis.cte_documento x) d ON d.id_cte = t.id_cte
  CROSS JOIN LATERAL (SELECT d.modelo <> '55' AND {LAYOUT} = 'old'
                             AND coalesce(t.retirada_diferente, 0) = 1 AS ret) f
  LEFT JOIN xelpa_fis.v_cte_parte r ON r.id_entidade = t.remetente_id_entidade
 WHERE t.id_cte = :ID_CTE AND d.modelo IN ('01', '04', '55')
   AND coalesce(t.tipo_cte, 0) NOT IN (1, 2) AND coalesce(t.tipo_servico, 0) NOT IN (3, 4)
 ORDER BY d.id_cte_documento)");
}

// Documents of models 00, 10 and 99, a set that shares nothing with SqlTagsCTeInfNFe, so one
// document never appears in both. The type rule differs too: type 2 is shut out there but allowed
// here. Model 99 gets the fixed text 'Outros' whatever its stored description, while the others
// show their own.
QString SqlTagsCTeInfOutros() {
    return comLayout(R"(
SELECT d.modelo AS "tpDoc_159",
       CASE WHEN d.modelo = '99' THEN 'Outros' ELSE d.descricao END AS "descOutros_160",
       d.numero_documento::varchar AS "nDoc_161", to_char(d.data_emissao, 'YYYY-MM-DD') AS "dEmi_162",
       xelpa_nfe.tx2_valor(d.valor_total) AS "vDocFisc_163", to_char(d.data_prevista, 'YYYY-MM-DD') AS "dPrev_801",
       d.id_cte_documento
  FROM xelpa_fis.cte t
  JOIN (SELECT x.id_cte, lpad(trim(x.modelo), 2, '0') AS modelo, x.descricao, x.numero_documento,
               x.data_emissao, x.valor_total, x.data_prevista, x.id_cte_documento
          FROM xelpa_fis.cte_documento x) d ON d.id_cte = t.id_cte
 WHERE t.id_cte = :ID_CTE AND d.modelo IN ('00', '10', '99')
   AND coalesce(t.tipo_cte, 0) <> 1 AND coalesce(t.tipo_servico, 0) NOT IN (3, 4)
 ORDER BY d.id_cte_documento)");
}

// The material's name wins over the name kept on the component, and the result is cut to 15
// characters: 'TAXA DE ENTREGA RURAL' becomes 'TAXA DE ENTREGA'. Type 1 is left out because its
// components come from SqlTagsCTeComplementoCompPrest.
QString SqlTagsCTeCompPrest() {
    return comLayout(R"(
SELECT substr(coalesce(m.nome, c.nome), 1, 15) AS "xNome_231", xelpa_nfe.tx2_valor(c.valor) AS "vComp_232",
       c.id_cte_componente_transporte
  FROM xelpa_fis.cte t
  JOIN xelpa_fis.cte_componente_transporte c ON c.id_cte = t.id_cte
  LEFT JOIN xelpa_mat.material m ON m.codigo_material = c.codigo_material
 WHERE t.id_cte = :ID_CTE AND coalesce(t.tipo_cte, 0) <> 1
 ORDER BY c.id_cte_componente_transporte)");
}

// The type is compared without coalesce, so a CT-e whose type is NULL returns no cargo rows,
// unlike in the document queries above. The measure's name is looked up by unit code and falls
// back to the text stored on the row.
QString SqlTagsCTeCarga() {
    return comLayout(R"(
SELECT c.codigo_unidade AS "cUnid_274", coalesce(tm.descricao, c.tipo_medida) AS "tpMed_275",
       xelpa_nfe.tx2_quantidade(c.quantidade) AS "qCarga_276", c.id_cte_carga
  FROM xelpa_fis.cte t
  JOIN xelpa_fis.cte_carga c ON c.id_cte = t.id_cte
  LEFT JOIN xelpa_fis.v_cte_tipo_medida tm ON tm.codigo = c.codigo_unidade
 WHERE t.id_cte = :ID_CTE AND t.tipo_cte IN (0, 3)
 ORDER BY c.id_cte_carga)");
}

// Insurance rows exist only for layout 'old' and types 0 and 3. Type 3 leaves the endorsement
// number NULL, and a cargo value of 0 is handed on as NULL rather than as zero.
QString SqlTagsCTeSeguro() {
    return comLayout(R"(
SELECT s.responsavel_seguro::varchar AS "respSeg_299", s.nome_seguradora AS "xSeg_300",
       s.numero_apolice AS "nApol_301", CASE WHEN t.tipo_cte = 0 THEN s.numero_averbacao END AS "nAver_302",
       xelpa_nfe.tx2_valor(nullif(s.valor_carga, 0)) AS "vCarga_675", s.id_cte_seguro
  FROM xelpa_fis.cte t
  JOIN xelpa_fis.cte_seguro s ON s.id_cte = t.id_cte
 WHERE t.id_cte = :ID_CTE AND t.tipo_cte IN (0, 3) AND {LAYOUT} = 'old'
 ORDER BY s.id_cte_seguro)");
}

// Issuers of the previous documents, found in one of two ways. If a role is set, on the CT-e's
// trip order with the lowest id or else on the CT-e itself, roles 0 to 4 pick the matching party
// and another number matches nobody. With no role, the issuer's CNPJ is read from each key: in one
// starting 35240112345678000195, characters 7 to 20 are 12345678000195. That way can return
// several issuers. Without keys there is no row.
QString SqlCTeDocAnteriorEmissor() {
    return comChaves(R"(
WITH k AS ({CHAVES}),
p AS (
  SELECT t.*, coalesce((SELECT vp.emissor_doc_anterior_papel FROM xelpa_fis.cte_viagem_pedido vp
                         WHERE vp.id_cte = t.id_cte ORDER BY vp.id_cte_viagem_pedido LIMIT 1),
                       t.emissor_doc_anterior_papel) AS papel
    FROM xelpa_fis.cte t WHERE t.id_cte = :ID_CTE)
SELECT e.cnpj AS "CNPJ_284", e.ie AS "IE_286", e.uf AS "UF_287", e.nome AS "xNome_288", e.id_entidade
  FROM p
  JOIN xelpa_fis.v_cte_parte e
    ON (p.papel IS NOT NULL AND e.id_entidade = CASE p.papel WHEN 0 THEN p.remetente_id_entidade
                                                 WHEN 1 THEN p.expedidor_id_entidade
                                                 WHEN 2 THEN p.recebedor_id_entidade
                                                 WHEN 3 THEN p.destinatario_id_entidade
                                                 WHEN 4 THEN p.tomador_id_entidade END)
    OR (p.papel IS NULL AND e.cnpj IN (SELECT substr(k.chave_acesso, 7, 14) FROM k))
 WHERE coalesce(p.tipo_servico, 0) NOT IN (3, 4) AND EXISTS (SELECT 1 FROM k)
 ORDER BY e.id_entidade)");
}

// Returns all previous keys of the CT-e, whoever issued them and whatever the service type; the
// limits on service type are in SqlCTeDocAnteriorEmissor.
QString SqlCTeDocAnterior() {
    return comChaves(R"(
SELECT k.chave_acesso AS "chCTe_1410", k.ordem FROM ({CHAVES}) k ORDER BY k.ordem)");
}

// The same keys under another id, for service type 4 only. SqlCTeDocAnteriorEmissor excludes that
// type, so the two never both return rows for one CT-e.
QString SqlTagsCTeDocMultimodal() {
    return comChaves(R"(
SELECT k.chave_acesso AS "ChCTeMultimodal_1415", k.ordem
  FROM ({CHAVES}) k
 WHERE EXISTS (SELECT 1 FROM xelpa_fis.cte t WHERE t.id_cte = :ID_CTE AND t.tipo_servico = 4)
 ORDER BY k.ordem)");
}

// Only type 1 returns rows. Group 0 gives one row per complement with its key in chave_467; group
// 1 adds the key held on the CT-e itself in chCTE_1414, with 0 where the complement's id would be.
// Sorting by group first keeps that row last in spite of its 0. The version test uses the leading
// digits alone: '4.00' gives 4 and passes, '3.00' gives 3, and a text without leading digits gives
// 0.
QString SqlTagsCTeComplemento() {
    return comLayout(R"(
SELECT q."chave_467", q."chCTE_1414", q.id_cte_complemento
  FROM (SELECT c.chave_acesso_complementado AS "chave_467", NULL::varchar AS "chCTE_1414", c.id_cte_complemento,
               0 AS grupo
          FROM xelpa_fis.cte t JOIN xelpa_fis.cte_complemento c ON c.id_cte = t.id_cte
         WHERE t.id_cte = :ID_CTE AND t.tipo_cte = 1
        UNION ALL
        SELECT NULL, t.chave_cte_complementado, 0, 1
          FROM xelpa_fis.cte t
         WHERE t.id_cte = :ID_CTE AND t.tipo_cte = 1
           AND coalesce(substring(t.versao_modal FROM '^\s*(\d+)')::int, 0) >= 4) q
 ORDER BY q.grupo, q.id_cte_complemento)");
}

// Run once per complement, with the id_cte_complemento that SqlTagsCTeComplemento returned. It
// does not look at the CT-e, since the type was already tested there.
QString SqlTagsCTeComplementoCompPrest() {
    return comLayout(R"(
SELECT coalesce(m.nome, c.nome) AS "xNome_471", xelpa_nfe.tx2_valor(c.valor) AS "vComp_472",
       c.id_cte_complemento_componente
  FROM xelpa_fis.cte_complemento_componente c
  LEFT JOIN xelpa_mat.material m ON m.codigo_material = c.codigo_material
 WHERE c.id_cte_complemento = :ID_CTE_COMPLEMENTO
 ORDER BY c.id_cte_complemento_componente)");
}

// Padding to 14 restores leading zeros lost in storage: 1234567000195 becomes 01234567000195. Like
// the insurance, the toll vouchers are given only for layout 'old' and types 0 and 3.
QString SqlTagsCTeValePedagio() {
    return comLayout(R"(
SELECT lpad(xelpa_nfe.tx2_digitos(v.cnpj_fornecedor), 14, '0') AS "CNPJForn_1002",
       v.numero_compra AS "nCompra_1003",
       lpad(xelpa_nfe.tx2_digitos(v.cnpj_responsavel), 14, '0') AS "CNPJPg_1004", v.id_cte_vale_pedagio
  FROM xelpa_fis.cte t
  JOIN xelpa_fis.cte_vale_pedagio v ON v.id_cte = t.id_cte
 WHERE t.id_cte = :ID_CTE AND t.tipo_cte IN (0, 3) AND {LAYOUT} = 'old'
 ORDER BY v.id_cte_vale_pedagio)");
}

// One row shape serves both cases. Layout 'old' fills the vehicle columns, and the owner's columns
// only when the owner type is 'T', with a CPF padded to 11 for 'F' or a CNPJ padded to 14 for 'J'.
// In the other layouts those stay NULL and the plate goes out as a labelled text, 'PLACA' and its
// value.
QString SqlTagsCTeVeiculos() {
    // The inner query picks the four vehicles with the lowest ids, and only then does the outer
    // one reorder them. A wheel type of '00' or NULL gives tpVeic_339 '1', which sorts first:
    // vehicles 10 with '03' and 11 with '00' come out as 11, 10. In the newer layouts the column
    // is NULL throughout, so the order is by id.
    return comLayout(R"(
SELECT q.* FROM (
  SELECT CASE WHEN old THEN v.codigo_interno END AS "cInt_332",
         CASE WHEN old THEN lpad(v.renavam, 9, '0') END AS "renavam_333",
         CASE WHEN old THEN v.placa_veiculo END AS "placa_334",
         CASE WHEN old THEN round(coalesce(v.tara, 0))::varchar END AS "tara_335",
         CASE WHEN old THEN round(coalesce(v.capacidade_kg, 0))::varchar END AS "capKG_336",
         CASE WHEN old THEN round(coalesce(v.capacidade_m3, 0))::varchar END AS "capM3_337",
         CASE WHEN old THEN v.tipo_proprietario END AS "tpProp_338",
         CASE WHEN old THEN CASE WHEN coalesce(v.tipo_rodado, '00') = '00' THEN '1' ELSE '0' END END
           AS "tpVeic_339",
         CASE WHEN old THEN coalesce(v.tipo_rodado, '00') END AS "tpRod_340",
         CASE WHEN old THEN coalesce(v.tipo_carroceria, '00') END AS "tpCar_341",
         CASE WHEN old THEN v.uf END AS "uf_342",
         CASE WHEN old AND terceiro AND v.tipo_pessoa_proprietario = 'F'
              THEN lpad(xelpa_nfe.tx2_digitos(v.proprietario_cpf_cnpj), 11, '0') END AS "CPF_344",
         CASE WHEN old AND terceiro AND v.tipo_pessoa_proprietario = 'J'
              THEN lpad(xelpa_nfe.tx2_digitos(v.proprietario_cpf_cnpj), 14, '0') END AS "CNPJ_345",
         CASE WHEN old AND terceiro THEN lpad(v.rntrc_proprietario, 8, '0') END AS "RNTRC_346",
         CASE WHEN old AND terceiro THEN v.proprietario_nome END AS "xNome_347",
         CASE WHEN old AND terceiro THEN
           CASE WHEN upper(trim(v.proprietario_ie)) = 'ISENTO' THEN 'ISENTO'
                ELSE xelpa_nfe.tx2_digitos(v.proprietario_ie) END END AS "IE_348",
         CASE WHEN old AND terceiro THEN v.uf_proprietario END AS "UF_349",
         CASE WHEN old AND terceiro THEN '2' END AS "tpProp_350",
         CASE WHEN NOT old THEN 'PLACA' END AS "xCampo_89",
         CASE WHEN NOT old THEN v.placa_veiculo END AS "xTexto_90",
         v.id_cte_veiculo
    FROM xelpa_fis.cte t
    JOIN xelpa_fis.cte_veiculo v ON v.id_cte = t.id_cte
    CROSS JOIN LATERAL (SELECT {LAYOUT} = 'old' AS old, v.tipo_proprietario = 'T' AS terceiro) f
   WHERE t.id_cte = :ID_CTE AND t.tipo_cte IN (0, 3)
   ORDER BY v.id_cte_veiculo
   LIMIT 4) q
 ORDER BY q."tpVeic_339" DESC NULLS LAST, q.id_cte_veiculo)");
}

// Follows the vehicles' scheme: name and CPF for layout 'old', otherwise a text labelled
// 'MOTORISTA' in the same xCampo_89 and xTexto_90 columns. There is no limit on the number of
// drivers.
QString SqlTagsCTeMotoristas() {
    return comLayout(R"(
SELECT CASE WHEN old THEN m.nome END AS "xNome_354",
       CASE WHEN old THEN lpad(xelpa_nfe.tx2_digitos(m.cpf), 11, '0') END AS "CPF_355",
       CASE WHEN NOT old THEN 'MOTORISTA' END AS "xCampo_89",
       CASE WHEN NOT old THEN m.nome END AS "xTexto_90",
       m.id_cte_motorista
  FROM xelpa_fis.cte t
  JOIN xelpa_fis.cte_motorista m ON m.id_cte = t.id_cte
  CROSS JOIN LATERAL (SELECT {LAYOUT} = 'old' AS old) f
 WHERE t.id_cte = :ID_CTE AND t.tipo_cte IN (0, 3)
 ORDER BY m.id_cte_motorista)");
}

// Roles 0 to 3 point to one of the CT-e's own parties; another value, or NULL, means the separate
// payer entity. The entity is left joined, so an existing CT-e returns its row even without a
// payer. The addresses of type 'FA' that are not blank are joined by commas in id order, and
// emails is NULL when there are none.
QString SqlEnvEmailCTe() {
    return QStringLiteral(R"(
SELECT CASE t.tomador_papel WHEN 0 THEN 'Remetente' WHEN 1 THEN 'Expedidor' WHEN 2 THEN 'Recebedor'
            WHEN 3 THEN 'Destinatario' ELSE 'Tomador' END AS parte,
       e.id_entidade, e.nome,
       (SELECT string_agg(trim(m.email), ',' ORDER BY m.id_entidade_email)
          FROM xelpa_ven.entidade_email m
         WHERE m.id_entidade = e.id_entidade AND m.tipo_mail = 'FA' AND trim(m.email) <> '') AS emails
  FROM xelpa_fis.cte t
  LEFT JOIN xelpa_ven.entidade e
    ON e.id_entidade = CASE t.tomador_papel WHEN 0 THEN t.remetente_id_entidade
                                            WHEN 1 THEN t.expedidor_id_entidade
                                            WHEN 2 THEN t.recebedor_id_entidade
                                            WHEN 3 THEN t.destinatario_id_entidade
                                            ELSE t.tomador_id_entidade END
 WHERE t.id_cte = :ID_CTE)");
}

} // namespace edocs::tx2
