// The social-security withholding of an item: the database computation with the release boxes and
// the totals, the tax types a category allows and the gross-revenue rate, the proposed base, and
// the processes dialog with its head-office rule and its total.
#include "framework/U_PesquisaGlobal5.h"
#include "invoice_items/RetencaoPrevidencia.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "support/Decimals.h"
#include "support/FormDriver.h"
#include "support/ScriptedDbTest.h"
#include "support/TestOutput.h"

#include <QDialog>
#include <gtest/gtest.h>

using namespace invoice_items;
using core::Decimal;
using testsupport::Clica;
using testsupport::D;

namespace {

// The fixture gives the withholding tests one small register of companies, judicial processes and
// suspensions, stored by SetUp, and a detached in-memory item row built by Item. Tests of the
// computation write to that row with Grava, run the function and read the results back with Le,
// while the dialog tests work on the stored rows of items 7001 and 7002. Modal dialogs are
// answered by handlers that must be registered before the click or call that opens them.
class RetencaoTest : public testsupport::ScriptedDbTest {
protected:
    RetencaoTest() { UseOwnDatabase(); }
    void SetUp() override {
        ScriptedDbTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so it has to be asked for here.
        // Without this return the inserts below would run for a test that was already skipped.
        if (IsSkipped())
            return;
        // Company 1 is the head office of branch 2; company 3 is an affiliate of 1.
        Sql("INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Matriz'), (2, "
            "'Filial'), "
            "(3, 'Coligada')");
        // Company 2 has coligada 0 and company 3 has coligada 1. That flag is the difference the
        // head-office test rests on: the processes of company 1 reach company 2 but not company 3.
        Sql("INSERT INTO xelpa_fis.filial (codigo_empresa, codigo_empresa_filial, coligada) VALUES (1, 2, "
            "0), "
            "(1, 3, 1)");
        // No process belongs to company 2, so whatever the dialog shows for it must come from
        // company 1. The numbers are stored as 20 bare digits, while the dialog test expects them
        // punctuated.
        Sql("INSERT INTO xelpa_fis.reinf_processo (id_reinf_processo, numero_processo, codigo_tipo_processo, "
            "codigo_empresa) VALUES (10, '12345672023123412345', 2, 1), (30, '99999992023000100001', 1, 3)");
        // The search offers suspensions, not processes: process 10 contributes ids 100 and 101,
        // process 30 contributes id 300.
        Sql("INSERT INTO xelpa_fis.reinf_processo_suspensao (id_reinf_processo_suspensao, id_reinf_processo, "
            "codigo_suspensao, codigo_indicativo_suspensao, data_decisao) VALUES "
            "(100, 10, '0000001', '01', '2023-05-10'), (101, 10, '0000002', '04', '2023-06-01'), "
            "(300, 30, '0000009', '92', '2023-07-01')");
        // Item 7001 gets two rows of type P for processes of different companies and one of type
        // A, so a total that ignored the type or the company would differ from the expected one.
        // Item 7002 starts without processes for the test that adds them.
        Sql("INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada) VALUES (7001), (7002)"); // stored
                                                                                                   // first
        Sql("INSERT INTO xelpa_mat.item_entrada_processo (id_item_entrada_processo, sequencial_item_entrada, "
            "tipo, id_reinf_processo_suspensao, valor) VALUES "
            "(901, 7001, 'P', 100, 80.00), (902, 7001, 'P', 300, 20.00), (903, 7001, 'A', 101, 5.00)");
    }

    // The withholding fields of an item row, in edit state.
    static void Item(db::MemDataSet& item) {
        // The release boxes are numeric fields as well, holding 1 or 0, so Grava can write them
        // like the amounts.
        for (const char* c :
             {"PREV_BASE_CALCULO", "PREV_ALIQUOTA", "PREV_RETENCAO_PRINCIPAL", "PREV_RETENCAO_SUBCONTRATADO",
              "PREV_VALOR_PROCESSO_PRINCIPAL", "PREV_TOTAL_PRINCIPAL", "PREV_BASE_15_ANOS",
              "PREV_ALIQUOTA_15_ANOS", "PREV_BASE_20_ANOS", "PREV_ALIQUOTA_20_ANOS", "PREV_BASE_25_ANOS",
              "PREV_ALIQUOTA_25_ANOS", "PREV_RETENCAO_ADICIONAL", "PREV_VALOR_PROCESSO_ADICIONAL",
              "PREV_TOTAL_ADICIONAL", "PREV_TOTAL_GERAL", "LIBERA_RETENCAO_PRINCIPAL",
              "LIBERA_RETENCAO_ADICIONAL"})
            item.AddField(QString::fromLatin1(c), db::FieldType::BCD);
        item.AddField(QStringLiteral("DESCRICAO_TIPO_IMPOSTO"), db::FieldType::String, 60);
        item.Open();
        // The appended row is what puts the dataset in an editing state, which the field writes in
        // the tests and in the tested functions need.
        item.Append();
    }
    // The value comes as text and goes through Decimal, so an amount such as 7.77 is stored
    // exactly, without a detour through a binary double.
    static void Grava(db::DataSet& item, const char* campo, const char* valor) {
        item.FieldByName(QString::fromLatin1(campo)).SetAsBCD(D(valor));
    }
    static Decimal Le(db::DataSet& item, const char* campo) {
        return item.FieldByName(QString::fromLatin1(campo)).AsBCD();
    }
    // Drives the process search, choosing the suspension `id`.
    void EscolheNaPesquisa(int id) {
        // This only registers the answer. The caller must still trigger the search, and the lambda
        // runs while that modal dialog is open, hence the copy of `id` instead of a reference to a
        // parameter that is gone by then.
        modals.Drive(QStringLiteral("F_PesquisaGlobal5"), [id](QDialog& d) {
            auto& p = static_cast<xelpa::TF_PesquisaGlobal5&>(d);
            // A failed ASSERT returns from the lambda alone, so OK is not pressed on a wrong row.
            ASSERT_TRUE(p.Query->Locate(QStringLiteral("ID"), id));
            Clica(p, QStringLiteral("B_OK"));
        });
    }
};

TEST_F(RetencaoTest, AReleasedWithholdingKeepsItsValueAndTheTotalsFollow) {
    struct Caso {
        const char* nome;
        bool liberaPrincipal, liberaAdicional;
        const char *base, *base15, *principal, *adicional, *totalPrincipal, *totalAdicional, *totalGeral;
    };
    // Rates: 11 % principal, 4 % for 15 years, 3 % for 20 years; subcontractors 10.00, processes
    // 5.00 (principal) and 1.00 (additional); typed withholdings 50.00 and 7.77.
    const Caso casos[] = {
        {"computed", false, false, "1000.00", "200.00", "110.00", "8.00", "95.00", "7.00", "102.00"},
        {"principal released", true, false, "2000.00", "300.00", "50.00", "12.00", "35.00", "11.00", "46.00"},
        {"both released", true, true, "2000.00", "300.00", "50.00", "7.77", "35.00", "6.77", "41.77"},
        {"additional released", false, true, "1234.57", "0", "135.80", "7.77", "120.80", "6.77", "127.57"},
        // Halves of a cent round away from zero: 0.10 x 5 % (base 15) = 0.005.
        {"rounding", false, false, "0.05", "0.10", "0.01", "0.01", "-14.99", "-0.99", "-15.98"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db::MemDataSet item;
        Item(item);
        Grava(item, "PREV_ALIQUOTA", "11");
        // The rate hangs on the name of the case. With 4 % the rounding row would give 0.10 x 4 %
        // = 0.004, which rounds to 0.00 and not to the expected 0.01, so renaming that case breaks
        // it.
        Grava(item, "PREV_ALIQUOTA_15_ANOS", std::string_view(c.nome) == "rounding" ? "5" : "4");
        Grava(item, "PREV_ALIQUOTA_20_ANOS", "3");
        Grava(item, "PREV_RETENCAO_SUBCONTRATADO", "10");
        Grava(item, "PREV_VALOR_PROCESSO_PRINCIPAL", "5");
        Grava(item, "PREV_VALOR_PROCESSO_ADICIONAL", "1");
        // Both withholdings are typed in before the computation. An unreleased one must be
        // overwritten (50.00 becomes 1000.00 x 11 % = 110.00), a released one must survive.
        Grava(item, "PREV_RETENCAO_PRINCIPAL", "50");
        Grava(item, "PREV_RETENCAO_ADICIONAL", "7.77");
        Grava(item, "LIBERA_RETENCAO_PRINCIPAL", c.liberaPrincipal ? "1" : "0");
        Grava(item, "LIBERA_RETENCAO_ADICIONAL", c.liberaAdicional ? "1" : "0");
        Grava(item, "PREV_BASE_CALCULO", c.base);
        Grava(item, "PREV_BASE_15_ANOS", c.base15);
        // Totals are taken from whichever withholding stands after the release rule. For
        // "principal released": 50.00 - 10.00 - 5.00 = 35.00, additional 300.00 x 4 % = 12.00 less
        // 1.00 = 11.00, together 46.00. The deductions are not cut off at zero, as the rounding
        // case shows with 0.01 - 15.00 = -14.99.
        CalculaRetencaoPrevidencia(item);
        EXPECT_EQ(Le(item, "PREV_RETENCAO_PRINCIPAL"), D(c.principal));
        EXPECT_EQ(Le(item, "PREV_RETENCAO_ADICIONAL"), D(c.adicional));
        EXPECT_EQ(Le(item, "PREV_TOTAL_PRINCIPAL"), D(c.totalPrincipal));
        EXPECT_EQ(Le(item, "PREV_TOTAL_ADICIONAL"), D(c.totalAdicional));
        EXPECT_EQ(Le(item, "PREV_TOTAL_GERAL"), D(c.totalGeral));
    }
}

TEST_F(RetencaoTest, TaxTypesFollowTheCategoryAndTheSuppliersRevenueBasis) {
    // Each type probes one condition: 901 has a null "all categories" flag, which counts as
    // allowed, 902 has 0 and needs a link to the category, 903 is not for entries, and 904 is not
    // a social-security withholding.
    Sql("INSERT INTO xelpa_fis.tipo_imposto (codigo_tipo_imposto, descricao, entrada, "
        "reinf_retencao_previdenciaria, "
        "permitir_todas_categorias, reinf_aliquota_principal, reinf_aliquota_cprb, reinf_aliquota_15_anos, "
        "reinf_aliquota_20_anos, reinf_aliquota_25_anos, permitir_aliquotas_diversas) VALUES "
        "(901, 'INSS retido', 1, 1, NULL, 11, 3.5, 4, 3, 2, 1), (902, 'INSS obra', 1, 1, 0, 11, 3.5, 4, 3, "
        "2, 0), "
        "(903, 'Só saída', 0, 1, 1, 11, 3.5, 4, 3, 2, 0), (904, 'IRRF', 1, 0, 1, 1.5, 0, 0, 0, 0, 0)");
    Sql("INSERT INTO xelpa_fis.tipo_imposto_categoria_entrada VALUES (902, 5)");
    struct Tipo {
        int codigo;
        int categoria;
        bool permitido;
    };
    // Type 902 appears with the linked category 5 and the unlinked 6. Code 999 is not registered
    // and must give an empty result, just like a type that is not allowed.
    for (const Tipo& t : {Tipo{901, 5, true}, Tipo{902, 5, true}, Tipo{902, 6, false}, Tipo{903, 5, false},
                          Tipo{904, 5, false}, Tipo{999, 5, false}}) {
        // The trace packs both keys into one number: type 902 with category 6 shows as 90206.
        SCOPED_TRACE(t.codigo * 100 + t.categoria);
        EXPECT_EQ(LeTipoImpostoPrevidencia(t.codigo, t.categoria).has_value(), t.permitido);
    }
    db::Query pesquisa;
    pesquisa.SQL().SetText(SqlPesquisaTipoImposto());
    pesquisa.ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).SetValue(6);
    pesquisa.Open();
    // For category 6 only 901 is left, since 902 is linked to category 5 alone. The search must
    // therefore agree with the rule checked above for single codes.
    EXPECT_EQ(pesquisa.RecordCount(), 1);

    // A supplier taxed on gross revenue gets the CPRB rate; any other value, or none, the principal rate.
    Sql("INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, previdencia_sobre_receita_bru) "
        "VALUES "
        "(80, 'Receita bruta', 1), (81, 'Folha', 0), (82, 'Sem opção', NULL)");
    const auto tipo = LeTipoImpostoPrevidencia(901, 5);
    ASSERT_TRUE(tipo);
    struct Fornecedor {
        int codigo;
        const char* aliquota;
    };
    // Supplier 89 is not stored, which covers the "none" of the comment above, next to the 0 of
    // supplier 81 and the null of supplier 82.
    for (const Fornecedor& f :
         {Fornecedor{80, "3.5"}, Fornecedor{81, "11"}, Fornecedor{82, "11"}, Fornecedor{89, "11"}}) {
        SCOPED_TRACE(f.codigo);
        db::MemDataSet item;
        Item(item);
        // The base starts as null so that the check below can tell that applying the type leaves a
        // value in it.
        item.FieldByName(QStringLiteral("PREV_BASE_CALCULO")).Clear();
        AplicaTipoImposto(item, *tipo, FornecedorSobreReceitaBruta(f.codigo));
        EXPECT_EQ(Le(item, "PREV_ALIQUOTA"), D(f.aliquota));
        EXPECT_EQ(Le(item, "PREV_ALIQUOTA_25_ANOS"), D("2"));
        EXPECT_EQ(item.FieldByName(QStringLiteral("DESCRICAO_TIPO_IMPOSTO")).AsString(),
                  QStringLiteral("INSS retido"));
        EXPECT_FALSE(item.FieldByName(QStringLiteral("PREV_BASE_CALCULO")).IsNull());
        EXPECT_EQ(Le(item, "PREV_TOTAL_GERAL"), D("0"));
    }
    EXPECT_EQ(DescricaoTipoServico(QStringLiteral("100000003")).toString(),
              QStringLiteral("Construção civil"));
    // An unknown service code gives an invalid variant, which a caller can tell apart from an
    // empty description.
    EXPECT_FALSE(DescricaoTipoServico(QStringLiteral("999")).isValid());
}

TEST(BasePrevidencia, AZeroBaseProposesGoodsAndExpensesLessTheDiscountUnlessIgnored) {
    struct Caso {
        const char *base, *mercadoria, *despesas, *desconto;
        bool ignora;
        const char* esperado;
    };
    // With a zero base the proposal is 1000.00 + 50.00 - 30.00 = 1020.00, or 1050.00 when the
    // discount is ignored. A base already filled in, 500.00, is returned untouched.
    const Caso casos[] = {{"0", "1000.00", "50.00", "30.00", false, "1020.00"},
                          {"0", "1000.00", "50.00", "30.00", true, "1050.00"},
                          {"500.00", "1000.00", "50.00", "30.00", false, "500.00"}};
    for (const Caso& c : casos)
        EXPECT_EQ(BasePropostaPrevidencia(D(c.base), D(c.mercadoria), D(c.despesas), D(c.desconto), c.ignora),
                  D(c.esperado));
}

TEST_F(RetencaoTest, AHeadOfficesProcessesServeItsBranchButNotAnAffiliate) {
    struct Caso {
        int empresa;
        QStringList processos;
        const char* total;
        QList<int> oferecidos;
    };
    // Item 7001 is the same in the three cases, yet each company sees one row and its amount:
    // 80.00 for companies 1 and 2, 20.00 for company 3, never the 100.00 of both.
    const Caso casos[] = {{2, {"1234567.20.2312.3.41.2345"}, "80.00", {100, 101}},
                          {1, {"1234567.20.2312.3.41.2345"}, "80.00", {100, 101}},
                          {3, {"9999999.20.2300.0.10.0001"}, "20.00", {300}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empresa);
        // The form is never run as a modal dialog here, so FormShow is called by hand and must
        // come before the queries are read.
        TF_Nota_Entrada_Detalhe_Item_Processos f(nullptr, 7001, QStringLiteral("P"), c.empresa);
        f.FormShow();
        QStringList processos;
        for (f.qryItemProcesso->First(); !f.qryItemProcesso->Eof(); f.qryItemProcesso->Next())
            processos << f.qryItemProcesso->FieldByName(QStringLiteral("NUMERO_PROCESSO")).DisplayText();
        EXPECT_EQ(processos, c.processos);
        EXPECT_EQ(f.valorTotalDosProcessos(), D(c.total));

        modals.Drive(QStringLiteral("F_PesquisaGlobal5"), [&](QDialog& d) {
            auto& p = static_cast<xelpa::TF_PesquisaGlobal5&>(d);
            QList<int> ids;
            for (p.Query->First(); !p.Query->Eof(); p.Query->Next())
                ids << p.Query->Fields(0).AsInteger();
            // The lists are compared in order, so the search has to return the suspensions by
            // ascending id for company 1 and its branch.
            EXPECT_EQ(ids, c.oferecidos);
            Clica(p, QStringLiteral("B_Cancela"));
        });
        // A cancelled choice after "Adiciona" leaves no new row.
        f.b_add_obj_custo_empenhoClick();
        EXPECT_EQ(f.qryItemProcesso->RecordCount(), 1);
    }
}

TEST_F(RetencaoTest, TwoProcessesAddUpForTheCallerAndANonPositiveValueIsRefused) {
    // The handler is registered first because ProcessosRetencao, further down, opens the dialog
    // and does not return until the handler has closed it.
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Processos"), [&](QDialog& d) {
        auto& f = static_cast<TF_Nota_Entrada_Detalhe_Item_Processos&>(d);
        EscolheNaPesquisa(100);
        Clica(f, QStringLiteral("b_add_obj_custo_empenho"));
        // Posting without a value, or with a negative one, is refused and the row stays in edit.
        for (const char* valor : {"0", "-5.00"}) {
            SCOPED_TRACE(valor);
            // The message must be expected before the click, since leaving tries to post the row
            // and the refusal appears during that click.
            Grava(*f.qryItemProcesso, "VALOR", valor);
            dialogs.Expect(QStringLiteral("O valor retido não foi informado"));
            Clica(f, QStringLiteral("B_Sair"));
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.qryItemProcesso->State(), db::DataSetState::Insert);
        }
        Grava(*f.qryItemProcesso, "VALOR", "150.00");
        // The row of 150.00 has not been posted explicitly when the second one is added. The final
        // count of two shows that adding keeps it.
        EscolheNaPesquisa(101);
        Clica(f, QStringLiteral("b_add_obj_custo_empenho"));
        Grava(*f.qryItemProcesso, "VALOR", "50.00");
        testsupport::SavePicture(f, QStringLiteral("invoice_items"),
                                 QStringLiteral("F_Nota_Entrada_Detalhe_Item_Processos.png"));
        // Leaving posts the typed value first.
        Clica(f, QStringLiteral("B_Sair"));
    });
    // The call returns the sum to its caller, 150.00 + 50.00. It runs for branch 2, so suspensions
    // 100 and 101 are on offer through the head office.
    EXPECT_EQ(ProcessosRetencao(nullptr, 7002, SiglaTipoRetencao(TipoRetencao::Adicional), 2), D("200.00"));
    // The stored rows are checked apart from the returned total. Joining count and sum in one text
    // also shows that they were saved under type A.
    EXPECT_EQ(Scalar("SELECT count(*) || '/' || sum(valor) FROM xelpa_mat.item_entrada_processo "
                     "WHERE sequencial_item_entrada = 7002 AND tipo = 'A'"),
              QStringLiteral("2/200.00"));
}

} // namespace
