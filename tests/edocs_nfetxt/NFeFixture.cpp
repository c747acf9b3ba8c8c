/*
 * Seeds the supply invoices, runs the text-file generator on them and fetches what it produced.
 * SetUp prepares the demo and calls CriaNotas, which also directs the output to the temporary
 * folder. Gera then passes invoice keys to edocs::GeraNFe, and the results are read back either
 * from that folder or from the stored texts in the database. NaFazenda has to run before Gera,
 * since it changes the data that ConfereFazenda later expects to find in the records. Golden
 * stands apart from the fixture and supplies the reference bytes.
 */
#include "NFeFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace nfetexto {

void NFeTextoTest::SetUp() {
    DemoTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from there, so fatal failures are checked as
    // well as skips; otherwise the inserts would run on a half-prepared database.
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pasta.isValid());
    CriaNotas();
}

void NFeTextoTest::CriaNotas() {
    // With tipo_emissor 2 the run writes a file. The web emitter's tests set it to 1 and turn the
    // conference DANFE on themselves.
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET pasta_destino_nfe = '%1', tipo_emissor = 2, "
                       "imprime_danfe_conferencia = 0 WHERE codigo_empresa = 1")
            .arg(pasta.path()));
    Config(QStringLiteral("recupera_ipi"), QStringLiteral("1"));
    // Carrier 103 is the one on invoice 990001; this value leads to the blank registration in its
    // X03 record.
    Sql(QStringLiteral("UPDATE xelpa_ven.transportadora SET inscricao_estadual = 'ISENTO' "
                       "WHERE sequencial_transportadora = 103"));
    // Without this postal code the supplier of 990003 has no city, so that invoice has no header
    // row and is reported as missing.
    Sql(QStringLiteral("DELETE FROM xelpa_fin.cep WHERE cep = '85900-990'"));
    // The totals agree: for 990001, 1500.00 - 10.00 + 25.00 + 5.00 = 1520.00. Its remarks hold a
    // line break, an accent and trailing spaces on purpose, and the text comes out as "Entrega
    // noportao 2" after the additional remarks.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, "
        "nota_entrada, serie, especie, data_emissao, data_entrada, situacao, sequencial_categoria_entrada, "
        "total_produtos, descontos, frete, despesas_acessorias, valor_total, base_icms, valor_icms, "
        "tipo_frete, "
        "sequencial_transportadora, placa_veiculo, uf_placa, peso_liquido, peso_bruto, especie_volumes, "
        "observacoes, observacoes_adicionais, id_propriedade_rural, id_nota_fiscal, origem) VALUES "
        "(990001, 1, 102, 1501, '2', 'NFe', '2026-11-03', '2026-11-04', 'F', 13, 1500.00, 10.00, 25.00, "
        "5.00, "
        "1520.00, 1000.00, 120.00, 'F', 103, 'ABC-1D23', 'PR', 100.456, 110.5, 'CAIXA', "
        "E'Entrega no\\r\\nportão 2  ', 'Pedido 77', NULL, NULL, 'M'), "
        "(990002, 1, 117, 1502, '920', 'NFe', '2026-11-05', '2026-11-05', 'F', 3, 4360.84, 0, 0, 0, 4360.84, "
        "2907.37, 348.88, 'C', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 117, NULL, 'M'), "
        "(990003, 1, 122, 1503, '2', 'NFe', '2026-11-06', '2026-11-06', 'F', 13, 100, 0, 0, 0, 100, 0, 0, "
        "'C', "
        "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'M')"));
    // The situation codes vary in length on purpose: '041' becomes origin 0 and code 41, and both
    // '001' and '07' end as two digits. The missing IPI code of 9900012 comes out as 52. For
    // 9900021 the figures follow from each other: 450.5 x 9.68 = 4360.84, less 33.33% is 2907.37,
    // and 12% of that is 348.88.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
        "codigo_material, "
        "detalhes, unidade_entrada, quantidade, quantidade_und, valor_unitario, valor_total, "
        "codigo_natureza_operacao, situacao_tributaria_icms, situacao_tributaria_ipi, "
        "situacao_tributaria_pis, "
        "situacao_tributaria_cofins, modalidade_icms, base_calculo_icms, aliquota_icms_nfe, valor_icms_nfe, "
        "reducao_icms, base_calculo_ipi, aliquota_ipi_nfe, valor_ipi_nfe, base_calculo_pis, "
        "aliquota_percentual_pis, valor_pis_nfe, base_calculo_cofins, aliquota_percentual_cofins, "
        "valor_cofins_nfe) VALUES "
        "(9900011, 990001, 2001, NULL, 'UN', 100, 100, 10, 1000.00, 1101, '000', '50', '001', '001', 3, "
        "1000.00, "
        "12, 120.00, 0, 1000.00, 0, 0, 1000.00, 1.65, 16.50, 1000.00, 7.6, 76.00), "
        "(9900012, 990001, 3001, NULL, 'SC', 20, 20, 25, 500.00, 1556, '041', NULL, '07', '07', NULL, 0, 0, "
        "0, "
        "0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
        "(9900021, 990002, 1003, E'Novilha gorda \u2013 lote 7', 'KG', 450.5, 1, 9.68, 4360.84, 1101, '020', "
        "'49', '070', '099', 3, 2907.37, 12, 348.88, 33.33, 0, 0, 0, 4360.84, 0, 0, 4360.84, 0, 0), "
        "(9900031, 990003, 4005, NULL, 'M3', 1, 1, 100, 100, 1556, '051', '49', '70', '70', 3, 0, 0, 0, 0, "
        "0, "
        "0, 0, 0, 0, 0, 0, 0, 0)"));
    // Types 3 and 4 carry 16.50 and 76.00, the PIS and COFINS values of item 9900011. The first
    // column is this table's own key, not an item's: there is no item 9900013.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada, "
        "codigo_tipo_imposto, imposto_creditado) VALUES "
        "(9900011, 990001, 2, 0), (9900012, 990001, 3, 16.50), (9900013, 990001, 4, 76.00)"));
}

void NFeTextoTest::Gera(std::initializer_list<int> notas, Registro& registro, int funcao) {
    // The braces set every slot to zero, so those after the last invoice stay 0. n is both the
    // next slot and the count handed over, and the list must fit the array's fixed size.
    edocs::TNronf nronf{};
    int n = 0;
    for (int nota : notas)
        nronf[size_t(n++)] = nota;
    edocs::GeraNFe(nronf, n, QStringLiteral("ES"), -1, funcao, registro);
}

// Taking the origin first keeps this overload distinct from the other one; the function is fixed
// at 1.
void NFeTextoTest::Gera(const QString& origem, std::initializer_list<int> notas, Registro& registro) {
    edocs::TNronf nronf{};
    int n = 0;
    for (int nota : notas)
        nronf[size_t(n++)] = nota;
    edocs::GeraNFe(nronf, n, origem, -1, 1, registro);
}

QStringList NFeTextoTest::Arquivos() const {
    // Hidden files are included so that a leftover partial file with a dotted name would also show
    // up where a test expects one file or none.
    return QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A file that cannot be opened reads as empty, just like an empty one. It is opened without text
// translation, so the carriage returns arrive as written.
QByteArray NFeTextoTest::Conteudo(const QString& arquivo) const {
    QFile f(pasta.filePath(arquivo));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString NFeTextoTest::Armazenado(int nota) {
    return Scalar(QStringLiteral("SELECT nfe FROM xelpa_mat.arquivo_texto_nfe_entrada WHERE "
                                 "sequencial_nota_entrada = %1")
                      .arg(nota));
}

QString NFeTextoTest::ArmazenadoSaida(int nota) {
    return Scalar(
        QStringLiteral("SELECT nfe FROM xelpa_mat.arquivo_texto_nfe WHERE sequencial_nota_saida = %1")
            .arg(nota));
}

void NFeTextoTest::NaFazenda(const QString& tabela, const QString& coluna, int documento) {
    Sql(QStringLiteral("UPDATE xelpa_fis.empresa SET ramo_atividade = 'AGRI' WHERE codigo_empresa = 1"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_agr.propriedade_rural (id_propriedade_rural, inscricao_estadual, "
        "endereco, complemento, cidade, uf, cep, telefone) VALUES (9909, '9087654321', "
        "'Estrada Rural Sanga Funda', 'Lote 3', 'Cascavel', 'PR', '85810-030', '(45) 3225-7788')"));
    // The two names are filled in together, which leaves %3 for the key. Table and column are
    // pasted in because SQL cannot take identifiers as bound values.
    Sql(QStringLiteral("UPDATE %1 SET id_propriedade_rural = 9909 WHERE %2 = %3")
            .arg(tabela, coluna)
            .arg(documento));
}

void NFeTextoTest::ConfereFazenda(const QStringList& registros) {
    // The expected registration comes from the database's own function, so the check holds
    // whatever padding that function applies.
    EXPECT_EQ(Campos(registros, QStringLiteral("E"), 2),
              QStringList{Scalar(QStringLiteral("SELECT xelpa.completar_ie('9087654321', 'PR', 'J')"))});
    const QString cidade = Scalar(QStringLiteral(
        "SELECT ci.codigo_municipio_ibge FROM xelpa_fin.cep c JOIN xelpa_fin.cidade ci ON ci.id_cidade = "
        "c.codigo_cidade WHERE c.cep = '85810-030'"));
    // The bar in the pattern ends the tag, so only E05 records match. The comparison below then
    // requires exactly one of them.
    const QStringList endereco = registros.filter(QRegularExpression(QStringLiteral("^E05\\|")));
    // Postal code and phone lose their punctuation: '85810-030' becomes 85810030 and '(45)
    // 3225-7788' becomes 4532257788. The complement 'Lote 3' does not appear in the record.
    EXPECT_EQ(endereco,
              QStringList{QStringLiteral("E05|Estrada Rural Sanga Funda|SN| |Sem bairro|%1|Cascavel|PR|"
                                         "85810030|1058|BRASIL|4532257788|")
                              .arg(cidade)});
}

QByteArray Golden(const QString& nome, const QByteArray& atual) {
    QFile golden(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/edocs_nfetxt/") + nome);
    // Opening for writing empties the old file, so this happens only on request. The file is
    // closed so that it can be reopened for reading, and in this mode a comparison with the same
    // bytes passes by construction. A missing golden file gives an empty result, which callers
    // need to rule out first.
    if (qEnvironmentVariableIsSet("XELPA_GRAVA_GOLDEN") && golden.open(QIODevice::WriteOnly)) {
        golden.write(atual);
        golden.close();
    }
    return golden.open(QIODevice::ReadOnly) ? golden.readAll() : QByteArray();
}

} // namespace nfetexto
