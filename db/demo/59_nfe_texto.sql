-- The NF-e text file of the plant's own inbound NF-e (the register's print road): the postal codes
-- of the companies and parties, each in the registered city of its name and state (the text's
-- header reads the city of the company's and the recipient's postal code), and the text-file
-- emitter, writing into the system's temporary folder.
INSERT INTO xelpa_fin.cep (cep, codigo_cidade)
SELECT DISTINCT ON (x.cep) x.cep, ci.id_cidade
  FROM (SELECT cep, cidade, uf FROM xelpa_fis.empresa
        UNION SELECT cep, cidade, uf FROM xelpa_ven.entidade) x
  JOIN xelpa_fin.cidade ci ON ci.descricao = x.cidade AND ci.uf = x.uf
 WHERE x.cep IS NOT NULL
 ORDER BY x.cep, ci.id_cidade
ON CONFLICT (cep) DO NOTHING;

UPDATE xelpa_ven.parametros
   SET tipo_emissor = 2, pasta_destino_nfe = '/tmp', versao_processo_emissao_nfe = '4.01',
       formato_impressao_danfe = 1, exibe_valor_frete_nfe = 1, exibe_peso_nfe_entrada = 1,
       casa_decimal_peso_nfe = 3, imprime_danfe_conferencia = 0;
