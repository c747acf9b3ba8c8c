/*
 * Fills the database with a company, its invoices and two road manifests, generates a manifest's
 * TX2 lines and splits them into blocks that tests can compare. SetUp opens a transaction, fixes
 * its time zone, runs the script and ends by putting the technical notes in force through
 * Vigencia. Gera then builds the lines from those rows with the settings of Contexto, and Blocos
 * works on the lines alone. A test that wants other notes or another environment must change them
 * after SetUp and before Gera.
 */
#include "FixtureMDFe.h"

namespace tx2test {

// Runs its own sequence instead of Prepara, because this fixture derives straight from DbTest; a
// change to the shared states and cities there does not reach these tests.
void MDFeTest::SetUp() {
    DbTest::SetUp();
    // A skip raised inside DbTest::SetUp returns from that function only, so it has to be tested
    // here before the first statement is sent.
    if (IsSkipped())
        return;
    // Has to come before SET LOCAL, which PostgreSQL applies just to the current transaction and
    // which has no effect outside one.
    Sql(QStringLiteral("BEGIN"));
    // dhEmi carries the session's zone.
    Sql(QStringLiteral("SET LOCAL TIME ZONE 'America/Sao_Paulo'"));
    // Several child rows go in out of order: seal LAC002 before LAC001, state RJ with the higher
    // id before SP, the instalment of 20 January before that of 5 January. A test can thus tell
    // sorted output from insertion order, so keep them that way. The totals also fit: 450.00 +
    // 1500.00 + 800.00 + 1000.00 is the cargo value of 3750.00, and the 3200.00 freight less the
    // 800.00 advance leaves two instalments of 1200.00. Invoice 885302 is carried by both
    // manifests, so editing it affects both.
    const QString fixture = QStringLiteral(R"(
INSERT INTO xelpa_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge) VALUES
  (4127700, 'Toledo', 'PR', 4127700), (3550308, 'São Paulo', 'SP', 3550308),
  (3304557, 'Rio de Janeiro', 'RJ', 3304557)
ON CONFLICT (id_cidade) DO NOTHING;
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, tipo_pessoa, uf,
                               endereco, numero, bairro, cep, cidade, fone, mail_faturamento_saida)
VALUES (8851, 'Frigorífico Manifesto Ltda', 'Frigo Manifesto', '11.222.333/0001-81', '90.123.456-78', 'J', 'PR',
        'Rodovia PR-317', '1200', 'Distrito Industrial', '85900-000', 'Toledo', '(45) 3200-1000',
        'fiscal@frigo.com.br');
INSERT INTO xelpa_nfe.parametros (codigo_empresa, cnpj_resp_tecnico, nome_resp_tecnico, email_resp_tecnico,
                                  fone_resp_tecnico)
VALUES (8851, '99888777000166', 'Suporte Técnico', 'suporte@exemplo.com.br', '4532001000');
INSERT INTO xelpa_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm) VALUES (885901, '0202.30.00');
INSERT INTO xelpa_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_entidade) VALUES
  (885201, 'Transportes Rápidos Ltda', '33.444.555/0001-50', 'J');
INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, emitente, chave_acesso, codigo_empresa, data_emissao, forma_emissao,
                                   valor_total, id_entidade_dest)
VALUES (885301, 0, '41261211222333000181550010000055515000055514', 8851, '2026-12-18 08:00:00', 5, 1500.00, 885201),
       (885302, 0, '41261211222333000181550010000055561000055560', 8851, '2026-12-18 08:00:00', 1, 800.00, 885201);
INSERT INTO xelpa_fis.mdfe
  (id_mdfe, numero_mdfe, serie, chave_acesso, modelo_codigo_documento, codigo_empresa, data_emissao,
   emitente_uf_codigo_ibge, emitente_municipio_codigo, total_valor_mercadoria_transp, total_quantidade_cte,
   total_quantidade_ct, total_quantidade_nfe, total_quantidade_nf, situacao_mdfe, forma_emissao, tipo_ambiente,
   tipo_emitente, tipo_transportador, modalidade_transporte, processo_emissao, processo_emissao_versao,
   uf_carregamento_inicial, uf_descarregamento_final, total_unidade_medida_carga, total_peso_bruto_carga,
   informacao_fisco, informacao_complementar, tipo_carga, produto_predominante, cean, id_classificacao_fiscal,
   cep_inicial, cep_final, rntrc)
VALUES
  (885001, 321, '1', '41261211222333000181580010000003211000003219', NULL, 8851, '2026-12-19 07:30:00', 41,
   4127700, 3750.00, 1, 1, 2, 1, 'D', 1, 2, 2, 'ETC', 1, 0, 'XELPA 1.0', 'PR', 'RJ', '01', 1500, NULL,
   E'Carga refrigerada.\n  Manter a -18 C', '5', 'CARNE BOVINA CONGELADA', 'SEM GTIN', 885901, '85900000',
   '20040002', '1234567'),
  (885002, 322, '1', '41261211222333000181580010000003221000003224', '58', 8851, '2026-12-19 08:00:00', 41,
   4127700, 800.00, 0, 0, 1, 0, 'D', 1, 2, 2, NULL, 1, 0, 'XELPA 1.0', 'PR', 'SP', '01', 0, NULL, NULL, '5',
   'CARNE SUINA', NULL, NULL, '85900000', '01310100', '1234567');
INSERT INTO xelpa_fis.mdfe_veiculo
  (id_mdfe, ordem, codigo, placa, tara, capacidade_kg, capacidade_m3, proprietario_cpf_cnpj, proprietario_tipo,
   proprietario_rntc, proprietario_nome, proprietario_ie, proprietario_uf, tipo_rodado, tipo_carroceria, uf,
   outro_proprietario)
VALUES
  (885001, 1, 'CAV01', 'ABC1D23', 8500, 25000, 80, '44555666000170', 'J', '7654321', 'Locadora de Cavalos Ltda',
   '9012345678', 'PR', '03', '02', 'PR', 1),
  (885001, 2, 'SR01', 'DEF4G56', 7000, 30000, 90, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '02', 'PR', 0),
  (885001, 3, NULL, 'GHI7J89', 6000, 20000, 60, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '02', 'PR', 0),
  (885001, 4, 'SR02', 'JKL0M12', 6500, 28000, 85, '12345678909', 'F', '1122334', 'José Transportador', NULL, 'SC',
   NULL, '02', 'SC', 1),
  (885002, 1, 'CAV02', 'NOP3Q45', 8000, 24000, 75, NULL, NULL, NULL, NULL, NULL, NULL, '03', '02', 'PR', 0);
INSERT INTO xelpa_fis.mdfe_local_carregamento (id_mdfe, municipio_codigo, municipio_nome) VALUES
  (885001, 4127700, 'Toledo'), (885001, 4127700, 'Toledo'), (885002, 4127700, 'Toledo');
INSERT INTO xelpa_fis.mdfe_uf_percurso (id_mdfe_uf_percurso, id_mdfe, uf) VALUES (8850012, 885001, 'RJ'),
  (8850011, 885001, 'SP');
INSERT INTO xelpa_fis.mdfe_documento
  (id_mdfe, municipio_descarregamento_id, modelo_tipo, id_cte, id_nota_fiscal, chave_acesso, numero_documento, serie,
   data_emissao, valor_total_carga, emitente_cnpj, emitente_pin_suframa)
VALUES
  (885001, 3304557, 4, NULL, NULL, NULL, 4455, '1', '2026-12-17 10:00:00', 450.00, '55666777000188', '123456789'),
  (885001, 3550308, 3, NULL, 885301, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (885001, 3304557, 3, NULL, 885302, '00000000000000000000000000000000000000000000', NULL, NULL, NULL, NULL, NULL,
   NULL),
  (885001, 3304557, 2, NULL, NULL, NULL, 778, '2', '2026-12-16 09:00:00', 1000.00, NULL, NULL),
  (885001, 3550308, 1, NULL, NULL, '41261299888777000166570010000012341000012346', NULL, NULL, NULL, NULL, NULL,
   NULL),
  (885002, 3550308, 3, NULL, 885302, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO xelpa_fis.mdfe_lacre (id_mdfe, lacre) VALUES (885001, 'LAC002'), (885001, 'LAC001');
INSERT INTO xelpa_fis.mdfe_ciot (id_mdfe, registro_ciot, cnpj_responsavel_ciot) VALUES (885001, '987654321', ' ');
INSERT INTO xelpa_fis.mdfe_motorista (id_mdfe_motorista, id_mdfe, nome, cpf) VALUES
  (885401, 885001, 'João Motorista', '98765432100');
INSERT INTO xelpa_fis.mdfe_contratante (id_mdfe, cpf_contratante, cnpj_contratante, nome_contratante, numero_contrato,
                                        valor_global_contrato)
VALUES (885001, NULL, '22333444000105', 'Supermercado Cliente S.A.', 'CT-2026/15', 12500.00);
INSERT INTO xelpa_fis.mdfe_seguro (id_mdfe_seguro, id_mdfe, responsavel_seguro, cnpj_responsavel, nome_seguradora,
                                   cnpj_seguradora, numero_apolice)
VALUES (885501, 885001, 4, '11222333000181', 'Seguradora Estrada S.A.', '66777888000199', 'AP-1001'),
       (885502, 885001, 5, '33444555000150', 'Seguradora Rio S.A.', '77888999000111', 'AP-2002');
INSERT INTO xelpa_fis.mdfe_seguro_averbacao (id_mdfe_seguro_averbacao, id_mdfe_seguro, numero_averbacao) VALUES
  (885601, 885501, 'AVB-0001'), (885602, 885501, '   ');
INSERT INTO xelpa_fis.mdfe_pagamento_frete
  (id_mdfe, id_responsavel_pagamento, valor_contrato, transporte_alto_desempenho, tipo_pagamento, chave_pix,
   codigo_banco, agencia, digito_agencia, cnpj_epef, valor_adiantamento, permite_antecipar_adiantamento,
   antecipacao_parcela)
VALUES (885001, 885201, 3200.00, 1, 1, 'pix@rapidos.com.br', 1, '1234', '5', NULL, 800.00, 1, 0);
INSERT INTO xelpa_fis.mdfe_componentes_pag_frete (id_mdfe, tipo_componente, valor_componente) VALUES
  (885001, '99', 20.5), (885001, '01', 150.00);
INSERT INTO xelpa_fis.mdfe_pagamento_prazo (id_mdfe, data_vencimento, valor_contrato) VALUES
  (885001, '2027-01-20', 1200.00), (885001, '2027-01-05', 1200.00);
)");
    // Cuts at a semicolon followed by a line break, so a quoted value must not contain that pair.
    // The \n in the E'' text is no danger: the raw string keeps it as a backslash and a letter,
    // which PostgreSQL decodes later.
    for (const QString& comando : fixture.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!comando.trimmed().isEmpty())
            Sql(comando);
    // This date lies before the 2026 issue dates of both manifests, so by default the notes are
    // already in force when they are issued.
    Vigencia(QStringLiteral("2022-01-01"));
}

// Can be called again at any point of a test, since it clears the model's rows before inserting.
// An empty data stops after the clearing and leaves model 58 with no note at all.
void MDFeTest::Vigencia(const QString& data) {
    // Deletes for all environments, while the insert below writes rows for 'H' alone. Rows already
    // in the table therefore cannot mix with the test's own.
    Sql(QStringLiteral("DELETE FROM xelpa_pdv.nota_tecnica_vigencia WHERE modelo = '58'"));
    if (data.isEmpty())
        return;
    // A value starting with 2 is taken as a date and quoted: 2022-01-01 becomes '2022-01-01'.
    // Anything else goes in as SQL, so CURRENT_DATE is worked out by the server; date literals
    // must therefore be of the year 2000 or later. One arg call is enough for the three rows,
    // because it replaces each occurrence of %1.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_pdv.nota_tecnica_vigencia (codigo, versao, modelo, ambiente, data_vigencia) "
            "VALUES ('2021.001', 1.01, '58', 'H', %1), ('2021.002', 1.02, '58', 'H', %1), "
            "('2022.001', 1.00, '58', 'H', %1)")
            .arg(data.startsWith(u'2') ? QLatin1Char('\'') + data + QLatin1Char('\'') : data));
}

// Copies ambiente when called, so a test changes that member before Gera, not after. The other
// settings keep the defaults of ContextoMDFe.
edocs::tx2::ContextoMDFe MDFeTest::Contexto() const {
    edocs::tx2::ContextoMDFe c;
    c.ambiente = ambiente;
    return c;
}

// Makes a new TMDFe and a new context on each call, so two calls in one test share nothing but the
// database rows and the ambiente member.
QStringList MDFeTest::Gera(qint64 id) {
    edocs::tx2::TMDFe mdfe;
    mdfe.id_mdfe = core::Chave(id);
    edocs::tx2::gerarMDFe(mdfe, 77, Db(), Contexto());
    return mdfe.MDFe;
}

// For the lines abre, a=1, an inner marker, b=2, fecha, the result is one list holding a=1 and
// b=2. Both markers are compared as whole lines, and no match for abre gives an empty vector.
std::vector<QStringList> MDFeTest::Blocos(const QStringList& linhas, const QString& abre,
                                          const QString& fecha) {
    std::vector<QStringList> blocos;
    for (int i = 0; i < linhas.size(); ++i) {
        if (linhas.at(i) != abre)
            continue;
        const int fim = int(linhas.indexOf(fecha, i));
        QStringList campos;
        // Field lines are recognised by their equals sign, which drops the markers of nested
        // blocks but keeps their fields, in the order of the text.
        for (const QString& linha : linhas.mid(i + 1, fim - i - 1))
            if (linha.contains(u'='))
                campos << linha;
        // A block without fields is still added, as an empty list, so the size of the result
        // counts the blocks.
        blocos.push_back(campos);
        // Jumps to the closing line, and the loop's own increment then moves past it. An abre
        // nested in this block is thus not reported a second time.
        i = fim;
    }
    return blocos;
}

} // namespace tx2test
