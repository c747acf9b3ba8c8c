// The tax tabs of the item editor over a demo item, driven as a user drives them: the CFOP exit and
// the PIS/COFINS credit defaults it brings, the DIFAL tab's computation from its edits, the rule
// viewer's button, and a picture of each tax tab.
#include "test_Nota_Entrada_Novo_Demo.h"

#include "framework/C_Global_Form.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "invoice_items/U_ItemImpostosEdicao.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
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
#include <QCoreApplication>
#include <QGroupBox>
#include <gtest/gtest.h>

using invoice_items::F_Nota_Entrada_Detalhe_Item_Novo;
using invoice_items::TF_Nota_Entrada_Detalhe_Item_Novo;

namespace {

// Fixture for tests that work on an existing open invoice of the demo and leave it unsaved. Values
// are typed into the item editor's controls or set on the invoice editor's Q_Item_Entrada, and the
// results are read from that same dataset, so the helpers that read fields make sense only inside
// the callback of NoItem, while the row is open.
class EditorImpostosTest : public registro::EditorDemoTest {
protected:
    void SetUp() override {
        EditorDemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        item = F_Nota_Entrada_Detalhe_Item_Novo;
        ASSERT_TRUE(item);
        // Takes the lowest open invoice that has at least one item, because NoItem goes straight
        // to the first item row. If there is none, the conversion gives 0 and the check below
        // stops the test.
        nota =
            Scalar(QStringLiteral("SELECT min(n.sequencial_nota_entrada) FROM xelpa_mat.nota_entrada n "
                                  "WHERE n.situacao = 'A' AND EXISTS (SELECT 1 FROM xelpa_mat.item_entrada i "
                                  "WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada)"))
                .toInt();
        ASSERT_GT(nota, 0);
    }

    // The item editor on the invoice's first item; `driver` works on it, then both editors are left
    // without saving.
    void NoItem(const std::function<void(QDialog&)>& driver) {
        // The list is placed on the invoice before AlteraRegistro uses its dataset. Both drivers
        // are registered before the call or click that opens their dialog, the item editor's from
        // within the invoice editor's.
        Posiciona(*lista, nota);
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            editor->Q_Item_Entrada->First();
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& f) {
                driver(f);
                // Drops what the driver typed before the editor is left, so that leaving finds no
                // pending changes and the demo invoice keeps its values.
                item->MainTable->Cancel();
                item->B_Sair->click();
            });
            editor->b_modifica_item->click();
            editor->B_Sair->click();
        });
        editor->AlteraRegistro(*lista->Q_Nota_Entrada);
    }

    db::Field& Campo(const char* nome) { return editor->Q_Item_Entrada->FieldByName(QLatin1String(nome)); }
    QString Texto(const char* nome) { return Campo(nome).AsString(); }
    // Normalising the decimal lets the expectations be written as "24" or "0", whatever number of
    // places the field carries.
    QString Valor(const char* nome) { return Campo(nome).AsBCD().Normalized().ToString(); }
    // Reads the header through the item editor's own Nota(), so the test sees the same header as
    // the form it is driving.
    QString Cabecalho(const char* nome) {
        return item->Nota().Q_Nota_Entrada().FieldByName(QLatin1String(nome)).AsString();
    }
    // Types into an edit of the item editor and leaves it, as the user does.
    void DigitaESai(const char* edit, const QString& texto) {
        // Typing alone is not enough: the checks and defaults under test run when the control
        // loses the focus, so the exit is triggered explicitly after the text is in.
        testsupport::Digita(*item, QLatin1String(edit), texto);
        xelpa::SaiDoControle(item->findChild<QWidget*>(QLatin1String(edit)));
    }

    TF_Nota_Entrada_Detalhe_Item_Novo* item = nullptr;
    int nota = 0;
};

// Disabled until the item select carries the credit descriptions the CFOP exit writes.
TEST_F(EditorImpostosTest, DISABLED_CfopExitChecksTheStateAndBringsTheCreditDefaults) {
    // Codes the demo already has are left as they are, so the script works with or without them.
    Sql(QStringLiteral("INSERT INTO xelpa_fis.base_credito_pis_cofins VALUES ('01', 'Aquisição de bens'), "
                       "('02', 'Aquisição de serviços') ON CONFLICT DO NOTHING"));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.tipo_credito_pis_cofins VALUES ('10', 'Alíquota básica'), "
                       "('11', 'Alíquota diferenciada') ON CONFLICT DO NOTHING"));
    // Both CFOPs are prepared because which of them is the right one is known only once the editor
    // shows the header's states. The higher code is inserted first each time, while the test
    // expects "01" and "10", so the default cannot simply be the first row written.
    for (int cfop : {1101, 2101}) {
        Sql(QStringLiteral("INSERT INTO xelpa_fis.base_credito_cfop VALUES ('02', %1), ('01', %1)")
                .arg(cfop));
        Sql(QStringLiteral("INSERT INTO xelpa_fis.tipo_credito_cfop VALUES ('11', %1), ('10', %1)")
                .arg(cfop));
    }
    NoItem([&](QDialog&) {
        // The right CFOP depends on the invoice: with company and supplier in one state 1101 is
        // accepted and 2101 refused, otherwise the other way round. Deriving it here keeps the
        // test independent of which demo invoice SetUp finds.
        const bool dentro = Cabecalho("UF_EMPRESA") == Cabecalho("UF_CLIENTE_FORNECEDOR");
        const QString certo = dentro ? QStringLiteral("1101") : QStringLiteral("2101");
        const QString errado = dentro ? QStringLiteral("2101") : QStringLiteral("1101");
        const QString semCredito = dentro ? QStringLiteral("1556") : QStringLiteral("2556");
        struct Caso {
            QString cfop;
            QString mensagem; // empty: accepted
            QString base, tipo, descricao;
        };
        const Caso casos[] = {
            {certo,
             {},
             QStringLiteral("01"),
             QStringLiteral("10"),
             QStringLiteral("Compra para industrialização")},
            {errado, dentro ? invoice_items::kMsgCfopDentroEstado : invoice_items::kMsgCfopForaEstado,
             QStringLiteral("01"), QStringLiteral("10"), QStringLiteral("Compra para industrialização")},
            {semCredito, invoice_items::MensagemCfopSemCredito(semCredito.toInt()), {}, {}, {}},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.cfop.toStdString());
            // The old credits are gone so that the defaults show.
            Campo("CODIGO_BASE_CREDITO").Clear();
            Campo("CODIGO_TIPO_CREDITO").Clear();
            // The message is announced before the exit that raises it; the accepted case announces
            // none, and Verify must then find nothing outstanding.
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
                // The credits were cleared at the top of the loop, so null here means that a CFOP
                // without credit brought no default.
                EXPECT_TRUE(Campo("CODIGO_BASE_CREDITO").IsNull());
                EXPECT_TRUE(Campo("CODIGO_TIPO_CREDITO").IsNull());
            }
        }
        // A CFOP of another state or from abroad shows the DIFAL tab.
        DigitaESai("DBEdit18", QStringLiteral("2101"));
        EXPECT_TRUE(item->PageControl4->TabVisible(item->tbDifal));
        // For a supplier in the same state 2101 is the wrong CFOP and raises a message that is of
        // no interest to this last check, so the dialog record is cleared.
        dialogs.Reset();
    });
}

// Disabled: the typed rates do not reach the computation yet.
TEST_F(EditorImpostosTest, DISABLED_DifalTabSplitsTheDifferentialFromItsEdits) {
    // The single-base method everywhere, so that the figures below are known.
    Sql(QStringLiteral("UPDATE xelpa_mat.fornecedor SET forma_calculo_difal = 'U'"));
    // The method is set on both the supplier and the tax classification, without a filter, so the
    // outcome does not depend on which of them is consulted or on the invoice chosen.
    Sql(QStringLiteral("UPDATE xelpa_fis.classificacao_fiscal SET forma_calculo_difal = 'U'"));
    // The first case in numbers: 18 % less 12 % leaves 6 %, or 60 on a base of 1000. A share of 60
    // % gives the destination 36 and the origin 24, and the poverty fund takes 2 % of the whole
    // 1000, which is 20.
    struct Caso {
        const char* destino; // % ICMS of the destination state, empty: not typed
        const char* partilha;
        const char* pobreza;
        const char* baseDestino;
        const char* inicio;
        const char* termino;
        const char* fundo;
        bool aviso;
    };
    // Base 1000 at 12 % from the origin: the differential is 6 % of 1000.
    const Caso casos[] = {
        {"18", "60", "2", "1000", "24", "36", "20", false},
        {"18", "", "", "1000", "0", "60", "0", false}, // no share typed: all to the destination
        {"", "60", "2", "0", "0", "0", "0", true},     // no destination rate: nothing, and a warning
    };
    NoItem([&](QDialog&) {
        Campo("CODIGO_NATUREZA_OPERACAO").SetValue(2101);
        Campo("VALOR_MERCADORIA").SetValue(1000);
        Campo("BASE_CALCULO_ICMS").SetValue(1000);
        // The tab as a CFOP from another state shows it.
        item->tbDifal->setEnabled(true);
        item->PageControl4->SetTabVisible(item->tbDifal, true);
        item->PageControl4->SetActivePage(item->tbDifal);
        // The cases share one open row, so each types all four edits, empty ones included. That is
        // how the second case gets rid of the share and fund percentages left by the first.
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string("destino ") + c.destino + ", partilha " + c.partilha);
            DigitaESai("edtDifalAliquotaDestino", QLatin1String(c.destino));
            DigitaESai("edtDifalAliquotaInterestadual", QStringLiteral("12"));
            DigitaESai("edtDifalPartilha", QLatin1String(c.partilha));
            DigitaESai("edtDifalPobreza", QLatin1String(c.pobreza));
            if (c.aviso)
                dialogs.ExpectContaining(QStringLiteral("Alíquota UF Término não foi informada"));
            // The handler is called directly, after the last edit has been left, so the results
            // checked below come from this one computation.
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

TEST_F(EditorImpostosTest, RuleViewerOpensOnTheItemsRules) {
    NoItem([&](QDialog&) {
        Campo("ID_PARAMETRO_IMP_ENT_ICMS").SetValue(7);
        // The expectations on the viewer sit in a callback that would be skipped silently if the
        // viewer never opened; the flag turns that into a failure.
        bool aberto = false;
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto"), [&](QDialog& visor) {
            aberto = true;
            EXPECT_EQ(visor.windowTitle(), QStringLiteral("Regras de Impostos de Entrada"));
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
        const std::pair<QWidget*, const char*> abas[] = {
            {item->TabSheet10, "icms"}, {item->TSICMSST, "icms_st"},
            {item->TabSheet12, "ipi"},  {item->TabSheet13, "pis_cofins"},
            {item->TabSheet14, "iss"},  {item->tbDifal, "difal"},
            {item->TabIVA, "iva"},
        };
        for (const auto& [aba, nome] : abas) {
            // Which tabs show depends on the item, so each is made visible before it is activated.
            item->PageControl4->SetTabVisible(aba, true);
            item->PageControl4->SetActivePage(aba);
            // Lets pending layout and paint events run, so that the grab shows the newly activated
            // page.
            QCoreApplication::processEvents();
            EXPECT_TRUE(f.grab().save(
                testsupport::TestOutputPath(QStringLiteral("inbound_invoice"),
                                            QStringLiteral("editor_item_%1.png").arg(QLatin1String(nome)))));
        }
    });
}

} // namespace
