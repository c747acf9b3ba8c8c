// The tax tabs of the item editor over a demo item, driven as a user drives them: the CFOP exit and
// the PIS/COFINS credit defaults it brings, the DIFAL tab's computation from its edits, the rule
// viewer's button, and a picture of each tax tab.
#include "test_Nota_Entrada_Detalhe_Item_Novo_Impostos.h"

#include "framework/C_Global_Form.h"
#include "invoice_items/ItemImpostosEdicao.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/PageControl.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QTest>
#include <gtest/gtest.h>

using invoice_items::F_Nota_Entrada_Detalhe_Item_Novo;
using invoice_items::TF_Nota_Entrada_Detalhe_Item_Novo;

namespace {

using registro::EditorImpostosTest;

TEST_F(EditorImpostosTest, CfopExitChecksTheStateAndBringsTheCreditDefaults) {
    Sql(QStringLiteral("INSERT INTO xelpa_fis.base_credito_pis_cofins VALUES ('01', 'Aquisição de bens'), "
                       "('02', 'Aquisição de serviços') ON CONFLICT DO NOTHING"));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.tipo_credito_pis_cofins VALUES ('10', 'Alíquota básica'), "
                       "('11', 'Alíquota diferenciada') ON CONFLICT DO NOTHING"));
    for (int cfop : {1101, 2101}) {
        Sql(QStringLiteral("INSERT INTO xelpa_fis.base_credito_cfop VALUES ('02', %1), ('01', %1)")
                .arg(cfop));
        Sql(QStringLiteral("INSERT INTO xelpa_fis.tipo_credito_cfop VALUES ('11', %1), ('10', %1)")
                .arg(cfop));
    }
    // A CFOP with a credit type and no credit base.
    Sql(QStringLiteral(
        "DELETE FROM xelpa_fis.base_credito_cfop WHERE codigo_natureza_operacao IN (1556, 2556)"));
    NoItem([&](QDialog&) {
        const bool dentro = Cabecalho("UF_EMPRESA") == Cabecalho("UF_CLIENTE_FORNECEDOR");
        const QString certo = dentro ? QStringLiteral("1101") : QStringLiteral("2101");
        const QString errado = dentro ? QStringLiteral("2101") : QStringLiteral("1101");
        const QString semCredito = dentro ? QStringLiteral("1556") : QStringLiteral("2556");
        struct Caso {
            QString cfop;
            bool limpaCreditos; // the old credits are gone before the exit, so that the defaults show
            QString mensagem;   // empty: accepted
            QString base, tipo, descricao;
        };
        const QString descricao = QStringLiteral("Compra para industrialização");
        const Caso casos[] = {
            {certo, true, {}, QStringLiteral("01"), QStringLiteral("10"), descricao},
            // Re-entering the same CFOP keeps the credits the user chose.
            {certo, false, {}, QStringLiteral("02"), QStringLiteral("11"), descricao},
            {errado, true, dentro ? invoice_items::kMsgCfopDentroEstado : invoice_items::kMsgCfopForaEstado,
             QStringLiteral("01"), QStringLiteral("10"), descricao},
            {semCredito, false, invoice_items::MensagemCfopSemCredito(semCredito.toInt()), {}, {}, {}},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.cfop.toStdString());
            if (c.limpaCreditos) {
                Campo("CODIGO_BASE_CREDITO").Clear();
                Campo("CODIGO_TIPO_CREDITO").Clear();
            } else {
                // The user's own credits on the PIS/COFINS tab.
                Campo("CODIGO_BASE_CREDITO").SetValue(QStringLiteral("02"));
                Campo("CODIGO_TIPO_CREDITO").SetValue(QStringLiteral("11"));
            }
            if (!c.mensagem.isEmpty())
                dialogs.Expect(c.mensagem);
            DigitaESai("DBEdit18", c.cfop);
            EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(u'\n').toStdString();
            if (c.mensagem.isEmpty()) {
                EXPECT_EQ(Texto("CODIGO_BASE_CREDITO"), c.base);
                EXPECT_EQ(Texto("CODIGO_TIPO_CREDITO"), c.tipo);
                EXPECT_EQ(Texto("DESCRICAO_NATUREZA_OPERACAO"), c.descricao);
                // On the screen too.
                EXPECT_EQ(item->findChild<ui::DBEdit*>(QStringLiteral("DBEdit49"))->text(), c.base);
                EXPECT_EQ(item->findChild<ui::DBEdit*>(QStringLiteral("DBEdit50"))->text(), c.tipo);
            } else if (c.base.isEmpty()) {
                for (const char* nome : {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO",
                                         "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO"})
                    EXPECT_TRUE(Campo(nome).IsNull()) << nome;
            }
        }
        // The DIFAL tab shows for a CFOP from another state (refused or not) and hides for one of the state.
        const std::pair<QString, bool> abas[] = {{QStringLiteral("2101"), true},
                                                 {QStringLiteral("1101"), false}};
        for (const auto& [cfop, visivel] : abas) {
            SCOPED_TRACE(cfop.toStdString());
            if (cfop != certo)
                dialogs.Expect(dentro ? invoice_items::kMsgCfopDentroEstado
                                      : invoice_items::kMsgCfopForaEstado);
            DigitaESai("DBEdit18", cfop);
            EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(u'\n').toStdString();
            EXPECT_EQ(item->PageControl4->TabVisible(item->tbDifal), visivel);
        }
        dialogs.Reset();
    });
}

TEST_F(EditorImpostosTest, DifalTabSplitsTheDifferentialFromItsEdits) {
    struct Caso {
        const char* metodo;  // the supplier's and the classification's method
        const char* destino; // % ICMS of the destination state, empty: not typed
        const char* partilha;
        const char* pobreza;
        const char* baseDestino;
        const char* inicio;
        const char* termino;
        const char* fundo;
        bool aviso;
    };
    // Base 1000 at 12 % from the origin: the single base's differential is 6 % of 1000; the double
    // base grosses the base net of the origin's ICMS up by destination rate and poverty fund:
    // 880 / (1 - 0.20) = 1100, of which 20 % is 220, less the origin's 120.
    const Caso casos[] = {
        {"U", "18", "60", "2", "1000", "24", "36", "20", false},
        {"U", "18", "", "", "1000", "0", "60", "0", false}, // no share typed: all to the destination
        {"U", "", "60", "2", "0", "0", "0", "0", true},     // no destination rate: nothing, and a warning
        {"D", "18", "", "2", "1100", "0", "80", "20", false},
    };
    NoItem([&](QDialog&) {
        Campo("CODIGO_NATUREZA_OPERACAO").SetValue(2101);
        Campo("VALOR_MERCADORIA").SetValue(1000);
        Campo("BASE_CALCULO_ICMS").SetValue(1000);
        // The tab as a CFOP from another state shows it.
        item->tbDifal->setEnabled(true);
        item->PageControl4->SetTabVisible(item->tbDifal, true);
        item->PageControl4->SetActivePage(item->tbDifal);
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.metodo) + ", destino " + c.destino + ", partilha " + c.partilha);
            Sql(QStringLiteral("UPDATE xelpa_mat.fornecedor SET forma_calculo_difal = '%1'")
                    .arg(QLatin1String(c.metodo)));
            Sql(QStringLiteral("UPDATE xelpa_fis.classificacao_fiscal SET forma_calculo_difal = '%1'")
                    .arg(QLatin1String(c.metodo)));
            DigitaESai("edtDifalAliquotaDestino", QLatin1String(c.destino));
            DigitaESai("edtDifalAliquotaInterestadual", QStringLiteral("12"));
            DigitaESai("edtDifalPartilha", QLatin1String(c.partilha));
            DigitaESai("edtDifalPobreza", QLatin1String(c.pobreza));
            if (c.aviso)
                dialogs.ExpectContaining(QStringLiteral("Alíquota UF Término não foi informada"));
            item->btnCalculoDifalClick();
            EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(u'\n').toStdString();
            EXPECT_EQ(Valor("DIFAL_BASE_ICMS_DESTINO"), QLatin1String(c.baseDestino));
            EXPECT_EQ(Valor("DIFAL_VALOR_ICMS_INICIO"), QLatin1String(c.inicio));
            EXPECT_EQ(Valor("DIFAL_VALOR_ICMS_DESTINO"), QLatin1String(c.termino));
            EXPECT_EQ(Valor("DIFAL_VALOR_COMBATE_POBREZA"), QLatin1String(c.fundo));
            // The results are shown on the tab.
            EXPECT_TRUE(item->findChild<ui::DBEdit*>(QStringLiteral("edtDifalValorDestino"))
                            ->text()
                            .startsWith(QLatin1String(c.termino)));
        }
    });
}

// The ICMS release boxes and the edits that end a release, on an item taxed at 10 % with a reducible base.
TEST_F(EditorImpostosTest, ReleaseBoxesHandOverTheIcmsAndItsInputsTakeItBack) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.situacao_tributaria VALUES ('020', 'Com redução de base de cálculo', 1, 0, "
        "0, 0, 1) ON CONFLICT DO NOTHING"));
    NoItem([&](QDialog&) {
        auto* caixaValor = item->findChild<QCheckBox*>(QStringLiteral("chkLiberadoICMS"));
        auto* caixaBase = item->findChild<QCheckBox*>(QStringLiteral("chkLiberadaBaseICMS"));
        auto* valor = item->findChild<ui::DBEdit*>(QStringLiteral("DBEdit44"));
        auto* base = item->findChild<ui::DBEdit*>(QStringLiteral("DBEdit43"));
        const auto dec = [&](const char* nome) {
            return Campo(nome).AsBCD();
        };
        const auto icmsDaBase = [&] {
            return core::Decimal::Div(dec("BASE_CALCULO_ICMS") * dec("ICMS"), core::Decimal(100), 2,
                                      core::RoundingMode::HalfEven);
        };
        for (const char* c :
             {"TRIBUTACAO_ALTERADA_MANUAL", "LIBERADO_VALOR_ICMS_NFE1", "REDUCAO_ICMS", "ICMS_DIFERIDO"})
            Campo(c).SetValue(0);
        Campo("ICMS").SetValue(10);

        // Without an ICMS code the value box unchecks itself and its edit stays read-only.
        Campo("CODIGO_SITUACAO_TRIBUTARIA").Clear();
        caixaValor->click();
        EXPECT_FALSE(caixaValor->isChecked());
        EXPECT_EQ(Campo("LIBERADO_VALOR_ICMS_NFE1").AsInteger(), 0);
        EXPECT_TRUE(valor->isReadOnly());

        // The code typed: its check opens what it allows.
        DigitaESai("DBEdit20", QStringLiteral("020"));
        // The reduction edit of the ICMS tab (another control of the form has its name) recomputes
        // the base.
        const auto reducao = [&](const QString& texto) {
            testsupport::Digita(*item->TabSheet10, QStringLiteral("DBEdit16"), texto);
            xelpa::SaiDoControle(item->TabSheet10->findChild<QWidget*>(QStringLiteral("DBEdit16")));
        };
        reducao(QStringLiteral("0"));
        const core::Decimal cheia = dec("BASE_CALCULO_ICMS");
        ASSERT_GT(cheia, 0);
        reducao(QStringLiteral("10"));
        EXPECT_EQ(dec("BASE_CALCULO_ICMS"),
                  cheia - core::Decimal::Div(cheia, core::Decimal(10), 2, core::RoundingMode::HalfEven));
        EXPECT_EQ(dec("VALOR_ICMS_NFE"), icmsDaBase());
        reducao(QStringLiteral("0"));
        EXPECT_EQ(dec("BASE_CALCULO_ICMS"), cheia);

        // Released, the value is typed; a new rate ends the release and recomputes it.
        caixaValor->click();
        EXPECT_EQ(Campo("LIBERADO_VALOR_ICMS_NFE1").AsInteger(), 1);
        EXPECT_FALSE(valor->isReadOnly());
        Campo("VALOR_ICMS_NFE").SetValue(1);
        DigitaESai("DBEdit4", QStringLiteral("12"));
        EXPECT_FALSE(caixaValor->isChecked());
        EXPECT_EQ(Campo("LIBERADO_VALOR_ICMS_NFE1").AsInteger(), 0);
        EXPECT_EQ(dec("VALOR_ICMS_NFE"), icmsDaBase());
        EXPECT_TRUE(valor->isReadOnly());

        // A released base is typed and the value follows it; returning the base to automatic takes
        // the value box back too and recomputes both.
        caixaBase->click();
        EXPECT_EQ(Campo("TRIBUTACAO_ALTERADA_MANUAL").AsInteger(), 1);
        EXPECT_FALSE(base->isReadOnly());
        DigitaESai("DBEdit43", QStringLiteral("500"));
        EXPECT_EQ(dec("BASE_CALCULO_ICMS"), 500);
        EXPECT_EQ(dec("VALOR_ICMS_NFE"), 60);
        caixaValor->click();
        ASSERT_TRUE(caixaValor->isChecked());
        caixaBase->click();
        EXPECT_FALSE(caixaValor->isChecked());
        EXPECT_EQ(Campo("LIBERADO_VALOR_ICMS_NFE1").AsInteger(), 0);
        EXPECT_EQ(dec("BASE_CALCULO_ICMS"), cheia);
        EXPECT_EQ(dec("VALOR_ICMS_NFE"), icmsDaBase());
        EXPECT_TRUE(base->isReadOnly());
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(u'\n').toStdString();
    });
}

// Leaving the ICMS code opens the desoneration rate only on a special-regime category (the invoice asks
// for no occurrence bulletin); elsewhere the desoneration fields are closed and zeroed.
TEST_F(EditorImpostosTest, IcmsCodeExitOpensTheDesonerationOnASpecialRegime) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.situacao_tributaria VALUES ('000', 'Tributada integralmente', 1, 0, "
        "0, 0, 0) ON CONFLICT DO NOTHING"));
    for (int regime : {1, 0}) {
        SCOPED_TRACE(regime);
        Sql(QStringLiteral("UPDATE xelpa_mat.categoria_nota_entrada SET possui_regime_especial = %1")
                .arg(regime));
        NoItem([&](QDialog&) {
            Campo("CODIGO_SITUACAO_TRIBUTARIA").Clear();
            Campo("MOTIVO_DESONERACAO_ICMS").Clear();
            Campo("ALIQUOTA_DESONERACAO").SetValue(5);
            DigitaESai("DBEdit20", QStringLiteral("000"));
            EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(u'\n').toStdString();
            EXPECT_EQ(item->findChild<QWidget*>(QStringLiteral("Edt_AliquotaDesoneracao"))->isEnabled(),
                      regime == 1);
            EXPECT_EQ(item->findChild<QWidget*>(QStringLiteral("chkLiberadaValorDesoneracao"))->isEnabled(),
                      regime == 1);
            EXPECT_EQ(Valor("ALIQUOTA_DESONERACAO"), regime == 1 ? QStringLiteral("5") : QStringLiteral("0"));
        });
    }
}

TEST_F(EditorImpostosTest, RuleViewerOpensOnTheItemsRules) {
    NoItem([&](QDialog&) {
        Campo("ID_PARAMETRO_IMP_ENT_ICMS").SetValue(7);
        bool aberto = false;
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto"), [&](QDialog& visor) {
            aberto = true;
            EXPECT_EQ(visor.windowTitle(), QStringLiteral("Regras de Impostos de Entrada"));
            visor.show();
            visor.resize(1000, 650);
            QCoreApplication::processEvents();
            EXPECT_TRUE(testsupport::SavePicture(visor, QStringLiteral("inbound_invoice"),
                                                 QStringLiteral("editor_item_regras_impostos.png")));
            EXPECT_EQ(visor.parentWidget(), item);
            visor.close();
        });
        item->findChild<QAbstractButton*>(QStringLiteral("btnVisualizaRegrasImpostos"))->click();
        EXPECT_TRUE(aberto);
    });
}

TEST_F(EditorImpostosTest, PictureOfEachTaxTab) {
    NoItem([&](QDialog& f) {
        f.showNormal();
        f.resize(1200, f.height());
        ASSERT_TRUE(item->GroupBox1->isVisible()) << "a Brazilian supplier's taxes";
        const std::pair<QWidget*, const char*> abas[] = {
            {item->TabSheet10, "icms"}, {item->TSICMSST, "icms_st"},
            {item->TabSheet12, "ipi"},  {item->TabSheet13, "pis_cofins"},
            {item->TabSheet14, "iss"},  {item->tbDifal, "difal"},
            {item->TabIVA, "iva"},
        };
        for (const auto& [aba, nome] : abas) {
            item->PageControl4->SetTabVisible(aba, true);
            item->PageControl4->SetActivePage(aba);
            QCoreApplication::processEvents();
            EXPECT_TRUE(
                testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                         QStringLiteral("editor_item_%1.png").arg(QLatin1String(nome))));
        }
    });
}

} // namespace
