/*
 * Seeds a database and brings an importer to the point where its document can be saved. SetUp()
 * inserts the rows whose codes the header's constants repeat. Carrega() then registers the issuer
 * in the fake source, builds a new importer over new rows and runs the document through it. Item()
 * and Categoria() add to that state, Tela() gives the screen's values for the save, and Coluna()
 * reads a saved invoice back.
 */
#include "GravacaoTeste.h"

namespace xml_import_teste {

void GravacaoTest::SetUp() {
    DbTest::SetUp();
    // A skip in the base SetUp() returns from that function alone, so without this check the
    // inserts would still run.
    if (IsSkipped())
        return;
    // Rows come after the ones they refer to: the entities before the suppliers, the unit before
    // the material, the material before its conversion. The common codes ('000', '50', 'KG') may
    // already be in the database, hence ON CONFLICT DO NOTHING.
    Comandos(QStringLiteral(R"(
INSERT INTO xelpa_fis.empresa (codigo_empresa, uf, razao_social) VALUES (990031, 'PR', 'Frigorifico Teste');
INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf, ativa) VALUES
  (990001, 990001, 'FRIGORIFICO DA AMOSTRA LTDA', '75277525000178', 'SC', 1),
  (990002, 990002, 'TRANSPORTADORA DA AMOSTRA', '28796029000140', 'PR', 1);
INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, id_entidade) VALUES
  (990011, 'FRIGORIFICO DA AMOSTRA LTDA', '75277525000178', 990001),
  (990012, 'TRANSPORTADORA DA AMOSTRA', '28796029000140', 990002);
INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, ativa)
  VALUES (990101, 'Compra importada', 1);
INSERT INTO xelpa_fis.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) VALUES
  (990155, '55', 'NF-e'), (990157, '57', 'CT-e');
INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao)
  VALUES ('000', 'Tributada integralmente', 1) ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao,
  codigo_tipo_tributacao) VALUES ('50', 'Crédito vinculado à receita tributada', 'E', 1) ON CONFLICT DO NOTHING;
INSERT INTO xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('KG', 'Quilograma')
  ON CONFLICT DO NOTHING;
INSERT INTO xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao, aplicacao_direta)
  VALUES (990101, 'Carne bovina resfriada', 'KG', 'D', 1);
INSERT INTO xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao)
  VALUES (990101, 'KG', 1))"));
    // The importer asks `fonte` and not the tables for these names, so they are repeated here.
    fonte.fornecedores[kFornecedor] = QStringLiteral("FRIGORIFICO DA AMOSTRA LTDA");
    fonte.fornecedores[kTransportadora] = QStringLiteral("TRANSPORTADORA DA AMOSTRA");
}

void GravacaoTest::Item(ImportadorXml& i, const QVariantMap& campos) {
    // Filled as the mapping fills it: the field rules that wait for the header load stay out.
    const bool confere = i.Confere;
    i.Confere = false;
    db::MemDataSet& d = i.RxMemoryData;
    d.Append();
    // A QVariantMap iterates in key order, so the fields are set alphabetically and not in the
    // order the test wrote them.
    for (auto it = campos.begin(); it != campos.end(); ++it)
        d.FieldByName(it.key()).SetValue(it.value());
    d.Post();
    // Back to the value found on entry, which may have been false.
    i.Confere = confere;
}

void GravacaoTest::Comandos(const QString& sql) {
    // Splitting at a semicolon followed by a line break leaves a semicolon inside a line alone.
    // The last statement needs none, and blank pieces are skipped.
    for (const QString& comando : sql.split(QStringLiteral(";\n")))
        if (!comando.trimmed().isEmpty())
            Sql(comando);
}

// The row starts with its code, its description and `ativa`; `flags` is then pasted as SQL into
// the SET clause, so it can hold several assignments. Empty flags skip the UPDATE, which would
// have nothing to set.
core::Chave GravacaoTest::Categoria(qint64 codigo, const QString& flags) {
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, "
            "ativa) VALUES (%1, 'Categoria %1', 1)")
            .arg(codigo));
    if (!flags.isEmpty())
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.categoria_nota_entrada SET %1 WHERE sequencial_categoria_entrada = %2")
                .arg(flags)
                .arg(codigo));
    return core::Chave(codigo);
}

// Returns the fixture's own importer: the reference from an earlier call is dead after the next
// one. Empty `xml` means the sample of the chosen kind, but the access key set below is the
// sample's in either case.
ImportadorXml& GravacaoTest::Carrega(bool nfe, bool multiCte, const QByteArray& xml) {
    ParteXml p;
    p.codigoFornecedor = core::Chave(qint64(nfe ? kFornecedor : kTransportadora));
    p.idEntidade = core::Chave(nfe ? 990001 : 990002);
    p.nome =
        nfe ? QStringLiteral("FRIGORIFICO DA AMOSTRA LTDA") : QStringLiteral("TRANSPORTADORA DA AMOSTRA");
    p.uf = nfe ? QStringLiteral("SC") : QStringLiteral("PR");
    fonte.partes[nfe ? QStringLiteral("75277525000178") : QStringLiteral("28796029000140")] = p;
    // The old importer was built over *linhas, so it goes before the rows are replaced.
    importador.reset();
    linhas = std::make_unique<LinhasImportacaoXml>();
    importador = std::make_unique<ImportadorXml>(fonte, *linhas);
    ImportadorXml& i = *importador;
    i.contexto.lote = multiCte;
    i.CodigoEmpresa = core::Chave(qint64(kEmpresa));
    i.nEspecie = nfe ? QStringLiteral("NFE") : QStringLiteral("CTE");
    i.nChaveAcesso = QLatin1String(nfe ? kChaveNFe : kChaveCTe);
    i.ExecutaWS(xml.isEmpty() ? Fixture(nfe ? "42220575277525000178550030000292481295366801-procNFe.xml"
                                            : "cte-3.00-hom-com-prot.xml")
                              : xml,
                i.nEspecie);
    i.CarregaDadosNotaFiscal();
    return i;
}

TelaGravacao GravacaoTest::Tela() const {
    TelaGravacao t;
    t.dataEntrada = QDate::currentDate();
    t.dataEmissao = QDate::currentDate();
    t.categoria = kCategoria;
    return t;
}

// `coluna` goes into the statement as SQL text, so an expression works as well as a column name.
// The company is the one SetUp() inserts.
QString GravacaoTest::Coluna(const char* coluna, const char* chave) {
    return Scalar(QStringLiteral("SELECT %1 FROM xelpa_mat.nota_entrada WHERE codigo_empresa = 990031 AND "
                                 "chave_acesso_nfe = '%2'")
                      .arg(QLatin1String(coluna), QLatin1String(chave)));
}

} // namespace xml_import_teste
