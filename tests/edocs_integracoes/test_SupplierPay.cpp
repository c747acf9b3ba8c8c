// The supplier-pay calls of a send and a cancellation: which NF-e of the selection are supplier-pay
// clients' and when they are sent, a failing call reported and the walk going on, and every call a
// unit of work inside the caller's transaction.
#include "integrations/SupplierPay.h"

#include "edocs/manager/SituacaoNFe.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

namespace {

using integrations::TomLog;

// The calls take their invoices from an IN-list and their results show in two places: the lines
// gathered in `linhas` and the rows of the open transaction. Package routines are replaced by
// failing ones where a test needs a refusal.
class SupplierPayTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Db().StartTransaction(); // the fixture rolls the rows back
        // Client 81 is a supplier-pay client through credit-analysis form 2; client 82 has no
        // form, so its invoice 7003 is never selected. The form starts with its FS-DA setting off.
        Sql(QStringLiteral("INSERT INTO xelpa_fin.forma_analise_credito (forma_analise_credito, "
                           "supplier_envio_nfe_fsda) VALUES (2, 0)"));
        Sql(QStringLiteral("INSERT INTO xelpa_fin.cliente (codigo_cliente, forma_analise_credito) VALUES "
                           "(81, 2), (82, NULL)"));
        // 7001 and 7002 of a supplier-pay client (7002 in FS-DA, in processing), 7003 of another
        // client; 7004 a supplier-pay client's through its order only.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, especie, numero_documento, situacao, "
            "forma_emissao, data_criacao) VALUES (7001, 'NFE', 11, 'A', 1, '2026-12-01'), "
            "(7002, 'NFE', 12, 'P', 5, '2026-12-02'), (7003, 'NFE', 13, 'A', 1, '2026-12-03'), "
            "(7004, 'NFE', 14, 'A', 1, '2026-12-04')"));
        // Only order 61 carries a transaction. This matters to the cancellation, which is asked
        // for 7001 and not for 7004.
        Sql(QStringLiteral("INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_cliente, "
                           "supplier_codigo_transacao) VALUES (61, 81, 'TX-1'), (64, 81, NULL)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, id_nota_fiscal, codigo_cliente, "
            "sequencial_pedido) VALUES (1001, 7001, 81, 61), (1002, 7002, 81, NULL), (1003, 7003, 82, NULL), "
            "(1004, 7004, NULL, 64)"));
        // Key 1 of the IN-list is the selection that the calls read, since they receive no ids. It
        // is cleared first so that leftovers cannot join it.
        xelpa::LimpaClausulaIn(1);
        for (double id : {7001, 7002, 7003, 7004})
            xelpa::InsereClausulaIn(1, id);
    }

    // The package's routine fails for one NF-e.
    void Falha(const char* rotina, int id) {
        // The replacement stands until the end of the test and disappears with the rollback,
        // because PostgreSQL creates functions inside the transaction. For other ids the routine
        // returns without doing anything, which counts as success.
        Sql(QStringLiteral(
                "CREATE OR REPLACE FUNCTION xelpa_ven_pkg_supplier_pay.%1(p_id_nota_fiscal numeric) "
                "RETURNS void LANGUAGE plpgsql AS $$ BEGIN IF p_id_nota_fiscal = %2 THEN "
                "RAISE EXCEPTION 'Transação recusada pelo Supplier'; END IF; END $$")
                .arg(QString::fromLatin1(rotina))
                .arg(id));
    }

    // The second callback changes the real row, so a test can read the return to processing from
    // the database. The third is left empty, and the calls made here must work without it.
    integrations::AcompanhamentoVendas Acompanha() {
        return {[this](const QString& t, TomLog tom) {
                    linhas << (tom == TomLog::Falha     ? QStringLiteral("red: ")
                               : tom == TomLog::Sucesso ? QStringLiteral("green: ")
                                                        : QString()) +
                                  t;
                },
                [](qint64 id) { edocs::setarSituacaoNFeProcessamento(core::Chave(id)); },
                {}};
    }

    QString Situacao(int id) {
        return Scalar(
            QStringLiteral("SELECT situacao FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = %1").arg(id));
    }

    QStringList linhas;
};

// Gives "7001 NFE 11" for each invoice and keeps the order received, so comparing the lists checks
// the order as well as the members.
QStringList Ids(const QList<integrations::NotaSupplierPay>& notas) {
    QStringList ids;
    for (const auto& n : notas)
        ids << QString::number(n.idNotaFiscal) + u' ' + n.documento;
    return ids;
}

TEST_F(SupplierPayTest, TheSupplierPayClientsAndTheAuthorisedOnes) {
    // With 0 the situation plays no part: 7002 is listed although it is still in processing ('P').
    EXPECT_EQ(Ids(integrations::SupplierPayClientes(0)),
              (QStringList{QStringLiteral("7001 NFE 11"), QStringLiteral("7002 NFE 12"),
                           QStringLiteral("7004 NFE 14")}));
    // Authorised outside FS-DA; in FS-DA by the credit-analysis type's setting.
    struct Caso {
        int fsda;
        const char* situacao;
        QStringList esperado;
    };
    // Only 7002, the FS-DA invoice, varies; 7001 and 7004 appear in every row. With the setting
    // off it needs 'A'. With the setting on 'P' is enough, but 'D' still keeps it out.
    const Caso casos[] = {
        {0, "P", {QStringLiteral("7001"), QStringLiteral("7004")}},
        {0, "A", {QStringLiteral("7001"), QStringLiteral("7002"), QStringLiteral("7004")}},
        {1, "P", {QStringLiteral("7001"), QStringLiteral("7002"), QStringLiteral("7004")}},
        {1, "D", {QStringLiteral("7001"), QStringLiteral("7004")}},
    };
    // Each case writes both the setting and the situation, so nothing carries over from the one
    // before and no savepoint is needed.
    for (const Caso& c : casos) {
        Sql(QStringLiteral("UPDATE xelpa_fin.forma_analise_credito SET supplier_envio_nfe_fsda = %1")
                .arg(c.fsda));
        Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET situacao = '%1' WHERE id_nota_fiscal = 7002")
                .arg(QString::fromLatin1(c.situacao)));
        QStringList ids;
        for (const auto& n : integrations::SupplierPayClientes(1))
            ids << QString::number(n.idNotaFiscal);
        EXPECT_EQ(ids, c.esperado) << c.fsda << c.situacao;
    }
}

// Invoice 7002 has no line in the log: it is FS-DA in 'P' with the setting off, so it is not among
// the authorised ones that are sent.
TEST_F(SupplierPayTest, AFailedInvoicingGoesBackToProcessingAndTheNextInvoiceIsSent) {
    Falha("enviarfaturamento", 7001);
    integrations::SupplierPayEnviarFaturamento(Acompanha());
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("Supplier Pay - Enviando Faturamento ...NFE 11"),
                                   QStringLiteral("red: Transação recusada pelo Supplier"),
                                   QStringLiteral("Supplier Pay - Enviando Faturamento ...NFE 14"),
                                   QStringLiteral("green: Supplier Pay - Faturamento OK")}));
    // PostgreSQL refuses further statements after an error until a rollback, so being able to read
    // this row shows that the failed call was undone alone, inside the caller's transaction.
    EXPECT_EQ(Situacao(7001), QStringLiteral("P"));
    // The comparison is made in SQL and its boolean arrives as the text "t". It shows that the
    // return to processing also records the database user.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT usuario_transmissao = TRIM(CURRENT_USER) FROM xelpa_nfe.nota_fiscal "
                              "WHERE id_nota_fiscal = 7001")),
        QStringLiteral("t"));
    EXPECT_EQ(Situacao(7004), QStringLiteral("A"));
    // The slips' request of the same failure is told and the next one follows.
    linhas.clear();
    // The failed invoicing left 7001 in 'P'. Without going back to 'A' it would drop out of the
    // authorised ones and its slips would not be requested at all.
    Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 7001"));
    Falha("solicitarboletos", 7001);
    integrations::SupplierPaySolicitarBoletos(Acompanha());
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("Supplier Pay - Solicitando Boletos ...NFE 11"),
                                   QStringLiteral("red: Transação recusada pelo Supplier"),
                                   QStringLiteral("Supplier Pay - Solicitando Boletos ...NFE 14"),
                                   QStringLiteral("green: Supplier Pay - Boletos Ok")}));
    // Unlike the invoicing, a refused request for slips leaves the situation as it was.
    EXPECT_EQ(Situacao(7001), QStringLiteral("A"));
    // The caller's transaction is still its own: nothing was committed behind it.
    EXPECT_TRUE(Db().InTransaction());
}

// Unlike the other two walks, the revalidation also takes invoices not yet authorised, which is
// why 7002 in 'P' can fail it, and it lets the exception out to stop the send.
TEST_F(SupplierPayTest, AFailedRevalidationStopsTheSendAndASelectionWithoutClientsLogsNothing) {
    Falha("revalidarpreautorizacao", 7002);
    try {
        integrations::SupplierPayValidarPreAutorizacoes(Acompanha());
        ADD_FAILURE() << "no failure";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Transação recusada pelo Supplier"));
    }
    EXPECT_EQ(linhas.first(), QStringLiteral("Supplier Pay - Validando Pré-Autorizações...NFE 11"));
    // The last line is the start of 7002: the failure adds no red line of its own, and 7004 is
    // never reached.
    EXPECT_EQ(linhas.last(), QStringLiteral("Supplier Pay - Validando Pré-Autorizações...NFE 12"));
    linhas.clear();
    // The selection now holds only 7003, whose client is not supplier-pay, so none of the three
    // calls has an invoice to announce.
    xelpa::LimpaClausulaIn(1);
    xelpa::InsereClausulaIn(1, 7003);
    integrations::SupplierPayValidarPreAutorizacoes(Acompanha());
    integrations::SupplierPayEnviarFaturamento(Acompanha());
    integrations::SupplierPaySolicitarBoletos(Acompanha());
    EXPECT_TRUE(linhas.isEmpty()) << linhas.join(u'|').toStdString();
}

TEST_F(SupplierPayTest, TheCancellationOfACancelledInvoiceOnce) {
    // Not cancelled yet: nothing.
    integrations::SupplierPaySolicitarCancelamento(7001, Acompanha());
    EXPECT_TRUE(linhas.isEmpty());
    // Without a WHERE this cancels 7004 too, so its silence further down comes from its order
    // having no transaction and not from its situation.
    Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET situacao = 'C', data_cancelamento = '2026-12-05'"));
    integrations::SupplierPaySolicitarCancelamento(7001, Acompanha());
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("Supplier Pay - Solicitando Cancelamento ..."),
                                   QStringLiteral("green: Supplier Pay - Cancelamento Ok")}));
    // Cancelled at the supplier once; an order without a transaction is not asked.
    linhas.clear();
    // The first cancellation left its mark on the order. Clearing `supplier_pay_data_cancelada`
    // below is what allows 7001 to be asked again.
    integrations::SupplierPaySolicitarCancelamento(7001, Acompanha());
    integrations::SupplierPaySolicitarCancelamento(7004, Acompanha());
    EXPECT_TRUE(linhas.isEmpty());
    // A refused cancellation puts the invoice back into processing and stops its caller.
    Sql(QStringLiteral("UPDATE xelpa_ven.pedido SET supplier_pay_data_cancelada = NULL"));
    Falha("cancelarfaturamento", 7001);
    EXPECT_THROW(integrations::SupplierPaySolicitarCancelamento(7001, Acompanha()), core::Exception);
    // The situation changes from 'C' to 'P' although the call ended in an exception, so the return
    // to processing must survive the undoing of the refused cancellation.
    EXPECT_EQ(Situacao(7001), QStringLiteral("P"));
}

} // namespace
