// The header load's database reads: the party by tax id (letters too) or supplier code, classified;
// the company's state; a referenced key among the company's inbound and outbound invoices.

#include "FonteTeste.h"
#include "framework/U_Preview.h"
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "platform/ui/ModalRunner.h"
#include "support/DbFixture.h"
#include "support/TestOutput.h"
#include "xml_import/newest/ImportadorXml.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/shared/RelatorioDivergencia.h"

#include <QToolButton>

using namespace xml_import;

namespace {

// Fixture for reads through FonteSql against a real test database. SetUp puts the parties shared
// by the tests into an open transaction, a test adds the rows it needs itself, and the reads see
// them uncommitted, so FonteSql has to work inside that same transaction. New seed rows belong
// after StartTransaction, or the rollback would not remove them.
class FonteSqlTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this check the
        // code below would go on to use the database.
        if (IsSkipped())
            return;
        Db().StartTransaction(); // rolled back after each test
        // Three kinds of party: one whose tax id has letters and that is under simples_nacional,
        // one that is a customer and no supplier, and one whose tax id is stored with its
        // punctuation.
        Sql(QStringLiteral("insert into xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, "
                           "uf, simples_nacional) "
                           "values (990001, 990001, 'Transportes Letra', '12ABC34501DE35', 'SC', 1), "
                           "(990002, 990002, 'Cliente Final', '44555666000181', 'PR', 0), "
                           "(990003, 990003, 'Embalagens Formatadas', '77.888.999/0001-81', 'PR', 0)"));
        // Supplier 990014 keeps its tax id as bare digits while its entity 990003 keeps it with
        // marks. The two rows are tied by id_entidade, not by equal text.
        Sql(QStringLiteral(
            "insert into xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, id_entidade, "
            "natureza_estabelecimento) values (990011, 'Transportes Letra', '12ABC34501DE35', 990001, 3), "
            "(990014, 'Embalagens Formatadas', '77888999000181', 990003, 0)"));
        Sql(QStringLiteral("insert into xelpa_fin.cliente (codigo_cliente, id_entidade, consumidor_final) "
                           "values (990021, 990002, 1)"));
    }
    // GoogleTest builds a new fixture object for each test, so advances marked as taken in one
    // test do not carry over to the next.
    FonteSql fonte;
};

} // namespace

TEST_F(FonteSqlTest, ParteClassificada) {
    // A fornecedor of 0 means the search goes by tax id. The expected classes follow the seed
    // rows: natureza 3 with simples_nacional 1 gives 3, 2, 2; the plain supplier gives zeros; the
    // final consumer gives 1 as customer and 0 as supplier.
    const struct {
        double fornecedor;
        const char* cnpj;
        const char* nome; // nullptr: none
        double codigoFornecedor;
        int natureza, enqCliente, enqFornecedor;
    } casos[] = {
        {0, "12ABC34501DE35", "Transportes Letra", 990011, 3, 2, 2},
        {0, "12abc34501de35", "Transportes Letra", 990011, 3, 2, 2},     // letters in either case
        {0, "12.ABC.345/01DE-35", "Transportes Letra", 990011, 3, 2, 2}, // the document's marks
        {0, "77888999000181", "Embalagens Formatadas", 990014, 0, 0, 0}, // the entity's marks
        {990011, "", "Transportes Letra", 990011, 3, 2, 2},              // by supplier code
        {0, "44555666000181", "Cliente Final", 0, 0, 1, 0},              // an entity that is no supplier
        {0, "11222333000181", nullptr, 0, 0, 0, 0},
        {990099, "12ABC34501DE35", nullptr, 0, 0, 0, 0}, // a code given: the tax id is not looked at
    };
    for (const auto& c : casos) {
        const std::optional<ParteXml> p =
            fonte.Parte(core::Chave(qint64(c.fornecedor)), QLatin1String(c.cnpj));
        // Fatal on purpose: past this point p is dereferenced, and the continue below handles just
        // the cases where no party is expected.
        ASSERT_EQ(p.has_value(), c.nome != nullptr) << c.cnpj;
        if (!p)
            continue;
        EXPECT_EQ(p->nome, QLatin1String(c.nome));
        // For an entity that is no supplier the party is still returned, with Chave(0) as its
        // supplier code.
        EXPECT_EQ(p->codigoFornecedor, core::Chave(qint64(c.codigoFornecedor))) << c.cnpj;
        EXPECT_EQ(p->naturezaEstabelecimento, c.natureza) << c.cnpj;
        EXPECT_EQ(p->enquadramentoCliente, c.enqCliente) << c.cnpj;
        EXPECT_EQ(p->enquadramentoFornecedor, c.enqFornecedor) << c.cnpj;
    }
}

TEST_F(FonteSqlTest, NotaDaChaveEEstadoDaEmpresa) {
    Sql(QStringLiteral("insert into xelpa_fis.empresa (codigo_empresa, uf) values (990031, 'RS')"));
    // The insert names no model column. The "55" expected below is what an NF-e access key holds
    // in its 21st and 22nd digits, right after the issuer's tax id.
    Sql(QStringLiteral(
        "insert into xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, "
        "serie, especie, data_emissao, valor_total, situacao, chave_acesso_nfe) values (990041, 990031, "
        "9999, '1', 'NFe', '2026-07-01', 1234.50, 'F', '41260744555666000181550010000099991000000015')"));
    EXPECT_EQ(fonte.UfEmpresa(core::Chave(990031)), "RS");
    // No row was inserted for company 990032: the state comes back as an empty string, not as an
    // error.
    EXPECT_EQ(fonte.UfEmpresa(core::Chave(990032)), "");
    const std::optional<NotaReferenciada> n = fonte.NotaDaChave(
        QStringLiteral("41260744555666000181550010000099991000000015"), core::Chave(990031));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->nota, 9999);
    EXPECT_EQ(n->tipoDoc, "Entrada");
    // The date is handed over as display text, day first: the stored 2026-07-01 becomes
    // 01/07/2026.
    EXPECT_EQ(n->dataEmissao, "01/07/2026");
    EXPECT_EQ(n->modelo, "55");
    EXPECT_EQ(n->sequencialNota.valor(), 990041);
    // Same key, other company: the invoice exists but belongs to 990031, so the search must match
    // on the company as well as on the key.
    EXPECT_FALSE(fonte.NotaDaChave(QStringLiteral("41260744555666000181550010000099991000000015"),
                                   core::Chave(990032)));
}

// The divergence report of the day's imports, previewed from the importer's hidden button.
TEST_F(FonteSqlTest, RelatorioDeDivergencias) {
    Sql(QStringLiteral(
        "insert into xelpa_fis.empresa (codigo_empresa, uf, razao_social) values (990031, 'RS', "
        "'Frigorifico Teste')"));
    Sql(QStringLiteral(
        "insert into xelpa_mat.divergencias_sefaz (codigo_retorno_sefaz, descricao_sefaz) values "
        "('9901', 'Rejeicao de teste')"));
    // Two rows that differ in their day: one of now and one two days old. The count of 1 at the
    // end of the test shows that the date narrows the report.
    Sql(QStringLiteral(
        "insert into xelpa_mat.divergencia_xml (data_importacao, usuario_importacao, chave_nfe, "
        "codigo_empresa, codigo_retorno_sefaz) values (localtimestamp(0), 'CLERK', "
        "'41260744555666000181550010000099991000000015', 990031, '9901'), "
        "(localtimestamp(0) - interval '2 days', 'CLERK', 'x', 990031, '9901')"));
    // Declared before the form that receives its address, so that it is destroyed after the form.
    xml_import_teste::FonteTeste teste;
    xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo form(nullptr, &teste);
    // The click handler takes no arguments, so the company has to be on the importer before
    // B_NovoClick runs.
    form.Importador().CodigoEmpresa = core::Chave(990031);
    ui::ScriptedModals modais;
    bool visto = false;
    // The handler must be registered before the click, since the preview is modal. It has to close
    // the dialog itself through B_Sair. A failed ASSERT in here leaves only the lambda, not the
    // test, and visto then stays false.
    modais.Drive(QStringLiteral("F_Preview"), [&](QDialog& d) {
        auto& preview = static_cast<xelpa::TF_Preview&>(d);
        ASSERT_NE(preview.Pages(), nullptr);
        EXPECT_EQ(preview.Pages()->PageCount(), 1);
        // This checks that the page can be rendered and written. What the picture shows is not
        // compared; the file is there to be looked at.
        EXPECT_TRUE(preview.Pages()->PageImage(0).save(
            testsupport::TestOutputPath(QStringLiteral("xml_import"), QStringLiteral("divergencias.png"))));
        visto = true;
        preview.B_Sair->click();
    });
    form.B_NovoClick();
    EXPECT_TRUE(visto);
    // The same report built directly for the company and day, so that its rows can be counted,
    // which the preview's page count does not tell.
    xml_import::RelatorioDivergencia r(core::Chave(990031), QDate::currentDate());
    EXPECT_EQ(r.Q_Divergencia().RecordCount(), 1); // only the day's
    EXPECT_EQ(r.Q_Divergencia().FieldByName(QStringLiteral("DESCRICAO_SEFAZ")).AsString(),
              "Rejeicao de teste");
}

// The open advances of the issuer and its related suppliers, for the company and the companies
// it is a branch of: open value less what was paid, titles taken under the IN list left out.
TEST_F(FonteSqlTest, AdiantamentosEmAberto) {
    // 990030 is the head office and 990031 its branch. The relation is used in one direction: the
    // branch sees the head office's titles, not the reverse.
    Sql(QStringLiteral(
        "insert into xelpa_fis.filial (codigo_empresa, codigo_empresa_filial) values (990030, 990031)"));
    // 990012 is related to the issuer through cgc_matriz, written here with marks while the search
    // passes the bare tax id. 990013 has no such link, which keeps its title AD-4 out.
    Sql(QStringLiteral(
        "insert into xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz) values "
        "(990012, 'Filial do Transportador', '11.222.333/0002-62', '12.ABC.345/01DE-35'), "
        "(990013, 'Outro', '11222333000181', null)"));
    // Apart from AD-1 and CT-2, each title breaks one condition of the list. AD-1 has a data_baixa
    // and is still expected, so a settlement date alone does not close an advance; what counts is
    // the value left.
    Sql(QStringLiteral(
        "insert into xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, "
        "numero_titulo, origem, data_emissao, data_vencimento, data_baixa, valor, situacao_aprovacao) values "
        "(990101, 990031, 990011, 'AD-1', 'A', '2026-06-01', '2026-06-10', '2026-06-05', 500.00, 'A'), "
        "(990102, 990030, 990012, 'CT-2', 'T', '2026-06-02', '2026-06-11', null, 300.00, 'P'), " // head
                                                                                                 // office,
                                                                                                 // related
                                                                                                 // supplier
        "(990103, 990031, 990011, 'MT-3', 'M', '2026-06-03', '2026-06-12', null, 100.00, 'A'), " // materials:
                                                                                                 // no
        "(990104, 990031, 990013, 'AD-4', 'A', '2026-06-04', '2026-06-13', null, 100.00, 'A'), " // unrelated
        "(990105, 990031, 990011, 'AD-5', 'A', '2026-06-05', '2026-06-14', null, 80.00, 'A'), " // wholly paid
        "(990106, 990032, 990011, 'AD-6', 'A', '2026-06-06', '2026-06-15', null, 90.00, 'A')")); // other
                                                                                                 // company
    Sql(QStringLiteral("insert into xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa) values "
                       "(990201, 990031)"));
    // The payments decide the open values: AD-1 keeps 500.00 - 120.00 = 380.00, while AD-5 comes
    // to 80.00 - 80.00 = 0 and drops out.
    Sql(QStringLiteral(
        "insert into xelpa_mat.vencimentos_nota (sequencial_nota_entrada, sequencial_titulo_pagar, "
        "valor_pago) values (990201, 990101, 120.00), (990201, 990105, 80.00)"));
    // Flattens a row to "number=open value/approved/origin", so one comparison covers content and
    // order. The value is rescaled to two places to make its text independent of the scale the
    // database returns.
    const auto lista = [&](qint64 empresa) {
        db::DataSet& t = fonte.Adiantamentos(QStringLiteral("12ABC34501DE35"), core::Chave(empresa));
        // Reopened on each call before the rows are walked, so that a change to the taken advances
        // made between two calls shows in the result.
        fonte.ReabreAdiantamentos();
        QStringList r;
        for (t.First(); !t.Eof(); t.Next())
            r << t.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString() + u'=' +
                     t.FieldByName(QStringLiteral("VALOR_ABERTO"))
                         .AsBCD()
                         .Rescale(2, core::RoundingMode::HalfEven)
                         .ToString() +
                     u'/' + t.FieldByName(QStringLiteral("SITUACAO_APROVACAO")).AsString() + u'/' +
                     t.FieldByName(QStringLiteral("DESCRICAO_ORIGEM")).AsString();
        return r;
    };
    // Approval 'A' reads as 1 and 'P' as 0, so a title awaiting approval is still listed. CT-2
    // gets here by two links at once: the head office's company and the related supplier.
    EXPECT_EQ(lista(990031), QStringList({"AD-1=380.00/1/Adiantamento", "CT-2=300.00/0/Contratos"}));
    fonte.LimpaAdiantamentosTomados();
    fonte.TomaAdiantamento(core::Chave(990101));
    EXPECT_EQ(lista(990031), QStringList({"CT-2=300.00/0/Contratos"}));
    // Cleared again so that AD-1 is absent from the next list because of its company, not because
    // it is still marked as taken.
    fonte.LimpaAdiantamentosTomados();
    EXPECT_EQ(lista(990030),
              QStringList({"CT-2=300.00/0/Contratos"})); // a head office sees not its branches'
}

// The carrier's freight rules: automatic only for a freight category, a carrier with a rule set and
// the freight closing switched on; a supplier without carrier gives no rules; no category, nothing.
TEST_F(FonteSqlTest, RegrasDeFreteDaTransportadora) {
    // Changes the setting for the whole configuration table; the fixture's rollback puts it back.
    Sql(QStringLiteral("update xelpa.config_xelpa set utiliza_fechamento_fin_frete = 1"));
    Sql(QStringLiteral(
        "insert into xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, frete) values "
        "(990051, 1), (990052, 0)"));
    // The carrier is found from the supplier code through the shared entity: supplier 990011 and
    // this carrier both point to 990001.
    Sql(QStringLiteral(
        "insert into xelpa_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, "
        "id_transp_parametros_regras, criterio_aprovacao_parcelas) values "
        "(990061, 'Transportes Letra', 990001, 990071, 'S')"));
    // Instalment 2 is inserted before 1 on purpose of the check below: the rules must come back
    // ordered by numero, not as they were stored.
    Sql(QStringLiteral(
        "insert into xelpa_ven.transp_parametros_parcelas (id_transp_parametros_regras, numero, "
        "percentual, dias_vencimento) values (990071, 2, 30, 60), (990071, 1, 30, 30)"));
    std::optional<RegrasFrete> r = fonte.Frete(core::Chave(990011), core::Chave(990051));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->geraTituloFreteAuto);
    EXPECT_EQ(r->criterio, "S");
    // The highest numero among the rules, here 2.
    EXPECT_EQ(r->ultimaParcela, 2);
    // Fatal, because the lines below index into the vector.
    ASSERT_EQ(r->regras.size(), 2u);
    EXPECT_EQ(r->regras[0].numero, 1);
    EXPECT_EQ(r->regras[0].diasVencimento, 30);
    EXPECT_EQ(r->regras[1].percentual, core::Decimal(30));

    r = fonte.Frete(core::Chave(990011), core::Chave(990052)); // not a freight category
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->geraTituloFreteAuto);
    // An unknown supplier still gives a value, with "T" as the criterion when no carrier supplies
    // one. Callers can therefore tell it from the empty result of a category not yet chosen.
    r = fonte.Frete(core::Chave(990099), core::Chave(990051)); // no such supplier: one row, no rules
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->geraTituloFreteAuto);
    EXPECT_TRUE(r->regras.empty());
    EXPECT_EQ(r->criterio, "T");
    EXPECT_FALSE(fonte.Frete(core::Chave(990011), core::Chave(0))); // no category chosen yet
}
