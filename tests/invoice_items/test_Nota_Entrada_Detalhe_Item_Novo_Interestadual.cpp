// The item editor on what an interstate purchase and a foreign company bring to an item, driven as a
// clerk drives it: the differential-rate boxes of a purchase for use and consumption from another
// state, the entry tax rules entering and leaving the edits they fill (the retained-ST format
// closed up), and the IVA rubro of a company of country 5860.
#include "test_Nota_Entrada_Detalhe_Item_Novo_Impostos.h"

#include "framework/C_Global_Form.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "platform/core/Decimal.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/PageControl.h"
#include "support/Decimals.h"

#include <QCheckBox>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>

namespace {

using registro::EditorImpostosTest;

class InterestadualTest : public EditorImpostosTest {
protected:
    template <class T = QWidget> T* W(const char* nome) { return item->findChild<T*>(QLatin1String(nome)); }
    core::Decimal Dec(const char* nome) { return Campo(nome).AsBCD(); }
    void SemMensagens() {
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(u'\n').toStdString();
    }
    // A copy of demo invoice 72, open and on paper (the copy has no access key): gloves, boots and
    // aprons bought by company 4 (Santa Catarina) from a supplier of Paraná for use and consumption
    // (CFOP 2556, ICMS 12 %).
    int CompraInterestadualUsoConsumo() {
        const int copia = NovaNota(72, QStringLiteral("A"));
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET id_modelo_documento_efd = (SELECT "
                           "id_modelo_documento_efd FROM xelpa_fis.modelo_documento_efd WHERE codigo = '01') "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(copia));
        Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET aliquota_estado_origem = 12, "
                           "aliquota_icms_interno = NULL, diferencial_aliquota = NULL, "
                           "base_diferencial_aliquota = NULL, valor_diferencial_aliquota = NULL, "
                           "credita_diferencial_aliquota = 0, libera_base_dif_aliquota = 0 "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(copia));
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.fornecedor SET forma_calculo_difal = 'U' WHERE codigo_fornecedor = "
                "(SELECT codigo_fornecedor FROM xelpa_mat.nota_entrada WHERE "
                "sequencial_nota_entrada = %1)")
                .arg(copia));
        return copia;
    }
};

// The boxes of the differential group are there for a CFOP of another state only; on such an item
// the internal rate gives the differential, which the company marks as credited by itself; "DIF (+)"
// writes the credit and moves the unit cost; the base is typed only while its box is checked, and
// unchecking it computes the base again.
TEST_F(InterestadualTest, TheDifferentialBoxesOfAnInterstatePurchaseForUseAndConsumption) {
    struct Abertura {
        const char* compra;
        bool interestadual;
    };
    const int mesmoEstado = nota;
    const int interestadual = CompraInterestadualUsoConsumo();
    for (const Abertura a : {Abertura{"same state", false}, Abertura{"from another state", true}}) {
        SCOPED_TRACE(a.compra);
        nota = a.interestadual ? interestadual : mesmoEstado;
        NoItem([&](QDialog&) {
            EXPECT_EQ(W("CKLIBERABASEDIF")->isEnabled(), a.interestadual);
            EXPECT_EQ(W("DBEditBASEDIFERENCIAL")->isEnabled(), a.interestadual);
            EXPECT_EQ(W("DBEdit37")->isEnabled(), a.interestadual) << "the internal rate";
            EXPECT_FALSE(W("DBEdit45")->isEnabled()) << "the differential is computed";
        });
    }

    Sql(QStringLiteral("UPDATE xelpa_mat.parametro_materiais SET marcar_auto_nota_entrada_difal = 1 "
                       "WHERE codigo_empresa = (SELECT codigo_empresa FROM xelpa_mat.nota_entrada WHERE "
                       "sequencial_nota_entrada = %1)")
            .arg(interestadual));
    nota = interestadual;
    NoItem([&](QDialog& f) {
        // The clerk sees the ICMS tab, where the differential group is.
        f.show();
        ASSERT_TRUE(item->GroupBox1->isVisible()) << "a Brazilian supplier's taxes";
        item->PageControl4->SetActivePage(item->TabSheet10);
        auto* dif = W<QCheckBox>("cbxDifAliquota");
        auto* libera = W<QCheckBox>("CKLIBERABASEDIF");
        auto* base = W<ui::DBEdit>("DBEditBASEDIFERENCIAL");
        ASSERT_TRUE(dif && libera && base);
        EXPECT_TRUE(dif->isEnabled());
        EXPECT_TRUE(base->ReadOnly()) << "computed while its box is unchecked";
        const core::Decimal baseIcms = Dec("BASE_CALCULO_ICMS");

        // Santa Catarina's 17 % against Paraná's 12 %: 5 % of the ICMS base, credited by itself, and
        // part of the unit cost.
        const core::Decimal semDiferencial = Dec("VALOR_UNITARIO");
        DigitaESai("DBEdit37", QStringLiteral("17"));
        EXPECT_EQ(Valor("DIFERENCIAL_ALIQUOTA"), QStringLiteral("5"));
        EXPECT_EQ(Dec("BASE_DIFERENCIAL_ALIQUOTA"), baseIcms);
        const core::Decimal valor = Dec("VALOR_DIFERENCIAL_ALIQUOTA");
        EXPECT_GT(valor, core::Decimal());
        EXPECT_EQ(Campo("CREDITA_DIFERENCIAL_ALIQUOTA").AsInteger(), 1);
        EXPECT_TRUE(dif->isChecked());
        EXPECT_GT(Dec("VALOR_UNITARIO"), semDiferencial);

        // The differential is part of the stock unit cost whether credited or not; "DIF (+)" by hand
        // writes the credit flag and computes the cost again, both ways.
        const core::Decimal custo = Dec("VALOR_UNITARIO");
        Campo("VALOR_UNITARIO").SetValue(0);
        dif->click();
        EXPECT_EQ(Campo("CREDITA_DIFERENCIAL_ALIQUOTA").AsInteger(), 0);
        EXPECT_EQ(Dec("VALOR_UNITARIO"), custo);
        Campo("VALOR_UNITARIO").SetValue(0);
        dif->click();
        EXPECT_EQ(Campo("CREDITA_DIFERENCIAL_ALIQUOTA").AsInteger(), 1);
        EXPECT_EQ(Dec("VALOR_UNITARIO"), custo);

        // The base typed while released: kept, the value computed from it.
        libera->click();
        EXPECT_EQ(Campo("LIBERA_BASE_DIF_ALIQUOTA").AsInteger(), 1);
        EXPECT_FALSE(base->ReadOnly());
        DigitaESai("DBEditBASEDIFERENCIAL", QStringLiteral("4000"));
        EXPECT_EQ(Valor("BASE_DIFERENCIAL_ALIQUOTA"), QStringLiteral("4000"));
        EXPECT_EQ(Valor("VALOR_DIFERENCIAL_ALIQUOTA"), QStringLiteral("200"));
        // Unchecked: the base is the ICMS base again.
        libera->click();
        EXPECT_EQ(Campo("LIBERA_BASE_DIF_ALIQUOTA").AsInteger(), 0);
        EXPECT_TRUE(base->ReadOnly());
        EXPECT_EQ(Dec("BASE_DIFERENCIAL_ALIQUOTA"), baseIcms);
        EXPECT_EQ(Dec("VALOR_DIFERENCIAL_ALIQUOTA"), valor);

        // The same rate on both sides: no differential, nothing credited.
        DigitaESai("DBEdit37", QStringLiteral("12"));
        EXPECT_EQ(Valor("DIFERENCIAL_ALIQUOTA"), QStringLiteral("0"));
        EXPECT_EQ(Campo("CREDITA_DIFERENCIAL_ALIQUOTA").AsInteger(), 0);
        EXPECT_FALSE(dif->isChecked());
        SemMensagens();
    });
}

// A new item's product entered while the entry tax rules apply: each column a rule fills goes into
// its control as a clerk's typing would (entered, the value, left: the code's description, the
// credit base checked against the CFOP and described), then the control is locked; a retained-ST
// format closes its box up, which carries the retained value as the item's ST.
TEST_F(InterestadualTest, TheRulesEnterAndLeaveTheControlsTheyFillAndCloseTheFormatUp) {
    nota = CompraInterestadualUsoConsumo();
    Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET inicio_imposto_entrada_auto = '2000-01-01'"));
    const QString categoria =
        Scalar(QStringLiteral("SELECT sequencial_categoria_entrada FROM xelpa_mat.nota_entrada WHERE "
                              "sequencial_nota_entrada = %1")
                   .arg(nota));
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, "
            "sequencial_categoria_entrada, "
            "uf_origem, uf_destino, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, "
            "aliquota_diferencial, aliquota_origem, aliquota_icms_interno, formato_icms_st_retido, "
            "credita_icms, "
            "credita_icms_st, credita_diferencial_aliquota) SELECT 9001, %1, f.uf, e.uf, 2556, '000', 12, 5, "
            "12, "
            "17, 1, 0, 0, 1 FROM xelpa_mat.nota_entrada n JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor "
            "= "
            "n.codigo_fornecedor JOIN xelpa_fis.empresa e ON e.codigo_empresa = n.codigo_empresa WHERE "
            "n.sequencial_nota_entrada = %2")
            .arg(categoria)
            .arg(nota));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, "
                       "sequencial_categoria_entrada) VALUES (9101, %1)")
            .arg(categoria));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, "
                       "sequencial_categoria_entrada, codigo_base_credito) VALUES (9201, %1, '02')")
            .arg(categoria));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.base_credito_cfop (codigo_base_credito, codigo_natureza_operacao) "
        "VALUES ('02', 2556)"));
    struct Preenchido {
        const char* campo;
        const char* valor;
        const char* controle; // locked once the rule filled it
    };
    const Preenchido preenchidos[] = {
        {"ID_PARAMETRO_IMP_ENT_ICMS", "9001", nullptr},
        {"CODIGO_NATUREZA_OPERACAO", "2556", "DBEdit18"},
        {"CODIGO_SITUACAO_TRIBUTARIA", "000", "DBEdit20"},
        {"ICMS", "12", "DBEdit4"},
        {"DIFERENCIAL_ALIQUOTA", "5", "DBEdit45"},
        {"ALIQUOTA_ESTADO_ORIGEM", "12", "Edt_AliquotaEstadoOrigem"},
        {"ALIQUOTA_ICMS_INTERNO", "17", "DBEdit37"},
        {"CREDITA_DIFERENCIAL_ALIQUOTA", "1", "cbxDifAliquota"},
        {"FORMATO_ICMS_ST_RETIDO", "1", "DBLCBFormatoICMSST"},
        {"VALOR_ICMS_ST", "12", nullptr}, // the format's close-up carried the retained value
        {"CODIGO_BASE_CREDITO", "02", "DBEdit49"},
    };
    // A new item of the invoice; the product's entry applies the rules.
    const auto novoItem = [&](const std::function<void()>& confere) {
        Posiciona(*lista, nota);
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& f) {
                f.show();
                // A retained ST of 12 over an ST of 5 on the item.
                Campo("VALOR_ICMS_ST").SetValue(5);
                Campo("VALOR_ICMS_ST_RETIDO").SetValue(12);
                DigitaESai("DBEdit1", QStringLiteral("4001"));
                confere();
                item->MainTable->Cancel();
                item->B_Sair->click();
            });
            editor->b_add_item->click();
            editor->B_Sair->click();
        });
        editor->AlteraRegistro(*lista->Q_Nota_Entrada);
    };
    novoItem([&] {
        SemMensagens();
        for (const Preenchido& p : preenchidos) {
            SCOPED_TRACE(p.campo);
            db::Field& c = Campo(p.campo);
            const auto numero = core::DecimalFromVariant(c.Value());
            EXPECT_EQ(numero && !c.AsString().startsWith(u'0') ? numero->Normalized().ToString()
                                                               : c.AsString(),
                      QLatin1String(p.valor));
            if (p.controle) {
                QWidget* w = W(p.controle);
                ASSERT_TRUE(w);
                EXPECT_FALSE(w->isEnabled());
            }
        }
        EXPECT_FALSE(Texto("DESCRICAO_SITUACAO_TRIBUTARIA").isEmpty()) << "the code's exit ran";
        EXPECT_EQ(W<QLabel>("DBEdit49_desc")->text(),
                  QStringLiteral("Aquisição de bens utilizados como insumo"));
        EXPECT_TRUE(W<QCheckBox>("cbxDifAliquota")->isChecked());
        EXPECT_TRUE(W("DBEditBaseRetido")->isEnabled()) << "format 1 takes a retained base";
    });
    // A credit base the CFOP does not allow: its exit refuses it as it would refuse the clerk's.
    Sql(QStringLiteral("UPDATE xelpa_fis.parametro_imp_ent_piscofins SET codigo_base_credito = '03' "
                       "WHERE id_parametro_imp_ent_piscofins = 9201"));
    dialogs.Expect(QStringLiteral("Base de Crédito não permitido para o CFOP 2556! "));
    novoItem([&] { EXPECT_EQ(dialogs.Pending(), 0); });
}

// A company of country 5860 keeps the item's value-added tax on the IVA tab; the rubro is the ICMS
// code and comes from the product's IVA parameters when the product is left: the rubro's exit
// writes the code's description, computes the tax by the rubro's own type (the product's rate for a
// taxed rubro, none for an exempt one) and the unit cost again, and the IVA edits stay locked.
TEST_F(InterestadualTest, TheIvaRubroFromTheProductBringsItsDescriptionAndTheUnitCost) {
    Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET codigo_pais_empresa = 5860"));
    // The register reads the country when it opens; its editors are made again with it.
    Reabre();
    item = static_cast<invoice_items::TF_Nota_Entrada_Detalhe_Item_Novo*>(
        invoice_items::F_Nota_Entrada_Detalhe_Item_Novo);
    ASSERT_TRUE(item);
    struct Rubro {
        const char* codigo;
        const char* descricao;
        int aliquota;
    };
    for (const Rubro r : {Rubro{"040", "Isenta", 0}, Rubro{"000", "Tributada integralmente", 10}}) {
        SCOPED_TRACE(r.codigo);
        // The IVA parameters of the invoice's materials: their CFOP, rubro, inciso, casilla and rate.
        Sql(QStringLiteral("UPDATE xelpa_mat.material m SET iva_codigo_cfop = i.codigo_natureza_operacao, "
                           "iva_rubro = '%1', iva_inciso = '1', iva_caixa = '10', iva_aliquota = 10 "
                           "FROM xelpa_mat.item_entrada i WHERE i.codigo_material = m.codigo_material "
                           "AND i.sequencial_nota_entrada = %2")
                .arg(QLatin1String(r.codigo))
                .arg(nota));
        NoItem([&](QDialog& f) {
            f.show();
            ASSERT_TRUE(item->PageControl4->TabVisible(item->TabIVA));
            ASSERT_EQ(item->PageControl4->currentWidget(), item->TabIVA);
            Campo("VALOR_UNITARIO").SetValue(0);
            // The clerk leaves the product for the IVA tab.
            item->DBEdit1->setFocus(Qt::OtherFocusReason);
            xelpa::SaiDoControle(item->DBEdit1);
            EXPECT_EQ(Texto("CODIGO_SITUACAO_TRIBUTARIA"), QLatin1String(r.codigo));
            EXPECT_EQ(Texto("DESCRICAO_SITUACAO_TRIBUTARIA"), QLatin1String(r.descricao));
            // The tax is included in the price: in reais, a whole eleventh of base plus tax at 10 %.
            const core::Decimal base = Dec("BASE_CALCULO_ICMS");
            const core::Decimal imposto = Dec("VALOR_ICMS_NFE");
            EXPECT_EQ(Dec("ICMS"), core::Decimal(r.aliquota));
            EXPECT_GT(base, core::Decimal());
            EXPECT_EQ(imposto, r.aliquota == 0
                                   ? core::Decimal()
                                   : core::Decimal::Div(base + imposto, 11, 0, core::RoundingMode::HalfEven));
            EXPECT_FALSE(W("DBEditRubro")->isEnabled());
            EXPECT_FALSE(W("DBEditAliquotaIVA")->isEnabled());
            EXPECT_GT(Dec("VALOR_UNITARIO"), core::Decimal()) << "the unit cost computed again";
            SemMensagens();
        });
    }
}

} // namespace
