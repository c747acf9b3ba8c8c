// The payable editor's read-only tabs of related titles over the demo: which rows each shows and
// when its page is shown.
#include "payables/Titulo_Pagar_Detalhe/AbasTitulosRelacionados.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/DemoFixture.h"

#include <gtest/gtest.h>

namespace {

// Checks the related-title tabs by finding demo payables through their origin or approval state,
// adding the linking rows with SQL and opening the tab under test. Opening goes through one helper
// that loads the payable into a new list form, points the shared context at it and then builds and
// opens the tab. The rows therefore have to be in the database before the helper runs, and a tab
// opened earlier does not show them. Visibility, caption, query rows and grid text are then read
// from the returned tab.
class AbasRelacionadasTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself before it starts a session.
        if (IsSkipped())
            return;
        Sessao(1, QStringLiteral("XELPA_DEMO"));
    }
    // The tab over the payable, as the editor opens it.
    template <class Aba> std::unique_ptr<Aba> Abre(int chave) {
        // Each call replaces the list and repoints the shared context, so the tests finish with
        // one tab before they open the next.
        lista = std::make_unique<payables::TF_Titulo_Pagar>();
        lista->AbreTitulo(chave);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns one.
        EXPECT_FALSE(lista->Q_TituloPagar->IsEmpty()) << chave;
        contexto.lista = lista.get();
        auto aba = std::make_unique<Aba>(contexto);
        aba->Abre();
        return aba;
    }
    // The condition is pasted into the WHERE clause as SQL text. The lowest key is taken so that
    // repeated calls on unchanged data give the same payable.
    int Titulo(const char* condicao) {
        return Conta(QStringLiteral("SELECT min(sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar WHERE "
                                    "codigo_empresa = 1 AND %1")
                         .arg(QLatin1String(condicao)));
    }

    payables::ContextoEditorTitulo contexto;
    std::unique_ptr<payables::TF_Titulo_Pagar> lista;
};

TEST_F(AbasRelacionadasTest, TheInvoiceTabShowsTheInvoiceOfAnInvoicePayableOnly) {
    const int nota = Titulo("origem = 'M' AND sequencial_nota_entrada IS NOT NULL");
    ASSERT_GT(nota, 0);
    auto aba = Abre<payables::AbaNotaEntrada>(nota);
    EXPECT_TRUE(aba->Visivel());
    EXPECT_EQ(aba->Titulo(), QStringLiteral("Nota Entrada"));
    ASSERT_EQ(aba->Q_NotaEntrada->RecordCount(), 1);
    EXPECT_EQ(aba->Q_NotaEntrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsString(),
              lista->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsString());
    // The totals and the settlement-type group belong to an advance; for an invoice they stay
    // hidden.
    EXPECT_TRUE(aba->p_Total->isHidden());
    EXPECT_TRUE(aba->gbTipoBaixa->isHidden());
    EXPECT_TRUE(aba->SpeedButton6->isEnabled()) << "\"&Vencimentos\" opens the invoice payables list";

    const int avulso = Titulo("origem = 'D'");
    ASSERT_GT(avulso, 0);
    EXPECT_FALSE(Abre<payables::AbaNotaEntrada>(avulso)->Visivel());
}

// An advance that paid another payable: the advance shows what it compensated, the payable shows
// the advance.
TEST_F(AbasRelacionadasTest, AnAdvanceAndThePayableItPaid) {
    const int avulso = Titulo("origem = 'D'");
    // Both keys are read before the UPDATE below turns the first payable into an advance.
    // Afterwards the condition on 'D' would no longer find it.
    const int pago = Titulo("origem = 'M' AND data_baixa IS NULL");
    ASSERT_GT(avulso, 0);
    ASSERT_GT(pago, 0);
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_pagar SET origem = 'A', valor = 500.00 WHERE "
                       "sequencial_titulo_pagar = %1")
            .arg(avulso));
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.pagamento_tit_com_adiantamento (sequencial_titulo_adiantamento, "
            "sequencial_titulo_pagar, valor_pago) VALUES (%1, %2, 120.00)")
            .arg(avulso)
            .arg(pago));
    auto adiantamento = Abre<payables::AbaNotaEntrada>(avulso);
    EXPECT_TRUE(adiantamento->Visivel());
    // The same tab class serves invoices and advances; the payable's origin decides the caption.
    EXPECT_EQ(adiantamento->Titulo(), QStringLiteral("Compensação"));
    EXPECT_FALSE(adiantamento->p_Total->isHidden());
    ASSERT_EQ(adiantamento->Q_TipoBaixa->RecordCount(), 1);
    EXPECT_EQ(adiantamento->Q_Total->FieldByName(QStringLiteral("T_COMPENSADO")).AsBCD(),
              core::Decimal::FromString("120.00"));
    // The balance is the advance's value less what it compensated: 500.00 - 120.00 = 380.00.
    EXPECT_EQ(adiantamento->Q_Total->FieldByName(QStringLiteral("SALDO")).AsBCD(),
              core::Decimal::FromString("380.00"));

    auto titulos = Abre<payables::AbaTitulosAdiantamento>(pago);
    EXPECT_TRUE(titulos->Visivel());
    EXPECT_EQ(titulos->Q_TitulosAdiantamento->FieldByName(QStringLiteral("TOTAL_PAGO")).DisplayText(),
              QStringLiteral("120,00"));
    // The link has a direction: the advance paid another payable but was not itself paid by one,
    // so this tab stays hidden for it.
    EXPECT_FALSE(Abre<payables::AbaTitulosAdiantamento>(avulso)->Visivel());
}

TEST_F(AbasRelacionadasTest, CancellationsAreShownWhenThereAreSome) {
    const int chave = Titulo("origem = 'M'");
    ASSERT_GT(chave, 0);
    EXPECT_FALSE(Abre<payables::AbaCancelamentoPagFor>(chave)->Visivel());
    // Both tabs start without rows for this payable, so whatever they show later comes from the
    // inserts below.
    EXPECT_TRUE(Abre<payables::AbaCancelamentoBaixa>(chave)->Q_HistoricoCancelamento->IsEmpty());
    Sql("INSERT INTO xelpa_fin.pagamento_eletronico (sequencial_pagamento, numero_pagamento, data_pagamento, "
        "retorno) VALUES (880001, 4471, current_date - 3, 'R')");
    Sql(QStringLiteral("INSERT INTO xelpa_fin.historico_cancelamento_pagfor (sequencial_titulo_pagar, "
                       "sequencial_pagamento, usuario, data) VALUES (%1, 880001, 'XELPA', current_date - 1)")
            .arg(chave));
    // Two rows share the document number and differ in type. Just the 'P' row may appear, which is
    // why one record is expected below.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.historico_cancelamento_liquida (tipo, id_documento, data_criacao, "
            "usuario, data, valor) VALUES ('P', %1, current_date - 1, 'XELPA', current_date - 2, "
            "1234.5), ('R', %1, current_date, 'XELPA', current_date, 9)")
            .arg(chave));
    auto pagfor = Abre<payables::AbaCancelamentoPagFor>(chave);
    EXPECT_TRUE(pagfor->Visivel());
    EXPECT_EQ(pagfor->Q_HistoricoCancelamentoPagFor->FieldByName(QStringLiteral("RETORNO")).AsString(),
              QStringLiteral("Rejeitado"));
    auto baixa = Abre<payables::AbaCancelamentoBaixa>(chave);
    ASSERT_EQ(baixa->Q_HistoricoCancelamento->RecordCount(), 1);
    // Read through the grid's model to check the formatting too: the stored 1234.5 must appear
    // with a thousands point and two decimals.
    EXPECT_EQ(baixa->DBGridHistoricoCancelamento->Model()
                  .data(baixa->DBGridHistoricoCancelamento->Model().index(0, 3), Qt::DisplayRole)
                  .toString(),
              QStringLiteral("1.234,50"));
}

// The conversion tab follows the destination titles.
TEST_F(AbasRelacionadasTest, TheConversionTabShowsOriginsAndDestinations) {
    const int origem = Titulo("origem = 'D'");
    const int destino = Titulo("origem = 'M'");
    ASSERT_GT(origem, 0);
    EXPECT_FALSE(Abre<payables::AbaConversao>(origem)->Visivel());
    // The conversion goes in before the item that refers to it by number 77001.
    Sql("INSERT INTO xelpa_fin.conversao_titulo_pagar (sequencial_conversao, codigo_empresa, data, valor) "
        "VALUES (77001, 1, current_date, 300)");
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.item_conversao_pagar (sequencial_conversao, sequencial_titulo_origem, "
            "sequencial_titulo_destino, valor) VALUES (77001, %1, %2, 300)")
            .arg(origem)
            .arg(destino));
    auto aba = Abre<payables::AbaConversao>(origem);
    EXPECT_TRUE(aba->Visivel());
    EXPECT_EQ(aba->Q_ConversaoOrigem->RecordCount(), 1);
    // Opened from the origin title, the destination query must give the other end of the item.
    EXPECT_EQ(aba->Q_ConversaoDestino->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsInteger(),
              destino);
    // The payable shown is navy and bold.
    const QVariant fonte = aba->DBGridConversaoOrigem->Model().data(
        aba->DBGridConversaoOrigem->Model().index(0, 0), Qt::FontRole);
    EXPECT_TRUE(fonte.value<QFont>().bold());
}

TEST_F(AbasRelacionadasTest, TheApprovalHistoryIsShownWhenTheCompanyRequiresMoreThanOneApproval) {
    const int chave = Titulo("situacao_aprovacao = 'A'");
    ASSERT_GT(chave, 0);
    auto aba = Abre<payables::AbaHistoricoAprovacao>(chave);
    // The history already has at least two rows here, yet the page is hidden: the company's
    // parameter decides, not the number of rows.
    EXPECT_FALSE(aba->Visivel());
    db::Query& h = *aba->Q_HistoricoAprovacao;
    ASSERT_GE(h.RecordCount(), 2);
    h.First();
    EXPECT_EQ(h.FieldByName(QStringLiteral("DESCRICAO_TIPO")).AsString(), QStringLiteral("Criação"));
    h.Last();
    EXPECT_EQ(h.FieldByName(QStringLiteral("DESCRICAO_TIPO")).AsString(), QStringLiteral("Aprovação"));
    Sql("UPDATE xelpa_fin.parametros SET qtde_aprovacao_financeira = 2 WHERE codigo_empresa = 1");
    // An UPDATE that matches no row raises no error, so this confirms that the company has a
    // parameter row to change.
    EXPECT_EQ(Conta("SELECT count(*) FROM xelpa_fin.parametros WHERE codigo_empresa = 1") > 0, true);
    // The parameter is read by a tab opened after the change, hence the second Abre.
    EXPECT_TRUE(Abre<payables::AbaHistoricoAprovacao>(chave)->Visivel());
}

} // namespace
