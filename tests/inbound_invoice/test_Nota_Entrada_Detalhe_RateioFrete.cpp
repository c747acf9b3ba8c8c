// The freight apportionment: the goods invoice is found by its supplier and number, chosen among
// several of the same number, confirmed when its entry date differs, and never left out.
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "framework/Rotinas.h"
#include "framework/U_PesquisaGlobal2.h"
#include "inbound_invoice/U_Nota_Entrada_Frete_Novo.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/PageControl.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QToolButton>

using namespace xelpa;
using testsupport::Clica;

namespace itens {
namespace {

// Fixture for one freight invoice, `frete`, and the goods invoices it is shared over. Mercadoria
// makes the goods invoices, NovaLinha types a row in the real dialog, and Rateio reads back from
// the database what was linked, so the tests check stored rows and not just the screen.
class RateioFreteTest : public ItensTest {
protected:
    void SetUp() override {
        ItensTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone; without
        // this test the copy below would be made on an incomplete fixture.
        if (HasFatalFailure() || IsSkipped())
            return;
        frete = Copia(4);
        // The freight's entry date is fixed at 10 May 2026 so that a goods invoice made with
        // `entrada` 10 matches it and one made with 11 does not.
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET data_entrada = DATE '2026-05-10' "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(frete));
    }

    // A goods invoice of supplier 102 in the freight invoice's company, with that number, entry
    // day of May and emission day of April.
    int Mercadoria(int numero, int entrada, int emissao) {
        const int nota = Copia(4);
        // Days count from 1: `entrada` 11 gives 1 May + 11 - 1 = 11 May. The company is read from
        // the freight invoice, so `frete` must be set before this runs.
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET codigo_fornecedor = 102, nota_entrada = %2, "
                "data_entrada = DATE '2026-05-01' + %3 - 1, data_emissao = DATE '2026-04-01' + %4 - 1, "
                "codigo_empresa = (SELECT codigo_empresa FROM xelpa_mat.nota_entrada WHERE "
                "sequencial_nota_entrada = %5) WHERE sequencial_nota_entrada = %1")
                .arg(nota)
                .arg(numero)
                .arg(entrada)
                .arg(emissao)
                .arg(frete));
        return nota;
    }

    // The linked goods invoices, comma-separated in the order of the link rows' keys. With no link
    // string_agg yields NULL, which the tests read as an empty string.
    QString Rateio() {
        return Scalar(
            QStringLiteral("SELECT string_agg(CAST(sequencial_nota_entrada AS varchar), ',' ORDER BY "
                           "sequencial_frete_nota_entrada) FROM xelpa_mat.frete_nota_entrada WHERE "
                           "sequencial_nota_frete = %1")
                .arg(frete));
    }

    using Dialogo = TF_Nota_Entrada_Frete_Novo;
    // The dialog of a new row, supplier and number typed.
    void NovaLinha(const QString& numero, const std::function<void(Dialogo&)>& passos) {
        // The steps are registered before the click below, because the dialog opens inside that
        // click and they run while it is open.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Frete_Novo"), [&](QDialog& d) {
            auto& dlg = static_cast<Dialogo&>(d);
            EXPECT_FALSE(dlg.b_Nota->isEnabled());
            dlg.MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).SetValue(102);
            // Setting the field from code moves no focus, so the exit handler is called by hand;
            // it is what enables b_Nota for the supplier just typed.
            dlg.DBEdit1Exit();
            EXPECT_TRUE(dlg.b_Nota->isEnabled());
            dlg.MainTable->FieldByName(QStringLiteral("NOTA_ENTRADA")).SetAsString(numero);
            passos(dlg);
        });
        // A click on a disabled button does nothing in Qt, so the button is enabled first,
        // whatever state the editor left it in.
        editor->B_Adiciona_Nota->setEnabled(true);
        editor->B_Adiciona_Nota->click();
    }

    // Leaves the dialog with its typed row unsaved: the question about changed data is expected
    // and answered No, so no link is written.
    void Sai(Dialogo& d) {
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        d.B_Sair->click();
    }

    int frete = 0;
};

TEST_F(RateioFreteTest, AnotherEntryDateAsksBeforeTheInvoiceIsLinked) {
    const int mesmoDia = Mercadoria(5001, 10, 1);
    // One day after the freight's 10 May, which is what raises the question; 5001 above shares the
    // day and must raise none.
    const int outroDia = Mercadoria(5002, 11, 1);
    const QString pergunta =
        QStringLiteral("A nota entrada 5002 a qual irá fazer o rateio possui data entrada "
                       "11/05/2026 diferente da nota do frete 10/05/2026, deseja prosseguir ?");
    Altera(frete, [&](QDialog&) {
        // The same day is linked without a question, by the save-and-new; the next row follows.
        NovaLinha(QStringLiteral("5001"), [&](Dialogo& d) {
            d.B_Novo->click();
            EXPECT_EQ(Rateio(), QString::number(mesmoDia));
            // Save-and-new keeps the same dialog open on another row, so supplier, exit handler
            // and number are gone through again here instead of through NovaLinha.
            d.MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).SetValue(102);
            d.DBEdit1Exit();
            d.MainTable->FieldByName(QStringLiteral("NOTA_ENTRADA")).SetAsString(QStringLiteral("5002"));
            // Answering No must leave the dialog open and the stored links as they were; the same
            // save is then repeated with Yes, without typing anything again.
            dialogs.Expect(pergunta, ui::mrNo);
            d.B_Grava->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(Rateio(), QString::number(mesmoDia));
            dialogs.Expect(pergunta, ui::mrYes);
            d.B_Grava->click();
        });
        EXPECT_EQ(editor->Q_Frete_Nota->RecordCount(), 2);
        editor->B_Sair->click();
    });
    EXPECT_EQ(Rateio(), QStringLiteral("%1,%2").arg(mesmoDia).arg(outroDia));
}

TEST_F(RateioFreteTest, SeveralInvoicesOfTheNumberAreChosenAndARowWithoutOneIsRefused) {
    const int antiga = Mercadoria(6001, 10, 1);
    // Both invoices share number and entry day, so the date question stays out of this test; they
    // differ in emission day, 1 April against 5 April.
    const int nova = Mercadoria(6001, 10, 5);
    const QString aviso =
        QStringLiteral("Existe  mais de uma Nota de Entrada com o Número 6001 cadastrada para este "
                       "Fornecedor\rPor favor clique em OK e selecione a Nota desejada");
    // The chooser of the next save lists the invoices (into `listadas`) and chooses `sequencial`
    // (none: cancelled, and the row names no invoice).
    QStringList listadas;
    const auto escolhe = [&](const QString& sequencial) {
        listadas.clear();
        // `sequencial` is captured by value because the steps run later, during the save, when the
        // string passed to `escolhe` may already be gone.
        modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [&, sequencial](QDialog& p) {
            db::Query& r = *static_cast<TF_PesquisaGlobal2&>(p).Query;
            for (r.First(); !r.Eof(); r.Next())
                listadas << r.Fields(5).AsString();
            if (sequencial.isEmpty()) {
                Clica(p, QStringLiteral("B_Cancela"));
                return;
            }
            // The listing loop left the query at its end, so it is rewound before the search; B_OK
            // then takes the row the query stands on.
            r.First();
            while (!r.Eof() && r.Fields(5).AsString() != sequencial)
                r.Next();
            Clica(p, QStringLiteral("B_OK"));
        });
    };
    Altera(frete, [&](QDialog&) {
        NovaLinha(QStringLiteral("6001"), [&](Dialogo& d) {
            // The expectations follow the order of the save: the notice of several invoices, the
            // chooser, and, after a cancelled choice, the refusal of a row that names no invoice.
            dialogs.Expect(aviso);
            escolhe(QString());
            dialogs.Expect(QStringLiteral("Nota Entrada não encontrada para este Fornecedor!"));
            d.B_Grava->click();
            EXPECT_TRUE(d.isVisible());
            EXPECT_TRUE(Rateio().isEmpty());
            dialogs.Expect(aviso);
            escolhe(QString::number(antiga));
            d.B_Grava->click();
        });
        editor->B_Sair->click();
    });
    // `listadas` is cleared for each chooser, so this is the second list: the invoice issued on 5
    // April, also the later created, comes before that of 1 April.
    EXPECT_EQ(listadas, (QStringList{QString::number(nova), QString::number(antiga)}));
    EXPECT_EQ(Rateio(), QString::number(antiga));
}

TEST_F(RateioFreteTest, ANumberThatIsNoIntegerStopsTheSaveAndAnUnknownSupplierHasNoName) {
    // Invoice 7001 exists, so "70a1" and "7001.5" must fail in the conversion and not be cut down
    // to a number that would be found.
    Mercadoria(7001, 10, 1);
    Altera(frete, [&](QDialog&) {
        NovaLinha(QStringLiteral("7001"), [&](Dialogo& d) {
            for (const char* numero : {"", "70a1", "7001.5"}) {
                SCOPED_TRACE(numero);
                d.DBEdit2->setText(QString::fromUtf8(numero));
                try {
                    d.ObtemSequencialNota();
                    // Reached when nothing was thrown; ADD_FAILURE records it without leaving the
                    // loop, so the remaining texts are still tried.
                    ADD_FAILURE() << "no conversion error";
                } catch (const EConvertError& e) {
                    EXPECT_EQ(e.Message(), QStringLiteral("\"%1\" não é um número de nota válido.")
                                               .arg(QString::fromUtf8(numero)));
                }
            }
            // An unknown supplier code leaves the name null but still enables b_Nota: the button
            // depends on a code having been typed, not on the supplier being found.
            d.MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).SetValue(999999);
            d.DBEdit1Exit();
            EXPECT_TRUE(d.MainTable->FieldByName(QStringLiteral("RAZAO_SOCIAL")).IsNull());
            EXPECT_TRUE(d.b_Nota->isEnabled());
            Sai(d);
        });
        editor->B_Sair->click();
    });
    EXPECT_TRUE(Rateio().isEmpty());
}

TEST_F(RateioFreteTest, ARowIsDeletedAfterTheConfirmationAndThePicturesAreTaken) {
    const int mercadoria = Mercadoria(8001, 10, 1);
    // The link is written straight to the table before the editor opens, so that the editor
    // already shows one row when it loads.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.frete_nota_entrada VALUES (nextval('xelpa_mat.sq_frete_nota_entrada'), "
            "%1, %2)")
            .arg(frete)
            .arg(mercadoria));
    Altera(frete, [&](QDialog& f) {
        f.showNormal();
        f.resize(1500, 950);
        editor->PageControl1->SetTabVisible(editor->TabSheetFrete, true);
        editor->PageControl1->SetActivePage(editor->TabSheetFrete);
        EXPECT_EQ(editor->Q_Frete_Nota->RecordCount(), 1);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_rateio_frete.png")));
        NovaLinha(QStringLiteral("8001"), [&](Dialogo& d) {
            EXPECT_EQ(d.DBText1->text(), QStringLiteral("Embalagens Paraná S.A."));
            EXPECT_TRUE(testsupport::SavePicture(d, QStringLiteral("inbound_invoice"),
                                                 QStringLiteral("rateio_frete_detalhe.png")));
            Sai(d);
        });
        // No comes first because Yes removes the row both rounds need. After No the list is not
        // empty and both sides of the comparison are false; after Yes both are true.
        for (const int resposta : {ui::mrNo, ui::mrYes}) {
            dialogs.Expect(QStringLiteral("Deseja excluir registro?"), resposta);
            editor->B_Exclui_Nota->setEnabled(true);
            editor->B_Exclui_Nota->click();
            EXPECT_EQ(Rateio().isEmpty(), resposta == ui::mrYes);
        }
        editor->B_Sair->click();
    });
    // Deleting the apportionment row removes the link alone; the goods invoice itself must still
    // be there.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT count(*) FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                         .arg(mercadoria))
                  .toInt(),
              1);
}

} // namespace
} // namespace itens
