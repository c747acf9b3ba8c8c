/*
 * Holds the database preparation shared by the fixtures built on FixtureTX2, the invoice data and
 * the helpers that turn it into TX2 lines, plus the reading and writing of reference files.
 * Prepara opens a transaction and runs the common states and cities before the script it is given;
 * NFeTest::SetUp supplies the invoice script. Monta then builds the lines with the settings of
 * Contexto, and Parte takes one section out of them. Golden reads expected bytes from the source
 * tree, while GuardaProduzido leaves the produced ones in the build tree.
 */
#include "FixtureNFe.h"

#include <QDir>

namespace tx2test {

// The script is a list of SQL statements, each closed by a semicolon at the end of its line.
// Nothing here commits, so the rows belong to the transaction opened below.
void FixtureTX2::Prepara(const QString& script) {
    DbTest::SetUp();
    // Leaves before BEGIN when the base set-up has skipped the test. The caller gets no return
    // value and has to ask IsSkipped itself if it has more to do.
    if (IsSkipped())
        return;
    Sql(QStringLiteral("BEGIN"));
    // The two conflict rules differ. A state already in the table has its code and time zone
    // overwritten, so those values are known to the tests; a city already there stays as it is.
    // The text must end with a semicolon and a line break, or its last statement would run
    // together with the first one of script.
    const QString estados = QStringLiteral(R"(
INSERT INTO xelpa_mat.estado (uf, nome, codigo_orgao_sefaz, fuso_horario) VALUES
  ('PR', 'Paraná', 41, '-03:00'), ('SP', 'São Paulo', 35, '-03:00')
ON CONFLICT (uf) DO UPDATE SET codigo_orgao_sefaz = excluded.codigo_orgao_sefaz, fuso_horario = excluded.fuso_horario;
INSERT INTO xelpa_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge) VALUES
  (4127700, 'Toledo', 'PR', 4127700), (3550308, 'São Paulo', 'SP', 3550308)
ON CONFLICT (id_cidade) DO NOTHING;
)");
    // The raw strings leave only line breaks around some statements, hence the trimmed test: a
    // piece of pure white space is never sent as a command. The common rows come first because the
    // caller's script may refer to them.
    for (const QString& comando : (estados + script).split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!comando.trimmed().isEmpty())
            Sql(comando);
}

void NFeTest::SetUp() {
    // The figures depend on one another. Item 1 is 250.5 x 4.2 = 1052.10 and item 2 is 40 x 4.335
    // = 173.40; less the 10.00 discount they give the note's 1215.50, which two instalments of
    // 607.75 cover, the third being zero. The taxes of item 1 start from 1052.10 - 10.00 =
    // 1042.10, so 12% is stored as 125.05. Note 880002 exists to be referenced by 880001, and so
    // is inserted before the row that links them.
    Prepara(QStringLiteral(R"(
INSERT INTO xelpa_fis.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao, eletronico)
VALUES (88055, '55', 'Nota Fiscal Eletrônica', 1);
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, tipo_pessoa, uf,
                               endereco, numero, bairro, cep, cidade, fone, regime_tributario)
VALUES (8801, 'Frigorífico Teste Ltda', 'Frigo Teste', '11.222.333/0001-81', '90.123.456-78', 'J', 'PR',
        'Rodovia PR-317', 'km 12', 'Distrito Industrial', '85900-000', 'Toledo', '(45) 3200-1000', 3);
INSERT INTO xelpa_nfe.parametros (codigo_empresa, identificacao_ambiente_nfe, versao_xml, edoc_delimitador,
                                  cnpj_resp_tecnico, nome_resp_tecnico, email_resp_tecnico, fone_resp_tecnico)
VALUES (8801, 2, '4.00', '|', '99888777000166', 'Suporte Técnico', 'suporte@exemplo.com.br', '4532001000');
INSERT INTO xelpa_ven.parametros (codigo_empresa, versao_processo_emissao_nfe, nao_enviar_transp_op_intermun)
VALUES (8801, 'XELPA 1.0', 0);
INSERT INTO xelpa_ven.entidade (id_entidade, nome, cpf_cnpj, rg_inscricao, endereco, numero, bairro, cep, cidade, uf,
                                fone, e_mail) VALUES
  (880201, 'Supermercado Cliente S.A.', '22.333.444/0001-05', '123.456.789.110', 'Avenida Paulista', '1000',
   'Bela Vista', '01310-100', 'São Paulo', 'SP', '(11) 3000-2000', 'nfe@cliente.com.br'),
  (880202, 'Transportes Rápidos Ltda', '33.444.555/0001-50', NULL, NULL, NULL, NULL, NULL, NULL, 'PR', NULL, NULL),
  (880203, 'Contabilidade Parceira Ltda', '44.555.666/0001-70', NULL, NULL, NULL, NULL, NULL, NULL, 'PR', NULL, NULL),
  (880204, 'José Contador', '123.456.789-09', NULL, NULL, NULL, NULL, NULL, NULL, 'PR', NULL, NULL);
INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social, cgc, inscricao_estadual, endereco, numero,
                                      cidade, uf, placa_veiculo, uf_placa, id_entidade)
VALUES (88031, 'Transportes Rápidos Ltda', '33.444.555/0001-50', '9087654321', 'Rua das Cargas', '55', 'Toledo', 'PR',
        'ABC1D23', 'PR', 880202);
INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES
  (880301, 880201, 'FA', 'fiscal@cliente.com.br'), (880302, 880201, 'FA', 'compras@cliente.com.br'),
  (880303, 880201, 'CO', 'outro@cliente.com.br'), (880304, 880202, 'FA', 'cte@rapidos.com.br');
INSERT INTO xelpa_nfe.nota_fiscal
  (id_nota_fiscal, emitente, tipo_documento, sequencial_nota, origem, especie, serie, numero_documento, chave_acesso,
   codigo_empresa, data_emissao, data_saida_entrada, situacao, forma_emissao, finalidade_emissao,
   id_modelo_documento_efd, id_entidade_dest, sequencial_transportadora, valor_total, peso_bruto, peso_liquido,
   quantidade_volumes, forma_pgto_sefaz, visualizar, natureza_operacao, consumidor_final, indicador_presenca,
   modalidade_frete, especie_volumes, marca_volumes, informacoes_complementares)
VALUES
  (880001, 0, 1, NULL, 'F', 'NFe', '2', 1234, '41260311222333000181550020000012341000012345', 8801,
   '2026-03-10 10:30:00', '2026-03-10 14:00:00', 'D', 1, 1, 88055, 880201, 88031, 1215.50, 520.5, 500.25, 20,
   '15', 1, 'VENDA DE PRODUCAO DO ESTABELECIMENTO', 0, 1, 0, 'CAIXA', 'FRIGO TESTE',
   E'Pedido 4711.\r\n  Entrega no CD 3  \nDocumento emitido por ME.'),
  (880002, 0, 1, NULL, 'F', 'NFe', '2', 1100, '41260211222333000181550020000011001000011007', 8801,
   '2026-02-01 09:00:00', '2026-02-01 09:00:00', 'A', 1, 1, 88055, 880201, NULL, 100, NULL, NULL, NULL, NULL, 1,
   'VENDA', 0, 1, 0, NULL, NULL, NULL);
INSERT INTO xelpa_nfe.item_nota
  (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, unidade_medida, quantidade, valor_unitario,
   ean, ncm, cfop, valor_produto, valor_desconto, informacoes_adicionais, cst_icms, base_icms, aliquota_icms,
   valor_icms, cst_ipi, cst_pis, base_pis, aliquota_pis, valor_pis, cst_cofins, base_cofins, aliquota_cofins,
   valor_cofins, valor_tributos, valor_ii)
VALUES
  (880101, 880001, 1, '1001', 'CARNE BOVINA DESOSSADA CONGELADA', 'KG', 250.5, 4.2, NULL, '02023000', 6101,
   1052.10, 10.00, E'Lote 77\nValidade 10/2026', '100', 1042.10, 12, 125.05, NULL, '01', 1042.10, 1.65, 17.19,
   '01', 1042.10, 7.6, 79.20, 260.00, 0.00),
  (880102, 880001, 2, '2002', 'EMBALAGEM PLASTICA', 'UN', 40, 4.335, '7891234567895', '39232190', 6102,
   173.40, NULL, NULL, '041', NULL, NULL, NULL, '53', '07', NULL, NULL, NULL, '07', NULL, NULL, NULL, NULL, NULL);
INSERT INTO xelpa_nfe.item_nota_di
  (id_item_nota_di, id_item_nota, numero_di, data_di, local_desembaraco, uf_desembaraco, data_desembaraco,
   via_transporte, valor_afrmm, tipo_intermedio, codigo_exportador)
VALUES (880401, 880101, '2612345678', '2026-02-20', 'PARANAGUA', 'PR', '2026-02-25', 1, 15.30, 1, 'EXP-URU-01');
INSERT INTO xelpa_nfe.item_nota_di_adicao
  (id_item_nota_di_adicao, id_item_nota_di, numero_adicao, sequencia, codigo_fabricante, valor_desconto)
VALUES (880411, 880401, 1, 1, 'FAB-01', 0), (880412, 880401, 2, 1, 'FAB-02', 1.5);
INSERT INTO xelpa_nfe.nota_fiscal_devolucao (id_nota_fiscal, id_nota_fiscal_referenciada) VALUES (880001, 880002);
INSERT INTO xelpa_nfe.nota_fiscal_chave_referenciada (id_nota_fiscal, chave_acesso)
VALUES (880001, '35260122333444000105550010000099991000099990');
INSERT INTO xelpa_nfe.nota_fiscal_fatura (id_nota_fiscal, numero_fatura, valor_original, valor_desconto, valor_liquido)
VALUES (880001, '1234', 1215.50, 0, 1215.50);
INSERT INTO xelpa_nfe.nota_fiscal_duplicata (id_nota_fiscal, numero, data_vencimento, valor) VALUES
  (880001, 1, '2026-04-09', 607.75), (880001, 2, '2026-05-09', 607.75), (880001, 3, '2026-06-09', 0);
INSERT INTO xelpa_nfe.nota_fiscal_exportacao (id_nota_fiscal, ordem, uf_embarque, local_embarque) VALUES
  (880001, 1, 'PR', 'PORTO DE PARANAGUA'), (880001, 2, 'SP', 'PORTO DE SANTOS');
INSERT INTO xelpa_nfe.nota_fiscal_obs_contribuinte (id_nota_fiscal, ordem, campo, texto) VALUES
  (880001, 1, 'Pedido', '4711'), (880001, 2, 'Outro', 'ignorado');
INSERT INTO xelpa_nfe.nota_fiscal_autoriza_xml (id_nota_fiscal, id_entidade) VALUES (880001, 880203), (880001, 880204);
)"));
}

// The callbacks hold a pointer to this fixture, so the returned context must not be used after the
// test object is gone.
edocs::tx2::ContextoNFe NFeTest::Contexto(const QString& ambiente) {
    edocs::tx2::ContextoNFe c;
    c.ambiente = ambiente;
    // Messages are added to the log member and stay there from one Monta to the next. Falha is the
    // one colour that leaves a trace in the text, as a prefix; with the others the entry equals
    // texto.
    c.log = [this](const QString& texto, edocs::tx2::CorLog cor) {
        log.append((cor == edocs::tx2::CorLog::Falha ? QStringLiteral("[vermelho] ") : QString()) + texto);
    };
    // Reads agora when the clock is asked, not when the context is made, so a test can move the
    // time even after calling Contexto. The ambiente above is a plain copy.
    c.agora = [this] {
        return agora;
    };
    return c;
}

// The nfe object is local and carries just the note's id on entry; montarTX2NFe leaves the lines
// in its NFe list, which is what the test receives.
QStringList NFeTest::Monta(const QString& ambiente) {
    edocs::tx2::BlocoNFe nfe;
    nfe.id_nota = core::Chave(kNota);
    edocs::tx2::montarTX2NFe(nfe, Db(), Contexto(ambiente));
    return nfe.NFe;
}

QStringList NFeTest::Parte(const QStringList& linhas, const QString& grupo, int qual) {
    int inicio = -1;
    for (int i = 0, achadas = 0; i < linhas.size(); ++i)
        if (linhas.at(i) == edocs::tx2::IncluirParte(grupo) && achadas++ == qual) {
            inicio = i;
            break;
        }
    if (inicio < 0)
        return {};
    // Starts at the opening just found, so the closing of an earlier section with the same name is
    // not taken for this one.
    const int fim = int(linhas.indexOf(edocs::tx2::SalvarParte(grupo), inicio));
    return linhas.mid(inicio + 1, fim - inicio - 1);
}

// Opened without text mode, so line endings come back exactly as stored and a comparison is byte
// for byte. A file that cannot be opened gives an empty array, the same as an empty file, so a
// test should check for that first.
QByteArray Golden(const QString& nome) {
    QFile f(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/edocs_tx2/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the output of a run so that it can be set beside the reference file. It reports nothing:
// if the file cannot be opened, the function simply returns.
void GuardaProduzido(const QString& nome, const QByteArray& texto) {
    // Opening a file for writing does not create its folder, so the path is made first; mkpath
    // also succeeds when it already exists. Folders inside nome are not created.
    QDir().mkpath(QStringLiteral(XELPA_BINARY_DIR "/tests/edocs_tx2/produzido"));
    QFile f(QStringLiteral(XELPA_BINARY_DIR "/tests/edocs_tx2/produzido/") + nome);
    // WriteOnly has emptied the file by now, so output from an earlier run does not remain behind
    // a shorter text. The QFile destructor flushes and closes it.
    if (f.open(QIODevice::WriteOnly))
        f.write(texto);
}

} // namespace tx2test
