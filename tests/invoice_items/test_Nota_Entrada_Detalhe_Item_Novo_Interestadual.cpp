// The item editor on what an interstate purchase and a foreign company bring to an item, driven as a
// clerk drives it: the differential-rate boxes of a purchase for use and consumption from another
// state, the entry tax rules entering and leaving the edits they fill (the retained-ST format
// closed up), and the IVA rubro of a company of country 5860.
#include "test_Nota_Entrada_Detalhe_Item_Novo_Impostos.h"

#include "platform/core/Decimal.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/PageControl.h"
#include "support/Decimals.h"

#include <QCheckBox>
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
    // A copy of demo invoice 72, open: gloves, boots and aprons bought by company 4 (Santa Catarina)
    // from a supplier of Paraná for use and consumption (CFOP 2556, ICMS 12 %).
    int CompraInterestadualUsoConsumo() {
        const int copia = NovaNota(72, QStringLiteral("A"));
        Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET aliquota_estado_origem = 12, "
                           "aliquota_icms_interno = NULL, diferencial_aliquota = NULL, "
                           "base_diferencial_aliquota = NULL, valor_diferencial_aliquota = NULL, "
                           "credita_diferencial_aliquota = 0, libera_base_dif_aliquota = 0 "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(copia));
        Sql(QStringLiteral("UPDATE xelpa_mat.fornecedor SET forma_calculo_difal = 'U' WHERE codigo_fornecedor = "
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
        // The clerk sees the ICMS tab, where the differential group is (the demo's Brazil carries the
        // central bank's code 1058 as its country code, which hides the taxes group).
        f.show();
        item->GroupBox1->setVisible(true);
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

} // namespace
