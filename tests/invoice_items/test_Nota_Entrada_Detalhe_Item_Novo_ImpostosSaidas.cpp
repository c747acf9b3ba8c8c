// The tax tabs' handlers through the item editor: the CFOP's state rules, the credit boxes, the print
// observation, the typed ICMS value, the withheld ST values, and the DIFAL tab's first focus.
#include "test_Nota_Entrada_Detalhe_Item_Novo_Impostos.h"

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "invoice_items/ItemImpostosEdicao.h"
#include "platform/core/Decimal.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/PageControl.h"
#include "support/Decimals.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using registro::EditorImpostosTest;

// Drives the tax tabs by clicking boxes and typing into edits of one item of the demo invoice,
// then reads the result from the dataset fields and the controls. Each test first shapes
// suppliers, categories, codes or rules by SQL and only then opens the editors, which take up
// those rows as they open. NoItem does the opening and leaving for most tests; two tests register
// the nested dialogs themselves because they leave without cancelling or add a new item. The
// editor form is shared by successive openings within a test, so values are set explicitly before
// each check that depends on them.
class EditorImpostosSaidasTest : public EditorImpostosTest {
protected:
    QString Sql1(const QString& sql) { return Scalar(sql); }
    // Reads the stored row, not the editor's dataset, so it works before any editor is open. The
    // column name is pasted into the statement as it is; the text returned goes straight into
    // later statements.
    QString DaNota(const char* coluna) {
        return Sql1(QStringLiteral("SELECT %1 FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %2")
                        .arg(QLatin1String(coluna))
                        .arg(nota));
    }
    // Keeps the value decimal, so sums and differences of amounts can be compared for exact
    // equality.
    core::Decimal Dec(const char* nome) { return Campo(nome).AsBCD(); }
    // An empty list passes; otherwise the failure prints its entries one per line. The check does
    // not stop the test, so the dialogs are still left in the usual way.
    void SemMensagens() {
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(u'\n').toStdString();
    }
    // Looks a control up by object name and gives null when no child has both that name and the
    // type T. The default type is enough for enabled and focus checks; clicking or reading a text
    // needs the real class.
    template <class T = QWidget> T* W(const char* nome) { return item->findChild<T*>(QLatin1String(nome)); }
};

// Outside freight invoices a CFOP must be of the partner's place: the same state only "DE", another
// state only "FE", abroad only "EI"; a freight invoice takes any of them.
TEST_F(EditorImpostosSaidasTest, CfopAcceptsOnlyTheOperationOfThePartnersPlace) {
    // The test types 1101, 2101 and 3101, one CFOP for each type. Only 3101 is added here; the
    // other two must already be in the demo data.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, "
        "operacao) VALUES (3101, 'Compra para industrialização', 'EI', 'E')"));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.base_credito_cfop VALUES ('02', 3101)"));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.tipo_credito_cfop VALUES ('101', 3101)"));
    const QString fornecedor = DaNota("codigo_fornecedor");
    const QString categoria = DaNota("sequencial_categoria_entrada");
    // The buying company's state is read, not assumed, so "same state" holds whatever company the
    // demo invoice belongs to.
    const QString ufEmpresa =
        Sql1(QStringLiteral("SELECT e.uf FROM xelpa_mat.nota_entrada n JOIN xelpa_fis.empresa "
                            "e ON e.codigo_empresa = n.codigo_empresa WHERE "
                            "n.sequencial_nota_entrada = %1")
                 .arg(nota));
    ASSERT_FALSE(ufEmpresa.isEmpty());
    // Differs from the company's state in either branch: a company in PR gets SC, and one in any
    // other state gets PR.
    const QString outraUf = ufEmpresa == u"PR" ? QStringLiteral("SC") : QStringLiteral("PR");
    const QString& dentro = invoice_items::kMsgCfopDentroEstado;
    const QString& fora = invoice_items::kMsgCfopForaEstado;
    const QString& exterior = invoice_items::kMsgCfopExportacao;
    struct Caso {
        QString ufParceiro;
        int frete;
        QString de, fe, ei; // the message for a CFOP of each type; empty: accepted
    };
    // The message depends on where the partner is, not on which wrong type was typed. In the
    // second row, a supplier of another state without freight, 1101 and 3101 both give the "fora"
    // message and 2101 passes. The last three rows repeat the places with freight set and expect
    // no message at all.
    const Caso casos[] = {
        {ufEmpresa, 0, {}, dentro, dentro},
        {outraUf, 0, fora, {}, fora},
        {QStringLiteral("EX"), 0, exterior, exterior, {}},
        {ufEmpresa, 1, {}, {}, {}},
        {outraUf, 1, {}, {}, {}},
        {QStringLiteral("EX"), 1, {}, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.ufParceiro + QStringLiteral(" frete %1").arg(c.frete)).toStdString());
        Sql(QStringLiteral("UPDATE xelpa_mat.fornecedor SET uf = '%1' WHERE codigo_fornecedor = %2")
                .arg(c.ufParceiro, fornecedor));
        Sql(QStringLiteral("UPDATE xelpa_mat.categoria_nota_entrada SET frete = %1 "
                           "WHERE sequencial_categoria_entrada = %2")
                .arg(c.frete)
                .arg(categoria));
        // The supplier and category are updated before this call, so each case opens the editors
        // afresh on the new values.
        NoItem([&](QDialog&) {
            // Proves that the open invoice sees the new state before any CFOP is judged by it. A
            // failure here returns from the lambda only, and NoItem still cancels and closes both
            // editors.
            ASSERT_EQ(Cabecalho("UF_CLIENTE_FORNECEDOR"), c.ufParceiro);
            const std::pair<const char*, QString> cfops[] = {{"1101", c.de}, {"2101", c.fe}, {"3101", c.ei}};
            for (const auto& [cfop, mensagem] : cfops) {
                SCOPED_TRACE(cfop);
                // Without this, the name brought by the previous CFOP could pass for the name of
                // this one, or hide that none was brought.
                Campo("DESCRICAO_NATUREZA_OPERACAO").Clear();
                if (!mensagem.isEmpty())
                    dialogs.Expect(mensagem);
                // Leaving the edit is what raises the message, so the expectation has to be
                // registered before this line.
                DigitaESai("DBEdit18", QLatin1String(cfop));
                SemMensagens();
                // The typed code stays in the field even when its message was shown; the message
                // does not put the old code back.
                EXPECT_EQ(Texto("CODIGO_NATUREZA_OPERACAO"), QLatin1String(cfop));
                // An accepted CFOP brings its name, except on a freight invoice.
                EXPECT_EQ(Texto("DESCRICAO_NATUREZA_OPERACAO").isEmpty(),
                          !mensagem.isEmpty() || c.frete == 1);
            }
        });
    }
}

// Each credit box writes its state into its field and the stock unit cost follows the credit.
TEST_F(EditorImpostosSaidasTest, CreditBoxesWriteTheirFlagAndRecomputeTheUnitCost) {
    NoItem([&](QDialog&) {
        const std::pair<const char*, const char*> caixas[] = {{"cbIcms", "CREDITA_ICMS"},
                                                              {"cbIpi", "CREDITA_IPI"},
                                                              {"cbPis", "CREDITA_PIS"},
                                                              {"cbCofins", "CREDITA_COFINS"},
                                                              {"CBICMSST", "CREDITA_ICMS_ST"}};
        for (const auto& [caixa, campo] : caixas) {
            SCOPED_TRACE(caixa);
            auto* box = W<QCheckBox>(caixa);
            // A click on a disabled box does nothing, so the field check below would prove nothing
            // if the box were locked.
            ASSERT_TRUE(box && box->isEnabled());
            // Two clicks cover both directions whatever state the item was stored with, and leave
            // the box as it was found.
            for (int vez = 0; vez < 2; ++vez) {
                box->click();
                EXPECT_EQ(Campo(campo).AsInteger(), box->isChecked() ? 1 : 0);
            }
        }
        // A credited ICMS (10 % of the net value) leaves the cost; the box's click recomputes it.
        for (const char* c :
             {"CREDITA_ICMS", "CREDITA_IPI", "CREDITA_PIS", "CREDITA_COFINS", "CREDITA_ICMS_ST"})
            Campo(c).SetValue(0);
        // With the five credits at zero and no reduction, ICMS is the only credit that can move
        // the cost in the comparison that follows.
        Campo("ICMS").SetValue(10);
        Campo("REDUCAO_ICMS").SetValue(0);
        // Computes the reference cost from the values just set; the cost left by the earlier
        // clicks belongs to other rates and flags.
        item->Valor_Unitario();
        const core::Decimal semCredito = Dec("VALOR_UNITARIO");
        W<QCheckBox>("cbIcms")->click();
        // Also shows that the box followed the field set to 0 above: had it still been checked,
        // this click would have written 0.
        EXPECT_EQ(Campo("CREDITA_ICMS").AsInteger(), 1);
        EXPECT_LT(Dec("VALOR_UNITARIO"), semCredito);
        W<QCheckBox>("cbIcms")->click();
        // Taking the credit back must give exactly the reference cost, with no rounding left over
        // from the round trip.
        EXPECT_EQ(Dec("VALOR_UNITARIO"), semCredito);
        SemMensagens();
    });
}

// "Imprime na OBS. dos Livros" opens its edits; unchecked, it closes them and clears what they held.
// A change from an untaxed to a taxed ICMS code checks it.
TEST_F(EditorImpostosSaidasTest, PrintObservationOpensItsEditsAndFollowsTheIcmsCode) {
    // A code that is already in the table keeps its own row, so the description expected at the
    // end of the test has to hold for that row too.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.situacao_tributaria VALUES ('000', 'Tributada integralmente', 1, 0, "
        "0, 0, 0), ('040', 'Isenta', 2, 0, 0, 0, 0) ON CONFLICT DO NOTHING"));
    NoItem([&](QDialog&) {
        auto* caixa = W<QCheckBox>("dbCheckImprimeObsLivros");
        ASSERT_TRUE(caixa);
        EXPECT_EQ(caixa->text(), QStringLiteral("Imprime na OBS. dos Livros"));
        const char* const edits[] = {"DBEditObsAliq", "DBEditCSTOBS",   "DBEditObsAliqRed",
                                     "DBEditObsBase", "DBEditObsValor", "b_cst_obsicms"};
        // Checks the whole group at once, the code's button included, and names the control that
        // differs.
        const auto abertos = [&](bool esperado) {
            for (const char* e : edits)
                EXPECT_EQ(W(e)->isEnabled(), esperado) << e;
        };
        Campo("IMPRIME_OBS_LIVROS").SetValue(0);
        // The flag was written straight into the field, so the handler is called by hand to bring
        // the edits in line with it. This gives the clicks below a known closed start.
        item->dbCheckImprimeObsLivrosClick();
        abertos(false);

        caixa->click();
        EXPECT_EQ(Campo("IMPRIME_OBS_LIVROS").AsInteger(), 1);
        abertos(true);
        // The three values are typed so that the clearing below has something to remove; on empty
        // fields it would pass without doing anything.
        DigitaESai("DBEditObsAliq", QStringLiteral("18"));
        DigitaESai("DBEditObsBase", QStringLiteral("1000"));
        DigitaESai("DBEditCSTOBS", QStringLiteral("000"));
        EXPECT_EQ(Dec("IMPRIME_OBS_ALIQUOTA_ICMS"), 18);
        EXPECT_EQ(Dec("IMPRIME_OBS_BASE_CALCULO_ICMS"), 1000);
        EXPECT_EQ(Texto("IMPRIME_OBS_CST_ICMS_NOTA"), QStringLiteral("000"));

        caixa->click();
        abertos(false);
        EXPECT_EQ(Campo("IMPRIME_OBS_LIVROS").AsInteger(), 0);
        EXPECT_EQ(Dec("IMPRIME_OBS_ALIQUOTA_ICMS"), 0);
        EXPECT_EQ(Dec("IMPRIME_OBS_BASE_CALCULO_ICMS"), 0);
        // The code must be null, not merely blank, while the rate and the base have to read as
        // zero.
        EXPECT_TRUE(Campo("IMPRIME_OBS_CST_ICMS_NOTA").IsNull());

        // From an exempt code to a taxed one the box is checked and the edits open.
        DigitaESai("DBEdit20", QStringLiteral("040"));
        // The handler reacts to the change between two codes, so 040 has to be entered and left
        // first. Typing 000 alone would depend on the code the item was stored with.
        DigitaESai("DBEdit20", QStringLiteral("000"));
        EXPECT_TRUE(caixa->isEnabled());
        EXPECT_EQ(Campo("IMPRIME_OBS_LIVROS").AsInteger(), 1);
        EXPECT_TRUE(caixa->isChecked());
        abertos(true);
        EXPECT_EQ(Texto("DESCRICAO_SITUACAO_TRIBUTARIA"), QStringLiteral("Tributada integralmente"));
        SemMensagens();
    });
}

// A stored item shows the descriptions of its print-observation, IPI and PIS/COFINS codes (empty for
// a code the tables do not hold), every item of the invoice is still listed once, and showing the
// item and leaving it changes nothing: no question about altered data.
TEST_F(EditorImpostosSaidasTest, StoredItemShowsItsCodeDescriptionsAndChangesNothing) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.situacao_tributaria VALUES ('000', 'Tributada integralmente', 1, "
        "0, 0, 0, 0) ON CONFLICT DO NOTHING"));
    // Unlike the ICMS code above, an existing row is overwritten here, so the exact description
    // and the entry operation are certain.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, operacao) "
        "VALUES ('00', 'Entrada com recuperação de crédito', 'E') ON CONFLICT (codigo_situacao_ipi) DO "
        "UPDATE SET "
        "descricao = EXCLUDED.descricao, operacao = EXCLUDED.operacao"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, "
        "descricao, operacao) VALUES ('50', 'Operação com direito a crédito', 'E') "
        "ON CONFLICT (codigo_situacao_pis_cofins) DO UPDATE SET descricao = EXCLUDED.descricao, "
        "operacao = EXCLUDED.operacao"));
    // Counted in the table itself, as the reference for the number of rows the editor lists.
    const int itens = Sql1(QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada WHERE "
                                          "sequencial_nota_entrada = %1")
                               .arg(nota))
                          .toInt();
    // The three cases are codes with a description, codes expected to have none, and null codes;
    // the last two must both show empty labels.
    const struct {
        QVariant obs, ipi, pis;
        QString descObs, descIpi, descPis;
    } casos[] = {
        {QStringLiteral("000"), QStringLiteral("00"), QStringLiteral("50"),
         QStringLiteral("Tributada integralmente"), QStringLiteral("Entrada com recuperação de crédito"),
         QStringLiteral("Operação com direito a crédito")},
        {QStringLiteral("999"), QStringLiteral("89"), QStringLiteral("89"), {}, {}, {}},
        {QVariant(), QVariant(), QVariant(), {}, {}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.obs.toString().toStdString());
        // The quotes travel with each value because NULL must stand unquoted. The first arg call
        // fills %1 to %3 together, with %3 serving both PIS and COFINS, and the second fills %4
        // with the invoice.
        Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET imprime_obs_livros = 1, "
                           "imprime_obs_cst_icms_nota = %1, situacao_tributaria_ipi = %2, "
                           "situacao_tributaria_pis = %3, situacao_tributaria_cofins = %3 "
                           "WHERE sequencial_item_entrada = (SELECT min(sequencial_item_entrada) FROM "
                           "xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %4)")
                .arg(c.obs.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(c.obs.toString()),
                     c.ipi.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(c.ipi.toString()),
                     c.pis.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(c.pis.toString()))
                .arg(nota));
        Posiciona(*lista, nota);
        // NoItem is not used because it cancels the item before leaving, which would drop an
        // unwanted change unnoticed. The drivers only run once the clicks and the AlteraRegistro
        // call further down open their dialogs.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            // A description lookup that dropped items with an unknown code would make this count
            // too small, and one that matched a code twice would make it too large.
            EXPECT_EQ(editor->Q_Item_Entrada->RecordCount(), itens);
            editor->Q_Item_Entrada->First();
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog&) {
                const std::pair<const char*, const char*> rotulos[] = {
                    {"DBEditCSTOBS_desc", "DESC_CST_OBS_ICMS"},
                    {"DBEdit38_desc", "DESCRICAO_SITUACAO_IPI"},
                    {"DBEdit51_desc", "DESCRICAO_SITUACAO_PIS_COFINS"}};
                const QString esperados[] = {c.descObs, c.descIpi, c.descPis};
                for (int i = 0; i < 3; ++i) {
                    SCOPED_TRACE(rotulos[i].second);
                    // The description is checked in the field and again on the label, so a right
                    // value that never reaches the screen also fails.
                    EXPECT_EQ(Texto(rotulos[i].second), esperados[i]);
                    auto* rotulo = W<QLabel>(rotulos[i].first);
                    ASSERT_TRUE(rotulo);
                    EXPECT_EQ(rotulo->text(), esperados[i]);
                }
                // Left without cancelling on purpose: the form has to close by itself, with no
                // edit pending from merely showing the item.
                item->B_Sair->click();
                EXPECT_FALSE(item->isVisible());
            });
            editor->b_modifica_item->click();
            editor->B_Sair->click();
        });
        editor->AlteraRegistro(*lista->Q_Nota_Entrada);
    }
}

// Leaving the PIS/COFINS code edit names the entry code and takes its base-exception flag; an emptied
// code clears the name.
TEST_F(EditorImpostosSaidasTest, PisCofinsCodeExitKeepsItsDescription) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, "
        "descricao, operacao, codigo_tipo_tributacao, incide_custo_medio, "
        "possui_excecao_base_pis_cofins) VALUES "
        "('50', 'Operação com direito a crédito', 'E', 1, 1, 1) ON CONFLICT "
        "(codigo_situacao_pis_cofins) DO UPDATE SET descricao = EXCLUDED.descricao, operacao = "
        "EXCLUDED.operacao, codigo_tipo_tributacao = EXCLUDED.codigo_tipo_tributacao, "
        "incide_custo_medio = EXCLUDED.incide_custo_medio, possui_excecao_base_pis_cofins = "
        "EXCLUDED.possui_excecao_base_pis_cofins"));
    NoItem([&](QDialog&) {
        // The order matters: 50 brings a name first, so the empty code has one to clear. An empty
        // text makes DigitaESai erase the selected content with Backspace.
        const std::pair<QString, QString> casos[] = {
            {QStringLiteral("50"), QStringLiteral("Operação com direito a crédito")}, {QString(), QString()}};
        for (const auto& [codigo, descricao] : casos) {
            SCOPED_TRACE(codigo.toStdString());
            DigitaESai("DBEdit51", codigo);
            EXPECT_EQ(Texto("DESCRICAO_SITUACAO_PIS_COFINS"), descricao);
            EXPECT_EQ(W<QLabel>("DBEdit51_desc")->text(), descricao);
            // The flag is checked only for a real code; what it holds once the code is emptied is
            // not laid down here.
            if (!codigo.isEmpty()) {
                EXPECT_EQ(Campo("POSSUI_EXCECAO_BASE_PIS_COFINS").AsInteger(), 1);
            }
        }
        SemMensagens();
    });
}

// "Base ICMS Calculada com Pauta" and "Base ICMS ST Calculada com Pauta" are offered only on a
// category that asks for occurrence reports; each writes its field and re-applies the print
// observation as that box stands: checked it reopens the edits, unchecked it closes and clears them.
TEST_F(EditorImpostosSaidasTest, PriceListBoxesFollowTheCategoryAndReapplyThePrintObservation) {
    const QString categoria = DaNota("sequencial_categoria_entrada");
    // An ICMS code with substitution: the ST group, where the ST box sits, is open.
    Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET codigo_situacao_tributaria = '010' "
                       "WHERE sequencial_item_entrada = (SELECT min(sequencial_item_entrada) FROM "
                       "xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1)")
            .arg(nota));
    for (int boletim : {0, 1}) {
        SCOPED_TRACE(boletim);
        Sql(QStringLiteral("UPDATE xelpa_mat.categoria_nota_entrada SET solicitar_boletim_ocorrencia = %1 "
                           "WHERE sequencial_categoria_entrada = %2")
                .arg(boletim)
                .arg(categoria));
        NoItem([&](QDialog&) {
            const std::pair<const char*, const char*> caixas[] = {
                {"ckbBaseICMSPauta", "MODALIDADE_ICMS"}, {"ckbBaseICMSSTPauta", "MODALIDADE_ICMS_ST"}};
            for (const auto& [nome, campo] : caixas) {
                SCOPED_TRACE(nome);
                auto* caixa = W<QCheckBox>(nome);
                ASSERT_TRUE(caixa);
                // Asks whether the box itself was hidden. isVisible would also be false for an
                // offered box on a tab that is not the current one.
                EXPECT_EQ(!caixa->isHidden(), boletim == 1);
                if (boletim != 1)
                    continue;
                // The field says the edits are open while the edit is closed by hand. Only a
                // handler that applies the print observation again can reopen it, so the click is
                // shown to do so.
                Campo("IMPRIME_OBS_LIVROS").SetValue(1);
                W("DBEditObsAliq")->setEnabled(false);
                caixa->click();
                EXPECT_EQ(Campo(campo).AsInteger(), 1);
                EXPECT_TRUE(W("DBEditObsAliq")->isEnabled());

                // The opposite mismatch: the flag is off while the edit is open and holds 18. The
                // second click must close it and bring the rate back to 0, although the print box
                // itself was never clicked.
                Campo("IMPRIME_OBS_LIVROS").SetValue(0);
                Campo("IMPRIME_OBS_ALIQUOTA_ICMS").SetValue(18);
                caixa->click();
                EXPECT_EQ(Campo(campo).AsInteger(), 0);
                EXPECT_FALSE(W("DBEditObsAliq")->isEnabled());
                EXPECT_EQ(Dec("IMPRIME_OBS_ALIQUOTA_ICMS"), 0);
            }
            SemMensagens();
        });
    }
}

// A typed ICMS value of a taxed code becomes the ICMS on the supplier's document; with the supplier's
// injunction and a company that deducts it, the PIS/COFINS bases leave it out.
TEST_F(EditorImpostosSaidasTest, TypedIcmsValueCarriesToTheDocumentAndThePisCofinsBases) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.situacao_tributaria VALUES ('000', 'Tributada integralmente', 1, 0, "
        "0, 0, 0) ON CONFLICT DO NOTHING"));
    // The supplier's injunction and the company's two deduction switches are set together, since
    // the bases are expected to shrink only when both sides allow it.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.fornecedor SET liminar_excluir_icms_base_pis = 1 WHERE codigo_fornecedor "
            "= %1")
            .arg(DaNota("codigo_fornecedor")));
    Sql(QStringLiteral("UPDATE xelpa_fis.empresa SET deduz_icms_pis = 1, deduz_icms_cofins = 1"));
    NoItem([&](QDialog&) {
        // The same amount that is typed below with a decimal comma, here written with a point.
        const core::Decimal digitado = core::Decimal::FromString(QStringLiteral("37.5"));
        DigitaESai("DBEdit20", QStringLiteral("000"));
        W<QCheckBox>("chkLiberadoICMS")->click();
        // Zeroed so that the 37.5 found there later can only have come from the typed value.
        Campo("VALOR_ICMS_DESTACADO_NFE").SetValue(0);
        // The bases without any ICMS on the document.
        DigitaESai("DBEdit44", QStringLiteral("0"));
        // Taken after leaving the edit with 0, so the two exits differ in nothing but the ICMS
        // amount.
        const core::Decimal basePis = Dec("BASE_CALCULO_PIS"), baseCofins = Dec("BASE_CALCULO_COFINS");
        // The base must exceed the amount taken out of it, or the subtraction below would reach
        // zero or less.
        ASSERT_GT(basePis, digitado);

        DigitaESai("DBEdit44", QStringLiteral("37,5"));
        EXPECT_EQ(Dec("VALOR_ICMS_NFE"), digitado);
        EXPECT_EQ(Dec("VALOR_ICMS_DESTACADO_NFE"), digitado);
        // The ICMS leaves each base once and in full: a base of 1000 would become 962.5.
        EXPECT_EQ(Dec("BASE_CALCULO_PIS"), basePis - digitado);
        EXPECT_EQ(Dec("BASE_CALCULO_COFINS"), baseCofins - digitado);
        SemMensagens();
    });
}

// Under the automatic entry tax rules the product's ICMS rule writes its credit switch as it is,
// 0 included, and the box "ICMS (-)" stays locked either way.
TEST_F(EditorImpostosSaidasTest, IcmsRuleWritesItsCreditAndKeepsTheBoxLocked) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.situacao_tributaria VALUES ('000', 'Tributada integralmente', 1, 0, "
        "0, 0, 0) ON CONFLICT DO NOTHING"));
    Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET inicio_imposto_entrada_auto = '2000-01-01'"));
    const QString categoria = DaNota("sequencial_categoria_entrada");
    // The IPI and PIS/COFINS rules name only the category and leave their other columns at the
    // defaults; the ICMS rule is the one that varies in the loop.
    Sql(QStringLiteral("INSERT INTO xelpa_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, "
                       "sequencial_categoria_entrada) VALUES (9101, %1)")
            .arg(categoria));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, "
                       "sequencial_categoria_entrada) VALUES (9201, %1)")
            .arg(categoria));
    for (int credita : {0, 1}) {
        SCOPED_TRACE(credita);
        // Both passes use the id 9001, so the rule of the first pass has to go before the second
        // is inserted. It also leaves no other ICMS rule to be chosen.
        Sql(QStringLiteral("DELETE FROM xelpa_fis.parametro_imp_ent_icms"));
        // The states come from the invoice's own supplier and company, so the rule fits this
        // purchase whatever the demo data holds.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, "
                "sequencial_categoria_entrada, uf_origem, uf_destino, codigo_situacao_tributaria, "
                "credita_icms, credita_icms_st) SELECT 9001, %1, f.uf, e.uf, '000', %2, 0 "
                "FROM xelpa_mat.nota_entrada n JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = "
                "n.codigo_fornecedor JOIN xelpa_fis.empresa e ON e.codigo_empresa = n.codigo_empresa "
                "WHERE n.sequencial_nota_entrada = %3")
                .arg(categoria)
                .arg(credita)
                .arg(nota));
        // A new item: the product's entry applies the rules.
        Posiciona(*lista, nota);
        // NoItem opens an existing item, while this case needs a new one, so both dialogs are
        // driven here and the inner one opens from the add button.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog&) {
                auto* caixa = W<QCheckBox>("cbIcms");
                EXPECT_FALSE(caixa->isEnabled()) << "locked while the rules apply";
                // Starts from the opposite of what the rule holds: 1 for a rule of 0, and 0 for a
                // rule of 1. A rule whose 0 was skipped would leave the 1 standing and fail.
                Campo("CREDITA_ICMS").SetValue(1 - credita);
                DigitaESai("DBEdit1", QStringLiteral("2001"));
                SemMensagens();
                // Ties the credit to the inserted rule; without it, a value from elsewhere could
                // match by chance.
                EXPECT_EQ(Texto("ID_PARAMETRO_IMP_ENT_ICMS"), QStringLiteral("9001"));
                EXPECT_EQ(Campo("CREDITA_ICMS").AsInteger(), credita);
                EXPECT_EQ(caixa->isChecked(), credita == 1);
                EXPECT_FALSE(caixa->isEnabled());
                // Drops the new item, so the second pass adds its own to the same unchanged
                // invoice.
                item->MainTable->Cancel();
                item->B_Sair->click();
            });
            editor->b_add_item->click();
            editor->B_Sair->click();
        });
        editor->AlteraRegistro(*lista->Q_Nota_Entrada);
    }
}

// Leaving a withheld-ST value: formats 1 and 2 carry the withheld value as the ST value, others keep it.
TEST_F(EditorImpostosSaidasTest, WithheldStExitCopiesTheWithheldValueForFormatsOneAndTwo) {
    NoItem([&](QDialog&) {
        // Format 2 is left through a different edit from the others. Format 3 and a null format
        // stand for those that must not copy.
        const struct {
            QVariant formato;
            const char* edit;
            bool copia;
        } casos[] = {{1, "DbEdtValorSAproveitamentoICMSST", true},
                     {2, "DbEdtValorAproveitamentoICMSST", true},
                     {3, "DbEdtValorSAproveitamentoICMSST", false},
                     {QVariant(), "DbEdtValorSAproveitamentoICMSST", false}};
        for (const auto& c : casos) {
            SCOPED_TRACE(c.formato.toString().toStdString());
            // The three fields are set again for each case because all cases share one open item;
            // the 12 copied by the first would otherwise pass for a copy in the second. With 5 and
            // 12 apart, the result tells which value won.
            Campo("FORMATO_ICMS_ST_RETIDO").SetValue(c.formato);
            Campo("VALOR_ICMS_ST").SetValue(5);
            Campo("VALOR_ICMS_ST_RETIDO").SetValue(12);
            // Nothing is typed: leaving the edit is enough to run the copy.
            xelpa::SaiDoControle(W(c.edit));
            EXPECT_EQ(Dec("VALOR_ICMS_ST"), c.copia ? 12 : 5);
        }
        SemMensagens();
    });
}

// Opening the DIFAL tab puts the focus on its destination base.
TEST_F(EditorImpostosSaidasTest, DifalTabOpensOnItsDestinationBase) {
    NoItem([&](QDialog& f) {
        f.show();
        // The tab may be hidden or disabled for this invoice, and a control on such a page could
        // not take the focus.
        item->PageControl4->SetTabVisible(item->tbDifal, true);
        item->tbDifal->setEnabled(true);
        // Another page is activated first so that the next line is a real change of page, even if
        // the DIFAL tab was already the current one.
        item->PageControl4->SetActivePage(item->TabSheet10);
        item->PageControl4->SetActivePage(item->tbDifal);
        // Asks the form for its own focus control, which does not depend on the form being the
        // active window of the desktop.
        EXPECT_EQ(f.focusWidget(), W("edtDifalBaseDestino"));
    });
}

} // namespace
