// After the console cancels an NF-e against the manager's stand-in: the load's monitored trip is
// cancelled under its key and protocol, and the invoice's supplier-pay invoicing is cancelled once; on
// the load page a failed supplier-pay revalidation stops the send before any document is sent.
#include "edocs/ConsoleSimuladoTest.h"

#include "framework/U_XELPA_Banco.h"
#include "integrations/romaneio/IntegracoesRomaneio.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

// Adds to the simulated console a load with a monitored trip and an order with a supplier-pay
// transaction, both reached from one sales invoice. The first test cancels through that chain; the
// second points the same invoice at another NF-e and tries to send it.
class IntegracoesSimuladoTest : public edocstest::ConsoleSimuladoTest {
protected:
    void SetUp() override {
        ConsoleSimuladoTest::SetUp();
        if (IsSkipped())
            return;
        Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET utiliza_monitoramento_viagem = 1, "
                           "layout_integracao = 'R' WHERE codigo_empresa = 9901"));
        Sql(QStringLiteral("INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, "
                           "utiliza_sistema_monitoramento) VALUES (61, 1)"));
        // The key 600 and the protocol 77 come back in the expected cancellation, "77 600 9901".
        // The carrier's flag and the company's parameters above are the other settings that the
        // trip service depends on.
        Sql(QStringLiteral("INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa, "
                           "sequencial_transportadora, status_monitoramento, protocolo_envio_moni) VALUES "
                           "(600, 9901, 61, 'A', 77)"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.cliente (codigo_cliente, forma_analise_credito) VALUES (81, 2)"));
        // Order 61 links customer 81 to the transaction. The carrier's key is also 61, but the two
        // belong to different tables and are unrelated.
        Sql(QStringLiteral("INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_cliente, "
                           "supplier_codigo_transacao) VALUES (61, 81, 'TX-1')"));
        // The load's only invoice, already cancelled in sales.
        Sql(QStringLiteral("INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, id_nota_fiscal, "
                           "sequencial_romaneio, situacao, codigo_cliente, sequencial_pedido) VALUES "
                           "(8001, 8801, 600, 'C', 81, 61)"));
    }
};

} // namespace

TEST_F(IntegracoesSimuladoTest, TheTripAndTheSupplierPayInvoicingFollowTheCancellation) {
    TF_eDoc form;
    Abre(form);
    ASSERT_TRUE(form.utilizaSistemaMonitoramento);
    QStringList cancelados;
    form.ajustaServicosRomaneio = [&cancelados](integrations::romaneio::ServicosRomaneio& s) {
        s.cancelarViagem = [&cancelados](int id, const QString& identificador, int empresa, int& codigo,
                                         QString& mensagem) {
            cancelados << QStringLiteral("%1 %2 %3").arg(id).arg(identificador).arg(empresa);
            codigo = 1;
            mensagem = QStringLiteral("Cancelada");
        };
    };
    // The answer and the justification are prepared before the click, because the handler asks for
    // them while it runs.
    dialogs.Expect(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?"), ui::mrYes);
    Confirma(edocstest::kJustificativa);
    form.btnCancelaClick();

    EXPECT_EQ(Nota("situacao"), u"C") << Log(form).toStdString();
    EXPECT_EQ(cancelados, QStringList{QStringLiteral("77 600 9901")});
    EXPECT_TRUE(Log(form).contains(u"Integração Viagem Cancelada! Cancelada")) << Log(form).toStdString();
    EXPECT_TRUE(Log(form).contains(u"Supplier Pay - Cancelamento Ok")) << Log(form).toStdString();
    // The count covers the whole table, so a cancellation date on any further order would fail it
    // too.
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_ven.pedido WHERE supplier_pay_data_cancelada IS NOT NULL")),
              1);
}

TEST_F(IntegracoesSimuladoTest, AFailedRevalidationStopsTheLoadPagesSendBeforeAnyDocument) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, "
        "especie, numero_documento, serie, situacao, forma_emissao, nome_dest, valor_total, "
        "visualizar) VALUES (8803, 9901, 1, 'NFE', 1236, '1', 'D', 1, 'Frigorífico Alfa', 10, 1)"));
    // Moves the fixture's sales invoice from the NF-e 8801 to the new 8803 and out of situation
    // 'C', so the load now has a document to send.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_saida SET id_nota_fiscal = 8803, situacao = 'G'"));
    // The failure is raised inside the database, as a real refusal would be. PostgreSQL does not
    // replace a function whose return type or argument names differ, so this signature has to
    // follow the existing one.
    Sql(QStringLiteral("CREATE OR REPLACE FUNCTION xelpa_ven_pkg_supplier_pay.revalidarpreautorizacao("
                       "p_id_nota_fiscal numeric) RETURNS void LANGUAGE plpgsql AS $$ BEGIN "
                       "RAISE EXCEPTION 'Pré-autorização vencida'; END $$"));
    // The console must open on load 600 alone, so that selecting all rows picks just the invoice
    // moved above.
    xelpa::LimpaClausulaIn(14);
    xelpa::InsereClausulaIn(14, 600);
    TF_eDoc form;
    ASSERT_TRUE(form.preparaRomaneio());
    form.b_SelecionarTodosClick();
    form.btnEnviaClick();
    // The log names the document by its number, 1236, not by its key, 8803.
    EXPECT_TRUE(Log(form).contains(u"Supplier Pay - Validando Pré-Autorizações...NFE 1236"))
        << Log(form).toStdString();
    EXPECT_TRUE(Log(form).contains(u"Pré-autorização vencida")) << Log(form).toStdString();
    // An error in the log alone would not prove that the send stopped. The manager must have
    // received no request, and the document must keep the 'D' it was inserted with.
    EXPECT_TRUE(Pedidos("/nfe/envia").isEmpty());
    EXPECT_EQ(Nota("situacao", 8803), u"D");
}
