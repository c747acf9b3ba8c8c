// "&Importar" on the second generation's screen over the public NF-e 3.10 and CT-e 2.00, with the demo
// register open, reached as the clerk reaches it: the fetch dialog of the company (the NF-e by its key
// from a loopback document manager, the CT-e from its file) opens the screen; the entry date and the
// category typed map the grid, the save writes items, taxes and payables that agree with the
// document's totals, tells the outcome and opens the editor on the new invoice; the importer closes
// after. Pictures of the screen before the save and of the editor after it.

#include "FonteAnteriorTeste.h"
#include "TelaAnteriorTeste.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/LoopbackHttp.h"
#include "support/TestOutput.h"
#include "xml_import/screens/U_Dados_XML_Novo.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/TNumEdit.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// The samples' issuers, their products and the category's remembered codes, in the demo's company 1.
const char* const kSemente = R"(
INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf, ativa) VALUES
  (990005, 990005, 'DISTRIBUIDORA DO SUL LTDA', '84613439000180', 'RO', 1),
  (990006, 990006, 'TRANSPORTADORA DEMONSTRACAO', '79569018000169', 'PR', 1);
INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade) VALUES
  (990015, 'DISTRIBUIDORA DO SUL LTDA', '84613439000180', 'RO', 990005),
  (990016, 'TRANSPORTADORA DEMONSTRACAO', '79569018000169', 'PR', 990006);
INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, operacao) VALUES
  (1102, 'Compra para comercialização', 'DE', 'E'), (2353, 'Aquisição de transporte', 'FE', 'E')
  ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao)
  VALUES ('040', 'Isenta', 2) ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, operacao, codigo_tipo_tributacao)
  VALUES ('03', 'Entrada não tributada', 'E', 2) ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao,
  codigo_tipo_tributacao) VALUES ('70', 'Sem crédito', 'E', 2) ON CONFLICT DO NOTHING;
INSERT INTO xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('UND', 'Unidade'),
  ('H', 'Hora'), ('UN', 'Unidade') ON CONFLICT DO NOTHING;
INSERT INTO xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao, codigo_almoxarifado,
  aplicacao_direta) SELECT x.m, x.n, 'UN', 'D', (SELECT min(codigo_almoxarifado) FROM xelpa_mat.almoxarifado
  WHERE codigo_empresa = 1), 0 FROM (VALUES (990101, 'Papel sulfite'), (990102, 'Serviço elétrico'),
  (990104, 'Frete sobre compras')) x(m, n);
INSERT INTO xelpa_mat.estoque (codigo_almoxarifado, codigo_material) SELECT m.codigo_almoxarifado,
  m.codigo_material FROM xelpa_mat.material m WHERE m.codigo_material IN (990101, 990102, 990104);
INSERT INTO xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao) VALUES
  (990101, 'UND', 1), (990102, 'H', 1), (990104, 'UN', 1);
INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, ativa)
  VALUES (990501, 'Compra importada', 1);
INSERT INTO xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material,
  codigo_material_fornecedor) VALUES (990601, 990015, 990101, '7897393543541'), (990602, 990015, 990102, 'MAO 0002');
INSERT INTO xelpa_mat.depara_natureza_operacao VALUES (990701, 990501, 5405, 1102), (990702, 990501, 5933, 1102),
  (990703, 990501, 6932, 2353);
INSERT INTO xelpa_mat.depara_situacao_tributaria VALUES (990711, 990501, '500', '040'), (990712, 990501, '000', '040');
INSERT INTO xelpa_mat.depara_situacao_tributaria_ipi VALUES (990721, 990501, '049', '03');
INSERT INTO xelpa_mat.depara_st_pis_cofins VALUES (990731, 990501, '99', '70');
INSERT INTO xelpa_mat.parametro_import_xml_cte (id_parametro_import_xml_cte, sequencial_categoria_entrada,
  material_descricao_de, codigo_material, unidade_medida, cst_icms, aliquota_icms, cst_ipi, aliquota_ipi,
  cst_pis_cofins, aliquota_pis, aliquota_cofins) VALUES (990801, 990501, 'FRETE', 990104, 'UN', '040', 0, '03', 0,
  '70', 0, 0);
INSERT INTO xelpa_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge) SELECT x.i, x.d, x.u, x.c
  FROM (VALUES (990801, 'Francisco Beltrão', 'PR', 4108403), (990802, 'Campo Erê', 'SC', 4203501)) x(i, d, u, c)
 WHERE NOT EXISTS (SELECT 1 FROM xelpa_fin.cidade c WHERE c.codigo_municipio_ibge = x.c);
INSERT INTO xelpa_fis.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) SELECT 990155, '55', 'NF-e'
 WHERE NOT EXISTS (SELECT 1 FROM xelpa_fis.modelo_documento_efd WHERE codigo = '55');
INSERT INTO xelpa_fis.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) SELECT 990157, '57', 'CT-e'
 WHERE NOT EXISTS (SELECT 1 FROM xelpa_fis.modelo_documento_efd WHERE codigo = '57'))";

class TelaGravacaoGeracao2Test : public registro::EditorDemoTest {
protected:
    void SetUp() override {
        EditorDemoTest::SetUp();
        if (IsSkipped())
            return;
        Sessao(1);
        for (const QString& c : QString::fromUtf8(kSemente).split(QStringLiteral(";\n")))
            if (!c.trimmed().isEmpty())
                Sql(c);
    }

    // The sample fetched through the company's dialog (an NF-e by its key, a CT-e from its file), its
    // screen at the office size, today's entry date and the category typed and left; then
    // "&Importar", answered by the outcome and the editor on the new invoice.
    QString Importa(const char* amostra, const char* especie, const char* documento, const char* picture) {
        const bool nfe = QLatin1String(especie) == u"NFE";
        testsupport::LoopbackHttpServer manager;
        manager.Reply(200, xml_import_teste::Fixture(amostra));
        Sql(QStringLiteral("UPDATE xelpa_nfe.parametros SET xml_host = '127.0.0.1', xml_porta = '%1', "
                           "xml_https = 0 WHERE codigo_empresa = 1")
                .arg(manager.Port()));
        QString aberta;
        modals.Drive(QStringLiteral("F_Dados_XML_Novo"), [&](QDialog& d) {
            auto& dlg = static_cast<xelpa::TF_Dados_XML_Novo&>(d);
            modals.Drive(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V2_Novo"), [&](QDialog& tela) {
                aberta = ImportaNaTela(static_cast<xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo&>(tela),
                                       especie, documento, picture);
            });
            xml_import_teste::PedeNoDialogo(dlg, amostra, nfe);
            dlg.B_Sair->click();
        });
        xelpa::AbreDadosXml(lista.get(), 1);
        return aberta;
    }
    QString ImportaNaTela(xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo& tela, const char* especie,
                          const char* documento, const char* picture) {
        QPointer<QWidget> vivo(&tela);
        xml_import::ImportadorAnterior& imp = tela.Importador();
        EXPECT_EQ(imp.UfEmpresa,
                  Scalar(QStringLiteral("SELECT uf FROM xelpa_fis.empresa WHERE codigo_empresa = 1")));
        xml_import_teste::DigitaDataECategoria(tela, QStringLiteral("990501"));
        EXPECT_TRUE(imp.MapeamentoCompleto());
        EXPECT_TRUE(tela.B_Grava->isEnabled());
        EXPECT_TRUE(testsupport::SavePicture(tela, QStringLiteral("xml_import"), QLatin1String(picture)));

        dialogs.Expect(
            QStringLiteral("Documento %1 - Dados Importados com sucesso.").arg(QLatin1String(documento)));
        QString aberta;
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            aberta = lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsString();
            EXPECT_EQ(lista->Q_Nota_Entrada->RecordCount(), 1);
            EXPECT_TRUE(lista->notaGeradaPorImportacao);
            if (QLatin1String(especie) == u"NFE") {
                editor->resize(1366, 768);
                EXPECT_TRUE(
                    testsupport::SavePicture(*editor, QStringLiteral("xml_import"),
                                             QStringLiteral("editor_nota_importada_g2_1366x768.png")));
            }
            if (lista->Q_Nota_Entrada->Modified())
                dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            editor->B_Sair->click();
        });
        tela.B_Grava->click();
        EXPECT_TRUE(!vivo || !vivo->isVisible()); // the importer closed
        lista->notaGeradaPorImportacao = false;
        return aberta;
    }
    // The invoice's total, its items' value with their taxes, and its payables.
    QString Totais(const QString& nota) {
        return Scalar(
            QStringLiteral(
                "SELECT concat_ws('|', n.valor_total::float8, (SELECT sum(i.valor_total)::float8 FROM "
                "xelpa_mat.item_entrada i WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada), "
                "(SELECT sum(t.valor)::float8 FROM xelpa_fin.titulo_pagar t WHERE "
                "t.sequencial_nota_entrada = n.sequencial_nota_entrada), n.arquivo_xml IS NOT NULL) "
                "FROM xelpa_mat.nota_entrada n WHERE n.sequencial_nota_entrada = %1")
                .arg(nota));
    }
};

} // namespace

// The NF-e 3.10: the paper (500.00 less 50.00) and the electrical service (90.00) make 540.00, the
// document's total and its one instalment; no credit (exempt ICMS, no IPI, PIS/COFINS without credit).
TEST_F(TelaGravacaoGeracao2Test, NFe310ImportadaAbreOEditor) {
    const QString nota = Importa("11101284613439000180550010000004881093997017-nfeProt.xml", "NFE", "488",
                                 "importador_g2_antes_de_importar_1366x768.png");
    ASSERT_FALSE(nota.isEmpty());
    EXPECT_EQ(Totais(nota), "540|540|540|t");
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT string_agg(concat_ws('|', codigo_material, quantidade::float8, "
                         "valor_total::float8, valor_desconto_item::float8, codigo_natureza_operacao, "
                         "situacao_tributaria_icms, credita_icms, credita_pis), ' ' ORDER BY "
                         "codigo_material) FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1")
                         .arg(nota)),
              "990101|10|450|50|1102|040|0|0 990102|2|90|0|1102|040|0|0");
}

// The CT-e 2.00: its freight of 110.00 one item, the ICMS base the document's total, the freight's
// cities; its instalment is a `dup` without `fat`, which the header load takes as none: no payable. The
// freight parameter's taxed situation at 12 % (the category remembers no ICMS situation for the
// document's, which has none) credits the item 13.20.
TEST_F(TelaGravacaoGeracao2Test, CTe200ImportadoAbreOEditor) {
    Sql(QStringLiteral("DELETE FROM xelpa_mat.depara_situacao_tributaria WHERE codigo_st_de = '000'"));
    Sql(QStringLiteral("UPDATE xelpa_mat.parametro_import_xml_cte SET cst_icms = '000', aliquota_icms = 12 "
                       "WHERE id_parametro_import_xml_cte = 990801"));
    const QString nota = Importa("cte-2.00-hom-prot-canc.xml", "CTE", "1003",
                                 "importador_g2_cte_antes_de_importar_1366x768.png");
    ASSERT_FALSE(nota.isEmpty());
    EXPECT_EQ(Totais(nota), "110|110|t");
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT concat_ws('|', i.codigo_material, i.base_calculo_icms::float8, "
                         "i.codigo_natureza_operacao, n.especie, n.valor_servico::float8, "
                         "(SELECT c.codigo_municipio_ibge FROM xelpa_fin.cidade c WHERE c.id_cidade = "
                         "n.origem_frete), (SELECT c.codigo_municipio_ibge FROM xelpa_fin.cidade c WHERE "
                         "c.id_cidade = n.destino_frete)) FROM xelpa_mat.nota_entrada n JOIN "
                         "xelpa_mat.item_entrada i USING (sequencial_nota_entrada) WHERE "
                         "n.sequencial_nota_entrada = %1")
                         .arg(nota)),
              "990104|110|2353|CTe|110|4108403|4203501");
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT concat_ws('|', situacao_tributaria_icms, credita_icms, icms::float8, "
                         "valor_icms_nfe) FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1")
                         .arg(nota)),
              "000|1|12|13.20");
}
