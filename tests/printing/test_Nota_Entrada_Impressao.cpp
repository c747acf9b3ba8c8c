// The pre-print dialog on the register's own header record, over the demo installation: what each
// billing method shows, the client check, the row written by OK and Cancel leaving nothing pending.

#include "printing/U_Nota_Entrada_Impressao.h"

#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/ModalRunner.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using printing::TF_Nota_Entrada_Impressao;

namespace {

// Fixture that runs the dialog on a real register form. SetUp prepares one invoice, Mostra opens
// the form on it and runs the dialog over the form's own query, and the tests then compare that
// query, the shared print context and the database row.
class ImpressaoTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // A skipped or failed base set-up still returns here, so without this check the statements
        // below would run without a usable installation.
        if (IsSkipped() || HasFatalFailure())
            return;
        Sessao();
        nota = NotaAbertaComItens();
        // Client and property start out null, so a value found later can only have come from the
        // dialog.
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET codigo_cliente = NULL, id_propriedade_rural = NULL "
                "WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        cliente = Scalar(QStringLiteral("SELECT min(codigo_cliente) FROM xelpa_fin.cliente")).toInt();
        Sql(QStringLiteral("INSERT INTO xelpa_pec.propriedade_rural (id_propriedade_rural, descricao) "
                           "VALUES (990001, 'FAZENDA BOA VISTA')"));
    }

    void TearDown() override {
        // The form and its query are released before the base class tears down what they run on.
        lista.reset();
        DemoTest::TearDown();
    }

    // Shows the dialog on the invoice with `calculo_faturamento`, driven by `driver`.
    int Mostra(const QString& metodo, const std::function<void(TF_Nota_Entrada_Impressao&)>& driver) {
        // The value goes in as an SQL expression: an empty method becomes NULL, METODO_A becomes
        // 'METODO_A' with its quotes. Quotes inside the name are not escaped.
        Config(QStringLiteral("calculo_faturamento"),
               metodo.isEmpty() ? QStringLiteral("NULL") : u'\'' + metodo + u'\'');
        lista = Abre(false);
        Posiciona(*lista, nota);
        contexto.Q_Nota_Entrada = lista->Q_Nota_Entrada;
        // A non-zero start value, so that a 0 read later proves the dialog reset it.
        contexto.id_propriedade = core::Chave(7);
        TF_Nota_Entrada_Impressao dialogo(contexto);
        // Registered before ShowModal, which does not return until the dialog closes; each driver
        // must therefore end by closing it.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Impressao"),
                     [&](QDialog& d) { driver(static_cast<TF_Nota_Entrada_Impressao&>(d)); });
        return ui::ShowModal(&dialogo);
    }
    // Reads the stored row with a separate statement, so edits still pending in the form's query
    // don't count. The column name is pasted in as SQL text.
    QString Coluna(const QString& coluna) {
        return Scalar(
            QStringLiteral("SELECT %1 FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %2")
                .arg(coluna)
                .arg(nota));
    }

    int nota = 0;
    int cliente = 0;
    // Outlives Mostra so that tests can inspect the query after the dialog has closed; the next
    // Mostra call replaces it.
    std::unique_ptr<xelpa::TF_Nota_Entrada_Novo> lista;
    // The dialog works on this object itself, which is how the chosen property comes back. Its
    // query pointer is borrowed from lista.
    printing::NotaEmImpressao contexto;
};

} // namespace

TEST_F(ImpressaoTest, EachBillingMethodShowsItsFields) {
    struct Caso {
        QString metodo;
        bool cliente, propriedade;
    };
    // METODO_A shows both groups and METODO_C only the property; an unknown method and NULL both
    // fall back to the client alone.
    for (const Caso& c :
         {Caso{QStringLiteral("METODO_A"), true, true}, Caso{QStringLiteral("METODO_C"), false, true},
          Caso{QStringLiteral("OUTRO"), true, false}, Caso{QString(), true, false}}) {
        SCOPED_TRACE(c.metodo.toStdString());
        Mostra(c.metodo, [&](TF_Nota_Entrada_Impressao& d) {
            // isHidden reads the widget's own flag, so the result doesn't depend on whether its
            // parents are on screen.
            for (QWidget* w : {static_cast<QWidget*>(d.Label2), static_cast<QWidget*>(d.DBEdit1),
                               static_cast<QWidget*>(d.b_Cliente), static_cast<QWidget*>(d.DBText1)})
                EXPECT_EQ(!w->isHidden(), c.cliente) << w->objectName().toStdString();
            for (QWidget* w :
                 {static_cast<QWidget*>(d.Label1), static_cast<QWidget*>(d.Edit_Propriedade),
                  static_cast<QWidget*>(d.b_propriedade), static_cast<QWidget*>(d.Lb_Propriedade)})
                EXPECT_EQ(!w->isHidden(), c.propriedade) << w->objectName().toStdString();
            // Already 0 while the dialog is open, before either button: the 7 set by Mostra is
            // gone.
            EXPECT_EQ(contexto.id_propriedade.valor(), 0);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Impressão"));
            testsupport::Clica(d, QStringLiteral("B_Cancela"));
        });
    }
}

TEST_F(ImpressaoTest, OkRefusesAnUnregisteredClientThenWritesTheRow) {
    // Without carriers min() yields NULL, read as an empty string; the typing is then skipped and
    // the column is expected to be empty.
    const QString transportadora =
        Scalar(QStringLiteral("SELECT min(sequencial_transportadora) FROM xelpa_ven.transportadora"));
    const int r = Mostra(QString(), [&](TF_Nota_Entrada_Impressao& d) {
        // Announced before the click, because the message appears while the click is being
        // handled.
        dialogs.Expect(QStringLiteral("Cliente não cadastrado !"));
        testsupport::Clica(d, QStringLiteral("B_OK"));
        EXPECT_TRUE(d.isVisible()); // still open
        testsupport::Digita(d, QStringLiteral("DBEdit1"), QString::number(cliente));
        if (!transportadora.isEmpty())
            testsupport::Digita(d, QStringLiteral("DBEdit2"), transportadora);
        d.Edit_Propriedade->setFocus();
        // The client's name must reach the row from the typed code alone, before OK is pressed.
        EXPECT_FALSE(
            lista->Q_Nota_Entrada->FieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE")).AsString().isEmpty());
        testsupport::Clica(d, QStringLiteral("B_OK"));
    });
    EXPECT_EQ(r, ui::mrOk);
    EXPECT_EQ(Coluna(QStringLiteral("codigo_cliente")), QString::number(cliente));
    EXPECT_EQ(Coluna(QStringLiteral("sequencial_transportadora")), transportadora);
    // Browse means the row was posted, with no edit left open on the register.
    EXPECT_EQ(lista->Q_Nota_Entrada->State(), db::DataSetState::Browse);
}

TEST_F(ImpressaoTest, MethodCNeedsNoClientAndWritesTheProperty) {
    const int r = Mostra(QStringLiteral("METODO_C"), [&](TF_Nota_Entrada_Impressao& d) {
        testsupport::Digita(d, QStringLiteral("Edit_Propriedade"), QStringLiteral("990001"));
        testsupport::Clica(d, QStringLiteral("B_OK"));
        // Still readable after OK, since the dialog is a local of Mostra and lives until ShowModal
        // returns.
        EXPECT_EQ(d.Lb_Propriedade->text(), QStringLiteral("FAZENDA BOA VISTA"));
    });
    EXPECT_EQ(r, ui::mrOk);
    EXPECT_EQ(Coluna(QStringLiteral("id_propriedade_rural")), QStringLiteral("990001"));
    EXPECT_EQ(contexto.id_propriedade.valor(), 990001);
}

TEST_F(ImpressaoTest, CancelLeavesNothingPendingAndZeroesTheProperty) {
    const int r = Mostra(QStringLiteral("METODO_C"), [&](TF_Nota_Entrada_Impressao& d) {
        testsupport::Digita(d, QStringLiteral("DBEdit2"), QStringLiteral("123"));
        testsupport::Digita(d, QStringLiteral("Edit_Propriedade"), QStringLiteral("990001"));
        // Takes the focus out of the property edit, so its entry is finished and Cancel has real
        // input to discard.
        d.DBEdit2->setFocus();
        testsupport::Clica(d, QStringLiteral("B_Cancela"));
    });
    EXPECT_EQ(r, ui::mrCancel);
    // Neither the initial 7 nor the typed 990001 may survive, or the caller would go on with a
    // cancelled property.
    EXPECT_EQ(contexto.id_propriedade.valor(), 0);
    db::Query& q = *lista->Q_Nota_Entrada;
    EXPECT_EQ(q.State(), db::DataSetState::Browse);
    // The query's row and the stored row are checked separately: a leftover edit would show only
    // here, a wrongly written one also in the table.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).IsNull());
    EXPECT_NE(q.FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).AsString(), QStringLiteral("123"));
    EXPECT_TRUE(Coluna(QStringLiteral("id_propriedade_rural")).isEmpty());
}
