// Header totals: the invoice total from its parts, the re-apportionment decided at a field exit and
// written with the header's save (or not at all), its rounding residue, and the ICMS-transfer sum.
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"

#include <QToolButton>

using namespace xelpa;

namespace itens {
namespace {

class TotaisTest : public ItensTest {
protected:
    db::Query& Cabecalho() { return *lista->Q_Nota_Entrada; }
    void Poe(const char* campo, const QVariant& v) {
        Cabecalho().FieldByName(QLatin1String(campo)).SetValue(v);
    }
    QString Le(const char* campo) { return Cabecalho().FieldByName(QLatin1String(campo)).AsString(); }

    // Three items of 333.33, 333.33 and 333.34 on products of 1000.
    int NotaDeMil() {
        const int nota = Copia(4);
        Roteiro(
            QStringLiteral(
                "UPDATE xelpa_mat.item_entrada SET valor_total = 333.33, valor_mercadoria = 333.33, "
                "desconto_nota = 0, "
                "acrescimo_nota = 0, despesas_acessorias = 0, tributacao_alterada_manual = 0 "
                "WHERE sequencial_nota_entrada = %1;"
                "UPDATE xelpa_mat.item_entrada SET valor_total = 333.34, valor_mercadoria = 333.34 "
                "WHERE sequencial_item_entrada = (SELECT max(sequencial_item_entrada) FROM "
                "xelpa_mat.item_entrada "
                "WHERE sequencial_nota_entrada = %1);"
                "UPDATE xelpa_mat.nota_entrada SET total_produtos = 1000, valor_servico = 0, descontos = 0, "
                "despesas_acessorias = 0, frete = 0, valor_ipi = 0, substituicao_icms = 0, valor_total = "
                "1000 "
                "WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        return nota;
    }

    QString Descontos(int nota) {
        return Scalar(
            QStringLiteral("SELECT string_agg(desconto_nota::text, ' ' ORDER BY sequencial_item_entrada) "
                           "FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1")
                .arg(nota));
    }
};

TEST_F(TotaisTest, TheInvoiceTotalAddsItsParts) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, QVariant>> valores;
        bool cat108;
        const char* total;
    };
    const Caso casos[] = {
        {"every part",
         {{"TOTAL_PRODUTOS", 100},
          {"DESCONTOS", 10},
          {"FRETE", 5},
          {"DESPESAS_ACESSORIAS", Dec("2.5")},
          {"VALOR_IPI", 3},
          {"SUBSTITUICAO_ICMS", Dec("1.25")},
          {"VALOR_SERVICO", 7}},
         false,
         "108.75"},
        {"nulls count 0",
         {{"TOTAL_PRODUTOS", 50}, {"DESCONTOS", QVariant()}, {"FRETE", QVariant()}},
         false,
         "50"},
        {"import under the CAT 108 rule keeps its total", {{"TOTAL_PRODUTOS", 1}}, true, "999"},
    };
    const int nota = Copia(4);
    Altera(nota, [&](QDialog&) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            Cabecalho().Edit();
            for (const char* campo : {"TOTAL_PRODUTOS", "DESCONTOS", "FRETE", "DESPESAS_ACESSORIAS",
                                      "VALOR_IPI", "SUBSTITUICAO_ICMS", "VALOR_SERVICO"})
                Poe(campo, 0);
            Poe("VALOR_TOTAL", 999);
            for (const auto& [campo, valor] : c.valores)
                Poe(campo, valor);
            editor->v_nf_importacao_cat108 = c.cat108;
            editor->Valor_Total();
            EXPECT_EQ(Cabecalho().FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD(),
                      core::Decimal::FromString(c.total));
        }
        editor->v_nf_importacao_cat108 = false;
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        editor->B_Sair->click();
    });
}

TEST_F(TotaisTest, TheResidueOfTheDiscountLandsOnTheLargestItemWhenTheHeaderIsSaved) {
    const int nota = NotaDeMil();
    Altera(nota, [&](QDialog&) {
        Cabecalho().Edit();
        Poe("DESCONTOS", 10);
        editor->DBEdit8Exit();
        EXPECT_TRUE(editor->RateioPendente());
        EXPECT_EQ(Le("VALOR_TOTAL"), QStringLiteral("990"));
        // Nothing is apportioned before the header is saved.
        EXPECT_EQ(Descontos(nota), QStringLiteral("0.00 0.00 0.00"));
        editor->Grava();
        EXPECT_FALSE(editor->RateioPendente());
        editor->B_Sair->click();
    });
    EXPECT_EQ(Descontos(nota), QStringLiteral("3.33 3.33 3.34"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT descontos || '/' || valor_total FROM xelpa_mat.nota_entrada "
                                    "WHERE sequencial_nota_entrada = %1")
                         .arg(nota)),
              QStringLiteral("10.00/990.00"));
    // Each material's stock cost less its share of the discount, by unit: (333.33 + IPI 51.22 +
    // freight 34.83 - 3.33) / 26, (333.33 + 78.41 + 53.32 - 3.33) / 16, (333.34 + 141.35 + 96.12 -
    // 3.33) / 101.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(round(valor_unitario, 6)::text, ' ' ORDER BY "
                                    "sequencial_item_entrada) FROM xelpa_mat.item_entrada "
                                    "WHERE sequencial_nota_entrada = %1")
                         .arg(nota)),
              QStringLiteral("16.001923 28.858125 5.618614"));
}

// The re-apportioned ICMS of a taxed item: its rate over the base, or, in the country whose prices
// include the tax, the part of the base that is the tax (the editor reads the country when it opens).
TEST_F(TotaisTest, TheReapportionedIcmsIsTakenFromTheBaseOnlyWhereThePriceIncludesIt) {
    struct Caso {
        const char* pais;
        const char* valores;
    };
    const Caso casos[] = {{"55", "33.00 33.00 33.00"}, {"5860", "30.00 30.00 30.00"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pais);
        Config(QStringLiteral("codigo_pais_empresa"), QLatin1String(c.pais));
        const int nota = NotaDeMil();
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.item_entrada SET icms = 10, reducao_icms = 0, codigo_tipo_tributacao = 1, "
                "nao_considera_desconto = 0, valor_frete = 0, valor_ipi = 0 "
                "WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        Altera(nota, [&](QDialog&) {
            Cabecalho().Edit();
            Poe("DESCONTOS", 10);
            editor->DBEdit8Exit();
            editor->Grava();
            editor->B_Sair->click();
        });
        // Bases of 330.00 each once the discount is shared out (3.33, 3.33 and 3.34).
        EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(valor_icms_nfe::text, ' ' ORDER BY "
                                        "sequencial_item_entrada) FROM xelpa_mat.item_entrada "
                                        "WHERE sequencial_nota_entrada = %1")
                             .arg(nota)),
                  QLatin1String(c.valores));
    }
}

// The item list after the save shows the items as the server stored them, a column set by a rule of the
// server (here a trigger) included; a save that fails at its commit leaves the list as before it, the
// typed discount kept for the next try.
TEST_F(TotaisTest, AfterTheHeaderSaveTheItemListShowsWhatTheServerStored) {
    const int nota = NotaDeMil();
    Sql(QStringLiteral("CREATE FUNCTION tst_regra() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                       "NEW.complemento_bem := 'regra ' || NEW.desconto_nota; RETURN NEW; END$$"));
    Sql(QStringLiteral("CREATE TRIGGER tst_regra BEFORE UPDATE ON xelpa_mat.item_entrada FOR EACH ROW "
                       "EXECUTE FUNCTION tst_regra()"));
    // Refused at the commit while the discount is 20.
    Sql(QStringLiteral(
        "CREATE FUNCTION tst_recusa() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
        "IF NEW.descontos = 20 THEN RAISE EXCEPTION 'recusado no fim'; END IF; RETURN NULL; END$$"));
    Sql(QStringLiteral("CREATE CONSTRAINT TRIGGER tst_recusa AFTER UPDATE ON xelpa_mat.nota_entrada "
                       "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION tst_recusa()"));
    auto lista = [&] {
        QStringList linhas;
        db::Query& it = *editor->Q_Item_Entrada;
        for (it.First(); !it.Eof(); it.Next())
            linhas << it.FieldByName(QStringLiteral("DESCONTO_NOTA")).AsString() + QLatin1Char('/') +
                          it.FieldByName(QStringLiteral("COMPLEMENTO_BEM")).AsString();
        return linhas.join(QLatin1Char(' '));
    };
    Altera(nota, [&](QDialog&) {
        Cabecalho().Edit();
        Poe("DESCONTOS", 10);
        editor->DBEdit8Exit();
        editor->Grava();
        EXPECT_EQ(lista(), QStringLiteral("3.33/regra 3.33 3.33/regra 3.33 3.34/regra 3.34"));
        Cabecalho().Edit();
        Poe("DESCONTOS", 20);
        editor->DBEdit8Exit();
        EXPECT_TRUE(editor->RateioPendente());
        EXPECT_ANY_THROW(editor->Grava());
        EXPECT_EQ(lista(), QStringLiteral("3.33/regra 3.33 3.33/regra 3.33 3.34/regra 3.34"));
        EXPECT_TRUE(editor->RateioPendente());
        EXPECT_EQ(Le("DESCONTOS"), QStringLiteral("20"));
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        editor->B_Sair->click();
    });
    EXPECT_EQ(Descontos(nota), QStringLiteral("3.33 3.33 3.34"));
}

// The item list after the header's save holds, field for field, what a fresh read of the list gives.
// It reads only what the save can change, put into the rows held with one values notice; a save after
// which a code the list's descriptions hang on differs (here a rule of the server sets the customs
// state, whose name the list shows) reads the whole list again.
TEST_F(TotaisTest, AfterTheHeaderSaveTheItemListIsWhatAFreshReadGives) {
    const int nota = NotaDeMil();
    // The list as a fresh opening of its statement reads it, field by field, every row.
    auto diferencas = [&] {
        db::Query& it = *editor->Q_Item_Entrada;
        db::Query fresca;
        fresca.SQL().SetText(it.SQL().Text());
        fresca.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(nota);
        fresca.Open();
        QStringList out;
        if (fresca.FieldCount() != it.FieldCount() || fresca.RecordCount() != it.RecordCount())
            return QStringList{QStringLiteral("%1 fields, %2 rows; fresh: %3, %4")
                                   .arg(it.FieldCount())
                                   .arg(it.RecordCount())
                                   .arg(fresca.FieldCount())
                                   .arg(fresca.RecordCount())};
        int linha = 0;
        for (it.First(), fresca.First(); !it.Eof(); it.Next(), fresca.Next(), ++linha)
            for (int i = 0; i < it.FieldCount(); ++i) {
                const db::Field &f = it.Fields(i), &g = fresca.Fields(i);
                if (f.FieldName() != g.FieldName() || f.IsNull() != g.IsNull() ||
                    db::CompareFieldValues(f.Value(), g.Value(), f.DataType()) != 0)
                    out << QStringLiteral("row %1 %2: %3 / fresh %4")
                               .arg(linha)
                               .arg(f.FieldName(), f.AsString(), g.AsString());
            }
        return out;
    };
    QList<db::DataNotice::Kind> avisos;
    Altera(nota, [&](QDialog&) {
        const auto ouvinte = editor->Q_Item_Entrada->Observers += [&](const db::DataNotice& n) {
            avisos << n.kind;
        };
        const int discount[] = {10, 20};
        for (const bool regra : {false, true}) {
            SCOPED_TRACE(regra ? "a code changed by a rule of the server" : "values only");
            if (regra) {
                Sql(QStringLiteral("CREATE FUNCTION tst_uf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                                   "NEW.uf_desembaraco := 'SP'; RETURN NEW; END$$"));
                Sql(QStringLiteral(
                    "CREATE TRIGGER tst_uf BEFORE UPDATE ON xelpa_mat.item_entrada FOR EACH ROW "
                    "EXECUTE FUNCTION tst_uf()"));
            }
            Cabecalho().Edit();
            Poe("DESCONTOS", discount[regra]);
            editor->DBEdit8Exit();
            ASSERT_TRUE(editor->RateioPendente());
            avisos.clear();
            editor->Grava();
            EXPECT_EQ(avisos.contains(db::DataNotice::Values), !regra);
            EXPECT_EQ(avisos.contains(db::DataNotice::Layout), regra);
            EXPECT_EQ(diferencas(), QStringList());
            EXPECT_FALSE(editor->Q_Item_Entrada->UpdatesPending());
        }
        EXPECT_EQ(editor->Q_Item_Entrada->FieldByName(QStringLiteral("UF_DESEMBARACO_DESCRICAO")).AsString(),
                  Scalar(QStringLiteral("SELECT nome FROM xelpa_mat.estado WHERE uf = 'SP'")));
        editor->B_Sair->click();
    });
}

TEST_F(TotaisTest, NoToTheUnsavedChangesQuestionLeavesNothingApportioned) {
    const int nota = NotaDeMil();
    Altera(nota, [&](QDialog&) {
        Cabecalho().Edit();
        Poe("DESCONTOS", 10);
        editor->DBEdit8Exit();
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        editor->B_Sair->click();
    });
    EXPECT_EQ(Descontos(nota), QStringLiteral("0.00 0.00 0.00"));
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT descontos FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                         .arg(nota)),
              QStringLiteral("0.00"));
}

TEST_F(TotaisTest, TheReapportionmentIsDecidedByTheFieldsAndTheManualTaxes) {
    const QString manual = QStringLiteral(
        "Existem tributações que foram alteradas manualmente, devido a essa alteração as tributações serão "
        "reprocessadas e as alterações manuais serão perdidas, deseja continuar?");
    const int nota = NotaDeMil();
    Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET tributacao_alterada_manual = 1 WHERE "
                       "sequencial_item_entrada = "
                       "(SELECT min(sequencial_item_entrada) FROM xelpa_mat.item_entrada WHERE "
                       "sequencial_nota_entrada = %1)")
            .arg(nota));
    Altera(nota, [&](QDialog&) {
        Cabecalho().Edit();
        // Unchanged products, no discount, no expenses: nothing to do.
        editor->DBEdit7Enter();
        editor->DBEdit7Exit();
        EXPECT_FALSE(editor->RateioPendente());
        // Expenses need products.
        Poe("TOTAL_PRODUTOS", 0);
        Poe("DESPESAS_ACESSORIAS", 5);
        dialogs.Expect(QStringLiteral(
            "Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!"));
        editor->new_total_produtos = 0;
        EXPECT_THROW(editor->DBEdit9Exit(), core::EAbort);
        // The refusal put the focus on the products, which took 0 as their old value: back to 1000.
        Poe("TOTAL_PRODUTOS", 1000);
        Poe("DESPESAS_ACESSORIAS", 0);
        editor->DBEdit7Enter();
        editor->new_total_produtos = editor->old_total_produtos;
        editor->new_despesas_acessorias = editor->old_despesas_acessorias;
        // No to the manual-taxation warning restores the three header values.
        Poe("DESCONTOS", 10);
        dialogs.Expect(manual, ui::mrNo);
        editor->DBEdit8Exit();
        EXPECT_FALSE(editor->RateioPendente());
        EXPECT_EQ(Le("DESCONTOS"), QStringLiteral("0"));
        EXPECT_EQ(Le("TOTAL_PRODUTOS"), QStringLiteral("1000"));
        EXPECT_EQ(Le("DESPESAS_ACESSORIAS"), QStringLiteral("0"));
        // Yes re-apportions with the save.
        Poe("DESCONTOS", 10);
        dialogs.Expect(manual, ui::mrYes);
        editor->DBEdit8Exit();
        EXPECT_TRUE(editor->RateioPendente());
        // The save runs the exit rule of the focused field, which asks again.
        dialogs.Expect(manual, ui::mrYes);
        editor->Grava();
        editor->B_Sair->click();
    });
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1 "
                             "AND tributacao_alterada_manual = 1")
                  .arg(nota)),
        0);
    EXPECT_EQ(Descontos(nota), QStringLiteral("3.33 3.33 3.34"));
}

TEST_F(TotaisTest, TheWeightsComeFromTheItemsThatAreProducts) {
    // 2002: 26 units of 2 kg with a tare of 3 x 1 + 5 + 4; 2003 counts its shipped quantity (16) and has
    // no packing; 2004 is no product.
    const int nota = Copia(4);
    Roteiro(QStringLiteral(
        "INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_material, apuracao_quantidade_expedida, "
        "peso_liquido, quantidade_embalagem, embalagem_individual, embalagem_coletiva) VALUES "
        "(990001, 2002, 0, 2, 3, 1, 4), (990002, 2003, 1, 9, NULL, NULL, NULL);"
        "INSERT INTO xelpa_ven.embalagem (sequencial_produto, peso) VALUES (990001, 5)"));
    Altera(nota, [&](QDialog&) {
        Cabecalho().Edit();
        editor->PesoNota();
        EXPECT_EQ(Cabecalho().FieldByName(QStringLiteral("PESO_LIQUIDO")).AsBCD(), core::Decimal(68));
        EXPECT_EQ(Cabecalho().FieldByName(QStringLiteral("PESO_BRUTO")).AsBCD(), core::Decimal(80));
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        editor->B_Sair->click();
    });
}

TEST_F(TotaisTest, TheIcmsTransferValueSumsTheCreditedIcmsRows) {
    const int nota = Copia(4);
    Roteiro(QStringLiteral("INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, "
                           "sequencial_nota_entrada, "
                           "codigo_tipo_imposto, codigo_tipo_tributacao, imposto_creditado) VALUES "
                           "(nextval('xelpa_mat.sq_tributacao_entrada'), %1, 1, 1, 10.10), "
                           "(nextval('xelpa_mat.sq_tributacao_entrada'), %1, 1, 3, 0.20), "
                           "(nextval('xelpa_mat.sq_tributacao_entrada'), %1, 1, 2, 50), "
                           "(nextval('xelpa_mat.sq_tributacao_entrada'), %1, 2, 1, 70), "
                           "(nextval('xelpa_mat.sq_tributacao_entrada'), %1, 1, 1, -3)")
                .arg(nota));
    EXPECT_EQ(editor->ValorNotaTransferenciaICMS(nota), core::Decimal::FromString("10.30"));
    EXPECT_EQ(editor->ValorNotaTransferenciaICMS(0), core::Decimal());
}

} // namespace
} // namespace itens
