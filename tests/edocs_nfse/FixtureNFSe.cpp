/*
 * Fills the database with two service invoices and all they refer to, and handles the files their
 * texts are compared with. SetUp opens a transaction and inserts the rows, so a test body starts
 * with them in place and can then change the company's city. Golden reads the expected text, and
 * GuardaProduzido writes the built one beside the build for a look after a failure.
 */
#include "edocs_nfse/FixtureNFSe.h"

#include <QDir>
#include <QFile>

namespace nfsetest {

// The order matters: the base fixture first, then the transaction, then the rows.
void NFSeTest::SetUp() {
    // A skip raised in the base SetUp ends that function but not this one, hence the check that
    // follows.
    DbTest::SetUp();
    if (IsSkipped())
        return;
    // Comes before the first INSERT, because PostgreSQL would otherwise commit each statement by
    // itself and the fixed ids would still be there for the next test.
    Sql(QStringLiteral("BEGIN"));
    // Rows that others point to come first. The amounts agree with each other: items of 1000.00
    // and 500.00 make the 1500.00 of invoice 995101, and three titles of 300.00 make the 900.00 of
    // 995102. The service rows of 995101 are numbered against the order of its items (995101 is
    // the maintenance, 995102 the consultancy), so a test can tell which order the text follows.
    // The line break inside the remarks is deliberate data: the printing data shows it as a space.
    const QString dados = QStringLiteral(R"(
INSERT INTO xelpa_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge) VALUES
  (995101, 'PONTA GROSSA', 'PR', 4119905), (995102, 'CASTRO', 'PR', 4104907), (995103, 'LUNDERBY', 'PR', 4199999);
INSERT INTO xelpa_fin.cep (cep, codigo_cidade) VALUES ('84000-995', 995101), ('84001-995', 995103);
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social, cgc, inscricao_municipal, uf, cidade, cep, email_financeiro)
  VALUES (9951, 'SERVICOS DE TESTE LTDA', '11.222.333/0001-81', '778899', 'PR', 'Ponta Grossa', '84000-995',
          'financeiro@servicos.example');
INSERT INTO xelpa_nfe.parametros (codigo_empresa, identificacao_ambiente_nfe, edoc_delimitador)
  VALUES (9951, 1, '|');
INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, rg_inscricao, inscricao_municipal,
                                endereco, numero, bairro, cep, cidade, uf, fone) VALUES
  (995101, 995101, 'TOMADOR DE SERVICOS SA', '44.555.666/0001-77', '9012345678', '445566', 'RUA DAS FLORES',
   '120', 'CENTRO', '84100-000', 'CASTRO', 'PR', '(42) 3232-1010'),
  (995102, 995102, 'TRANSPORTES DE TESTE', '55.666.777/0001-88', NULL, NULL, 'RUA B', '1', 'SUL', '84000-000',
   'PONTA GROSSA', 'PR', NULL);
INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, email, tipo_mail) VALUES
  (995101, 995101, 'contas@tomador.example', 'FA'), (995102, 995101, 'fiscal@tomador.example', 'FA'),
  (995103, 995101, 'vendas@tomador.example', 'VE'), (995104, 995102, 'frete@transp.example', 'FA');
INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social, cgc, id_entidade)
  VALUES (995101, 'TRANSPORTES DE TESTE', '55.666.777/0001-88', 995102);
INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, id_entidade, endereco, endereco_cobranca) VALUES
  (995101, 'TOMADOR DE SERVICOS SA', 995101, 'RUA DAS FLORES, 120', 'CAIXA POSTAL 45, CASTRO'),
  (995102, 'OUTRO TOMADOR', 995101, 'AV. CENTRAL, 9', NULL);
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, serie, codigo_empresa, codigo_cliente,
                                  observacoes_corpo, codigo_atividade_servico) VALUES
  (995101, 321, 'A1', 9951, 995101, 'Servico prestado em maio.
Contrato 12/2024', '1401'),
  (995102, 322, 'A1', 9951, 995102, NULL, '1402');
INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, emitente, tipo_documento, sequencial_nota, especie, serie,
                                   numero_documento, codigo_empresa, data_emissao, situacao, forma_emissao,
                                   id_entidade_dest, nome_dest, tipo_dest, sequencial_transportadora, valor_total,
                                   visualizar, data_criacao, usuario_criacao) VALUES
  (995101, 0, 1, 995101, 'NFSE', 'A1', 321, 9951, '2024-05-31 10:20:00', 'D', 1, 995101, 'TOMADOR DE SERVICOS SA',
   'J', 995101, 1500.00, 1, '2024-05-31 10:00:00', 'TESTE'),
  (995102, 0, 1, 995102, 'NFSE', 'A1', 322, 9951, '2024-06-03 09:00:00', 'D', 1, 995101, 'TOMADOR DE SERVICOS SA',
   'J', NULL, 900.00, 1, '2024-06-03 09:00:00', 'TESTE');
INSERT INTO xelpa_nfe.item_nota (id_item_nota, id_nota_fiscal, descricao, quantidade, valor_unitario, valor_produto,
                                 aliquota_issqn_nfe, codigo_natureza_operacao, base_pis, aliquota_pis, base_cofins,
                                 aliquota_cofins) VALUES
  (995101, 995101, 'CONSULTORIA TECNICA', 10, 100, 1000.00, 2.5, 5933, 1000.00, 0.65, 1000.00, 3),
  (995102, 995101, 'MANUTENCAO PREVENTIVA', 2, 250, 500.00, 3, 5933, 500.00, 0.65, 500.00, 3),
  (995103, 995102, 'LIMPEZA INDUSTRIAL', 1, 900, 900.00, 5, 5949, NULL, NULL, NULL, NULL);
INSERT INTO xelpa_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, id_item_nota,
                                         descricao, quantidade, valor_unitario, percentual_csll, percentual_irrf,
                                         percentual_inss) VALUES
  (995102, 995101, 995101, 'CONSULTORIA TECNICA', 10, 100, 1, 1.5, 11),
  (995101, 995101, 995102, 'MANUTENCAO PREVENTIVA', 2, 250, 1, 1.5, NULL),
  (995103, 995102, 995103, 'LIMPEZA INDUSTRIAL', 1, 900, NULL, NULL, NULL);
INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo,
                                      data_vencimento, valor) VALUES
  (995101, 9951, 995101, '321/1', '2024-06-30', 1500.00),
  (995102, 9951, 995102, '322/1', '2024-07-03', 300.00), (995103, 9951, 995102, '322/2', '2024-08-03', 300.00),
  (995104, 9951, 995102, '322/3', '2024-09-03', 300.00);
INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida) VALUES
  (995101, 995101), (995102, 995102), (995103, 995102), (995104, 995102);
)");
    // A statement ends where a semicolon is followed by a line break, so no value in the data may
    // contain that pair; the break in the remarks follows a full stop and survives. The text ends
    // with the separator, which leaves an empty last piece to skip.
    for (const QString& instrucao : dados.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!instrucao.trimmed().isEmpty())
            Sql(instrucao);
}

// The CEP has to move with the name because it leads to a city row of its own: '84001-995' belongs
// to LUNDERBY, '84000-995' to PONTA GROSSA.
void NFSeTest::Cidade(const QString& cidade) {
    // The comparison ignores case but not spaces, so callers trim the name first. "Lunderby" is
    // stored as written and still gets '84001-995'; with another name the CEP keeps its current
    // value.
    Sql(QStringLiteral("UPDATE xelpa_fis.empresa SET cidade = '%1', cep = CASE WHEN upper('%1') = 'LUNDERBY' "
                       "THEN '84001-995' ELSE cep END WHERE codigo_empresa = 9951")
            .arg(cidade));
}

// Opened without text mode, so the CR LF line ends reach the byte for byte comparison unchanged.
// With a missing file the comparison fails against an empty text instead of the test stopping
// here.
QByteArray Golden(const QString& nome) {
    QFile f(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/edocs_nfse/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Tests call this before they compare, so the built text is on disk even when the comparison
// fails.
void GuardaProduzido(const QString& nome, const QByteArray& texto) {
    // Opening a file for writing does not create its directories; mkpath makes the whole path and
    // accepts one that already exists.
    QDir().mkpath(QStringLiteral(XELPA_BINARY_DIR "/tests/edocs_nfse/produzido"));
    QFile f(QStringLiteral(XELPA_BINARY_DIR "/tests/edocs_nfse/produzido/") + nome);
    // WriteOnly empties a file left by an earlier run. A failed open is passed over, since the
    // copy has no part in the test's result.
    if (f.open(QIODevice::WriteOnly))
        f.write(texto);
}

} // namespace nfsetest
