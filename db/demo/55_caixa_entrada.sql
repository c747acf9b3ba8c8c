-- The demo's inbox of received documents: a morning's NF-e 4.00 and CT-e 3.00/4.00 addressed to
-- the companies by the demo's suppliers and carriers, as the document manager reports them, with
-- valid keys; XML downloaded or not, manifested or not, one already entered as an invoice, one
-- cancelled, one cancelled at the tax authority after the manager listed it, one ignored, one
-- of last week. Some suppliers' product codes are remembered mappings, others not. The XML the
-- manager holds but has not delivered yet, and the tax authority's answers, are rows of the
-- manifest package's stand-in (xelpa_fis_pkg_mde). gera_notas calls this after the invoices, on
-- the same day.

-- The issuer of a document: the supplier with its entity's address and its city's IBGE code.
CREATE OR REPLACE FUNCTION xelpa_demo.emitente(p_fornecedor numeric)
RETURNS TABLE (cgc varchar, razao_social varchar, uf varchar, endereco varchar, numero varchar, bairro varchar,
               cep varchar, cidade varchar, municipio numeric)
LANGUAGE sql STABLE
AS $$
  SELECT fo.cgc, fo.razao_social, fo.uf, en.endereco, en.numero, en.bairro, en.cep, en.cidade,
         ci.codigo_municipio_ibge
    FROM xelpa_mat.fornecedor fo
    JOIN xelpa_ven.entidade en ON en.id_entidade = fo.id_entidade
    LEFT JOIN xelpa_fin.cidade ci ON ci.descricao = en.cidade AND ci.uf = fo.uf
   WHERE fo.codigo_fornecedor = p_fornecedor;
$$;

-- An NF-e 4.00 with its protocol: the items as (code, description, NCM, CFOP, unit, quantity,
-- unit price) rows of `p_itens`, ICMS 12% or 7% (interstate) or 18%, PIS and COFINS on the items,
-- instalments every 28 days from the issue day.
CREATE OR REPLACE FUNCTION xelpa_demo.xml_nfe(p_chave text, p_dhemi timestamp, p_emitente numeric,
                                              p_empresa numeric, p_itens jsonb, p_parcelas integer)
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  f      record;
  e      record;
  v_det  text := '';
  v_bc   numeric := 0;
  v_icms numeric := 0;
  v_prod numeric := 0;
  v_pis  numeric := 0;
  v_cof  numeric := 0;
  v_aliq numeric;
  v_dup  text := '';
  v_n    integer := 0;
  v_item jsonb;
  v_v    numeric;
  v_dh   text := to_char(p_dhemi, 'YYYY-MM-DD"T"HH24:MI:SS') || '-03:00';
BEGIN
  SELECT * INTO f FROM xelpa_demo.emitente(p_emitente);
  SELECT xelpa.so_numero(em.cgc) AS cnpj, em.razao_social, em.uf INTO e
    FROM xelpa_fis.empresa em WHERE em.codigo_empresa = p_empresa;
  v_aliq := CASE WHEN f.uf = e.uf THEN 18 WHEN f.uf IN ('SP', 'RS', 'SC', 'PR') THEN 12 ELSE 7 END;
  FOR v_item IN SELECT * FROM jsonb_array_elements(p_itens) LOOP
    v_n := v_n + 1;
    v_v := round((v_item->>5)::numeric * (v_item->>6)::numeric, 2);
    v_prod := v_prod + v_v;
    v_bc := v_bc + v_v;
    v_icms := v_icms + round(v_v * v_aliq / 100, 2);
    v_pis := v_pis + round(v_v * 0.0165, 2);
    v_cof := v_cof + round(v_v * 0.076, 2);
    v_det := v_det || format(
      '<det nItem="%s"><prod><cProd>%s</cProd><cEAN>SEM GTIN</cEAN><xProd>%s</xProd><NCM>%s</NCM>'
      '<CFOP>%s</CFOP><uCom>%s</uCom><qCom>%s</qCom><vUnCom>%s</vUnCom><vProd>%s</vProd>'
      '<cEANTrib>SEM GTIN</cEANTrib><uTrib>%s</uTrib><qTrib>%s</qTrib><vUnTrib>%s</vUnTrib><indTot>1</indTot></prod>'
      '<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>%s</vBC><pICMS>%s</pICMS>'
      '<vICMS>%s</vICMS></ICMS00></ICMS><IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>'
      '<PIS><PISAliq><CST>01</CST><vBC>%s</vBC><pPIS>1.6500</pPIS><vPIS>%s</vPIS></PISAliq></PIS>'
      '<COFINS><COFINSAliq><CST>01</CST><vBC>%s</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>%s</vCOFINS></COFINSAliq></COFINS>'
      '</imposto></det>',
      v_n, v_item->>0, v_item->>1, v_item->>2, v_item->>3, v_item->>4,
      to_char((v_item->>5)::numeric, 'FM9999999990.0000'), to_char((v_item->>6)::numeric, 'FM9999999990.0000000000'),
      to_char(v_v, 'FM9999999990.00'), v_item->>4, to_char((v_item->>5)::numeric, 'FM9999999990.0000'),
      to_char((v_item->>6)::numeric, 'FM9999999990.0000000000'), to_char(v_v, 'FM9999999990.00'),
      to_char(v_aliq, 'FM990.00'), to_char(round(v_v * v_aliq / 100, 2), 'FM9999999990.00'),
      to_char(v_v, 'FM9999999990.00'), to_char(round(v_v * 0.0165, 2), 'FM9999999990.00'),
      to_char(v_v, 'FM9999999990.00'), to_char(round(v_v * 0.076, 2), 'FM9999999990.00'));
  END LOOP;
  -- Instalments: equal shares in cents, the last takes the rest.
  FOR i IN 1 .. greatest(p_parcelas, 0) LOOP
    v_dup := v_dup || format('<dup><nDup>%s</nDup><dVenc>%s</dVenc><vDup>%s</vDup></dup>', lpad(i::text, 3, '0'),
                             to_char(p_dhemi::date + 28 * i, 'YYYY-MM-DD'),
                             to_char(CASE WHEN i < p_parcelas THEN trunc(v_prod / p_parcelas, 2)
                                          ELSE v_prod - trunc(v_prod / p_parcelas, 2) * (p_parcelas - 1) END,
                                     'FM9999999990.00'));
  END LOOP;
  RETURN '<?xml version="1.0" encoding="UTF-8"?>'
    || '<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe><infNFe versao="4.00" Id="NFe' || p_chave || '">'
    || format('<ide><cUF>%s</cUF><cNF>%s</cNF><natOp>Venda de mercadoria</natOp><mod>55</mod><serie>%s</serie>'
              '<nNF>%s</nNF><dhEmi>%s</dhEmi><dhSaiEnt>%s</dhSaiEnt><tpNF>1</tpNF><idDest>%s</idDest><cMunFG>%s</cMunFG>'
              '<tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>%s</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal>'
              '<indPres>0</indPres><procEmi>0</procEmi><verProc>4.00</verProc></ide>',
              substr(p_chave, 1, 2), substr(p_chave, 36, 8), ltrim(substr(p_chave, 23, 3), '0'),
              ltrim(substr(p_chave, 26, 9), '0'), v_dh, v_dh, CASE WHEN f.uf = e.uf THEN 1 ELSE 2 END,
              f.municipio, substr(p_chave, 44, 1))
    || format('<emit><CNPJ>%s</CNPJ><xNome>%s</xNome><enderEmit><xLgr>%s</xLgr><nro>%s</nro><xBairro>%s</xBairro>'
              '<cMun>%s</cMun><xMun>%s</xMun><UF>%s</UF><CEP>%s</CEP><cPais>1058</cPais><xPais>Brasil</xPais>'
              '</enderEmit><IE>ISENTO</IE><CRT>3</CRT></emit>',
              f.cgc, f.razao_social, f.endereco, f.numero, f.bairro, f.municipio, f.cidade, f.uf,
              xelpa.so_numero(f.cep))
    || format('<dest><CNPJ>%s</CNPJ><xNome>%s</xNome><indIEDest>1</indIEDest></dest>', e.cnpj, e.razao_social)
    || v_det
    || format('<total><ICMSTot><vBC>%1$s</vBC><vICMS>%2$s</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>'
              '<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>%3$s</vProd>'
              '<vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>'
              '<vIPIDevol>0.00</vIPIDevol><vPIS>%4$s</vPIS><vCOFINS>%5$s</vCOFINS><vOutro>0.00</vOutro>'
              '<vNF>%3$s</vNF></ICMSTot></total>',
              to_char(v_bc, 'FM9999999990.00'), to_char(v_icms, 'FM9999999990.00'), to_char(v_prod, 'FM9999999990.00'),
              to_char(v_pis, 'FM9999999990.00'), to_char(v_cof, 'FM9999999990.00'))
    || '<transp><modFrete>0</modFrete></transp>'
    || CASE WHEN p_parcelas > 0
            THEN format('<cobr><fat><nFat>%s</nFat><vOrig>%s</vOrig><vDesc>0.00</vDesc><vLiq>%s</vLiq></fat>%s</cobr>',
                        ltrim(substr(p_chave, 26, 9), '0'), to_char(v_prod, 'FM9999999990.00'),
                        to_char(v_prod, 'FM9999999990.00'), v_dup)
            ELSE '' END
    || format('<pag><detPag><tPag>%s</tPag><vPag>%s</vPag></detPag></pag>',
              CASE WHEN p_parcelas > 0 THEN '15' ELSE '01' END, to_char(v_prod, 'FM9999999990.00'))
    || '</infNFe></NFe>'
    || format('<protNFe versao="4.00"><infProt><tpAmb>1</tpAmb><verAplic>SVRS202401</verAplic><chNFe>%s</chNFe>'
              '<dhRecbto>%s</dhRecbto><nProt>1%s</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>'
              '</infProt></protNFe>',
              p_chave, to_char(p_dhemi + interval '2 minutes', 'YYYY-MM-DD"T"HH24:MI:SS') || '-03:00',
              substr(p_chave, 26, 14))
    || '</nfeProc>';
END;
$$;

-- A CT-e of layout 3.00 or 4.00 with its protocol: the carrier's freight of the goods of the keys
-- `p_notas` to the company, one instalment 28 days after the issue day.
CREATE OR REPLACE FUNCTION xelpa_demo.xml_cte(p_chave text, p_versao text, p_dhemi timestamp, p_emitente numeric,
                                              p_empresa numeric, p_valor numeric, p_notas text[])
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  f      record;
  e      record;
  v_dh   text := to_char(p_dhemi, 'YYYY-MM-DD"T"HH24:MI:SS') || '-03:00';
  v_docs text := '';
  v_aliq numeric;
  v_v    text := to_char(p_valor, 'FM9999999990.00');
BEGIN
  SELECT * INTO f FROM xelpa_demo.emitente(p_emitente);
  SELECT xelpa.so_numero(em.cgc) AS cnpj, em.razao_social, em.uf, ci.codigo_municipio_ibge AS municipio,
         ci.descricao AS cidade
    INTO e
    FROM xelpa_fis.empresa em
    LEFT JOIN xelpa_fin.cidade ci ON ci.descricao = em.cidade AND ci.uf = em.uf
   WHERE em.codigo_empresa = p_empresa;
  v_aliq := CASE WHEN f.uf = e.uf OR f.uf IN ('SP', 'RS', 'SC', 'PR') THEN 12 ELSE 7 END;
  SELECT coalesce(string_agg('<infNFe><chave>' || k || '</chave></infNFe>', ''), '') INTO v_docs
    FROM unnest(p_notas) AS k;
  RETURN '<?xml version="1.0" encoding="UTF-8"?>'
    || format('<cteProc xmlns="http://www.portalfiscal.inf.br/cte" versao="%1$s"><CTe><infCte versao="%1$s" Id="CTe%2$s">',
              p_versao, p_chave)
    || format('<ide><cUF>%s</cUF><cCT>%s</cCT><CFOP>%s</CFOP><natOp>Prestação de serviço de transporte</natOp>'
              '<mod>57</mod><serie>%s</serie><nCT>%s</nCT><dhEmi>%s</dhEmi><tpImp>1</tpImp><tpEmis>1</tpEmis>'
              '<cDV>%s</cDV><tpAmb>1</tpAmb><tpCTe>0</tpCTe><procEmi>0</procEmi><verProc>%s</verProc>'
              '<cMunEnv>%s</cMunEnv><xMunEnv>%s</xMunEnv><UFEnv>%s</UFEnv><modal>01</modal><tpServ>0</tpServ>'
              '<cMunIni>%s</cMunIni><xMunIni>%s</xMunIni><UFIni>%s</UFIni><cMunFim>%s</cMunFim><xMunFim>%s</xMunFim>'
              '<UFFim>%s</UFFim><retira>1</retira><indIEToma>1</indIEToma><toma3><toma>3</toma></toma3></ide>',
              substr(p_chave, 1, 2), substr(p_chave, 36, 8), CASE WHEN f.uf = e.uf THEN '5353' ELSE '6353' END,
              ltrim(substr(p_chave, 23, 3), '0'), ltrim(substr(p_chave, 26, 9), '0'), v_dh, substr(p_chave, 44, 1),
              p_versao, f.municipio, f.cidade, f.uf, f.municipio, f.cidade, f.uf, e.municipio, e.cidade, e.uf)
    || format('<emit><CNPJ>%s</CNPJ><IE>ISENTO</IE><xNome>%s</xNome><enderEmit><xLgr>%s</xLgr><nro>%s</nro>'
              '<xBairro>%s</xBairro><cMun>%s</cMun><xMun>%s</xMun><CEP>%s</CEP><UF>%s</UF></enderEmit></emit>',
              f.cgc, f.razao_social, f.endereco, f.numero, f.bairro, f.municipio, f.cidade, xelpa.so_numero(f.cep), f.uf)
    || format('<dest><CNPJ>%s</CNPJ><xNome>%s</xNome></dest>', e.cnpj, e.razao_social)
    || format('<vPrest><vTPrest>%1$s</vTPrest><vRec>%1$s</vRec><Comp><xNome>FRETE PESO</xNome><vComp>%1$s</vComp></Comp></vPrest>',
              v_v)
    || format('<imp><ICMS><ICMS00><CST>00</CST><vBC>%s</vBC><pICMS>%s</pICMS><vICMS>%s</vICMS></ICMS00></ICMS></imp>',
              v_v, to_char(v_aliq, 'FM990.00'), to_char(round(p_valor * v_aliq / 100, 2), 'FM9999999990.00'))
    || '<infCTeNorm><infCarga><vCarga>0.00</vCarga><proPred>CARGA GERAL</proPred></infCarga>'
    || '<infDoc>' || v_docs || '</infDoc>'
    || format('<cobr><fat><nFat>%1$s</nFat><vOrig>%2$s</vOrig><vLiq>%2$s</vLiq></fat>'
              '<dup><nDup>001</nDup><dVenc>%3$s</dVenc><vDup>%2$s</vDup></dup></cobr></infCTeNorm>',
              ltrim(substr(p_chave, 26, 9), '0'), v_v, to_char(p_dhemi::date + 28, 'YYYY-MM-DD'))
    || '</infCte></CTe>'
    || format('<protCTe versao="%s"><infProt><tpAmb>1</tpAmb><verAplic>SVRS202401</verAplic><chCTe>%s</chCTe>'
              '<dhRecbto>%s</dhRecbto><nProt>1%s</nProt><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>'
              '</infProt></protCTe>',
              p_versao, p_chave, to_char(p_dhemi + interval '2 minutes', 'YYYY-MM-DD"T"HH24:MI:SS') || '-03:00',
              substr(p_chave, 26, 14))
    || '</cteProc>';
END;
$$;

CREATE OR REPLACE FUNCTION xelpa_demo.gera_caixa_entrada(p_data_base date)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  d record;
  v_importada record;
BEGIN
  DELETE FROM xelpa_fis_pkg_mde.retorno_situacao_chave;
  DELETE FROM xelpa_fis_pkg_mde.retorno_manifesto;
  DELETE FROM xelpa_fis_pkg_mde.xml_gerenciador;
  DELETE FROM xelpa_fis.mde_xmlnfe;
  DELETE FROM xelpa_fis.mde_consultaretorno;
  DELETE FROM xelpa_mat.material_fornecedor WHERE sequencial_material_fornecedor BETWEEN 700001 AND 700999;

  -- The morning, one row a document: company, kind and layout, issuer, series, number, minutes
  -- after midnight (days before the base day), the state the manager reports, XML downloaded,
  -- XML held by the manager, the manifest events sent so far (in order), awareness confirmed,
  -- ignored, cancelled at the tax authority since, and the items (NF-e) or the freight (CT-e).
  DROP TABLE IF EXISTS pg_temp.demo_caixa;
  CREATE TEMP TABLE demo_caixa AS
  SELECT v.*, (p_data_base - v.dias) + v.minutos * interval '1 minute' AS dhemi
    FROM (VALUES
      (700001, 1, 'NFE', '4.00', 106, 1, 48211, 370, 0, 'AUTORIZADA', true, false, '{2}'::text[], 1, 0, false,
       '[["SAL-IOD-25","SAL REFINADO IODADO SACO 25KG","25010020","6101","SC",400,38.9]]'::jsonb, 2, NULL::numeric,
       NULL::int[]),
      (700002, 1, 'NFE', '4.00', 102, 1, 105532, 405, 0, 'AUTORIZADA', true, false, '{2,1}', 1, 0, false,
       '[["CX-604020","CAIXA PAPELAO ONDULADO 60X40X20","48191000","5101","MIL",12,2150],'
       ' ["FPVC-38","FILME PVC ESTICAVEL 38CM X 300M","39201099","5101","RL",60,89.5]]', 3, NULL, NULL),
      (700003, 1, 'NFE', '4.00', 108, 2, 33190, 440, 0, 'AUTORIZADA', false, true, '{}', 0, 0, false,
       '[["QH-0450","DETERGENTE ALCALINO CLORADO BB 50L","34022000","6101","GL",20,412],'
       ' ["QH-0712","SANITIZANTE ACIDO PERACETICO BB 50L","38089419","6101","GL",10,538]]', 1, NULL, NULL),
      (700004, 1, 'NFE', '4.00', 109, 1, 8841, 475, 0, 'AUTORIZADA', false, true, '{2}', 1, 0, false,
       '[["LUV-NIT-M","LUVA NITRILICA DESCARTAVEL M CX 100","40151900","5102","CX",50,32.4],'
       ' ["BOT-PVC-40","BOTA PVC BRANCA CANO LONGO N 40","64019990","5102","PR",24,58.9]]', 1, NULL, NULL),
      (700005, 1, 'NFE', '4.00', 110, 1, 221904, 485, 0, 'AUTORIZADA', false, false, '{2,1}', 1, 0, false,
       '[["S10","OLEO DIESEL S10","27101921","5656","L",3000,6.19]]', 0, NULL, NULL),
      (700006, 1, 'NFE', '4.00', 113, 1, 5120, 510, 0, 'AUTORIZADA', false, false, '{3}', 1, 0, false,
       '[["ROL-6205","ROLAMENTO 6205 2RS","84821010","5102","UN",40,27.5]]', 1, NULL, NULL),
      (700007, 1, 'NFE', '4.00', 121, 1, 77310, 530, 0, 'CANCELADA', true, false, '{}', 0, 0, false,
       '[["CG-TOSC","CONDIMENTO PARA LINGUICA TOSCANA","21039021","6101","KG",150,24.8]]', 1, NULL, NULL),
      (700008, 1, 'CTE', '3.00', 111, 1, 90412, 545, 0, 'AUTORIZADA', true, false, '{}', 0, 0, false,
       NULL, 0, 1850.00, '{700001}'),
      (700009, 1, 'CTE', '4.00', 112, 1, 31877, 580, 0, 'AUTORIZADA', true, false, '{}', 0, 0, false,
       NULL, 0, 1240.00, '{700002}'),
      (700010, 1, 'CTE', '4.00', 103, 1, 66120, 615, 0, 'AUTORIZADA', true, false, '{X}', 1, 0, false,
       NULL, 0, 980.00, '{700003}'),
      (700012, 1, 'NFE', '4.00', 107, 3, 140077, 640, 0, 'AUTORIZADA', true, false, '{2}', 1, 0, true,
       '[["OND-604020","CX PAPELAO ONDULADO 60X40X20 PARDA","48191000","6101","MIL",5,2090]]', 1, NULL, NULL),
      (700013, 1, 'NFE', '4.00', 122, 1, 3307, 555, 0, 'AUTORIZADA', false, false, '{}', 0, 1, false,
       '[["LENHA-EUC","LENHA DE EUCALIPTO","44012100","5101","M3",30,118]]', 1, NULL, NULL),
      (700014, 1, 'NFE', '4.00', 115, 1, 18840, 600, 5, 'AUTORIZADA', true, false, '{2}', 1, 0, false,
       '[["LAM-SC16","LAMINA PARA SERRA DE CARCACA 16 POL","82023900","6102","UN",12,185]]', 1, NULL, NULL),
      (700015, 2, 'NFE', '4.00', 106, 1, 48230, 420, 0, 'AUTORIZADA', true, false, '{2}', 1, 0, false,
       '[["SAL-IOD-25","SAL REFINADO IODADO SACO 25KG","25010020","6101","SC",250,38.9]]', 2, NULL, NULL),
      (700016, 2, 'CTE', '4.00', 111, 1, 90455, 500, 0, 'AUTORIZADA', false, false, '{}', 0, 0, false,
       NULL, 0, 1320.00, '{700015}'),
      (700017, 3, 'NFE', '4.00', 121, 1, 77342, 570, 0, 'AUTORIZADA', true, false, '{2,1}', 1, 0, false,
       '[["CG-TOSC","CONDIMENTO PARA LINGUICA TOSCANA","21039021","6101","KG",90,24.8]]', 1, NULL, NULL))
      AS v (id, empresa, tipo, versao, fornecedor, serie, numero, minutos, dias, situacao, xml_baixado,
            xml_no_gerenciador, eventos, ciencia, ignorar, cancelada_sefaz, itens, parcelas, frete, notas);

  -- Keys: the issuer's state, year and month, CNPJ, model, series, number, emission mode, a code.
  ALTER TABLE demo_caixa ADD COLUMN chave varchar(44), ADD COLUMN xml text;
  UPDATE demo_caixa c
     SET chave = x.parcial || xelpa_demo.dv_chave(x.parcial)
    FROM (SELECT c2.id,
                 lpad(uf.codigo_orgao_sefaz::text, 2, '0') || to_char(c2.dhemi, 'YYMM') || lpad(f.cgc, 14, '0')
                 || CASE c2.tipo WHEN 'NFE' THEN '55' ELSE '57' END || lpad(c2.serie::text, 3, '0')
                 || lpad(c2.numero::text, 9, '0') || '1' || lpad((c2.id::bigint * 7919 % 100000000)::text, 8, '0') AS parcial
            FROM demo_caixa c2
            JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = c2.fornecedor
            JOIN xelpa_mat.estado uf ON uf.uf = f.uf) x
   WHERE x.id = c.id;
  UPDATE demo_caixa c SET xml = xelpa_demo.xml_nfe(c.chave, c.dhemi, c.fornecedor, c.empresa, c.itens, c.parcelas)
   WHERE c.tipo = 'NFE';
  UPDATE demo_caixa c
     SET xml = xelpa_demo.xml_cte(c.chave, c.versao, c.dhemi, c.fornecedor, c.empresa, c.frete,
                                  ARRAY(SELECT n.chave FROM demo_caixa n WHERE n.id = ANY (c.notas) ORDER BY n.id))
   WHERE c.tipo = 'CTE';

  INSERT INTO xelpa_fis.mde_consultaretorno
    (id_mdeconsultaretorno, codigo_empresa, chave, situacao_nfe, serie, nnf, cnpj_emitente, nome_emitente,
     valor_total, dhemi, data_autorizacao, handle, nsu, tipo_consulta, xml_download, arquivo_xml_invalido,
     cienciaoperacao_confirmada, ignorar_importacao)
  SELECT c.id, c.empresa, c.chave, c.situacao, c.serie::text, c.numero, f.cgc,
         -- The manager leaves the value of a CT-e it delivered to its XML.
         f.razao_social,
         CASE WHEN c.tipo = 'NFE' THEN (xpath('//n:vNF/text()', c.xml::xml,
                                              ARRAY[ARRAY['n', 'http://www.portalfiscal.inf.br/nfe']]))[1]::text::numeric
              WHEN NOT c.xml_baixado THEN c.frete END,
         to_char(c.dhemi, 'YYYY-MM-DD"T"HH24:MI:SS') || '-03:00', c.dhemi + interval '2 minutes',
         'DEMO-' || c.id, lpad((c.id - 700000 + 4400)::text, 15, '0'), c.tipo,
         CASE WHEN c.xml_baixado THEN 'S' ELSE 'N' END, 0, c.ciencia, c.ignorar
    FROM demo_caixa c
    JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = c.fornecedor;
  INSERT INTO xelpa_fis.mde_xmlnfe (chave, arquivo_xml, arquivo_zip_nome)
  SELECT c.chave, c.xml, c.chave || '.xml' FROM demo_caixa c WHERE c.xml_baixado;
  INSERT INTO xelpa_fis_pkg_mde.xml_gerenciador (chave, arquivo_xml)
  SELECT c.chave, c.xml FROM demo_caixa c WHERE c.xml_no_gerenciador;
  INSERT INTO xelpa_fis_pkg_mde.retorno_situacao_chave (chave_acesso, retorno)
  SELECT c.chave, '101|CANCELADA' FROM demo_caixa c WHERE c.cancelada_sefaz;

  -- The events sent so far, each authorised, a few minutes apart after the issue.
  INSERT INTO xelpa_nfe.historico_manifesto
    (id_historico_manifesto, chave_acesso, evento, data_evento, usuario, justificativa, webservice_retorno)
  SELECT 900000 + c.id % 1000 * 10 + e.ordem, c.chave, e.evento, c.dhemi + (20 + 15 * e.ordem) * interval '1 minute',
         'XELPA_DEMO',
         CASE e.evento WHEN 'X' THEN 'Valor do frete diverge da tabela contratada.'
                       WHEN '3' THEN 'Mercadoria não foi solicitada por esta empresa.' END,
         '135|Evento registrado e vinculado ao documento|AUTORIZADA|'
    FROM demo_caixa c
   CROSS JOIN LATERAL unnest(c.eventos) WITH ORDINALITY AS e (evento, ordem);
  PERFORM setval('xelpa_nfe.sq_historico_manifesto',
                 (SELECT max(id_historico_manifesto) FROM xelpa_nfe.historico_manifesto)::bigint);

  -- One document of the morning is already an invoice: the latest NF-e of a supplier that company
  -- 1 entered, as the manager lists it.
  SELECT n.chave_acesso_nfe, n.serie, n.nota_entrada, n.valor_total, n.data_emissao, f.cgc, f.razao_social
    INTO v_importada
    FROM xelpa_mat.nota_entrada n
    JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor
   WHERE n.codigo_empresa = 1 AND n.situacao NOT IN ('C', 'R') AND length(n.chave_acesso_nfe) = 44
     AND substr(n.chave_acesso_nfe, 21, 2) = '55' AND n.codigo_fornecedor IS NOT NULL
   ORDER BY n.data_entrada DESC, n.sequencial_nota_entrada DESC
   LIMIT 1;
  IF FOUND THEN
    INSERT INTO xelpa_fis.mde_consultaretorno
      (id_mdeconsultaretorno, codigo_empresa, chave, situacao_nfe, serie, nnf, cnpj_emitente, nome_emitente,
       valor_total, dhemi, data_autorizacao, handle, nsu, tipo_consulta, xml_download, arquivo_xml_invalido,
       cienciaoperacao_confirmada, ignorar_importacao)
    VALUES (700011, 1, v_importada.chave_acesso_nfe, 'AUTORIZADA', v_importada.serie, v_importada.nota_entrada,
            v_importada.cgc, v_importada.razao_social, v_importada.valor_total,
            to_char(p_data_base + interval '6 hours 20 minutes', 'YYYY-MM-DD"T"HH24:MI:SS') || '-03:00',
            p_data_base + interval '6 hours 22 minutes', 'DEMO-700011', '000000000004411', 'NFE', 'N', 0, 0, 0);
  END IF;

  -- Remembered product codes of two suppliers (salt and packaging); the others have none yet.
  INSERT INTO xelpa_mat.material_fornecedor
    (sequencial_material_fornecedor, codigo_fornecedor, codigo_material, codigo_material_fornecedor, descricao,
     codigo_unidade_medida)
  VALUES (700001, 106, 3001, 'SAL-IOD-25', 'SAL REFINADO IODADO SACO 25KG', 'SC'),
         (700002, 102, 2001, 'CX-604020', 'CAIXA PAPELAO ONDULADO 60X40X20', 'MIL'),
         (700003, 102, 2002, 'FPVC-38', 'FILME PVC ESTICAVEL 38CM X 300M', 'RL');
  DROP TABLE demo_caixa;
  ANALYZE xelpa_fis.mde_consultaretorno;
END;
$$;
REVOKE EXECUTE ON FUNCTION xelpa_demo.emitente(numeric), xelpa_demo.xml_nfe(text, timestamp, numeric, numeric, jsonb, integer),
  xelpa_demo.xml_cte(text, text, timestamp, numeric, numeric, numeric, text[]),
  xelpa_demo.gera_caixa_entrada(date) FROM PUBLIC;
