// The first generation's save on a database of its own per test: the checks before any write (table),
// the items merged one per material with their credits and bases, the payables numbered by due date
// with the approval and the collection place, the CT-e freight parameter per item, the referenced
// documents (table), the document model's connection columns, a refusal inside the items leaving no
// invoice, a return writing no supplier link; the carrier's instalments (table).

#include "SementeAnterior.h"
#include "TelaAnteriorTeste.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/TNumEdit.h"
#include "support/DbFixture.h"
#include "support/FormDriver.h"
#include "support/LoopbackHttp.h"
#include "support/TestOutput.h"
#include "xml_import/older/GravacaoGeracao1.h"
#include "xml_import/older/ImportadorAnterior.h"
#include "xml_import/screens/U_Dados_XML_Novo.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace xml_import;
using namespace xml_import_teste;

namespace {

const char* const kSementeGravacao = R"(
insert into xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf, ativa) values
  (10, 10, 'FRIGORIFICO', '75277525000178', 'PR', 1), (11, 11, 'TRANSPORTADORA', '79569018000169', 'PR', 1);
update xelpa_mat.fornecedor set id_entidade = 10 where codigo_fornecedor = 990011;
update xelpa_mat.fornecedor set id_entidade = 11 where codigo_fornecedor = 990013;
insert into xelpa_fis.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) values
  (990155, '55', 'NF-e'), (990157, '57', 'CT-e'), (990106, '06', 'Energia');
insert into xelpa_mat.parametro_materiais (codigo_empresa, sequencial_especie_default, codigo_tipo_ligacao,
  codigo_grupo_tensao) values (990031, 3, 2, 5);
update xelpa.config_xelpa set inicio_baixa_oc_fechamento = null;
)";

class Geracao1Test : public testsupport::DbTest {
protected:
    Geracao1Test() { UseOwnDatabase(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* semente : {kSementeAnterior, kSementeGravacao})
            for (const QString& comando : QString::fromUtf8(semente).split(QLatin1Char(';')))
                if (!comando.trimmed().isEmpty())
                    Sql(comando);
        fonte.mapeamentoDoBanco = true;
        fonte.Parte("75277525000178", 990011, "FRIGORIFICO");
        fonte.Parte("79569018000169", 990013, "TRANSPORTADORA");
        fonte.partes[QStringLiteral("79569018000169")].idEntidade = core::Chave(11);
        // The payables' suppliers typed into their rows.
        fonte.fornecedores = {{990011, QStringLiteral("Frigorifico do Estado")},
                              {990013, QStringLiteral("Transportadora")}};
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.Pending(), 0) << "a message expected did not come";
        DbTest::TearDown();
    }

    // A document bound, loaded and mapped by the category (the NF-e's items by the remembered codes).
    ImportadorAnterior& Carrega(const QByteArray& xml, const char* especie = "NFE",
                                core::Chave categoria = kCategoriaAnterior) {
        imp.reset();
        linhas = std::make_unique<LinhasImportacaoAnterior>(Geracao::Primeira);
        imp = std::make_unique<ImportadorAnterior>(fonte, anterior, *linhas);
        imp->CodigoEmpresa = core::Chave(qint64(kEmpresaAnterior));
        imp->UfEmpresa = QStringLiteral("PR");
        imp->nEspecie = QLatin1String(especie);
        imp->ExecutaWS(xml, imp->nEspecie);
        imp->CarregaDadosNotaFiscal();
        imp->dataEntrada = QDate::currentDate();
        imp->SaidaCategoria(categoria);
        return *imp;
    }
    ImportadorAnterior& NFe(int itens = 1) {
        QString dets;
        for (int n = 1; n <= itens; ++n)
            dets += DetAnterior(n, "AB-12", "5102", "10", "KG");
        return Carrega(NFeDoEmitente(Geracao::Primeira, "75277525000178", dets));
    }
    // Fields of grid row `n` (from 1) set as typed, without the field rules.
    void Poe(int n, const QVariantMap& campos) {
        db::MemDataSet& d = imp->RxMemoryData;
        d.SetRecNo(n);
        d.Edit();
        for (auto it = campos.begin(); it != campos.end(); ++it)
            d.FieldByName(it.key()).SetValue(it.value());
        d.Post();
    }
    void Titulo(const QDate& vencimento, const char* valor, int aprovado = 0) {
        db::MemDataSet& t = imp->RxMTitulos;
        t.Append();
        t.FieldByName(QStringLiteral("Fornecedor")).SetAsFloat(990011);
        t.FieldByName(QStringLiteral("DataVencimento")).SetAsDate(vencimento);
        t.FieldByName(QStringLiteral("Valor")).SetAsBCD(D(valor));
        t.FieldByName(QStringLiteral("Aprovado")).SetAsInteger(aprovado);
        t.Post();
    }
    TelaGravacao Tela(core::Chave categoria = kCategoriaAnterior) const {
        TelaGravacao t;
        t.dataEntrada = t.dataEmissao = QDate::currentDate();
        t.categoria = categoria;
        return t;
    }
    // The save; its outcome: the invoice key, or what stopped it ("<abort>" the silent abort).
    QString Grava(const TelaGravacao& tela) {
        GravacaoGeracao1 g(*imp);
        g.aposGravar = [this] {
            ++entregues;
        };
        try {
            return g.B_GravaClick(tela).texto();
        } catch (const core::EAbort&) {
            return QStringLiteral("<abort>");
        } catch (const core::Exception& e) {
            return e.Message();
        }
    }
    void Sucesso() { dialogs.Expect(QStringLiteral("Dados Importados com sucesso.")); }
    int Notas() { return Conta(QStringLiteral("select count(*) from xelpa_mat.nota_entrada")); }
    QString Item(const char* colunas) {
        return Scalar(QStringLiteral("select concat_ws('|', %1) from xelpa_mat.item_entrada")
                          .arg(QLatin1String(colunas)));
    }

    // The clerk's work on the first screen the fetch dialog opened: today's entry date, the category
    // typed and left, the payable put right (or added), then the save.
    void Salva(xelpa::TF_Nota_Entrada_DE_PARA_Produtos& tela, const char* fornecedor, const char* total,
               const char* imagem) {
        ImportadorAnterior& i = tela.Importador();
        EXPECT_EQ(i.UfEmpresa, "PR");
        DigitaDataECategoria(tela, QStringLiteral("990501"));
        // The clerk's payable: the sample's duplicate (883.12) put right, the CT-e's added with
        // "Inclui Titulo" (the issuer's supplier, due on the issue date).
        db::MemDataSet& t = i.RxMTitulos;
        if (t.IsEmpty()) {
            tela.sbInserirTitulo->click();
            ASSERT_EQ(t.RecordCount(), 1);
            EXPECT_EQ(t.FieldByName(QStringLiteral("Fornecedor")).AsString(), QLatin1String(fornecedor));
            t.Edit();
            t.FieldByName(QStringLiteral("DataVencimento")).SetAsDate(QDate::currentDate().addDays(30));
        } else {
            t.First();
            t.Edit();
        }
        t.FieldByName(QStringLiteral("Valor")).SetAsBCD(D(total));
        t.Post();
        EXPECT_TRUE(testsupport::SavePicture(tela, QStringLiteral("xml_import"), QLatin1String(imagem)));
        Sucesso();
        testsupport::Clica(tela, QStringLiteral("B_Grava"));
    }

    FonteTeste fonte;
    FonteAnteriorTeste anterior;
    std::unique_ptr<LinhasImportacaoAnterior> linhas;
    std::unique_ptr<ImportadorAnterior> imp;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modais;
    int entregues = 0;
};

// Every check comes before any write: each refusal shows its message (the caption given) and leaves
// no invoice; the mapping's codes and the payables in cents.
TEST_F(Geracao1Test, VerificacoesAntesDeGravar) {
    const QDate amanha = QDate::currentDate().addDays(1);
    const struct {
        const char* nome;
        std::function<void(Geracao1Test&, TelaGravacao&)> prepara;
        const char* mensagem;
        const char* titulo;
    } casos[] = {
        {"entrada amanhã", [&](Geracao1Test&, TelaGravacao& t) { t.dataEntrada = amanha; },
         "Operação não realizada! Data Entrada não pode ser superior a data atual.", ".:: Informação ::."},
        {"emissão amanhã", [&](Geracao1Test&, TelaGravacao& t) { t.dataEmissao = amanha; },
         "Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão não "
         "informada.",
         ".:: Informação ::."},
        {"categoria 0", [](Geracao1Test&, TelaGravacao& t) { t.categoria = core::Chave(); },
         "Operação não realizada! Categoria de Entrada deve ser informada.", ".:: Informação ::."},
        {"produto",
         [this](Geracao1Test&, TelaGravacao&) {
             Poe(1, {{"ProdutoPara", QString()}});
         },
         "Existe campo Para do produto que deve ser informado.", "informação"},
        {"cfop",
         [this](Geracao1Test&, TelaGravacao&) {
             Poe(2, {{"CfopPara", QString()}});
         },
         "Existe campo Para do CFOP que deve ser informado.", "Informação"},
        {"icms",
         [this](Geracao1Test&, TelaGravacao&) {
             Poe(1, {{"IcmsPara", QString()}});
         },
         "Existe campo Para do ICMS que deve ser informado.", "Informação"},
        {"ipi",
         [this](Geracao1Test&, TelaGravacao&) {
             Poe(1, {{"IpiPara", QString()}});
         },
         "Existe campo Para do IPI que deve ser informado.", "Informação"},
        {"pis/cofins",
         [this](Geracao1Test&, TelaGravacao&) {
             Poe(2, {{"CofinsPara", QString()}});
         },
         "Existe campo Para do Pis/Cofins que deve ser informado.", "Informação"},
        // 35.00 twice is 70.00: a payable a cent short is refused, whatever the display shows.
        {"títulos em centavos", [this](Geracao1Test&, TelaGravacao&) { Titulo(QDate(2026, 8, 1), "69.99"); },
         "Valor dos Títulos não confere com os itens da nota.", "Informação"},
        {"fornecedor inativo",
         [this](Geracao1Test&, TelaGravacao&) {
             Sql(QStringLiteral("update xelpa_ven.entidade set ativa = 0 where id_entidade = 10"));
         },
         "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
         "Erro"},
        {"sem direito de inclusão",
         [this](Geracao1Test&, TelaGravacao&) {
             Sql(QStringLiteral("select xelpa_pkg_xelpa.grava_permissao(1, 0, 0)"));
         },
         "Operação não realizada! O usuário não tem permissão para incluir notas de entrada.", "Informação"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        NFe(2);
        TelaGravacao t = Tela();
        c.prepara(*this, t);
        dialogs.Expect(QString::fromUtf8(c.mensagem), [&](const ui::Message& m) {
            if (QLatin1String(c.titulo) != QLatin1String("Erro"))
                EXPECT_EQ(m.caption, QString::fromUtf8(c.titulo));
            else
                EXPECT_EQ(m.type, ui::mtError);
            return ui::mrOk;
        });
        EXPECT_EQ(Grava(t), "<abort>");
        EXPECT_EQ(Notas(), 0);
        Sql(QStringLiteral("update xelpa_ven.entidade set ativa = 1"));
        Sql(QStringLiteral("select xelpa_pkg_xelpa.grava_permissao(0, 0, 0)"));
    }
}

// The same key again: the database refuses the second invoice inside the unit, the message names the
// invoice that holds the key, and nothing of the second import stays.
TEST_F(Geracao1Test, SegundaImportacaoDaChave) {
    NFe();
    Sucesso();
    Grava(Tela());
    ASSERT_EQ(Notas(), 1);
    const int fornecedores = Conta(QStringLiteral("select count(*) from xelpa_mat.material_fornecedor"));
    NFe();
    EXPECT_EQ(Grava(Tela()),
              QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema"
                             "\rDocumento: 4321\rData Entrada: ") +
                  QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                  QStringLiteral("\rChave de Acesso: 41101284613439000180550010000004881093997016"));
    EXPECT_EQ(Notas(), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from xelpa_mat.material_fornecedor")), fornecedores);
}

// Two lines of one material (10 @ 5.00 and 30 @ 5.00) are one item with the first line's rates; an
// item with a situation of type 2 takes no ICMS credit; 100.00 less 10.00 of discount without bases
// gives ICMS and ST bases of 90.00. The XML is stored whole after the commit, the success told.
TEST_F(Geracao1Test, ItensUmPorMaterialComCreditos) {
    NFe(3);
    auto linha = [](const char* qtde, const char* valor, const char* aliquota) {
        return QVariantMap{{"ProdutoQtde", QVariant::fromValue(D(qtde))},
                           {"QuantidadeConvertida", QVariant::fromValue(D(qtde))},
                           {"ProdutoValor", QVariant::fromValue(D(valor))},
                           {"DescontoItem", QVariant::fromValue(D("0"))},
                           {"AliquotaIcms", QVariant::fromValue(D(aliquota))}};
    };
    Poe(1, linha("10", "50.00", "12"));
    Poe(2, linha("30", "150.00", "18"));
    QVariantMap outro = linha("1", "100.00", "12");
    outro.insert({{"ProdutoPara", QStringLiteral("990102")},
                  {"IcmsPara", QStringLiteral("040")},
                  {"DescontoItem", QVariant::fromValue(D("10.00"))},
                  {"BaseCalculoIcms", QVariant::fromValue(D("0"))},
                  {"BaseCalculoIcmsST", QVariant::fromValue(D("0"))},
                  {"CodigoAlmoxarifado", 990201}});
    Poe(3, outro);
    Sql(QStringLiteral(
        "insert into xelpa_mat.estoque (codigo_almoxarifado, codigo_material) values (990201, 990102)"));
    Sucesso();
    const QString nota = Grava(Tela());
    ASSERT_EQ(
        Conta(QStringLiteral("select count(*) from xelpa_mat.nota_entrada where sequencial_nota_entrada = ") +
              nota),
        1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from xelpa_mat.item_entrada")), 2);
    EXPECT_EQ(Scalar(QStringLiteral(
                  "select concat_ws('|', quantidade_conversao::numeric(12,2), valor_total, "
                  "valor_unitario_item::numeric(12,2), icms, credita_icms) from xelpa_mat.item_entrada "
                  "where codigo_material = 990101")),
              "40.00|200.00|5.00|12.0000|1");
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "select concat_ws('|', credita_icms, icms, valor_icms_nfe, base_calculo_icms, "
            "base_calculo_icms_st, valor_total) from xelpa_mat.item_entrada where codigo_material = 990102")),
        "0|0.0000|0.00|90.00|90.00|90.00");
    EXPECT_EQ(Scalar(QStringLiteral("select arquivo_xml from xelpa_mat.nota_entrada")),
              QString::fromUtf8(imp->XMLDocument1));
    EXPECT_EQ(entregues, 1);
    // The remembered codes of the supplier, kept with their letters.
    EXPECT_EQ(Conta(QStringLiteral(
                  "select count(*) from xelpa_mat.material_fornecedor where codigo_fornecedor = 990011 "
                  "and codigo_material_fornecedor = 'AB-12' and codigo_material = 990102")),
              1);
}

// The payables in due-date order (10 Feb -1, 10 Mar -2), only the approved one approved, outside the
// replication mode afterwards; the user's collection place over the company's default.
TEST_F(Geracao1Test, TitulosPorVencimento) {
    Sql(QStringLiteral("insert into xelpa_fin.parametros (codigo_empresa, codigo_empresa_local_tit_pagar) "
                       "values (990031, 990098)"));
    Sql(QStringLiteral(
        "insert into xelpa_fin.parametro_local_cobranca (usuario, codigo_empresa, codigo_empresa_local) "
        "values (upper(session_user), 990031, 990097)"));
    NFe(2);
    Titulo(QDate(2026, 3, 10), "40.00", 1);
    Titulo(QDate(2026, 2, 10), "30.00");
    Sucesso();
    Grava(Tela());
    EXPECT_EQ(Scalar(QStringLiteral(
                  "select string_agg(concat_ws(' ', numero_titulo, to_char(data_vencimento, 'DD/MM'), valor, "
                  "coalesce(situacao_aprovacao, '-'), codigo_empresa_local), '; ' order by numero_titulo) "
                  "from xelpa_fin.titulo_pagar")),
              "4321-1 10/02 30.00 - 990097; 4321-2 10/03 40.00 A 990097");
    EXPECT_EQ(
        Scalar(QStringLiteral("select coalesce(nullif(current_setting('xelpa.replicacao', true), ''), 'N')")),
        "N");

    // Without the user's row the company's own place for payables.
    Sql(QStringLiteral("delete from xelpa_fin.parametro_local_cobranca"));
    Sql(QStringLiteral("delete from xelpa_fin.titulo_pagar"));
    NFe(2);
    CabecalhoXml cabecalho = imp->Cabecalho();
    cabecalho.chave = QStringLiteral("41101284613439000180550010000004881093997018");
    imp->DefineCabecalho(cabecalho);
    Titulo(QDate(2026, 3, 10), "70.00");
    Sucesso();
    Grava(Tela());
    EXPECT_EQ(Scalar(QStringLiteral("select codigo_empresa_local from xelpa_fin.titulo_pagar")), "990098");
}

// A CT-e's component remembered for the category in capitals with the item's own values; the next
// CT-e whose description differs only in case is mapped by it and writes nothing more.
TEST_F(Geracao1Test, ParametroCtePorItem) {
    const core::Chave categoria{990502};
    const QByteArray primeiro = CTeComComponentes(
        Geracao::Primeira, QStringLiteral("<Comp><xNome>Frete peso</xNome><vComp>110.00</vComp></Comp>"));
    ImportadorAnterior& i = Carrega(primeiro, "CTE", categoria);
    ASSERT_EQ(i.RxMemoryData.RecordCount(), 1);
    i.Confere = false;
    Poe(1, {{"ProdutoPara", QStringLiteral("990104")},
            {"UnidadeMaterial", QStringLiteral("UN")},
            {"CfopPara", QStringLiteral("1353")},
            {"IcmsPara", QStringLiteral("090")},
            {"IpiPara", QStringLiteral("49")},
            {"CofinsPara", QStringLiteral("70")},
            {"CodigoAlmoxarifado", 990201},
            {"QuantidadeConvertida", QVariant::fromValue(D("1"))}});
    Sql(QStringLiteral(
        "insert into xelpa_mat.estoque (codigo_almoxarifado, codigo_material) values (990201, 990104)"));
    Sucesso();
    Grava(Tela(categoria));
    EXPECT_EQ(Scalar(QStringLiteral(
                  "select concat_ws('|', material_descricao_de, codigo_material, cst_icms, aliquota_icms, "
                  "cst_pis_cofins) from xelpa_mat.parametro_import_xml_cte where "
                  "sequencial_categoria_entrada = 990502")),
              "FRETE PESO|990104|090|0.0000|70");

    QByteArray segundo = CTeComComponentes(
        Geracao::Primeira, QStringLiteral("<Comp><xNome>frete PESO</xNome><vComp>110.00</vComp></Comp>"));
    segundo.replace("CTe41160379569018000169570010000010031820538334",
                    "CTe41160379569018000169570010000010041820538331");
    ImportadorAnterior& j = Carrega(segundo, "CTE", categoria);
    EXPECT_EQ(j.RxMemoryData.FieldByName(QStringLiteral("ProdutoPara")).AsString(), "990104");
    Sucesso();
    Grava(Tela(categoria));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from xelpa_mat.parametro_import_xml_cte where "
                                   "sequencial_categoria_entrada = 990502")),
              1);
    EXPECT_EQ(Notas(), 2);
}

// The references of a category that relates documents, one row each (table).
TEST_F(Geracao1Test, DocumentosReferenciados) {
    Sql(QStringLiteral("update xelpa_mat.categoria_nota_entrada set relacionar_documentos = 1 where "
                       "sequencial_categoria_entrada = 990501"));
    const QString propria = QStringLiteral("41160304428897000100550010000001201354745483");
    const QString alheia = QStringLiteral("41150806161494000172550010000001201354745483");
    Sql(QStringLiteral("insert into xelpa_nfe.nota_fiscal (id_nota_fiscal, tipo_documento, sequencial_nota, "
                       "chave_acesso, "
                       "codigo_empresa) values (990901, 1, 4455, '%1', 990031)")
            .arg(propria));
    Sql(QStringLiteral(
        "insert into xelpa_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, data_emissao, especie, "
        "numero_nota_fiscal_produtor, serie, valor_total) values (990911, date '2026-07-01', 'NFP', 77, '1', "
        "1500.00)"));
    NFe(2);
    const struct {
        const char *chave, *mod, *valor, *esperado;
    } casos[] = {
        {"propria", "55", "0", "S|NFE|41160304428897000100550010000001201354745483||4455||||"},
        {"alheia", "55", "0", "I||41150806161494000172550010000001201354745483||||||"},
        {"", "04", "1500.00", "R|NFP||||990911|||"},
        {"", "04", "1499.00", "I|NFP|||||77|1|01/07/2026"},
    };
    db::MemDataSet& r = imp->RxMemoryDocRelacionados;
    for (const auto& c : casos) {
        r.Append();
        const QString chave = QLatin1String(c.chave) == QLatin1String("propria")  ? propria
                              : QLatin1String(c.chave) == QLatin1String("alheia") ? alheia
                                                                                  : QString();
        r.FieldByName(QStringLiteral("chaveacesso")).SetAsString(chave);
        r.FieldByName(QStringLiteral("Mod")).SetAsString(QLatin1String(c.mod));
        r.FieldByName(QStringLiteral("Nota")).SetAsInteger(77);
        r.FieldByName(QStringLiteral("serie")).SetAsString(QStringLiteral("1"));
        r.FieldByName(QStringLiteral("DataEmissao")).SetAsString(QStringLiteral("01/07/2026"));
        r.FieldByName(QStringLiteral("especie")).SetAsString(QStringLiteral("NFP"));
        r.FieldByName(QStringLiteral("Valor")).SetAsString(QLatin1String(c.valor));
        r.Post();
    }
    Sucesso();
    Grava(Tela());
    QStringList linhas;
    for (auto q = xelpa::AbreConsulta(QStringLiteral(
             "select concat_ws('|', tipo, coalesce(modelo, ''), coalesce(chave_acesso, ''), "
             "coalesce(nota_entrada_relacionada::text, ''), "
             "coalesce(nota_saida_relacionada::text, ''), coalesce(id_nota_fiscal_produtor::text, ''), "
             "coalesce(numero_documento, ''), coalesce(serie, ''), coalesce(to_char(data_emissao, "
             "'DD/MM/YYYY'), '')) "
             "from xelpa_mat.nota_entrada_documentos order by id_nota_entrada_documentos"));
         !q->Eof(); q->Next())
        linhas << q->Fields(0).AsString();
    ASSERT_EQ(linhas.size(), 4);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(linhas[int(k)].toStdString(), casos[k].esperado) << k;
}

// The model "06" copies the company's connection type and voltage group; "55" leaves them empty.
TEST_F(Geracao1Test, ModeloDoDocumento) {
    const struct {
        const char *especie, *chave, *esperado;
    } casos[] = {{"55", "41101284613439000180550010000004881093997017", "NFe||"},
                 {"06", "41101284613439000180550010000004881093997019", "NF|2|5"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.especie);
        NFe();
        CabecalhoXml cabecalho = imp->Cabecalho();
        cabecalho.especie = QLatin1String(c.especie);
        cabecalho.chave = QLatin1String(c.chave);
        imp->DefineCabecalho(cabecalho);
        Sucesso();
        Grava(Tela());
        EXPECT_EQ(
            Scalar(QStringLiteral("select concat_ws('|', especie, coalesce(codigo_tipo_ligacao::text, ''), "
                                  "coalesce(codigo_grupo_tensao::text, '')) from xelpa_mat.nota_entrada "
                                  "where chave_acesso_nfe = '%1'")
                       .arg(QLatin1String(c.chave))),
            QLatin1String(c.esperado));
    }
}

// A warehouse the material may not use stops the save before the unit: no invoice row. A return's
// invoice names the customer and remembers no supplier's codes.
TEST_F(Geracao1Test, RecusaNoItemEDevolucao) {
    NFe();
    Poe(1, {{"CodigoAlmoxarifado", 990203}});
    dialogs.Expect(
        QStringLiteral("ATENÇÃO: O almoxarifado 990203 não está permitido para o material/produto 990101!\r\n"
                       "Verifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos."));
    EXPECT_EQ(Grava(Tela()), "<abort>");
    EXPECT_EQ(Notas(), 0);

    Sql(QStringLiteral("update xelpa_mat.categoria_nota_entrada set devolucao = 1 where "
                       "sequencial_categoria_entrada = 990501"));
    Sql(QStringLiteral("insert into xelpa_fin.cliente (codigo_cliente, id_entidade) values (990321, 10)"));
    const int links = Conta(QStringLiteral("select count(*) from xelpa_mat.material_fornecedor"));
    NFe();
    Poe(1, {{"ProdutoDe", QStringLiteral("NOVO-1")}});
    Sucesso();
    Grava(Tela());
    EXPECT_EQ(
        Scalar(QStringLiteral("select concat_ws('|', coalesce(codigo_fornecedor::text, '-'), codigo_cliente) "
                              "from xelpa_mat.nota_entrada")),
        "-|990321");
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from xelpa_mat.material_fornecedor")), links);
}

// Through the real screen over the public NF-e 2.00 and CT-e 1.04, reached as the clerk reaches it (the
// company's fetch dialog: the NF-e by its key from a loopback document manager, the CT-e from its
// file): the entry date and the category typed, the payable as the clerk leaves it, "Gravar"; the
// invoice's items, taxes and payables agree with the document's totals, the screen closes and the
// dialog's key is emptied. Pictures before each save.
TEST_F(Geracao1Test, AmostrasPelaTela) {
    Sql(QStringLiteral(
        "insert into xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf, ativa) values "
        "(12, 12, 'FIMATEC TEXTIL LTDA', '58716523000119', 'SP', 1), "
        "(13, 13, 'INVIOSEG SEGURANCA PRIVADA LTDA', '06145774000197', 'MT', 1)"));
    Sql(QStringLiteral("update xelpa_mat.fornecedor set id_entidade = 12 where codigo_fornecedor = 990014"));
    Sql(QStringLiteral("update xelpa_mat.fornecedor set id_entidade = 13 where codigo_fornecedor = 990016"));
    Sql(QStringLiteral(
        "insert into xelpa_mat.parametro_import_xml_cte (id_parametro_import_xml_cte, "
        "sequencial_categoria_entrada, material_descricao_de, codigo_material, unidade_medida, cst_icms, "
        "aliquota_icms, cst_ipi, aliquota_ipi, cst_pis_cofins, aliquota_pis, aliquota_cofins) values "
        "(990802, 990501, 'FRETE', 990104, 'UN', '000', 17, '49', 0, '70', 0, 0)"));
    Sql(QStringLiteral(
        "insert into xelpa_mat.estoque (codigo_almoxarifado, codigo_material) values (990201, 990104)"));
    fonte.Parte("58716523000119", 990014, "FIMATEC TEXTIL LTDA");
    fonte.partes[QStringLiteral("58716523000119")].idEntidade = core::Chave(12);
    fonte.Parte("06145774000197", 990016, "INVIOSEG SEGURANCA PRIVADA LTDA");
    fonte.partes[QStringLiteral("06145774000197")].idEntidade = core::Chave(13);
    const struct {
        const char *arquivo, *especie, *fornecedor, *total, *icms, *imagem;
        const char* imposto;       // the NF-e's ICMS as the document gives it; the CT-e's base
        const char* icmsCreditado; // the items' ICMS and the tax book's credited ICMS
    } casos[] = {
        {"35101158716523000119550010000000011003000000-nfeSigned.xml", "NFE", "990014", "833.12", "105.98",
         "importador_g1_nfe_antes_de_gravar_1366x768.png", "valor_icms_nfe", "105.98"},
        // The parameter's rate of 17 % on the freight: the document's 8608.00.
        {"cte-1.04-0008.xml", "CTE", "990016", "50635.27", "50635.27",
         "importador_g1_cte_antes_de_gravar_1366x768.png", "base_calculo_icms", "8608.00"},
    };
    // The company's document manager, a loopback peer that answers with the NF-e fetched.
    testsupport::LoopbackHttpServer manager;
    Sql(QStringLiteral(
            "insert into xelpa_nfe.parametros (codigo_empresa, identificacao_ambiente_nfe, xml_host, "
            "xml_porta, xml_grupo, xml_usuario, xml_senha, edoc_delimitador, xml_https) values "
            "(990031, 2, '127.0.0.1', '%1', 'G', 'u', 's', '#', 0)")
            .arg(manager.Port()));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const bool nfe = QLatin1String(c.especie) == u"NFE";
        manager.Reply(200, Fixture(c.arquivo));
        QWidget dono; // the register, which owns the dialog
        QPointer<QWidget> viva;
        modais.Drive(QStringLiteral("F_Dados_XML_Novo"), [&](QDialog& d) {
            auto& dlg = static_cast<xelpa::TF_Dados_XML_Novo&>(d);
            modais.Drive(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos"), [&](QDialog& d) {
                auto* tela = static_cast<xelpa::TF_Nota_Entrada_DE_PARA_Produtos*>(&d);
                viva = tela;
                Salva(*tela, c.fornecedor, c.total, c.imagem);
            });
            PedeNoDialogo(dlg, c.arquivo, nfe);
            // The first generation's save empties the dialog's key (or file) after the import.
            EXPECT_TRUE(dlg.edt_ChaveAcesso->text().isEmpty());
            dlg.B_Sair->click();
        });
        xelpa::AbreDadosXml(&dono, kEmpresaAnterior);
        EXPECT_TRUE(viva.isNull()) << "the screen is released after the save";
        const QString nota =
            QStringLiteral("(select max(sequencial_nota_entrada) from xelpa_mat.nota_entrada)");

        EXPECT_EQ(
            Scalar(
                QStringLiteral(
                    "select concat_ws('|', n.valor_total, (select sum(valor_total) from "
                    "xelpa_mat.item_entrada i where i.sequencial_nota_entrada = n.sequencial_nota_entrada), "
                    "(select sum(%1) from xelpa_mat.item_entrada i where "
                    "i.sequencial_nota_entrada = n.sequencial_nota_entrada), (select sum(valor) from "
                    "xelpa_fin.titulo_pagar p where p.sequencial_nota_entrada = n.sequencial_nota_entrada)) "
                    "from xelpa_mat.nota_entrada n where n.sequencial_nota_entrada = ")
                    .arg(QLatin1String(c.imposto)) +
                nota)
                .toStdString(),
            QStringLiteral("%1|%1|%2|%1").arg(QLatin1String(c.total), QLatin1String(c.icms)).toStdString());
        EXPECT_EQ(Scalar(QStringLiteral(
                             "select concat_ws('|', (select sum(valor_icms_nfe) from xelpa_mat.item_entrada "
                             "where sequencial_nota_entrada = %1), (select sum(imposto_creditado) from "
                             "xelpa_mat.tributacao_entrada where sequencial_nota_entrada = %1 and "
                             "codigo_tipo_imposto = 1))")
                             .arg(nota))
                      .toStdString(),
                  QStringLiteral("%1|%1").arg(QLatin1String(c.icmsCreditado)).toStdString());
    }
}

// The carrier's automatic instalments: each share rounded, the last the rest; no row for a value not
// above zero; only instalment 1 approved, and only when there are more.
TEST(Geracao1Parcelas, ParcelasDoTransportador) {
    QByteArray xml = CTeAnterior(QStringLiteral("1.04"), QStringLiteral("<toma03><toma>0</toma></toma03>"));
    const struct {
        const char* total;
        std::vector<RegraParcelaFrete> regras;
        std::vector<const char*> valores;
        std::vector<int> aprovados;
    } casos[] = {
        {"100.01", {{1, D("30"), 10}, {2, D("70"), 20}}, {"30.00", "70.01"}, {1, 0}},
        {"100.00", {{1, D("60"), 10}, {2, D("60"), 20}, {3, D("10"), 30}}, {"60.00", "60.00"}, {1, 0}},
        {"100.00", {{1, D("100"), 10}}, {"100.00"}, {0}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.total);
        FonteTeste fonte;
        FonteAnteriorTeste anterior;
        RegrasFrete r;
        r.geraTituloFreteAuto = true;
        r.criterio = QStringLiteral("S");
        r.ultimaParcela = c.regras.back().numero;
        r.regras = c.regras;
        fonte.frete = r;
        fonte.Parte("79569018000169", 990013, "TRANSPORTADORA");
        QByteArray doc = xml;
        doc.replace("<vTPrest>150.00</vTPrest>", QByteArray("<vTPrest>") + c.total + "</vTPrest>");
        LinhasImportacaoAnterior linhas(Geracao::Primeira);
        ImportadorAnterior imp(fonte, anterior, linhas);
        imp.SetSeqCategoriaEntrada(core::Chave(5));
        imp.ExecutaWS(doc, QStringLiteral("CTE"));
        imp.CarregaDadosNotaFiscal();
        std::vector<QString> valores;
        std::vector<int> aprovados;
        db::MemDataSet& t = imp.RxMTitulos;
        for (t.First(); !t.Eof(); t.Next()) {
            valores.push_back(t.FieldByName(QStringLiteral("Valor")).AsBCD().ToString());
            aprovados.push_back(int(t.FieldByName(QStringLiteral("Aprovado")).AsInteger()));
        }
        std::vector<QString> esperados(c.valores.begin(), c.valores.end());
        EXPECT_EQ(valores, esperados);
        EXPECT_EQ(aprovados, c.aprovados);
    }
}

} // namespace
