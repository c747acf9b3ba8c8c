// The invoice's payables on the editor's financial tab, through the real payable forms wired as the
// module wires them: the carrier's instalment split, the add action's refusals, a payable added,
// changed and deleted, leaving the payable editor without saving, and the tab's picture.
#include "framework/Rotinas.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "inbound_invoice/TitulosNotaEntrada.h"
#include "module/PortaTitulosNota.h"
#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

namespace titulos_nota {

using core::Decimal;

// Checks the split as plain arithmetic, without fixture or database. Each instalment but the last
// is its percentage of the net value rounded to cents, and the last is whatever remains, so no
// cent is lost or gained.
TEST(DivideParcelasTest, ThePercentagesSplitTheNetValueAndTheLastInstalmentTakesTheRest) {
    auto regra = [](int numero, const char* percentual, int dias) {
        return xelpa::RegraParcela{numero, Decimal::FromString(percentual), dias};
    };
    // `restante` is the value to split and `retido` the withheld taxes taken off it first; both
    // are text so that the decimals reach Decimal exactly.
    struct Caso {
        const char* nome;
        std::vector<xelpa::RegraParcela> regras;
        const char* restante;
        const char* retido;
        QString esperado; // value@days of each instalment, in instalment order
    };
    // 30 % of 100.01 is 30.003, so 30.00 twice, and the last takes 100.01 - 60.00 = 40.01, where
    // its own 40 % would round to 40.00. With 10.01 withheld from 100, half of 89.99 is 44.995,
    // which goes to the even 45.00 and leaves 44.99. In the last case 12.5 % of 0.20 is 0.025,
    // which becomes 0.02 and leaves 0.18.
    const Caso casos[] = {
        {"30/30/40 of 100.01",
         {regra(1, "30", 30), regra(2, "30", 60), regra(3, "40", 90)},
         "100.01",
         "0",
         "30.00@30 30.00@60 40.01@90"},
        {"the rule read out of order",
         {regra(3, "40", 90), regra(1, "30", 30), regra(2, "30", 60)},
         "100.01",
         "0",
         "30.00@30 30.00@60 40.01@90"},
        {"withheld taxes come off the value split",
         {regra(1, "50", 10), regra(2, "50", 20)},
         "100",
         "10.01",
         "45.00@10 44.99@20"},
        {"one instalment: the value less the withheld taxes in cents",
         {regra(1, "100", 15)},
         "100.01",
         "1.005",
         "99.01@15"},
        {"halves of a cent go to the even neighbour",
         {regra(1, "12.5", 5), regra(2, "87.5", 6)},
         "0.20",
         "0",
         "0.02@5 0.18@6"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList obtido;
        Decimal soma;
        for (const auto& p : xelpa::DivideParcelas(c.regras, Decimal::FromString(c.restante),
                                                   Decimal::FromString(c.retido))) {
            obtido << p.valor.Round(2, core::RoundingMode::HalfEven).ToString() + QLatin1Char('@') +
                          QString::number(p.diasVencimento);
            // The sum takes the values as returned, before the rounding used for the text above,
            // so the formatting cannot hide a difference in the total.
            soma = soma + p.valor;
        }
        EXPECT_EQ(obtido.join(QLatin1Char(' ')), c.esperado);
        // Value and withheld taxes are rounded separately, then subtracted: 1.005 becomes 1.00 and
        // 100.01 - 1.00 = 99.01. Rounding after the subtraction would turn 99.005 into 99.00.
        EXPECT_EQ(soma, xelpa::Arredonda(2, Decimal::FromString(c.restante)) -
                            xelpa::Arredonda(2, Decimal::FromString(c.retido)));
    }
    // Without rules there is no last instalment to take the rest, so the result is an empty list
    // even for a positive value.
    EXPECT_TRUE(xelpa::DivideParcelas({}, Decimal(100), Decimal()).empty());
}

// Fixture for one invoice, `nota`, with the real payable forms connected to the invoice editor. A
// test prepares its rows, calls Entra, then works inside NoFinanceiro; NoEditorDoTitulo prepares
// the steps for a payable editor before the button that opens it is clicked, and Titulos reads the
// stored result.
class TitulosNotaTest : public registro::EditorDemoTest {
protected:
    void SetUp() override {
        EditorDemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Connects the payable forms to the invoice editor for the length of one test; TearDown
        // undoes it.
        modulo::LigaTitulosDaNota();
        // The session's user may use every species of payable.
        Sql("INSERT INTO xelpa_fin.especie_titulo_usuario (id_especie_titulo, usuario)"
            " SELECT e.sequencial_especie_titulo, 'XELPA_DEMO' FROM xelpa_fin.especie_titulo e"
            " WHERE NOT EXISTS (SELECT 1 FROM xelpa_fin.especie_titulo_usuario u"
            " WHERE u.id_especie_titulo = e.sequencial_especie_titulo AND u.usuario = 'XELPA_DEMO')");
        nota = NovaNota(8, QStringLiteral("A"));
        // The tests rely on both values: a new payable is pre-filled with 250, and Titulos counts
        // due dates from an entry date of today.
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET valor_total = 250, data_entrada = current_date "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        // The cost distribution's gate on the payables buttons stays out of the way.
        Config(QStringLiteral("data_sistema_custo_ne"), QStringLiteral("NULL"));
    }

    // The register made again once the test's rows are in, as the demo clerk works.
    void Entra() {
        // The session is changed before the register is made again, so the register is opened as
        // the clerk's user. Tests call this after their own inserts.
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        Reabre();
    }

    // The forms are disconnected before the base class takes its part down. googletest also runs
    // TearDown after a SetUp that stopped early, so this can happen without the connection having
    // been made.
    void TearDown() override {
        modulo::DesligaTitulosDaNota();
        EditorDemoTest::TearDown();
    }

    // The editor on the invoice, on its financial tab; `passos` run there, then the editor is left.
    void NoFinanceiro(const std::function<void()>& passos) {
        Altera(nota, [&](QDialog& f) {
            f.showNormal();
            editor->PageControl1->SetActivePage(editor->TabSheetCusto);
            // Lets Qt deliver the events of the tab change before the steps look at the tab's
            // controls.
            QApplication::processEvents();
            passos();
            editor->B_Sair->click();
        });
    }

    // The invoice's payables as "value|origin|due date offset from the entry date|observation", by key.
    QString Titulos() {
        // concat_ws skips nulls, so a payable without observation reads "250.00|M|20" and has no
        // trailing bar. Subtracting two dates gives whole days, and coalesce turns an invoice
        // without payables into an empty string.
        return Scalar(
            QStringLiteral(
                "SELECT coalesce(string_agg(concat_ws('|', t.valor, t.origem, "
                "t.data_vencimento::date - n.data_entrada::date, t.observacao), ' ' ORDER BY "
                "t.sequencial_titulo_pagar), '') FROM xelpa_fin.titulo_pagar t JOIN xelpa_mat.nota_entrada n "
                "ON n.sequencial_nota_entrada = t.sequencial_nota_entrada WHERE t.sequencial_nota_entrada = "
                "%1")
                .arg(nota));
    }

    // Drives the next payable editor: `passos` work on it and its row.
    void NoEditorDoTitulo(const std::function<void(payables::EditorTituloPagar&, db::DataSet&)>& passos) {
        // `passos` is captured by value: the steps run when the payable editor opens, after this
        // method has returned.
        modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe"), [passos](QDialog& d) {
            auto& e = static_cast<payables::EditorTituloPagar&>(d);
            testsupport::MostraAtiva(e);
            QApplication::processEvents();
            passos(e, *e.MainTable);
        });
    }

    void Clica(QToolButton* botao) {
        // A click on a disabled button would silently do nothing and the test would fail somewhere
        // less clear. The assertion leaves this helper only, not the test that called it.
        ASSERT_TRUE(botao->isEnabled()) << botao->objectName().toStdString();
        botao->click();
        QApplication::processEvents();
    }

    int nota = 0;
};

TEST_F(TitulosNotaTest, APayableIsAddedChangedAndDeletedThroughThePayableForms) {
    // Twenty days after today, and the invoice's entry date is today, hence the 20 in the expected
    // texts below.
    const QDate vencimento = QDate::currentDate().addDays(20);
    Entra();
    NoFinanceiro([&] {
        NoEditorDoTitulo([&](payables::EditorTituloPagar& e, db::DataSet& t) {
            // A new payable of the invoice, pre-filled; without a derived due date the clerk types it.
            EXPECT_EQ(t.State(), db::DataSetState::Insert);
            EXPECT_EQ(t.FieldByName(QStringLiteral("VALOR")).AsString(), "250");
            EXPECT_EQ(t.FieldByName(QStringLiteral("ORIGEM")).AsString(), "M");
            EXPECT_TRUE(t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).IsNull());
            EXPECT_FALSE(e.B_Novo->isVisible());
            // Both the original and the current due date are filled; the row is then ready to be
            // saved without a question.
            t.FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).SetAsDate(vencimento);
            t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetAsDate(vencimento);
            e.B_Grava->click();
        });
        // The payable editor opens, runs the steps above and closes within this click, so the
        // stored payable can be checked on the next line.
        Clica(editor->b_add_vencimento);
        EXPECT_EQ(Titulos(), "250.00|M|20");
        EXPECT_EQ(editor->Q_Titulo_Pagar->RecordCount(), 1);

        // The same form now opens on the existing row, in Edit state instead of Insert; only the
        // observation changes, and the other parts of the text must stay the same.
        NoEditorDoTitulo([&](payables::EditorTituloPagar& e, db::DataSet& t) {
            EXPECT_EQ(t.State(), db::DataSetState::Edit);
            t.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("PAGAR NO BALCAO"));
            e.B_Grava->click();
        });
        Clica(editor->b_modifica_vencimento);
        EXPECT_EQ(Titulos(), "250.00|M|20|PAGAR NO BALCAO");

        dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
        Clica(editor->b_exclui_vencimento);
        EXPECT_EQ(Titulos(), "");
        EXPECT_TRUE(editor->Q_Titulo_Pagar->IsEmpty());
    });
}

// Leaving must end with no payable whether the row was only typed, was written before the editor
// opened, or was stored halfway by Gravar. In the last two cases a row already in the database has
// to be removed again.
TEST_F(TitulosNotaTest, LeavingThePayableEditorWithoutSavingLeavesNoPayable) {
    struct Caso {
        const char* nome;
        const char* automatico; // insere_titulo_automatico_nf: the payable written before its editor opens
        bool guardado;          // stored by the editor for a child form (Gravar) before the user leaves
    };
    const Caso casos[] = {
        {"the payable only typed", "0", false},
        {"the payable written before its editor opened", "1", false},
        {"the payable stored for a child form", "0", true},
    };
    // All cases use the same invoice, so each must end without payables or the count at the start
    // of the next one would be wrong.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The installation's setting is the owner's to change; the clerk then works.
        Sql("RESET SESSION AUTHORIZATION");
        Config(QStringLiteral("insere_titulo_automatico_nf"), QLatin1String(c.automatico));
        Entra();
        NoFinanceiro([&] {
            NoEditorDoTitulo([&](payables::EditorTituloPagar& e, db::DataSet& t) {
                const QString armazenados = QStringLiteral(
                    "SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE sequencial_nota_entrada = %1");
                // Shows that the automatic setting took effect: with "1" the row is already stored
                // when the editor opens, with "0" there is none yet.
                EXPECT_EQ(Conta(armazenados.arg(nota)), QByteArray(c.automatico) == "1" ? 1 : 0);
                if (c.guardado) {
                    t.FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).SetAsDate(QDate::currentDate());
                    t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetAsDate(QDate::currentDate());
                    // Gravar stores the row without closing the editor. No edit is then pending,
                    // so leaving raises no question, unlike the other two cases.
                    e.Gravar(t);
                    EXPECT_EQ(Conta(armazenados.arg(nota)), 1);
                } else {
                    dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
                }
                e.B_Sair->click();
            });
            Clica(editor->b_add_vencimento);
            EXPECT_EQ(Titulos(), "");
            EXPECT_TRUE(editor->Q_Titulo_Pagar->IsEmpty());
        });
    }
}

TEST_F(TitulosNotaTest, TheAddActionRefusesAZeroTotalAndAnUnconfiguredWithheldTax) {
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET valor_total = 0 WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Entra();
    NoFinanceiro([&] {
        // No steps are prepared for a payable editor here: the refusal has to come before one
        // opens.
        dialogs.Expect(
            QStringLiteral("Atenção! Não é possível adicionar título, pois o valor total da nota é igual "
                           "a zero!"));
        Clica(editor->b_add_vencimento);
    });

    // Two withheld taxes that raise payables, one configured for the invoice's company.
    Sql(QStringLiteral("INSERT INTO xelpa_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, "
                       "gera_titulo_pagar) "
                       "VALUES (901, 'IRRF RETIDO', 1, 1), (902, 'CSLL RETIDA', 1, 1);"));
    // Tax 902 gets its parameters for the invoice's company and 901 gets none, so 901 alone may
    // appear in the message.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.tipo_imposto_titulo (codigo_tipo_imposto, codigo_empresa) SELECT 902, "
            "codigo_empresa FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    // Tax 901 is put on the invoice twice, yet the message must name it once.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, "
            "sequencial_nota_entrada, codigo_tipo_imposto, imposto_creditado) "
            "SELECT nextval('xelpa_mat.sq_tributacao_entrada'), %1, t, 5 FROM unnest(ARRAY[901, 902, 901]) t")
            .arg(nota));
    Entra();
    NoFinanceiro([&] {
        // The invoice's total is still zero at this point, so the refusal for the unconfigured tax
        // must come ahead of the one for the zero total.
        dialogs.Expect(QStringLiteral("Configure os parâmetros para Geração do Título a Pagar Em Detalhes do "
                                      "Cadastro Tipo Imposto!\rTipo Imposto: \r901-IRRF RETIDO"));
        Clica(editor->b_add_vencimento);
    });
    EXPECT_EQ(Titulos(), "");
}

TEST_F(TitulosNotaTest, TheCarriersRuleRaisesItsInstalmentsAndTheirDeleteTakesThemAll) {
    // A freight category whose supplier is a carrier with a rule of 30/30/40 %, and the financial
    // freight closing switched on.
    const int categoria = NovaCategoria(
        Conta(QStringLiteral("SELECT sequencial_categoria_entrada FROM xelpa_mat.nota_entrada WHERE "
                             "sequencial_nota_entrada = %1")
                  .arg(nota)),
        QStringLiteral("FRETE = 1, SEQUENCIAL_ESPECIE_TITULO = (SELECT min(sequencial_especie_titulo) FROM "
                       "xelpa_fin.especie_titulo)"));
    // The value 100.01 does not divide evenly by the rule, so the instalments stored must show the
    // last one taking the extra cent.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET valor_total = 100.01, sequencial_categoria_entrada = %1 "
            "WHERE sequencial_nota_entrada = %2")
            .arg(categoria)
            .arg(nota));
    // The carrier is tied to the invoice's supplier through the shared id_entidade, and 77 points
    // to the instalment rule inserted next.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, "
            "id_transp_parametros_regras, criterio_aprovacao_parcelas) SELECT 9901, 'TRANSPORTES TESTE', "
            "f.id_entidade, 77, 'S' FROM "
            "xelpa_mat.fornecedor f JOIN xelpa_mat.nota_entrada n ON n.codigo_fornecedor = "
            "f.codigo_fornecedor WHERE n.sequencial_nota_entrada = %1")
            .arg(nota));
    // Each row holds the rule, the instalment number, its percentage and its days to the due date:
    // the third is 40 % at 90 days.
    Sql("INSERT INTO xelpa_ven.transp_parametros_parcelas VALUES (77, 1, 30, 30), (77, 2, 30, 60), (77, 3, "
        "40, 90)");
    Sql("UPDATE xelpa.config_xelpa SET utiliza_fechamento_fin_frete = 1");
    // An INSERT fed by a SELECT writes nothing, without an error, when the join finds no supplier;
    // this stops the test there instead of at a puzzling result later.
    ASSERT_EQ(Conta("SELECT count(*) FROM xelpa_ven.transportadora WHERE sequencial_transportadora = 9901"),
              1);
    Entra();

    NoFinanceiro([&] {
        // With the carrier's rule the instalments are written directly and no payable editor
        // opens, so none is prepared.
        Clica(editor->b_add_vencimento);
        EXPECT_EQ(Titulos(), "30.00|M|30 30.00|M|60 40.01|M|90");
        EXPECT_EQ(editor->Q_Titulo_Pagar->RecordCount(), 3);
        // The carrier approves the first instalment at once.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(coalesce(situacao_aprovacao, '-'), ' ' ORDER BY "
                                        "sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar WHERE "
                                        "sequencial_nota_entrada = %1")
                             .arg(nota)),
                  "A - -");
        // No question on this road: all of the invoice's payables go at once.
        Clica(editor->b_exclui_vencimento);
        EXPECT_EQ(Titulos(), "");
    });
}

TEST_F(TitulosNotaTest, PictureOfTheFinancialTabWithTheDemoInvoicesPayables) {
    // Takes the lowest key in company 1 among invoices with more than two payables, so that the
    // picture shows a filled grid; the assertion below stops the test if there is none.
    const int demo = Conta(
        "SELECT min(n.sequencial_nota_entrada) FROM xelpa_mat.nota_entrada n WHERE n.codigo_empresa = 1 AND "
        "(SELECT count(*) FROM xelpa_fin.titulo_pagar t WHERE t.sequencial_nota_entrada = "
        "n.sequencial_nota_entrada) > 2");
    ASSERT_GT(demo, 0);
    // Replaces the NULL that SetUp gave this setting, for this test alone, and comes before Entra
    // so that the register is opened with it.
    Config(QStringLiteral("data_sistema_custo_ne"), QStringLiteral("'2015-01-01'"));
    Entra();
    // Opens the demo invoice directly because NoFinanceiro works on the fixture's own `nota`.
    Altera(demo, [&](QDialog& f) {
        f.showNormal();
        f.resize(1366, 768);
        editor->PageControl1->SetActivePage(editor->TabSheetCusto);
        QApplication::processEvents();
        ui::DBGrid& grade = *editor->grd_Titulo_Pagar;
        EXPECT_GT(grade.DataSet()->RecordCount(), 2);
        // The value column shows the mask, never the raw column names.
        const int valor = grade.ColumnByField(QStringLiteral("VALOR_TITULO"));
        // ColumnByField answers -1 for a field the grid does not have, and a negative column would
        // make the cell lookup below meaningless.
        ASSERT_GE(valor, 0);
        // The decimal comma comes from the display mask; a bare number would be written with a
        // point.
        EXPECT_TRUE(grade.model()->index(0, valor).data().toString().contains(QLatin1Char(',')));
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_titulos_pagar_1366x768.png")));
        editor->B_Sair->click();
    });
}

} // namespace titulos_nota
