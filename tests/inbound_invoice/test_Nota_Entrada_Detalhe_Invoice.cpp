// The tab "Invoices": expense shares over commercial invoices written as they are posted and
// deleted, a commercial invoice taken once per invoice, and the footer's check of the sum against
// the invoice's total told once per sum, the row kept; and the tab's picture.
#include "test_Nota_Entrada_Detalhe_Abas.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/PageControl.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

namespace invoices_nota {

const QString kSomaAcima =
    QStringLiteral("A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! ");

class InvoicesNotaTest : public abas_nota::AbaNotaTest {
protected:
    void SetUp() override {
        AbaNotaTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        CategoriaCom(QStringLiteral("UTILIZA_INVOICE = 1"));
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET valor_total = 250 WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        Executa(QStringLiteral(
            "INSERT INTO xelpa_ven.ordem_venda (id_ordem_venda, descricao, codigo_empresa) VALUES "
            "(990001, 'Exportação de cortes congelados', 1), (990002, 'Exportação de miúdos', 1);"
            "INSERT INTO xelpa_ven.invoice (id_invoice, numero_invoice, id_ordem_venda) VALUES "
            "(990001, 'EXP-2026-001', 990001), (990002, 'EXP-2026-002', 990002)"));
    }

    // The editor on the tab; `somaDiferente`: leaving asks about a sum that differs from the total.
    void NaAba(const std::function<void(QDialog&)>& passos, bool somaDiferente = false) {
        m_somaDiferente = somaDiferente;
        NaNota([this] { return editor->TabInvoice; }, passos);
    }
    void Sai() override {
        if (m_somaDiferente)
            dialogs.Expect(
                QStringLiteral("A soma das despesas por Invoices deverá ser igual ao Valor total da "
                               "Nota! Deseja continuar?"),
                ui::mrYes);
    }

    void Partilha(int id, int invoice, const char* valor) {
        Sql(QStringLiteral("INSERT INTO xelpa_mat.nota_entrada_invoice VALUES (%1, %2, %3, %4)")
                .arg(id)
                .arg(nota)
                .arg(invoice)
                .arg(QLatin1String(valor)));
    }

    // The invoice's shares as "invoice:value", by commercial invoice.
    QString Partilhas() {
        return Scalar(QStringLiteral("SELECT coalesce(string_agg(id_invoice || ':' || valor, ' ' ORDER BY "
                                     "id_invoice), '') FROM xelpa_mat.nota_entrada_invoice "
                                     "WHERE sequencial_nota_entrada = %1")
                          .arg(nota));
    }

    db::Query& Lista() { return *editor->Q_NotaEntradaInvoice; }
    // The footer computed again, as a repaint or a change of the list does.
    void Recalcula() { emit editor->grd_NotaEntradaInvoice->Model().summariesChanged(); }

    bool m_somaDiferente = false;
};

TEST_F(InvoicesNotaTest, ASumAboveTheTotalIsToldOnceAndTheRowKeptASumEqualToItIsNot) {
    Partilha(990001, 990001, "100.00");
    Partilha(990002, 990002, "150.00");
    Entra();
    NaAba(
        [&](QDialog&) {
            // Exactly the total: nothing is shown, however often the footer is computed.
            Recalcula();
            Recalcula();
            EXPECT_EQ(editor->valor_total_invoice.toString(), "250");

            // 0.01 above it: told once, the row stays.
            ASSERT_TRUE(Lista().Locate(QStringLiteral("ID_INVOICE"), 990002));
            Lista().Edit();
            dialogs.Expect(kSomaAcima);
            Lista().FieldByName(QStringLiteral("VALOR")).SetAsString(QStringLiteral("150.01"));
            Lista().Post();
            Recalcula();
            Recalcula();
            EXPECT_EQ(Partilhas(), "990001:100.00 990002:150.01");

            // Back within the total and above it again: told again, once.
            Lista().Edit();
            Lista().FieldByName(QStringLiteral("VALOR")).SetAsString(QStringLiteral("150.00"));
            Lista().Post();
            Recalcula();
            Lista().Edit();
            dialogs.Expect(kSomaAcima);
            Lista().FieldByName(QStringLiteral("VALOR")).SetAsString(QStringLiteral("160.00"));
            Lista().Post();
            Recalcula();
            EXPECT_EQ(Partilhas(), "990001:100.00 990002:160.00");
        },
        true);
}

TEST_F(InvoicesNotaTest, AShareIsWrittenAtOnceAndACommercialInvoiceIsTakenOncePerInvoice) {
    Partilha(990001, 990001, "100.00");
    Entra();
    NaAba(
        [&](QDialog&) {
            ASSERT_TRUE(editor->SpeedButton4->isEnabled());
            editor->SpeedButton4->click();
            ASSERT_EQ(Lista().State(), db::DataSetState::Insert);
            EXPECT_EQ(Lista().FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsInteger(), nota);
            EXPECT_FALSE(Lista().FieldByName(QStringLiteral("ID_NOTA_ENTRADA_INVOICE")).IsNull());
            // The same commercial invoice again is refused and the new row discarded.
            Lista().FieldByName(QStringLiteral("ID_INVOICE")).SetValue(990001);
            Lista().FieldByName(QStringLiteral("VALOR")).SetAsString(QStringLiteral("50"));
            dialogs.Expect(
                QStringLiteral("Operação não permitida ! Selecione uma invoice que não esteja relacionada "
                               "para esta Nota de Entrada !"));
            EXPECT_ANY_THROW(Lista().Post());
            EXPECT_EQ(Lista().State(), db::DataSetState::Browse);
            EXPECT_EQ(Partilhas(), "990001:100.00");

            editor->SpeedButton4->click();
            Lista().FieldByName(QStringLiteral("ID_INVOICE")).SetValue(990002);
            Lista().FieldByName(QStringLiteral("VALOR")).SetAsString(QStringLiteral("150"));
            Lista().Post();
            EXPECT_EQ(Partilhas(), "990001:100.00 990002:150.00");

            dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
            editor->SpeedButton6->click();
            EXPECT_EQ(Lista().RecordCount(), 1);
            EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada_invoice WHERE "
                                           "sequencial_nota_entrada = %1")
                                .arg(nota)),
                      1);
        },
        true);
}

TEST_F(InvoicesNotaTest, PictureOfTheInvoicesTab) {
    Partilha(990001, 990001, "100.00");
    Partilha(990002, 990002, "150.00");
    Entra();
    NaAba([&](QDialog& f) {
        f.resize(1366, 768);
        QApplication::processEvents();
        const int valor = editor->grd_NotaEntradaInvoice->ColumnByField(QStringLiteral("VALOR"));
        EXPECT_EQ(editor->grd_NotaEntradaInvoice->FooterText(valor), "250,00");
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_invoices_1366x768.png")));
    });
}

} // namespace invoices_nota
