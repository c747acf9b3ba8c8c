// The payable editor's payment history over the demo: the five sources (a reversal twice, the
// second in red; a settlement awaiting approval not settled), the currency summary, what was paid
// outside payment modalities, and the print (preview and PDF); a picture of the tab.
#include "framework/U_Preview.h"
#include "payables/Titulo_Pagar_Detalhe/AbaHistoricoPagamento.h"
#include "payables/Titulo_Pagar_Detalhe/RelatorioHistoricoPagamento.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "platform/ui/DBGrid.h"
#include "support/DemoFixture.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using payables::AbaHistoricoPagamento;
using payables::MoedasDoTitulo;
using payables::ResumoDasMoedas;

// Which "Liquidado" lines of the foreign currencies show, and their labels.
TEST(ResumoDasMoedas, ShowsTheForeignLinesTheConfigurationAndPaymentsName) {
    MoedasDoTitulo m;
    m.moedaTitulo = 1;
    m.moedaNacional = 1;
    m.cifraNacional = QStringLiteral("R$");
    m.cifraTitulo = QStringLiteral("R$");
    // No foreign currency anywhere: the national panel alone, no foreign line.
    auto r = ResumoDasMoedas(m);
    EXPECT_FALSE(r.estrangeira);
    EXPECT_FALSE(r.liquidado1);
    EXPECT_FALSE(r.liquidado2);
    EXPECT_EQ(r.tituloNacional, QStringLiteral("Moeda Nacional (R$) "));
    // The installation's foreign currency: its line, with its symbol.
    m.cifraEstrangeira1 = QStringLiteral("US$");
    r = ResumoDasMoedas(m);
    EXPECT_TRUE(r.liquidado1);
    EXPECT_FALSE(r.liquidado2);
    EXPECT_EQ(r.rotuloLiquidado1, QStringLiteral("Liquidado (US$) "));
    // Payments in two foreign currencies: a line each, by their symbols.
    m.moedaTitulo = 2;
    m.cifraTitulo = QStringLiteral("US$");
    m.cifraInternacional1 = QStringLiteral("US$");
    m.cifraInternacional2 = QStringLiteral("€");
    r = ResumoDasMoedas(m);
    EXPECT_TRUE(r.estrangeira);
    EXPECT_TRUE(r.liquidado1);
    EXPECT_TRUE(r.liquidado2);
    EXPECT_EQ(r.rotuloLiquidado2, QStringLiteral("Liquidado (€) "));
    EXPECT_EQ(r.tituloEstrangeira, QStringLiteral("US$ (US$) "));
    // Counted by payment currency with only the first one: the second line hidden.
    m.contaMoedaInternacional = 1;
    m.cifraInternacional2.clear();
    r = ResumoDasMoedas(m);
    EXPECT_TRUE(r.liquidado1);
    EXPECT_FALSE(r.liquidado2);
}

class AbaHistoricoPagamentoTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped())
            return;
        Sessao(1, QStringLiteral("XELPA_DEMO"));
    }
    // The tab over the payable, as the editor opens it.
    void Abre(int chave) {
        lista = std::make_unique<payables::TF_Titulo_Pagar>();
        lista->AbreTitulo(chave);
        ASSERT_FALSE(lista->Q_TituloPagar->IsEmpty());
        contexto.lista = lista.get();
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        aba = new AbaHistoricoPagamento(contexto, host.get());
        layout->addWidget(aba);
        aba->Abre();
    }
    // The demo's payable in dollars with a reversal and a settlement awaiting approval.
    int TituloComEstorno() {
        return Conta("SELECT min(sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar WHERE numero_titulo "
                     "LIKE 'FRT-%'");
    }
    QString Coluna(int linha, const char* campo) {
        aba->Q_Baixa->First();
        aba->Q_Baixa->MoveBy(linha);
        return aba->Q_Baixa->FieldByName(QLatin1String(campo)).AsString();
    }

    payables::ContextoEditorTitulo contexto;
    std::unique_ptr<payables::TF_Titulo_Pagar> lista;
    std::unique_ptr<QWidget> host;
    AbaHistoricoPagamento* aba = nullptr;
};

TEST_F(AbaHistoricoPagamentoTest, ListsAReversalTwiceAndDoesNotSettleAPendingSettlement) {
    const int chave = TituloComEstorno();
    ASSERT_GT(chave, 0);
    Abre(chave);
    db::Query& b = *aba->Q_Baixa;
    ASSERT_EQ(b.RecordCount(), 4);
    // By date: the dollar payment, the reversed payment (black), its reversal (red), the rebate.
    // Twelve, nine, seven and one day before the demo's base date: its payable was created twenty
    // days before it.
    const QDate base =
        lista->Q_TituloPagar->FieldByName(QStringLiteral("DATA_CRIACAO")).AsVariant().toDate().addDays(20);
    const int dias[] = {12, 9, 7, 1};
    for (int i = 0; i < 4; ++i) {
        aba->Q_Baixa->First();
        aba->Q_Baixa->MoveBy(i);
        EXPECT_EQ(b.FieldByName(QStringLiteral("DATA")).AsVariant().toDate(), base.addDays(-dias[i])) << i;
    }
    EXPECT_EQ(Coluna(0, "DOCUMENTO"), QStringLiteral("(1) CAMBIO-2291"));
    EXPECT_EQ(Coluna(0, "CIFRA"), QStringLiteral("US$"));
    EXPECT_EQ(Coluna(0, "CONCILIADO"), QStringLiteral("*"));
    EXPECT_EQ(Coluna(1, "ESTORNO"), QStringLiteral("0"));
    EXPECT_EQ(Coluna(2, "ESTORNO"), QStringLiteral("1"));
    EXPECT_EQ(Coluna(1, "VALOR_BRUTO"), Coluna(2, "VALOR_BRUTO"));
    EXPECT_EQ(Coluna(2, "DOCUMENTO"), QStringLiteral("(1) EST-88213"));
    EXPECT_EQ(Coluna(3, "SITUACAO"), QStringLiteral("Aguardando Aprovação"));
    EXPECT_EQ(Coluna(3, "DOCUMENTO"), QStringLiteral("(NC) NC-5521"));
    // Only the reversal is red.
    const auto cor = [this](int linha) {
        return aba->DBGrid1->model()
            ->data(aba->DBGrid1->model()->index(linha, 1), Qt::ForegroundRole)
            .value<QColor>();
    };
    EXPECT_EQ(cor(1), QColor(Qt::black));
    EXPECT_EQ(cor(2), QColor(Qt::red));
    // Settled: the dollar payment; the reversal takes back its payment; the rebate awaits approval.
    const core::Decimal oitocentos = core::Decimal::FromString("800.00");
    b.First();
    EXPECT_EQ(b.FieldByName(QStringLiteral("VALOR_LIQUIDADO")).AsBCD(), oitocentos);
    EXPECT_EQ(aba->Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDADO1_E")).AsBCD(), oitocentos);
    EXPECT_EQ(aba->Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDADO_N")).AsBCD(), core::Decimal());
    // Open: the rest of the dollars at today's quotation.
    b.First();
    EXPECT_EQ(b.FieldByName(QStringLiteral("VALOR_ABERTO")).AsBCD(),
              core::Decimal::FromString(Scalar(
                  QStringLiteral("SELECT round(1600.00 * xelpa_fin.valor_indice(2, current_date), 2)"))));
    EXPECT_EQ(aba->TotalBaixadoSemModalidade(), oitocentos);
    EXPECT_TRUE(aba->b_imprimir->isEnabled());
    // A payable in dollars: quotation and foreign panels, the dollar line.
    EXPECT_FALSE(aba->pCotacao->isHidden());
    EXPECT_FALSE(aba->pMoedaEstrangeira->isHidden());
    EXPECT_FALSE(aba->lblLiquidado1->isHidden());
    EXPECT_EQ(aba->lblLiquidado1->text(), QStringLiteral("Liquidado (US$) "));

    host->resize(1360, 520);
    host->show();
    EXPECT_TRUE(testsupport::SavePicture(*host, QStringLiteral("payables"),
                                         QStringLiteral("historico_pagamento.png")));
}

// A payment tied to a payment modality is not counted, and the history shows every payment again.
TEST_F(AbaHistoricoPagamentoTest, TotalWithoutModalitiesLeavesOutModalityPayments) {
    const int chave =
        Conta("SELECT min(p.sequencial_titulo_pagar) FROM xelpa_fin.pagamento_titulo p"
              " JOIN xelpa_fin.titulo_pagar t USING (sequencial_titulo_pagar) WHERE t.codigo_empresa = 1"
              " AND t.codigo_indice = 1 AND (SELECT count(*) FROM xelpa_fin.pagamento_titulo q"
              " WHERE q.sequencial_titulo_pagar = p.sequencial_titulo_pagar) = 1");
    ASSERT_GT(chave, 0);
    Sql(QStringLiteral("INSERT INTO xelpa_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, "
                       "sequencial_titulo_pagar, valor) VALUES (990001, %1, 10)")
            .arg(chave));
    Sql(QStringLiteral("UPDATE xelpa_fin.pagamento_titulo SET id_titulo_pagar_modalidade = 990001 WHERE "
                       "sequencial_titulo_pagar = %1")
            .arg(chave));
    Abre(chave);
    ASSERT_EQ(aba->Q_Baixa->RecordCount(), 1);
    EXPECT_EQ(aba->TotalBaixadoSemModalidade(), core::Decimal());
    EXPECT_EQ(aba->Q_Baixa->RecordCount(), 1);
    EXPECT_EQ(aba->Q_Baixa->SQL().Text(), aba->sql_baixa);
}

// A payable in reais paid in reais: the legend and the national panel only.
TEST_F(AbaHistoricoPagamentoTest, NationalPayableShowsTheLegendAndTheNationalPanel) {
    const int chave = Conta(
        "SELECT min(t.sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar t WHERE t.codigo_empresa = 1 AND "
        "t.codigo_indice = 1 AND NOT EXISTS (SELECT 1 FROM xelpa_fin.pagamento_titulo p WHERE "
        "p.sequencial_titulo_pagar = t.sequencial_titulo_pagar AND p.moeda_pagamento <> 1)");
    ASSERT_GT(chave, 0);
    Abre(chave);
    EXPECT_FALSE(aba->pLegenda->isHidden());
    EXPECT_FALSE(aba->pMoedaNacional->isHidden());
    EXPECT_TRUE(aba->pCotacao->isHidden());
    EXPECT_TRUE(aba->pMoedaEstrangeira->isHidden());
    EXPECT_EQ(aba->pMoedaNacional->title(), QStringLiteral("Moeda Nacional (R$) "));
}

TEST_F(AbaHistoricoPagamentoTest, WithoutPaymentsTheOpenValueIsTheUpdatedValueAndNothingPrints) {
    const int chave = Conta(
        "SELECT min(t.sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar t WHERE t.codigo_empresa = 1 AND "
        "t.data_baixa IS NULL AND NOT EXISTS (SELECT 1 FROM xelpa_fin.pagamento_titulo p WHERE "
        "p.sequencial_titulo_pagar = t.sequencial_titulo_pagar)");
    ASSERT_GT(chave, 0);
    Abre(chave);
    EXPECT_TRUE(aba->Q_Baixa->IsEmpty());
    EXPECT_FALSE(aba->b_imprimir->isEnabled());
    EXPECT_EQ(aba->txtEmAberto->text(),
              lista->Q_TituloPagar->FieldByName(QStringLiteral("VALOR_ATUALIZADO")).DisplayText());
    dialogs.Expect(QStringLiteral("Não há Dados para Imprimir! "));
    aba->b_imprimirClick();
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AbaHistoricoPagamentoTest, PrintsTheHistoryToThePreviewAndToPdf) {
    const int chave = TituloComEstorno();
    ASSERT_GT(chave, 0);
    Abre(chave);
    bool mostrou = false;
    modals.Drive(QStringLiteral("F_Preview"), [&](QDialog& d) {
        auto& preview = static_cast<xelpa::TF_Preview&>(d);
        mostrou = preview.Pages() != nullptr;
        preview.B_Sair->click();
    });
    aba->b_imprimirClick();
    EXPECT_TRUE(mostrou);
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();

    payables::RelatorioHistoricoPagamento relatorio(*aba->Q_Baixa, *lista->Q_TituloPagar, *aba->Q_Resumo);
    const QString pdf =
        testsupport::TestOutputPath(QStringLiteral("payables"), QStringLiteral("historico_pagamento.pdf"));
    ASSERT_EQ(report::PrintToPdf(relatorio, pdf), 1);
    const auto paginas = testsupport::ReadPdf(pdf);
    ASSERT_EQ(paginas.size(), 1u);
    const QString texto = paginas[0].text();
    for (const char* esperado : {"Histórico Pagamento", "Fornecedor:", "CAMBIO-2291", "EST-88213", "NC-5521",
                                 "Em Aberto", "800,00", "2.400,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

} // namespace
