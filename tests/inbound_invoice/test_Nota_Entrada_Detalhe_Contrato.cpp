// The header group "Contrato Despesas": the contract of the invoice's supplier and its instalment,
// the earliest due instalment of a number winning, payables held by other invoices never offered,
// the supplier and due-date refusals, a closed invoice's group that does not react; and the
// group's picture.
#include "test_Nota_Entrada_Detalhe_Abas.h"

#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QGroupBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace contrato_nota {

// Expected both from the contract search button and from leaving the contract field.
const QString kSemFornecedor = QStringLiteral("É necessário informar o fornecedor!");
// The same text answers an empty due date and one before the entry date.
const QString kVencimento = QStringLiteral(
    "Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do "
    "contrato!");

// Gives the supplier of nota two contracts with five payables, two of them held by two further
// invoices. The tests write the header fields through the dataset and then call the exit handlers
// themselves, so a handler's exception reaches the test directly.
class ContratoNotaTest : public abas_nota::AbaNotaTest {
protected:
    void SetUp() override {
        AbaNotaTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be checked before more rows are built on it.
        if (HasFatalFailure() || IsSkipped())
            return;
        outra = NovaNota(8, QStringLiteral("A"), false);
        CategoriaCom(QStringLiteral("CONTRATO_DESPESA = 1"));
        // With the entry date set to today, the due dates below, also counted from today, keep a
        // fixed distance from it on whatever day the test runs.
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET data_entrada = current_date WHERE "
                           "sequencial_nota_entrada = %1")
                .arg(nota));
        fornecedor = Conta(
            QStringLiteral(
                "SELECT codigo_fornecedor FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        // The contracts and payables below are inserted under this supplier, so a copied invoice
        // without one stops the set-up here.
        ASSERT_GT(fornecedor, 0);
        // Contract 990001: instalment "1" twice (due in 30 and in 10 days), "2" held by another
        // invoice, "3" paid. Contract 990002: its one open instalment held by another invoice.
        Executa(
            QStringLiteral("INSERT INTO xelpa_fin.contrato (id_contrato, descricao, codigo_fornecedor, "
                           "codigo_empresa) VALUES "
                           "(990001, 'Manutenção das câmaras frias', %1, 1), (990002, 'Aluguel de "
                           "empilhadeiras', %1, 1);"
                           "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
                           "codigo_fornecedor, "
                           "numero_titulo, origem, id_contrato, data_vencimento, valor, data_baixa) VALUES "
                           "(990001, 1, %1, '1', 'T', 990001, current_date + 30, 300, NULL),"
                           "(990002, 1, %1, '1', 'T', 990001, current_date + 10, 310, NULL),"
                           "(990003, 1, %1, '2', 'T', 990001, current_date + 40, 320, NULL),"
                           "(990004, 1, %1, '3', 'T', 990001, current_date + 5, 330, current_date),"
                           "(990005, 1, %1, '1', 'T', 990002, current_date + 10, 400, NULL);"
                           "UPDATE xelpa_mat.nota_entrada SET sequencial_titulo_pagar = 990003 "
                           " WHERE sequencial_nota_entrada = %2;"
                           "UPDATE xelpa_mat.nota_entrada SET sequencial_titulo_pagar = 990005 "
                           " WHERE sequencial_nota_entrada = %3")
                .arg(fornecedor)
                .arg(outra)
                .arg(NovaNota(8, QStringLiteral("A"), false)));
    }

    void NoCabecalho(int sequencial, const std::function<void(QDialog&)>& passos) {
        NaNota({}, passos, sequencial);
    }

    // The group's fields belong to the header row of the list's dataset, which the editor works on
    // too.
    db::Field& Campo(const char* nome) { return lista->Q_Nota_Entrada->FieldByName(QLatin1String(nome)); }
    // Writing the field does not stand for leaving it: the tests call the matching exit handler
    // afterwards to make the group react.
    void Escreve(const char* nome, const QVariant& valor) {
        // A dataset already being edited is left in that state, so several writes in a row belong
        // to one edit.
        if (lista->Q_Nota_Entrada->State() == db::DataSetState::Browse)
            lista->Q_Nota_Entrada->Edit();
        Campo(nome).SetValue(valor);
    }
    // The group's fields as "contract|description|number|payable|value|due in days".
    QString Grupo() {
        // The due date is turned into a distance from today so that the expected texts can be
        // constants. A missing date gives an empty part, and a wholly empty group reads as five
        // bars.
        const QVariant vencimento = Campo("VENCIMENTO_PARCELA").Value();
        return QStringList{Campo("ID_CONTRATO").AsString(),
                           Campo("DESCRICAO_CONTRATO").AsString(),
                           Campo("NUMERO_TITULO").AsString(),
                           Campo("SEQUENCIAL_TITULO_PAGAR").AsString(),
                           Campo("VALOR_TITULO").AsString(),
                           vencimento.isNull()
                               ? QString()
                               : QString::number(QDate::currentDate().daysTo(vencimento.toDate()))}
            .join(QLatin1Char('|'));
    }

    // Both are filled by SetUp; outra is the invoice that holds payable 990003, instalment "2" of
    // contract 990001.
    int outra = 0, fornecedor = 0;
};

TEST_F(ContratoNotaTest, TheEarliestDueInstalmentOfTheNumberWinsAndHeldPayablesAreNeverTaken) {
    Entra();
    NoCabecalho(nota, [&](QDialog&) {
        // The later steps mean nothing if the category did not switch the group on. A failed
        // ASSERT here leaves only the lambda, and the editor is then closed as usual.
        ASSERT_EQ(editor->contrato_despesa, 1);
        ASSERT_TRUE(editor->grbContratoDespesas->isVisible());
        EXPECT_TRUE(editor->edtContrato->isEnabled());
        EXPECT_FALSE(editor->edtContrato->isReadOnly());

        // The contract alone brings its description; number, payable, value and due date stay
        // empty until an instalment is named.
        Escreve("ID_CONTRATO", 990001);
        editor->edtContratoExit();
        EXPECT_EQ(Grupo(), "990001|Manutenção das câmaras frias||||");
        // Instalment "1": of the two open ones the earlier due wins.
        Escreve("NUMERO_TITULO", QStringLiteral("1"));
        // Payable 990001 is due in 30 days with 300 and 990002 in 10 days with 310, so the second
        // is taken although its key is higher.
        editor->edtParcelaExit();
        EXPECT_EQ(Grupo(), "990001|Manutenção das câmaras frias|1|990002|310|10");
        // Ten days after the entry date is a valid due date, so no message is expected.
        editor->edtDataVencimentoExit();

        // Instalment "2" is held by another invoice: nothing changes.
        Escreve("SEQUENCIAL_TITULO_PAGAR", QVariant());
        // The payable was emptied just before, so it can only be filled again if this instalment
        // is wrongly accepted.
        Escreve("NUMERO_TITULO", QStringLiteral("2"));
        editor->edtParcelaExit();
        // The value 310 and the 10 days are still those of instalment "1": a number that finds no
        // free payable leaves the other fields alone.
        EXPECT_EQ(Grupo(), "990001|Manutenção das câmaras frias|2||310|10");

        // A contract whose open payables are all held elsewhere gets no description.
        Escreve("ID_CONTRATO", 990002);
        editor->edtContratoExit();
        EXPECT_EQ(Campo("DESCRICAO_CONTRATO").AsString(), "");

        // Emptying the contract clears the whole group.
        Escreve("ID_CONTRATO", QVariant());
        editor->edtContratoExit();
        EXPECT_EQ(Grupo(), "|||||");
    });
}

// The group is filled before the supplier is removed, so that the clearing can be seen in its
// fields.
TEST_F(ContratoNotaTest, NoSupplierClearsTheGroupAndAnEmptyOrEarlyDueDateIsRefused) {
    Entra();
    NoCabecalho(nota, [&](QDialog&) {
        Escreve("ID_CONTRATO", 990001);
        Escreve("NUMERO_TITULO", QStringLiteral("1"));
        Escreve("VENCIMENTO_PARCELA", QDate::currentDate().addDays(3));
        Escreve("CODIGO_FORNECEDOR", QVariant());
        dialogs.Expect(kSemFornecedor);
        EXPECT_THROW(editor->btnContratoClick(), core::EAbort);
        EXPECT_EQ(Grupo(), "|||||");
        dialogs.Expect(kSemFornecedor);
        // The refused search has just emptied the group, so the contract is written again to try
        // the same refusal through the field's exit.
        Escreve("ID_CONTRATO", 990001);
        EXPECT_THROW(editor->edtContratoExit(), core::EAbort);
        EXPECT_TRUE(Campo("ID_CONTRATO").IsNull());

        // An instalment without a contract.
        Escreve("NUMERO_TITULO", QStringLiteral("1"));
        dialogs.Expect(QStringLiteral("É necessário informar o contrato!"));
        EXPECT_THROW(editor->edtParcelaExit(), core::EAbort);
        EXPECT_TRUE(Campo("NUMERO_TITULO").IsNull());

        // The due date: empty and earlier than the entry are refused, the entry day itself is not.
        const struct {
            // An empty value stands for a cleared date field.
            QVariant vencimento;
            bool recusada;
        } casos[] = {
            {QVariant(), true}, {QDate::currentDate().addDays(-1), true}, {QDate::currentDate(), false}};
        // The entry date is today, so the three cases are no date, one day too early and exactly
        // equal. Contract and instalment are empty by now, so the date is checked on its own.
        for (const auto& c : casos) {
            SCOPED_TRACE(c.vencimento.toString().toStdString());
            Escreve("VENCIMENTO_PARCELA", c.vencimento);
            if (c.recusada) {
                dialogs.Expect(kVencimento);
                EXPECT_THROW(editor->edtDataVencimentoExit(), core::EAbort);
            } else {
                EXPECT_NO_THROW(editor->edtDataVencimentoExit());
            }
        }
    });
}

// The invoice is closed in the database before the editor opens on it. The fields are then written
// through the dataset, which goes around the disabled inputs and lets the handlers be tried.
TEST_F(ContratoNotaTest, NothingInTheGroupReactsWhileTheInvoiceIsClosed) {
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET situacao = 'F' WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Entra();
    NoCabecalho(nota, [&](QDialog&) {
        EXPECT_FALSE(editor->btnContrato->isEnabled());
        EXPECT_FALSE(editor->edtParcela->isEnabled());
        Escreve("ID_CONTRATO", QVariant());
        editor->edtContratoExit();
        Escreve("NUMERO_TITULO", QStringLiteral("1"));
        // On an open invoice an instalment without a contract is refused with a message and
        // emptied. Here no message is queued and the number must stay.
        editor->edtParcelaExit();
        EXPECT_TRUE(Campo("SEQUENCIAL_TITULO_PAGAR").IsNull());
        EXPECT_EQ(Campo("NUMERO_TITULO").AsString(), "1");
    });
}

// The header row stores only the contract, the payable and the due date; the description checked
// below comes from the contract's own row.
TEST_F(ContratoNotaTest, PictureOfTheContractGroup) {
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET id_contrato = 990001, sequencial_titulo_pagar = 990002, "
            "vencimento_parcela = current_date + 10 WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Entra();
    NoCabecalho(nota, [&](QDialog& f) {
        f.resize(1366, 768);
        // Lets the pending layout and paint events of the resize run before the picture is taken.
        QApplication::processEvents();
        EXPECT_EQ(Campo("DESCRICAO_CONTRATO").AsString(), "Manutenção das câmaras frias");
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_contrato_1366x768.png")));
    });
}

} // namespace contrato_nota
