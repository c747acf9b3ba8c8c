// The assets and CIAP instalments of an item: the generation on a new item's save, the update of
// a changed one, codes, depreciation, brand and model look-ups, and the CIAP checks and writes.
#include "ItemPatrimonioDb.h"
#include "invoice_items/BensItemEntrada.h"
#include "invoice_items/CiapItemEntrada.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/Decimals.h"

#include <gtest/gtest.h>

using namespace invoice_items;
using core::Decimal;
using testsupport::D;

namespace {

// The number switches asset control on, and the letter gives the kind of category. In the tests
// below a 0 generates nothing, and neither does the letter R, used for categories of existing
// assets.
const ControlePatrimonial kAquisicao{1, QStringLiteral("A")};
const ControlePatrimonial kTransferencia{1, QStringLiteral("T")};

class BemTest : public invoice_items_test::ItemPatrimonioDb {
protected:
    // Lists the assets of all items as "code:description:item" in code order, with "-" for a null,
    // such as "5:-:123". Aggregating no rows gives null, hence the outer coalesce to an empty
    // text.
    QString Bens() {
        return Scalar(
            QStringLiteral("SELECT coalesce(string_agg(codigo_bem || ':' || coalesce(descricao, '-') || ':' "
                           "|| coalesce(sequencial_item_entrada::text, '-'), ' ' ORDER BY codigo_bem), '') "
                           "FROM xelpa_fis.bem"));
    }
    // Counts the unit rows of the fixture's item. Generation makes one for each unit of the
    // quantity, and they can exist before there is any asset for them.
    int Unidades() {
        return Conta(QStringLiteral(
            "SELECT count(*) FROM xelpa_mat.item_entrada_bem WHERE sequencial_item_entrada = 900101"));
    }
};

TEST_F(BemTest, NewItemGeneratesAssetsOnlyWithAssetData) {
    // No WHERE is needed, as the fixture's database holds a single item. A quantity of 2 makes a
    // generation show up as two unit rows.
    Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET quantidade_und = 2"));
    struct Caso {
        const char* nome;
        ControlePatrimonial controle;
        const char* preparo;
        int unidades;
    };
    const Caso casos[] = {
        {"no asset data and no CIAP", kAquisicao, "", 0},
        {"category without asset control", ControlePatrimonial{0, QString()},
         "UPDATE xelpa_mat.item_entrada SET descricao_bem = 'TORNO'", 0},
        {"existing-asset category", ControlePatrimonial{1, QStringLiteral("R")},
         "UPDATE xelpa_mat.item_entrada SET descricao_bem = 'TORNO'", 0},
        {"CIAP alone", kTransferencia, "UPDATE xelpa_mat.item_entrada SET gerar_ciap_bem = 1", 2},
        {"description", kAquisicao, "UPDATE xelpa_mat.item_entrada SET descricao_bem = 'TORNO'", 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // GerarBem joins a transaction that is already open, so the rollback at the end of the
        // round removes both the case's preparation and the generated rows. The preparation must
        // run before Item(), which reads the row as it stands.
        Db().StartTransaction();
        Varias(QLatin1String(c.preparo));
        auto item = Item();
        // Code 1 is free, so it comes back unchanged. With the code free, generation stops at the
        // unit rows and leaves the asset table empty.
        EXPECT_EQ(GerarBem(*item, c.controle, QStringLiteral("1")), QStringLiteral("1"));
        EXPECT_EQ(Unidades(), c.unidades);
        EXPECT_EQ(Bens(), QString()) << "a free initial code creates no asset here";
        item->Cancel();
        item->Close();
        Db().Rollback();
    }
}

TEST_F(BemTest, TakenInitialCodeUsesTheNextOne) {
    // Code 5 belongs to another item's asset in company 2, and code 7 to this item's own earlier
    // asset. Once 7 is removed the highest code left is 5, so the two units take 6 and 7.
    Varias(QStringLiteral(
        "UPDATE xelpa_mat.item_entrada SET quantidade_und = 2, descricao_bem = 'TORNO', codigo_bem_inicial = "
        "5;"
        "INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, codigo_empresa, sequencial_item_entrada, descricao) "
        "VALUES (1, 5, 2, 123, 'DE OUTRO ITEM'), (2, 7, 1, 900101, 'ANTIGO DESTE ITEM')"));
    auto item = Item();
    // The item's own former asset (code 7) goes; code 5 of another item's asset (another company
    // too) is taken: the assets come under the next code over all companies.
    EXPECT_EQ(GerarBem(*item, kAquisicao, QStringLiteral("5")), QStringLiteral("6"));
    EXPECT_EQ(item->FieldByName(QStringLiteral("CODIGO_BEM_INICIAL")).AsInteger(), 6);
    EXPECT_EQ(Bens(), QStringLiteral("5:DE OUTRO ITEM:123 6:TORNO:900101 7:TORNO:900101"));
    // When the initial code is taken the assets are created at once, and both unit rows must be
    // linked to them.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada_bem WHERE id_bem IS NOT NULL")), 2);
    // The test opened no transaction, so GerarBem ran in its own and closed it before returning.
    EXPECT_FALSE(Db().InTransaction());

    // The code checks: of the item's company only, or of every company.
    EXPECT_FALSE(CodigoBemUsado(5, 900101, 1));
    // Without a company the check covers them all and finds code 5 on item 123. Code 6 exists too,
    // but on this very item, and an item's own assets do not count as a clash.
    EXPECT_TRUE(CodigoBemUsado(5, 900101));
    EXPECT_FALSE(CodigoBemUsado(6, 900101));
    // The highest code over all companies is now 7, so the next is 8.
    EXPECT_EQ(ProximoCodigoBem(), D("8"));
    // The look-up needs both code and company: code 5 exists in company 2 with key 1, and 0 is the
    // answer when the company has no such asset.
    EXPECT_EQ(BuscaIdBem(5, 2).valor(), 1);
    EXPECT_EQ(BuscaIdBem(5, 1).valor(), 0);
}

TEST_F(BemTest, FailingGenerationInsideTheSaveLeavesNothing) {
    Varias(QStringLiteral(
        "UPDATE xelpa_mat.item_entrada SET quantidade_und = 2, descricao_bem = 'TORNO', "
        "codigo_bem_inicial = 5;"
        "INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, sequencial_item_entrada) VALUES (1, 5, 123)"));
    // Code 5 is taken here as well, so the generation writes unit rows and assets, and the
    // rollback has both tables to undo.
    auto item = Item();
    Db().StartTransaction(); // the item save's
    GerarBem(*item, kAquisicao, QStringLiteral("5"));
    EXPECT_TRUE(Db().InTransaction()) << "joins the save's transaction";
    Db().Rollback(); // a later check of the save fails
    EXPECT_EQ(Unidades(), 0);
    // What remains is the other item's asset exactly as inserted, with its null description shown
    // as "-".
    EXPECT_EQ(Bens(), QStringLiteral("5:-:123"));
}

TEST_F(BemTest, ChangedItemUpdatesItsCompanysAsset) {
    // Code 5 exists in companies 1 and 2, so an update by code alone would also hit the second
    // asset. The item's description, unit value, useful life and CIAP base differ from what the
    // asset holds, which makes a copied field visible.
    Varias(QStringLiteral("UPDATE xelpa_mat.item_entrada SET codigo_bem_inicial = 5, descricao_bem = 'TORNO "
                          "CNC', valor_unitario_item = 350, "
                          "vida_util_bem = 5, taxa_depreciacao_bem = 20, valor_base_ciap_bem = 12.5;"
                          "INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, codigo_empresa, descricao) VALUES "
                          "(1, 5, 1, 'TORNO'), "
                          "(2, 5, 2, 'OUTRA EMPRESA')"));
    auto item = Item();
    // The 1 is the company whose asset is updated. The result reads description, acquisition
    // value, life and CIAP base, and the asset of company 2 keeps its nulls.
    atualizaDadosBemPatrimonio(*item, 1);
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT string_agg(descricao || ':' || coalesce(valor_aquisicao::text, '-') || ':' "
                  "|| coalesce(vida_util::text, '-') || ':' || coalesce(valor_base_ciap::text, '-'), "
                  "' ' ORDER BY id_bem) FROM xelpa_fis.bem")),
              QStringLiteral("TORNO CNC:350.00:5:12.50 OUTRA EMPRESA:-:-:-"));
}

TEST_F(BemTest, UsefulLifeAndDepreciationBase) {
    struct Vida {
        const char* taxa;
        const char* anos;
    };
    // Useful life is 100 divided by the yearly rate: 20 gives 5 years and 3 gives 33.33. A rate of
    // 0 gives 0 instead of a division by zero.
    for (const Vida& v : {Vida{"20", "5"}, Vida{"0", "0"}, Vida{"10", "10"}, Vida{"3", "33.33"}}) {
        SCOPED_TRACE(v.taxa);
        EXPECT_EQ(VidaUtil(D(v.taxa)), D(v.anos));
    }
    struct Base {
        const char* nome;
        ControlePatrimonial controle;
        QVariant base;
        bool inalterados;
        QVariant esperado;
    };
    // The recomputed base is the unit value less the CIAP credit, 20 - 12.5 = 7.5. A base of 15
    // survives only if it is set, not zero and nothing else changed; without asset control an
    // empty base stays empty.
    const Base casos[] = {
        {"kept when set and nothing changed", kAquisicao, 15, true, 15},
        {"recomputed when something changed", kAquisicao, 15, false, QVariant::fromValue(D("7.5"))},
        {"recomputed when empty", kAquisicao, QVariant(), true, QVariant::fromValue(D("7.5"))},
        {"recomputed when zero", kAquisicao, 0, true, QVariant::fromValue(D("7.5"))},
        {"no asset control", ControlePatrimonial{0, QString()}, QVariant(), false, QVariant()},
    };
    Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET valor_unitario = 20, valor_base_ciap_bem = 12.5"));
    auto item = Item();
    for (const Base& c : casos) {
        SCOPED_TRACE(c.nome);
        // All cases share one open item, so the base is set anew in each round; an invalid
        // QVariant leaves the field null.
        item->FieldByName(QStringLiteral("VALOR_BASE_DEPRECIACAO_BEM")).SetValue(c.base);
        Base_Depreciacao_Bem(*item, c.controle, c.inalterados);
        const db::Field& f = item->FieldByName(QStringLiteral("VALOR_BASE_DEPRECIACAO_BEM"));
        if (c.esperado.isValid())
            EXPECT_EQ(f.AsBCD(), *core::DecimalFromVariant(c.esperado));
        else
            EXPECT_TRUE(f.IsNull());
    }
}

TEST_F(BemTest, ExistingAssetAggregateAndCategory) {
    // The asset is of company 2 and has a write-off date, while the item is of company 1. Its key
    // 7 and its code 70 differ on purpose, so that a mix-up of the two shows.
    Varias(QStringLiteral(
        "INSERT INTO xelpa_fis.categoria VALUES (1, 'VEICULOS', 1, 20, 5), (2, 'MOVEIS', 1, 0, NULL), "
        "(3, 'TERRENOS', 0, NULL, NULL);"
        "INSERT INTO xelpa_fis.marca_bem VALUES (11, 100, 'ROMI');"
        "INSERT INTO xelpa_ger.objeto_custo VALUES (61, 'OFICINA', 1);"
        "INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, codigo_empresa, descricao, id_categoria, "
        "id_marca_bem, "
        "vida_util, codigo_objeto_custo, data_baixa) VALUES (7, 70, 2, 'TORNO', 1, 11, 5, 61, "
        "'2020-01-01')"));
    auto item = Item();
    auto campo = [&](const char* c) {
        return item->FieldByName(QLatin1String(c)).AsString();
    };
    // An existing asset of any company, written off or not, is copied with its descriptions.
    item->FieldByName(QStringLiteral("CODIGO_BEM")).SetAsInteger(70);
    EXPECT_TRUE(CopiaBemExistente(*item));
    EXPECT_EQ(campo("DESCRICAO_BEM") + u'|' + campo("ID_BEM") + u'|' + campo("DESC_CATEGORIA") + u'|' +
                  campo("CODIGO_MARCA_BEM") + u'|' + campo("DESC_MARCA_BEM") + u'|' +
                  campo("DESC_OBJETO_CUSTO"),
              QStringLiteral("TORNO|7|VEICULOS|100|ROMI|OFICINA"));
    item->FieldByName(QStringLiteral("CODIGO_BEM")).SetAsInteger(71);
    EXPECT_FALSE(CopiaBemExistente(*item));
    // A code naming no asset leaves the item linked to none, not to the asset named before.
    EXPECT_TRUE(item->FieldByName(QStringLiteral("ID_BEM")).IsNull());

    // The aggregate is typed by code and stored by key: 70 fills key 7 and its description, while
    // the unknown 71 clears both so that the earlier link does not stay behind.
    item->FieldByName(QStringLiteral("CODIGO_AGREGADO")).SetAsInteger(70);
    AtualizaAgregado(*item);
    EXPECT_EQ(campo("DESC_AGREGADO") + u'|' + campo("ID_AGREGADO"), QStringLiteral("TORNO|7"));
    item->FieldByName(QStringLiteral("CODIGO_AGREGADO")).SetAsInteger(71);
    AtualizaAgregado(*item);
    EXPECT_EQ(campo("DESC_AGREGADO") + u'|' + campo("ID_AGREGADO"), QStringLiteral("|"));
    item->FieldByName(QStringLiteral("CODIGO_AGREGADO")).Clear();
    AtualizaAgregado(*item);
    EXPECT_TRUE(item->FieldByName(QStringLiteral("ID_AGREGADO")).IsNull());

    // What a category should do to the depreciation fields: whether they are shown, whether they
    // are locked, and the rate and life the item ends with.
    struct Caso {
        int categoria;
        bool mostra, travada;
        const char* taxa;
        const char* vida;
    };
    // A category rate of 20 % fixes a life of 5 years; a category without rate leaves both open.
    for (const Caso& c : {Caso{1, true, true, "20", "5"}, Caso{2, true, false, "3", "33.33"},
                          Caso{3, false, false, "3", "33.33"}}) {
        SCOPED_TRACE(c.categoria);
        // The rate and life go back to 3 and 33.33 before each category. Otherwise the 20 and 5
        // set by category 1 would still be there for category 2, which must leave typed values
        // alone.
        item->FieldByName(QStringLiteral("TAXA_DEPRECIACAO_BEM")).SetAsInteger(3);
        item->FieldByName(QStringLiteral("VIDA_UTIL_BEM")).SetAsBCD(VidaUtil(3));
        item->FieldByName(QStringLiteral("ID_CATEGORIA_BEM")).SetAsInteger(c.categoria);
        const DepreciacaoCategoria d = AtualizaCategoriaBem(*item);
        EXPECT_EQ(d.mostra, c.mostra);
        EXPECT_EQ(d.travada, c.travada);
        EXPECT_EQ(item->FieldByName(QStringLiteral("TAXA_DEPRECIACAO_BEM")).AsBCD(), D(c.taxa));
        // Lives are compared in whole years, 33.33 as 33, so the number of decimals the field
        // keeps does not matter.
        EXPECT_EQ(
            item->FieldByName(QStringLiteral("VIDA_UTIL_BEM")).AsBCD().Round(0, core::RoundingMode::HalfEven),
            D(c.vida).Round(0, core::RoundingMode::HalfEven));
    }

    struct Soma {
        const char* soma;
        bool recusa;
    };
    // The units placed in locations may stay below the item's 10 or reach it, but 11 is refused.
    // The returned optional holds something only for a refusal.
    for (const Soma& s : {Soma{"0", false}, Soma{"10", false}, Soma{"11", true}}) {
        const auto r = VerificaQuantidadeLocalizacoes(D(s.soma), D("10"));
        EXPECT_EQ(r.has_value(), s.recusa) << s.soma;
    }
}

TEST_F(BemTest, AssetsTakeTheirLocationsCostObjectsInOrder) {
    // Five assets of the item, one of another item; locations of 2 and 2 units leave the fifth.
    Varias(QStringLiteral(
        "INSERT INTO xelpa_ger.objeto_custo VALUES (61, 'OFICINA', 1), (62, 'CAMARA', 1), (63, 'ANTIGO', 1);"
        "INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, codigo_empresa, sequencial_item_entrada, "
        "codigo_objeto_custo) VALUES (15, 105, 1, 900101, 63), (11, 101, 1, 900101, 63), "
        "(12, 102, 1, 900101, NULL), (14, 104, 1, 900101, NULL), (13, 103, 1, 900101, NULL), "
        "(20, 200, 1, 555, 63);"
        "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada) "
        "SELECT 555, sequencial_nota_entrada FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada = "
        "900101;"
        "INSERT INTO xelpa_fis.localizacao_bem VALUES (2, 900101, 62, 2), (1, 900101, 61, 2), "
        "(3, 555, 61, 1)"));
    // Location 1 takes assets 11 and 12 for cost object 61, and location 2 takes 13 and 14 for 62,
    // although both assets and locations were inserted out of order. Asset 15 finds no unit left
    // and keeps 63; asset 20 keeps its own too, because its item was not the one distributed.
    DistribuiBensLocalizacoes(900101);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(id_bem || ':' || coalesce(codigo_objeto_custo::text, "
                                    "'-'), ' ' ORDER BY id_bem) FROM xelpa_fis.bem")),
              QStringLiteral("11:61 12:61 13:62 14:62 15:63 20:63"));
}

TEST_F(BemTest, BrandAndModelLookupsAreBound) {
    // Both brands have a model with code 1, so a look-up by code alone could return the wrong one.
    Varias(QStringLiteral("INSERT INTO xelpa_fis.marca_bem VALUES (11, 100, 'ROMI'), (12, 200, 'OUTRA');"
                          "INSERT INTO xelpa_fis.modelo_bem VALUES (21, 1, 'D800', 11), (22, 1, 'X1', 12)"));
    auto item = Item();
    auto define = [&](const char* campo, const QVariant& v) {
        item->FieldByName(QLatin1String(campo)).SetValue(v);
    };
    auto texto = [&](const char* campo) {
        return item->FieldByName(QLatin1String(campo)).AsString();
    };
    // An unknown brand clears the brand; the model look-up then has no brand and does nothing.
    define("CODIGO_MARCA_BEM", 999);
    AtualizaMarcaBem(*item);
    EXPECT_TRUE(item->FieldByName(QStringLiteral("ID_MARCA_BEM")).IsNull());
    define("CODIGO_MODELO_BEM", 1);
    AtualizaModeloBem(*item);
    EXPECT_TRUE(item->FieldByName(QStringLiteral("ID_MODELO_BEM")).IsNull());
    // A known brand: the model of that brand, not the other's of the same code.
    define("CODIGO_MARCA_BEM", 100);
    AtualizaMarcaBem(*item);
    EXPECT_EQ(texto("DESC_MARCA_BEM"), QStringLiteral("ROMI"));
    // The model code 1 typed earlier is still in the item, since the look-up without a brand left
    // it there. With brand 11 in place it now resolves to model 21.
    AtualizaModeloBem(*item);
    EXPECT_EQ(item->FieldByName(QStringLiteral("ID_MODELO_BEM")).AsInteger(), 21);
    EXPECT_EQ(texto("DESC_MODELO_BEM"), QStringLiteral("D800"));
    // The model search lists nothing without a brand, the brand's models with one.
    for (const QVariant& marca : {QVariant(), QVariant(12)}) {
        db::Query q;
        q.SQL().SetText(SqlPesquisaModeloBem());
        q.ParamByName(QStringLiteral("ID_MARCA_BEM")).SetValue(marca);
        q.Open();
        EXPECT_EQ(q.RecordCount(), marca.isValid() ? 1 : 0);
    }
}

TEST_F(BemTest, PlaceSearchBindsItsCodes) {
    Varias(QStringLiteral(
        "INSERT INTO xelpa_fis.local VALUES (1, 'GALPAO', 61), (2, 'PATIO', NULL), (3, 'ESCRITORIO', 62);"
        "INSERT INTO xelpa_fis.localizacao_bem VALUES (1, 900101, 62, 1)"));
    struct Caso {
        bool porObjeto;
        QString parametro;
        QVariant valor;
        int linhas;
    };
    // Places without a cost object are listed too: object 61 gives GALPAO and PATIO, and the item,
    // located under object 62, gives ESCRITORIO and PATIO. A count of -1 marks a value whose
    // search must fail to open.
    const Caso casos[] = {{true, QStringLiteral("OBJETO"), 61, 2},
                          {true, QStringLiteral("OBJETO"), QStringLiteral("61 OR 1=1"), -1},
                          {false, QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), 900101, 2}};
    for (const Caso& c : casos) {
        db::Query q;
        // The flag picks one of two query texts with different parameters, by cost object or by
        // the item's locations, so flag and parameter name must match within a case.
        q.SQL().SetText(SqlPesquisaLocalBem(c.porObjeto));
        q.ParamByName(c.parametro).SetValue(c.valor);
        // Pasted into the text, this value would list every place. As a bound parameter it has to
        // convert to a code, which it cannot, so the open throws.
        if (c.linhas < 0) {
            EXPECT_ANY_THROW(q.Open()) << "a value that is no code never becomes a condition";
            continue;
        }
        q.Open();
        EXPECT_EQ(q.RecordCount(), c.linhas);
    }
}

class CiapTest : public BemTest {
protected:
    // Created without an owner, so the unique_ptr is what frees it. The tests hand it to the
    // routines that open the instalments, together with the entry date.
    std::unique_ptr<db::Query> ciap{CriaCiapBem(nullptr)};
    // A November entry makes ten monthly instalments run past the end of the year.
    const QDateTime entrada{QDate(2026, 11, 15), QTime(0, 0)};

    // Writes straight to the table, so it must run before Item() reads the row; an item already
    // open does not see the change. The unit value of 500 stays above the credits of 100 used
    // here.
    void Credito(const char* credito, int parcelas, int gerar = 1) {
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.item_entrada SET valor_base_ciap_bem = %1, numero_parcela_ciap_bem = %2, "
                "gerar_ciap_bem = %3, valor_unitario_item = 500")
                .arg(QLatin1String(credito))
                .arg(parcelas)
                .arg(gerar));
    }
    // Sums up the instalments as "count x lowest..highest=sum". With no rows the lowest value is
    // null and so is the whole text, so a test for their absence has to count instead.
    QString Parcelas() {
        return Scalar(
            QStringLiteral("SELECT count(*) || 'x' || min(valor) || '..' || max(valor) || '=' || sum(valor) "
                           "FROM xelpa_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = 900101"));
    }
};

TEST_F(CiapTest, InstalmentsAreProposedAndGenerated) {
    struct Caso {
        const char* nome;
        const char* credito;
        int parcelas;
        const char* valorParcela; // typed; "0" proposes credit / count
        QString gerado;
    };
    // Rounding leaves a remainder that one instalment takes, so the sum meets the credit: 100 / 48
    // gives 2.08, 47 of them make 97.76 and the other is 2.24. With 9.50 typed, nine make 85.50
    // and the other is 14.50.
    const Caso casos[] = {
        {"acquisition: 48 of credit / 48", "100", 48, "0", QStringLiteral("48x2.08..2.24=100.00")},
        {"transfer: 10 over 100", "100", 10, "0", QStringLiteral("10x10.00..10.00=100.00")},
        {"typed instalment value", "100", 10, "9.5", QStringLiteral("10x9.50..14.50=100.00")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Credito(c.credito, c.parcelas);
        auto item = Item();
        // An empty result means no refusal. The cases run on the same item without a clean-up
        // between them, so the counts also show that a generation replaces the earlier
        // instalments: the second case ends with 10, not 58.
        EXPECT_FALSE(GerarParcelasCiap(*item, D(c.valorParcela)));
        EXPECT_EQ(Parcelas(), c.gerado);
    }
    // The proposed value is not rounded to cents: it keeps ten decimals, half to even. A count of
    // 0 proposes 0 instead of dividing by it.
    EXPECT_EQ(ValorParcelaCiap(D("100"), 48), Decimal::Div(100, 48, 10, core::RoundingMode::HalfEven));
    EXPECT_EQ(ValorParcelaCiap(D("100"), 10), D("10"));
    EXPECT_EQ(ValorParcelaCiap(D("100"), 0), D("0"));

    // The months start at the invoice's entry date.
    AbreCiapBem(*ciap, 900101, entrada);
    ciap->First();
    EXPECT_EQ(ciap->FieldByName(QStringLiteral("ANO")).AsString() +
                  ciap->FieldByName(QStringLiteral("MES")).AsString(),
              QStringLiteral("202611"));
    // Ten months from November 2026 end in August 2027, so the year has to move on with the month.
    ciap->Last();
    EXPECT_EQ(ciap->FieldByName(QStringLiteral("ANO")).AsString() +
                  ciap->FieldByName(QStringLiteral("MES")).AsString(),
              QStringLiteral("202708"));

    struct Recusa {
        const char* credito;
        int parcelas;
        QString mensagem;
    };
    for (const Recusa& r :
         {Recusa{"100", 0,
                 QStringLiteral("O número de parcelas do CIAP deve ser informado. Por favor verifique!")},
          Recusa{"0", 10,
                 QStringLiteral("O Valor Crédito do CIAP deve ser maior que zero. Por favor verifique!")}}) {
        Credito(r.credito, r.parcelas);
        auto item = Item();
        EXPECT_EQ(GerarParcelasCiap(*item, D("0")).value_or(QString()), r.mensagem);
    }
    // These are still the instalments of the third case above, so the refusal comes before the old
    // ones are deleted.
    EXPECT_EQ(Parcelas(), QStringLiteral("10x9.50..14.50=100.00"))
        << "a refused generation keeps the instalments";
}

TEST_F(CiapTest, ItemCannotBeSavedUntilInstalmentsMatchTheCredit) {
    const QString naoGeradas = QStringLiteral("As parcelas do CIAP não foram geradas. \nPor favor, verifique "
                                              "na aba CIAP dentro da aba Patrimônio!");
    const QString quantidade =
        QStringLiteral("A quantidade de parcelas do CIAP não confere com o número de parcelas "
                       "informado. \nPor favor, verifique na aba CIAP dentro da aba Patrimônio!");
    const QString soma =
        QStringLiteral("A Soma das parcelas do CIAP (R$ 95,00) não confere com o valor do Crédito (R$ "
                       "100,00). \nPor favor, verifique os valores na aba CIAP dentro da aba Patrimônio!");
    struct Caso {
        const char* nome;
        ControlePatrimonial controle;
        int gerar;
        int parcelasItem;
        const char* ajuste; // applied to the 10 generated instalments of 10.00
        QString mensagem;
    };
    // Ten instalments of 10.00 are the starting point. Setting one to 5 gives 95 against a credit
    // of 100; moving 5 from the first to the second keeps 100 and passes, so edited values are
    // fine while the sum holds. Without CIAP, or in an existing-asset category, nothing is
    // compared, even with 12 announced and 10 present.
    const Caso casos[] = {
        {"not generated", kTransferencia, 1, 10, "DELETE FROM xelpa_mat.item_entrada_bem_ciap", naoGeradas},
        {"other count", kTransferencia, 1, 12, "", quantidade},
        {"edited, sum below the credit", kTransferencia, 1, 10,
         "UPDATE xelpa_mat.item_entrada_bem_ciap SET valor = 5 WHERE numero_parcela = 1", soma},
        {"edited, sum equal to the credit", kTransferencia, 1, 10,
         "UPDATE xelpa_mat.item_entrada_bem_ciap SET valor = valor + CASE numero_parcela WHEN 1 THEN -5 WHEN "
         "2 THEN 5 "
         "ELSE 0 END",
         QString()},
        {"no CIAP", kTransferencia, 0, 10, "DELETE FROM xelpa_mat.item_entrada_bem_ciap", QString()},
        {"existing-asset category", ControlePatrimonial{1, QStringLiteral("R")}, 1, 12, "", QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Credito("100", 10, 1);
        auto item = Item();
        ASSERT_FALSE(GerarParcelasCiap(*item, D("0")));
        // The item is closed before its row changes and opened again afterwards, so that the check
        // sees the case's count and flag and not the ones used for the generation.
        item->Close();
        Credito("100", c.parcelasItem, c.gerar);
        Varias(QLatin1String(c.ajuste));
        item = Item();
        // The same rule is checked at two levels: this function returns the message, and the one
        // below shows it in a dialog and answers false. An accepted case scripts no dialog.
        EXPECT_EQ(VerificaParcelasCiap(*item, c.controle, *ciap, entrada).value_or(QString()), c.mensagem);
        ui::ScriptedDialogs dialogos;
        if (!c.mensagem.isEmpty())
            dialogos.Expect(c.mensagem);
        EXPECT_EQ(validaSomaParcelaCIAPBem(*item, c.controle, *ciap, entrada), c.mensagem.isEmpty());
        EXPECT_TRUE(dialogos.Verify().isEmpty()) << dialogos.Verify().join(u'\n').toStdString();
    }
}

TEST_F(CiapTest, CreditMustStayBelowTheUnitValue) {
    struct Caso {
        const char* credito;
        const char* unitario;
        QString mensagem;
    };
    // The credit must be strictly below the unit value: 499.99 against 500 passes, 500 against 500
    // does not, and neither does 0 against 0. The amounts in the message use a decimal comma and a
    // point for thousands.
    const Caso casos[] = {
        {"499.99", "500", QString()},
        {"500", "500",
         QStringLiteral(
             "ATENÇÃO! O valor ICMS unitário do CIAP 500,00 (Aba Patrimônio) deve ser menor que o valor "
             "unitário do item 500,00")},
        {"1500", "1200",
         QStringLiteral(
             "ATENÇÃO! O valor ICMS unitário do CIAP 1.500,00 (Aba Patrimônio) deve ser menor que o valor "
             "unitário do item 1.200,00")},
        {"0", "0",
         QStringLiteral(
             "ATENÇÃO! O valor ICMS unitário do CIAP 0,00 (Aba Patrimônio) deve ser menor que o valor "
             "unitário do item 0,00")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.credito);
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.item_entrada SET valor_base_ciap_bem = %1, valor_unitario_item = %2")
                .arg(QLatin1String(c.credito), QLatin1String(c.unitario)));
        auto item = Item();
        EXPECT_EQ(VerificaCreditoCiap(*item).value_or(QString()), c.mensagem);
        if (c.mensagem.isEmpty())
            continue;
        // The save without events is refused before anything runs or is written.
        ui::ScriptedDialogs dialogos;
        dialogos.Expect(c.mensagem);
        // Counts calls of both callbacks, the check and the event switch. It has to stay 0,
        // because the credit is refused before events are switched off.
        int chamadas = 0;
        item->FieldByName(QStringLiteral("GERAR_CIAP_BEM")).SetAsInteger(1);
        // The user has already seen the message in the dialog, so the refusal leaves as EAbort.
        // The flag set to 1 just above stays in the dataset, and the row still holds the fixture's
        // 0.
        EXPECT_THROW(GravaItemSemEventos(
                         *item, [&] { ++chamadas; }, [&](bool) { ++chamadas; }),
                     core::EAbort);
        EXPECT_EQ(chamadas, 0);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT gerar_ciap_bem FROM xelpa_mat.item_entrada")),
                  QStringLiteral("0"));
    }
}

TEST_F(CiapTest, SaveWithoutEventsAndDeletionJoinTheCallersTransaction) {
    Credito("100", 10, 1);
    auto item = Item();
    ASSERT_FALSE(GerarParcelasCiap(*item, D("0")));
    // Unchecking "Gerar CIAP": the item saved without its events, then its instalments deleted.
    std::vector<QString> passos;
    item->FieldByName(QStringLiteral("GERAR_CIAP_BEM")).SetAsInteger(0);
    item->FieldByName(QStringLiteral("VALOR_BASE_CIAP_BEM")).SetAsInteger(0);
    Db().StartTransaction();
    // The first callback runs the save's check and the second switches the item's events. They
    // must be off before the check and on again after the save, which is the order compared below.
    GravaItemSemEventos(
        *item, [&] { passos.push_back(QStringLiteral("verifica")); },
        [&](bool liga) { passos.push_back(liga ? QStringLiteral("liga") : QStringLiteral("desliga")); });
    // Runs in the transaction the test opened and leaves it open, so the save and the deletion
    // stand or fall together.
    excluirCiapItem(900101);
    EXPECT_EQ(passos, (std::vector<QString>{QStringLiteral("desliga"), QStringLiteral("verifica"),
                                            QStringLiteral("liga")}));
    EXPECT_EQ(item->State(), db::DataSetState::Edit) << "back to editing";
    EXPECT_TRUE(Db().InTransaction());
    Db().Rollback(); // a later failure of the user's action undoes both
    // The rollback brings back both halves, the ten instalments and the flag at 1.
    EXPECT_EQ(Parcelas(), QStringLiteral("10x10.00..10.00=100.00"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT gerar_ciap_bem FROM xelpa_mat.item_entrada")),
              QStringLiteral("1"));

    // With no transaction open the same deletion commits by itself, so its effect stays.
    excluirCiapItem(900101);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada_bem_ciap")), 0);
}

} // namespace
