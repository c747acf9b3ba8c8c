// The undo of one order's invoicing in its own unit of work, on a database of its own with the
// webhooks API pointed at a loopback peer: the peer hears of the undo only after the database
// undid it, and a refusal of the peer leaves the order invoiced.
#include "edocs/faturamento/DesfazerFaturamento.h"

#include "integrations/IntegracaoFixture.h"
#include "integrations/Reclassificacao.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace edocs::faturamento;

namespace {

class DesfazerFaturamentoTest : public integracoes_teste::IntegracaoTest {
protected:
    void SetUp() override {
        IntegracaoTest::SetUp();
        if (IsSkipped())
            return;
        // Load 9801: order 9811 invoiced by outbound invoice 9841, one lot of product 9103 taken from
        // the stock account of product 9104 (whose material counts for the EFD), and the invoice's
        // retained ICMS-ST control rows. Order 9812 belongs to load 9802.
        testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_produto, codigo_material) VALUES (9103, 'P9103', 9203),
       (9104, 'P9104', 9204);
INSERT INTO xelpa_fis.tipo_item_efd (tipo_item, codigo_material) VALUES ('04', 9204);
INSERT INTO xelpa_ven.conta_corrente_produto (sequencial_conta_corrente, sequencial_produto) VALUES (9901, 9104);
INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, sequencial_romaneio, situacao)
VALUES (9811, 1, '2026-12-01', 9801, 'F'), (9812, 1, '2026-12-01', 9802, 'F');
INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, seq_conta_corrente_entrada)
VALUES (9821, 9811, 9901);
INSERT INTO xelpa_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, sequencial_produto, peso,
                                        codigo_almoxarifado) VALUES (9831, 9821, 9103, 2, 4);
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_romaneio, sequencial_pedido)
VALUES (9841, 1, 9801, 9811);
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa) VALUES (9501, 1);
INSERT INTO xelpa_ven.controle_icmsst_retido (id_controle_icmsst_retido, sequencial_nota_saida,
                                              sequencial_nota_entrada, codigo_material, unidades_utilizadas)
VALUES (9851, 9841, 9501, 9203, 3);
)"));
    }

    QString Situacao(int pedido) {
        return Scalar(
            QStringLiteral("SELECT situacao FROM xelpa_ven.pedido WHERE sequencial_pedido = %1").arg(pedido));
    }
    int Controles() {
        return Conta(QStringLiteral(
            "SELECT count(*) FROM xelpa_ven.controle_icmsst_retido WHERE sequencial_nota_saida = 9841"));
    }

    integrations::TReclassificacao webhook;
    const PedidoFaturado pedido{9801, 9811, 9841, false};
};

} // namespace

TEST_F(DesfazerFaturamentoTest, UndoneThenPostedAsDeleteAndCommitted) {
    peer.Reply(200, R"({"status":"OK","message":"recebido"})");
    DesfazerFaturamentoPedido(webhook, pedido);
    EXPECT_EQ(Situacao(9811), u"A");
    EXPECT_EQ(Controles(), 0) << "an order not for re-delivery gives its ICMS-ST control back";
    ASSERT_EQ(peer.RequestCount(), 1);
    const auto documento = nlohmann::json::parse(peer.Requests()[0].body.toStdString());
    EXPECT_EQ(documento["operacao"], "delete");
    EXPECT_EQ(documento["dados"]["documento"], "ROM9801") << "the load is read after the undo";

    // A re-delivery keeps its invoice's control rows.
    testsupport::ExecSql(QStringLiteral(
        "UPDATE xelpa_ven.pedido SET situacao = 'F'; INSERT INTO xelpa_ven.controle_icmsst_retido "
        "(id_controle_icmsst_retido, sequencial_nota_saida) VALUES (9852, 9841)"));
    peer.Reply(200, R"({"status":"OK","message":"recebido"})");
    DesfazerFaturamentoPedido(webhook, {9801, 9811, 9841, true});
    EXPECT_EQ(Situacao(9811), u"A");
    EXPECT_EQ(Controles(), 1);
}

TEST_F(DesfazerFaturamentoTest, AFailingUndoPostsNothing) {
    peer.Reply(200, R"({"status":"OK","message":"recebido"})");
    // Order 9812 is not on load 9801: the database refuses the undo.
    EXPECT_ANY_THROW(DesfazerFaturamentoPedido(webhook, {9801, 9812, 9841, false}));
    EXPECT_EQ(peer.RequestCount(), 0);
    EXPECT_EQ(Situacao(9812), u"F");
    EXPECT_EQ(Controles(), 1);
}

TEST_F(DesfazerFaturamentoTest, APeerThatDoesNotAnswerOKRollsTheUndoBack) {
    const struct {
        testsupport::PeerReply resposta;
        const char* texto;
    } casos[] = {
        {{200, R"({"status":"Erro","message":"romaneio desconhecido"})", {}, {}, false},
         "romaneio desconhecido"},
        {{500, "falhou", {}, {}, false}, ""},
        {{200, "", {}, {}, true}, ""},
    };
    for (const auto& c : casos) {
        peer.Reply(c.resposta);
        try {
            DesfazerFaturamentoPedido(webhook, pedido);
            ADD_FAILURE() << "the undo went through with " << c.resposta.status;
        } catch (const std::exception& e) {
            const QString mensagem = QString::fromUtf8(e.what());
            EXPECT_TRUE(mensagem.startsWith(kErroWebhooks)) << e.what();
            EXPECT_TRUE(mensagem.contains(QString::fromUtf8(c.texto))) << e.what();
        }
        EXPECT_EQ(Situacao(9811), u"F") << c.resposta.status;
        EXPECT_EQ(Controles(), 1) << c.resposta.status;
    }
    EXPECT_EQ(peer.RequestCount(), 3);
}

TEST_F(DesfazerFaturamentoTest, WithoutTheWebhookResourceTheUndoCommitsAndPostsNothing) {
    Sql(QStringLiteral("DELETE FROM xelpa_mat.integracao_recurso"));
    DesfazerFaturamentoPedido(webhook, pedido);
    EXPECT_EQ(Situacao(9811), u"A");
    EXPECT_EQ(peer.RequestCount(), 0);
}
