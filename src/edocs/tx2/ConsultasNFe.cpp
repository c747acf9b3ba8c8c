/*
 * Builds the SQL text for one NF-e: header, items with their detail groups, billing, export,
 * notes, payment and intermediary. Nothing is executed here; callers bind the named parameters.
 * The header query is generated from a table of field identifiers, and CamposCabecalhoNFe exposes
 * the same table, so names and columns stay in step. The detail queries of an item take the
 * ID_ITEM_NOTA that the item query returns as its last column. The two payment queries share a
 * clause that tells which technical notes are in force, and they read the same intermediary
 * parameters as the YB query.
 */
#include "edocs/tx2/ConsultasNFe.h"

namespace edocs::tx2 {

namespace {

// The header's layout identifiers, in the layout's order; xelpa_nfe.vw_nfe2 has a column of each
// name in lower case (but the printer and the hash, which the query itself gives, and the CSRT's id,
// named id_resp_tecnico_zd08).
const char* const kCabecalho[] = {"versao_A02",
                                  "ID_A03",
                                  "cUF_B02",
                                  "cNF_B03",
                                  "natOp_B04",
                                  "indPag_B05",
                                  "mod_B06",
                                  "serie_B07",
                                  "nNF_B08",
                                  "dEmi_B09",
                                  "dhEmi_B09",
                                  "dSaiEnt_B10",
                                  "dhSaiEnt_B10",
                                  "hSaiEnt_B10a",
                                  "tpNF_B11",
                                  "cMunFG_B12",
                                  "tpImp_B21",
                                  "tpEmis_B22",
                                  "cDV_B23",
                                  "tpAmb_B24",
                                  "finNFe_B25",
                                  "indFinal_B25a",
                                  "indPres_B25b",
                                  "indIntermed_b25c",
                                  "procEmi_B26",
                                  "verProc_B27",
                                  "dhCont_B28",
                                  "xJust_B29",
                                  "CNPJ_C02",
                                  "CPF_C02a",
                                  "xNome_C03",
                                  "xFant_C04",
                                  "xLgr_C06",
                                  "nro_C07",
                                  "xCpl_C08",
                                  "xBairro_C09",
                                  "cMun_C10",
                                  "xMun_C11",
                                  "UF_C12",
                                  "CEP_C13",
                                  "cPais_C14",
                                  "xPais_C15",
                                  "fone_C16",
                                  "IE_C17",
                                  "IEST_C18",
                                  "CRT_C21",
                                  "CNPJ_E02",
                                  "CPF_E03",
                                  "idEstrangeiro_E03a",
                                  "xNome_E04",
                                  "indIEDest_E16a",
                                  "xLgr_E06",
                                  "nro_E07",
                                  "xCpl_E08",
                                  "xBairro_E09",
                                  "cMun_E10",
                                  "xMun_E11",
                                  "UF_E12",
                                  "CEP_E13",
                                  "cPais_E14",
                                  "xPais_E15",
                                  "fone_E16",
                                  "IE_E17",
                                  "ISUF_E18",
                                  "email_E19",
                                  "vBC_W03",
                                  "vICMS_W04",
                                  "vICMSDeson_W04a",
                                  "vBCST_W05",
                                  "vST_W06",
                                  "vFCPST_W06a",
                                  "vFCPSTRet_W06b",
                                  "qBCMono_W06b1",
                                  "vICMSMono_W06c",
                                  "qBCMonoReten_W06c1",
                                  "vICMSMonoReten_W06d",
                                  "qBCMonoRet_W06d1",
                                  "vICMSMonoRet_W06e",
                                  "vProd_W07",
                                  "vFrete_W08",
                                  "vSeg_W09",
                                  "vDesc_W10",
                                  "vII_W11",
                                  "vIPI_W12",
                                  "vIPIDevol_W12a",
                                  "vPIS_W13",
                                  "vCOFINS_W14",
                                  "vOutro_W15",
                                  "vNF_W16",
                                  "vTotTrib_W16a",
                                  "modFrete_X02",
                                  "CNPJ_X04",
                                  "CPF_X05",
                                  "xNome_X06",
                                  "IE_X07",
                                  "xEnder_X08",
                                  "xMun_X09",
                                  "UF_X10",
                                  "placa_X19",
                                  "UF_X20",
                                  "RNTC_X21",
                                  "placa_X23",
                                  "UF_X24",
                                  "qVol_X27",
                                  "esp_X28",
                                  "marca_X29",
                                  "pesoL_X31",
                                  "pesoB_X32",
                                  "nLacre_X34",
                                  "infAdFisco_Z02",
                                  "infCpl_Z03",
                                  "impressora",
                                  "idDest_B11a",
                                  "vFCPUFDest_W04c",
                                  "vICMSUFDest_W04e",
                                  "vICMSUFRemet_W04g",
                                  "vFCP_W04h",
                                  "vServ_X12",
                                  "vBCRet_X13",
                                  "pICMSRet_X14",
                                  "vICMSRet_X15",
                                  "CFOP_X16",
                                  "cMunFG_X17",
                                  "CNPJ_ZD02",
                                  "XCONTATO_ZD04",
                                  "EMAIL_ZD05",
                                  "FONE_ZD06",
                                  "idCSRT_ZD08",
                                  "hashCSRT_ZD09",
                                  "id_nota"};

// The carrier's identification and vehicles, left out when the company does not send them for an
// operation between two municipalities.
const char* const kTransportador[] = {"CNPJ_X04",   "CPF_X05",  "xNome_X06", "IE_X07",
                                      "xEnder_X08", "xMun_X09", "UF_X10",    "placa_X19",
                                      "UF_X20",     "RNTC_X21", "placa_X23", "UF_X24"};

// The match is exact and case-sensitive, so the name must be spelled as in kCabecalho; SqlTagsNFe
// passes it that way, before any change to upper case.
bool ehTransportador(const QString& campo) {
    for (const char* t : kTransportador)
        if (campo == QLatin1String(t))
            return true;
    return false;
}

// Turns one identifier into a select expression, trying the special forms first and falling back
// to the plain view column. The alias is quoted because PostgreSQL would otherwise fold it to
// lower case: cUF_B02 becomes V.cuf_b02 with the alias CUF_B02.
QString coluna(const QString& campo) {
    const QString nome = QLatin1Char('"') + campo.toUpper() + QLatin1Char('"');
    const QString vista = QStringLiteral("V.") + campo.toLower();
    // The printer is bound by the caller, and the cast gives the parameter a type, which a bare
    // placeholder in a select list lacks.
    if (campo == u"impressora")
        return QStringLiteral("CAST(:IMPRESSORA_EDOC AS varchar) ") + nome;
    // The technical manager's CSRT goes only while its technical note is in force.
    if (campo == u"idCSRT_ZD08" || campo == u"hashCSRT_ZD09") {
        // The view names the id's column differently, so the lower-case rule above cannot serve
        // it; the hash is a bound parameter and not a view column.
        const QString valor = campo == u"idCSRT_ZD08" ? QStringLiteral("V.ID_RESP_TECNICO_ZD08")
                                                      : QStringLiteral("CAST(:HASHCSRT AS varchar)");
        // Id and hash pass through the same condition, so a note that is not in force makes both
        // Null, as the CASE has no ELSE. The note is tested for the company and model of the
        // invoice's own row.
        return QStringLiteral(
                   "CASE WHEN xelpa_pdv.nota_tecnica_vigente('2020.005', V.CODIGO_EMPRESA, V.MOD_B06, "
                   "1.20, :AMBIENTE) THEN ") +
               valor + QStringLiteral(" END ") + nome;
    }
    // Null goes out only when both flags are 1; a Null INTERMUNICIPAL or a switch of 0 leads to
    // ELSE and keeps the view's value. modFrete_X02 and qVol_X27 are not in kTransportador, so the
    // switch does not touch them.
    if (ehTransportador(campo))
        return QStringLiteral("CASE WHEN :NAO_ENVIA_TRANSP = 1 AND V.INTERMUNICIPAL = 1 THEN NULL ELSE ") +
               vista + QStringLiteral(" END ") + nome;
    return vista + QLatin1Char(' ') + nome;
}

} // namespace

// Gives the header's names in the upper case and order of the aliases in SqlTagsNFe, so entry i
// names column i of that result, the last being ID_NOTA. An identifier added to kCabecalho reaches
// both functions at once.
const QStringList& CamposCabecalhoNFe() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; C++ guarantees that concurrent first calls build it once.
    static const QStringList campos = [] {
        QStringList l;
        for (const char* c : kCabecalho)
            l.append(QString::fromLatin1(c).toUpper());
        return l;
    }();
    return campos;
}

// The generated text needs :ID_NOTA, :IMPRESSORA_EDOC, :AMBIENTE, :HASHCSRT and :NAO_ENVIA_TRANSP.
// Two of them are repeated: :AMBIENTE in both CSRT columns and :NAO_ENVIA_TRANSP in the twelve
// carrier columns.
QString SqlTagsNFe() {
    QStringList colunas;
    // The table's own spelling goes into coluna because the special cases compare against it; in
    // upper case the printer, the CSRT fields and some carrier fields would miss theirs.
    for (const char* c : kCabecalho)
        colunas.append(coluna(QString::fromLatin1(c)));
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(",\n       ")) +
           QStringLiteral("\n  FROM XELPA_NFE.VW_NFE2 V\n WHERE V.ID_NOTA = :ID_NOTA");
}

// The lateral S decides the ICMS columns once per item. With a Null regime taken as 3, '010' gives
// origin '0', situation '10' and both the tax and the ST columns, while '060' fills neither set.
// With regime 1, '201' goes to CSOSN and fills the ST columns alone; '900' fills both. An item
// without a number gets its row_number, and Nulls sort last, so 1, 2 and Null become 1, 2 and 3.
// Freight, insurance, discount and other charges of 0 become Null. The NULL::varchar columns keep
// their names in the result without a value.
QString SqlTagsNFeItem() {
    // A normal issuer's cst_icms is origin and situation ("051"); a Simples Nacional issuer's (CRT 1)
    // is its CSOSN ("900").
    return QStringLiteral(R"(
SELECT coalesce(I.NUMERO_ITEM, row_number() OVER (ORDER BY I.NUMERO_ITEM, I.ID_ITEM_NOTA))::text "NITEM_H02",
       I.CODIGO_PRODUTO "CPROD_I02", coalesce(I.EAN, 'SEM GTIN') "CEAN_I03", NULL::varchar "CBARRA_I03A",
       I.DESCRICAO "XPROD_I04", I.NCM "NCM_I05", I.CEST "CEST_I05C", NULL::varchar "INDESCALA_I05D",
       NULL::varchar "CNPJFAB_I05E", NULL::varchar "CBENEF_I05F", NULL::varchar "EXTIPI_I06",
       I.CFOP::text "CFOP_I08", I.UNIDADE_MEDIDA "UCOM_I09", xelpa_nfe.tx2_quantidade(I.QUANTIDADE) "QCOM_I10",
       to_char(I.VALOR_UNITARIO, 'FM99999999990.0000000000') "VUNCOM_I10A",
       xelpa_nfe.tx2_valor(I.VALOR_PRODUTO) "VPROD_I11", coalesce(I.EAN, 'SEM GTIN') "CEANTRIB_I12",
       NULL::varchar "CBARRATRIB_I71", coalesce(I.UNIDADE_TRIBUTAVEL, I.UNIDADE_MEDIDA) "UTRIB_I13",
       xelpa_nfe.tx2_quantidade(I.QUANTIDADE) "QTRIB_I14",
       to_char(I.VALOR_UNITARIO, 'FM99999999990.0000000000') "VUNTRIB_I14A",
       xelpa_nfe.tx2_valor(nullif(I.VALOR_FRETE, 0)) "VFRETE_I15", xelpa_nfe.tx2_valor(nullif(I.VALOR_SEGURO, 0)) "VSEG_I16",
       xelpa_nfe.tx2_valor(nullif(I.VALOR_DESCONTO, 0)) "VDESC_I17",
       xelpa_nfe.tx2_valor(nullif(I.VALOR_OUTRAS, 0)) "VOUTRO_I17A", '1'::text "INDTOT_I17B",
       NULL::varchar "PDEVOL_UA02", NULL::varchar "VIPIDEVOL_UA04", I.INFORMACOES_ADICIONAIS "INFADPROD_V01",
       CASE WHEN S.SIMPLES THEN coalesce(I.ORIGEM_MERCADORIA, 0)::text ELSE substr(I.CST_ICMS, 1, 1) END "ORIG_N11",
       CASE WHEN NOT S.SIMPLES THEN substr(I.CST_ICMS, 2, 2) END "CST_N12",
       CASE WHEN S.TRIBUTADO THEN '3' END "MODBC_N13",
       CASE WHEN S.TRIBUTADO THEN xelpa_nfe.tx2_valor(coalesce(I.BASE_ICMS, 0)) END "VBC_N15",
       CASE WHEN S.TRIBUTADO THEN xelpa_nfe.tx2_taxa(coalesce(I.ALIQUOTA_ICMS, 0)) END "PICMS_N16",
       CASE WHEN S.TRIBUTADO THEN xelpa_nfe.tx2_valor(coalesce(I.VALOR_ICMS, 0)) END "VICMS_N17",
       NULL::varchar "VBCFCP_N17A", NULL::varchar "PFCP_N17B", NULL::varchar "VFCP_N17C",
       NULL::varchar "VBCFCPST_N23A", NULL::varchar "PFCPST_N23B", NULL::varchar "VFCPST_N23D",
       NULL::varchar "PST_N26A", NULL::varchar "VICMSSUBSTITUTO_N26B", NULL::varchar "VBCFCPSTRET_N27A",
       NULL::varchar "PFCPSTRET_N27B", NULL::varchar "VFCPSTRET_N27D", NULL::varchar "VICMSDESON_N28A",
       NULL::varchar "QBCMONO_N37A", NULL::varchar "ADREMICMS_N38", NULL::varchar "VICMSMONO_N39",
       CASE WHEN S.ST THEN '4' END "MODBCST_N18", NULL::varchar "PMVAST_N19",
       CASE WHEN S.ST THEN xelpa_nfe.tx2_valor(coalesce(I.BASE_ICMS_ST, 0)) END "VBCST_N21",
       CASE WHEN S.ST THEN xelpa_nfe.tx2_taxa(coalesce(I.ALIQUOTA_ICMS_ST, 0)) END "PICMSST_N22",
       CASE WHEN S.ST THEN xelpa_nfe.tx2_valor(coalesce(I.VALOR_ICMS_ST, 0)) END "VICMSST_N23",
       NULL::varchar "QBCMONORETEN_N39A", NULL::varchar "ADREMICMSRETEN_N40", NULL::varchar "VICMSMONORETEN_N41",
       NULL::varchar "PREDADREM_N47", NULL::varchar "MOTREDADREM_N48", NULL::varchar "PREDBC_N14",
       NULL::varchar "PREDBCST_N20", NULL::varchar "MOTDESICMS_N28", NULL::varchar "INDDEDUZDESON_N28B",
       NULL::varchar "CBENEFRBC_N14A", NULL::varchar "VICMSOP_N16A", NULL::varchar "PDIF_N16B",
       NULL::varchar "VICMSDIF_N16C", NULL::varchar "VICMSMONOOP_N41A", NULL::varchar "PDIF_N42",
       NULL::varchar "VICMSMONODIF_N43", NULL::varchar "VBCSTRET_N26", NULL::varchar "VICMSSTRET_N27",
       NULL::varchar "VBCSTDEST_N31", NULL::varchar "VICMSSTDEST_N32", NULL::varchar "VICMSDESON_N27A",
       NULL::varchar "QBCMONORET_N43A", NULL::varchar "ADREMICMSRET_N44", NULL::varchar "VICMSMONORET_N45",
       CASE WHEN S.SIMPLES THEN I.CST_ICMS END "CSOSN_N12A", NULL::varchar "PCREDSN_N29",
       NULL::varchar "VCREDICMSSN_N30",
       CASE WHEN I.CST_IPI IS NOT NULL THEN '999' END "CENQ_O06", I.CST_IPI "CST_O09",
       CASE WHEN I.CST_IPI IN ('00', '49', '50', '99') THEN xelpa_nfe.tx2_valor(coalesce(I.BASE_IPI, 0)) END "VBC_O10",
       CASE WHEN I.CST_IPI IN ('00', '49', '50', '99') THEN xelpa_nfe.tx2_taxa(coalesce(I.ALIQUOTA_IPI, 0)) END "PIPI_O13",
       CASE WHEN I.CST_IPI IN ('00', '49', '50', '99') THEN xelpa_nfe.tx2_valor(coalesce(I.VALOR_IPI, 0)) END "VIPI_O14",
       CASE WHEN I.VALOR_II IS NOT NULL THEN xelpa_nfe.tx2_valor(I.VALOR_PRODUTO) END "VBC_P02",
       CASE WHEN I.VALOR_II IS NOT NULL THEN '0.00' END "VDESPADU_P03",
       xelpa_nfe.tx2_valor(I.VALOR_II) "VII_P04", CASE WHEN I.VALOR_II IS NOT NULL THEN '0.00' END "VIOF_P05",
       I.CST_PIS "CST_Q06",
       CASE WHEN I.CST_PIS IN ('01', '02') THEN xelpa_nfe.tx2_valor(coalesce(I.BASE_PIS, 0)) END "VBC_Q07",
       CASE WHEN I.CST_PIS IN ('01', '02') THEN xelpa_nfe.tx2_taxa(coalesce(I.ALIQUOTA_PIS, 0)) END "PPIS_Q08",
       CASE WHEN I.CST_PIS IN ('01', '02') THEN xelpa_nfe.tx2_valor(coalesce(I.VALOR_PIS, 0)) END "VPIS_Q09",
       NULL::varchar "QBCPROD_Q10", NULL::varchar "VALIQPROD_Q11",
       I.CST_COFINS "CST_S06",
       CASE WHEN I.CST_COFINS IN ('01', '02') THEN xelpa_nfe.tx2_valor(coalesce(I.BASE_COFINS, 0)) END "VBC_S07",
       CASE WHEN I.CST_COFINS IN ('01', '02') THEN xelpa_nfe.tx2_taxa(coalesce(I.ALIQUOTA_COFINS, 0)) END "PCOFINS_S08",
       CASE WHEN I.CST_COFINS IN ('01', '02') THEN xelpa_nfe.tx2_valor(coalesce(I.VALOR_COFINS, 0)) END "VCOFINS_S11",
       NULL::varchar "QBCPROD_S09", NULL::varchar "VALIQPROD_S10",
       NULL::varchar "CPRODANP_L102", NULL::varchar "UFCONS_L120",
       CASE WHEN I.VALOR_TRIBUTOS > 0 THEN xelpa_nfe.tx2_valor(I.VALOR_TRIBUTOS) END "VTOTTRIB_M02",
       NULL::varchar "UFCONS_LA06", NULL::varchar "CPRODANP_LA02", NULL::varchar "DESCANP_LA03",
       NULL::varchar "PBIO_LA17", NULL::varchar "NRECOPI_LB01", NULL::varchar "VBCUFDEST_NA03",
       NULL::varchar "VBCFCPUFDEST_NA04", NULL::varchar "PFCPUFDEST_NA05", NULL::varchar "PICMSUFDEST_NA07",
       NULL::varchar "PICMSINTER_NA09", NULL::varchar "PICMSINTERPART_NA11", NULL::varchar "VFCPUFDEST_NA13",
       NULL::varchar "VICMSUFDEST_NA15", NULL::varchar "VICMSUFREMET_NA17", NULL::varchar "XPED_I30",
       NULL::varchar "NITEMPED_I31", NULL::varchar "XPED_I60", NULL::varchar "NITEMPED_I61",
       I.ID_ITEM_NOTA "ID_ITEM_NOTA"
  FROM XELPA_NFE.ITEM_NOTA I
  JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL
  JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 CROSS JOIN LATERAL (
   SELECT coalesce(E.REGIME_TRIBUTARIO, 3) = 1 AS SIMPLES,
          CASE WHEN coalesce(E.REGIME_TRIBUTARIO, 3) = 1 THEN I.CST_ICMS = '900'
               ELSE substr(I.CST_ICMS, 2, 2) IN ('00', '10', '20', '51', '70', '90') END AS TRIBUTADO,
          CASE WHEN coalesce(E.REGIME_TRIBUTARIO, 3) = 1 THEN I.CST_ICMS IN ('201', '202', '203', '900')
               ELSE substr(I.CST_ICMS, 2, 2) IN ('10', '30', '70', '90') END AS ST) S
 WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
 ORDER BY I.NUMERO_ITEM, I.ID_ITEM_NOTA)");
}

// ORDER BY with LIMIT 1 picks the declaration with the lowest ID_ITEM_NOTA_DI, so an item has at
// most one row. SqlTagsNFeItemDIAdicoes finds the same declaration with min; if one rule changes
// the other must follow, or additions would appear under a declaration that is not theirs.
QString SqlTagsNFeItemDI() {
    return QStringLiteral(R"(
SELECT D.NUMERO_DI "NDI_I19", to_char(D.DATA_DI, 'YYYY-MM-DD') "DDI_I20", D.LOCAL_DESEMBARACO "XLOCDESEMB_I21",
       D.UF_DESEMBARACO "UFDESEMB_I22", D.UF_TERCEIRO "UFTERCEIRO_I23E",
       to_char(D.DATA_DESEMBARACO, 'YYYY-MM-DD') "DDESEMB_I23", D.VIA_TRANSPORTE::text "TPVIATRANSP_I23A",
       xelpa_nfe.tx2_valor(D.VALOR_AFRMM) "VAFRMM_I23B", D.TIPO_INTERMEDIO::text "TPINTERMEDIO_I23C",
       D.CNPJ_ADQUIRENTE "CNPJ_I23D", D.CPF_ADQUIRENTE "CPF_I23D1", D.CODIGO_EXPORTADOR "CEXPORTADOR_I24",
       D.ID_ITEM_NOTA "ID_ITEM_NOTA"
  FROM XELPA_NFE.ITEM_NOTA_DI D
 WHERE D.ID_ITEM_NOTA = :ID_ITEM_NOTA
 ORDER BY D.ID_ITEM_NOTA_DI
 LIMIT 1)");
}

// For an item without a declaration min returns Null, the comparison is not true and no addition
// comes back. The addition's id is the last sort term, which settles rows with equal number and
// sequence.
QString SqlTagsNFeItemDIAdicoes() {
    // The additions of the declaration that is written (the item's first).
    return QStringLiteral(R"(
SELECT A.NUMERO_ADICAO::text "NADICAO_I26", A.SEQUENCIA::text "NSEQADIC_I27", A.CODIGO_FABRICANTE "CFABRICANTE_I28",
       xelpa_nfe.tx2_valor(A.VALOR_DESCONTO) "VDESCDI_I29", A.NUMERO_DRAWBACK "NDRAW_I29A",
       A.ID_ITEM_NOTA_DI_ADICAO "CHAVE"
  FROM XELPA_NFE.ITEM_NOTA_DI_ADICAO A
 WHERE A.ID_ITEM_NOTA_DI = (SELECT min(D.ID_ITEM_NOTA_DI) FROM XELPA_NFE.ITEM_NOTA_DI D
                             WHERE D.ID_ITEM_NOTA = :ID_ITEM_NOTA)
 ORDER BY A.NUMERO_ADICAO, A.SEQUENCIA, A.ID_ITEM_NOTA_DI_ADICAO)");
}

// An item can have more than one row here, as nothing limits the result, and each carries the
// item's id as its key. The percentage goes through tx2_taxa and the amount through tx2_valor, as
// in the item query.
QString SqlTagsNFeItemCredPresumido() {
    return QStringLiteral(R"(
SELECT C.CODIGO "CCREDPRESUMIDO_I05H", xelpa_nfe.tx2_taxa(C.PERCENTUAL) "PCREDPRESUMIDO_I05I",
       xelpa_nfe.tx2_valor(C.VALOR) "VCREDPRESUMIDO_I05J", C.ID_ITEM_NOTA "ID_ITEM_NOTA"
  FROM XELPA_NFE.ITEM_NOTA_CREDITO_PRESUMIDO C
 WHERE C.ID_ITEM_NOTA = :ID_ITEM_NOTA)");
}

// The parameter is :ID_NOTA although it is compared with ID_NOTA_FISCAL: this group reuses the
// header's parameter name, while the item and payment queries call it :ID_NOTA_FISCAL. A Null
// discount is taken as 0 before formatting; the original and net amounts get no such default.
QString SqlTagsNFeFatura() {
    return QStringLiteral(R"(
SELECT F.NUMERO_FATURA "NFAT_Y03", xelpa_nfe.tx2_valor(F.VALOR_ORIGINAL) "VORIG_Y04",
       xelpa_nfe.tx2_valor(coalesce(F.VALOR_DESCONTO, 0)) "VDESC_Y05", xelpa_nfe.tx2_valor(F.VALOR_LIQUIDO) "VLIQ_Y06",
       F.ID_NOTA_FISCAL "CHAVE"
  FROM XELPA_NFE.NOTA_FISCAL_FATURA F
 WHERE F.ID_NOTA_FISCAL = :ID_NOTA)");
}

// Number, due date and amount are taken from VW_FATURA2 with no formatting here, so their written
// form is decided by the view.
QString SqlTagsNFeDuplicatas() {
    return QStringLiteral(R"(
SELECT D.NDUP "NDUP_Y08", D.DVENC "DVENC_Y09", D.VDUP "VDUP_Y10", D.ID_NOTA_FISCAL "CHAVE"
  FROM XELPA_NFE.VW_FATURA2 D
 WHERE D.ID_NOTA_FISCAL = :ID_NOTA
 ORDER BY D.NDUP)");
}

// The same two stored values go to different fields by version: with '4.00' UFSAIDAPAIS_ZA02 and
// XLOCEXPORTA_ZA03 are filled and the other pair is Null; with '3.10' it is the reverse. The joins
// to the invoice and to its company's parameters serve to find that version. They are inner joins,
// so a company without a parameters row yields nothing.
QString SqlTagsNFeExportacao() {
    // Layout 4.00 names the place of exit and of export; the earlier ones the place of shipment.
    return QStringLiteral(R"(
SELECT CASE WHEN P.VERSAO_XML NOT LIKE '4%' THEN X.UF_EMBARQUE END "UFEMBARQ_ZA02",
       CASE WHEN P.VERSAO_XML LIKE '4%' THEN X.UF_EMBARQUE END "UFSAIDAPAIS_ZA02",
       CASE WHEN P.VERSAO_XML NOT LIKE '4%' THEN X.LOCAL_EMBARQUE END "XLOCEMBARQ_ZA03",
       CASE WHEN P.VERSAO_XML LIKE '4%' THEN X.LOCAL_EMBARQUE END "XLOCEXPORTA_ZA03",
       X.ID_NOTA_FISCAL "CHAVE"
  FROM XELPA_NFE.NOTA_FISCAL_EXPORTACAO X
  JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = X.ID_NOTA_FISCAL
  JOIN XELPA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE X.ID_NOTA_FISCAL = :ID_NOTA
 ORDER BY X.ORDEM)");
}

// Each row is a pair of field name and text, and ORDEM fixes the sequence in which the pairs are
// returned.
QString SqlObsCont() {
    return QStringLiteral(R"(
SELECT O.CAMPO "XCAMPO_Z05", O.TEXTO "XTEXTO_Z06", O.ID_NOTA_FISCAL "ID_NOTA"
  FROM XELPA_NFE.NOTA_FISCAL_OBS_CONTRIBUINTE O
 WHERE O.ID_NOTA_FISCAL = :ID_NOTA
 ORDER BY O.ORDEM)");
}

// The lateral D extracts the digits once for both tests. Fourteen digits fill CNPJ_GA02; a shorter
// number, such as an 11-digit CPF, fills CPF_GA03; a Null one fills neither, as both comparisons
// are then Null. The key column is the constant 0, the same on all rows.
QString SqlTagsNFeAutorizaXML() {
    // Entities keep their tax id formatted: its digits decide between CNPJ and CPF.
    return QStringLiteral(R"(
SELECT CASE WHEN length(D.DOC) = 14 THEN D.DOC END "CNPJ_GA02",
       CASE WHEN length(D.DOC) < 14 THEN D.DOC END "CPF_GA03", 0 "chave"
  FROM XELPA_NFE.NOTA_FISCAL_AUTORIZA_XML A
  JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = A.ID_ENTIDADE
 CROSS JOIN LATERAL (SELECT xelpa_nfe.tx2_digitos(E.CPF_CNPJ) AS DOC) D
 WHERE A.ID_NOTA_FISCAL = :ID_NOTA
 ORDER BY A.ID_ENTIDADE)");
}

// Walks from the item to its invoice, the sale, the order's lines and the order's containers. A
// line matches when SEQUENCIAL_PRODUTO_FATURAMENTO, or SEQUENCIAL_PRODUTO if that is Null, equals
// the item's product. The joins are inner, so an item whose invoice has a TIPO_DOCUMENTO other
// than 1, or whose order has no container row for the product, returns nothing.
QString SqlTagsNFeItemExportacao() {
    // chNFe_I54 and qExport_I55 stay Null in this form; SqlDetExportIndireta fills them under the
    // same aliases.
    return QStringLiteral(R"(
SELECT CP.DRAWBACK "nDraw_I51", CP.NUMERO_RE "nRE_I53", NULL::varchar "chNFe_I54", NULL::varchar "qExport_I55",
       I.ID_ITEM_NOTA "id_item_nota"
  FROM XELPA_NFE.ITEM_NOTA I
  JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL AND N.TIPO_DOCUMENTO = 1
  JOIN XELPA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA
  JOIN XELPA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
                               AND coalesce(IP.SEQUENCIAL_PRODUTO_FATURAMENTO, IP.SEQUENCIAL_PRODUTO) = I.SEQUENCIAL_PRODUTO
  JOIN XELPA_VEN.CONTAINER_PRODUTO CP ON CP.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO
                                     AND CP.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE I.ID_ITEM_NOTA = :ID_ITEM_NOTA
 ORDER BY IP.SEQUENCIAL_ITEM_PEDIDO)");
}

// A quantity of 100 over 3 containers gives PARTE = 33.3333; truncation leaves 100 - 99.9999 =
// 0.0001 for row 1, so the rows are 33.3334, 33.3333 and 33.3333. LINHAS counts the joined rows,
// hence LIMIT 1 in the lateral CP: a second CONTAINER_PRODUTO row would multiply the containers
// and shrink each share. LINHAS is at least 1 wherever a row exists, so the division never meets
// zero. A Null RE number becomes twelve zeros, and the container's own invoice key wins over that
// of its inbound invoice.
QString SqlDetExportIndireta() {
    // The containers of the sale's order marked for indirect export, each with its inbound
    // invoice. The item's quantity is shared among them: every row gets the quotient truncated to
    // four decimals and the first also what the truncation left, so the rows add up exactly.
    return QStringLiteral(R"(
SELECT lpad(coalesce(substr(R.NUMERO_RE, 1, 12), '0'), 12, '0') "nRE_I53", R.CHAVE "chNFe_I54",
       to_char(R.PARTE + CASE WHEN R.ORDEM = 1 THEN R.QUANTIDADE - R.PARTE * R.LINHAS ELSE 0 END,
               'FM99999999990.0000') "qExport_I55",
       R.ORDEM "chave"
  FROM (SELECT C.*, trunc(C.QUANTIDADE / C.LINHAS, 4) AS PARTE
          FROM (SELECT CP.NUMERO_RE, coalesce(CE.CHAVE_ACESSO_NFE, NE.CHAVE_ACESSO_NFE) AS CHAVE, I.QUANTIDADE,
                       row_number() OVER (ORDER BY CE.SEQUENCIAL_NOTA_ENTRADA, CE.CHAVE_ACESSO_NFE) AS ORDEM,
                       count(*) OVER () AS LINHAS
                  FROM XELPA_NFE.ITEM_NOTA I
                  JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL AND N.TIPO_DOCUMENTO = 1
                  JOIN XELPA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA
                  JOIN XELPA_VEN.CATEGORIA_PEDIDO CA ON CA.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO
                                                    AND CA.VENDA_EXPORTACAO_INDIRETA = 1
                  JOIN XELPA_VEN.CONTAINER_EXPORT_INDIRETA CE ON CE.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
                                                             AND CE.EXPORTACAO_INDIRETA = 1
                  LEFT JOIN XELPA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = CE.SEQUENCIAL_NOTA_ENTRADA
                  LEFT JOIN LATERAL (SELECT P.NUMERO_RE FROM XELPA_VEN.CONTAINER_PRODUTO P
                                      WHERE P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
                                        AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
                                      LIMIT 1) CP ON true
                 WHERE I.ID_ITEM_NOTA = :ID_ITEM_NOTA) C) R
 ORDER BY R.ORDEM)");
}

// Two sources are ranked by ORDEM: the service item comes as 1 and the sale's order line as 2, so
// a caller that reads the first row prefers the former. Null numbers are not filtered out and
// there is no LIMIT, so the first row may hold Null while a later one has a number.
QString SqlBuscaDrawBack() {
    // The second branch reaches the order line by the route and product rule of
    // SqlTagsNFeItemExportacao. :ID_ITEM_NOTA appears in both branches and must stand for the same
    // item.
    return QStringLiteral(R"(
SELECT D.NUMERO_DRAWNBACK
  FROM (SELECT 1 AS ORDEM, INS.NUMERO_DRAWNBACK
          FROM XELPA_MAT.ITEM_NOTA_SERVICO INS
         WHERE INS.ID_ITEM_NOTA = :ID_ITEM_NOTA
        UNION ALL
        SELECT 2, IP.NUMERO_DRAWNBACK
          FROM XELPA_NFE.ITEM_NOTA I
          JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL AND N.TIPO_DOCUMENTO = 1
          JOIN XELPA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA
          JOIN XELPA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
                                       AND coalesce(IP.SEQUENCIAL_PRODUTO_FATURAMENTO, IP.SEQUENCIAL_PRODUTO)
                                           = I.SEQUENCIAL_PRODUTO
         WHERE I.ID_ITEM_NOTA = :ID_ITEM_NOTA) D
 ORDER BY D.ORDEM)");
}

// One row comes back for each origin stored for the item's product. A Null import indicator counts
// as 0, and the outer join to ESTADO keeps an origin whose state is not found there, with
// cUFOrig_LA20 Null. The mask writes four decimals and a leading zero: 25.5 becomes 25.5000 and
// 0.5 becomes 0.5000.
QString SqlTagsNFeItemIndicadorOrigemCombustivel() {
    return QStringLiteral(R"(
SELECT coalesce(O.INDICADOR_EXPORTACAO, 0)::text "indImport_LA19", ES.CODIGO_ORGAO_SEFAZ::text "cUFOrig_LA20",
       to_char(O.PERCENTUAL_ORIGEM_UF, 'FM9990.0000') "pOrig_LA21", I.ID_ITEM_NOTA "id_item_nota"
  FROM XELPA_NFE.ITEM_NOTA I
  JOIN XELPA_VEN.PRODUTO_ORIGEM_COMBUSTIVEL O ON O.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  LEFT JOIN XELPA_MAT.ESTADO ES ON ES.UF = O.UF_ORIGEM
 WHERE I.ID_ITEM_NOTA = :ID_ITEM_NOTA
 ORDER BY O.UF_ORIGEM)");
}

namespace {

// The invoice's company, model and the environment letter bound as :AMBIENTE, for the notes.
const char* const kNotas = R"(
 CROSS JOIN LATERAL (
   SELECT xelpa_pdv.nota_tecnica_vigente('2020.006', N.CODIGO_EMPRESA, xelpa_nfe.modelo_nfe(N.ID_NOTA_FISCAL), 1.10, :AMBIENTE) AS NT_110,
          xelpa_pdv.nota_tecnica_vigente('2020.006', N.CODIGO_EMPRESA, xelpa_nfe.modelo_nfe(N.ID_NOTA_FISCAL), 1.20, :AMBIENTE) AS NT_120,
          xelpa_pdv.nota_tecnica_vigente('2023.004', N.CODIGO_EMPRESA, xelpa_nfe.modelo_nfe(N.ID_NOTA_FISCAL), 1.11, :AMBIENTE) AS NT_2023) NT)";

} // namespace

// Returns a row only for a sale whose order has a billing kind of type 'CT', a matching acquirer
// and at least one card transaction; the one with the highest id is used. The order of the WHENs
// matters in CNPJ_YA05: without NT_110 it is the acquirer's, with it the intermediary's if
// :ENVIOU_B25C is '1', otherwise the acquirer's. A brand that is unlisted or Null becomes '99'.
// CNPJPag_YA03c needs more than 11 digits and is padded to 14. kNotas goes between FROM and WHERE
// and calls the invoice N, so that alias must stay.
QString SqlTagsNFePagamentoCartao() {
    // The brand's code by its name; American Express by its real name and by the misspelling that
    // stored transactions may still carry. The intermediary's fields are the YB group's own.
    return QStringLiteral(R"(
SELECT T.TPAG "TPAG_YA02",
       CASE WHEN NT.NT_120 AND T.TPAG = '99' THEN N.DESC_MEIO_PAGAMENTO_SEFAZ END "xPag_YA02a",
       xelpa_nfe.tx2_valor(N.VALOR_TOTAL) "VPAG_YA03",
       CASE WHEN N.TIPO_DOCUMENTO <> 0 THEN '1' END "TPINTEGRA_YA04A",
       CASE WHEN NOT NT.NT_110 THEN xelpa_nfe.tx2_digitos(CR.CNPJ)
            WHEN N.TIPO_DOCUMENTO = 0 THEN NULL
            WHEN CAST(:ENVIOU_B25C AS varchar) = '1' THEN CAST(:CNPJ_INTERMED AS varchar)
            ELSE xelpa_nfe.tx2_digitos(CR.CNPJ) END "CNPJ_YA05",
       CASE upper(trim(H.BANDEIRA))
         WHEN 'VISA' THEN '01' WHEN 'MASTERCARD' THEN '02' WHEN 'AMERICAN EXPRESS' THEN '03'
         WHEN 'AMEREICAN EXPRESS' THEN '03' WHEN 'SOROCRED' THEN '04' WHEN 'DINERS CLUB' THEN '05'
         WHEN 'ELO' THEN '06' WHEN 'HIPERCARD' THEN '07' WHEN 'AURA' THEN '08' WHEN 'CABAL' THEN '09'
         WHEN 'ALELO' THEN '10' WHEN 'BANES CARD' THEN '11' WHEN 'CALCARD' THEN '12' WHEN 'CREDZ' THEN '13'
         WHEN 'DISCOVER' THEN '14' WHEN 'GOODCARD' THEN '15' WHEN 'GREENCARD' THEN '16' WHEN 'HIPER' THEN '17'
         WHEN 'JCB' THEN '18' WHEN 'MAIS' THEN '19' WHEN 'MAXVAN' THEN '20' WHEN 'POLICARD' THEN '21'
         WHEN 'REDECOMPRAS' THEN '22' WHEN 'SODEXO' THEN '23' WHEN 'VALECARD' THEN '24' WHEN 'VEROCHEQUE' THEN '25'
         WHEN 'VR' THEN '26' WHEN 'TICKET' THEN '27' ELSE '99' END "TBAND_YA06",
       H.CODIGO_AUTORIZACAO "CAUT_YA07", '0.00' "VTROCO_YA09",
       CASE WHEN NT.NT_2023 AND length(xelpa_nfe.tx2_digitos(CR.CNPJ)) > 11
            THEN lpad(xelpa_nfe.tx2_digitos(CR.CNPJ), 14, '0') END "CNPJPag_YA03c",
       NULL::varchar "UFPag_YA03d",
       CASE WHEN NOT NT.NT_2023 THEN NULL
            WHEN (SELECT C.CODIGO_PAIS_EMPRESA FROM XELPA.CONFIG_XELPA C LIMIT 1) = 5860 THEN xelpa_nfe.tx2_digitos(EM.CGC)
            WHEN EM.TIPO_PESSOA = 'F' THEN NULL
            ELSE lpad(xelpa_nfe.tx2_digitos(EM.CGC), 14, '0') END "CNPJReceb_YA07a",
       N.ID_NOTA_FISCAL "chave"
  FROM XELPA_NFE.NOTA_FISCAL N
  JOIN XELPA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  JOIN XELPA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA AND N.TIPO_DOCUMENTO = 1
  JOIN XELPA_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
  JOIN XELPA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = PE.ID_ESPECIE_COBRANCA AND EC.TIPO = 'CT'
  JOIN XELPA_FIN.CREDENCIADORA_CARTAO CR ON CR.ID_CREDENCIADORA_CARTAO = EC.TIPO_INTEGRACAO_API
  JOIN LATERAL (SELECT H.* FROM XELPA_VEN.HISTORICO_TRANSACAO_CARTAO H
                 WHERE H.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO
                 ORDER BY H.ID_HISTORICO_TRANSACAO_CARTAO DESC LIMIT 1) H ON true
 CROSS JOIN LATERAL (SELECT coalesce(N.FORMA_PGTO_SEFAZ, '03') AS TPAG) T)") +
           QLatin1String(kNotas) + QStringLiteral("\n WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL");
}

// The sale's tables are outer joins, so an incoming invoice or one without an order still yields
// its row. The parameters join is the exception: it drops companies whose VERSAO_XML begins with
// 3, and coalesce lets a Null version pass. LIMIT 1 in the agency lateral keeps an invoice with
// several receivables from being repeated.
QString SqlParteNFe() {
    // The lateral T settles the payment code on which several columns depend. A stored
    // FORMA_PGTO_SEFAZ wins; without one, a purpose other than 1 gives '90', an incoming document
    // '99', and a sale is translated from its billing kind, with '99' for an unlisted or absent
    // one. A sale of purpose 1 and kind 'AV' thus gives '01' and the invoice total; purpose 4 with
    // no stored code gives '90' and 0.00. TPINTEGRA_YA04a tests the stored code and not the
    // derived one.
    return QStringLiteral(R"(
SELECT T.TPAG "TPAG_YA02",
       CASE WHEN NT.NT_120 THEN N.DESC_MEIO_PAGAMENTO_SEFAZ END "XPAG_YA02A",
       CASE WHEN T.TPAG = '90' THEN '0.00'
            WHEN coalesce(N.FINALIDADE_EMISSAO, 1) = 1 THEN xelpa_nfe.tx2_valor(N.VALOR_TOTAL) ELSE '0.00' END "VPAG_YA03",
       CASE WHEN N.TIPO_DOCUMENTO = 0 THEN NULL
            WHEN N.FORMA_PGTO_SEFAZ IN ('03', '04') OR CAST(:ENVIOU_B25C AS varchar) = '1' THEN '1' END "TPINTEGRA_YA04a",
       CASE WHEN NT.NT_110 AND N.TIPO_DOCUMENTO = 1 AND CAST(:ENVIOU_B25C AS varchar) = '1'
            THEN CAST(:CNPJ_INTERMED AS varchar) END "CNPJ_YA05",
       CASE WHEN NT.NT_2023 AND T.TPAG = '15' AND length(AG.CNPJ) > 11 THEN lpad(AG.CNPJ, 14, '0') END "CNPJPag_YA03c",
       CASE WHEN NT.NT_2023 AND T.TPAG = '15' AND length(AG.CNPJ) > 11 THEN AG.UF END "UFPag_YA03d",
       NULL::varchar "CNPJReceb_YA07a", N.ID_NOTA_FISCAL "ID_NOTA_FISCAL"
  FROM XELPA_NFE.NOTA_FISCAL N
  JOIN XELPA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND coalesce(P.VERSAO_XML, '') NOT LIKE '3%'
  LEFT JOIN XELPA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA AND N.TIPO_DOCUMENTO = 1
  LEFT JOIN XELPA_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
  LEFT JOIN XELPA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = PE.ID_ESPECIE_COBRANCA
  -- The bank agency of the account of the invoice's first receivable (a bank slip's payee).
  LEFT JOIN LATERAL (SELECT xelpa_nfe.tx2_digitos(A.CNPJ) AS CNPJ, nullif(A.UF, '') AS UF
                       FROM XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R
                       JOIN XELPA_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
                       JOIN XELPA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TR.SEQUENCIAL_CONTA_CORRENTE
                       JOIN XELPA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
                      WHERE R.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
                      ORDER BY TR.SEQUENCIAL_TITULO_RECEBER
                      LIMIT 1) AG ON true
 CROSS JOIN LATERAL (
   SELECT CASE WHEN coalesce(N.FINALIDADE_EMISSAO, 1) <> 1 THEN coalesce(N.FORMA_PGTO_SEFAZ, '90')
               WHEN N.TIPO_DOCUMENTO = 0 THEN coalesce(N.FORMA_PGTO_SEFAZ, '99')
               ELSE coalesce(N.FORMA_PGTO_SEFAZ,
                             CASE EC.TIPO WHEN 'AV' THEN '01' WHEN 'CH' THEN '02' WHEN 'CA' THEN '05'
                                          WHEN 'CO' THEN '15' ELSE '99' END) END AS TPAG) T)") +
           QLatin1String(kNotas) + QStringLiteral("\n WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL");
}

// Having no FROM, it returns exactly one row whatever is bound; both fields are Null unless
// :ENVIOU_B25C is '1'. The caller should bind the same flag and CNPJ here as in the payment
// queries, or CNPJ_YA05 and CNPJ_YB02 could name different intermediaries.
QString SqlParte_YB() {
    // The flag is compared as text, so a boolean, which would become 'true', does not match, and
    // Null counts as not sent. The casts type the parameters, as no column here lets the server
    // infer a type.
    return QStringLiteral("SELECT CASE WHEN CAST(:ENVIOU_B25C AS varchar) = '1' THEN CAST(:CNPJ_INTERMED AS "
                          "varchar) END \"CNPJ_YB02\", "
                          "CASE WHEN CAST(:ENVIOU_B25C AS varchar) = '1' THEN CAST(:ID_PERFIL AS varchar) "
                          "END \"idCadIntTran_YB03\", "
                          "'FIXO' \"CHAVE\"");
}

} // namespace edocs::tx2
